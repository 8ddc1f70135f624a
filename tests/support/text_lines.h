// Test support: the records of a text held in memory, split at line feeds
// as a file's are, for readers that take an io::RecordSource.
#ifndef ZARVO_TESTS_SUPPORT_TEXT_LINES_H_
#define ZARVO_TESTS_SUPPORT_TEXT_LINES_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/records.h"

namespace zarvo::test {

/// The lines of `text` as records: a carriage return before a line feed is
/// not part of its record, and the last line is a record even without a
/// line end. Reading line `unreadable_line` (when given) fails with the
/// error number `error` instead, as a file that cannot be read there.
class TextLines final : public io::RecordSource {
 public:
  explicit TextLines(std::string_view text, std::string name = "text") : name_(std::move(name)) {
    while (!text.empty()) {
      std::size_t end = text.find('\n');
      std::string_view line = text.substr(0, end);
      if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
        line.remove_suffix(1);
      lines_.emplace_back(line);
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
  }

  void fail_at(long unreadable_line, int error) {
    unreadable_line_ = unreadable_line;
    error_ = error;
  }

  int next(std::string_view& record) override {
    if (line_ + 1 == unreadable_line_) return error_;
    if (static_cast<std::size_t>(line_) == lines_.size()) return io::kStatusEnd;
    record = lines_[static_cast<std::size_t>(line_++)];
    return io::kStatusOk;
  }
  long line() const override { return line_; }
  const std::string& name() const override { return name_; }

 private:
  std::vector<std::string> lines_;
  std::string name_;
  long line_ = 0;
  long unreadable_line_ = 0;
  int error_ = 0;
};

}  // namespace zarvo::test

#endif  // ZARVO_TESTS_SUPPORT_TEXT_LINES_H_
