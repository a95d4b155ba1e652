#pragma once
// Turns the target arguments into the worker's target lines, using the area
// database for names.
#include <string>
#include <vector>

#include "cli/cli_options.h"

namespace stf::cli {

struct TResolvedTargets {
  std::vector<std::string> lines;           // "display name,site path"
  std::vector<std::string> prefectureNames;  // per line: shown before the detail area's name, or empty
  bool prefectureMode = true;
};

enum class TResolveError { None, BadUsage, Database };

// `dbFile` is opened only when a target names a prefecture or detail area.
TResolveError ResolveTargets(const std::vector<TTargetArgument>& targets, const std::string& dbFile,
                             TResolvedTargets& resolved, std::string& errorText);

}  // namespace stf::cli
