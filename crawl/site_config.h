#pragma once
// Where the lodging site lives. The hosts and the domain name are settings in
// section [Site] of stf.ini (file_layout/program_files.h; the window keeps its own section [Config] in
// the same file, written by QSettings in IniFormat):
//
//   [Site]
//   SearchHost=search.example.jp      ; HTTPS host of the search-result pages
//   MainHost=www.example.jp           ; plain HTTP host of the prefecture map pages
//   StaticHost=static.example.jp      ; HTTPS host of the infection-measures scripts
//   Domain=example.jp                 ; domain the facility name links carry
//   CaFile=db/site-ca.pem             ; optional: extra CA certificate file
//   RequestTimeout=120                ; optional: seconds one request may take in all
//   HostFailureLimit=5                ; optional: failed fetches in a row that stop the run
//   Pacing=run                        ; optional: run (the default) or per-host
//
// A host may carry a port ("127.0.0.1:8443"). CaFile, when given, is taken
// relative to the base folder (the program folder, or the settings folder of
// the per-user layout) unless it is absolute; the certificates in
// it are then the only ones trusted (verification is never switched off).
// A CaFile that cannot be read is reported here, before any request: every
// request would otherwise fail as if the site's certificate were bad.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace stf {

// How the pause after each request spaces a run's requests.
enum class TPacing {
  // One request at a time, each followed by the pause, whatever its host.
  Run,
  // Each host has at most one request in flight and the pause after each of
  // its own requests; requests to different hosts overlap.
  PerHost,
};

// "run" or "per-host", as the setting and the command line write them.
std::optional<TPacing> ParsePacing(std::string_view name);

struct TSiteConfig {
  std::string searchHost;
  std::string mainHost;
  std::string staticHost;
  std::string domain;
  std::string caFile;  // full path, or empty for the system's certificates
  // A request that takes longer in all is a failed fetch (タイムアウト).
  std::chrono::seconds requestTimeout{120};
  // This many failed fetches in a row to one host stop the run: the host
  // is down, and going on would only cost the time of every retry.
  int hostFailureLimit = 5;
  TPacing pacing = TPacing::Run;
};

// Reads section [Site] of `iniFile`. Every key but CaFile is required. On
// failure returns false and sets `errorText` to a message for the user.
// Other sections, comments and QSettings quoting/escapes are understood.
bool ReadSiteConfig(const std::string& iniFile, const std::string& baseFolder, TSiteConfig& config,
                    std::string& errorText);

// The hosts whose pages a run's rows come from, as one text ("<SearchHost>
// <StaticHost> <Domain>"): a run continues only on the same site.
std::string SiteIdentity(const TSiteConfig& config);

}  // namespace stf
