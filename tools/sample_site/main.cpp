// stayfetch-sample-site: serves the sample lodging site on 127.0.0.1 until
// it receives SIGINT or SIGTERM.
//
//   stayfetch-sample-site [--https-port N] [--static-port N] [--http-port N] [--cert-out FILE]
//                         [--site-ini FILE] [--domain NAME]
//                         [--overstated-total N] [--past-last-page clamp|error]
//                         [--unavailable-every N] [--review-quote fullwidth]
//                         [--slow-scripts-ms N] [--unavailable-result-page PATH]...
//                         [--page-numbers ignored] [--entry-heading h3] [--map-pages maintenance]
//                         [--latency-ms N]
//
// The options from --overstated-total on make the site misbehave as real sites do (TSiteFaults in
// site_pages.h): a total that counts more facilities than the pages list,
// pages past the last one answered with the last page again or with a 404
// error page, facility pages whose id is a multiple of N answered with 503,
// a full-width quotation mark after the review link's "=", slow scripts,
// result pages answered with 503, page numbers ignored, entry headings
// renamed to <h3>, map pages that show a maintenance notice. --latency-ms
// answers every request N ms late, as a site far away does.
//
// Port 0 (the default) takes any free port. Once listening it prints
//   https_port=<n>
//   static_port=<n>
//   http_port=<n>
// on standard output. --cert-out writes the certificate a client must trust
// (PEM); --site-ini writes the [Site] section into that settings file,
// keeping every other section, with CaFile pointing at the --cert-out file.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "tools/sample_site/sample_site.h"

namespace {

constexpr const char* UsageText =
    "usage: stayfetch-sample-site [options]\n"
    "Serves the sample lodging site on 127.0.0.1 until SIGINT or SIGTERM, and\n"
    "prints https_port=N and http_port=N once it listens.\n"
    "\n"
    "  --https-port N             port of the search host (0: any free)\n"
    "  --static-port N            port of the static host, the scripts (0: any free)\n"
    "  --http-port N              port of the main host's map pages (0: any free)\n"
    "  --cert-out FILE            write the certificate clients must trust (PEM)\n"
    "  --site-ini FILE            write the [Site] section into FILE, keeping the\n"
    "                             rest (needs --cert-out)\n"
    "  --domain NAME              the site's domain name (default stayfetch.test)\n"
    "  --latency-ms N             answer every request N ms late\n"
    "  -h, --help                 show this text\n"
    "\n"
    "Faults, as real sites show them (all off by default):\n"
    "  --overstated-total N       the total line counts N facilities too many\n"
    "  --past-last-page clamp|error\n"
    "                             pages past the last: the last page again, or a\n"
    "                             404 error page\n"
    "  --unavailable-every N      facility pages whose id is a multiple of N\n"
    "                             answer 503\n"
    "  --review-quote fullwidth   a full-width quotation mark after the review\n"
    "                             link's \"=\"\n"
    "  --slow-scripts-ms N        infection-measures scripts answer after N ms\n";

int Usage(const char* problem) {
  std::cerr << "stayfetch-sample-site: " << problem << "\n" << UsageText;
  return 2;
}

// Replaces the [Site] section of `iniFile` (or adds it), leaving the rest.
bool WriteSiteSection(const std::string& iniFile, const std::string& section) {
  std::ifstream in(iniFile, std::ios::binary);
  std::ostringstream kept;
  bool inSite = false;
  std::string line;
  while (in && std::getline(in, line)) {
    std::string bare = line;
    if (!bare.empty() && bare.back() == '\r') bare.pop_back();
    if (!bare.empty() && bare.front() == '[') inSite = bare == "[Site]";
    if (!inSite) kept << line << "\n";
  }
  in.close();
  std::string text = kept.str();
  if (!text.empty() && !text.ends_with("\n\n")) text += "\n";
  std::ofstream out(iniFile, std::ios::binary | std::ios::trunc);
  out << text << section;
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  int httpsPort = 0;
  int staticPort = 0;
  int httpPort = 0;
  std::string certOut;
  std::string siteIni;
  std::string domain = "stayfetch.test";
  stf::sample::TSiteFaults faults;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "-h" || option == "--help") {
      std::cout << UsageText;
      return 0;
    }
    if (i + 1 >= argc) return Usage(("missing value after " + option).c_str());
    const std::string value = argv[++i];
    try {
      if (option == "--https-port") {
        httpsPort = std::stoi(value);
      } else if (option == "--static-port") {
        staticPort = std::stoi(value);
      } else if (option == "--latency-ms") {
        faults.latency = std::chrono::milliseconds(std::stoi(value));
      } else if (option == "--http-port") {
        httpPort = std::stoi(value);
      } else if (option == "--cert-out") {
        certOut = value;
      } else if (option == "--site-ini") {
        siteIni = value;
      } else if (option == "--domain") {
        domain = value;
      } else if (option == "--overstated-total") {
        faults.overstatedTotal = std::stoi(value);
      } else if (option == "--past-last-page" && (value == "clamp" || value == "error")) {
        faults.clampedPageNumbers = value == "clamp";
        faults.errorPagesPastLastPage = value == "error";
      } else if (option == "--unavailable-every") {
        faults.unavailableFacilityModulus = static_cast<std::uint32_t>(std::stoul(value));
      } else if (option == "--review-quote" && value == "fullwidth") {
        faults.multiByteReviewQuote = true;
      } else if (option == "--slow-scripts-ms") {
        faults.slowScripts = std::chrono::milliseconds(std::stoi(value));
      } else if (option == "--unavailable-result-page") {
        faults.unavailableResultPaths.push_back(value);
      } else if (option == "--page-numbers" && value == "ignored") {
        faults.ignoredPageNumbers = true;
      } else if (option == "--entry-heading" && value == "h3") {
        faults.renamedEntryHeadings = true;
      } else if (option == "--map-pages" && value == "maintenance") {
        faults.maintenanceMapPages = true;
      } else {
        return Usage(("unknown option " + option).c_str());
      }
    } catch (const std::exception&) {
      return Usage(("not a number: " + value).c_str());
    }
  }
  if (!siteIni.empty() && certOut.empty()) return Usage("--site-ini needs --cert-out");

  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  stf::sample::TSampleSite site(domain, faults);
  if (!site.Start(httpsPort, httpPort, staticPort)) {
    std::cerr << "stayfetch-sample-site: cannot listen on the requested ports\n";
    return 1;
  }
  if (!certOut.empty() && !site.Certificate().WriteCertPem(certOut)) {
    std::cerr << "stayfetch-sample-site: cannot write " << certOut << "\n";
    return 1;
  }
  if (!siteIni.empty() && !WriteSiteSection(siteIni, site.SiteSection(std::filesystem::absolute(certOut)))) {
    std::cerr << "stayfetch-sample-site: cannot write " << siteIni << "\n";
    return 1;
  }
  std::cout << "https_port=" << site.HttpsPort() << "\nstatic_port=" << site.StaticPort()
            << "\nhttp_port=" << site.HttpPort() << std::endl;

  int received = 0;
  sigwait(&stopSignals, &received);
  site.Stop();
  return 0;
}
