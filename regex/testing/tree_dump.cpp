// Text form of a code tree for tests (regex_testing library only);
// used by tests/regex/parser_test.cpp.
#include "regex/testing/tree_dump.h"

#include <cstdio>

#include "regex/code_tree.h"
#include "regex/leaf_codes.h"
#include "regex/unicode/unicode_prop.h"

namespace mxre {

namespace {

// Printable ASCII goes out as itself, except the double quote and backslash, which would clash
// with the quotes around literal text. Every other code point is written as \x{hex}: U+3042 gives
// \x{3042} and '"' gives \x{22}. At most eight hex digits plus "\x{", "}" and the terminator fit
// in the 16-byte buffer.
void AppendCodePointText(std::string& out, char32_t c) {
  if (c >= 0x20 && c < 0x7F && c != U'"' && c != U'\\') {
    out += static_cast<char>(c);
    return;
  }
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "\\x{%X}", static_cast<unsigned>(c));
  out += buffer;
}

// ReadCodePoint reports how many units it consumed, and p moves by that count. A surrogate pair
// therefore prints as a single \x{...} for its code point, not as two units.
void AppendWideText(std::string& out, const WideString& text) {
  const char16_t* const end = text.data() + text.size();
  for (const char16_t* p = text.data(); p < end;) {
    int units;
    AppendCodePointText(out, ReadCodePoint(p, end, units));
    p += units;
  }
}

// Options a leaf was made under, as the inline letters ("/i", "/mx").
void AppendOptions(std::string& out, TREOptions options) {
  // The order of this table fixes the order of the letters. Ignore case with extended gives "/ix",
  // and a leaf with no listed option gets no slash at all.
  static constexpr std::pair<TREOption, char> Letters[] = {
      {roIgnoreCase, 'i'}, {roMultiLine, 'm'}, {roNamedGroupOnly, 'n'}, {roSingleLine, 's'},
      {roExtended, 'x'},   {roIgnoreWidth, 'w'}, {roIgnoreKana, 'k'},
  };
  std::string letters;
  for (const auto& [option, letter] : Letters)
    if (options.Contains(option)) letters += letter;
  if (!letters.empty()) out += "/" + letters;
}

// The kind is used directly as an index, so the order of the names has to follow the order of the
// enum's values.
const char* PosixName(TREPosixClassKind kind) {
  static constexpr const char* Names[] = {"none",  "alnum", "alpha", "ascii", "blank",     "cntrl",
                                          "digit", "graph", "lower", "print", "upper",     "punct",
                                          "space", "spaceperl", "xdigit", "word", "any", "assigned"};
  return Names[kind];
}

// Indexed by the operator's value, like the POSIX names. The position of each name must match its
// enum value.
const char* OperatorName(TREOperator op) {
  static constexpr const char* Names[] = {
      "empty",  "concat",   "union",     "group",    "lhead",    "ltail",  "quest",     "plus",
      "star",   "bound",    "loop",      "atomic",   "keep",     "ahead",  "aheadnot",  "behind",
      "behindnot", "gosub", "ifmatch",   "ifthen",   "define",   "fail",   "prune",     "skip",
      "mark",   "then",     "commit",    "accept"};
  return Names[op];
}

// The first entry is empty, so a plain greedy loop prints nothing after its bounds. A lazy star
// shows as star{0,N}:lazy.
const char* LoopKindName(TRELoopKind kind) {
  static constexpr const char* Names[] = {"", ":lazy", ":simplelazy", ":possessive", ":any", ":combining"};
  return Names[kind];
}

void DumpLeaf(std::string& out, const TRECode& code);
void Dump(std::string& out, const TRECode* code);

// The operator name comes first, then any numbers that operator carries, then its operands in
// parentheses. Group 2 named x prints as group2<x>(...), and a backtracking verb prints #index
// only when its index is not negative.
void DumpNode(std::string& out, const TREBinCode& node) {
  out += OperatorName(node.Operator);
  switch (node.Operator) {
    case opGroup:
    case opGoSub:
      out += std::to_string(node.GroupIndex);
      if (!node.GroupName.empty()) {
        out += "<";
        AppendWideText(out, node.GroupName);
        out += ">";
      }
      break;
    case opPlus:
    case opStar:
    case opBound:
    case opLoop:
      out += "{" + std::to_string(node.Min) + "," + std::to_string(node.Max) + "}" + LoopKindName(node.LoopKind);
      break;
    case opPrune:
    case opSkip:
    case opMark:
    case opThen:
    case opCommint:
      if (node.GroupIndex >= 0) out += "#" + std::to_string(node.GroupIndex);
      break;
    default:
      break;
  }
  // A node with neither operand is written as its bare name, with no empty parentheses.
  if (node.Left == nullptr && node.Right == nullptr) return;
  out += "(";
  Dump(out, node.Left);
  // The right operand normally appears only when it is present. An ifthen always gets the comma,
  // so a missing second branch shows as ifthen(X,-) and keeps its place.
  if (node.Right != nullptr || node.Operator == opIfThen) {
    out += ",";
    Dump(out, node.Right);
  }
  out += ")";
}

// A negated class is prefixed with "!". The map's members are written back to back, each nested
// code follows after a space, and the options come after the closing bracket. A negated class of a
// and b with a digit sub-code prints !class[ab digit]/i under ignore case.
void DumpClass(std::string& out, const TRECharClassCode& charClass) {
  if (charClass.IsNegative()) out += "!";
  out += "class[";
  for (const WideString& member : charClass.GetMap().MapToList()) AppendWideText(out, member);
  for (const std::unique_ptr<TRECode>& sub : charClass.SubCodes()) {
    out += " ";
    DumpLeaf(out, *sub);
  }
  out += "]";
  AppendOptions(out, charClass.GetOptions());
}

// Shared by the codes that can be negated: it writes "!" for a negative code, then the given name.
template <class TSet>
void DumpSet(std::string& out, const TSet& code, const char* name) {
  if (code.IsNegative()) out += "!";
  out += name;
}

void DumpLeaf(std::string& out, const TRECode& code) {
  switch (code.Kind()) {
    case TRECodeKind::Char:
    case TRECodeKind::Literal: {
      const auto& text = static_cast<const TRETextCode&>(code);
      out += code.Kind() == TRECodeKind::Char ? "char\"" : "lit\"";
      AppendWideText(out, text.GetText());
      out += "\"";
      AppendOptions(out, text.GetOptions());
      return;
    }
    case TRECodeKind::AnyChar:
      out += "any";
      AppendOptions(out, static_cast<const TREAnyCharCode&>(code).GetOptions());
      return;
    case TRECodeKind::WordChar:
      return DumpSet(out, static_cast<const TREWordCharCode&>(code), "word");
    case TRECodeKind::DigitChar:
      return DumpSet(out, static_cast<const TREDigitCharCode&>(code), "digit");
    case TRECodeKind::SpaceChar:
      return DumpSet(out, static_cast<const TRESpaceCharCode&>(code), "space");
    case TRECodeKind::HorizontalSpaceChar:
      return DumpSet(out, static_cast<const TREHorizontalSpaceCharCode&>(code), "hspace");
    case TRECodeKind::VerticalSpaceChar:
      return DumpSet(out, static_cast<const TREVerticalSpaceCharCode&>(code), "vspace");
    case TRECodeKind::LineBreakChar:
      out += "linebreak";
      return;
    case TRECodeKind::CharClass:
      return DumpClass(out, static_cast<const TRECharClassCode&>(code));
    case TRECodeKind::CombiningSequence:
      out += "combining";
      return;
    case TRECodeKind::Boundary:
      return DumpSet(out, static_cast<const TREBoundaryCode&>(code), "wordb");
    case TRECodeKind::Reference:
      out += "ref" + std::to_string(static_cast<const TREReferenceCode&>(code).GetGroupNumber());
      AppendOptions(out, static_cast<const TREReferenceCode&>(code).GetOptions());
      return;
    case TRECodeKind::NamedReference: {
      const auto& reference = static_cast<const TRENamedReferenceCode&>(code);
      out += "ref<";
      AppendWideText(out, reference.GetGroupName());
      out += ">" + std::to_string(reference.GetGroupIndex());
      return;
    }
    case TRECodeKind::LineHead:
      out += "bol";
      AppendOptions(out, static_cast<const TRELineHeadCode&>(code).GetOptions());
      return;
    case TRECodeKind::LineTail:
      out += "eol";
      AppendOptions(out, static_cast<const TRELineTailCode&>(code).GetOptions());
      return;
    case TRECodeKind::TextHead:
      out += "texthead";
      return;
    case TRECodeKind::TextTail:
      out += "texttail";
      return;
    case TRECodeKind::TextEnd:
      out += "textend";
      return;
    case TRECodeKind::PosixCharClass: {
      const auto& posix = static_cast<const TREPosixCharClassCode&>(code);
      // The set prefix and the kind's name join without a space, so a negated digit class prints
      // !posix:digit. Properties follow the same pattern with prop:.
      DumpSet(out, posix, "posix:");
      out += PosixName(posix.GetPosixKind());
      return;
    }
    case TRECodeKind::Property: {
      const auto& property = static_cast<const TREPropertyCode&>(code);
      DumpSet(out, property, "prop:");
      out += GetUnicodePropertyName(property.GetProperty());
      return;
    }
    case TRECodeKind::GlobalPos:
      out += "globalpos";
      return;
    case TRECodeKind::IfThenReference:
      out += "cond" + std::to_string(static_cast<const TREIfThenReferenceCode&>(code).GetGroupNumber());
      return;
    case TRECodeKind::IfThenNamedReference:
      out += "cond<";
      AppendWideText(out, static_cast<const TREIfThenNamedReferenceCode&>(code).GetGroupName());
      out += ">";
      return;
    case TRECodeKind::InSubReference:
      out += "insub" + std::to_string(static_cast<const TREInSubReferenceCode&>(code).GetGroupNumber());
      return;
    case TRECodeKind::InSubNameReference:
      out += "insub<";
      AppendWideText(out, static_cast<const TREInSubNameReferenceCode&>(code).GetGroupName());
      out += ">";
      return;
    case TRECodeKind::Callout: {
      const TCalloutData& data = static_cast<const TRECalloutCode&>(code).GetData();
      out += "callout" + std::to_string(data.CalloutNumber) + "@" + std::to_string(data.PatternPosition) + "+" +
             std::to_string(data.NextItemLength);
      return;
    }
    case TRECodeKind::BinCode:
      DumpNode(out, static_cast<const TREBinCode&>(code));
      return;
  }
}

// A null operand prints as "-", so a missing branch still takes a visible place in the output.
void Dump(std::string& out, const TRECode* code) {
  if (code == nullptr) {
    out += "-";
    return;
  }
  DumpLeaf(out, *code);
}

}  // namespace

// Builds the whole tree into one string. A null root gives "-".
std::string DumpTree(const TRECode* root) {
  std::string out;
  Dump(out, root);
  return out;
}

}  // namespace mxre
