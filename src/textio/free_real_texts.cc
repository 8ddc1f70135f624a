#include "textio/free_real_texts.h"

namespace zarvo::textio {

FreeRealTexts::FreeRealTexts() {
  // Every place starts out holding the text of +0 (bits 0), which is right
  // for a lookup of +0 in any place.
  Place zero{};
  format_free_real(zero.text, 0.0f);
  places_.fill(zero);
}

F12_3Texts::F12_3Texts() {
  Place zero{};
  format_f(zero.text, 0.0f, kWidth, 3);
  places_.fill(zero);
}

}  // namespace zarvo::textio
