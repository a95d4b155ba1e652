// What parsing one page costs beside the 300 ms pause that spaces the
// requests of a run: a search-result page (total, every entry's link and
// price) and a facility page (the whole record), both of realistic size
// from the sample site, and a hostile facility page whose label and value
// lines alternate without any closing line. The "share_of_wait_%" counter is the share of the
// pause, from CPU time; the aim is below 1 %. (The library prints inverted
// rates with an "s" unit: read "0.27s" as 0.27 %.)
#include <benchmark/benchmark.h>

#include "crawl/facility_page.h"
#include "crawl/page_fetcher.h"
#include "crawl/search_page.h"
#include "tools/sample_site/site_pages.h"

namespace {

constexpr double WaitSliceSeconds = 0.300;

const stf::sample::TSiteNames Names{"search.example.jp", "example.jp"};

void ReportShareOfWait(benchmark::State& state, std::size_t pageBytes) {
  state.counters["page_KB"] = static_cast<double>(pageBytes) / 1024.0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pageBytes));
  // Seconds per page over the pause, in percent.
  state.counters["share_of_wait_%"] = benchmark::Counter(
      WaitSliceSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The sample page grown to about `kilobytes` with markup the parsers skip,
// placed before the parts they read (the worst place for them).
std::string Padded(std::string page, std::size_t kilobytes) {
  static const std::string filler =
      "<div class=\"plan-item\"><div class=\"plan-item__title\">【朝食付】スタンダードプラン　禁煙ルーム</div>"
      "<div class=\"plan-item__price\">7,800円</div></div>\n";
  const std::size_t body = page.find("<body>\n") + 7;
  std::string padding;
  while (page.size() + padding.size() < kilobytes * 1024) padding += filler;
  page.insert(body, padding);
  return page;
}

void SearchResultPage(benchmark::State& state) {
  const std::string page =
      Padded(*stf::sample::SearchResultPage("hokkaido/p1", Names), static_cast<std::size_t>(state.range(0)));
  const stf::TStopSignal stop;
  for (auto _ : state) {
    const stf::TPageLines lines = stf::SplitPageLines(page);
    int total = stf::ReadTargetTotal(lines, stop, stf::TLineCharacters::Cp932);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (stf::OpensFacilityEntry(lines[i])) {
        const stf::TFacilityEntry entry = stf::ReadFacilityEntry(lines, i, stop, stf::TLineCharacters::Cp932);
        benchmark::DoNotOptimize(entry);
        --total;
      }
    }
    benchmark::DoNotOptimize(total);
  }
  ReportShareOfWait(state, page.size());
}
BENCHMARK(SearchResultPage)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

// Splits and reads `page` as a facility's detail page, once per iteration.
void ReadAsFacilityPage(benchmark::State& state, const std::string& page) {
  const stf::TStopSignal stop;
  for (auto _ : state) {
    const stf::TPageLines lines = stf::SplitPageLines(page);
    const stf::FacilityRecord record =
        stf::ReadFacilityPage(lines, "https://search.example.jp/hotel/123456/123456_std.html", "1,000円",
                              Names.domain, stop, stf::TLineCharacters::Cp932);
    benchmark::DoNotOptimize(record);
  }
  ReportShareOfWait(state, page.size());
}

void FacilityPage(benchmark::State& state) {
  ReadAsFacilityPage(state,
                     Padded(stf::sample::FacilityPage(123456, Names), static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(FacilityPage)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

// "<dt>label</dt>" and "<dd>value</dd>" lines in turn, about `kilobytes`
// long, with no "</dl>", "</ul>" or "</li>" line that would end a value.
// Every label but その他 (which ends the scan) comes round again and again.
std::string UnclosedLabelsPage(std::size_t kilobytes) {
  static const char* const labels[] = {"住所", "TEL", "FAX", "交通アクセス", "駐車場", "チェックイン",
                                       "チェックアウト", "総部屋数", "館内設備", "部屋設備・備品", "特典",
                                       "食事場所", "風呂", "カード", "条件・注意事項", "キャンセルポリシー",
                                       "連絡なしの不泊について", "バリアフリー対応"};
  std::string page = "<html>\n<body>\n";
  for (std::size_t k = 0; page.size() < kilobytes * 1024; ++k) {
    page += std::string("<dt>") + labels[k % std::size(labels)] + "</dt>\n<dd>値" + std::to_string(k) + "</dd>\n";
  }
  return page + "</body>\n</html>\n";
}

void UnclosedLabelsFacilityPage(benchmark::State& state) {
  ReadAsFacilityPage(state, UnclosedLabelsPage(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(UnclosedLabelsFacilityPage)->Arg(68)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
