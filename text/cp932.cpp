#include "text/cp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "utf8/utf8_codec.h"

namespace stf {
namespace {

using utf8::AppendUtf8;
using utf8::DecodeUtf8Char;

// Decodes strictly; returns false on the first fault.
bool DecodeUtf8(std::string_view text, std::u32string& out) {
  out.clear();
  out.reserve(text.size());
  for (std::size_t i = 0, length = 0; i < text.size(); i += length) {
    char32_t cp;
    if (!DecodeUtf8Char(text, i, cp, length)) return false;
    out.push_back(cp);
  }
  return true;
}

// iconv descriptors are costly to open and keep shift state, so each thread
// keeps its own pair for its whole life.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv cannot convert to ") + to);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts one unit of input completely; false when iconv has no mapping.
  bool Convert(std::string_view in, std::string& out) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char buffer[16];
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return false;
    out.append(buffer, outPtr);
    return true;
  }

 private:
  iconv_t cd_;
};

// Code page 932 bytes of one code point, or nullopt when it has none.
std::optional<std::string> EncodeOne(Converter& toCp932, char32_t cp) {
  std::string utf8;
  AppendUtf8(utf8, cp);
  std::string bytes;
  if (!toCp932.Convert(utf8, bytes)) return std::nullopt;
  return bytes;
}

Converter& ToCp932() {
  thread_local Converter converter("CP932", "UTF-8");
  return converter;
}

Converter& FromCp932() {
  thread_local Converter converter("UTF-8", "CP932");
  return converter;
}

// The converted form of each code below 0x10000 (a BMP code point, or a code
// page 932 byte or byte pair), as iconv gives it once: a file repeats a few
// thousand characters millions of times, and iconv costs a call per
// character. A form holds one to three bytes and is packed as a length byte
// and the bytes; 0 marks a code not met yet. A code iconv cannot convert
// keeps "?".
class TCodeCache {
 public:
  TCodeCache() : packed_(0x10000, 0) {}

  template <typename Convert>
  void Append(std::uint32_t code, std::string& out, const Convert& convert) {
    std::uint32_t& packed = packed_[code];
    if (packed == 0) {
      std::string form = convert();
      if (form.empty() || form.size() > 3) form = "?";
      packed = static_cast<std::uint32_t>(form.size());
      for (std::size_t k = 0; k < form.size(); ++k) {
        packed |= static_cast<std::uint32_t>(static_cast<unsigned char>(form[k])) << (8 * (k + 1));
      }
    }
    for (std::uint32_t k = 0; k < (packed & 0xFF); ++k) out.push_back(static_cast<char>(packed >> (8 * (k + 1))));
  }

 private:
  std::vector<std::uint32_t> packed_;
};

// Appends the UTF-8 form of the character code page 932 gives back for a
// non-ASCII code point, "?" when it has none; keeping that form means a later
// encoding of the text yields exactly the bytes chosen here. Every character
// of code page 932 lies in the BMP.
void AppendNarrowed(char32_t cp, std::string& out) {
  if (cp > 0xFFFF) {
    out.push_back('?');
    return;
  }
  thread_local TCodeCache narrowedOf;
  narrowedOf.Append(cp, out, [cp] {
    std::string narrowed;
    const auto encoded = EncodeOne(ToCp932(), cp);
    return encoded && FromCp932().Convert(*encoded, narrowed) ? narrowed : std::string();
  });
}

// Under TLineCharacters::All a character whose narrowed form is "?" (one code
// page 932 lacks) stays as it is; every other character takes the same form
// as under Cp932, so the later rules meet the same text.
std::string NarrowedLine(std::string_view line, TLineCharacters characters) {
  std::string text;
  text.reserve(line.size());
  for (std::size_t i = 0, length = 0; i < line.size(); i += length) {
    char32_t cp;
    if (!DecodeUtf8Char(line, i, cp, length)) return {};
    if (cp < 0x80) {
      text.push_back(static_cast<char>(cp));
      continue;
    }
    const std::size_t before = text.size();
    AppendNarrowed(cp, text);
    if (characters == TLineCharacters::All && text.size() == before + 1 && text.back() == '?') {
      text.pop_back();
      text.append(line.substr(i, length));
    }
  }
  return text;
}

}  // namespace

std::string Utf8ToCp932(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0, length = 0; i < text.size(); i += length) {
    char32_t cp;
    if (!DecodeUtf8Char(text, i, cp, length)) {
      bytes.push_back('?');
    } else if (cp < 0x80) {
      bytes.push_back(static_cast<char>(cp));
    } else if (cp > 0xFFFF) {
      // Every character of code page 932 lies in the BMP.
      bytes.push_back('?');
    } else {
      thread_local TCodeCache cp932Of;
      cp932Of.Append(cp, bytes, [&] {
        std::string encoded;
        return ToCp932().Convert(text.substr(i, length), encoded) ? encoded : std::string();
      });
    }
  }
  return bytes;
}

std::string Cp932ToUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 3 / 2);
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      text.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    // Lead bytes of double-byte characters: 0x81–0x9F and 0xE0–0xFC.
    const bool doubleByte = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    const std::size_t width = (doubleByte && i + 1 < bytes.size()) ? 2 : 1;
    const std::uint32_t code = width == 2 ? (lead << 8) | static_cast<unsigned char>(bytes[i + 1]) : lead;
    thread_local TCodeCache utf8Of;
    utf8Of.Append(code, text, [&] {
      std::string decoded;
      return FromCp932().Convert(bytes.substr(i, width), decoded) ? decoded : std::string();
    });
    i += width;
  }
  return text;
}

std::string Utf8ToAnsi(std::string_view line) { return NarrowedLine(line, TLineCharacters::Cp932); }

std::string PageLineCharacters(std::string_view line, TLineCharacters characters) {
  return NarrowedLine(line, characters);
}

std::string RepairedUtf8(std::string_view text) {
  std::string repaired;
  repaired.reserve(text.size());
  for (std::size_t i = 0, length = 0; i < text.size(); i += length) {
    char32_t cp;
    if (DecodeUtf8Char(text, i, cp, length)) {
      repaired.append(text.substr(i, length));
    } else {
      repaired.push_back('?');
    }
  }
  return repaired;
}

std::optional<std::u16string> Utf8ToUtf16IfValid(std::string_view text) {
  std::u32string codePoints;
  if (!DecodeUtf8(text, codePoints)) return std::nullopt;
  std::u16string units;
  units.reserve(codePoints.size());
  for (char32_t cp : codePoints) {
    if (cp < 0x10000) {
      units.push_back(static_cast<char16_t>(cp));
    } else {
      cp -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 | (cp >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 | (cp & 0x3FF)));
    }
  }
  return units;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace stf
