// Wildcard masks of the LIKE operator: "*" any run, "?" one character, "[...]" sets.
#pragma once

#include <QString>
#include <bitset>
#include <vector>

namespace tarvindo {

class TMask {
 public:
  // Compiles 'mask'; an invalid mask raises EMaskException.
  explicit TMask(const QString &mask);
  // True when the whole of 'text' matches the whole mask.
  bool Matches(const QString &text) const;

  static constexpr int kMaxGroups = 30; // states preceded by "*"

 private:
  enum TMaskStates { msLiteral, msAny, msSet, msEnd };
  struct TMaskState {
    bool SkipTo = false;
    TMaskStates State = msLiteral;
    char16_t Literal = 0;
    bool Negate = false;
    std::bitset<256> CharSet;
    bool Accepts(char16_t c) const;
  };
  std::vector<TMaskState> FMask;
};

} // namespace tarvindo
