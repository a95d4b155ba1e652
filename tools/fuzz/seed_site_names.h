#pragma once
// The site names the seed pages are made with. The facility target reads its
// input with the same domain, so that the seeds reach the facility-name line.
namespace stf::fuzz {

inline constexpr const char* SeedDomain = "stayfetch.test";
inline constexpr const char* SeedLinkHost = "127.0.0.1:8443";

}  // namespace stf::fuzz
