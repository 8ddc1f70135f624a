#include "ensim/tb0_writer.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/interrupt.h"
#include "base/threads.h"
#include "io/buffer_pool.h"
#include "textio/fixed_field.h"
#include "textio/free_real_texts.h"
#include "textio/numbers.h"

namespace zarvo::ensim {
namespace {

using lakes::LakeTable;
using textio::Field;
using textio::FieldList;

// One metadata line: a 20-character keyword, then one field per output
// position, given the lake's row in the lake table.
void metadata_line(io::Out& f, const FieldList& list, std::string_view keyword,
                   std::vector<Field>& fields, const OutputOrder& order,
                   const std::function<Field(std::size_t)>& value) {
  fields.clear();
  fields.emplace_back(keyword);
  for (int32_t j = 1; j <= order.count(); ++j) fields.push_back(value(order.row(j)));
  textio::write_fixed(f, list, fields);
}

void column_metadata(io::Out& f, const HeaderTexts& h, const OutputOrder& order) {
  const LakeTable& t = order.table();
  const int32_t n = order.count();
  static const FieldList texts("(A20, 999A12)");
  static const FieldList lat_long("(A20, 999F12.4)");
  static const FieldList other("(A20, 999F12.0)");
  static const FieldList coeffs("(A20, 999E12.4)");
  const FieldList& location = lat_long_coordinates(h) ? lat_long : other;
  std::vector<Field> fields;
  fields.reserve(static_cast<std::size_t>(n) + 1);
  metadata_line(f, texts, "   :ColumnUnits     ", fields, order,
                [&](std::size_t i) { return Field(t.COLUMNUNITS[i]); });
  metadata_line(f, texts, "   :ColumnType      ", fields, order,
                [&](std::size_t i) { return Field(t.COLUMNTYPE[i]); });
  metadata_line(f, texts, "   :ColumnName      ", fields, order,
                [&](std::size_t i) { return Field(t.IDSTA[i]); });
  metadata_line(f, location, "   :ColumnLocationX ", fields, order,
                [&](std::size_t i) { return Field(t.XSTA[i]); });
  metadata_line(f, location, "   :ColumnLocationY ", fields, order,
                [&](std::size_t i) { return Field(t.YSTA[i]); });
  const char* keys[5] = {"   :coeff1          ", "   :coeff2          ", "   :coeff3          ",
                         "   :coeff4          ", "   :coeff5          "};
  for (int c = 1; c <= 5; ++c)
    metadata_line(f, coeffs, keys[c - 1], fields, order,
                  [&](std::size_t i) { return Field(t.coeff(c)[i]); });
}

void header(io::Out& f, const HeaderTexts& h, const Year& y, const OutputOrder& order) {
  header_start(f, h, ":FileType tb0  ASCII  EnSim 1.0         ",
               "# DataType               Time Series    ");
  textio::write_fixed(f, a20_a40(), {":Name               ", h.series_name});
  put_line(f, "#                                       ");
  textio::write_fixed(f, a20_a10(), {":Projection         ", h.COORDSYS_TEMP});
  projection_block_by_prefix(f, h);
  put_line(f, "#                                       ");
  textio::write_fixed(f, a20_a10(), {":StartDate          ", y.start_date});
  textio::write_fixed(f, a20_a10(), {":StartTime          ", h.start_time});
  put_line(f, "#                                       ");
  put_line(f, ":DeltaT               24                ");
  put_line(f, "#                                       ");
  static const FieldList a40("(A40)");
  static const std::string metadata = ":ColumnMetaData" + std::string(27, ' ');
  textio::write_fixed(f, a40, {metadata});
  column_metadata(f, h, order);
  put_line(f, ":EndColumnMetaData                      ");
  put_line(f, ":endHeader                              ");
}

}  // namespace

namespace {

// Rows `first` to `last` (days, 1-based): 20 blanks, then one F12.3 field
// per column.
void format_rows(io::Out& out, const std::vector<series::ConstDays>& column, int32_t first,
                 int32_t last, bool check_interrupts) {
  const std::size_t width = 20 + 12 * column.size();
  auto texts = std::make_unique<textio::F12_3Texts>();  // this thread's
  for (int32_t d = first; d <= last; ++d) {
    if (check_interrupts) check_interrupt();
    char* p = out.reserve(width + 2);
    std::memset(p, ' ', 20);
    char* q = p + 20;
    for (const series::ConstDays& col : column) {
      texts->format(q, col[static_cast<std::size_t>(d - 1)]);
      q += 12;
    }
    q[0] = '\r';
    q[1] = '\n';
    out.commit(width + 2);
  }
}

// The day values of each output position in year y, in output order.
std::vector<series::ConstDays> columns(const Year& y, const OutputOrder& order,
                                       const series::DailySeries& OUTARRAY) {
  const int32_t n = order.count();
  std::vector<series::ConstDays> column(static_cast<std::size_t>(n), series::ConstDays(nullptr));
  for (int32_t j = 1; j <= n; ++j) column[LakeTable::at(j)] = OUTARRAY.days(y.index, order.lake(j));
  return column;
}

// From this many columns on, a helper thread formats half of the rows.
constexpr int32_t kSplitColumns = 64;

// The day rows; with `here`, on the calling thread alone and without
// looking for an interruption.
void day_rows(io::Out& out, const Year& y, const OutputOrder& order,
              const series::DailySeries& OUTARRAY, bool here) {
  const int32_t n = order.count();
  if (n <= 0) {  // 20X followed by no field adds nothing
    for (int32_t d = 1; d <= y.day_count; ++d) {
      if (!here) check_interrupt();
      out.end_record();
    }
    return;
  }
  const std::vector<series::ConstDays> column = columns(y, order, OUTARRAY);
  if (here || n < kSplitColumns) {
    format_rows(out, column, 1, y.day_count, !here);
    return;
  }
  // A wide year: the second half of the rows is formatted into the run's
  // pool of blocks on a helper thread meanwhile, and follows the first half.
  const int32_t half = y.day_count / 2;
  io::Out second(io::BufferPool::blocks());
  HelperThread helper("release-rows",
                      [&] { format_rows(second, column, half + 1, y.day_count, false); });
  format_rows(out, column, 1, half, true);  // a failure here waits for the helper (~HelperThread)
  helper.join();
  out.append(second);
}

}  // namespace

void write_day_rows(io::Out& out, const Year& y, const OutputOrder& order,
                    const series::DailySeries& OUTARRAY) {
  day_rows(out, y, order, OUTARRAY, false);
}

void write_tb0_here(io::Out& out, const Tb0Year& release) {
  header(out, release.texts, release.year, release.order);
  if (release.OUTARRAY) day_rows(out, release.year, release.order, *release.OUTARRAY, true);
}

void write_tb0(io::Out& out, const Tb0Year& release) {
  header(out, release.texts, release.year, release.order);
  if (release.OUTARRAY) write_day_rows(out, release.year, release.order, *release.OUTARRAY);
}

}  // namespace zarvo::ensim
