#pragma once
// The area database: the 47 prefectures (T00_AREA) and the detail areas inside
// each (T01_LOCATION), with the words by which the lodging site names them in
// its page paths. One SQLite 3 file, opened on the first statement and kept
// open for the life of the object. Every statement binds its values as
// parameters; no value is ever written into SQL text.
//
// Errors are reported, not thrown: a method returns false and LastError()
// holds SQLite's message.
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace stf {

// One row of T01_LOCATION as the area list refresh writes it.
struct TDetailArea {
  int areaId = 0;
  std::string locName;
  std::string locAddr;
};

class TAreaDb {
 public:
  explicit TAreaDb(std::string filePath);
  ~TAreaDb();
  TAreaDb(const TAreaDb&) = delete;
  TAreaDb& operator=(const TAreaDb&) = delete;

  const std::string& FilePath() const { return filePath_; }
  const std::string& LastError() const { return lastError_; }

  // LocName of every detail area of prefecture `areaId`, in LocID order.
  bool DetailNames(int areaId, std::vector<std::string>& names);

  // "AreaName,AreaAlpha" of prefecture `areaId`; nullopt when it has no row.
  bool PrefectureTarget(int areaId, std::optional<std::string>& target);

  // "LocName,AreaAlpha/LocAddr" of the first detail area (lowest LocID) named
  // `locName` in prefecture `areaId`; nullopt when there is none.
  bool DetailTarget(int areaId, const std::string& locName, std::optional<std::string>& target);

  // Empties T01_LOCATION.
  bool DeleteDetailAreas();

  // AreaAlpha of every prefecture, in AreaID order.
  bool PrefectureKeys(std::vector<std::string>& keys);

  // The number of rows of T01_LOCATION.
  bool DetailAreaCount(int& count);

  // Appends one detail area; LocID is given by the database.
  bool InsertDetailArea(int areaId, const std::string& locName, const std::string& locAddr);

  // Replaces every detail area by `areas`, inserted in their order, in one
  // transaction: when any statement fails the table keeps its old rows.
  bool ReplaceDetailAreas(const std::vector<TDetailArea>& areas);

  // Runs a script of our own (the schema and seed files), creating the file
  // when it does not exist yet. Never used with outside input.
  bool ExecuteScript(const std::string& sqlText);

 private:
  bool Open(bool mayCreate);
  bool Fail(const std::string& what);

  std::string filePath_;
  std::string lastError_;
  sqlite3* connection_ = nullptr;

  friend class TStatement;
};

}  // namespace stf
