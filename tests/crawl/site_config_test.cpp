// Reading section [Site] of the settings file, as QSettings leaves it.
#include <gtest/gtest.h>

#include <fstream>

#include "crawl/site_config.h"
#include "tests/crawl/crawl_test_support.h"

namespace stf {
namespace {

class SiteConfigTest : public ::testing::Test {
 protected:
  // This gives a relative CaFile=db/ca.pem an existing file to point at. The file holds only a
  // first PEM line.
  void SetUp() override { std::ofstream(dir_.File("db/ca.pem")) << "-----BEGIN CERTIFICATE-----\n"; }
  // The text is written in binary so its CR LF ends reach the reader unchanged. dir_.File("") is
  // the folder that relative CaFile paths are resolved against, which the caFile expectation below
  // shows.
  bool ReadText(const std::string& text) {
    std::ofstream(dir_.File("db/stf.ini"), std::ios::binary) << text;
    return ReadSiteConfig(dir_.File("db/stf.ini"), dir_.File(""), config_, error_);
  }
  test::TTempDir dir_;
  TSiteConfig config_;
  std::string error_;
};

TEST_F(SiteConfigTest, ReadsTheSiteSectionBesideTheWindowsSection) {
  // Keys in [Config] and [Other] are ignored, as is the ";" line. Spaces around "=" are trimmed,
  // key names match in any case (mainhost), and surrounding double quotes are dropped.
  ASSERT_TRUE(ReadText(
      "[Config]\r\nSelArea=1\r\nSearchHost=wrong\r\n\r\n[Site]\r\n; the lodging site\r\nSearchHost = 127.0.0.1:8443\r\n"
      "mainhost=www.example.jp\r\nStaticHost=\"static.example.jp\"\r\nDomain=example.jp\r\nCaFile=db/ca.pem\r\n"
      "[Other]\r\nDomain=else\r\n"))
      << error_;
  EXPECT_EQ(config_.searchHost, "127.0.0.1:8443");
  EXPECT_EQ(config_.mainHost, "www.example.jp");
  EXPECT_EQ(config_.staticHost, "static.example.jp");
  EXPECT_EQ(config_.domain, "example.jp");
  EXPECT_EQ(config_.caFile, dir_.File("db/ca.pem"));
  // With no such keys, the timeout is 120 seconds, the host failure limit is 5 and pacing is Run.
  EXPECT_EQ(config_.requestTimeout, std::chrono::seconds(120));
  EXPECT_EQ(config_.hostFailureLimit, 5);
  EXPECT_EQ(config_.pacing, TPacing::Run) << "one request at a time unless asked otherwise";
}

TEST_F(SiteConfigTest, PacingIsRunOrPerHost) {
  const std::string site = "[Site]\nSearchHost=a\nMainHost=b\nStaticHost=c\nDomain=d\n";
  // Pacing also matches in any key case and with a quoted value.
  ASSERT_TRUE(ReadText(site + "Pacing=per-host\n"));
  EXPECT_EQ(config_.pacing, TPacing::PerHost);
  ASSERT_TRUE(ReadText(site + "pacing=\"run\"\n"));
  EXPECT_EQ(config_.pacing, TPacing::Run);
}

TEST_F(SiteConfigTest, CaFileIsOptionalAndMayBeAbsolute) {
  // An absolute CaFile is kept as written. With no CaFile the field is empty.
  ASSERT_TRUE(ReadText("[Site]\nSearchHost=a\nMainHost=b\nStaticHost=c\nDomain=d\nCaFile=" + dir_.File("db/ca.pem") + "\n"));
  EXPECT_EQ(config_.caFile, dir_.File("db/ca.pem"));
  ASSERT_TRUE(ReadText("[Site]\nSearchHost=a\nMainHost=b\nStaticHost=c\nDomain=d\n"));
  EXPECT_EQ(config_.caFile, "");
}

TEST_F(SiteConfigTest, AMissingOrMalformedSettingIsNamedInTheMessage) {
  // A missing key is named in the message.
  EXPECT_FALSE(ReadText("[Site]\nSearchHost=a\nMainHost=b\nDomain=d\n"));
  EXPECT_NE(error_.find("StaticHost"), std::string::npos);
  EXPECT_NE(error_.find("設定がありません"), std::string::npos);
  // The keys are only under [Config], so [Site] counts as absent and the message names SearchHost.
  EXPECT_FALSE(ReadText("[Config]\nSearchHost=a\nMainHost=b\nStaticHost=c\nDomain=d\n"));
  EXPECT_NE(error_.find("SearchHost"), std::string::npos);
  // A host value with a slash is refused.
  EXPECT_FALSE(ReadText("[Site]\nSearchHost=a/evil\nMainHost=b\nStaticHost=c\nDomain=d\n"));
  EXPECT_NE(error_.find("正しくありません"), std::string::npos);
  // An unreadable CaFile fails the read itself. The message carries the path resolved against the
  // base folder.
  EXPECT_FALSE(ReadText("[Site]\nSearchHost=a\nMainHost=b\nStaticHost=c\nDomain=d\nCaFile=db/none.pem\n"));
  EXPECT_NE(error_.find("CaFile に指定された証明書ファイル " + dir_.File("db/none.pem") + " を読み込めません"),
            std::string::npos) << "before any request, like a missing key";
  // A zero timeout and a non-numeric limit both get the same "1 以上の整数" message.
  for (const char* setting : {"RequestTimeout=0", "HostFailureLimit=x"}) {
    EXPECT_FALSE(ReadText(std::string("[Site]\nSearchHost=a\nMainHost=b\nStaticHost=c\nDomain=d\n") + setting + "\n"));
    EXPECT_NE(error_.find("1 以上の整数"), std::string::npos) << setting;
  }
  ASSERT_TRUE(ReadText("[Site]\nSearchHost=a\nMainHost=b\nStaticHost=c\nDomain=d\nRequestTimeout=30\nHostFailureLimit=2\n"));
  EXPECT_EQ(config_.requestTimeout, std::chrono::seconds(30));
  EXPECT_EQ(config_.hostFailureLimit, 2);
  EXPECT_FALSE(ReadText("[Site]\nSearchHost=a\nMainHost=b\nStaticHost=c\nDomain=d\nPacing=fast\n"));
  EXPECT_NE(error_.find("Pacing には run か per-host を指定してください"), std::string::npos);
  // A settings file that does not exist fails with its own message.
  EXPECT_FALSE(ReadSiteConfig(dir_.File("db/none.ini"), "/", config_, error_));
  EXPECT_NE(error_.find("読み込めませんでした"), std::string::npos);
}

}  // namespace
}  // namespace stf
