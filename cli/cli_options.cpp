/*
 * Provides the --help text and the argument parser. UsageText joins fixed lines with HelpTable
 * blocks, which align descriptions by terminal display width. ParseCliArguments reads the
 * arguments in one pass, filling TCliOptions and taking option values through TakeValue. It then
 * checks that the chosen mode (compare, list or refresh, or collecting) has what it needs and
 * nothing it forbids.
 */
#include "cli/cli_options.h"

#include "cli/terminal_line.h"

namespace stf::cli {

namespace {

struct THelpEntry {
  const char* term;  // empty: the description goes on from the line before
  const char* description;
};

constexpr int OptionColumn = 33;
constexpr int ExitStatusColumn = 7;

// Descriptions start in one column, however wide the terms are on a terminal.
std::string HelpTable(int column, std::initializer_list<THelpEntry> entries) {
  std::string text;
  for (const THelpEntry& entry : entries) {
    std::string line = std::string("  ") + entry.term;
    const int width = DisplayWidth(line);
    // Pads the term out to the column. A term that already reaches the column puts its description
    // on the next line, indented to the column. With column 33, a term 10 columns wide gets 23
    // spaces; an empty continuation term is two columns wide, so it gets 31 spaces and lines up.
    line += width < column ? std::string(column - width, ' ') : "\n" + std::string(column, ' ');
    text += line + entry.description + "\n";
  }
  return text;
}

}  // namespace

std::string UsageText() {
  return "使い方: stayfetch-cli -o 出力.csv [オプション] 対象...\n"
         "        stayfetch-cli --list-areas [都道府県名]\n"
         "        stayfetch-cli --refresh-areas [--ini 設定ファイル] [--db エリアDB]\n"
         "        stayfetch-cli --compare 前回.csv 今回.csv -o 変更点.csv\n"
         "        stayfetch-cli --help | --version\n"
         "\n"
         "対象:\n" +
         HelpTable(OptionColumn, {
             {"\"表示名,サイトのパス\"", "例: \"北海道,hokkaido\""},
             {"", "    \"札幌,hokkaido/sapporo.html\""},
             {"--pref 都道府県名", "エリアデータベースの都道府県"},
             {"--area 都道府県名 詳細エリア名", "その都道府県の詳細エリア"},
         }) +
         "  都道府県単位の対象と詳細エリアの対象は同時に指定できません。\n"
         "  名前は --list-areas で表示されるとおりに指定します。\n"
         "\n"
         "オプション:\n" +
         HelpTable(OptionColumn, {
             {"-o, --output ファイル", "出力する CSV ファイル"},
             {"--encoding cp932|utf8-bom", "出力の文字コード: cp932 (既定。ない文字は"},
             {"", "「?」になる) か utf8-bom (BOM 付き UTF-8)"},
             {"--pacing run|per-host", "要求の間隔: run (既定。1 件ずつ、毎回 0.3 秒"},
             {"", "空ける) か per-host (ホストごとに 1 件ずつ"},
             {"", "0.3 秒空け、別のホストへの要求は重ねる)"},
             {"--resume", "中断した取得を出力ファイルの横の記録"},
             {"", "(出力.csv.stayfetch-run) から続ける"},
             {"-q, --quiet", "進み具合を表示せず、エラーと結果だけ表示"},
             {"--ini ファイル", "設定ファイル"},
             {"--db ファイル", "エリアデータベース"},
             {"--page-file ファイル", "作業ファイル (既定: 実行ごとに一時フォルダ"},
             {"", "に作り、終了時に消す)"},
             {"--list-areas [都道府県名]", "都道府県の一覧、または都道府県の詳細エリア"},
             {"", "の一覧を表示する"},
             {"--refresh-areas", "詳細エリアをサイトの地図ページから作り直す"},
             {"", "(途中で失敗したときは元のまま)"},
             {"--compare 前回.csv 今回.csv", "2 つの出力を比べ、追加・削除・変更された"},
             {"", "施設を -o のファイル (今回.csv と同じ文字"},
             {"", "コード) に書く"},
             {"-h, --help", "この説明を表示する"},
             {"--version", "版を表示する"},
         }) +
         "\n"
         "終了コード:\n" +
         HelpTable(ExitStatusColumn, {
             {"0", "完了"},
             {"1", "該当する施設がなかった"},
             {"2", "指定の誤り"},
             {"3", "サイトにアクセスできなかった (原因を表示)"},
             {"4", "設定・エリアデータベース・出力ファイルの誤り"},
             {"", "(書き込みの失敗、合わない --resume、記録ファイル"},
             {"", "や一時フォルダーの誤りを含む)"},
             {"5", "サイトのページ構成が変わった可能性がある"},
             {"6", "一部を取得できなかった (--resume を付けると"},
             {"", "取得できなかった分だけを取得する)"},
             {"130", "中断した (Ctrl-C、SIGTERM、SIGHUP)"},
         }) +
         "--compare の終了コード: 0 変更あり / 1 変更なし / 4 読めない・施設一覧で\n"
         "ないファイル、または書けない変更点.csv\n";
}

namespace {

// On success, i points at the value just taken, so the caller's loop increment moves past it. When
// nothing follows, i is left unchanged and the message quotes args[i].
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, std::string& value, std::string& errorText) {
  if (i + 1 >= args.size()) {
    errorText = args[i] + " の後に値がありません。";
    return false;
  }
  value = args[++i];
  return true;
}

}  // namespace

