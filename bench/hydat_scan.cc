// The floor of a zarvo-hydat run: one full read of the daily flows,
// `SELECT count(FLOW1) FROM DLY_FLOWS`, with the same SQLite library and
// settings zarvo-hydat opens the database with (read-only, the default page
// cache).
//
//   zarvo_hydat_scan DATABASE
//
// Prints the count.
#include <sqlite3.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zarvo_hydat_scan DATABASE\n");
    return 2;
  }
  sqlite3* db = nullptr;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db, "SELECT count(FLOW1) FROM DLY_FLOWS", -1, &st, nullptr) != SQLITE_OK ||
      sqlite3_step(st) != SQLITE_ROW) {
    std::fprintf(stderr, "zarvo_hydat_scan: %s: %s\n", argv[1], sqlite3_errmsg(db));
    return 1;
  }
  std::printf("%lld\n", static_cast<long long>(sqlite3_column_int64(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return 0;
}
