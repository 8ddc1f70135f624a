#include "flows/station_flows.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/calendar.h"
#include "base/interrupt.h"
#include "base/run_end.h"
#include "io/buffer_pool.h"
#include "io/file_notes.h"
#include "port/platform.h"
#include "textio/fixed_field.h"
#include "textio/free_form_out.h"
#include "textio/numbers.h"

namespace zarvo::flows {
namespace {

using textio::free_form;

const textio::FieldList& export_name() {
  static const textio::FieldList list("(A7, A18)");
  return list;
}
const textio::FieldList& supplementary_name() {
  static const textio::FieldList list("(\"Flow_\", A7, \".csv\")");
  return list;
}
const textio::FieldList& decode_error_record() {
  static const textio::FieldList list("(\"Error:  \", A7, 3I5)");
  return list;
}

// The log records of the stored values of one file: iy, YEAR, d, i, FLOW
// (I12, I7, I12, I12 and a 15-column real: 58 columns). The fields of iy,
// YEAR and i are formatted once per year and file; a record is a copy of
// them, the day and the flow.
class StoredValueLog {
 public:
  StoredValueLog(io::Out& log, int32_t i) : log_(log) {
    std::memset(prefix_, ' ', sizeof prefix_);
    textio::format_i(prefix_ + 31, i, textio::kFreeI4Width);
  }
  void set_year(int32_t iy, int16_t year) {
    textio::format_i(prefix_, iy, textio::kFreeI4Width);
    textio::format_i(prefix_ + 12, year, textio::kFreeI2Width);
  }
  // d is 1 to 8784.
  void write(int32_t d, float flow) {
    char* p = log_.reserve(60);
    std::memcpy(p, prefix_, 43);
    textio::digits_before(p + 31, static_cast<uint32_t>(d));  // columns 20-31
    textio::format_free_real(p + 43, flow);
    p[58] = '\r';
    p[59] = '\n';
    log_.commit(60);
  }

