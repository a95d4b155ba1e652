// What a run costs the network and the memory, each against the way it was
// before, measured side by side:
// - Transfer: the bytes that come over the wire for one target of the
//   sample site (its first result page, and each listed facility's page
//   and script), with "Accept-Encoding: gzip, deflate" and without it.
//   Counters: "wire_KB" with compression, "plain_KB" without, and
//   "plain_over_wire" their ratio.
// - NewlinePage: the peak memory (resident set) of a process that loads a
//   63 MB page of nothing but line ends (just under the page cap) and reads
//   it as a facility page, with the page's lines as offsets into the one
//   page buffer (TPageLines), against one string per line as before.
//   Counters "peak_MB" for both and "before_over_after" their ratio.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "crawl/facility_page.h"
#include "crawl/page_downloader.h"
#include "crawl/page_fetcher.h"
#include "crawl/private_page_file.h"
#include "tools/sample_site/sample_site.h"

namespace {

// Body bytes over the wire for every page of target `key`'s first result
// page, its facilities and their scripts.
long long TargetWireBytes(const stf::sample::TSampleSite& site, const std::string& caFile, bool askForCompression) {
  stf::TDownloadOptions options;
  options.caFile = caFile;
  options.askForCompression = askForCompression;
  stf::TDownloader downloader(options);
  const stf::TPrivatePageFile pageFile;
  const std::string host = "127.0.0.1:" + std::to_string(site.HttpsPort());
  const std::string key = "hokkaido";
  long long bytes = 0;
  const auto fetch = [&](const std::string& path) {
    downloader.DownloadToFile("https://" + host + path, pageFile.Name());
    bytes += downloader.LastBytesReceived();
  };
  fetch("/ds/yado/" + key + "/p1");
  const stf::sample::TListing listing = stf::sample::ListingOf(key + "/p");
  for (std::size_t k = 0; k < listing.ids.size() && k < stf::sample::EntriesPerPage; ++k) {
    const std::string id = std::to_string(listing.ids[k]);
    fetch("/hotel/" + id + "/" + id + "_std.html");
    const std::string address = stf::InfectionMeasuresAddress(host, id);
    fetch(address.substr(address.find("/share/")));
  }
  return bytes;
}

void Transfer(benchmark::State& state) {
  stf::sample::TSampleSite site;
  const std::string caFile = (std::filesystem::temp_directory_path() / "stayfetch-bench-ca.pem").string();
  if (!site.Start(0, 0) || !site.Certificate().WriteCertPem(caFile)) {
    state.SkipWithError("the sample site did not start");
    return;
  }
  long long compressed = 0;
  long long plain = 0;
  for (auto _ : state) {
    compressed = TargetWireBytes(site, caFile, true);
    plain = TargetWireBytes(site, caFile, false);
  }
  std::remove(caFile.c_str());
  state.counters["wire_KB"] = static_cast<double>(compressed) / 1024.0;
  state.counters["plain_KB"] = static_cast<double>(plain) / 1024.0;
  state.counters["plain_over_wire"] = compressed > 0 ? static_cast<double>(plain) / static_cast<double>(compressed) : 0;
}
BENCHMARK(Transfer)->Iterations(3)->Unit(benchmark::kMillisecond);

constexpr std::size_t NewlinePageBytes = 63 * 1024 * 1024;

// The lines of a page as they were kept before: a string per line.
std::vector<std::string> StringPerLine(const std::string& bytes) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c != '\n' && c != '\r') continue;
    lines.emplace_back(bytes.substr(start, i - start));
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < bytes.size()) lines.emplace_back(bytes.substr(start));
  return lines;
}

// Runs `work` in a child process and returns the child's peak resident set
// in megabytes, so that neither measurement sees the other's peak.
template <typename Work>
double ChildPeakMegabytes(Work work) {
  const pid_t child = fork();
  if (child == 0) {
    work();
    _exit(0);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return -1;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void NewlinePage(benchmark::State& state) {
  const std::string pageFile = (std::filesystem::temp_directory_path() / "stayfetch-bench-newlines.dat").string();
  std::ofstream(pageFile, std::ios::binary) << std::string(NewlinePageBytes, '\n');
  double before = 0;
  double after = 0;
  for (auto _ : state) {
    before = ChildPeakMegabytes([&] {
      std::ifstream in(pageFile, std::ios::binary | std::ios::ate);
      std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
      in.seekg(0);
      in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      benchmark::DoNotOptimize(StringPerLine(bytes).size());
    });
    after = ChildPeakMegabytes([&] {
      stf::TPageLines lines;
      stf::LoadPageFile(pageFile, lines);
      const stf::TStopSignal stop;
      benchmark::DoNotOptimize(
          stf::ReadFacilityPage(lines, "https://h/hotel/1/1_std.html", "", "example.jp", stop, stf::TLineCharacters::Cp932));
    });
  }
  std::remove(pageFile.c_str());
  state.counters["page_MB"] = static_cast<double>(NewlinePageBytes) / (1024.0 * 1024.0);
  state.counters["before_peak_MB"] = before;
  state.counters["after_peak_MB"] = after;
  state.counters["before_over_after"] = after > 0 ? before / after : 0;
}
BENCHMARK(NewlinePage)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
