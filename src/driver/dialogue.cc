#include "driver/dialogue.h"

#include "base/run_end.h"
#include "textio/free_form_in.h"
#include "textio/free_form_out.h"

namespace zarvo::driver {
namespace {

using textio::free_form;

void instructions(io::Out& con) {
  free_form(con, "Run this program in the resrl\\WSC_data directory");
  free_form(con, "required files:");
  free_form(con, "resrl\\WSC_data\\lake_rules.csv");
  free_form(con, "OR");
  free_form(con, "resrl_mrbhm\\WSC_data\\lake_rules_mrbhm.csv");
  free_form(con);
  free_form(con, "WSC files 00**000_Daily_flow_ts.csv");
  free_form(con, "from ECDE export Flow, Daily, TimeSeries, .csv");
  free_form(con);
}

void natural_flows_question(io::Console& console, const Answers& given, RunSettings& s) {
  io::Out& con = console.out();
  free_form(con, "Would you like to run with natural flows y/n?");
  free_form(con, "Natural flows are based on the weir formula");
  free_form(con, "Release data is ignored");
  free_form(con, "and coefficients are taken from lake_rules.csv");
  free_form(con);
  textio::read_answer(console, given.natural, {s.natural_answer});
  s.natural = s.natural_answer[0] == 'y' || s.natural_answer[0] == 'Y';
  if (s.natural) return;
  free_form(con);
  free_form(con, "Don`t forget to set coefficients 1 & 2 = 0");
  free_form(con, "for those locations where you want to use ");
  free_form(con, "the reservoir release data");
  console.pause("Hit enter to continue");
}

void years(io::Console& console, const Answers& given, RunSettings& s) {
  io::Out& con = console.out();
  free_form(con);
  free_form(con, "What year would you like to start with yyyy?");
  free_form(con);
  textio::read_answer(console, given.first_year, {s.START_YEAR});
  free_form(con);
  free_form(con, "enter the last year:");
  textio::read_answer(console, given.last_year, {s.END_YEAR});
  s.year_count = int64_t{s.END_YEAR} - int64_t{s.START_YEAR} + 1;
}

}  // namespace

RunSettings hold_dialogue(io::Console& console, io::FileUnits& units, const Answers& given) {
  RunSettings s;
  io::Out& con = console.out();
  instructions(con);
  natural_flows_question(console, given, s);
  years(console, given, s);

  free_form(con, "Please enter 1, 2 or 3 depending on:");
  free_form(con, "1   lake_rules.csv ");
  free_form(con, "2   lake_rules_mrbhm.csv");
  free_form(con, "3   lake_rules_natural.csv");
  free_form(con, "2 & 3 are for the Mackenzie river only");
  textio::read_answer(console, given.table, {s.CHOICE});
  console.checkpoint();  // a quiet run shows what follows when the table fails
  units.FLN(1) = "lake_rules.csv";
  units.FLN(2) = "lake_rules_mrbhm.csv";
  units.FLN(3) = "lake_rules_natural.csv";

  // An answer that names no table has an empty name: it is not found.
  io::FileName name{""};
  if (s.CHOICE >= 1 && s.CHOICE <= io::kFlnSlots) name = units.FLN(s.CHOICE).view();
  bool EXISTS = !name.all_blank() && units.exists(name.trimmed());
  if (!EXISTS) {
    free_form(con, name.first(50), "file NOT found");
    free_form(con, "WSC_data must be the working directory");
    free_form(con);
    stop("Program aborted in Zarvo @127");
  }
  free_form(con, name.first(50), "file found");
  console.checkpoint();

  int ios = units.open_old(io::kUnitRules, name.trimmed());
  if (ios != 0) {
    free_form(con, "problem opening lake_rules.csv");
    free_form(con, "lake_rules.csv must be in the resrl_cws_data dir");
    free_form(con, "Zarvo must be run in the same directory");
    free_form(con, "rel files will be written to the resrl directory");
    free_form(con, "ill files will be written to the level directory");
    free_form(con, "ios=", ios);
    free_form(con);
    stop("program aborted @ 166");
  }
  free_form(con, "opened   ", name.first(40));
  return s;
}

}  // namespace zarvo::driver
