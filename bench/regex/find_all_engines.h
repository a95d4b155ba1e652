#pragma once
#include <memory>
#include <string>

// The engines compared by regex_bench, each behind the same find-all: count
// every match of one pattern in a UTF-16 subject, the next search starting
// where the last match ended, or one code point further after an empty
// match, so that all engines walk the subject alike.

enum class TEngineKind { Own, Oniguruma, Pcre2Interpreter, Pcre2Jit };

class TFindAll {
 public:
  virtual ~TFindAll() = default;
  // Number of matches, or -1 when the pattern did not compile or the engine
  // gave up (an error, a stack or match limit).
  virtual int Count(const std::u16string& subject) = 0;
};

// Compiles the pattern for one engine: Unicode semantics for \w \d \s \b in
// every engine, as this engine has by default. ignoreWidth exists only in
// this engine and is ignored for the peers.
std::unique_ptr<TFindAll> MakeFindAll(TEngineKind kind, const std::u16string& pattern, bool ignoreCase,
                                      bool ignoreWidth = false);

// Engines must be set up once per process before any MakeFindAll.
void StartEngines();
void StopEngines();
