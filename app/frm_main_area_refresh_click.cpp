// The hidden maintenance button btnUpdateArea: rebuilds the detail-area table
// from the site's prefecture map pages (area_refresh/area_refresh.h). It runs on
// this window's thread; the window handles its events between prefectures.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QRadioButton>

#include <algorithm>
#include <vector>

#include "app/check_list_box.h"
#include "app/dialogs.h"
#include "app/frm_main.h"
#include "app/messages.h"
#include "area_refresh/area_refresh.h"
#include "crawl/private_page_file.h"
#include "crawl/site_config.h"

namespace stf {

void TFrmMain::btnUpdateAreaClick() {
  // A crawl run reads the table through BuildTargets; the two never overlap.
  if (myThread || refreshing_ || !dbFileFound) return;
  TSiteConfig site;
  std::string errorText;
  if (!ReadSiteConfig(env_.files.settingsFile, env_.files.baseFolder, site, errorText)) {
    env_.dialogs->Warning(this, QString::fromStdString(errorText), msg::CaptionError);
    return;
  }
  const TPrivatePageFile pageFile;
  TAreaRefreshEnv refreshEnv;
  refreshEnv.mainHost = site.mainHost;
  refreshEnv.pageFileName = pageFile.Name();
  refreshEnv.download = SiteDownload(site);
  refreshEnv.progress = [this](int done) {
    SetStatusText(QString::fromStdString(RefreshStatusText(done)));
    lblStatus->repaint();
    QCoreApplication::processEvents();
  };
  refreshEnv.subMapSelfLink = [this] {
    env_.dialogs->Notice(this, QString::fromUtf8(SubMapSelfLinkText), windowTitle());
  };

  // Every command of the window waits while the refresh runs: the events
  // handled between prefectures reach only a disabled window, and closing is
  // refused (closeEvent). Re-enabling the window gives each control back the
  // state it had.
  refreshing_ = true;
  setEnabled(false);
  TAreaRefresh refresh(*areaDb_, std::move(refreshEnv));
  const bool completed = refresh.Run();
  setEnabled(true);
  refreshing_ = false;
  if (!completed) {
    env_.dialogs->Warning(this, QString::fromStdString(refresh.ErrorText()), msg::CaptionError);
    return;
  }
  RefillDetailList();
  env_.dialogs->Notice(this, QString::fromUtf8(RefreshCompletedText), windowTitle());
}

// The detail list shown may hold names the new table no longer has, which
// would find no target. It is filled anew; the marks stay by position, the
// way the settings file restores them.
void TFrmMain::RefillDetailList() {
  if (cmbArea->currentIndex() < 1) return;
  std::vector<bool> marks;
  for (int i = 0; i < clstDetail->Count(); ++i) marks.push_back(clstDetail->Checked(i));
  FillDetailList();
  const int kept = std::min(clstDetail->Count(), static_cast<int>(marks.size()));
  for (int i = 0; i < kept; ++i) clstDetail->SetChecked(i, marks[static_cast<std::size_t>(i)]);
  if (clstDetail->Count() == 0) {
    chkDetail->setChecked(false);
    chkDetail->setEnabled(false);
    return;
  }
  clstDetailClickCheck();
  chkDetail->setEnabled(rdSelArea2->isChecked());
}

}  // namespace stf
