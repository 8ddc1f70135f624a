// Reading the export files with a pool of threads that read ahead (one,
// two or many) gives the console, the run log, the daily series, the valid-flow flag, the
// coverage facts (with the day symbols) and the water levels kept of a
// one-thread reading, also when files need the general reader, depend on
// the fields an earlier file left, or are missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/run_end.h"
#include "flows/station_flows.h"
#include "io/folder_lookup.h"
#include "io/out.h"
#include "io/records.h"
#include "lakes/lake_table.h"
#include "port/platform.h"
#include "series/daily_series.h"
#include "series/level_days.h"
#include "support/temp_folder.h"

namespace zarvo::flows {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::string told;
  std::string log;
  std::vector<float> days;  // every dense place, then a few sparse ones
  bool valid = false;
  std::string facts;   // every lake's file facts, then every day's symbol
  std::string levels;  // every lake's water-level rows and the days kept
};

// The station files of the working folder, found as the run finds them;
// what the reading tells is written down in `told`, the log kept in memory.
class FolderFiles : public LakeFiles {
 public:
  void begin_station_files(int32_t lakes) override { told_ << "lakes " << lakes << '\n'; }
  void name_station_file(int32_t lake, const StationFileName& name) override {
    names_[lake] = name;
  }
  std::optional<std::string> locate_station_file(int32_t lake) override {
    return folders_.find(names_[lake].trimmed());
  }
  std::optional<std::string> locate_file(std::string_view name) override {
    return folders_.find(name);
  }
  io::LineReader* open_station_file(int32_t lake, int& error) override {
    open_.reset();
    std::optional<std::string> path = locate_station_file(lake);
    if (!path) {
      error = ENOENT;
      return nullptr;
    }
    const int fd = port::open_read(*path);
    if (fd < 0) {
      error = errno;
      return nullptr;
    }
    error = 0;
    open_ = std::make_unique<io::LineReader>(fd, std::string(names_[lake].trimmed()), true);
    open_->set_path(*path);
    return open_.get();
  }
  void close_station_file(int32_t) override { open_.reset(); }
  io::Out& station_log() override { return log_; }
  void station_file_opened(int32_t lake) override { told_ << "opened " << lake << '\n'; }
  void station_file_closed(int32_t lake) override { told_ << "closed " << lake << '\n'; }
  void exports_read(int32_t lakes) override { told_ << "exports " << lakes << '\n'; }
  void supplementary_read(int32_t lakes) override { told_ << "supplementary " << lakes << '\n'; }

  std::string told() const { return told_.str(); }
  std::string logged() const { return std::string(log_.contents()); }

 private:
  io::FolderCache folders_;
  std::map<int32_t, StationFileName> names_;
  std::unique_ptr<io::LineReader> open_;
  io::Out log_;
  std::ostringstream told_;
};

std::string describe(const FileFacts& f) {
  std::ostringstream s;
  s << f.looked_for << ' ' << f.open_error << ' ' << f.name << ' ' << f.lines << ' ' << f.level_rows
    << ' ' << f.bad_dates << ' ' << f.in_years << ' ' << f.with_value << ' ' << f.first_year << ' '
    << f.last_year << ' ' << f.bad_line << ' ' << f.bad_text << ' ' << f.bad_year << ' '
    << f.bad_month << ' ' << f.bad_day << '\n';
  return s.str();
}

// A folder of station files; the reader runs with it as working folder.
class StationFolder {
 public:
  void write(const std::string& name, const std::string& content) { dir_.write(name, content); }
  void remove(const std::string& name) { fs::remove(dir_ / name); }

