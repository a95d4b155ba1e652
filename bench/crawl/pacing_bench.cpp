// Wall time of one crawl under run pacing and under per-host pacing, side by
// side on the sample site (search host and static host on servers of their
// own) with a latency injected into every request (50 ms and 150 ms). Each
// run is set against its ideal: the busiest host's requests (from the
// site's request log) times (latency + pause), the time that host alone
// needs when its requests follow each other at the pace the pause allows.
// Each run is this program started again as a child process (--child), so
// the peak resident set printed is that run's own; both pacings must write
// the same bytes.
//
//   pacing_bench            prints the table (takes about a minute)
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "crawl/worker.h"
#include "tools/sample_site/sample_site.h"
#include "tools/sample_site/site_pages.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds Pause{300};

// Runs the worker and says nothing until the end.
class TQuietHost : public stf::TCrawlHost {
 public:
  explicit TQuietHost(std::vector<std::string> targets) : targets_(std::move(targets)) {}
  void BuildTargets(stf::TRunState& run) override { run.TargetList = targets_; }
  void InitProgress(stf::TRunState&) override {}
  void StepProgress(stf::TRunState&) override {}
  void ShowStatus(stf::TRunState&) override {}
  void EndNotify(stf::TMyThread&) override { ended.set_value(); }
  std::promise<void> ended;

 private:
  std::vector<std::string> targets_;
};

// --child SEARCHHOST STATICHOST CAFILE run|per-host CSV TARGET...: one crawl;
// prints its wall time in milliseconds and its outcome.
int RunChild(const std::vector<std::string>& args) {
  if (args.size() < 6) return 2;
  stf::TWorkerSettings settings;
  settings.site = {args[0], args[0], args[1], "stayfetch.test", args[2]};
  settings.site.pacing = *stf::ParsePacing(args[3]);
  settings.waitSlice = Pause;
  TQuietHost host({args.begin() + 5, args.end()});
  std::future<void> ended = host.ended.get_future();
  const auto start = std::chrono::steady_clock::now();
  {
    stf::TMyThread thread(host, settings);
    thread.Run().saveFileName = args[4];
    thread.Start();
    ended.wait();
    std::cout << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count()
              << " " << static_cast<int>(thread.Outcome()) << std::endl;
  }
  return 0;
}

struct TChildResult {
  double wallSeconds = -1;
  double peakMegabytes = -1;
  bool completed = false;
};

TChildResult SpawnChild(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  argv.push_back(self.data());
  std::vector<std::string> owned = args;
  for (std::string& arg : owned) argv.push_back(arg.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  close(out[0]);
  TChildResult result;
  int status = 0;
  rusage usage{};
  if (spawned != 0 || wait4(child, &status, 0, &usage) != child) return result;
  long long milliseconds = -1;
  int outcome = -1;
  if (std::sscanf(text.c_str(), "%lld %d", &milliseconds, &outcome) != 2) return result;
  result.wallSeconds = static_cast<double>(milliseconds) / 1000.0;
  result.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
  result.completed = outcome == static_cast<int>(stf::TRunOutcome::Completed);
  return result;
}

// A target of the sample site whose listing has a total within [low, high].
std::string KeyWithTotal(int low, int high) {
  for (int n = 0;; ++n) {
    const std::string key = "bench" + std::to_string(n);
    const int total = stf::sample::ListingOf(key + "/p").total;
    if (total >= low && total <= high) return key;
  }
}

std::string ReadFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct TRow {
  int latencyMs = 0;
  std::string pacing;
  std::map<std::string, int> requestsByHost;
  int busiest = 0;
  double ideal = 0;
  TChildResult run;
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--child") return RunChild({args.begin() + 1, args.end()});

  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("stayfetch-pacing-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string caFile = (folder / "ca.pem").string();
  const std::vector<std::string> targets = {"大," + KeyWithTotal(18, 20), "小," + KeyWithTotal(4, 5)};
  std::vector<TRow> rows;
  bool sameBytes = true;
  for (const int latency : {50, 150}) {
    stf::sample::TSampleSite site("stayfetch.test", {.latency = std::chrono::milliseconds(latency)});
    if (!site.Start(0, 0) || !site.Certificate().WriteCertPem(caFile)) {
      std::cerr << "pacing_bench: the sample site did not start\n";
      return 1;
    }
    std::string firstBytes;
    for (const std::string pacing : {"run", "per-host"}) {
      site.ClearRequestLog();
      const std::string csv = (folder / (pacing + std::to_string(latency) + ".csv")).string();
      std::vector<std::string> child = {"--child", site.SearchHost(), site.StaticHost(), caFile, pacing, csv};
      child.insert(child.end(), targets.begin(), targets.end());
      TRow row;
      row.latencyMs = latency;
      row.pacing = pacing;
      row.run = SpawnChild(child);
      for (const stf::sample::TLoggedRequest& request : site.RequestLog()) ++row.requestsByHost[request.host];
      for (const auto& [host, count] : row.requestsByHost) row.busiest = std::max(row.busiest, count);
      row.ideal = row.busiest * (latency + Pause.count()) / 1000.0;
      const std::string bytes = ReadFile(csv);
      if (firstBytes.empty()) firstBytes = bytes;
      sameBytes = sameBytes && !bytes.empty() && bytes == firstBytes && row.run.completed;
      rows.push_back(row);
    }
  }
  std::filesystem::remove_all(folder);

  std::printf("%-8s %-9s %9s %9s %7s %7s %10s %12s %8s\n", "latency", "pacing", "busiest", "other", "wall_s",
              "ideal_s", "wall/ideal", "vs_run_wall", "peak_MB");
  double runWall = 0;
  for (const TRow& row : rows) {
    if (row.pacing == "run") runWall = row.run.wallSeconds;
    std::vector<int> counts;
    for (const auto& [host, n] : row.requestsByHost) counts.push_back(n);
    std::sort(counts.rbegin(), counts.rend());
    counts.resize(2, 0);
    std::printf("%5d ms %-9s %9d %9d %7.2f %7.2f %10.3f %12.3f %8.1f\n", row.latencyMs, row.pacing.c_str(), counts[0],
                counts[1], row.run.wallSeconds, row.ideal, row.run.wallSeconds / row.ideal,
                runWall > 0 ? row.run.wallSeconds / runWall : 0.0, row.run.peakMegabytes);
  }
  std::printf("(busiest/other: requests the busiest and the other host answered; ideal = busiest x (latency + %lld ms))\n",
              static_cast<long long>(Pause.count()));
  std::printf("same CSV bytes under both pacings, every run completed: %s\n", sameBytes ? "yes" : "NO");
  return sameBytes ? 0 : 1;
}
