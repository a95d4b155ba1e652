/*
 * Holds every fixed text of the window as inline QString constants, so each one is built once
 * however many files include the header. The constants are grouped by where they appear: dialog
 * captions, checks before a run, a run's end, the save dialog, the status line, resuming from a
 * journal and comparing files.
 */
#pragma once
// Every text the window shows in a message box or the status line.
#include <QString>

namespace stf::msg {

// Captions go in as the caption argument of the dialogs' Notice, Warning and Question calls; the
// message text is a separate argument.
inline const QString CaptionError = QStringLiteral("エラー");
inline const QString CaptionSelection = QStringLiteral("取得条件の確認");
inline const QString CaptionSettingsError = QStringLiteral("設定エラー");
inline const QString CaptionCloseConfirm = QStringLiteral("終了確認");
inline const QString CaptionCancelConfirm = QStringLiteral("中断確認");
inline const QString CaptionFinished = QStringLiteral("処理終了");
inline const QString CaptionSearchFinished = QStringLiteral("検索終了");
inline const QString CaptionClearConfirm = QStringLiteral("変更確認");

// Used only when there is no area database object at all; a database that exists but fails reports
// its own error text after AreaDbFailed instead.
inline const QString DbFileMissing = QStringLiteral("DBファイルの設定が正しくありません。\n管理者に確認してください。");
inline const QString CloseDuringRun = QStringLiteral("取得処理の実行中ですが終了しますか？");

inline const QString NoPrefectureChecked = QStringLiteral("取得する都道府県を１つ以上選択してください。");
inline const QString NoDetailPrefecture = QStringLiteral("取得する詳細エリアの都道府県を選択してください。");
inline const QString NoDetailChecked = QStringLiteral("取得する詳細エリアを１つ以上選択してください。");
inline const QString NoSelectionMode = QStringLiteral("地域取得方法の設定が選択されていません。");
// Shown before any run starts when the chosen path exists but is not a regular, writable file,
// since the worker could never replace it.
inline const QString FileInUse = QStringLiteral("選択されたファイルが他のアプリケーションで使用中の為\n開くことができませんでした。");

// A Yes sets the status to Cancelled and stops the worker; the run still ends only through the
// worker's end call.
inline const QString CancelQuestion = QStringLiteral("取得処理を中断します。\nよろしいですか？");
inline const QString CompletedOpenQuestion = QStringLiteral("情報の取得が完了しました。\n保存したファイルを開きますか？");
inline const QString FileNotFound = QStringLiteral("該当するファイルが見つかりませんでした。");
inline const QString FileNotOpened = QStringLiteral("CSV ファイルを開くプログラムが見つかりませんでした。\nファイルは次の場所に保存されています。\n");
inline const QString NoDataFound = QStringLiteral("条件に該当するデータは見つかりませんでした。");
// The failure cause, when there is one, is added after this text on a line of its own.
inline const QString SiteUnreachable = QStringLiteral("サイトへのアクセスができませんでした。\r\nしばらく時間を置いてから再度実行してください。");
inline const QString OutputFileFailed = QStringLiteral("出力ファイルを作成できませんでした。");
inline const QString OutputWriteFailed = QStringLiteral("出力ファイルに書き込めませんでした。");
inline const QString JournalWriteFailed = QStringLiteral("取得の記録に書き込めませんでした。");
inline const QString FailureCause = QStringLiteral("原因: ");
// Follows both the CSV write failure and the journal write failure, because rows written before
// the failure stay in the file.
inline const QString OutputRowsKept = QStringLiteral("書き込めた施設まではファイルに残っています。");
inline const QString OutputBusy =
    QStringLiteral("選択されたファイルには別の取得が書き込んでいます。\nその取得が終わってから実行してください。");
// The end of a run that misses something (the per-target lines go between).
inline const QString IncompleteRetry =
    QStringLiteral("同じファイルを選んで取得すると、取得できなかった分だけを取得します。");
// Chosen when the earlier file was kept because no row was written; otherwise IncompleteRetry is
// shown and the file is offered to open.
inline const QString IncompleteStartAgain = QStringLiteral("同じ指定でもう一度取得してください。");
inline const QString OpenSavedQuestion = QStringLiteral("保存したファイルを開きますか？");
inline const QString AreaDbFailed = QStringLiteral("地域データベースを読み込めませんでした。");
inline const QString ClearQuestion = QStringLiteral("設定した条件を初期化します。\nよろしいですか？");

inline const QString SaveDialogTitle = QStringLiteral("取得情報の保存先を指定してください");
// The file type of the dialogs that open or save a CSV file to compare.
inline const QString CsvFileFilter = QStringLiteral("CSVファイル (*.csv)");
// The file types of the run's save dialog, in the order of TOutputEncoding.
inline const QString SaveTypeCp932 = QStringLiteral("CSV (Excel 用、Shift_JIS) (*.csv)");
// The save dialog reports this type as index 1, which maps to UTF-8 with BOM; any other index
// gives code page 932.
inline const QString SaveTypeUtf8Bom = QStringLiteral("CSV UTF-8 (BOM 付き) (*.csv)");
inline const QString CaptionOverwrite = QStringLiteral("上書き確認");
// %1 is filled with the file name alone, without its folder, and the question is asked only when
// no journal lies beside the file.
inline const QString OverwriteQuestion = QStringLiteral("%1 は既に存在します。\n置き換えますか？");
inline const QString ProposedFileStem = QStringLiteral("宿泊施設一覧");

inline const QString StatusWaiting = QStringLiteral("ページ情報を取得中です。しばらくお待ちください。");
inline const QString StatusInitial = QStringLiteral("　　");
inline const QString StatusEnded = QStringLiteral("取得処理が終了しました。");
// Set after FinishRun has cleared the status line, so it stays visible once the window is back to
// idle.
inline const QString StatusCancelled = QStringLiteral("中断しました。ここまでの行は保存済み、同じファイルで取得すると続きから取得します。");


// The journal of an earlier run beside the chosen output file.
inline const QString CaptionResume = QStringLiteral("前回の取得");
// Asked only when the journal matches the selection. The first button continues from the journal,
// the second starts over, and any other answer starts no run.
inline const QString ResumeQuestion =
    QStringLiteral("このファイルには中断した前回の取得の続きがあります。\n続きから取得しますか？最初からやり直しますか？");
inline const QString ResumeContinue = QStringLiteral("続きから取得 (&C)");
inline const QString ResumeStartOver = QStringLiteral("最初から取得 (&S)");
inline const QString ChooseCancel = QStringLiteral("キャンセル (&Q)");
inline const QString ResumeRejected = QStringLiteral("前回の取得の続きから取得できません。");
inline const QString ResumeStartsOver = QStringLiteral("ファイルを置き換えて最初から取得しますか？");

// Comparing two runs' files (前回と比較…).
inline const QString CompareCommand = QStringLiteral("前回と比較…");
inline const QString CompareOldTitle = QStringLiteral("前回取得した CSV ファイルを選んでください");
inline const QString CompareNewTitle = QStringLiteral("今回取得した CSV ファイルを選んでください");
inline const QString CompareSaveTitle = QStringLiteral("変更点の保存先を指定してください");
inline const QString CompareFileSuffix = QStringLiteral("_変更点");
inline const QString CaptionCompareFinished = QStringLiteral("比較終了");
inline const QString CompareOpenQuestion = QStringLiteral("変更点を保存しました。\n保存したファイルを開きますか？");
inline const QString CompareNothingChanged = QStringLiteral("前回から変更はありませんでした。");

}  // namespace stf::msg