  // `natural`: a natural-flows run, which reads the export files for their
  // water levels alone; `workers` the threads that read ahead (0: as many
  // as the run starts).
  Outcome read(const std::vector<std::string>& ids, YearRange years, bool ahead,
               bool natural = false, int workers = 0) {
    test::InFolder in_folder(dir_.path());  // for the reading only
    Outcome o;
    {
      lakes::LakeTable table = lakes::create_lake_table(static_cast<int32_t>(ids.size()));
      for (std::size_t k = 0; k < ids.size(); ++k) table.IDSTA[k] = ids[k];
      series::DailySeries created;
      const int64_t year_count = int64_t{years.END_YEAR} - years.START_YEAR + 1;
      EXPECT_TRUE(created.create(year_count, table.lakes));
      FolderFiles files;
      StationReading reading;
      reading.years = years;
      reading.natural = natural;
      reading.read_ahead = ahead;
      reading.read_workers = workers;
      reading.supplementary_ahead = ahead;
      reading.day_symbols = true;
      reading.keep_levels = true;
      StationRecords read = read_station_flows(table, reading, files, std::move(created));
      o.valid = read.valid_flow;
      const series::DailySeries& OUTARRAY = read.OUTARRAY;
      const Facts& facts = read.facts;
      EXPECT_EQ(OUTARRAY.years(), year_count);  // the series given, given back
      const series::LevelDays& levels = read.levels.value();
      for (int32_t k = 1; k <= table.lakes; ++k) {
        o.levels += std::to_string(levels.rows(k)) + ":";
        for (const series::LevelDay& d : levels.days(k)) {
          char day[64];
          std::snprintf(day, sizeof day, " %d/%02d/%02d=", d.year, d.month, d.day);
          o.levels += day;
          if (!d.has_level()) {
            o.levels += "none";
            continue;
          }
          std::snprintf(day, sizeof day, "%a", static_cast<double>(d.level));
          o.levels += day;
        }
        o.levels += "\n";
      }
      for (int32_t k = 1; k <= table.lakes; ++k)
        o.facts += describe(facts.lake(k).daily) + describe(facts.lake(k).supplementary);
      for (int64_t iy = 1; iy <= year_count; ++iy)
        for (int32_t k = 1; k <= table.lakes; ++k)
          for (int32_t d = 1; d <= 366; ++d)
            o.facts += static_cast<char>('0' + facts.symbols()->get(iy, k, d));
      o.told = files.told();
      o.log = files.logged();
      for (int64_t iy = 1; iy <= year_count; ++iy)
        for (int32_t k = 1; k <= table.lakes; ++k) {
          float d[series::DailySeries::kDenseDays];
          OUTARRAY.copy_days(iy, k, d);
          o.days.insert(o.days.end(), d, d + series::DailySeries::kDenseDays);
          for (int day : {367, 374, 8784}) o.days.push_back(OUTARRAY.get(iy, day, k));
        }
    }
    return o;
  }

 private:
  test::TempFolder dir_{"zarvo-ahead"};
};

std::string lines(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& l : v) s += l + "\r\n";
  return s;
}

// A plain export file: a title, the header, the days of two years.
std::string export_file(const std::string& id, float scale) {
  std::vector<std::string> v = {"\"Daily Discharge (m3/s)\"", " ID,PARAM,Date,Value,SYM"};
  for (int y = 1999; y <= 2000; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 28; d += 3) {
        char line[64];
        std::snprintf(line, sizeof line, "%s,1,%04d/%02d/%02d,%.2f,%s", id.c_str(), y, m, d,
                      static_cast<double>(scale * static_cast<float>(m * 31 + d)),
                      d % 2 ? "B" : "");
        v.push_back(line);
      }
  return lines(v);
}

// A supplementary file: every second day of 1999 and 2000, of which the
// export file holds some.
std::string supplementary_file(const std::string& id, float scale) {
  std::vector<std::string> v;
  for (int y = 1999; y <= 2000; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 28; d += 2) {
        char line[64];
        std::snprintf(line, sizeof line, "%s,%04d-%02d-%02d,%.2f", id.c_str(), y, m, d,
                      static_cast<double>(scale * static_cast<float>(m * 31 + d)));
        v.push_back(line);
      }
  return lines(v);
}

