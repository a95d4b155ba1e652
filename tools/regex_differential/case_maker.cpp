// TPeerCaseMaker: the differential test's random cases.
#include "tools/regex_differential/case_maker.h"

#include <algorithm>
#include <iterator>

namespace mxre {

namespace {

// Pieces subjects are made of; patterns draw their literals from the same.
const char16_t* const SubjectPieces[] = {
    u"a",  u"b",  u"ab", u"A", u"c",  u"1",  u"2",  u" ",  u"\n", u"x",  u"/",  u",",
    u"あ", u"か", u"ア", u"カ", u"東", u"京", u"円", u"〒", u"ー", u"ｱ",  u"ｶ",  u"ｯ",
    u"ﾞ",  u"ｰ",  u"Ａ", u"ａ", u"１", u"　", u"𠮷", u"😀", u"ab1", u"東京", u"ｶﾞ", u"aaaa"};

const char16_t* const Leaves[] = {
    u"a",       u"b",       u"c",       u"x",      u"1",        u"A",        u"あ",     u"ア",       u"東",
    u"円",      u"ｱ",       u"ｯ",       u"Ａ",     u"１",       u"𠮷",       u"😀",     u"ab",       u"東京",
    u".",       u".",       u"[ab]",    u"[^a]",   u"[a-c1]",   u"[ぁ-ん]",  u"[ァ-ヶ]", u"[一-龠]",  u"[ｦ-ﾟ]",
    u"[^ぁ-ん]", u"[\\d,]", u"[𠮷😀]",  u"\\w",    u"\\W",      u"\\d",      u"\\D",    u"\\s",      u"\\S",
    u"\\h",     u"\\H",     u"/",       u"\\/",    u"\\x{3042}"};

const char16_t* const Anchors[] = {u"^", u"$", u"\\A", u"\\z", u"\\b", u"\\B", u"\\G"};

const char16_t* const Quantifiers[] = {u"*",  u"+",   u"?",     u"*?",    u"+?", u"??",
                                       u"{2}", u"{1,3}", u"{0,2}", u"{0,2}?", u"*+", u"++", u"?+", u"{2,}"};

}  // namespace

TPeerCase TPeerCaseMaker::Next() {
  closedGroups_.clear();
  openedGroups_ = 0;
  emptyIterations_ = false;
  TPeerCase c;
  c.Subject = Subject();
  // This engine's '.' takes one unit of a surrogate pair, PCRE2's the pair.
  anyCharAllowed_ = std::none_of(c.Subject.begin(), c.Subject.end(),
                                 [](char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; });
  c.Pattern = Sequence(0).Text;
  if (Pick(5) == 0) c.Pattern += u"|" + Sequence(1).Text;
  if (c.Pattern.find(u"\\G") != std::u16string::npos) c.MaxMatches = 1;
  c.WholeMatchOnly = emptyIterations_;
  if (Pick(4) == 0) c.Flags += 'i';
  if (Pick(4) == 0) c.Flags += 'm';
  if (Pick(4) == 0) c.Flags += 's';
  return c;
}

TPeerCaseMaker::TPiece TPeerCaseMaker::Sequence(int depth) {
  TPiece sequence = Item(depth);
  for (int i = Pick(4); i > 0; --i) {
    const TPiece item = Item(depth);
    sequence.Text += item.Text;
    sequence.Nullable = sequence.Nullable && item.Nullable;
  }
  return sequence;
}

TPeerCaseMaker::TPiece TPeerCaseMaker::Item(int depth) {
  const int kind = depth > 2 ? Pick(16) : Pick(24);
  TPiece item;
  if (kind < 10) {
    item = {Leaf(), false};
  } else if (kind < 12) {
    return {Anchors[Pick(std::size(Anchors))], true};
  } else if (kind < 14) {
    // Repeated references to groups that may be empty are the shape the
    // memo and the repeat codes get wrong most easily.
    if (closedGroups_.empty()) return {u"a", false};
    const int group = closedGroups_[Pick(static_cast<int>(closedGroups_.size()))];
    const std::u16string digit(1, static_cast<char16_t>(u'0' + group));
    item = {namedGroups_[group] && Pick(2) == 0 ? u"\\k<g" + digit + u">" : u"\\" + digit, true};
  } else if (kind < 15) {
    // Look-behind on one fixed-length leaf: no alternatives of other lengths.
    return {(Pick(2) ? u"(?<=" : u"(?<!") + Leaf() + u")", true};
  } else if (kind < 16) {
    return {anyCharAllowed_ ? u".*" : u"\\S*", true};
  } else {
    item = Group(depth);
    // This engine refuses a quantified look-ahead.
    if (item.Text.starts_with(u"(?=") || item.Text.starts_with(u"(?!")) return item;
  }
  if (Pick(3) == 0) {
    const std::u16string quantifier = Quantifiers[Pick(std::size(Quantifiers))];
    // An iteration that takes nothing ends this engine's loop; PCRE2 goes
    // on to the next one of a counted repeat, which may leave other captures.
    if (item.Nullable && quantifier.starts_with(u"{")) emptyIterations_ = true;
    item.Text += quantifier;
    item.Nullable = item.Nullable || quantifier.starts_with(u"*") || quantifier.starts_with(u"?") ||
                    quantifier.starts_with(u"{0");
  }
  return item;
}

std::u16string TPeerCaseMaker::Leaf() {
  const std::u16string leaf = Leaves[Pick(std::size(Leaves))];
  return leaf == u"." && !anyCharAllowed_ ? u"[^\\n]" : leaf;
}

TPeerCaseMaker::TPiece TPeerCaseMaker::Group(int depth) {
  const int kind = Pick(8);
  if (kind < 3 && openedGroups_ < 9) {
    const int number = ++openedGroups_;
    namedGroups_[number] = Pick(3) == 0;
    const std::u16string digit(1, static_cast<char16_t>(u'0' + number));
    const std::u16string open = namedGroups_[number] ? u"(?<g" + digit + u">" : u"(";
    TPiece body = Sequence(depth + 1);
    if (Pick(2) == 0) {
      const TPiece other = Pick(3) == 0 ? TPiece{u"", true} : Sequence(depth + 1);
      body = {body.Text + u"|" + other.Text, body.Nullable || other.Nullable};
    }
    // Numbered in order of opening; referable once closed.
    closedGroups_.push_back(number);
    return {open + body.Text + u")", body.Nullable};
  }
  if (kind < 5) {
    const TPiece left = Sequence(depth + 1);
    const TPiece right = Sequence(depth + 1);
    return {u"(?:" + left.Text + u"|" + right.Text + u")", left.Nullable || right.Nullable};
  }
  if (kind < 6) {
    const TPiece body = Sequence(depth + 1);
    return {u"(?>" + body.Text + u")", body.Nullable};
  }
  return {(Pick(2) ? u"(?=" : u"(?!") + Sequence(depth + 1).Text + u")", true};
}

std::u16string TPeerCaseMaker::Subject() {
  std::u16string subject;
  const int pieces = Pick(6) == 0 ? 40 + Pick(200) : Pick(16);
  for (int i = 0; i < pieces; ++i) subject += SubjectPieces[Pick(std::size(SubjectPieces))];
  return subject;
}

}  // namespace mxre