 private:
  io::Out& log_;
  char prefix_[43];  // iy, YEAR, a blank day field, i
};

// The note after a line of a station file that ends the run: which line of
// which file, what is wrong with it, and the fix.
std::string line_note(const io::LineReader& in, const char* what) {
  const bool daily = in.name().find("_Daily_Flow_ts") != std::string::npos ||
                     in.name().find("_daily_flow_ts") != std::string::npos;
  return "line " + std::to_string(in.line()) + " of " + port::absolute_path(in.path()) + " " +
         what + " " + (daily ? "ID,PARAM,YYYY/MM/DD,FLOW,SYMBOL" : "ID,YYYY-MM-DD,FLOW") +
         ": correct that line or delete it, and run again";
}

std::string index_report(const char* array, long index, const char* range, const char* what,
                         long value) {
  return "index " + std::to_string(index) + " of " + array + " is out of range " + range + " (" +
         what + " " + std::to_string(value) + ")";
}

}  // namespace

namespace {

// The lines of one station file, by the settings of the pass. Ahead (on the
// thread that reads export files ahead of the run) only the lines that the
// fast decoder takes are read: any other line of the station, a value out
// of range, a day place past 366 or a read problem make it give up (false),
// and the run reads the file itself. `stop` asks it to give up early.
// The most log records a file read ahead may hold in memory.
constexpr std::size_t kAheadRecordsLimit = std::size_t{64} << 20;

template <bool kAhead>
bool read_lines(int32_t i, Pass pass, const lakes::StationId& id, series::DailySeries& OUTARRAY,
                YearRange years, io::LineReader& in, io::Out& log, const io::FileName& name,
                ReaderState& state, const std::atomic<bool>* stop = nullptr) {
  StationFields& f = state.fields;
  StoredValueLog stored(log, i);
  const StationLines lines(id, pass);
  // The year whose day places `days` points to (days 1 to 366 of lake i).
  int32_t days_year = INT32_MIN;
  float* days = nullptr;
  bool read_a_line = false;  // CHR holds a line of this file (in.last())
  std::string_view rec;
  in.next(rec);  // the first line is a header, whatever it holds
  while (!in.at_end() && f.station.view() != "       ") {
    if constexpr (kAhead) {
      if (stop->load(std::memory_order_relaxed)) return false;
    }
    f.FLOW = -1.0f;
    int st = in.next(rec);
    if (st == io::kStatusOk) {
      read_a_line = true;
    } else if (st == io::kStatusEnd) {
      break;
    } else {
      if constexpr (kAhead) return false;
      // A read error is never the end of the file: the log records the
      // problem, and the run ends with a report of it.
      free_form(log, "Problems reading ", name);
      free_form(log, "for year ", f.YEAR, " month ");
      free_form(log, "ios=", st);
      fail(place(in.name(), in.line() + 1), "read failed: " + port::error_text(st),
           io::read_failure_note(in.path(), st));
    }
    if (rec.size() > kLineChars) rec = rec.substr(0, kLineChars);
    StationLines::Line kind = lines.fast(rec, f, true);
    if (kind == StationLines::Line::kOther) continue;
    bool date_read = true;  // the record went on past the day
    if (kind == StationLines::Line::kGeneral) {
      if constexpr (kAhead) return false;
      textio::ReadResult r = decode_line(rec, pass, f);
      if (!r.ok()) {
        if (pass == Pass::kFirst)
          fail(place(in.name(), in.line()), r.cause, line_note(in, "cannot be read as"));
        textio::write_fixed(log, decode_error_record(), {f.station, f.YEAR, f.MONTH, f.DAY});
      }
      date_read = r.done >= (pass == Pass::kFirst ? 5u : 4u);
    }
    // Water-level rows (PARAM 2) of web downloads are not discharges.
    bool level_row = pass == Pass::kFirst && f.text[0] == '2' && f.text.equals("2");
    if (state.facts)
      state.facts->line(level_row, date_read, f.YEAR, f.MONTH, f.DAY, in.line(), rec,
                        date_separator(pass));
    if (!level_row && f.YEAR >= years.START_YEAR && f.YEAR <= years.END_YEAR) {
      int64_t iy = int64_t{f.YEAR} - years.START_YEAR + 1;
      if (f.MONTH < 1 || f.MONTH > 12) {
        if constexpr (kAhead) return false;
        fail(place(in.name(), in.line()),
             index_report("S_DAY", f.MONTH, "1 to 12", "month", f.MONTH),
             line_note(in, "has no month 1 to 12 in its date, which must read"));
      }
      int32_t d = run_calendar::day_of_year(f.YEAR, f.MONTH, f.DAY);
      if (d < 1 || d > series::DailySeries::kDayPlaces) {
        if constexpr (kAhead) return false;
        fail(place(in.name(), in.line()),
             index_report("OUTARRAY", d, "1 to 8784", "day of the year of day", f.DAY),
             line_note(in, "has a date before the first day of its year, which must read"));
      }
      if constexpr (kAhead) {
        if (d > series::DailySeries::kDenseDays) return false;  // kept sparse, by the run
      }
      if (f.YEAR != days_year) {
        if constexpr (kAhead) {
          // An unusually long file is left to the run, which writes its
          // records as it goes rather than holding them.
          if (log.bytes() > kAheadRecordsLimit) return false;
        }
        days_year = f.YEAR;
        days = OUTARRAY.days(iy, i);
        stored.set_year(static_cast<int32_t>(iy), f.YEAR);
      }
      float v;
      if (pass == Pass::kFirst) {
        if (d <= series::DailySeries::kDenseDays) {
          days[d - 1] = f.FLOW;
          if (state.symbols) state.symbols->set(iy, i, d, line_symbol(rec));
        } else {
          OUTARRAY.set(iy, d, i, f.FLOW);
        }
        stored.write(d, f.FLOW);
        v = f.FLOW;
      } else {
        v = d <= series::DailySeries::kDenseDays ? days[d - 1] : OUTARRAY.get(iy, d, i);
        if (v < 0.0f) {
          if (d <= series::DailySeries::kDenseDays) {
            days[d - 1] = f.FLOW;
            if (state.symbols) state.symbols->set(iy, i, d, kNoSymbol);
          } else {
            OUTARRAY.set(iy, d, i, f.FLOW);
          }
          v = f.FLOW;
        }
      }
      if (v >= 0.0f) state.valid_flow = true;
      if (state.facts) state.facts->line_in_years(!(f.FLOW < 0.0f));
    }
  }
  // CHR keeps the last line read for the next file.
  if (read_a_line) {
    std::string_view chr = in.last();
    state.chr_length = chr.size() < kLineChars ? chr.size() : kLineChars;
    std::memcpy(state.CHR, chr.data(), state.chr_length);
  }
  return true;
}

}  // namespace

void read_station_file(int32_t i, Pass pass, const lakes::StationId& id,
                       series::DailySeries& OUTARRAY, YearRange years, io::LineReader& in,
                       io::Out& log, const io::FileName& name, ReaderState& state) {
  read_lines<false>(i, pass, id, OUTARRAY, years, in, log, name, state);
}

namespace {

struct PassContext {
  const lakes::LakeTable& table;
  series::DailySeries& OUTARRAY;
  YearRange years;
  io::FileUnits& units;
  io::Out& con;
  io::Out& log;
  ReaderState& state;
  Facts* facts;  // or nullptr
};

// CHR's length in a reader state that has read no line yet.
constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);

// The export file of one lake, read into memory ahead of its turn: the
// lake's days go straight into OUTARRAY (no other lake's places are
// touched), its log records into memory, and the reader state of this file
// alone is kept, for the run to take over in lake order.
struct AheadFile {
  std::string path;
  bool usable = false;  // read to its end by the fast decoder
  ReaderState state;    // fields, CHR and flag of this file alone
  FileFacts facts;      // what its reading saw
  // Log records in the run's pool of blocks (a century of daily records
  // is 2.2 MB), which go to the log as they are.
  io::Out records{io::BufferPool::blocks()};
};

// The export files of the first pass, shared out between the run and a
// helper thread. Each lake is claimed once, by whichever is free: the
// helper reads the lakes it claims into memory; the run reads a lake it
// claims in its turn straight into the log, or into memory when it would
// otherwise wait for the helper. The run takes over the lakes read into
// memory in lake order, so the log and the console come out in the order of
// a one-thread reading. At most kInMemory lakes are held at a time.
class ExportsAhead {
 public:
  ExportsAhead(const lakes::LakeTable& table, series::DailySeries& OUTARRAY, YearRange years,
               std::vector<std::optional<std::string>> paths, SymbolDays* symbols)
      : table_(table),
        OUTARRAY_(OUTARRAY),
        years_(years),
        paths_(std::move(paths)),
        symbols_(symbols),
        files_(paths_.size()),
        thread_(start_helper_thread([this] { run(); })) {}
  ~ExportsAhead() {
    stop_.store(true);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  ExportsAhead(const ExportsAhead&) = delete;
  ExportsAhead& operator=(const ExportsAhead&) = delete;

  /// The run's turn for `lake`: true when nobody has claimed it yet (the
  /// run now has it, to read straight into the log).
  bool claim_in_turn(int32_t lake) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (next_ != lake) return false;
    ++next_;
    return true;
  }
  /// The lake read into memory, once read; nullptr while it is being read.
  AheadFile* done(int32_t lake) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot& s = slot(lake);
    return s.done ? s.file.get() : nullptr;
  }
  /// Reads the next unclaimed lake into memory on the run's thread, rather
  /// than wait; false when there is none or memory holds enough.
  bool read_one_more() {
    int32_t lake;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!claimable()) return false;
      lake = next_++;
      ++in_memory_;
    }
    read_into_memory(lake);
    return true;
  }
  /// Waits for a lake being read on the helper thread.
  AheadFile* wait(int32_t lake) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return slot(lake).done; });
    return slot(lake).file.get();
  }
  /// The run has taken the lake over: its memory goes.
  void release(int32_t lake) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slot(lake).file.reset();
      --in_memory_;
    }
    changed_.notify_all();
  }

 private:
  struct Slot {
    std::unique_ptr<AheadFile> file;
    bool done = false;
  };
  static constexpr int kInMemory = 4;

  Slot& slot(int32_t lake) { return files_[static_cast<std::size_t>(lake - 1)]; }
  bool claimable() const {
    return next_ <= static_cast<int32_t>(paths_.size()) && in_memory_ < kInMemory;
  }

  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return quit_ || claimable(); });
      if (quit_) return;
      int32_t lake = next_++;
      ++in_memory_;
      lock.unlock();
      read_into_memory(lake);
      lock.lock();
    }
  }

  void read_into_memory(int32_t lake) {
    auto a = std::make_unique<AheadFile>();
    a->state.chr_length = kNoLine;
    a->state.facts = &a->facts;
    a->state.symbols = symbols_;
    if (const std::optional<std::string>& path = paths_[static_cast<std::size_t>(lake - 1)]) {
      a->path = *path;
      int fd = port::open_read(a->path);
      if (fd >= 0) {
        try {
          io::LineReader in(fd, a->path, true);
          const io::FileName name(a->path);
          a->usable = read_lines<true>(lake, Pass::kFirst, table_.IDSTA[lakes::LakeTable::at(lake)],
                                       OUTARRAY_, years_, in, a->records, name, a->state, &stop_);
        } catch (...) {
          a->usable = false;  // the run reads the file itself, and reports
        }
      }
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      slot(lake).file = std::move(a);
      slot(lake).done = true;
    }
    changed_.notify_all();
  }

  const lakes::LakeTable& table_;
  series::DailySeries& OUTARRAY_;
  const YearRange years_;
  const std::vector<std::optional<std::string>> paths_;  // lake i's file at i - 1
  SymbolDays* const symbols_;                            // day symbols, or nullptr
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> files_;
  int32_t next_ = 1;   // the first lake nobody has claimed
  int in_memory_ = 0;  // lakes claimed for memory and not yet taken over
  bool quit_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Lake i's days back to -1.0, as before the first pass (a file read ahead