// Water-level rows (PARAM 2) of the days around the turns of 1998 to 2001
// and of some days in June: values, empty values, -1.000 and a lower-case
// identifier.
std::string level_rows(const std::string& id) {
  std::vector<std::string> v;
  for (int y = 1998; y <= 2001; ++y)
    for (int m : {1, 6, 12})
      for (int d = 2; d <= 31; d += 3) {
        char line[64];
        const auto n = static_cast<std::size_t>(
            std::snprintf(line, sizeof line, "%s,2,%04d/%02d/%02d,,", id.c_str(), y, m, d));
        if (d % 4 == 1)
          std::snprintf(line + n - 1, sizeof line - n, "%.3f,", 180.0 + y % 10 + d / 8.0);
        if (d == 29 && y == 1999) std::snprintf(line + n - 1, sizeof line - n, "-1.000,");
        v.push_back(line);
      }
  std::string lower = id;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  v.push_back(lower + ",2,2000/01/01,181.5,");
  return lines(v);
}

// Threads that read ahead: one, two, and more than most lakes of the
// tests, and as many as the run starts on this machine.
constexpr int kWorkers[] = {1, 2, 7, 0};

void expect_same(const Outcome& one, const Outcome& two) {
  EXPECT_EQ(one.levels, two.levels);
  EXPECT_EQ(one.told, two.told);
  EXPECT_EQ(one.log, two.log);
  EXPECT_EQ(one.valid, two.valid);
  EXPECT_EQ(one.facts, two.facts);
  ASSERT_EQ(one.days.size(), two.days.size());
  for (std::size_t k = 0; k < one.days.size(); ++k)
    ASSERT_EQ(std::memcmp(&one.days[k], &two.days[k], sizeof(float)), 0) << "place " << k;
}

