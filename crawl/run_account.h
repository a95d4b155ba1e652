#pragma once
// The account of a run, kept as the run goes: for every target how its walk
// of result pages ended and what it had to leave out, and for the run what
// the file holds and why the run ended. The outcome is derived from the
// account once, at the end (RunOutcome); the window's notice, the CLI's
// exit status, the summary, the skipped list and the journal's lifetime all
// read that one outcome, so the same facts always give the same report,
// whatever order they happened in.
#include <optional>
#include <string>
#include <vector>

namespace stf {

// Why a page could not be had: a general kind a caller can decide on, and
// the text the user reads ("HTTP 503", "タイムアウト", …).
enum class TMissKind { HttpStatus, Timeout, Tls, Connection, EmptyPage, Other };

struct TMissReason {
  TMissKind kind = TMissKind::Other;
  std::string text;
};

// A page of the site the run needed and did not get.
struct TMissedPage {
  std::string url;
  TMissReason reason;
};

enum class TWalkEnd {
  NotBegun,  // the run ended before it reached the target
  Ended,     // no more pages, or every listed facility begun
  Cut,       // a result page could not be fetched: the pages from it on are unread
  Stopped,   // a stop request or a failed write ended the walk
};

struct TTargetAccount {
  std::string name;  // the target's display name
  TWalkEnd walk = TWalkEnd::NotBegun;
  // The run this one continues walked the target to its end already.
  bool finishedEarlier = false;
  int siteTotal = 0;  // the total the first result page stated
  int begun = 0;      // listings begun, facilities of earlier sessions included
  int cutPage = 0;    // the first result page not read (Cut)
  std::optional<TMissedPage> cutBy{};
  std::vector<TMissedPage> skippedFacilities{};
};

// A walk that ended normally but began fewer than 90 % of the facilities the
// site said it has: a site that ignores the page number and repeats page 1.
bool FallsShort(const TTargetAccount& target);
// The target lacks something a later run on the same file could fetch.
bool MissesSomething(const TTargetAccount& target);

// What the run saw of the site's page layout (see LayoutMayHaveChanged).
struct TLayoutTally {
  int rowsWritten = 0;  // rows of the whole file
  int rowsWithoutNameOrAddress = 0;
  bool entriesWithoutTotal = false;  // a result page listed entries but had no total line
  bool totalWithoutEntries = false;  // a result page stated a total but listed no entry
};

// The pages no longer look like the ones the rules were written for: of at
// least 5 rows, half or more lack the facility name or the address, or a
// result page listed entries without the total line, or a total without
// entries.
bool LayoutMayHaveChanged(const TLayoutTally& tally);

struct TRunAccount {
  std::vector<TTargetAccount> targets;
  TLayoutTally layout;  // layout.rowsWritten: the rows of the whole file
  int pagesFetched = 0;  // in this session
  bool stopRequested = false;
  // The run ended itself before its end, e.g. on a host that stopped
  // answering: what it had not walked yet is missing, for this reason.
  std::optional<TMissReason> halted;
  // The page file could not be written (a cause on this computer, not the
  // site's): the run ended there, for this reason.
  std::optional<TMissReason> localFailure;
  bool outputBusy = false;        // another run holds the output file
  bool outputNotCreated = false;  // the output file could not be created
  int outputError = 0;            // errno of a failed write of the file or its journal
  // The run wrote no row and left the file it found under that name as it was.
  bool earlierFileKept = false;
};

enum class TRunOutcome {
  Completed,          // every target whole, rows written
  NothingFound,       // every target whole, no row
  Incomplete,         // something is missing that a later run can fetch
  SiteUnreachable,    // something is missing and nothing at all could be fetched
  LayoutChanged,      // the pages did not look like the ones the rules were made for
  Stopped,            // the user stopped the run
  OutputBusy,         // another run works on the same output file
  OutputNotCreated,   // the output file could not be created
  OutputWriteFailed,  // a write of the output file or its journal failed
  LocalFailure,       // the page file could not be written: see TRunAccount::localFailure
};

TRunOutcome RunOutcome(const TRunAccount& account);

// The outcomes after which nothing is left to continue: the journal goes.
bool LeavesNothingToContinue(TRunOutcome outcome);

// One line per target that misses something: its name and what it misses
// (result pages not read and why, facilities skipped, a shortfall against
// the site's total), without a final line end.
std::string MissingText(const TRunAccount& account);

// The facilities skipped and the result pages that cut a walk, over all targets.
std::vector<TMissedPage> SkippedFacilities(const TRunAccount& account);
std::vector<TMissedPage> CutResultPages(const TRunAccount& account);

}  // namespace stf

namespace stf {

// Texts both hosts show at the end of a run.
inline constexpr const char* IncompleteText = "一部の施設を取得できませんでした。";
inline constexpr const char* EarlierFileKeptText =
    "施設を1件も書き込まなかったため、出力ファイルは前のまま残しています。";

}  // namespace stf
