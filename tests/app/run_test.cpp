/*
 * Runs the main window's fetch end to end against local sites. RunTest, built on WindowFixture,
 * starts a sample site on loopback with its own certificate and writes the [Site] section for it.
 * StartRun sets the save dialog's answer and clicks the action button, and each test waits until
 * idle before checking the notices recorded in dialogs_, the desktop and taskbar records, the CSV,
 * its journal and the skipped list. FaultSiteRunTest serves one prefecture with chosen failures,
 * and TFileSizeLimit makes writes fail part way. Answers and choices are set before the step whose
 * question they answer.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

#include <algorithm>
#include <set>

#include <signal.h>
#include <sys/resource.h>

#include "app/check_list_box.h"
#include "app/messages.h"
#include "areadb/area_db.h"
#include "crawl/output_lock.h"
#include "crawl/run_journal.h"
#include "crawl/run_progress.h"
#include "crawl/site_config.h"
#include "crawl/worker.h"
#include "tests/crawl/fault_site.h"
#include "tools/sample_site/sample_site.h"
#include "window_fixture.h"

namespace stf::test {
namespace {

// Port 1 on loopback is used for every host, so connections are refused at once. Runs using this
// section end with the site-unreachable error and a refused-connection cause, or are stopped by
// earlier checks before reaching the network.
const QByteArray UnreachableSite =
    "[Site]\nSearchHost=127.0.0.1:1\nMainHost=127.0.0.1:1\nStaticHost=127.0.0.1:1\nDomain=stayfetch.test\n";

class RunTest : public WindowFixture {
 protected:
  // The area database and the out folder must exist before any window opens: the prefecture list
  // comes from the database, and runs save into the folder. The "no-such-folder" case relies on
  // only the out folder itself being made.
  void SetUp() override {
    WindowFixture::SetUp();
    InstallAreaDb();
    ASSERT_TRUE(QDir().mkpath(OutFolder()));
  }

  // The base teardown goes first, so the window and any worker it still has are gone before the
  // site they fetch from stops.
  void TearDown() override {
    WindowFixture::TearDown();
    if (site_) site_->Stop();
  }

  // The sample site on loopback ports, and the [Site] section pointing at it.
  void StartSampleSite() {
    // The site gets fresh ports and a certificate. The certificate is written beside the database
    // as the CA file named in the [Site] section, so the run's TLS connections to the site can
    // verify.
    site_ = std::make_unique<sample::TSampleSite>();
    ASSERT_TRUE(site_->Start(0, 0));
    const std::string caFile = (DbFolder() + QStringLiteral("/site-ca.pem")).toStdString();
    ASSERT_TRUE(site_->Certificate().WriteCertPem(caFile));
    WriteIni(QByteArray::fromStdString(site_->SiteSection(caFile)));
  }

  QString OutFolder() const { return folder_.path() + QStringLiteral("/out"); }

  // Starts a run over the checked prefectures into `fileName` in the out folder.
  void StartRun(const QString& fileName) {
    // The path is set before the click so that the save dialog returns it. An enabled cancel
    // button is the sign checked that the worker started. A name without ".csv" gets the extension
    // added, as the first full run shows with "一覧".
    dialogs_.saveAnswer = OutFolder() + QStringLiteral("/") + fileName;
    W().btnAction->click();
    ASSERT_TRUE(W().btnCancel->isEnabled()) << "the run did not start";
  }

  // The final notice: its own text, then after a blank line the run's
  // summary with `rows` rows written and `skipped` facilities skipped.
  static void ExpectSummaryAfter(const QString& shown, const QString& first, int rows, int skipped = 0,
                                 int cutPages = 0) {
    ASSERT_TRUE(shown.startsWith(first + QStringLiteral("\n\n"))) << shown.toStdString();
    const QStringList lines = shown.mid(first.size() + 2).split(QLatin1Char('\n'));
    // The account (with a line on lost characters when code page 932 had to
    // replace any), then where the files are: the CSV file, and the journal
    // when the run can be continued.
    ASSERT_GE(lines.size(), 6) << shown.toStdString();
    int at = 5;
    if (lines[at].startsWith(QStringLiteral("Shift_JIS にない文字を「?」に置き換えた項目: "))) ++at;
    ASSERT_LT(at, lines.size()) << shown.toStdString();
    EXPECT_TRUE(lines[at].startsWith(QStringLiteral("保存先: /")) && lines[at].endsWith(QStringLiteral(".csv")))
        << lines[at].toStdString();
    if (at + 1 < lines.size()) {
      // mid(5) drops the five characters of the "保存先: " prefix, so the journal line must name the
      // same CSV path plus ".stayfetch-run".
      EXPECT_TRUE(lines[at + 1].startsWith(QStringLiteral("続きの記録: ") + lines[at].mid(5) + QStringLiteral(".stayfetch-run")))
          << lines[at + 1].toStdString();
    }
    EXPECT_LE(lines.size(), at + 2) << shown.toStdString();
    // A negative row count skips this check, for runs whose written count cannot be known in
    // advance.
    if (rows >= 0) {
      EXPECT_EQ(lines[0], QStringLiteral("書き込んだ施設: %1件").arg(rows));
    }
    // This uses startsWith because the skipped count may be followed by the name of the list file
    // in parentheses.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("取得に失敗して飛ばした施設: %1件").arg(skipped))) << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("取得に失敗した検索結果ページ: %1ページ").arg(cutPages));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("取得したページ: ")) && lines[3].endsWith(QStringLiteral("ページ")));
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("所要時間: ")) && lines[4].endsWith(QStringLiteral("秒")));
  }

  // The final notices without their summaries.
  std::vector<QString> TextsBeforeSummary() const {
    std::vector<QString> texts;
    // Each notice is cut at the blank line that opens its summary; a notice without a summary is
    // kept whole.
    for (const TShownBox& box : dialogs_.shown) texts.push_back(box.text.section(QStringLiteral("\n\n書き込んだ施設: "), 0, 0));
    return texts;
  }

  bool StatusShowsAFacility() { return W().lblStatus->text().contains(QStringLiteral(" 施設情報 : ")); }

  // A run over all 47 prefectures with a pause between requests, so that it
  // is still going when the test acts; returns once a facility is being read.
  void StartLongRun(const QString& fileName) {
    waitSlice_ = std::chrono::milliseconds(40);
    StartSampleSite();
    OpenWindow();
    W().chkArea->setChecked(true);
    StartRun(fileName);
    // Waiting for a facility line means the worker exists and is past the result pages, so cancel
    // and close requests find it running.
    ASSERT_TRUE(WaitUntil([&] { return StatusShowsAFacility(); }));
  }

  std::vector<QString> Texts() const {
    std::vector<QString> texts;
    for (const TShownBox& box : dialogs_.shown) texts.push_back(box.text);
    return texts;
  }

  // Every run end must return the window to this state: prefecture mode usable, the detail combo
  // and cancel disabled, the bar at zero, no worker and no override cursor. The status defaults to
  // empty; a cancelled run passes its own status text.
  void ExpectIdleInPrefectureMode(const QString& status = QString()) {
    EXPECT_TRUE(W().btnAction->isEnabled());
    EXPECT_TRUE(W().btnClear->isEnabled());
    EXPECT_FALSE(W().btnCancel->isEnabled());
    EXPECT_TRUE(W().rdSelArea1->isEnabled());
    EXPECT_TRUE(W().rdSelArea2->isEnabled());
    EXPECT_TRUE(W().clstArea->isEnabled());
    EXPECT_TRUE(W().chkArea->isEnabled());
    EXPECT_FALSE(W().cmbArea->isEnabled());
    EXPECT_EQ(W().prgBar->value(), 0);
    EXPECT_EQ(W().lblStatus->text(), status);
    EXPECT_EQ(W().myThread, nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }

  std::unique_ptr<sample::TSampleSite> site_;
};

TEST_F(RunTest, IncompleteSelectionsAreRefusedWithTheirMessage) {
  OpenWindow(false);
  // This first click comes before any case, with no mode chosen, and gives the first expected
  // message. Each case then changes the selection in place and clicks again, so later cases build
  // on earlier ones.
  W().btnAction->click();
  struct Case {
    std::function<void()> select;
    QString message;
  };
  const Case cases[] = {
      {[&] { W().rdSelArea1->setChecked(true); }, msg::NoPrefectureChecked},
      {[&] { W().rdSelArea2->setChecked(true); }, msg::NoDetailPrefecture},
      {[&] {
         W().cmbArea->setCurrentIndex(2);
         // setCurrentIndex alone does not emit activated, which Qt emits only for user choices, so
         // the signal is raised by hand to make the window's handler run.
         emit W().cmbArea->activated(2);
       },
       msg::NoDetailPrefecture},
      {[&] {
         W().cmbArea->setCurrentIndex(13);
         emit W().cmbArea->activated(13);
       },
       msg::NoDetailChecked},
  };
  for (const Case& c : cases) {
    c.select();
    W().btnAction->click();
  }
  const std::vector<QString> expected = {QStringLiteral("地域取得方法の設定が選択されていません。"),
                                         QStringLiteral("取得する都道府県を１つ以上選択してください。"),
                                         QStringLiteral("取得する詳細エリアの都道府県を選択してください。"),
                                         QStringLiteral("取得する詳細エリアの都道府県を選択してください。"),
                                         QStringLiteral("取得する詳細エリアを１つ以上選択してください。")};
  EXPECT_EQ(Texts(), expected);
  for (const TShownBox& box : dialogs_.shown) {
    EXPECT_FALSE(box.question);
    EXPECT_FALSE(box.warning) << "a hint, not an error";
    EXPECT_EQ(box.caption, QStringLiteral("取得条件の確認"));
  }
  // Each click was refused before the save dialog, so no file name was ever proposed.
  EXPECT_TRUE(dialogs_.proposals.empty());
  EXPECT_TRUE(W().btnAction->isEnabled());
}

TEST_F(RunTest, SaveDialogProposesTheNameAndCancelStartsNothing) {
  // The saved settings open the window in detail mode with the prefecture that the expected
  // proposal names, so the first click goes straight to the save dialog. No save answer is set,
  // and the dialog counts as cancelled.
  WriteIni(UnreachableSite + "[Config]\nArea=13\nSelectMode=1\nSelectDetail=1\n");
  OpenWindow();
  W().btnAction->click();
  ASSERT_EQ(dialogs_.proposals.size(), 1u);
  EXPECT_EQ(dialogs_.proposals[0], QStringLiteral("宿泊施設一覧_東京都.csv"));
  // The proposed name is kept on the window even though the dialog was cancelled.
  EXPECT_EQ(W().saveFileName, QStringLiteral("宿泊施設一覧_東京都.csv"));
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_TRUE(W().btnAction->isEnabled());
  EXPECT_EQ(W().myThread, nullptr);

  // Back in prefecture mode with one prefecture checked, the proposal drops the prefecture part.
  W().rdSelArea1->setChecked(true);
  W().clstArea->SetChecked(0, true);
  W().btnAction->click();
  EXPECT_EQ(dialogs_.proposals.back(), QStringLiteral("宿泊施設一覧.csv"));
}

TEST_F(RunTest, FileThatCannotBeDeletedIsReportedAndNothingStarts) {
  WriteIni(UnreachableSite);
  OpenWindow();
  W().clstArea->SetChecked(0, true);
  // A non-empty folder in place of the chosen file cannot be deleted, so the window warns before
  // it asks about replacing the file, and no worker starts.
  ASSERT_TRUE(QDir().mkpath(OutFolder() + QStringLiteral("/busy.csv/held")));
  dialogs_.saveAnswer = OutFolder() + QStringLiteral("/busy.csv");
  W().btnAction->click();
  ASSERT_EQ(dialogs_.shown.size(), 1u) << "said before asking whether to replace it";
  EXPECT_EQ(dialogs_.shown[0].text,
            QStringLiteral("選択されたファイルが他のアプリケーションで使用中の為\n開くことができませんでした。"));
  EXPECT_EQ(dialogs_.shown[0].caption, QStringLiteral("エラー"));
  EXPECT_TRUE(dialogs_.shown[0].warning);
  EXPECT_EQ(W().myThread, nullptr);
  EXPECT_TRUE(W().btnAction->isEnabled());
}

TEST_F(RunTest, MissingSiteSettingsAreReportedBeforeTheSaveDialog) {
  // No settings file was written, so the [Site] section is missing, and the warning comes before
  // any name is proposed.
  OpenWindow();
  W().clstArea->SetChecked(0, true);
  W().btnAction->click();
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].caption, QStringLiteral("エラー"));
  EXPECT_TRUE(dialogs_.shown[0].warning);
  EXPECT_FALSE(dialogs_.shown[0].text.isEmpty());
  EXPECT_TRUE(dialogs_.proposals.empty());
}

TEST_F(RunTest, FullRunAgainstTheSampleSiteWritesTheCsvAndOffersToOpenIt) {
  StartSampleSite();
  OpenWindow();
  W().clstArea->SetChecked(0, true);
  W().clstArea->SetChecked(12, true);
  // The existing file makes the window ask whether to replace it. The two queued yes answers
  // replace it and then open the finished file.
  WriteAll(OutFolder() + QStringLiteral("/一覧.csv"), "left from an earlier run");
  // Replace the file, then open it at the end.
  dialogs_.answers = {true, true};
  StartRun(QStringLiteral("一覧"));
  // A start while the end-of-run question is open must wait for the end call.
  dialogs_.whileQuestionOpen = [&] { W().btnActionClick(); };
  EXPECT_EQ(W().saveFileName, OutFolder() + QStringLiteral("/一覧.csv"));
  EXPECT_EQ(W().lblStatus->text(), QStringLiteral("ページ情報を取得中です。しばらくお待ちください。"));
  EXPECT_FALSE(W().btnAction->isEnabled());
  EXPECT_FALSE(W().clstArea->isEnabled());
  EXPECT_FALSE(W().rdSelArea1->isEnabled());
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);

  ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
  // Two notices are expected: the overwrite question, then the end question with its summary.
  ASSERT_EQ(dialogs_.shown.size(), 2u) << dialogs_.shown[0].text.toStdString();
  EXPECT_EQ(dialogs_.shown[0].text, QStringLiteral("一覧.csv は既に存在します。\n置き換えますか？"));
  EXPECT_EQ(dialogs_.shown[0].caption, QStringLiteral("上書き確認"));
  EXPECT_FALSE(dialogs_.shown[0].yesIsDefault);
  const TShownBox& done = dialogs_.shown[1];
  EXPECT_TRUE(done.question);
  QFile written(W().saveFileName);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  // The row count is the file's newline count minus the header line.
  const int rows = static_cast<int>(written.readAll().count('\n')) - 1;
  ExpectSummaryAfter(done.text, QStringLiteral("情報の取得が完了しました。\n保存したファイルを開きますか？"), rows);
  EXPECT_TRUE(done.text.endsWith(QStringLiteral("\n保存先: ") + W().saveFileName)) << "a completed run keeps no journal";
  EXPECT_EQ(done.caption, QStringLiteral("処理終了"));
  EXPECT_FALSE(done.yesIsDefault);
  // The end notice records the bar as full, at two targets times ProgressStepsPerTarget steps
  // each.
  EXPECT_EQ(done.progress, 2 * ProgressStepsPerTarget);
  EXPECT_EQ(done.progressMax, 2 * ProgressStepsPerTarget);
  EXPECT_EQ(done.statusText, QStringLiteral("取得処理が終了しました。")) << "no longer fetching behind the notice";

  // There is one proposal only, because the start tried while the end question was open never
  // reached the save dialog.
  EXPECT_EQ(dialogs_.proposals.size(), 1u);
  EXPECT_EQ(desktop_.opened, std::vector<QString>{W().saveFileName});
  EXPECT_EQ(desktop_.beeps, 1);
  EXPECT_EQ(desktop_.flashes, 1);
  // The taskbar follows the bar facility by facility: the second target
  // begins at the middle, the last facility fills it.
  using Progress = std::pair<std::uint64_t, std::uint64_t>;
  ASSERT_GT(taskbar_.values.size(), 2u);
  EXPECT_TRUE(std::is_sorted(taskbar_.values.begin(), taskbar_.values.end()));
  // With two targets, the pair (ProgressStepsPerTarget, 2 × ProgressStepsPerTarget) must appear:
  // the point where the first target's last facility is done.
  EXPECT_NE(std::find(taskbar_.values.begin(), taskbar_.values.end(), Progress{ProgressStepsPerTarget, 2 * ProgressStepsPerTarget}),
            taskbar_.values.end());
  EXPECT_EQ(taskbar_.values.back(), (Progress{2 * ProgressStepsPerTarget, 2 * ProgressStepsPerTarget}));
  // The taskbar state is set once, back to None, when the run ends.
  EXPECT_EQ(taskbar_.states, std::vector<TTaskBarProgressState>{TTaskBarProgressState::None});

  QFile csv(W().saveFileName);
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = csv.readAll().split('\n');
  EXPECT_GT(lines.size(), 3) << "a header and facility rows";
  EXPECT_TRUE(lines[0].startsWith('"'));
  // The worker's temporary file in the database folder must be gone by the end.
  EXPECT_FALSE(QFileInfo::exists(DbFolder() + QStringLiteral("/tmp.dat")));
  ExpectIdleInPrefectureMode();
}

TEST_F(RunTest, FinishedFileGoneBeforeOpeningIsReported) {
  StartSampleSite();
  OpenWindow();
  W().clstArea->SetChecked(46, true);
  // Yes answers the end question. The hook deletes the file while that question is open, so
  // opening finds nothing, a second notice says so under the same caption, and nothing is passed
  // to the desktop.
  dialogs_.answers = {true};
  dialogs_.whileQuestionOpen = [&] { QFile::remove(W().saveFileName); };
  StartRun(QStringLiteral("gone.csv"));
  ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
  EXPECT_EQ(TextsBeforeSummary(),
            (std::vector<QString>{msg::CompletedOpenQuestion, QStringLiteral("該当するファイルが見つかりませんでした。")}));
  EXPECT_EQ(dialogs_.shown[1].caption, QStringLiteral("処理終了"));
  EXPECT_TRUE(desktop_.opened.empty());
}

TEST_F(RunTest, CancelAnsweredNoGoesOnAndYesStopsWithoutAMessage) {
  ASSERT_NO_FATAL_FAILURE(StartLongRun(QStringLiteral("cancelled.csv")));

  // No answer is queued, so the question counts as No, and the run goes on with the worker alive.
  W().btnCancel->click();
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, QStringLiteral("取得処理を中断します。\nよろしいですか？"));
  EXPECT_EQ(dialogs_.shown[0].caption, QStringLiteral("中断確認"));
  EXPECT_TRUE(dialogs_.shown[0].yesIsDefault);
  EXPECT_EQ(W().runStatus, TRunStatus::Running);
  EXPECT_FALSE(W().myThread->Terminated());

  dialogs_.answers = {true};
  W().btnCancel->click();
  EXPECT_EQ(W().runStatus, TRunStatus::Cancelled);
  // The worker is kept until its end call, which is also what the later checks wait for.
  TMyThread* stopping = W().myThread;
  ASSERT_NE(stopping, nullptr) << "the end call needs this thread, so it cannot have come yet";

  // Pressed again while the worker is stopping: nothing happens, and no
  // second run can start before the end call.
  W().btnCancel->click();
  // shown stays at two (both cancel questions) and proposals at one: neither the third cancel
  // click nor the start reached a dialog.
  W().btnActionClick();
  EXPECT_EQ(dialogs_.shown.size(), 2u);
  EXPECT_EQ(dialogs_.proposals.size(), 1u);
  EXPECT_EQ(W().myThread, stopping);

  ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
  EXPECT_EQ(dialogs_.shown.size(), 2u) << "a cancelled run ends without a message";
  EXPECT_EQ(desktop_.beeps, 0);
  EXPECT_EQ(W().runStatus, TRunStatus::Cancelled);
  // The cancelled run's file stays, starting with its quoted header.
  EXPECT_TRUE(ReadAll(W().saveFileName).startsWith(QLatin1Char('"')));
  ExpectIdleInPrefectureMode(msg::StatusCancelled);
  // The status tells the user that starting again with the same file continues the run.
  EXPECT_TRUE(W().lblStatus->text().contains(QStringLiteral("同じファイルで取得すると続きから")));
}

TEST_F(RunTest, CancelledRunContinuesFromItsJournalToTheBytesOfAWholeRun) {
  waitSlice_ = std::chrono::milliseconds(20);
  StartSampleSite();
  OpenWindow();
  W().clstArea->SetChecked(0, true);
  W().clstArea->SetChecked(12, true);
  // A complete run over the same two prefectures gives the bytes that the continued run must
  // match.
  StartRun(QStringLiteral("whole.csv"));
  ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
  const QString whole = W().saveFileName;

  StartRun(QStringLiteral("part.csv"));
  const QString part = W().saveFileName;
  const QString journal = QString::fromStdString(JournalFileName(part.toStdString()));
  // The run is cancelled after three facilities of the first target, so the journal has a position
  // to continue from.
  ASSERT_TRUE(WaitUntil([&] { return W().lblStatus->text().contains(QStringLiteral(" 施設情報 : 3件/")); }));
  dialogs_.answers = {true};
  W().btnCancel->click();
  ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
  ASSERT_TRUE(QFileInfo::exists(journal)) << "a cancelled run keeps its journal";
  const qint64 cancelledSize = QFileInfo(part).size();

  // Closing the question starts nothing and keeps file and journal.
  const std::size_t shownBefore = dialogs_.shown.size();
  dialogs_.saveAnswer = part;
  W().btnAction->click();
  EXPECT_FALSE(W().btnCancel->isEnabled());
  // For a file with a journal, a single question offers continue and start over as choices, in
  // place of the overwrite question.
  ASSERT_EQ(dialogs_.shown.size(), shownBefore + 1);
  EXPECT_EQ(dialogs_.shown.back().text, msg::ResumeQuestion);
  EXPECT_EQ(dialogs_.offeredChoices.back(),
            (QStringList{QStringLiteral("続きから取得 (&C)"), QStringLiteral("最初から取得 (&S)")}));
  EXPECT_EQ(dialogs_.shown.size(), shownBefore + 1) << "one question, no separate overwrite question";
  EXPECT_TRUE(QFileInfo::exists(journal));

  // Choice 0 is continue. The finished file must equal the complete run byte for byte and be
  // larger than the cancelled file.
  dialogs_.choices = {0};
  StartRun(QStringLiteral("part.csv"));
  ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
  EXPECT_TRUE(dialogs_.shown.back().text.startsWith(msg::CompletedOpenQuestion));
  QFile wholeFile(whole), partFile(part);
  ASSERT_TRUE(wholeFile.open(QIODevice::ReadOnly));
  ASSERT_TRUE(partFile.open(QIODevice::ReadOnly));
  const QByteArray partBytes = partFile.readAll();
  EXPECT_EQ(partBytes, wholeFile.readAll()) << "continued from the cancelled file, not from scratch";
  EXPECT_GT(partBytes.size(), cancelledSize);
  EXPECT_FALSE(QFileInfo::exists(journal)) << "a completed run removes its journal";
}

TEST_F(RunTest, OutputEncodingInTheSettingsFileGivesUtf8WithAByteOrderMark) {
  StartSampleSite();
  // The setting is written before the window opens so that it is read at start. The file must
  // begin with a UTF-8 byte order mark before the quoted header, and an emoji that code page 932
  // lacks must survive.
  QSettings(IniFile(), QSettings::IniFormat).setValue(QStringLiteral("Config/OutputEncoding"), QStringLiteral("utf8-bom"));
  OpenWindow();
  W().clstArea->SetChecked(46, true);
  StartRun(QStringLiteral("utf8.csv"));
  ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
  QFile csv(W().saveFileName);
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  const QByteArray bytes = csv.readAll();
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF\"施設ID\""));
  EXPECT_TRUE(QString::fromUtf8(bytes).contains(QStringLiteral("星空観察会（20–22時）🌌")));
}

TEST_F(RunTest, AJournalOfAnotherSelectionIsExplainedAndTheRunStartsOver) {
  waitSlice_ = std::chrono::milliseconds(20);
  StartSampleSite();
  OpenWindow();
  W().clstArea->SetChecked(0, true);
  StartRun(QStringLiteral("part.csv"));
  // The journal path is derived from the save path; the file exists only after the cancel.
  const QString journal = QString::fromStdString(JournalFileName(W().saveFileName.toStdString()));
  ASSERT_TRUE(WaitUntil([&] { return W().lblStatus->text().contains(QStringLiteral(" 施設情報 : 2件/")); }));
  dialogs_.answers = {true};
  W().btnCancel->click();
  ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
  ASSERT_TRUE(QFileInfo::exists(journal));

  // The selection changes to the last prefecture only, so the journal no longer matches. The
  // queued yes answers the notice that explains this, and the run starts over.
  W().clstArea->SetChecked(0, false);
  W().clstArea->SetChecked(46, true);
  // A shorter pause lets the second run end quickly.
  waitSlice_ = std::chrono::milliseconds(1);
  dialogs_.answers = {true};
  StartRun(QStringLiteral("part.csv"));
  ASSERT_GE(dialogs_.shown.size(), 2u);
  // Entry 0 is the first run's cancel question, so the explanation is entry 1, with No as its
  // default.
  const TShownBox& notice = dialogs_.shown[1];
  EXPECT_TRUE(notice.question);
  EXPECT_FALSE(notice.yesIsDefault);
  EXPECT_EQ(notice.caption, msg::CaptionResume);
  EXPECT_TRUE(notice.text.contains(QStringLiteral("別の取得対象"))) << notice.text.toStdString();
  EXPECT_TRUE(notice.text.endsWith(QStringLiteral("ファイルを置き換えて最初から取得しますか？")));
  ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
  EXPECT_FALSE(QFileInfo::exists(journal));
  // No continue-or-start-over choice was offered, since this journal could not be continued.
  EXPECT_TRUE(dialogs_.offeredChoices.empty());
}

TEST_F(RunTest, StartingOverFromTheResumeQuestionReplacesTheFileWithoutAnotherQuestion) {
  waitSlice_ = std::chrono::milliseconds(20);
  StartSampleSite();
  OpenWindow();
  W().clstArea->SetChecked(46, true);
  StartRun(QStringLiteral("again.csv"));
  ASSERT_TRUE(WaitUntil([&] { return W().lblStatus->text().contains(QStringLiteral(" 施設情報 : 2件/")); }));
  dialogs_.answers = {true};
  W().btnCancel->click();
  ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
  const QString journal = QString::fromStdString(JournalFileName(W().saveFileName.toStdString()));
  ASSERT_TRUE(QFileInfo::exists(journal));

  waitSlice_ = std::chrono::milliseconds(1);
  dialogs_.shown.clear();
  // Choice 1 is start over. The file is replaced with no separate overwrite question, and the
  // final count must equal the file's rows, so nothing from the cancelled run remains.
  dialogs_.choices = {1};
  StartRun(QStringLiteral("again.csv"));
  ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
  ASSERT_EQ(dialogs_.shown.size(), 2u) << "the resume question, then the final question";
  EXPECT_EQ(dialogs_.shown[0].text, msg::ResumeQuestion);
  EXPECT_TRUE(dialogs_.shown[1].text.startsWith(msg::CompletedOpenQuestion));
  const int rows = static_cast<int>(ReadAll(W().saveFileName).count(QLatin1Char('\n'))) - 1;
  EXPECT_TRUE(dialogs_.shown[1].text.contains(QStringLiteral("書き込んだ施設: %1件").arg(rows)))
      << "started over: this run wrote every row of the file";
  EXPECT_FALSE(QFileInfo::exists(journal));
}

TEST_F(RunTest, AnExistingFileWithoutAJournalIsKeptWhenTheOverwriteQuestionIsAnsweredNo) {
  WriteIni(UnreachableSite);
  OpenWindow();
  W().clstArea->SetChecked(0, true);
  const QString kept = OutFolder() + QStringLiteral("/kept.csv");
  // A file with no journal gives the plain overwrite question. No answer is queued, so it is
  // declined, and the file keeps its content.
  WriteAll(kept, "mine");
  dialogs_.saveAnswer = kept;
  W().btnAction->click();
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_TRUE(dialogs_.shown[0].question);
  EXPECT_EQ(dialogs_.shown[0].caption, QStringLiteral("上書き確認"));
  EXPECT_EQ(dialogs_.shown[0].text, QStringLiteral("kept.csv は既に存在します。\n置き換えますか？"));
  EXPECT_FALSE(dialogs_.shown[0].yesIsDefault);
  EXPECT_EQ(W().myThread, nullptr);
  EXPECT_EQ(ReadAll(kept), QStringLiteral("mine"));
}

TEST_F(RunTest, TheSaveDialogsFileTypePicksTheEncodingAndItAndTheFolderAreRemembered) {
  StartSampleSite();
  OpenWindow();
  W().clstArea->SetChecked(46, true);
  // Type 1 in the save answer chooses UTF-8 with a byte order mark for this run.
  dialogs_.saveType = 1;
  StartRun(QStringLiteral("typed.csv"));
  ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
  ASSERT_EQ(dialogs_.requests.size(), 1u);
  const TSaveRequest& first = dialogs_.requests[0];
  EXPECT_EQ(first.fileTypes, (QStringList{QStringLiteral("CSV (Excel 用、Shift_JIS) (*.csv)"),
                                          QStringLiteral("CSV UTF-8 (BOM 付き) (*.csv)")}));
  // The first request's folder must exist and must not be the working folder.
  EXPECT_EQ(first.fileType, 0) << "code page 932 until another type is chosen";
  EXPECT_NE(first.folder, QDir::currentPath());
  EXPECT_TRUE(QFileInfo(first.folder).isDir()) << first.folder.toStdString();
  QFile typed(W().saveFileName);
  ASSERT_TRUE(typed.open(QIODevice::ReadOnly));
  EXPECT_TRUE(typed.readAll().startsWith("\xEF\xBB\xBF\"施設ID\""));

  // With no answer and no type, the next dialog is cancelled, and its request shows the type and
  // folder remembered from the run.
  dialogs_.saveType.reset();
  dialogs_.saveAnswer.reset();
  W().btnAction->click();
  EXPECT_EQ(dialogs_.requests.back().fileType, 1);
  EXPECT_EQ(dialogs_.requests.back().folder, OutFolder());

  // Kept in the settings file for the next session.
  ASSERT_TRUE(W().close());
  // close succeeds with no run going, and the settings file then holds the encoding. A new
  // window's request still carries type 1 and the out folder.
  const QSettings written(IniFile(), QSettings::IniFormat);
  EXPECT_EQ(written.value(QStringLiteral("Config/OutputEncoding")).toString(), QStringLiteral("utf8-bom"));
  OpenWindow();
  W().clstArea->SetChecked(46, true);
  W().btnAction->click();
  EXPECT_EQ(dialogs_.requests.back().fileType, 1);
  EXPECT_EQ(dialogs_.requests.back().folder, OutFolder());
}

TEST_F(RunTest, ACodePage932RunSaysHowManyValuesLostCharacters) {
  StartSampleSite();
  OpenWindow();
  W().clstArea->SetChecked(46, true);
  StartRun(QStringLiteral("narrow.csv"));
  ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
  const QString narrow = dialogs_.shown.back().text;
  const int rows = static_cast<int>(ReadAll(W().saveFileName).count(QLatin1Char('\n'))) - 1;
  // The lost-character line is second to last: a complete run keeps no journal, so the save path
  // is the last line.
  const QString lostLine = narrow.section(QLatin1Char('\n'), -2, -2);
  ASSERT_TRUE(lostLine.startsWith(QStringLiteral("Shift_JIS にない文字を「?」に置き換えた項目: "))) << narrow.toStdString();
  EXPECT_TRUE(lostLine.endsWith(QStringLiteral("件（UTF-8 で保存するとすべての文字が残ります）")));
  // Every facility of the sample site has an emoji under その他.
  EXPECT_GE(lostLine.section(QStringLiteral(": "), 1).section(QStringLiteral("件"), 0, 0).toInt(), rows);

  // The same run saved as UTF-8 loses no character and has no such line.
  dialogs_.saveType = 1;
  StartRun(QStringLiteral("wide.csv"));
  ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
  EXPECT_FALSE(dialogs_.shown.back().text.contains(QStringLiteral("Shift_JIS にない文字")));
}

TEST_F(RunTest, AFileNoProgramCanOpenIsShownWithItsPath) {
  StartSampleSite();
  OpenWindow();
  W().clstArea->SetChecked(46, true);
  // The desktop cannot open the file. The notice after yes is a warning that ends with the file's
  // path.
  desktop_.canOpen = false;
  dialogs_.answers = {true};
  StartRun(QStringLiteral("unopened.csv"));
  ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
  ASSERT_EQ(dialogs_.shown.size(), 2u);
  const TShownBox& notice = dialogs_.shown[1];
  EXPECT_TRUE(notice.warning);
  EXPECT_EQ(notice.caption, QStringLiteral("処理終了"));
  EXPECT_TRUE(notice.text.startsWith(QStringLiteral("CSV ファイルを開くプログラムが見つかりませんでした。")));
  EXPECT_TRUE(notice.text.endsWith(W().saveFileName)) << notice.text.toStdString();
}

TEST_F(RunTest, ClosingDuringARunAsksThenEndsAfterTheWorkerWithSettingsWritten) {
  ASSERT_NO_FATAL_FAILURE(StartLongRun(QStringLiteral("closed.csv")));

  // No answer is queued, so the first close is declined: the worker keeps running, and the
  // selection is not yet written to the settings.
  EXPECT_FALSE(W().close());
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, QStringLiteral("取得処理の実行中ですが終了しますか？"));
  EXPECT_EQ(dialogs_.shown[0].caption, QStringLiteral("終了確認"));
  ASSERT_NE(W().myThread, nullptr);
  EXPECT_TRUE(W().myThread->IsRunning());
  EXPECT_FALSE(QSettings(IniFile(), QSettings::IniFormat).contains(QStringLiteral("Config/SelectArea")));

  // Yes answers the close question, but close still returns false. The status becomes
  // CloseStopping, and the program's end is requested once after the worker stops, with no final
  // notice.
  dialogs_.answers = {true};
  EXPECT_FALSE(W().close());
  EXPECT_EQ(W().runStatus, TRunStatus::CloseStopping);
  ASSERT_TRUE(WaitUntil([&] { return endRequests_ > 0; }));
  EXPECT_EQ(endRequests_, 1);
  EXPECT_EQ(W().myThread, nullptr);
  EXPECT_EQ(dialogs_.shown.size(), 2u) << "no final message";
  EXPECT_FALSE(W().btnCancel->isEnabled());

  const QSettings written(IniFile(), QSettings::IniFormat);
  // All 47 prefectures were checked, so the saved selection is 47 '1' characters, and the site
  // settings written alongside still parse.
  EXPECT_EQ(written.value(QStringLiteral("Config/SelectArea")).toString(), QString(47, QLatin1Char('1')));
  TSiteConfig siteConfig;
  std::string error;
  EXPECT_TRUE(ReadSiteConfig(IniFile().toStdString(), programFolder_.toStdString(), siteConfig, error)) << error;
}

TEST_F(RunTest, CloseConfirmedAfterTheRunEndedInsideTheQuestionStillEndsTheProgram) {
  StartSampleSite();
  OpenWindow();
  W().clstArea->SetChecked(46, true);
  StartRun(QStringLiteral("late.csv"));
  // The run ends while the close question is open; its own question comes
  // first and is answered No, then the close question is answered Yes.
  dialogs_.whileQuestionOpen = [&] { WaitUntil([&] { return W().myThread == nullptr; }); };
  // Answers are used in the order asked: No to the run's end question, then Yes to close. The end
  // request still comes once, and the settings are written.
  dialogs_.answers = {false, true};
  EXPECT_FALSE(W().close());
  EXPECT_EQ(TextsBeforeSummary(), (std::vector<QString>{msg::CloseDuringRun, msg::CompletedOpenQuestion}));
  EXPECT_EQ(endRequests_, 1);
  EXPECT_TRUE(QSettings(IniFile(), QSettings::IniFormat).contains(QStringLiteral("Config/SelectArea")));
}

TEST_F(RunTest, WindowDestroyedDuringARunStopsTheWorkerFirst) {
  ASSERT_NO_FATAL_FAILURE(StartLongRun(QStringLiteral("abandoned.csv")));
  // Destroying the window mid-run stops the worker without any notice or end request, and the
  // cursor is restored.
  window_.reset();
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_EQ(endRequests_, 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(RunTest, EmptyTargetListEndsWithNothingFound) {
  WriteIni(UnreachableSite);
  {
    TAreaDb db(DbFile().toStdString());
    // Removing that area row leaves the checked prefecture with nothing to fetch.
    ASSERT_TRUE(db.ExecuteScript("DELETE FROM T00_AREA WHERE AreaID = 1;"));
  }
  OpenWindow();
  W().clstArea->SetChecked(0, true);
  StartRun(QStringLiteral("empty.csv"));
  ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  ExpectSummaryAfter(dialogs_.shown[0].text, QStringLiteral("条件に該当するデータは見つかりませんでした。"), 0);
  EXPECT_TRUE(dialogs_.shown[0].text.contains(QStringLiteral("取得したページ: 0ページ")));
  EXPECT_EQ(dialogs_.shown[0].caption, QStringLiteral("検索終了"));
  EXPECT_EQ(dialogs_.shown[0].progress, 0);
  EXPECT_EQ(desktop_.beeps, 1);
  const QString csv = ReadAll(W().saveFileName);
  // The file holds only the header line, and the notice uses the search-finished caption with the
  // bar at zero.
  EXPECT_EQ(csv.count(QLatin1Char('\n')), 1) << "the header line alone";
  ExpectIdleInPrefectureMode();
}

TEST_F(RunTest, FailedRunsEndWithTheirErrorAndAnIdleWindow) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    QString saveName;
    QString message;
  };
  const Case cases[] = {
      {"site unreachable", [] {}, QStringLiteral("unreachable.csv"),
       msg::SiteUnreachable + QStringLiteral("\n原因: 127.0.0.1:1: 接続拒否")},
      {"output file not creatable", [] {}, QStringLiteral("no-such-folder/x.csv"), msg::OutputFileFailed},
      {"area database broken",
       [&] {
         TAreaDb db(DbFile().toStdString());
         ASSERT_TRUE(db.ExecuteScript("DROP TABLE T00_AREA;"));
       },
       QStringLiteral("dbfail.csv"), msg::AreaDbFailed},
  };
  // All cases share one window and run in order. The database case drops the table for good, so it
  // must stay last.
  WriteIni(UnreachableSite);
  OpenWindow();
  W().clstArea->SetChecked(0, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_.shown.clear();
    // prepare runs before each start, so the broken database is in place when the run reads it.
    c.prepare();
    StartRun(c.saveName);
    ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_TRUE(dialogs_.shown[0].text.startsWith(c.message)) << dialogs_.shown[0].text.toStdString();
    EXPECT_EQ(dialogs_.shown[0].caption, QStringLiteral("エラー"));
    EXPECT_TRUE(dialogs_.shown[0].warning);
    EXPECT_FALSE(dialogs_.shown[0].question);
    ExpectIdleInPrefectureMode();
  }
  // After the loop, entry 0 holds the last case, whose full text adds the database error on its
  // own line.
  EXPECT_EQ(dialogs_.shown[0].text, msg::AreaDbFailed + QStringLiteral("\nprefecture: no such table: T00_AREA"));
}

}  // namespace
}  // namespace stf::test

namespace stf::test {
namespace {

// The fault site serving "hokkaido" (the first prefecture) with `facilities`
// facilities; `withTotal` false drops the total line from the result page.
// The pages of `failingIds` answer `failingStatus`; `siteSettings` are more
// lines of the [Site] section.
class FaultSiteRunTest : public RunTest {
 protected:
  void ServeHokkaido(int facilities, bool withTotal, const std::string& facilityText,
                     const std::set<std::string>& failingIds = {}, int failingStatus = 503,
                     const std::string& siteSettings = {}) {
    std::vector<std::string> ids;
    // Facility IDs run from 10001 upward, one per facility, and each facility page sits at
    // /h/<id>/<id>_std.html.
    for (int k = 1; k <= facilities; ++k) ids.push_back(std::to_string(10000 + k));
    std::string page = ResultPage(faultSite_.Host(), facilities, ids);
    // Removes the total line, from "<span" through the end of the first "</span>\n"; the eight
    // characters of that marker are added to its position.
    if (!withTotal) page.erase(page.find("<span"), page.find("</span>\n") + 8 - page.find("<span"));
    faultSite_.Serve("/ds/yado/hokkaido/p1", page);
    for (const std::string& id : ids) {
      const std::string path = "/h/" + id + "/" + id + "_std.html";
      // Failing pages answer the given status with a small body, and the others get a facility
      // page with the given text.
      if (failingIds.contains(id)) {
        faultSite_.Serve(path, "<html><body>Unavailable</body></html>\n", failingStatus);
      } else {
        faultSite_.Serve(path, FacilityPage(facilityText));
      }
    }
    faultSite_.Start();
    const std::string caFile = (DbFolder() + QStringLiteral("/fault-ca.pem")).toStdString();
    ASSERT_TRUE(faultSite_.Cert().WriteCertPem(caFile));
    const std::string host = faultSite_.Host();
    // All three hosts point at the fault site, its certificate is the CaFile, and the extra
    // settings come last.
    WriteIni(QByteArray::fromStdString("[Site]\nSearchHost=" + host + "\nMainHost=" + host + "\nStaticHost=" + host +
                                       "\nDomain=fault.test\nCaFile=" + caFile + "\n" + siteSettings));
  }

  TFaultSite faultSite_;
};

// A file-size limit stands in for a full disk: writes past it fail with
// EFBIG, as they fail with ENOSPC on a full one. Set only while the run goes.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes) {
    // SIGXFSZ must be ignored because its default action ends the process when a write passes the
    // limit; once ignored, the write fails instead.
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can raise
    // the soft limit back.
    const rlimit limited{bytes, saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  // Restores the saved limits when the scope ends.
  ~TFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

TEST_F(FaultSiteRunTest, AWriteFailureEndsTheRunWithTheOutputFileMessage) {
  std::string longText;
  // 300 wide characters per facility make each row large, so a 2000-byte file fills within the
  // first few facilities.
  for (int k = 0; k < 300; ++k) longText += "あ";
  ServeHokkaido(6, true, longText);
  OpenWindow();
  W().clstArea->SetChecked(0, true);
  {
    // The limit is lifted once the run is idle, before the checks read the file.
    const TFileSizeLimit limit(2000);
    StartRun(QStringLiteral("limited.csv"));
    ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
  }
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  // The row count is -1 because how many rows were written before the failure depends on row
  // sizes.
  ExpectSummaryAfter(dialogs_.shown[0].text,
                     msg::OutputWriteFailed + QStringLiteral("\n（ファイルが大きすぎます）\n") + msg::OutputRowsKept, -1);
  EXPECT_EQ(dialogs_.shown[0].caption, QStringLiteral("エラー"));
  EXPECT_TRUE(desktop_.opened.empty());
  EXPECT_EQ(faultSite_.Requests("/h/10006/10006_std.html"), 0) << "the run ends at the failed write";
  ExpectIdleInPrefectureMode();
}

// The bar as drawn: how many pixels of its middle row differ from the empty
// groove's colour at the right end of the first picture.
int DrawnFill(const QImage& bar, QRgb groove) {
  // Counts the middle-row pixels that differ from the groove colour.
  int filled = 0;
  for (int x = 0; x < bar.width(); ++x) filled += bar.pixel(x, bar.height() / 2) != groove ? 1 : 0;
  return filled;
}

TEST_F(FaultSiteRunTest, TheBarMovesFacilityByFacilityWithinOnePrefecture) {
  constexpr int Facilities = 6;
  ServeHokkaido(Facilities, true, "宿");
  OpenWindow();
  W().clstArea->SetChecked(0, true);
  // The window pictured at each step of its bar, which the taskbar follows.
  std::vector<std::pair<int, QImage>> steps;
  // Runs on every taskbar value and records the bar value together with a picture of the bar's
  // rectangle from the window.
  taskbar_.onValue = [&] {
    const QRect bar(W().prgBar->pos(), W().prgBar->size());
    steps.emplace_back(W().prgBar->value(), W().grab(bar).toImage());
  };
  StartRun(QStringLiteral("moving.csv"));
  ASSERT_TRUE(WaitUntil([&] { return Idle(); }));

  ASSERT_EQ(steps.size(), static_cast<std::size_t>(Facilities)) << "one step per facility of the one target";
  const QImage& first = steps.front().second;
  // The groove colour is sampled near the right end of the first picture, which is still empty
  // after one facility of six.
  const QRgb groove = first.pixel(first.width() - 3, first.height() / 2);
  int previousFill = -1;
  for (int k = 0; k < Facilities; ++k) {
    SCOPED_TRACE(k + 1);
    // Each step must be the bar value for target 1 after k + 1 of the six facilities.
    EXPECT_EQ(steps[k].first, ProgressValue(1, k + 1, Facilities));
    const int fill = DrawnFill(steps[k].second, groove);
    EXPECT_GT(fill, previousFill) << "the drawn bar grows with every facility";
    previousFill = fill;
  }
  // Different facility counts must give different pictures.
  EXPECT_NE(steps[1].second, steps[4].second);
}

TEST_F(FaultSiteRunTest, FacilitiesSkippedOnAFailedFetchAreCountedAndListedBesideTheFile) {
  // Facility 10001 fails with the default 503, so two rows are written and one facility is
  // skipped.
  ServeHokkaido(3, true, "宿", {"10001"});
  OpenWindow();
  W().clstArea->SetChecked(0, true);
  StartRun(QStringLiteral("skipped.csv"));
  ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  // Incomplete, said first, with what is missing and how to fetch it.
  ExpectSummaryAfter(dialogs_.shown[0].text,
                     QStringLiteral("一部の施設を取得できませんでした。\n・北海道: 施設 1件を取得できませんでした\n") +
                         msg::IncompleteRetry + QStringLiteral("\n") + msg::OpenSavedQuestion,
                     2, 1);
  EXPECT_EQ(dialogs_.shown[0].caption, msg::CaptionFinished);
  EXPECT_TRUE(dialogs_.shown[0].text.contains(QStringLiteral("取得に失敗して飛ばした施設: 1件（一覧: skipped.csv.skipped.txt）")))
      << dialogs_.shown[0].text.toStdString();
  // Three pages were fetched: the result page and the two facilities that answered.
  EXPECT_TRUE(dialogs_.shown[0].text.contains(QStringLiteral("取得したページ: 3ページ"))) << "the result page and two facilities";
  const QString log = ReadAll(W().saveFileName + QStringLiteral(".skipped.txt"));
  EXPECT_TRUE(log.startsWith(QStringLiteral("施設\thttps://"))) << log.toStdString();
  EXPECT_TRUE(log.endsWith(QStringLiteral("/h/10001/10001_std.html\t") + QString::fromStdString(faultSite_.Host()) +
                           QStringLiteral(": HTTP 503\n")))
      << log.toStdString();
  // The journal remains because a facility is still missing. The skipped list holds exactly one
  // tab-separated line: kind, URL, then host and status.
  EXPECT_TRUE(QFileInfo::exists(W().saveFileName + QStringLiteral(".stayfetch-run"))) << "the journal stays while a facility is missing";
  EXPECT_EQ(log.count(QLatin1Char('\n')), 1);
}

TEST_F(FaultSiteRunTest, AHostThatKeepsFailingStopsTheRunWithItsCauseAndTheWayToContinue) {
  // With HostFailureLimit=2, the two failing facilities in a row stop the run, and the third
  // facility is never requested.
  ServeHokkaido(3, true, "宿", {"10001", "10002"}, 500, "HostFailureLimit=2\n");
  OpenWindow();
  W().clstArea->SetChecked(0, true);
  StartRun(QStringLiteral("down.csv"));
  ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_TRUE(dialogs_.shown[0].text.startsWith(
      QString::fromUtf8(IncompleteText) + QStringLiteral("\n取得を打ち切りました (同じホストへの取得が 2 回続けて失敗しました。") +
      QString::fromStdString(faultSite_.Host()) + QStringLiteral(": HTTP 500)")))
      << dialogs_.shown[0].text.toStdString();
  EXPECT_TRUE(dialogs_.shown[0].text.contains(msg::IncompleteRetry)) << dialogs_.shown[0].text.toStdString();
  EXPECT_EQ(faultSite_.Requests("/h/10003/10003_std.html"), 0);
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(JournalFileName(W().saveFileName.toStdString()))));
  ExpectIdleInPrefectureMode();
}

TEST_F(FaultSiteRunTest, APageLayoutThatNoLongerFitsIsSaidInTheFinalNotice) {
  // Without the total line on the result page, the run writes no row and reports a changed layout
  // under the error caption.
  ServeHokkaido(2, false, "宿");
  OpenWindow();
  W().clstArea->SetChecked(0, true);
  StartRun(QStringLiteral("drift.csv"));
  ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  // No row and pages unlike the expected ones: the layout is said first, not "nothing found".
  ExpectSummaryAfter(dialogs_.shown[0].text, QString::fromUtf8(LayoutChangedText), 0);
  // The error caption, not the nothing-found one, marks the layout problem.
  EXPECT_EQ(dialogs_.shown[0].caption, msg::CaptionError);
  ExpectIdleInPrefectureMode();
}

}  // namespace
}  // namespace stf::test

namespace stf::test {
namespace {

// Hokkaido is served; Aomori's result page is not there (404): the run ends
// incomplete, the notice names what is missing first, and the journal stays
// for the next 取得 on the same file.
TEST_F(FaultSiteRunTest, AResultPageThatFailsMakesTheRunIncompleteInTheNotice) {
  // Only Hokkaido's pages exist, and the second prefecture's result page gets 404. The summary
  // counts one cut result page and no skipped facility.
  ServeHokkaido(2, true, "宿");
  OpenWindow();
  W().clstArea->SetChecked(0, true);
  W().clstArea->SetChecked(1, true);
  StartRun(QStringLiteral("part.csv"));
  ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  ExpectSummaryAfter(dialogs_.shown[0].text,
                     QStringLiteral("一部の施設を取得できませんでした。\n・青森県: 検索結果の1ページ目から先を読めませんでした (") +
                         QString::fromStdString(faultSite_.Host()) + QStringLiteral(": HTTP 404)\n") + msg::IncompleteRetry + QStringLiteral("\n") + msg::OpenSavedQuestion,
                     2, 0, 1);
  EXPECT_TRUE(dialogs_.shown[0].question);
  EXPECT_TRUE(QFileInfo::exists(W().saveFileName + QStringLiteral(".stayfetch-run")));
  EXPECT_TRUE(ReadAll(W().saveFileName + QStringLiteral(".skipped.txt"))
                  .startsWith(QStringLiteral("検索結果ページ\thttps://")));
  ExpectIdleInPrefectureMode();
}

TEST_F(RunTest, AnEarlierFileSurvivesARunThatWritesNoRow) {
  WriteIni(UnreachableSite);
  OpenWindow();
  W().clstArea->SetChecked(0, true);
  WriteAll(OutFolder() + QStringLiteral("/yesterday.csv"), "yesterday's rows");
  // The yes replaces the earlier file, but the unreachable site means no row is written, so the
  // earlier file stays as it was and no journal is made.
  dialogs_.answers = {true};  // replace it
  StartRun(QStringLiteral("yesterday.csv"));
  ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
  ASSERT_EQ(dialogs_.shown.size(), 2u);
  EXPECT_TRUE(dialogs_.shown[1].text.startsWith(msg::SiteUnreachable + QStringLiteral("\n原因: 127.0.0.1:1: 接続拒否\n") +
                                                QString::fromUtf8(EarlierFileKeptText)))
      << dialogs_.shown[1].text.toStdString();
  EXPECT_EQ(ReadAll(W().saveFileName), QStringLiteral("yesterday's rows"));
  EXPECT_FALSE(QFileInfo::exists(W().saveFileName + QStringLiteral(".stayfetch-run")));
}

// The settings file chosen through a link, and a file another run holds,
// are refused before anything is written.
TEST_F(RunTest, TheProgramsOwnFilesAndAFileInUseByAnotherRunAreRefused) {
  WriteIni(UnreachableSite);
  OpenWindow();
  W().clstArea->SetChecked(0, true);
  const QByteArray settings = ReadAll(IniFile()).toUtf8();
  // A link named like a CSV file points at the settings file. It is refused as the same file,
  // nothing starts, and the settings stay unchanged.
  ASSERT_TRUE(QFile::link(IniFile(), OutFolder() + QStringLiteral("/settings.csv")));
  dialogs_.saveAnswer = OutFolder() + QStringLiteral("/settings.csv");
  W().btnAction->click();
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_TRUE(dialogs_.shown[0].text.contains(QStringLiteral("は設定ファイルと同じファイルです")))
      << dialogs_.shown[0].text.toStdString();
  EXPECT_EQ(W().myThread, nullptr);
  EXPECT_EQ(ReadAll(IniFile()).toUtf8(), settings);

  dialogs_.shown.clear();
  // The output lock is held as another run would hold it. The overwrite is answered yes, then the
  // run refuses the busy file and leaves its content untouched.
  TOutputLock otherRun;
  ASSERT_EQ(otherRun.Acquire((OutFolder() + QStringLiteral("/busy.csv")).toStdString()), TOutputLockResult::Held);
  WriteAll(OutFolder() + QStringLiteral("/busy.csv"), "the other run's rows");
  dialogs_.answers = {true};  // replace it
  StartRun(QStringLiteral("busy.csv"));
  ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
  ASSERT_EQ(dialogs_.shown.size(), 2u);
  EXPECT_EQ(dialogs_.shown[1].text, msg::OutputBusy);
  EXPECT_TRUE(dialogs_.shown[1].warning);
  EXPECT_EQ(ReadAll(OutFolder() + QStringLiteral("/busy.csv")), QStringLiteral("the other run's rows"));
  ExpectIdleInPrefectureMode();
}

}  // namespace
}  // namespace stf::test

namespace stf::test {
namespace {

// The sample site misbehaving for the first prefecture whose listing spans
// two result pages: the window's final notice says the run's outcome first.
TEST_F(RunTest, ShortListingsAndRenamedHeadingsAreSaidFirstInTheFinalNotice) {
  std::vector<std::string> keys;
  {
    TAreaDb db(DbFile().toStdString());
    ASSERT_TRUE(db.PrefectureKeys(keys));
  }
  int index = 0;
  while (index < static_cast<int>(keys.size()) && sample::ListingOf(keys[index] + "/p").total < 12) ++index;
  // The search stops at the first prefecture whose sample listing totals at least 12, which the
  // comment above says spans two result pages.
  ASSERT_LT(index, static_cast<int>(keys.size()));
  const int total = sample::ListingOf(keys[index] + "/p").total;
  OpenWindow();
  const QString name = W().clstArea->ItemText(index);
  const struct {
    const char* what;
    sample::TSiteFaults faults;
    QString first;
  } cases[] = {
      {"page-number-ignored", {.ignoredPageNumbers = true},
       QStringLiteral("一部の施設を取得できませんでした。\n・%1: 件数が一覧の総数に足りません (10/%2)\n")
           .arg(name, QString::number(total))},
      {"headings-renamed", {.renamedEntryHeadings = true}, QString::fromUtf8(LayoutChangedText)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs_.shown.clear();
    if (site_) site_->Stop();
    // Each case gets a fresh site with its faults on new ports, so the [Site] section is rewritten
    // each time.
    site_ = std::make_unique<sample::TSampleSite>("stayfetch.test", c.faults);
    ASSERT_TRUE(site_->Start(0, 0));
    const std::string caFile = (DbFolder() + QStringLiteral("/site-ca.pem")).toStdString();
    ASSERT_TRUE(site_->Certificate().WriteCertPem(caFile));
    WriteIni(QByteArray::fromStdString(site_->SiteSection(caFile)));
    W().clstArea->SetChecked(index, true);
    StartRun(QString::fromUtf8(c.what) + QStringLiteral(".csv"));
    ASSERT_TRUE(WaitUntil([&] { return Idle(); }));
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_TRUE(dialogs_.shown[0].text.startsWith(c.first)) << dialogs_.shown[0].text.toStdString();
    // Neither fault may be reported as nothing found or as a complete run, and the journal must
    // stay.
    EXPECT_FALSE(dialogs_.shown[0].text.contains(msg::NoDataFound));
    EXPECT_FALSE(dialogs_.shown[0].text.contains(QStringLiteral("情報の取得が完了しました")));
    EXPECT_TRUE(QFileInfo::exists(W().saveFileName + QStringLiteral(".stayfetch-run")));
  }
}

}  // namespace
}  // namespace stf::test
