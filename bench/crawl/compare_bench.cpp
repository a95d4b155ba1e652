// What comparing two runs of 50,000 facilities costs: the time of
// CompareCsvFiles (both files read, matched, the changes file written) and
// its peak memory against the size of the two files, the goal being under
// 2 s and a small multiple of the files. GNU diff on the same two files runs
// side by side as the peer: the line-by-line comparison a user would
// otherwise reach for. Each measurement is a process of its own (this
// program started again with --run), so its peak resident memory is its own.
//
//   compare_bench [facilities]   (default 50000)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "crawl/csv_compare.h"
#include "crawl/csv_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int Rounds = 3;

// Text of realistic length for the long columns, drawn from pieces a
// facility page carries.
std::string Prose(std::mt19937& random, std::size_t pieces) {
  static const std::vector<std::string> words = {
      "駅から徒歩5分、",      "観光に便利な立地です。", "大浴場・露天風呂あり。", "全室禁煙、Wi-Fi無料。",
      "朝食はバイキング形式。", "お子様連れ歓迎。",       "ＪＲ札幌駅より車で10分。", "無料駐車場50台（先着順）。",
      "チェックイン後の外出可。", "ペット不可。",           "前日のキャンセルは宿泊料金の20％。",
      "当日のキャンセルは50％。", "ＶＩＳＡ、ＪＣＢ、ＡＭＥＸ", "バリアフリールームあり。",
      "アルコール消毒液を設置しています。", "夕食は個室にてご用意します。"};
  std::string text;
  for (std::size_t i = 0; i < pieces; ++i) text += words[random() % words.size()];
  return text;
}

stf::FacilityRecord Facility(std::mt19937& random, int id) {
  stf::FacilityRecord record;
  const std::string number = std::to_string(id);
  record[stf::FacilityField::Id] = number;
  record[stf::FacilityField::Name] = "ホテル" + number;
  record[stf::FacilityField::Description] = Prose(random, 12);
  record[stf::FacilityField::Area] = "札幌・定山渓";
  record[stf::FacilityField::PostalCode] = "060-0001";
  record[stf::FacilityField::Address] = "北海道札幌市中央区北1条西" + std::to_string(id % 20) + "丁目";
  record[6] = "011-" + std::to_string(100 + id % 900) + "-" + std::to_string(1000 + id % 9000);
  record[7] = record[6];
  record[8] = Prose(random, 3);
  record[9] = Prose(random, 1);
  record[10] = "15:00";
  record[11] = "10:00";
  record[12] = std::to_string(10 + id % 200) + "室";
  for (std::size_t k = 13; k <= 24; ++k) record[k] = Prose(random, 1 + random() % 6);
  record[stf::FacilityField::LowestPrice] = std::to_string(4000 + (id % 60) * 100) + "円～";
  record[stf::FacilityField::Rating] = "4.2";
  record[stf::FacilityField::ReviewCount] = std::to_string(id % 500);
  record[stf::FacilityField::ReviewUrl] = "https://search.example.jp/yado/hokkaido/" + number + "/review.html";
  record[stf::FacilityField::DetailUrl] = "https://search.example.jp/yado/hokkaido/" + number + "/" + number + "_std.html";
  return record;
}

// The old run, and the new one a month later: 2 % of the facilities closed,
// 2 % opened, 5 % with another price, 1 % with another phone number and
// room count, 1 % listed twice.
void WriteRuns(int facilities, stf::TOutputEncoding oldEncoding, stf::TOutputEncoding newEncoding,
               const std::string& oldFile, const std::string& newFile) {
  std::mt19937 random(26);
  stf::TCsvWriter oldCsv;
  stf::TCsvWriter newCsv;
  oldCsv.Open(oldFile, oldEncoding);
  newCsv.Open(newFile, newEncoding);
  for (int id = 1; id <= facilities; ++id) {
    stf::FacilityRecord record = Facility(random, 100000 + id);
    const int fate = id % 100;
    if (fate != 0 && fate != 1) oldCsv.WriteCsvRow(record);  // 0 and 1: opened since
    if (fate == 2 || fate == 3) continue;                    // closed since
    if (fate >= 10 && fate < 15) record[stf::FacilityField::LowestPrice] = "9,999円～";
    if (fate == 20) {
      record[6] = "011-000-0000";
      record[12] = "1室";
    }
    newCsv.WriteCsvRow(record);
    if (fate == 30) newCsv.WriteCsvRow(record);
  }
  if (!oldCsv.Close() || !newCsv.Close()) {
    std::fprintf(stderr, "compare_bench: cannot write the test files\n");
    std::exit(2);
  }
}