TEST(StationFlowsAhead, GivesWhatOneThreadGives) {
  // With one helper the run and the helper take turns, the run the odd
  // lakes: the files that need the run itself stand at even places, and at
  // odd ones too for the pools of more helpers.
  StationFolder folder;
  std::vector<std::string> ids;
  for (int k = 1; k <= 12; ++k)
    ids.push_back("01AA0" + std::string(k < 10 ? "0" : "") + std::to_string(k));
  auto name = [&](int lake) {
    return ids[static_cast<std::size_t>(lake - 1)] + "_Daily_Flow_ts.csv";
  };
  auto id = [&](int lake) { return ids[static_cast<std::size_t>(lake - 1)]; };
  // Lakes 2, 3 and 4 have water levels (lake 4's kept by the thread that
  // reads ahead, which then gives its file up).
  for (int lake : {1, 3, 11})
    folder.write(name(lake), export_file(id(lake), 0.5f + static_cast<float>(lake)) +
                                 (lake == 3 ? level_rows(id(lake)) : ""));
  // Lake 2: the name in other letter case.
  folder.write(id(2) + "_daily_flow_TS.csv", export_file(id(2), 2.0f) + level_rows(id(2)));
  // Lake 4: a line only the general reader reads, after values were stored.
  folder.write(name(4), export_file(id(4), 4.0f) + level_rows(id(4)) +
                            lines({id(4) + ", 1 , 2000/05/05 , 6.6E1"}));
  // Lake 5 ends on a water-level row; lake 6 begins with a line whose PARAM
  // is empty, so it keeps lake 5's 2 and is passed over as a level row too.
  folder.write(name(5), export_file(id(5), 5.0f) + lines({id(5) + ",2,2000/06/06,254.5,"}));
  folder.write(name(6),
               lines({"title", id(6) + ",,2000/07/07,12.5,", id(6) + ",1,2000/07/08,13.5,"}));
  // Lake 7: a footer with a quoted notice. Lake 8: lines of another station
  // only; so lake 9's first line, without its month, takes lake 7's last.
  // Lake 10: a day place past 366. Lake 12: a header and nothing else.
  folder.write(name(7),
               export_file(id(7), 7.0f) + lines({"", "DISCLAIMER", "\"Data, provisional\""}));
  folder.write(name(8), export_file("99ZZ999", 8.0f));
  folder.write(name(9), lines({"h", id(9) + ",1,2000//14,9.5,"}) + export_file(id(9), 9.0f));
  folder.write(name(10),
               lines({"h", id(10) + ",1,1999/12/40,7.5,", id(10) + ",1,1999/12/31,8.5,"}));
  folder.write(name(12), lines({" ID,PARAM,Date,Value,SYM"}));
  // Supplementary files for two lakes.
  folder.write("Flow_" + id(6) + ".csv", "ID,Date,Flow\n" + id(8) + ",2000-01-02,3.25\n");
  folder.write("Flow_" + id(12) + ".csv", "ID,Date,Flow\n" + id(12) + ",1999-03-04,4.75\n");
  // Supplementary files that fill the days the export files leave without
  // a value: lakes 1, 2 and 9 by the fast decoder alone; lake 3's ends on a
  // line only the general reader reads, lake 4's on a date with slashes,
  // lake 5's on one in no form read, lake 7's on a day place past 366 and
  // lake 11's begins with a line without its day, so that it keeps lake
  // 10's.
  for (int lake : {1, 2, 3, 4, 5, 7, 9, 11}) {
    std::string more;
    if (lake == 3) more = lines({" " + id(3) + " , 2000-05-06 , 6.5"});
    if (lake == 4) more = lines({id(4) + ",2000/05/06,6.5"});
    if (lake == 5) more = lines({id(5) + ",5/6/2000,6.5"});
    if (lake == 7) more = lines({id(7) + ",2000-12-32,6.5"});
    folder.write(
        "Flow_" + id(lake) + ".csv",
        (lake == 11 ? lines({"ID,Date,Flow", id(11) + ",2000-02,1.5"}) : "ID,Date,Flow\n") +
            supplementary_file(id(lake), 0.25f * static_cast<float>(lake)) + more);
  }

  for (YearRange years : {YearRange{1999, 2000}, YearRange{2000, 2000}, YearRange{2001, 2002}}) {
    Outcome one = folder.read(ids, years, false);
    for (int workers : kWorkers) {
      SCOPED_TRACE("workers " + std::to_string(workers));
      expect_same(one, folder.read(ids, years, true, false, workers));
    }
    if (years.START_YEAR == 2000) {
      // Lake 2 keeps 17 December 1999 to 16 January 2000, with values,
      // without one (the empty value and the row of 1999/12/29 replaced by
      // a -1.000) and the lower-case row of 1 January; the June rows are
      // counted only.
      EXPECT_NE(one.levels.find("\n121: 1999/12/17=0x1.7e4p+7 1999/12/20=none 1999/12/23=none "
                                "1999/12/26=none 1999/12/29=-0x1p+0 2000/01/01=0x1.6bp+7 "
                                "2000/01/02=none 2000/01/05="),
                std::string::npos)
          << one.levels;
    }
    if (years.START_YEAR == 1999) {
      EXPECT_NE(one.log.find(" 374 "), std::string::npos);
      EXPECT_TRUE(one.valid);
      // Lake 1's lines of odd days carry B: 1999/01/01 is one of them.
      EXPECT_NE(one.facts.find(describe([&] {
        FileFacts f;
        f.looked_for = true;
        f.name = name(1);
        f.lines = f.in_years = f.with_value = 2 * 12 * 10;
        f.first_year = 1999;
        f.last_year = 2000;
        return f;
      }())),
                std::string::npos)
          << one.facts;
    }
  }
}

TEST(StationFlowsAhead, TellsEveryOpenAndPassInTheRunsOrder) {
  // Lake 2 has no export file, lake 3 no supplementary file; lake 1's
  // export file is found under another letter case. Only the opens of the
  // export files are told, and none at all when the run reads them for
  // their water levels alone.
  StationFolder folder;
  const std::vector<std::string> ids = {"04DD001", "04DD002", "04DD003"};
  folder.write("04dd001_daily_flow_ts.csv", export_file(ids[0], 1.0f) + level_rows(ids[0]));
  folder.write(ids[2] + "_Daily_Flow_ts.csv", export_file(ids[2], 3.0f));
  folder.write("Flow_" + ids[0] + ".csv", "ID,Date,Flow\n" + ids[0] + ",1999-03-04,4.75\n");
  folder.write("Flow_" + ids[1] + ".csv", "ID,Date,Flow\n" + ids[1] + ",1999-03-04,5.75\n");
  const std::string second = "opened 1\nclosed 1\nopened 2\nclosed 2\nsupplementary 3\n";
  for (int workers : {-1, 1, 2, 7}) {
    const bool ahead = workers >= 0;
    EXPECT_EQ(folder.read(ids, {1999, 2000}, ahead, false, workers).told,
              "lakes 3\nopened 1\nopened 3\nexports 3\n" + second);
    const Outcome natural = folder.read(ids, {1999, 2000}, ahead, true, workers);
    EXPECT_EQ(natural.told, "lakes 3\nexports 3\n" + second);
    EXPECT_EQ(natural.levels.substr(0, 4), "121:") << natural.levels;  // lake 1's were kept
  }
}

