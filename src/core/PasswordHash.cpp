#include "PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QByteArray>
#include <QStringList>

namespace tarvindo {

namespace {

const QString kPrefix = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// Bounds on a stored iteration count, so a damaged row can neither be trivially weak
// nor stall the login for minutes.
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 10000000;

QByteArray Derive(const QString &plain, const QByteArray &salt, int iterations) {
  const QByteArray pw = plain.toUtf8();
  QByteArray out(kHashBytes, '\0');
  if (PKCS5_PBKDF2_HMAC(pw.constData(), static_cast<int>(pw.size()),
                        reinterpret_cast<const unsigned char *>(salt.constData()),
                        static_cast<int>(salt.size()), iterations, EVP_sha256(), kHashBytes,
                        reinterpret_cast<unsigned char *>(out.data())) != 1)
    return {};
  return out;
}

bool ConstantTimeEqual(const QByteArray &a, const QByteArray &b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), a.size()) == 0;
}

struct Parsed {
  int iterations = 0;
  QByteArray salt;
  QByteArray hash;
};

bool Parse(const QString &stored, Parsed *p) {
  const QStringList parts = stored.split(u'$');
  if (parts.size() != 4 || parts[0] != kPrefix)
    return false;
  bool ok = false;
  p->iterations = parts[1].toInt(&ok);
  if (!ok || p->iterations < kMinIterations || p->iterations > kMaxIterations)
    return false;
  const auto salt =
      QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  const auto hash =
      QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != kHashBytes)
    return false;
  p->salt = salt.decoded;
  p->hash = hash.decoded;
  return true;
}

} // namespace

QString HashPassword(const QString &plain, int iterations) {
  iterations = qBound(kMinIterations, iterations, kMaxIterations);
  QByteArray salt(kSaltBytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltBytes) != 1)
    return {};
  const QByteArray hash = Derive(plain, salt, iterations);
  if (hash.isEmpty())
    return {};
  return kPrefix + u'$' + QString::number(iterations) + u'$' + QString::fromLatin1(salt.toBase64()) + u'$' +
         QString::fromLatin1(hash.toBase64());
}

bool IsPasswordHash(const QString &stored) {
  Parsed p;
  return Parse(stored, &p);
}

TPasswordCheck CheckPassword(const QString &plain, const QString &stored) {
  Parsed p;
  if (Parse(stored, &p)) {
    const QByteArray hash = Derive(plain, p.salt, p.iterations);
    return !hash.isEmpty() && ConstantTimeEqual(hash, p.hash) ? TPasswordCheck::Match
                                                              : TPasswordCheck::Mismatch;
  }
  if (stored.startsWith(kPrefix + u'$'))
    return TPasswordCheck::Mismatch; // a damaged hash is not a plain password
  return ConstantTimeEqual(plain.toUtf8(), stored.toUtf8()) ? TPasswordCheck::MatchNeedsRehash
                                                            : TPasswordCheck::Mismatch;
}

} // namespace tarvindo
