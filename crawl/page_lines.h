#pragma once
// A page as the readers see it, and the line tests every page rule is
// written in. The site puts each element of interest on a line of its own,
// so a field is recognised by what its trimmed line begins with and by a
// class name or word inside the raw line.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "text/cp932.h"

namespace stf {

// The lines of one page: views into the page's bytes, split at CR LF, LF or
// CR, each without its line end; a last line without a line end counts, a
// final line end opens no further line. Bytes are unchanged.
//
// A hostile page can be nothing but line ends (64 MB of them under the page
// cap), so a line costs only the four bytes of its start offset: a string
// per line made such a page take gigabytes.
class TPageLines {
 public:
  TPageLines() = default;
  // Takes the page's bytes (at most 4 GiB; pages are capped far below).
  explicit TPageLines(std::string bytes);
  // Lines given one by one (each without line ends), mainly for tests.
  TPageLines(std::initializer_list<std::string_view> lines);

  std::size_t size() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  bool empty() const { return size() == 0; }
  std::string_view operator[](std::size_t index) const;
  void clear();

  class const_iterator {
   public:
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    const_iterator() = default;
    const_iterator(const TPageLines* lines, std::size_t index) : lines_(lines), index_(index) {}
    std::string_view operator*() const { return (*lines_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++index_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }

   private:
    const TPageLines* lines_ = nullptr;
    std::size_t index_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  friend bool operator==(const TPageLines& a, const TPageLines& b);

 private:
  std::string bytes_;
  // Where each line begins, and one more entry behind the last line's end:
  // a line ends where the next begins, less its line end.
  std::vector<std::uint32_t> starts_;
};

// The lines of a page's bytes (copied once).
TPageLines SplitPageLines(std::string_view bytes);

// The trimmed line has `prefix` (three characters, e.g. "<h2", "<p ") as its
// first characters.
bool LineBeginsWith(std::string_view line, std::string_view prefix);

inline bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The line trimmed and converted from UTF-8 keeping `characters`, tags kept.
std::string ConvertedLine(std::string_view line, TLineCharacters characters);

}  // namespace stf