struct TMeasure {
  double wallSeconds = 0;
  double cpuSeconds = 0;
  long peakKilobytes = 0;
};

// Runs `argv` to its end, `Rounds` times; the best time and the largest
// peak. The child is forked, not spawned: a spawned child shares this
// process's memory until its exec, and Linux carries the peak of that memory
// into the child's own. This process holds only a few megabytes when it forks.
TMeasure Measure(const std::vector<std::string>& argv) {
  TMeasure best{1e9, 1e9, 0};
  for (int round = 0; round < Rounds; ++round) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      const int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, STDOUT_FILENO);
      execvp(args[0], args.data());
      _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    // diff exits with 1 for files that differ; anything above is a failure.
    if (pid < 0 || !WIFEXITED(status) || WEXITSTATUS(status) > 1) {
      std::fprintf(stderr, "compare_bench: %s failed\n", args[0]);
      std::exit(2);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    best.wallSeconds = std::min(best.wallSeconds, wall);
    best.cpuSeconds = std::min(best.cpuSeconds, cpu);
    best.peakKilobytes = std::max(best.peakKilobytes, usage.ru_maxrss);
  }
  return best;
}

int RunCompare(const char* oldFile, const char* newFile, const char* changesFile) {
  const stf::TCompareOutcome outcome = stf::CompareCsvFiles(oldFile, newFile, changesFile);
  if (outcome.status == stf::TCompareStatus::Changed) return 0;
  std::fprintf(stderr, "%s\n", outcome.errorText.empty() ? "no change found" : outcome.errorText.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--run") return RunCompare(argv[2], argv[3], argv[4]);
  const int facilities = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
  const fs::path folder = fs::temp_directory_path() / ("stayfetch-compare-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string self = fs::read_symlink("/proc/self/exe").string();

  struct Case {
    const char* name;
    stf::TOutputEncoding oldEncoding, newEncoding;
  };
  using enum stf::TOutputEncoding;
  std::printf("%d facilities per file; best of %d runs, each a process of its own\n", facilities, Rounds);
  std::printf("%-14s %8s %7s %7s %8s %10s %10s %9s %12s\n", "files", "size_MB", "wall_s", "cpu_s", "peak_MB",
              "peak/files", "diff_cpu_s", "cpu/diff", "peak/diff's");
  for (const Case& c : {Case{"cp932->cp932", Cp932, Cp932}, Case{"utf8->utf8", Utf8Bom, Utf8Bom},
                        Case{"cp932->utf8", Cp932, Utf8Bom}, Case{"utf8->cp932", Utf8Bom, Cp932}}) {
    const std::string oldFile = (folder / "old.csv").string();
    const std::string newFile = (folder / "new.csv").string();
    const std::string changesFile = (folder / "changes.csv").string();
    WriteRuns(facilities, c.oldEncoding, c.newEncoding, oldFile, newFile);
    const double filesMegabytes = static_cast<double>(fs::file_size(oldFile) + fs::file_size(newFile)) / 1048576.0;
    const TMeasure ours = Measure({self, "--run", oldFile, newFile, changesFile});
    const TMeasure diff = Measure({"diff", oldFile, newFile});
    const double peakMegabytes = static_cast<double>(ours.peakKilobytes) / 1024.0;
    std::printf("%-14s %8.1f %7.3f %7.3f %8.1f %10.2f %10.3f %9.2f %12.2f\n", c.name, filesMegabytes,
                ours.wallSeconds, ours.cpuSeconds, peakMegabytes, peakMegabytes / filesMegabytes, diff.cpuSeconds,
                ours.cpuSeconds / diff.cpuSeconds,
                static_cast<double>(ours.peakKilobytes) / static_cast<double>(diff.peakKilobytes));
  }
  fs::remove_all(folder);
  return 0;
}