// whose result is not used may have stored some), and their symbols.
void clear_lake(series::DailySeries& OUTARRAY, int32_t i, SymbolDays* symbols) {
  for (int64_t iy = 1; iy <= OUTARRAY.years(); ++iy) {
    float* days = OUTARRAY.days(iy, i);
    std::fill(days, days + series::DailySeries::kDenseDays, series::DailySeries::kMissing);
  }
  if (symbols) symbols->clear_lake(i);
}

// The facts of lake i's file in this pass: what was looked for, and found.
FileFacts* look_for(PassContext& c, int32_t i, Pass pass, int ios) {
  if (!c.facts) return nullptr;
  LakeFacts& lake = c.facts->lake(i);
  FileFacts& f = pass == Pass::kFirst ? lake.daily : lake.supplementary;
  f = FileFacts();
  f.looked_for = true;
  f.open_error = ios;
  std::string_view wanted = c.units.FLN(i).trimmed();
  f.name = std::string(wanted);
  if (ios == 0) {
    if (std::optional<std::string> path = c.units.locate(wanted)) {
      std::string folder;
      port::split_path(*path, folder, f.name);
    }
  }
  return &f;
}

// Opens lake i's station file, reports the open, reads the file (or takes
// over what was read ahead for it) and closes it.
void read_lake(PassContext& c, int32_t i, Pass pass, AheadFile* ahead = nullptr) {
  int unit = io::kUnitStationBase + i;
  io::FileName& name = c.units.FLN(i);
  // A file read ahead may have stored values; they count only when taken.
  const bool stored_ahead = ahead && ahead->records.bytes() > 0;
  SymbolDays* symbols = c.facts ? c.facts->symbols() : nullptr;
  const int ios = c.units.open_old(unit, name.trimmed());
  FileFacts* facts = look_for(c, i, pass, ios);
  if (ios != 0) {  // nothing for this lake
    // A file that is there but cannot be read (a folder, a pipe, a device,
    // no permission) is passed over as a missing one is, but not in silence.
    if (ios != ENOENT) {
      std::optional<std::string> local = c.units.locate(name.trimmed());
      warn(port::absolute_path(local ? *local : port::native_path(name.trimmed())) + ": " +
           port::error_text(ios) + "; passed over like a missing file");
    }
    if (stored_ahead) clear_lake(c.OUTARRAY, i, symbols);
    return;
  }
  free_form(c.log, "Opened unit=", unit, " filename=", name.first(30));
  free_form(c.con, "Opened unit=", unit, " filename=", name.first(30));
  // What was read ahead stands for the file when it was read to its end by
  // the fast decoder, whose lines set every field (so the fields before it
  // do not matter), and when the run would read its lines at all.
  if (ahead && ahead->usable && c.state.fields.station.view() != "       ") {
    c.log.append(ahead->records);
    const ReaderState& a = ahead->state;
    if (a.chr_length != kNoLine) {  // it read lines: the fields as they left them
      if (a.fields.station.view() != Text<7>().view()) c.state.fields = a.fields;
      c.state.fields.FLOW = a.fields.FLOW;
      c.state.chr_length = a.chr_length;
      std::memcpy(c.state.CHR, a.CHR, a.chr_length);
    }
    if (a.valid_flow) c.state.valid_flow = true;
    if (facts) facts->take_lines(ahead->facts);
  } else {
    if (stored_ahead) clear_lake(c.OUTARRAY, i, symbols);
    c.state.facts = facts;
    c.state.symbols = symbols;
    read_station_file(i, pass, c.table.IDSTA[lakes::LakeTable::at(i)], c.OUTARRAY, c.years,
                      c.units.reader(unit), c.log, name, c.state);
    c.state.facts = nullptr;
  }
  // Closed at its end in both passes, so that no run holds hundreds of
  // files open; only the supplementary file's close is reported.
  c.units.close(unit);
  if (pass == Pass::kSecond) {
    free_form(c.log, "Closed unit=", unit, " filename=", name.first(40));
    free_form(c.con, "Closed unit=", unit, " filename=", name.first(40));
  }
}

