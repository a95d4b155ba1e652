#pragma once
// One facility: thirty text fields (UTF-8 holding only characters code page
// 932 can represent) in the column order of the CSV file.
#include <array>
#include <string>
#include <string_view>

namespace stf {

constexpr std::size_t FacilityFieldCount = 30;
using FacilityRecord = std::array<std::string, FacilityFieldCount>;

// Field numbers used by name in the extraction.
enum TFacilityField : std::size_t {
  fdId = 0,
  fdName = 1,
  fdDescription = 2,
  fdArea = 3,
  fdPostalCode = 4,
  fdAddress = 5,
  fdCancelPolicy = 20,
  fdNoShow = 21,
  fdOther = 23,
  fdInfectionMeasures = 24,
  fdLowestPrice = 25,
  fdRating = 26,
  fdReviewCount = 27,
  fdReviewUrl = 28,
  fdDetailUrl = 29,
};

// The CSV header names, field 0 to 29.
extern const std::array<std::string_view, FacilityFieldCount> FacilityHeaderNames;

}  // namespace stf
