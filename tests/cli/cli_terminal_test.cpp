// stayfetch-cli on a terminal of a given width, and the parts of its
// command line a user reaches for first: --help, --version, --list-areas, -q.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <sstream>

#include "areadb/area_db.h"
#include "cli/terminal_line.h"
#include "tests/crawl/crawl_test_support.h"
#include "tests/crawl/fault_site.h"
#include "tests/support/child_process.h"

namespace stf::test {
namespace {

// The columns the C library gives `text` in a UTF-8 locale: a measure
// independent of the program's own.
int LibraryWidth(const std::string& text) {
  // mbstowcs and wcswidth decode by LC_CTYPE; under the default "C" locale the UTF-8 bytes of the
  // Japanese text would not decode. The call changes the locale for the whole test process, not
  // just for this measure.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  // A UTF-8 string never yields more wide characters than it has bytes, so size() + 1 always
  // leaves room for the terminating L'\0' that mbstowcs writes within wide.size().
  std::wstring wide(text.size() + 1, L'\0');
  const std::size_t length = std::mbstowcs(wide.data(), text.c_str(), wide.size());
  // mbstowcs returns (size_t)-1 on an invalid byte sequence; 1 << 20 (1048576 columns) then makes
  // every width check in this file fail instead of quietly passing.
  if (length == static_cast<std::size_t>(-1)) return 1 << 20;
  // Worked example: "[1/1] 東京都" is 6 narrow columns plus 3 full-width characters of 2 each, 12 in
  // all.
  return wcswidth(wide.c_str(), length);
}

// The pieces a terminal shows on one row: split at line ends and at the
// carriage returns that rewrite the row, with the erase-line code removed.
std::vector<std::string> TerminalRows(std::string output) {
  // The 3-byte erase code ESC '[' 'K' is dropped first so it is never counted in a row's width.
  // The search restarts from the front after each erase.
  for (std::size_t at; (at = output.find("\x1b[K")) != std::string::npos;) output.erase(at, 3);
  std::vector<std::string> rows;
  std::string row;
  for (char c : output) {
    // A carriage return ends a row just as a newline does. "a\rbb\n" gives the rows "a" and "bb",
    // so every rewrite of the status line is checked on its own.
    if (c == '\r' || c == '\n') {
      // Empty pieces are skipped, so "\r\n" or several returns in a row add no empty rows.
      if (!row.empty()) rows.push_back(row);
      row.clear();
    } else {
      row += c;
    }
  }
  // Text left after the last line end is still a row.
  if (!row.empty()) rows.push_back(row);
  return rows;
}

struct TTerminalRun {
  int exitCode = -1;
  std::string output;  // what the terminal received on standard error
};

// Runs `argv` with standard error on a pseudo-terminal `columns` wide.
TTerminalRun RunOnTerminal(const std::vector<std::string>& argv, int columns) {
  int master = -1;
  int slave = -1;
  winsize size{};
  size.ws_row = 24;
  // The pseudo-terminal is created with this window size, so the program sees a terminal `columns`
  // wide. ws_row = 24 only fills the other field.
  size.ws_col = static_cast<unsigned short>(columns);
  TTerminalRun run;
  // If no pseudo-terminal can be had, the run comes back with exitCode -1 and empty output.
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return run;
  const pid_t child = fork();
  if (child == 0) {
    // A new session detaches the child from the test runner's controlling terminal.
    setsid();
    // Only standard error goes to the pseudo-terminal. Standard output goes to /dev/null, so
    // `output` holds standard error alone.
    dup2(slave, STDERR_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDOUT_FILENO);
    // The child must not keep the master end open; only the parent reads it.
    close(master);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // execv does no PATH search, so argv[0] must be a path. The char pointers point into `argv`,
    // which outlives the call. If exec fails, _exit(127) ends the forked copy without running the
    // test process's exit handlers.
    execv(args[0], args.data());
    _exit(127);
  }
  // The parent closes its copy of the slave end, so the read loop below can end once the child's
  // copies close.
  close(slave);
  char buffer[4096];
  // The loop stops when read returns 0 or fails. On Linux, reading the master after every slave
  // descriptor has closed fails with EIO, which ends the loop here.
  for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) run.output.append(buffer, got);
  close(master);
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal reports -1.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class CliTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(site_.Cert().WriteCertPem(dir_.File("ca.pem")));
    std::ofstream(dir_.File("db/stf.ini"), std::ios::binary)
        << "[Site]\nSearchHost=" << site_.Host() << "\nMainHost=" << site_.Host() << "\nStaticHost=" << site_.Host()
        << "\nDomain=fault.test\nCaFile=" << dir_.File("ca.pem") << "\n";
    // The database gets the schema script plus one prefecture (13, 東京都) and three detail areas
    // under it.
    TAreaDb db(dir_.File("db/stf_data.db"));
    std::ifstream schema(std::string(STF_SOURCE_DIR) + "/db/schema.sql");
    const std::string schemaText{std::istreambuf_iterator<char>(schema), std::istreambuf_iterator<char>()};
    // AreaAlpha 't' matches the /ds/yado/t/ prefix that ServeShibuya serves the result page under.
    ASSERT_TRUE(db.ExecuteScript(schemaText + "\nINSERT INTO T00_AREA (AreaID, AreaName, AreaAlpha) VALUES (13, '東京都', 't');"))
        << db.LastError();
    ASSERT_TRUE(db.InsertDetailArea(13, "新宿・中野・杉並", "shinjuku.html"));
    ASSERT_TRUE(db.InsertDetailArea(13, "渋谷・恵比寿・目黒", "shibuya.html"));
    ASSERT_TRUE(db.InsertDetailArea(13, "池袋・目白", "ikebukuro.html"));
  }

