/*
 * Encrypts and decrypts short text values with AES-256-GCM through OpenSSL, and reads and writes
 * them in fields of the settings data set. SealSecret and OpenSecret mirror each other around one
 * layout: the mark, then the base64 of nonce, ciphertext and tag. Both fetch the key from its file
 * on each call through InstallationKey, which creates that file when it is absent. SettingSecret
 * and SetSettingSecret apply the pair to a field, and failures in the crypto or the key file
 * surface as std::runtime_error from Fail.
 */
#include "SettingSecret.h"

#include "DataSet.h"
#include "DmData.h"
#include "ProgramDir.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QFile>

#include <memory>
#include <stdexcept>

namespace tarvindo {

namespace {

// Serves both as the visible prefix and as authenticated data; with a different text here, values
// already stored would be taken for plain ones.
const QString kMark = QStringLiteral("tvsec1:");
constexpr int kKeyBytes = 32;
// 12 bytes is the default GCM nonce length in OpenSSL, so no call sets it; another size would need
// one.
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

[[noreturn]] void Fail(const QString &why) {
  throw std::runtime_error(why.toStdString());
}

QByteArray ReadKey(QFile &f) {
  if (!f.open(QIODevice::ReadOnly))
    Fail(QStringLiteral("A titkos beállítások kulcsa nem olvasható: ") + f.fileName());
  const QByteArray key = QByteArray::fromBase64(f.readAll().trimmed());
  // fromBase64 skips invalid characters instead of failing, so the decoded length is what reveals
  // a damaged file.
  if (key.size() != kKeyBytes)
    Fail(QStringLiteral("A titkos beállítások kulcsa hibás: ") + f.fileName());
  return key;
}

// The installation's key; made when there is none yet. The file is made private before the key
// goes in, and never overwritten: a key that another PC of the project made first stays.
QByteArray InstallationKey() {
  QFile f(SecretKeyFilePath());
  if (f.exists())
    return ReadKey(f);
  QByteArray key(kKeyBytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), kKeyBytes) != 1)
    Fail(QStringLiteral("Nem készíthető kulcs a titkos beállításokhoz."));
  // NewOnly refuses a file that appeared since the check above; its key is then used and the one
  // just generated is dropped.
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    if (f.exists())
      return ReadKey(f);
    Fail(QStringLiteral("A titkos beállítások kulcsa nem írható: ") + f.fileName());
  }
  if (!f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      f.write(key.toBase64() + '\n') <= 0 || !f.flush()) {
    // A partly written file left behind would be refused by ReadKey on every later call.
    f.close();
    f.remove();
    Fail(QStringLiteral("A titkos beállítások kulcsa nem írható: ") + f.fileName());
  }
  f.close();
  return key;
}

const unsigned char *Bytes(const QByteArray &b) {
  return reinterpret_cast<const unsigned char *>(b.constData());
}

unsigned char *Bytes(QByteArray &b) {
  return reinterpret_cast<unsigned char *>(b.data());
}

} // namespace

QString SecretKeyFilePath() {
  return ProgramIniPath() + QStringLiteral(".secretkey");
}

bool IsSealedSecret(const QString &stored) {
  return stored.startsWith(kMark);
}

QString SealSecret(const QString &plain) {
  // Returns before the key is touched, so sealing an empty value creates no key file.
  if (plain.isEmpty())
    return {};
  const QByteArray key = InstallationKey();
  const QByteArray text = plain.toUtf8();
  const QByteArray mark = kMark.toLatin1();
  // GCM must not repeat a nonce under one key, so each call draws a new one; sealing the same text
  // twice gives different results.
  QByteArray nonce(kNonceBytes, '\0');
  if (RAND_bytes(Bytes(nonce), kNonceBytes) != 1)
    Fail(QStringLiteral("Nem készíthető egyszeri érték a titkos beállításhoz."));
  TCipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  QByteArray sealed(text.size(), '\0');
  QByteArray tag(kTagBytes, '\0');
  int len = 0;
  int tail = 0;
  // The mark is bound in, so that a value cannot be passed off as another version's.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(nonce)) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nullptr, &len, Bytes(mark), int(mark.size())) != 1 ||
      EVP_EncryptUpdate(ctx.get(), Bytes(sealed), &len, Bytes(text), int(text.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), Bytes(sealed) + len, &tail) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag.data()) != 1)
    Fail(QStringLiteral("A titkos beállítás nem zárható le."));
  // GCM adds no padding: 5 bytes of text give 12 + 5 + 16 = 33 bytes, 44 base64 characters, and 51
  // with the mark.
  return kMark + QString::fromLatin1((nonce + sealed + tag).toBase64());
}

QString OpenSecret(const QString &stored) {
  if (!IsSealedSecret(stored))
    return stored;
  const QByteArray data = QByteArray::fromBase64(stored.mid(kMark.size()).toLatin1());
  if (data.size() < kNonceBytes + kTagBytes)
    Fail(QStringLiteral("A titkos beállítás sérült."));
  const QByteArray key = InstallationKey();
  const QByteArray mark = kMark.toLatin1();
  const QByteArray nonce = data.left(kNonceBytes);
  QByteArray tag = data.right(kTagBytes);
  const QByteArray sealed = data.mid(kNonceBytes, data.size() - kNonceBytes - kTagBytes);
  TCipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  QByteArray text(sealed.size(), '\0');
  int len = 0;
  int tail = 0;
  // The tag must be set before the final call, which compares it; the decrypted text is unverified
  // until then and is returned only if the whole chain succeeds.
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, Bytes(key), Bytes(nonce)) != 1 ||
      EVP_DecryptUpdate(ctx.get(), nullptr, &len, Bytes(mark), int(mark.size())) != 1 ||
      EVP_DecryptUpdate(ctx.get(), Bytes(text), &len, Bytes(sealed), int(sealed.size())) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), Bytes(text) + len, &tail) != 1)
    Fail(QStringLiteral(
             "A titkos beállítás nem nyitható ki: más telepítés kulcsával zárták le, vagy sérült (") +
         SecretKeyFilePath() + QLatin1Char(')'));
  return QString::fromUtf8(text);
}

QString SettingSecret(IDmData *data, const char *field) {
  TDataSet *settings = data ? data->SettingsT() : nullptr;
  if (!settings || !settings->Active() || settings->IsEmpty())
    return {};
  const QString stored = settings->FieldByName(field).AsString();
  const QString plain = OpenSecret(stored);
  // Only a row in Browse state is rewritten, so the Post here cannot store someone else's
  // unfinished edit.
  if (!stored.isEmpty() && !IsSealedSecret(stored) && settings->State() == TDataSetState::Browse) {
    settings->Edit();
    try {
      SetSettingSecret(data, field, plain);
      settings->Post();
    } catch (...) {
      settings->Cancel();
      throw;
    }
  }
  return plain;
}

void SetSettingSecret(IDmData *data, const char *field, const QString &plain) {
  data->SettingsT()->FieldByName(field).SetAsString(SealSecret(plain));
}

} // namespace tarvindo
