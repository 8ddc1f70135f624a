#include "stationfiles/daily_flow_file.h"

#include <charconv>
#include <cstring>

#include "base/run_end.h"

namespace zarvo::stationfiles {
namespace {

char* two_digits(char* p, int v) {
  p[0] = static_cast<char>('0' + v / 10);
  p[1] = static_cast<char>('0' + v % 10);
  return p + 2;
}

}  // namespace

std::string daily_flow_file_name(std::string_view id) {
  // Whatever the identifier came from (the command line and the rules
  // table are checked before anything is written): a name with a slash or
  // two dots would lead out of the output folder.
  if (!is_station_id(id)) fail("station file", not_a_station_id(id));
  return std::string(id) + std::string(kDailyFlowSuffix);
}

char* format_flow(char* out, float value) {
  // The shortest round-trip fixed form of a float takes at most 48
  // characters (a sign, "0." and 45 decimals for the smallest ones).
  return std::to_chars(out, out + kFlowChars, value, std::chars_format::fixed).ptr;
}

FlowTexts::FlowTexts() : slots_(new Slot[kSlots]) {
  // Every slot starts as the text of 0.
  for (std::size_t i = 0; i < kSlots; ++i) {
    slots_[i].bits = 0;
    slots_[i].size = 1;
    slots_[i].text[0] = '0';
  }
}

char* FlowTexts::format(char* out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  Slot& slot = slots_[(bits * 2654435761u) >> 20];  // 4096 slots: the top 12 bits
  if (slot.bits != bits) {
    char* end = format_flow(out, value);
    const std::size_t size = static_cast<std::size_t>(end - out);
    if (size > kLongest) return end;
    slot.bits = bits;
    slot.size = static_cast<uint8_t>(size);
    std::memcpy(slot.text, out, size);
    return end;
  }
  std::memcpy(out, slot.text, kLongest);  // the room format_flow promises holds it
  return out + slot.size;
}

std::string daily_flow_title(std::string_view id, std::string_view name, std::string_view more) {
  std::string title = "Daily Discharge (m3/s) (PARAM = 1) - " + std::string(id);
  auto add = [&title](std::string_view text) {
    for (char c : text) title += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
  };
  if (!name.empty()) {
    title += " - ";
    add(name);
  }
  add(more);
  return title;
}

void write_daily_flow_header(io::Out& out, std::string_view id, std::string_view name,
                             std::string_view more) {
  out.put(daily_flow_title(id, name, more));
  out.end_record();
  out.put(kDailyFlowHeader);
  out.end_record();
}

int write_daily_flow_month(io::Out& out, std::string_view id, const MonthDays& month,
                           FlowTexts* texts, char param) {
  // "ID,P,YYYY/MM/" is the same on every line of the month.
  char date[8];
  char* p = two_digits(date, month.YEAR / 100);  // YEAR is 1 .. 9999: four digits
  p = two_digits(p, month.YEAR % 100);
  *p++ = '/';
  p = two_digits(p, month.MONTH);
  *p++ = '/';
  std::string prefix(id);
  prefix += ',';
  prefix += param;
  prefix += ',';
  prefix.append(date, p);
  const std::size_t prefix_size = prefix.size();

  for (int d = 0; d < month.NO_DAYS; ++d) {
    const std::string_view symbol = month.SYMBOL[d];
    char* line = out.reserve(prefix_size + 4 + kFlowChars + symbol.size());
    std::memcpy(line, prefix.data(), prefix_size);
    char* q = two_digits(line + prefix_size, d + 1);
    *q++ = ',';
    if (month.has_flow[d])
      q = texts ? texts->format(q, month.FLOW[d]) : format_flow(q, month.FLOW[d]);
    *q++ = ',';
    if (!symbol.empty()) std::memcpy(q, symbol.data(), symbol.size());
    q += symbol.size();
    out.commit(static_cast<std::size_t>(q - line));
    out.end_record();
  }
  return month.NO_DAYS;
}

}  // namespace zarvo::stationfiles