// The first pass over lakes 1 .. n. With read_ahead, two threads read the
// export files (ExportsAhead); the log and the console are written by the
// run alone, in lake order.
void first_pass(PassContext& c, int32_t n, bool read_ahead) {
  std::unique_ptr<ExportsAhead> ahead;
  if (read_ahead && n >= 2) {
    std::vector<std::optional<std::string>> paths;
    paths.reserve(static_cast<std::size_t>(n));
    for (int32_t i = 1; i <= n; ++i) paths.push_back(c.units.locate(c.units.FLN(i).trimmed()));
    ahead = std::make_unique<ExportsAhead>(c.table, c.OUTARRAY, c.years, std::move(paths),
                                           c.facts ? c.facts->symbols() : nullptr);
  }
  for (int32_t i = 1; i <= n; ++i) {
    check_interrupt();
    if (!ahead || ahead->claim_in_turn(i)) {
      read_lake(c, i, Pass::kFirst);
      continue;
    }
    AheadFile* a = ahead->done(i);
    while (!a && ahead->read_one_more()) a = ahead->done(i);
    if (!a) a = ahead->wait(i);
    // The file read ahead counts only if the run would open the same one.
    if (c.units.locate(c.units.FLN(i).trimmed()) != std::optional<std::string>(a->path))
      a->usable = false;
    read_lake(c, i, Pass::kFirst, a);
    ahead->release(i);
  }
}

}  // namespace

