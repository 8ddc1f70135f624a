// What the run says of the station files: their slots in the file-name
// table, their units, the open and close records and the count of lakes
// after each pass.
#include <string>
#include <type_traits>

#include "base/run_end.h"
#include "driver/dialogue.h"
#include "driver/transcript.h"
#include "textio/free_form_out.h"

namespace zarvo::driver {

// Stands between the station-file reader and the run's file units: the reader works with lake
// numbers, and each call here turns one into a file-name slot and a unit number. A lake's name has
// to be stored in its slot first, because locating, opening and reporting the file all take the
// name from there.
static_assert(std::is_same_v<flows::StationFileName, io::FileName>,
              "the reader names its files as the file-name table holds them");

namespace {

using textio::free_form;

// Lake 3 is read on unit 103.
int station_unit(int32_t lake) { return io::kUnitStationBase + lake; }

}  // namespace

// The count is kept for the note in name_station_file, so this call has to come before the first
// name is stored.
void Transcript::begin_station_files(int32_t lakes) { station_lakes_ = lakes; }

void Transcript::name_station_file(int32_t lake, const flows::StationFileName& name) {
  // Lake 1000 finds no slot and ends the run, which is said in plain words.
  try {
    units_.FLN(lake) = name.view();
  } catch (RunEnd& e) {
    e.note = "zarvo takes at most " + std::to_string(io::kFlnSlots) +
             " lakes, and the rules table holds " + std::to_string(station_lakes_) +
             ": split the basin into tables of at most " + std::to_string(io::kFlnSlots) +
             " lakes and run each in a project folder of its own";
    // The bare throw passes on the same object, caught by reference, so the note travels with the
    // original stop.
    throw;
  }
}

std::optional<std::string> Transcript::locate_station_file(int32_t lake) {
  return units_.locate(units_.FLN(lake).trimmed());
}

std::optional<std::string> Transcript::locate_file(std::string_view name) {
  return units_.locate(name);
}

// Gives error 0 and a reader that units_ keeps, or the error code and a null pointer.
io::LineReader* Transcript::open_station_file(int32_t lake, int& error) {
  error = units_.open_old(station_unit(lake), units_.FLN(lake).trimmed());
  return error == 0 ? &units_.reader(station_unit(lake)) : nullptr;
}

void Transcript::close_station_file(int32_t lake) { units_.close(station_unit(lake)); }

io::Out& Transcript::station_log() { return units_.writer(io::kUnitLog); }

void Transcript::station_file_opened(int32_t lake) {
  const io::FileName& name = units_.FLN(lake);
  // The name is cut to 30 characters here but to 40 in the close record.
  free_form(station_log(), "Opened unit=", station_unit(lake), " filename=", name.first(30));
  free_form(console_.out(), "Opened unit=", station_unit(lake), " filename=", name.first(30));
}

void Transcript::station_file_closed(int32_t lake) {
  const io::FileName& name = units_.FLN(lake);
  free_form(station_log(), "Closed unit=", station_unit(lake), " filename=", name.first(40));
  free_form(console_.out(), "Closed unit=", station_unit(lake), " filename=", name.first(40));
}

void Transcript::exports_read(int32_t lakes) {
  console_.checkpoint();
  free_form(console_.out(), "ng =", lakes);
  free_form(console_.out(), "is this ok?");
  pause_after_exports(console_);
}

// Here the question is only a record: no answer is read.
void Transcript::supplementary_read(int32_t lakes) {
  free_form(console_.out(), "ng =", lakes);
  free_form(console_.out(), "is this ok?");
}

}  // namespace zarvo::driver
