/*
 * Reads the [Site] section of an INI file into a TSiteConfig. A line scanner first collects that
 * section's keys under upper-cased names, with any QSettings quoting removed. ReadSiteConfig then
 * checks the four required hosts, resolves and probes the optional CA file, and applies defaults
 * and lower bounds to the timeout, the failure limit and the pacing. It stops at the first bad key
 * and puts a message in errorText; fields written before that point keep their new values.
 * SiteIdentity joins three of the hosts into one text.
 */
#include "crawl/site_config.h"

#include <array>
#include <filesystem>
#include <tuple>
#include <fstream>
#include <map>

#include "text/strings.h"

namespace stf {
namespace {

// QSettings writes a value inside double quotes when it holds characters
// such as "," ";" "=" or surrounding spaces, with "\" escapes inside.
std::string UnquoteIniValue(std::string_view raw) {
  const std::string value = Trim(raw);
  if (value.size() < 2 || value.front() != '"' || value.back() != '"') return value;
  std::string result;
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    // A backslash makes the next character literal, with no translation: "a\"b" gives a"b. A
    // backslash just before the closing quote is kept as it is.
    if (value[i] == '\\' && i + 2 < value.size()) ++i;
    result += value[i];
  }
  return result;
}

// Keys of section [Site], names compared without regard to case as the
// system's own INI functions do.
std::map<std::string, std::string> ReadSiteSection(std::ifstream& in) {
  std::map<std::string, std::string> keys;
  bool inSite = false;
  std::string line;
  while (std::getline(in, line)) {
    const std::string text = Trim(line);
    if (text.empty() || text[0] == ';' || text[0] == '#') continue;
    if (text.front() == '[' && text.back() == ']') {
      // Any other section header switches capture off, so only keys under [Site] are collected.
      inSite = UpperCaseLatin(Trim(std::string_view(text).substr(1, text.size() - 2))) == "SITE";
      continue;
    }
    const std::size_t equals = text.find('=');
    if (!inSite || equals == std::string::npos) continue;
    // Map assignment means a repeated key, or a second [Site] section, keeps the last value. The
    // value may itself contain '=' because only the first one splits.
    keys[UpperCaseLatin(Trim(std::string_view(text).substr(0, equals)))] =
        UnquoteIniValue(std::string_view(text).substr(equals + 1));
  }
  return keys;
}

bool IsPlainHost(const std::string& host) {
  for (const char c : host) {
    // Refuses control characters, spaces and URL delimiters, so a host cannot carry a path, query
    // or user part. ':' for a port passes, as does any byte of 0x80 or above.
    if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '?' || c == '#' || c == '@' || c == '\\') return false;
  }
  return true;
}

bool IsReadableFile(const std::string& fileName) {
  std::error_code error;
  // On an error, is_regular_file reports false and sets `error`; nothing is thrown.
  if (!std::filesystem::is_regular_file(fileName, error)) return false;
  return std::ifstream(fileName, std::ios::binary).good();
}

}  // namespace

std::optional<TPacing> ParsePacing(std::string_view name) {
  if (name == "run") return TPacing::Run;
  if (name == "per-host") return TPacing::PerHost;
  return std::nullopt;
}

bool ReadSiteConfig(const std::string& iniFile, const std::string& baseFolder, TSiteConfig& config,
                    std::string& errorText) {
  std::ifstream in(iniFile, std::ios::binary);
  if (!in) {
    errorText = "設定ファイル " + iniFile + " を読み込めませんでした。";
    return false;
  }
  const std::map<std::string, std::string> keys = ReadSiteSection(in);
  int requestSeconds = 0;
  const std::array<std::pair<const char*, std::string*>, 4> required = {{
      {"SearchHost", &config.searchHost},
      {"MainHost", &config.mainHost},
      {"StaticHost", &config.staticHost},
      {"Domain", &config.domain},
  }};
  for (const auto& [name, field] : required) {
    const auto found = keys.find(UpperCaseLatin(name));
    if (found == keys.end() || found->second.empty()) {
      errorText = "設定ファイル " + iniFile + " の [Site] セクションに " + name + " の設定がありません。";
      return false;
    }
    if (!IsPlainHost(found->second)) {
      errorText = "設定ファイル " + iniFile + " の [Site] セクションの " + name + " が正しくありません。";
      return false;
    }
    *field = found->second;
  }
  config.caFile.clear();
  if (const auto ca = keys.find("CAFILE"); ca != keys.end() && !ca->second.empty()) {
    // The relative name is appended directly, so baseFolder must end with "/": "/opt/x/" +
    // "db/site-ca.pem".
    config.caFile = ca->second.front() == '/' ? ca->second : baseFolder + ca->second;
    if (!IsReadableFile(config.caFile)) {
      errorText = "設定ファイル " + iniFile + " の [Site] セクションの CaFile に指定された証明書ファイル " +
                  config.caFile + " を読み込めません。";
      return false;
    }
  }
  const std::array<std::tuple<const char*, int*, int>, 2> counts = {{
      {"RequestTimeout", &requestSeconds, 120},
      {"HostFailureLimit", &config.hostFailureLimit, 5},
  }};
  // Each count starts at its default, so an absent key or an empty value such as "RequestTimeout="
  // gives 120. This also means requestSeconds is always assigned before it is read.
  for (const auto& [name, field, fallback] : counts) {
    *field = fallback;
    const auto found = keys.find(UpperCaseLatin(name));
    if (found == keys.end() || found->second.empty()) continue;
    *field = StrToIntDef(found->second, 0);
    // Any value that StrToIntDef turns into a number below 1 is refused rather than replaced by
    // the default.
    if (*field < 1) {
      errorText = "設定ファイル " + iniFile + " の [Site] セクションの " + name + " は 1 以上の整数で指定してください。";
      return false;
    }
  }
  config.requestTimeout = std::chrono::seconds(requestSeconds);
  config.pacing = TPacing::Run;
  if (const auto pacing = keys.find("PACING"); pacing != keys.end() && !pacing->second.empty()) {
    // Unlike the key names, pacing values are compared exactly as written, so "Run" is refused.
    const std::optional<TPacing> parsed = ParsePacing(pacing->second);
    if (!parsed) {
      errorText = "設定ファイル " + iniFile + " の [Site] セクションの Pacing には run か per-host を指定してください。";
      return false;
    }
    config.pacing = *parsed;
  }
  return true;
}

std::string SiteIdentity(const TSiteConfig& config) {
  // MainHost, CaFile and the counts are not part of the identity.
  return config.searchHost + " " + config.staticHost + " " + config.domain;
}

}  // namespace stf
