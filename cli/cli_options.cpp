#include "cli/cli_options.h"

namespace stf::cli {

const char* const UsageText =
    "使い方: stayfetch-cli -o 出力.csv [--resume] [--encoding cp932|utf8-bom] [--ini 設定ファイル] [--db エリアDB]\n"
    "                     [--page-file 作業ファイル] 対象...\n"
    "対象:\n"
    "  \"表示名,サイトのパス\"        例: \"北海道,hokkaido\" / \"札幌,hokkaido/sapporo.html\"\n"
    "  --pref 都道府県名             エリアデータベースの都道府県 (例: --pref 北海道)\n"
    "  --area 都道府県名 詳細エリア名  エリアデータベースの詳細エリア\n"
    "都道府県単位の対象と詳細エリアの対象は同時に指定できません。\n"
    "--encoding: 出力ファイルの文字コード。cp932 (既定) か utf8-bom (BOM 付き UTF-8、すべての文字を保持)。\n"
    "--resume: 中断した取得を出力ファイルの横の記録 (出力.csv.stayfetch-run) から続けます。\n"
    "          記録が同じ対象・文字コード・サイトのものでないとき、または出力ファイルが変更されているときは終了コード 4。\n"
    "\n"
    "      stayfetch-cli --refresh-areas [--ini 設定ファイル] [--db エリアDB] [--page-file 作業ファイル]\n"
    "エリアデータベースの詳細エリアをサイトの地図ページから作り直します。\n"
    "途中で失敗したときは元の詳細エリアがそのまま残ります。\n"
    "\n"
    "      stayfetch-cli --compare 前回.csv 今回.csv -o 変更点.csv\n"
    "2 つの出力ファイルを比べ、追加・削除・変更された施設を変更点.csv (今回.csv と同じ文字コード) に書きます。\n"
    "終了コード: 0 変更あり / 1 変更なし / 4 読めない・施設一覧でないファイル、または書けない変更点.csv。\n"
    "\n"
    "作業ファイルは指定がなければ実行ごとに一時フォルダへ作り、終了時に消します。\n"
    "\n"
    "終了コード: 0 完了 / 1 該当なし / 2 指定の誤り / 3 サイトにアクセスできない (原因を表示) /\n"
    "            4 設定・データベース・出力ファイル・記録・一時フォルダーの誤り (書き込みの失敗を含む) /\n"
    "            5 サイトのページ構成が変わった可能性あり /\n"
    "            6 一部を取得できなかった (--resume で取得できなかった分だけを取得) /\n"
    "            130 中断 (Ctrl-C、SIGTERM、SIGHUP)\n";

namespace {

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
    if (arg == "-h" || arg == "--help") {
      options.showHelp = true;
      return true;
    }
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
    } else if (arg == "--resume") {
      options.resume = true;
    } else if (arg == "--refresh-areas") {
      options.refreshAreas = true;
    } else if (arg == "--compare") {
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
  if (options.compare) {
    if (options.refreshAreas || options.resume || !options.targets.empty()) {
      errorText = "--compare には --refresh-areas、--resume、取得対象は指定できません。";
      return false;
    }
    if (options.outputFile.empty()) {
      errorText = "変更点を書くファイルを -o で指定してください。";
      return false;
    }
    return true;
  }
  if (options.refreshAreas) {
    if (options.outputFile.empty() && options.targets.empty()) return true;
    errorText = "--refresh-areas には出力ファイルも取得対象も指定できません。";
    return false;
  }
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
