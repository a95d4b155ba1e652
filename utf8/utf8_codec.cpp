/*
 * Decodes and encodes single UTF-8 characters. DecodeUtf8Char validates strictly and reports how
 * many bytes to skip, BeginsUtf8Char tests for a lead byte, and AppendUtf8 writes the shortest
 * encoding.
 */
#include "utf8/utf8_codec.h"

namespace utf8 {

bool BeginsUtf8Char(unsigned char byte) {
  return byte < 0x80 || (byte & 0xE0) == 0xC0 || (byte & 0xF0) == 0xE0 || (byte & 0xF8) == 0xF0;
}

// The caller must keep i below text.size(), since text[i] is read unchecked.
bool DecodeUtf8Char(std::string_view text, std::size_t i, char32_t& cp, std::size_t& length) {
  const auto lead = static_cast<unsigned char>(text[i]);
  length = 1;
  if (lead < 0x80) {
    cp = lead;
    return true;
  }
  std::size_t extra;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1; cp = lead & 0x1F; minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2; cp = lead & 0x0F; minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3; cp = lead & 0x07; minimum = 0x10000;
  } else {
    // A stray continuation byte or a 0xF8+ byte still swallows up to three following continuation
    // bytes, so length spans the whole broken run.
    extra = 0; cp = 0; minimum = 0;
  }
  std::size_t present = 0;
  // Stops early at a non-continuation byte or at the end of text, so a truncated sequence gets
  // length equal to the bytes actually present.
  while (present < (extra == 0 ? 3 : extra) && i + 1 + present < text.size() &&
         (static_cast<unsigned char>(text[i + 1 + present]) & 0xC0) == 0x80) {
    cp = (cp << 6) | (static_cast<unsigned char>(text[i + 1 + present]) & 0x3F);
    ++present;
  }
  length = 1 + present;
  if (extra == 0 || present != extra) return false;
  // For example, C0 80 decodes to 0, below the minimum of 0x80, so the overlong form fails with
  // length 2.
  return cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // For example, U+00E9 gives 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9.
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace utf8