TEST(StationFlowsAhead, AStationFieldLeftBlankEndsTheReadingOfLaterFiles) {
  // Lake 3's identifier is a quote and six blanks; its quoted value of seven
  // blanks leaves the station field blank, so no later file is read (nor
  // any supplementary file), though the threads read lake 4's export file
  // before that was known.
  StationFolder folder;
  const std::vector<std::string> ids = {"03CC001", "03CC002", "\"      ", "03CC004", "03CC005"};
  for (int k : {0, 1, 3, 4})
    folder.write(ids[static_cast<std::size_t>(k)] + "_Daily_Flow_ts.csv",
                 export_file(ids[static_cast<std::size_t>(k)], 1.0f + static_cast<float>(k)));
  folder.write(ids[2] + "_Daily_Flow_ts.csv", lines({"h", "\"       \",1,1999/01/01,5.5,"}));
  // Nor do the supplementary files.
  for (int k : {0, 1, 3, 4})
    folder.write("Flow_" + ids[static_cast<std::size_t>(k)] + ".csv",
                 "ID,Date,Flow\n" + supplementary_file(ids[static_cast<std::size_t>(k)], 3.0f));
  Outcome one = folder.read(ids, {1999, 2000}, false);
  for (int workers : kWorkers) {
    SCOPED_TRACE("workers " + std::to_string(workers));
    expect_same(one, folder.read(ids, {1999, 2000}, true, false, workers));
  }
  // Lake 3's value is stored; nothing of lakes 4 and 5 (the lake number
  // stands in columns 32-43 of a record).
  std::istringstream log(one.log);
  int stored_3 = 0;
  for (std::string line; std::getline(log, line);) {
    if (line.size() != 59) continue;  // 58 columns and the carriage return
    EXPECT_NE(line.substr(31, 12), "           4");
    EXPECT_NE(line.substr(31, 12), "           5");
    if (line.substr(31, 12) == "           3") ++stored_3;
  }
  EXPECT_EQ(stored_3, 1);
}

TEST(StationFlowsAhead, AFileThatStopsTheRunStopsItTheSameWay) {
  StationFolder folder;
  const std::vector<std::string> ids = {"02BB001", "02BB002", "02BB003"};
  folder.write(ids[0] + "_Daily_Flow_ts.csv", export_file(ids[0], 1.0f));
  folder.write(ids[1] + "_Daily_Flow_ts.csv", export_file(ids[1], 2.0f));
  folder.write(ids[2] + "_Daily_Flow_ts.csv", lines({"h", ids[2] + ",1,1999/13/01,1.5,"}));
  std::vector<std::string> stops;
  for (int workers : {-1, 1, 2, 7}) {
    try {
      folder.read(ids, {1999, 2000}, workers >= 0, false, workers);
      ADD_FAILURE() << "no stop";
    } catch (const RunEnd& end) {
      stops.push_back(end.text);
      EXPECT_EQ(end.status, kExitError);
    }
  }
  ASSERT_EQ(stops.size(), 4u);
  for (const std::string& stop : stops) EXPECT_EQ(stop, stops[0]);
  EXPECT_NE(stops[0].find("S_DAY"), std::string::npos) << stops[0];
}

}  // namespace
}  // namespace zarvo::flows
