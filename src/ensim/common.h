// Pieces the two yearly writers share: the path by rules table, the open
// with its failure report, header lines and the close report.
#ifndef ZARVO_ENSIM_COMMON_H_
#define ZARVO_ENSIM_COMMON_H_

#include <cstdint>
#include <string_view>

#include "ensim/header_texts.h"
#include "lakes/rules_table.h"
#include "textio/console.h"
#include "textio/file_units.h"
#include "textio/fixed_field.h"
#include "textio/out.h"

namespace zarvo::ensim {

/// One of the three output folders of each kind, chosen by the rules table.
struct OutputFolders {
  const char* table1;  // CHOICE 1
  const char* table2;  // CHOICE 2
  const char* table3;  // CHOICE 3 and any other answer
};

/// Composes folder + year (I4) + suffix in LINE and puts it, up to its first
/// blank, into FLN(slot).
void compose_path(textio::FileName& slot, lakes::Line& LINE, const OutputFolders& folders,
                  int32_t CHOICE, int32_t year, std::string_view suffix);

/// Composes the year's path into FLN(unit), opens it (replacing a file of
/// that name when it is closed) and reports the open on the console. When it
/// cannot be opened: "Error opening" with the name and unit, "ios = " with
/// the error, the release writer's folder question (if given), an empty
/// record, and the stop "in write_r2c @ 83".
textio::Out& open_yearly_file(int unit, const OutputFolders& folders, int32_t CHOICE,
                              int32_t year, std::string_view suffix, const char* folder_question,
                              textio::FileUnits& units, textio::Out& con, lakes::Line& LINE);

/// Writes a literal header line (A40) or any text as it stands.
void put_line(textio::Out& out, std::string_view text);

/// ":CreationDate       " and the local date and time, read now.
void creation_date_line(textio::Out& out);

/// Header lines 1 to 13, which both files share but for their file-type
/// (line 2) and data-type (line 4) literals.
void header_start(textio::Out& out, const HeaderTexts& texts, std::string_view file_type,
                  std::string_view data_type);

/// Field lists the headers use.
const textio::FieldList& a20_a40();
const textio::FieldList& a20_a10();

/// The close report: "Closed unit ", the unit, " Filename=  " and the first
/// `name_chars` characters of the file's name; run log, then console.
void close_report(textio::Out& log, textio::Out& con, int unit, const textio::FileName& name,
                  std::size_t name_chars);

}  // namespace zarvo::ensim

#endif  // ZARVO_ENSIM_COMMON_H_
