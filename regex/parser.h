#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "regex/code.h"
#include "regex/code_tree.h"
#include "regex/lexer.h"
#include "regex/match_state.h"
#include "regex/options.h"
#include "regex/recursion_check.h"
#include "regex/wide_text.h"

namespace mxre {

class TRENamedReferenceCode;

// Deepest nesting of groups (and of the scopes an inline option with
// alternatives or a \K opens) the parser accepts. The parser and every pass
// over the tree recurse once per level, so this bounds their stack use: about
// half a kilobyte per level in an optimised build, a few times that with
// sanitizers.
inline constexpr int MaxNestingDepth = 250;

// Recursive-descent parser over the lexer's tokens. Builds the code tree of
// one pattern into the match state (leaves into its code list, operator
// nodes into its node list), numbers and names the capture groups, registers verb
// names and checks every reference and call once the whole pattern is read.
// Lives for one compilation.
class TREParser {
 public:
  // Compile-time rewrites of the tree run unless optimize excludes them.
  TREParser(TREMatchState& state, const WideString& pattern, TREOptions options, TOptimizeKind optimize);
  TREParser(const TREParser&) = delete;
  TREParser& operator=(const TREParser&) = delete;

  // Parses the whole pattern and stores the root in the match state; raises
  // EMxRegExpCompile on a syntax error.
  void Parse();

  // Read by the NFA builder after Parse.
  TRECode* Root() const { return root_; }
  bool HasGoSub() const { return hasGoSub_; }
  bool HasEndAnchor() const { return hasEndAnchor_; }

 private:
  // A reference or call whose target was not known where it was read.
  struct TPendingEntry {
    WideString Name;  // empty for numbered entries
    int Position;     // 1-based pattern position, for the error mark
    TRENamedReferenceCode* Reference;  // named back reference to complete
    TREBinCode* Call;                  // call to complete
    int Number;
  };

  // What an open scope of RegExpr runs to: the group's end (expression), the
  // alternative's end (term, keep), or the enclosing group's end (option).
  enum class TScopeKind : uint8_t { Expression, Term, Option, Keep };
  struct TScope {
    TScopeKind Kind = TScopeKind::Expression;
    std::vector<TRECode*> Alternatives;
    std::vector<TRECode*> Factors;
    size_t Inherited = 0;  // option scope: leading factors of the enclosing term
    bool Nested = false;   // counted in nesting_
  };

  TRECode* RegExpr(bool termOnly = false);
  TRECode* CloseScope(TScope& scope);
  void CloseInto(std::vector<TScope>& scopes);
  TRECode* TermOf(const std::vector<TRECode*>& factors);
  TRECode* Join(TREOperator op, const std::vector<TRECode*>& items);
  TRECode* Join(TREOperator op, TRECode* const* items, size_t count);
  TRECode* Factor();
  TRECode* Primay();

  TREBinCode* NewBinCode(TREOperator op, TRECode* left, TRECode* right, int min = 0, int max = 0);
  template <class TLeaf, class... TArgs>
  TLeaf* NewCode(TArgs&&... args);
  std::unique_ptr<TRECode> NewSetCode(TREOptions options);
  TRECode* NewLiteral();
  TRECode* NewCharClassCode(bool negative);
  TRECode* NewQuantifier(TRECode* operand, bool leafOperand, bool autoCallout);
  TRECode* NewAutoCallout(TRECode* item, int position, int length);
  TRECode* NewConditionCode();

  TRECode* ParseNonCapture(bool withOptions);
  TRECode* ParseLookAround(TREOperator op);
  TRECode* ParseCapture();
  TRECode* ParseBranchReset();
  TRECode* ParseReference();
  TRECode* ParseGoSub();
  TRECode* ParseConditional();
  TRECode* ParseDefine();
  TRECode* ParseVerb(TREOperator op);
  void ExpectRPar();
  int TokenEndPosition() const;

  void CheckNestingDepth() const;
  void EnterNesting();
  void LeaveNesting();
  void CheckLookBehind(const TRECode* body);
  void CheckNeverEndingRecursion();
  void ResolvePending();
  void AddJoinMatchGroup(int group);
  void MarkNamedGroupsReferenced(const WideString& name);
  int RegisterVerbName(const WideString& name);

  TREMatchState& state_;
  TOptimizeKind optimize_;
  TRELex lex_;
  int currentGroup_ = 0;
  int groupCounter_ = 0;
  std::vector<int> groupStack_;
  std::vector<TPendingEntry> pendingReferences_;
  std::vector<TPendingEntry> pendingCalls_;
  std::vector<TGroupBody> groupBodies_;     // every capture group, in closing order
  std::vector<int> groupClosePositions_;    // 1-based position of each one's ")"
  std::vector<bool> backReferenced_ = std::vector<bool>(20, false);
  TRECode* root_ = nullptr;
  bool hasGoSub_ = false;
  bool hasEndAnchor_ = false;
  int literalRunLength_ = 0;  // characters of the literal run just made
  int nesting_ = 0;           // groups and nested scopes open around the token
  int lookAroundDepth_ = 0;   // look-arounds open around the token
};

}  // namespace mxre