  std::vector<std::string> Args(std::vector<std::string> args) const {
    // The fixed settings come first and the test's own arguments follow. Both RunOnTerminal and
    // StandardOutput take their command line from here.
    std::vector<std::string> all = {STAYFETCH_CLI, "--ini", dir_.File("db/stf.ini"), "--db", dir_.File("db/stf_data.db")};
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }

  TChildRun Cli(std::vector<std::string> args) {
    return RunChild(Args(std::move(args)), dir_.File("stderr.txt"), {}, std::chrono::seconds(60));
  }

  // What the program writes to standard output.
  std::string StandardOutput(std::vector<std::string> args, int& exitCode) {
    std::string command;
    // Each argument is wrapped in single quotes so that arguments with spaces or Japanese text
    // reach the program as one word each through the shell.
    for (const std::string& arg : Args(std::move(args))) command += "'" + arg + "' ";
    command += "> '" + dir_.File("stdout.txt") + "' 2> '" + dir_.File("stderr.txt") + "'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, decoded like the one from waitpid. A run ended by a
    // signal reports -1.
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ReadFileBytes(dir_.File("stdout.txt"));
  }

  void ServeShibuya(int facilities) {
    std::vector<std::string> ids;
    // Facility ids run 10001 to 10000 + facilities, and the result page declares `facilities` as
    // its total. Because the site is started here, this is called once per test and before any
    // run.
    for (int k = 1; k <= facilities; ++k) ids.push_back(std::to_string(10000 + k));
    site_.Serve("/ds/yado/t/shibuya-p1", ResultPage(site_.Host(), facilities, ids));
    for (const std::string& id : ids) site_.Serve("/h/" + id + "/" + id + "_std.html", FacilityPage("宿"));
    site_.Start();
  }

  TTempDir dir_;
  TFaultSite site_;
};

TEST_F(CliTerminalTest, TheStatusLineNeverOutgrowsTheTerminal) {
  ServeShibuya(4);
  // 20 columns is narrower than the status line for this target, so the line must be cut; 80
  // columns checks the usual case.
  for (int columns : {20, 80}) {
    SCOPED_TRACE(columns);
    const TTerminalRun run =
        RunOnTerminal(Args({"-o", dir_.File("out.csv"), "--area", "東京都", "渋谷・恵比寿・目黒"}), columns);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> rows = TerminalRows(run.output);
    EXPECT_TRUE(std::ranges::any_of(rows, [](const std::string& row) { return row.starts_with("[1/1] 東京都"); }))
        << run.output;
    // The status line is the one that is rewritten in place; the closing
    // summary lines may wrap like any text.
    for (const std::string& row : rows) {
      if (row.starts_with("[1/1]")) {
        // The check is strict: at 20 columns a status row may take at most 19 columns.
        EXPECT_LT(LibraryWidth(row), columns) << row;
      }
    }
  }
}

TEST_F(CliTerminalTest, CutsCountFullWidthCharactersAsTwoColumns) {
  struct Case {
    std::string text;
    int columns;
    std::string fitted;
  };
  // Traced with "[1/1] " at 6 columns and each kanji at 2. At 9 columns, 東 ends at 8 and 京 would
  // reach 10, so one kanji stays. At 11 columns, 都 would reach 12, so two stay. A full-width
  // character is never split. 𠮷 is a 4-byte UTF-8 character 2 columns wide, so 3 columns hold it
  // but not the next one.
  const Case cases[] = {
      {"[1/1] 東京都", 9, "[1/1] 東"},
      {"[1/1] 東京都", 10, "[1/1] 東京"},
      {"[1/1] 東京都", 11, "[1/1] 東京"},
      {"[1/1] 東京都", 12, "[1/1] 東京都"},
      {"abc", 80, "abc"},
      {"𠮷野家", 3, "𠮷"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cli::FitToColumns(c.text, c.columns), c.fitted) << c.text << " in " << c.columns;
    // The program's own width measure must agree with the C library's on every fitted string, the
    // 4-byte character included.
    EXPECT_EQ(cli::DisplayWidth(c.fitted), LibraryWidth(c.fitted)) << c.fitted;
  }
}

