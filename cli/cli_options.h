#pragma once
// The command line of stayfetch-cli.
#include <optional>
#include <string>
#include <vector>

#include "crawl/output_encoding.h"
#include "crawl/site_config.h"

namespace stf::cli {

// A target as given: a ready "display name,site path" line, a prefecture
// name, or a prefecture name and one of its detail areas.
struct TTargetArgument {
  enum class TKind { Line, Prefecture, DetailArea } kind = TKind::Line;
  std::string text;        // the line, or the prefecture name
  std::string detailName;  // DetailArea only
};

struct TCliOptions {
  std::string outputFile;
  std::string iniFile;   // empty: the settings file of the layout (file_layout/program_files.h)
  std::string dbFile;    // empty: the area database of the layout
  std::string pageFile;  // empty: a private page file per run
  std::vector<TTargetArgument> targets;
  TOutputEncoding encoding = TOutputEncoding::Cp932;
  // Replaces the Pacing of the settings file's [Site] section.
  std::optional<TPacing> pacing;
  // Continue the interrupted run whose journal is beside the output file.
  bool resume = false;
  bool showHelp = false;
  bool showVersion = false;
  // Only errors and the summary on standard error, no progress or notes.
  bool quiet = false;
  // Print the prefectures, or with a name one prefecture's detail areas.
  bool listAreas = false;
  std::string listAreasPrefecture;
  // Rebuild the area database's detail areas instead of collecting (cli_refresh.h).
  bool refreshAreas = false;
  // Compare two earlier outputs into outputFile instead of collecting (cli_compare.h).
  bool compare = false;
  std::string compareOldFile;
  std::string compareNewFile;
};

// False with a message for the user when the arguments make no run.
bool ParseCliArguments(const std::vector<std::string>& args, TCliOptions& options, std::string& errorText);

// The --help text, at most 80 columns wide.
std::string UsageText();

}  // namespace stf::cli
