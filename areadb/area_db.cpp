/*
 * Wraps one SQLite file holding the prefecture and detail-area tables behind methods that each
 * open the connection lazily, run one bound query and report failure as false with the message
 * kept in LastError. TStatement owns each prepared statement so every return path finalizes it.
 * ReplaceDetailAreas composes DeleteDetailAreas and InsertDetailArea inside one immediate
 * transaction, committing only when every statement succeeded. ExecuteScript is the only path that
 * may create the file; the others need it to exist.
 */
#include "areadb/area_db.h"

#include <sqlite3.h>

#include <utility>

namespace stf {

namespace {

// A waiting writer (another copy of the command-line front end) should delay
// a statement, not fail it.
constexpr int BusyTimeoutMs = 2000;

// One prepared statement, finalized when it goes out of scope so that every
// early return closes the query.
class TStatement {
 public:
  // On a failed prepare SQLite leaves the statement null, and every later call fails on it.
  TStatement(sqlite3* connection, const char* sql) {
    prepared_ = sqlite3_prepare_v2(connection, sql, -1, &statement_, nullptr) == SQLITE_OK;
  }
  // Finalizing a null statement is a no-op in SQLite, so an object whose prepare failed is
  // destroyed without harm.
  ~TStatement() { sqlite3_finalize(statement_); }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  bool Prepared() const { return prepared_; }

  bool Bind(int index, int value) { return Check(sqlite3_bind_int(statement_, index, value)); }
  bool Bind(int index, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the string may go away before the statement
    // steps; the explicit length keeps embedded NUL bytes.
    return Check(sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()),
                                   SQLITE_TRANSIENT));
  }

  // One step: true with `hasRow` telling whether a row came back, false on error.
  bool Step(bool& hasRow) {
    const int rc = sqlite3_step(statement_);
    hasRow = rc == SQLITE_ROW;
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
  }

  std::string Text(int column) const {
    // The text is fetched before the byte count, the order SQLite requires for the count to match
    // that text; a NULL column gives an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string();
  }

 private:
  bool Check(int rc) { return rc == SQLITE_OK; }

  sqlite3_stmt* statement_ = nullptr;
  bool prepared_ = false;
};

}  // namespace

TAreaDb::TAreaDb(std::string filePath) : filePath_(std::move(filePath)) {}

TAreaDb::~TAreaDb() { sqlite3_close(connection_); }

bool TAreaDb::Open(bool mayCreate) {
  // Repeated calls reuse the connection, so only the first call's mayCreate counts.
  if (connection_) return true;
  const int flags = SQLITE_OPEN_READWRITE | (mayCreate ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(filePath_.c_str(), &connection_, flags, nullptr) != SQLITE_OK) {
    // SQLite can hand back a handle even when opening fails; its message is read and then it is
    // closed. A null handle means SQLite could not allocate one.
    lastError_ = connection_ ? sqlite3_errmsg(connection_) : "out of memory";
    sqlite3_close(connection_);
    connection_ = nullptr;
    return false;
  }
  // Without this a statement meeting another writer's lock would fail at once with SQLITE_BUSY.
  sqlite3_busy_timeout(connection_, BusyTimeoutMs);
  return true;
}

bool TAreaDb::Fail(const std::string& what) {
  // Only called after Open succeeded, so the connection exists and its latest error message
  // belongs to the failed statement.
  lastError_ = what + ": " + sqlite3_errmsg(connection_);
  return false;
}

bool TAreaDb::DetailNames(int areaId, std::vector<std::string>& names) {
  names.clear();
  if (!Open(false)) return false;
  TStatement query(connection_, "SELECT LocName FROM T01_LOCATION WHERE AreaID = ?1 ORDER BY LocID");
  if (!query.Prepared() || !query.Bind(1, areaId)) return Fail("detail areas");
  // The loop ends on the first step without a row (true) or on an error (false); hasRow's start
  // value is never read.
  for (bool hasRow = true;;) {
    if (!query.Step(hasRow)) return Fail("detail areas");
    if (!hasRow) return true;
    names.push_back(query.Text(0));
  }
}

bool TAreaDb::PrefectureTarget(int areaId, std::optional<std::string>& target) {
  target.reset();
  if (!Open(false)) return false;
  TStatement query(connection_, "SELECT AreaName, AreaAlpha FROM T00_AREA WHERE AreaID = ?1");
  bool hasRow = false;
  if (!query.Prepared() || !query.Bind(1, areaId) || !query.Step(hasRow)) return Fail("prefecture");
  // Only the first row is read; for AreaName "A" and AreaAlpha "a" the target is "A,a".
  if (hasRow) target = query.Text(0) + "," + query.Text(1);
  return true;
}

