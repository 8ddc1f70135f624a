/*
 * Lays items out in records of limited width. The column count and the note that a number came
 * last are carried from item to item: they decide where a blank goes in and where a new record
 * begins. Numbers and logicals all claim their columns through number_field and then fill them.
 */
#include "textio/free_form_out.h"

#include "textio/numbers.h"

namespace zarvo::textio {

FreeForm& FreeForm::text(std::string_view s) {
  int blank = (col_ == 0 || after_number_) ? 1 : 0;
  int len = static_cast<int>(s.size());
  // After 75 columns, a 9-character text would end at 84, so it moves to a new record, where the
  // opening blank is due again.
  if (col_ > 0 && col_ + blank + len > kFreeFormLineLimit) {
    out_.end_record();
    col_ = 0;
    blank = 1;
  }
  if (blank) out_.put(' ');
  out_.put(s);
  col_ += blank + len;
  after_number_ = false;
  return *this;
}

char* FreeForm::number_field(int width) {
  if (col_ > 0 && col_ + width > kFreeFormLineLimit) {
    out_.end_record();
    col_ = 0;
  }
  char* p = out_.reserve(static_cast<std::size_t>(width));
  // The columns are committed before they are written, so the caller must fill the whole width
  // before the next item.
  out_.commit(static_cast<std::size_t>(width));
  col_ += width;
  after_number_ = true;
  return p;
}

FreeForm& FreeForm::i4(int32_t v) {
  format_i(number_field(kFreeI4Width), v, kFreeI4Width);
  return *this;
}

FreeForm& FreeForm::i2(int16_t v) {
  format_i(number_field(kFreeI2Width), v, kFreeI2Width);
  return *this;
}

FreeForm& FreeForm::real(float v) {
  format_free_real(number_field(kFreeRealWidth), v);
  return *this;
}

FreeForm& FreeForm::logical(bool v) {
  char* p = number_field(kFreeLogicalWidth);
  p[0] = ' ';
  p[1] = v ? 'T' : 'F';
  return *this;
}

}  // namespace zarvo::textio