bool ParseCliArguments(const std::vector<std::string>& args, TCliOptions& options, std::string& errorText) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Help and version end the parse at once. Later arguments are not read and the mode checks
    // below are skipped, though an earlier bad argument has already failed.
    if (arg == "-h" || arg == "--help") {
      options.showHelp = true;
      return true;
    }
    if (arg == "--version") {
      options.showVersion = true;
      return true;
    }
    // Options that take one plain string share this path; given twice, the last value wins.
    std::string* value = arg == "-o" || arg == "--output" ? &options.outputFile
                         : arg == "--ini"                 ? &options.iniFile
                         : arg == "--db"                  ? &options.dbFile
                         : arg == "--page-file"           ? &options.pageFile
                                                          : nullptr;
    if (value) {
      if (!TakeValue(args, i, *value, errorText)) return false;
    } else if (arg == "--encoding") {
      std::string name;
      if (!TakeValue(args, i, name, errorText)) return false;
      const std::optional<TOutputEncoding> encoding = ParseOutputEncoding(name);
      if (!encoding) {
        errorText = "--encoding には cp932 か utf8-bom を指定してください: " + name;
        return false;
      }
      options.encoding = *encoding;
    } else if (arg == "--pacing") {
      std::string name;
      if (!TakeValue(args, i, name, errorText)) return false;
      // ParsePacing's empty result serves as the error signal. A bad name therefore also clears a
      // pacing given earlier, but the parse fails anyway.
      options.pacing = ParsePacing(name);
      if (!options.pacing) {
        errorText = "--pacing には run か per-host を指定してください: " + name;
        return false;
      }
    } else if (arg == "--resume") {
      options.resume = true;
    } else if (arg == "-q" || arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--list-areas") {
      options.listAreas = true;
      // The prefecture is optional: a following option is not one.
      if (i + 1 < args.size() && !args[i + 1].starts_with("-")) options.listAreasPrefecture = args[++i];
    } else if (arg == "--refresh-areas") {
      options.refreshAreas = true;
    } else if (arg == "--compare") {
      // Both file names are taken as they are, even when they start with -.
      if (i + 2 >= args.size()) {
        errorText = "--compare の後に前回と今回の 2 つの CSV ファイルを指定してください。";
        return false;
      }
      options.compare = true;
      options.compareOldFile = args[++i];
      options.compareNewFile = args[++i];
    } else if (arg == "--pref") {
      TTargetArgument target{TTargetArgument::TKind::Prefecture, {}, {}};
      if (!TakeValue(args, i, target.text, errorText)) return false;
      options.targets.push_back(target);
    } else if (arg == "--area") {
      TTargetArgument target{TTargetArgument::TKind::DetailArea, {}, {}};
      // --area takes two values in order: the prefecture, then the detail area.
      if (!TakeValue(args, i, target.text, errorText) || !TakeValue(args, i, target.detailName, errorText)) {
        return false;
      }
      options.targets.push_back(target);
    } else if (arg.starts_with("-")) {
      errorText = "不明なオプションです: " + arg;
      return false;
    } else {
      options.targets.push_back({TTargetArgument::TKind::Line, arg, {}});
    }
  }
  // Mode checks run after the whole command line is read, so option order does not matter.
  // --compare is checked first, so its message is the one shown when it is combined with
  // --list-areas or --refresh-areas.
  if (options.compare) {
    if (options.refreshAreas || options.listAreas || options.resume || !options.targets.empty()) {
      errorText = "--compare には --refresh-areas、--list-areas、--resume、取得対象は指定できません。";
      return false;
    }
    if (options.outputFile.empty()) {
      errorText = "変更点を書くファイルを -o で指定してください。";
      return false;
    }
    return true;
  }
  if (options.refreshAreas || options.listAreas) {
    const char* const mode = options.refreshAreas ? "--refresh-areas" : "--list-areas";
    if (options.refreshAreas && options.listAreas) {
      errorText = "--refresh-areas と --list-areas は同時に指定できません。";
      return false;
    }
    // Listing and refreshing take neither -o nor targets; asking for both modes at once was
    // refused just above.
    if (options.outputFile.empty() && options.targets.empty()) return true;
    errorText = std::string(mode) + " には出力ファイルも取得対象も指定できません。";
    return false;
  }
  // Collecting is the remaining mode, and it needs an output file and at least one target.
  if (options.outputFile.empty()) {
    errorText = "出力ファイルを -o で指定してください。";
    return false;
  }
  if (options.targets.empty()) {
    errorText = "取得する対象を１つ以上指定してください。";
    return false;
  }
  return true;
}

}  // namespace stf::cli