TEST_F(CliTerminalTest, QuietShowsOnlyTheSummary) {
  ServeShibuya(2);
  const TChildRun run = Cli({"-q", "-o", dir_.File("out.csv"), "--area", "東京都", "渋谷・恵比寿・目黒"});
  EXPECT_EQ(run.exitCode, 0) << run.errorOutput;
  // starts_with requires the summary to be the very first thing on standard error. "施設情報" appears
  // only in progress lines, which -q must suppress.
  EXPECT_TRUE(run.errorOutput.starts_with("書き込んだ施設: 2件\n")) << run.errorOutput;
  EXPECT_EQ(run.errorOutput.find("施設情報"), std::string::npos) << run.errorOutput;
}

TEST_F(CliTerminalTest, HelpFitsEightyColumnsAndListsTheExitStatuses) {
  int exitCode = -1;
  // --help is read from standard output, not standard error.
  const std::string help = StandardOutput({"--help"}, exitCode);
  EXPECT_EQ(exitCode, 0);
  std::istringstream lines(help);
  // Unlike the status line, a help line may fill all 80 columns.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(LibraryWidth(line), 80) << line;
  const std::size_t statuses = help.find("終了コード:\n");
  ASSERT_NE(statuses, std::string::npos) << help;
  // The search starts at the "終了コード:" heading. Each entry is two spaces, the code, then padding to
  // 7 characters ("  0    " and "  130  " alike), so every description starts in the same column.
  for (const char* status : {"\n  0    ", "\n  1    ", "\n  2    ", "\n  3    ", "\n  4    ", "\n  5    ", "\n  6    ", "\n  130  "}) {
    EXPECT_NE(help.find(status, statuses), std::string::npos) << status;
  }
  for (const char* option : {"--list-areas", "--quiet", "--version", "--resume", "--encoding"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(StandardOutput({"--version"}, exitCode), "stayfetch-cli 1.0\n");
  EXPECT_EQ(exitCode, 0);
}

TEST_F(CliTerminalTest, ListAreasPrintsTheNamesAsTheTargetsTakeThem) {
  int exitCode = -1;
  const std::string prefectures = StandardOutput({"--list-areas"}, exitCode);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(std::count(prefectures.begin(), prefectures.end(), '\n'), 47);
  EXPECT_TRUE(prefectures.starts_with("北海道\n青森県\n"));
  EXPECT_TRUE(prefectures.ends_with("\n沖縄県\n"));
  // The expected order is the order SetUp inserts the areas, not code-point order: 池 (U+6C60)
  // would sort before 渋 (U+6E0B).
  EXPECT_EQ(StandardOutput({"--list-areas", "東京都"}, exitCode), "新宿・中野・杉並\n渋谷・恵比寿・目黒\n池袋・目白\n");
  EXPECT_EQ(exitCode, 0);
}

TEST_F(CliTerminalTest, AnUnknownNameSaysTheClosestKnownOnesAndHowToListThem) {
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  // The cases cover a prefix of a known area (池袋), one wrong character (目蒲 for 目黒), and a
  // prefecture without its 都 or 県, each answered with its closest name. ムー大陸 is close to nothing
  // and gets no suggestion. For a detail area, the listing hint names the prefecture to pass to
  // --list-areas.
  const Case cases[] = {
      {{"-o", dir_.File("out.csv"), "--area", "東京都", "池袋"},
       "近い名前: 池袋・目白。一覧は stayfetch-cli --list-areas 東京都 で表示できます。"},
      {{"-o", dir_.File("out.csv"), "--area", "東京都", "渋谷・恵比寿・目蒲"}, "近い名前: 渋谷・恵比寿・目黒。"},
      {{"-o", dir_.File("out.csv"), "--pref", "東京"}, "近い名前: 東京都。一覧は stayfetch-cli --list-areas で"},
      {{"--list-areas", "神奈川"}, "近い名前: 神奈川県。"},
      {{"--list-areas", "ムー大陸"}, "正しくありません: ムー大陸。一覧は stayfetch-cli --list-areas で表示できます。"},
  };
  for (const Case& c : cases) {
    const TChildRun run = Cli(c.args);
    EXPECT_EQ(run.exitCode, 2) << run.errorOutput;
    EXPECT_NE(run.errorOutput.find(c.said), std::string::npos) << run.errorOutput;
    // Exactly two lines: the message, then the pointer to --help.
    EXPECT_EQ(std::count(run.errorOutput.begin(), run.errorOutput.end(), '\n'), 2) << run.errorOutput;
    EXPECT_TRUE(run.errorOutput.ends_with("\n詳しくは stayfetch-cli --help\n")) << run.errorOutput;
  }
  // The site is never started in this test, and no request may reach it: names are checked before
  // any fetch.
  EXPECT_EQ(site_.AllRequests(), 0);
}

}  // namespace
}  // namespace stf::test