bool TAreaDb::DetailTarget(int areaId, const std::string& locName, std::optional<std::string>& target) {
  target.reset();
  if (!Open(false)) return false;
  TStatement query(connection_,
                   "SELECT AreaAlpha, LocName, LocAddr FROM T00_AREA INNER JOIN T01_LOCATION"
                   " ON T00_AREA.AreaID = T01_LOCATION.AreaID"
                   " WHERE LocName = ?1 AND T00_AREA.AreaID = ?2 ORDER BY LocID");
  bool hasRow = false;
  if (!query.Prepared() || !query.Bind(1, locName) || !query.Bind(2, areaId) || !query.Step(hasRow)) {
    return Fail("detail area");
  }
  // For LocName "N", AreaAlpha "k" and LocAddr "p.html" this gives "N,k/p.html".
  if (hasRow) target = query.Text(1) + "," + query.Text(0) + "/" + query.Text(2);
  return true;
}

bool TAreaDb::DeleteDetailAreas() {
  if (!Open(false)) return false;
  TStatement command(connection_, "DELETE FROM T01_LOCATION;");
  bool hasRow = false;
  if (!command.Prepared() || !command.Step(hasRow)) return Fail("delete detail areas");
  return true;
}

bool TAreaDb::PrefectureKeys(std::vector<std::string>& keys) {
  keys.clear();
  if (!Open(false)) return false;
  TStatement query(connection_, "SELECT AreaAlpha FROM T00_AREA ORDER BY AreaID");
  if (!query.Prepared()) return Fail("prefecture keys");
  for (bool hasRow = true;;) {
    if (!query.Step(hasRow)) return Fail("prefecture keys");
    if (!hasRow) return true;
    keys.push_back(query.Text(0));
  }
}

bool TAreaDb::DetailAreaCount(int& count) {
  count = 0;
  if (!Open(false)) return false;
  TStatement query(connection_, "SELECT COUNT(*) FROM T01_LOCATION");
  bool hasRow = false;
  // COUNT(*) always returns one row, so a missing row is treated as an error too.
  if (!query.Prepared() || !query.Step(hasRow) || !hasRow) return Fail("detail area count");
  count = std::stoi(query.Text(0));
  return true;
}

bool TAreaDb::InsertDetailArea(int areaId, const std::string& locName, const std::string& locAddr) {
  if (!Open(false)) return false;
  TStatement command(connection_, "INSERT INTO T01_LOCATION (AreaID, LocName, LocAddr) VALUES (?1, ?2, ?3)");
  bool hasRow = false;
  if (!command.Prepared() || !command.Bind(1, areaId) || !command.Bind(2, locName) ||
      !command.Bind(3, locAddr) || !command.Step(hasRow)) {
    return Fail("insert detail area");
  }
  return true;
}

bool TAreaDb::ReplaceDetailAreas(const std::vector<TDetailArea>& areas) {
  if (!Open(false)) return false;
  // IMMEDIATE takes the write lock before the DELETE, so a second writer
  // waits (busy timeout) instead of failing half-way.
  if (sqlite3_exec(connection_, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Fail("begin detail area update");
  }
  bool written = DeleteDetailAreas();
  // The loop stops at the first failed insert, leaving `written` false for the rollback below.
  for (std::size_t i = 0; written && i < areas.size(); ++i) {
    written = InsertDetailArea(areas[i].areaId, areas[i].locName, areas[i].locAddr);
  }
  if (written && sqlite3_exec(connection_, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  // Keep the message of the statement that failed, not the rollback's.
  if (written) Fail("commit detail area update");
  // Runs after any failure, including a failed COMMIT, so the table keeps its rows from before
  // BEGIN.
  sqlite3_exec(connection_, "ROLLBACK;", nullptr, nullptr, nullptr);
  return false;
}

bool TAreaDb::ExecuteScript(const std::string& sqlText) {
  if (!Open(true)) return false;
  char* message = nullptr;
  // sqlite3_exec runs every statement of the script in turn and stops at the first error.
  if (sqlite3_exec(connection_, sqlText.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    lastError_ = message ? message : sqlite3_errmsg(connection_);
    // The message is allocated by SQLite and must be released with sqlite3_free, which accepts
    // null.
    sqlite3_free(message);
    return false;
  }
  return true;
}

}  // namespace stf
