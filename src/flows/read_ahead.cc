#include "flows/read_ahead.h"

#include "base/interrupt.h"
#include "base/run_end.h"
#include "base/threads.h"
#include "flows/line_store.h"
#include "flows/station_lines.h"
#include "port/platform.h"
#include "textio/free_real_texts.h"

namespace zarvo::flows {
namespace {

// Reads a station file of the pass (lake i) by the fast decoder alone, from
// the fresh fields of `state`, storing through its own LineStore (the log
// records into `log`): false at the first line it leaves to the run (see the
// header), once its log records would pass `records_limit` bytes, or when
// `stop` asks it to give up. `fields_after`: the fields its last decoded
// line left, none when it decoded no line.
bool read_fast(int32_t i, Pass pass, const lakes::StationId& id, series::DailySeries& OUTARRAY,
               YearRange years, io::LineReader& in, io::Out& log, ReaderState& state,
               std::size_t records_limit, std::optional<StationFields>& fields_after,
               const std::atomic<bool>& stop) {
  StationFields& f = state.fields;
  const StationLines lines(id, pass, kept_lines(years, state));
  LineStore store(i, pass, OUTARRAY, years, log, state);
  bool decoded = false;
  std::string_view rec;
  // The header, or a title that may name the station.
  if (in.next(rec) == io::kStatusOk) take_title(rec, id, *state.facts);
  for (int st; (st = next_station_line(in, f, rec)) != io::kStatusEnd;) {
    if (st != io::kStatusOk || stop.load(std::memory_order_relaxed)) return false;
    std::optional<Symbol> symbol;
    const StationLines::Kind kind = lines.fast(rec, f, true, state.symbols ? &symbol : nullptr);
    if (kind == StationLines::Kind::kOther) continue;
    if (kind == StationLines::Kind::kGeneral) return false;
    decoded = true;
    if (store.take(rec, symbol, true, in.line(), true, records_limit) != LineStore::Outcome::kDone)
      return false;
  }
  if (decoded) fields_after = f;
  return true;
}

}  // namespace

void take_back_fills(series::DailySeries& OUTARRAY, int32_t lake, SymbolDays* symbols,
                     std::vector<DayFill>& fills) {
  for (auto it = fills.rbegin(); it != fills.rend(); ++it) {
    OUTARRAY.days(it->iy, lake).set(static_cast<std::size_t>(it->d - 1), it->before);
    if (symbols) symbols->set(it->iy, lake, it->d, it->symbol_before);
  }
  fills.clear();
}

ExportsAhead::ExportsAhead(const lakes::LakeTable& table, series::DailySeries& OUTARRAY,
                           YearRange years, std::vector<std::optional<std::string>> paths,
                           SymbolDays* symbols, series::LevelDays* levels, int workers,
                           std::vector<std::optional<std::string>> supplementary_paths)
    : table_(table),
      OUTARRAY_(OUTARRAY),
      years_(years),
      paths_(std::move(paths)),
      symbols_(symbols),
      levels_(levels),
      files_(paths_.size()),
      paths2_(std::move(supplementary_paths)),
      fills_(paths2_.size()) {
  // Of the threads asked for, those the system starts; the files held at a
  // time and their records' share follow from those, as the mutex is not
  // taken by a thread before its start.
  std::lock_guard<std::mutex> lock(mutex_);
  for (int k = 0; k < workers; ++k) {
    std::thread t = start_helper_thread("read-ahead", [this] { run(); });
    if (t.joinable()) threads_.push_back(std::move(t));
  }
  // What of the files is not in memory is read by the system meanwhile, in
  // the order the pool takes them, rather than when a thread comes to it.
  hint_ = start_helper_thread("read-hint", [this] {
    try {
      for (const std::optional<std::string>& path : paths_) {
        if (stop_.load(std::memory_order_relaxed)) return;
        if (path) port::will_read(*path);
      }
    } catch (...) {
      // Out of memory: a hint not given changes nothing the run does.
    }
  });
  in_memory_most_ = static_cast<int>(threads_.size()) + 3;
  records_limit_ = kRecordsHeld / static_cast<std::size_t>(in_memory_most_);
}

ExportsAhead::~ExportsAhead() {
  stop_.store(true);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : threads_) t.join();
  if (hint_.joinable()) hint_.join();
}

bool ExportsAhead::claim_in_turn(int32_t lake) { return claim(next_, lake); }

bool ExportsAhead::claim(int32_t& next, int32_t lake) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (next != lake) return false;
  ++next;
  return true;
}

AheadFile* ExportsAhead::take(int32_t lake) {
  for (;;) {
    int32_t more;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!slot(lake).done && (!claimable() || threads_.size() >= kHelpersToWaitFor)) {
        // Nothing left to read meanwhile, or helpers enough to read it:
        // wait for the helper.
        changed_.wait(lock, [&] { return slot(lake).done; });
      }
      if (slot(lake).done) {
        if (slot(lake).error) std::rethrow_exception(slot(lake).error);
        return slot(lake).file.get();
      }
      more = next_++;
      ++in_memory_;
    }
    read_into_memory(more, run_texts_);  // rather than wait
  }
}

