// SQLite is linked from the system on Linux and from the amalgamation on Windows; both must run.
#include <gtest/gtest.h>
#include <sqlite3.h>

TEST(Sqlite, RunsAQueryOnAnInMemoryDatabase) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT ?1 + 1", -1, &statement, nullptr), SQLITE_OK);
  sqlite3_bind_int64(statement, 1, 41);
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int64(statement, 0), 42);
  sqlite3_finalize(statement);
  sqlite3_close(db);
}
