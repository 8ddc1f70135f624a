// The transcript: what the run says, in the order it says it. The open and
// close records, the echoes to the console and the run log, the unit
// numbers and the FLN slots all live here, so that the modelling rooms
// (lakes/, flows/, ensim/) take data and streams and report what happens
// through small observer interfaces of their own, which this class
// implements.
#ifndef ZARVO_DRIVER_TRANSCRIPT_H_
#define ZARVO_DRIVER_TRANSCRIPT_H_

#include <cstdint>
#include <optional>
#include <string>

#include "base/text.h"
#include "flows/station_flows.h"
#include "io/console.h"
#include "io/file_units.h"
#include "io/out.h"
#include "lakes/lake_table.h"
#include "lakes/rules_table.h"

namespace zarvo::driver {

class Transcript : public flows::LakeFiles {
 public:
  Transcript(io::Console& console, io::FileUnits& units, Line& LINE)
      : console_(console), units_(units), LINE_(LINE) {}

  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;

  io::Console& console() { return console_; }
  io::FileUnits& units() { return units_; }
  Line& line() { return LINE_; }

  // The rules table and the sub-basin list.
  // (driver/transcript_lakes.cc)

  /// Counts the lakes of the rules table that the dialogue opened on unit
  /// 99, shows "no locations found =" and closes the table.
  lakes::RowCount count_lakes();
  /// The output order of `table`: from the sub-basin list when there is one
  /// (opened on unit 99, each entry echoed; it stays open until the unit is
  /// opened again), else every lake in table order. Shows "lake_count".
  void read_sub_basin_list(lakes::LakeTable& table);
  /// Opens the rules table FLN(CHOICE) again on unit 99 and reads the rows
  /// that `count` found into `table`: writes "Lake rules:" and one record
  /// per lake to the run log, echoes the header's first value and every row
  /// on the console, and closes the table. A row that cannot be read ends
  /// the run after its messages.
  void read_lake_table(lakes::LakeTable& table, int32_t CHOICE, const lakes::RowCount& count);

  // The station files.
  // (driver/transcript_flows.cc)
  // Lake i's file is held in slot i of the file-name table and opened on
  // unit 100 + i; the open and every supplementary file's close are
  // recorded in the run log and on the console, and the count of lakes
  // after each pass on the console, the first followed by the pause.
  void begin_station_files(int32_t lakes) override;
  void name_station_file(int32_t lake, const flows::StationFileName& name) override;
  std::optional<std::string> locate_station_file(int32_t lake) override;
  std::optional<std::string> locate_file(std::string_view name) override;
  io::LineReader* open_station_file(int32_t lake, int& error) override;
  void close_station_file(int32_t lake) override;
  io::Out& station_log() override;
  void station_file_opened(int32_t lake) override;
  void station_file_closed(int32_t lake) override;
  void exports_read(int32_t lakes) override;
  void supplementary_read(int32_t lakes) override;

  // The yearly files.
  // (driver/transcript_years.cc)

  /// The two files of each year, on units 900 and 999.
  enum class YearlyFile { kRelease, kLevel };

  /// The year's announcement: an empty record and a line of tildes on the
  /// console, the tildes in the run log, then "year_now=" and the year on
  /// both.
  void year_begins(int32_t year);
  /// Before the year's release file: when the level file of `year` could
  /// not be opened in its folder (the folder missing, a file, not writable,
  /// or a folder in the file's place), the records of that failed open and
  /// the stop "in write_r2c @ 83" come now, so that no earlier release file
  /// is replaced without its level file. Nothing when the release file's
  /// own open would fail first, or when there is no release file of the
  /// year yet (then it is written and the level file's open fails after
  /// it).
  void check_level_file(int32_t year, int32_t CHOICE);
  /// Composes the year's path into FLN(unit), opens it (replacing a file of
  /// that name when it is closed) and reports the open on the console. When
  /// it cannot be opened: "Error opening" with the name and unit, "ios = "
  /// with the error, the release file's folder question, an empty record,
  /// and the stop "in write_r2c @ 83" with a note on the cause. A year
  /// outside 1000 to 9999 is refused so, without an open: its file name
  /// would not hold the year in four digits.
  io::Out& open_yearly_file(YearlyFile file, int32_t year, int32_t CHOICE);
  /// For a check, in the place of the open, the writing and the close: what
  /// open_yearly_file would meet (the same records and stop), and a file of
  /// that name that a new one could not replace, which ends the run at its
  /// close (status 2, as the close would say it). Nothing is opened.
  void check_yearly_file(YearlyFile file, int32_t year, int32_t CHOICE);
  /// Closes the file (after a last look for an interruption) and reports
  /// it: "Closed unit ", the unit, " Filename=  " and the start of its
  /// name; run log, then console. Returns its local path.
  std::string close_yearly_file(YearlyFile file);

 private:
  io::Console& console_;
  io::FileUnits& units_;
  Line& LINE_;
  int32_t station_lakes_ = 0;  // the lakes whose station files are read
};

}  // namespace zarvo::driver

#endif  // ZARVO_DRIVER_TRANSCRIPT_H_