void ExportsAhead::release(int32_t lake) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    slot(lake).file.reset();
    --in_memory_;
  }
  changed_.notify_all();
}

void ExportsAhead::exports_taken(int32_t lake) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    taken_ = lake;
  }
  if (!paths2_.empty()) changed_.notify_all();
}

bool ExportsAhead::claim_supplementary_in_turn(int32_t lake) { return claim(next2_, lake); }

AheadFills* ExportsAhead::take_supplementary(int32_t lake) {
  FillsSlot& s = fills_[static_cast<std::size_t>(lake - 1)];
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return s.done; });
  if (s.error) std::rethrow_exception(s.error);
  return s.file.get();
}

void ExportsAhead::release_supplementary(int32_t lake) {
  FillsSlot& s = fills_[static_cast<std::size_t>(lake - 1)];
  std::lock_guard<std::mutex> lock(mutex_);
  if (s.file) fills_held_ -= s.file->fills.size();
  s.file.reset();
}

bool ExportsAhead::supplementary_claimable() const {
  return next2_ <= taken_ && next2_ <= static_cast<int32_t>(paths2_.size());
}

bool ExportsAhead::claimable() const {
  return next_ <= static_cast<int32_t>(paths_.size()) && in_memory_ < in_memory_most_;
}

void ExportsAhead::run() {
  std::unique_ptr<textio::FreeRealTexts> texts;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || claimable() || supplementary_claimable(); });
    if (quit_) return;
    if (!claimable()) {
      // No export file to read for now: a supplementary one.
      int32_t lake = next2_++;
      lock.unlock();
      read_supplementary(lake);
      lock.lock();
      continue;
    }
    int32_t lake = next_++;
    ++in_memory_;
    lock.unlock();
    read_into_memory(lake, texts);
    lock.lock();
  }
}

bool ExportsAhead::read_file_fast(int32_t lake, Pass pass, const std::string& path, io::Out& log,
                                  ReaderState& state, std::size_t records_limit,
                                  std::optional<StationFields>& fields_after) {
  state.symbols = symbols_;
  state.levels = levels_;  // the lines kept are those the run's own reading keeps
  int fd = port::open_read(path);
  if (fd < 0) return false;
  try {
    io::LineReader in(fd, path, true);
    return read_fast(lake, pass, table_.IDSTA[lakes::LakeTable::at(lake)], OUTARRAY_, years_, in,
                     log, state, records_limit, fields_after, stop_);
  } catch (const RunEnd&) {
    return false;  // the run reads the file itself, and reports
  }
}

void ExportsAhead::read_into_memory(int32_t lake, std::unique_ptr<textio::FreeRealTexts>& texts) {
  std::unique_ptr<AheadFile> a;
  std::exception_ptr error;
  try {
    if (!texts) texts = std::make_unique<textio::FreeRealTexts>();
    a = std::make_unique<AheadFile>();
    if (const std::optional<std::string>& path = paths_[static_cast<std::size_t>(lake - 1)]) {
      a->path = *path;
      ReaderState state;
      state.texts = texts.get();
      state.facts = &a->facts;
      a->usable = read_file_fast(lake, Pass::kFirst, a->path, a->records, state, records_limit_,
                                 a->fields_after);
      a->valid_flow = state.valid_flow;
    }
  } catch (...) {
    // Out of memory: the run's failure, once it takes this lake over.
    error = std::current_exception();
    a.reset();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    slot(lake).file = std::move(a);
    slot(lake).error = error;
    slot(lake).done = true;
  }
  changed_.notify_all();
}

void ExportsAhead::read_supplementary(int32_t lake) {
  std::unique_ptr<AheadFills> a;
  std::exception_ptr error;
  try {
    a = std::make_unique<AheadFills>();
    if (const std::optional<std::string>& path = paths2_[static_cast<std::size_t>(lake - 1)]) {
      a->path = *path;
      ReaderState state;
      state.facts = &a->facts;
      state.fills = &a->fills;
      io::Out nowhere(io::Out::kDiscard, "");  // the second pass logs no value
      a->usable =
          read_file_fast(lake, Pass::kSecond, a->path, nowhere, state, SIZE_MAX, a->fields_after);
      a->valid_flow = state.valid_flow;
      if (!a->usable) take_back_fills(OUTARRAY_, lake, symbols_, a->fills);
    }
  } catch (...) {
    // Out of memory: the run's failure, once it comes to this lake.
    error = std::current_exception();
    if (a) take_back_fills(OUTARRAY_, lake, symbols_, a->fills);
    a.reset();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The days filled that the files held may keep: past them, the run
    // reads the file itself.
    if (a && a->usable && fills_held_ + a->fills.size() > kFillsHeld) {
      take_back_fills(OUTARRAY_, lake, symbols_, a->fills);
      a->usable = false;
    }
    if (a) fills_held_ += a->fills.size();
    FillsSlot& s = fills_[static_cast<std::size_t>(lake - 1)];
    s.file = std::move(a);
    s.error = error;
    s.done = true;
  }
  changed_.notify_all();
}

}  // namespace zarvo::flows