bool read_station_flows(const lakes::LakeTable& table, series::DailySeries& OUTARRAY,
                        YearRange years, bool natural, io::FileUnits& units, io::Console& console,
                        Line& LINE, bool read_ahead, Facts* facts) {
  auto state = std::make_unique<ReaderState>();
  PassContext c{table,  OUTARRAY, years, units, console.out(), units.writer(io::kUnitLog),
                *state, facts};
  const int32_t n = table.lakes;
  // The station file of lake i takes slot i of the file-name table: lake
  // 1000 ends the run there, which is said in plain words.
  auto slot = [&](int32_t i) -> io::FileName& {
    try {
      return units.FLN(i);
    } catch (RunEnd& e) {
      e.note = "zarvo takes at most " + std::to_string(io::kFlnSlots) +
               " lakes, and the rules table holds " + std::to_string(n) +
               ": split the basin into tables of at most " + std::to_string(io::kFlnSlots) +
               " lakes and run each in a project folder of its own";
      throw;
    }
  };
  if (!natural) {
    for (int32_t i = 1; i <= n; ++i) {
      textio::write_fixed(LINE, export_name(),
                          {table.IDSTA[lakes::LakeTable::at(i)], "_Daily_Flow_ts.csv"});
      slot(i) = LINE.first(25);
    }
    first_pass(c, n, read_ahead);
  }
  console.checkpoint();
  free_form(c.con, "ng =", n);
  free_form(c.con, "is this ok?");
  static const io::Asked pause{"the Enter key after the daily-flow files were read"};
  console.pause("Hit enter to continue", pause);

  for (int32_t i = 1; i <= n; ++i) {
    textio::write_fixed(LINE, supplementary_name(), {table.IDSTA[lakes::LakeTable::at(i)]});
    slot(i) = LINE.first(16);
    read_lake(c, i, Pass::kSecond);
  }
  free_form(c.con, "ng =", n);
  free_form(c.con, "is this ok?");
  return state->valid_flow;
}

}  // namespace zarvo::flows
