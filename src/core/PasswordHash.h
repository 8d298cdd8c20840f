// One-way password storage for user accounts: salted PBKDF2-HMAC-SHA256 in a
// self-describing text form, "pbkdf2-sha256$<iterations>$<salt>$<hash>" (base64 parts).
#pragma once

#include <QString>

namespace tarvindo {

// Iterations of a new hash: a login costs a few hundred milliseconds at most.
constexpr int kPasswordIterations = 310000;

// A new hash of 'plain' with a fresh random salt.
QString HashPassword(const QString &plain, int iterations = kPasswordIterations);

// True when 'stored' is in the hash form (anything else is an old plain password).
bool IsPasswordHash(const QString &stored);

enum class TPasswordCheck {
  Mismatch,
  Match,
  // 'stored' was an old plain password and matched: the caller stores HashPassword(plain).
  MatchNeedsRehash,
};

// Compares in constant time; a malformed hash never matches.
TPasswordCheck CheckPassword(const QString &plain, const QString &stored);

} // namespace tarvindo
