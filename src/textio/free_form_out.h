// Free-form output: records of items in their default forms.
//
// A text begins a record with one blank and follows a number after one
// blank; two texts join directly. Numbers take their default fields (I12,
// I7, 15-column reals). A record holds at most 80 columns: an item that would
// end beyond them begins a new record of the same write.
#ifndef ZARVO_TEXTIO_FREE_FORM_OUT_H_
#define ZARVO_TEXTIO_FREE_FORM_OUT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/text.h"
#include "io/out.h"

namespace zarvo::textio {

inline constexpr int kFreeFormLineLimit = 80;

class FreeForm {
 public:
  explicit FreeForm(io::Out& out) : out_(out) {}

  FreeForm& text(std::string_view value);
  FreeForm& i4(int32_t v);
  FreeForm& i2(int16_t v);
  FreeForm& real(float v);
  FreeForm& logical(bool v);
  /// Ends the write's last record.
  void end() { out_.end_record(); }

  FreeForm& item(std::string_view value) { return text(value); }
  FreeForm& item(const char* value) { return text(value); }
  FreeForm& item(const std::string& value) { return text(value); }
  template <std::size_t N>
  FreeForm& item(const Text<N>& value) {
    return text(value.view());
  }
  FreeForm& item(int32_t v) { return i4(v); }
  FreeForm& item(int16_t v) { return i2(v); }
  FreeForm& item(float v) { return real(v); }
  FreeForm& item(bool v) { return logical(v); }

 private:
  char* number_field(int width);

  io::Out& out_;
  int col_ = 0;
  bool after_number_ = false;
};

/// One free-form write of the items in order; with no items, an empty record.
template <typename... Items>
void free_form(io::Out& out, const Items&... items) {
  FreeForm f(out);
  (f.item(items), ...);
  f.end();
}

}  // namespace zarvo::textio

#endif  // ZARVO_TEXTIO_FREE_FORM_OUT_H_
