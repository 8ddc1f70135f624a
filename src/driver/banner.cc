/*
 * Prints the program's banner, a box of asterisks 56 columns wide, in an opening and a closing
 * form that differ in one line.
 */
#include "driver/banner.h"

#include <string>

#include "base/text.h"
#include "textio/free_form_out.h"

namespace zarvo::driver {
namespace {

// With the two asterisks this makes the 56 columns of the star lines, so the two numbers must
// change together.
constexpr int kInner = 54;  // columns between the two framing asterisks

// ZARVO in block letters, seven rows.
constexpr const char* kLetters[7] = {
    "#######    ###    ######   #     #   ##### ", "     #    #   #   #     #  #     #  #     #",
    "    #    #     #  #     #  #     #  #     #", "   #     #######  ######    #   #   #     #",
    "  #      #     #  #   #     #   #   #     #", " #       #     #  #    #     # #    #     #",
    "#######  #     #  #     #     #      ##### ",
};

std::string framed(std::string_view inner) { return "*" + padded(inner, kInner) + "*"; }

std::string centred(std::string_view art) {
  // The art must not be longer than kInner, as the subtraction is unsigned. A row of 43 characters
  // gets 5 blanks on the left, and the padding in framed fills the other 6.
  std::size_t left = (kInner - art.size()) / 2;
  return framed(std::string(left, ' ') + std::string(art));
}

}  // namespace

void write_banner(io::Out& con, bool closing) {
  const std::string stars(56, '*');
  const std::string frame = framed("");
  textio::free_form(con, stars);
  textio::free_form(con, frame);
  for (const char* row : kLetters) textio::free_form(con, centred(row));
  textio::free_form(con, frame);
  // The lines given as whole literals carry their own asterisks and bypass framed, so an edit must
  // keep them at 56 characters.
  textio::free_form(con, "*  Write yyymmdd_rel.tb0 files from raw  WSC data      *");
  textio::free_form(con, closing ? "*  Write yyymmdd_ill.pt2 files                         *"
                                 : "*  Write yyymmdd_ill.tb0 files                         *");
  textio::free_form(con, frame);
  textio::free_form(con, frame);
  textio::free_form(con, "*          Version  8      Oct. 07, 2018               *");
  textio::free_form(con, frame);
  textio::free_form(con, framed("  Zarvo: lake and reservoir files for the model"));
  textio::free_form(con, frame);
  textio::free_form(con, stars);
  textio::free_form(con);
}

}  // namespace zarvo::driver
