#pragma once
// One facility: thirty text fields (UTF-8 holding only characters code page
// 932 can represent) in the column order of the CSV file.
#include <array>
#include <string>
#include <string_view>

namespace stf {

constexpr std::size_t FacilityFieldCount = 30;
using FacilityRecord = std::array<std::string, FacilityFieldCount>;

// Positions of the fields the extraction fills by name. They index a
// FacilityRecord, so they are plain numbers in a namespace of their own
// rather than an enum class.
namespace FacilityField {
enum : std::size_t {
  Id = 0,
  Name = 1,
  Description = 2,
  Area = 3,
  PostalCode = 4,
  Address = 5,
  CancelPolicy = 20,
  NoShow = 21,
  Other = 23,
  InfectionMeasures = 24,
  LowestPrice = 25,
  Rating = 26,
  ReviewCount = 27,
  ReviewUrl = 28,
  DetailUrl = 29,
};
}  // namespace FacilityField

// The CSV header names, field 0 to 29.
extern const std::array<std::string_view, FacilityFieldCount> FacilityHeaderNames;

}  // namespace stf
