/*
 * Fetches a signed version file over HTTP, compares its version with the running one, downloads
 * the listed files and swaps them into the program folder. Control runs Check, then Download, then
 * Install on one TWebUpdate. Check fills the member info after the signature has been verified,
 * and the two later steps take names, sizes and hashes from it, so they mean nothing before a
 * successful Check. Each of the three steps clears errorText first and, when something fails,
 * leaves the reason there and in the log. The settings come from the program's ini file, and an
 * unusable public key ends as an empty one, which ReadVersionFile refuses.
 */
#include "WebUpdate.h"

#include "HttpFetch.h"

#include "IniFile.h"
#include "ProgramDir.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace tarvindo {

namespace {

constexpr int kEd25519KeySize = 32;
constexpr int kEd25519SignatureSize = 64;

// A name in the program folder: relative, with no step out of it and no empty or dot steps.
bool IsSafeRelativePath(const QString &name) {
  // Backslash and colon are refused as well, because on Windows they would act as a separator or a
  // drive prefix: "C:x" and "..\x" contain no forward slash that the loop below could split on.
  if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
      name.contains(QLatin1Char(':')))
    return false;
  // "bin//a" yields an empty part and "bin/../../a" a ".." part, so both are refused, while
  // "bin/tarvindo" passes.
  for (const QString &part : name.split(QLatin1Char('/')))
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
      return false;
  return true;
}

// Callers may pass a null 'error' when they do not want the text.
QString Fail(QString *error, const QString &text) {
  if (error)
    *error = text;
  return text;
}

} // namespace

TUpdateSettings TUpdateSettings::FromIni() {
  TIniFile ini(ProgramIniPath());
  TUpdateSettings s;
  s.infoUrl =
      ini.ReadString(QStringLiteral("Installation"), QStringLiteral("UpdateInfoUrl"), QString()).trimmed();
  // A key that cannot be read becomes an empty array here, the same as a missing one, so the later
  // check needs to test for emptiness alone.
  s.publicKey = ReadEd25519PublicKey(
      ini.ReadString(QStringLiteral("Installation"), QStringLiteral("UpdatePublicKey"), QString()));
  return s;
}

// Accepts two forms, told apart by the PEM header. Both end as the raw 32 bytes that VerifyEd25519
// expects, and everything else ends as an empty array.
QByteArray ReadEd25519PublicKey(const QString &text) {
  const QByteArray bytes = text.trimmed().toLatin1();
  if (bytes.isEmpty())
    return {};
  if (!bytes.startsWith("-----BEGIN")) {
    // Strict decoding matters: the lenient mode skips foreign characters, so a mistyped key could
    // still decode to some bytes. 32 bytes make 44 Base64 characters with padding.
    const auto raw = QByteArray::fromBase64Encoding(bytes, QByteArray::AbortOnBase64DecodingErrors);
    return raw && raw.decoded.size() == kEd25519KeySize ? raw.decoded : QByteArray();
  }
  // The BIO reads straight from 'bytes' without copying, so 'bytes' has to outlive it.
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(bytes.constData(), int(bytes.size())),
                                                BIO_free);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
  // A PEM block can hold an RSA or another kind of key just as well, so the type is checked before
  // the raw bytes are taken out.
  if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
    return {};
  QByteArray raw(kEd25519KeySize, Qt::Uninitialized);
  size_t length = size_t(raw.size());
  // 'length' goes in as the room in the buffer and comes back as the bytes written.
  if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char *>(raw.data()), &length) != 1 ||
      length != size_t(kEd25519KeySize))
    return {};
  return raw;
}

// The sizes are checked before OpenSSL is called, and each failure inside OpenSSL gives false,
// just as a wrong signature does.
bool VerifyEd25519(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature) {
  if (publicKey.size() != kEd25519KeySize || signature.size() != kEd25519SignatureSize)
    return false;
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                  reinterpret_cast<const unsigned char *>(publicKey.constData()),
                                  size_t(publicKey.size())),
      EVP_PKEY_free);
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  // No digest is named because Ed25519 does its own hashing; OpenSSL demands a null one here and
  // the one-shot EVP_DigestVerify instead of update calls.
  if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
    return false;
  // The call answers 1 for a match, and 0 or a negative number otherwise, so the result is
  // compared with 1 and not used as a truth value.
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                          size_t(signature.size()),
                          reinterpret_cast<const unsigned char *>(message.constData()),
                          size_t(message.size())) == 1;
}

// Works in a fixed order: key present, signature line split off, signature verified, and only then
// the JSON parsed. A file with one bad entry is refused as a whole, so the caller never gets a
// partial list.
std::optional<TVersionInfo> ReadVersionFile(const QByteArray &data, const QByteArray &publicKey,
                                            QString *error) {
  if (publicKey.isEmpty()) {
    Fail(error,
         QStringLiteral("Nincs megadva a kiadó kulcsa (UpdatePublicKey): a frissítés nem ellenőrizhető."));
    return std::nullopt;
  }
  const qsizetype lineEnd = data.indexOf('\n');
  if (lineEnd < 0) {
    Fail(error, QStringLiteral("A verzió fájl nincs aláírva."));
    return std::nullopt;
  }
  // Trimming drops the carriage return that a first line ending in CR LF would leave behind.
  const auto signature =
      QByteArray::fromBase64Encoding(data.left(lineEnd).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
  // The signature covers these bytes exactly as received, so they must not be trimmed or have
  // their line ends converted before the check.
  const QByteArray body = data.mid(lineEnd + 1);
  if (!signature || !VerifyEd25519(publicKey, body, signature.decoded)) {
    Fail(error, QStringLiteral("A verzió fájl aláírása hibás: nem a kiadótól származik, vagy megváltozott."));
    return std::nullopt;
  }
  QJsonParseError parse;
  const QJsonDocument doc = QJsonDocument::fromJson(body, &parse);
  if (!doc.isObject()) {
    Fail(error, QStringLiteral("A verzió fájl hibás: ") + parse.errorString());
    return std::nullopt;
  }
  const QJsonObject root = doc.object();
  TVersionInfo info;
  info.versionText = root.value(QLatin1String("version")).toString();
  // Reads the leading numbers and ignores a suffix: "1.2.0-beta" becomes 1.2.0. Text that starts
  // with no number gives a null version, which is refused below.
  info.version = QVersionNumber::fromString(info.versionText);
  info.whatsNew = root.value(QLatin1String("whatsNew")).toString();
  info.terms = root.value(QLatin1String("terms")).toString();
  if (info.version.isNull()) {
    Fail(error, QStringLiteral("A verzió fájl hibás: nincs benne verziószám."));
    return std::nullopt;
  }
  for (const QJsonValue &value : root.value(QLatin1String("files")).toArray()) {
    const QJsonObject o = value.toObject();
    TUpdateFile file;
    file.name = o.value(QLatin1String("name")).toString();
    file.url = o.value(QLatin1String("url")).toString();
    // A missing or non-numeric size becomes -1, which the test below turns down; 0 stays valid for
    // an empty file.
    file.size = qint64(o.value(QLatin1String("size")).toDouble(-1));
    file.sha256 = QByteArray::fromHex(o.value(QLatin1String("sha256")).toString().toLatin1());
    // 32 bytes of hash correspond to 64 hex digits, so a shortened hash is caught here and not
    // first at the download.
    if (!IsSafeRelativePath(file.name) || file.url.isEmpty() || file.size < 0 || file.sha256.size() != 32) {
      Fail(error, QStringLiteral("A verzió fájl hibás fájlt sorol fel: \"%1\"").arg(file.name));
      return std::nullopt;
    }
    info.files.push_back(file);
  }
  return info;
}

TWebUpdate::TWebUpdate(TUpdateSettings settings, QVersionNumber current, QString logPath)
    : settings(std::move(settings)), current(std::move(current)), logPath(std::move(logPath)) {}

// The log is opened and closed for each line, and a log that cannot be opened is passed over, so
// logging never stops an update.
void TWebUpdate::Log(const QString &text) const {
  if (logPath.isEmpty())
    return;
  QFile log(logPath);
  if (log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
    log.write((QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss ")) + text + u'\n')
                  .toUtf8());
}

TWebUpdate::TCheck TWebUpdate::Check() {
  errorText.clear();
  if (settings.infoUrl.isEmpty())
    return TCheck::NotConfigured;
  Log(QStringLiteral("Verzió fájl: ") + settings.infoUrl);
  const THttpAnswer answer = HttpRequest(THttpMethod::Get, EncodedAddress(settings.infoUrl), timeoutMs);
  if (!answer.ok) {
    errorText = answer.errorText;
    Log(QStringLiteral("Nem tudok kapcsolódni a frissítõ kiszolgálóhoz: ") + errorText);
    return TCheck::ConnectFailed;
  }
  std::optional<TVersionInfo> read = ReadVersionFile(answer.body, settings.publicKey, &errorText);
  if (!read) {
    Log(errorText);
    return TCheck::BadVersionFile;
  }
  // Replaced only after a good read, so a failed check leaves the result of an earlier one in
  // place.
  info = std::move(*read);
  // Compared number by number and not as text: 1.10.0 is newer than 1.9.3.
  const bool newer = info.version > current;
  Log(QStringLiteral("Aktuális verzió: %1, a kiszolgálón: %2").arg(current.toString(), info.versionText));
  return newer ? TCheck::NewVersion : TCheck::NoNewVersion;
}

// Stops at the first failure and leaves the files already written in 'folder'. Progress is
// reported before each file and once more as (count, count) at the end; with two files the calls
// are (0, 2), (1, 2) and (2, 2).
bool TWebUpdate::Download(const QString &folder, const std::function<void(int, int)> &progress) {
  errorText.clear();
  const QUrl base = EncodedAddress(settings.infoUrl);
  const int count = int(info.files.size());
  for (int i = 0; i < count; ++i) {
    const TUpdateFile &file = info.files[size_t(i)];
    if (progress)
      progress(i, count);
    // A relative "url" replaces the last path segment of the version file's address, while a full
    // address is taken as it is.
    const QUrl url = base.resolved(EncodedAddress(file.url));
    Log(QStringLiteral("Letöltés: ") + url.toString());
    const THttpAnswer answer = HttpRequest(THttpMethod::Get, url, timeoutMs);
    if (!answer.ok) {
      errorText = QStringLiteral("Failed to download updates: %1 (%2)").arg(file.name, answer.errorText);
      Log(errorText);
      return false;
    }
    // The size is compared first, which spares the hashing when the length is already wrong.
    if (answer.body.size() != file.size ||
        QCryptographicHash::hash(answer.body, QCryptographicHash::Sha256) != file.sha256) {
      errorText =
          QStringLiteral("A letöltött fájl nem egyezik a kiadóéval (méret vagy SHA-256): ") + file.name;
      Log(errorText);
      return false;
    }
    const QString target = QDir(folder).filePath(file.name);
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QSaveFile writes to a temporary file and renames it on commit, so a broken write leaves no
    // half file under the target name.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(answer.body) != answer.body.size() || !out.commit()) {
      errorText = QStringLiteral("A letöltött fájl nem írható: %1 (%2)").arg(target, out.errorString());
      Log(errorText);
      return false;
    }
  }
  if (progress)
    progress(count, count);
  return true;
}

// Runs in two passes: the first writes and checks a copy beside each target, the second renames. A
// failure in the first pass has replaced nothing, so removing the copies is enough; a failure in
// the second also has to undo the renames made so far.
bool TWebUpdate::Install(const QString &folder, const QString &programDir) {
  errorText.clear();
  std::vector<std::pair<QString, QString>> staged; // written copy, target
  auto dropStaged = [&staged] {
    for (const auto &s : staged)
      QFile::remove(s.first);
  };
  for (const TUpdateFile &file : info.files) {
    const QString source = QDir(folder).filePath(file.name);
    const QString target = QDir(programDir).filePath(file.name);
    QFile in(source);
    QByteArray bytes;
    if (in.open(QIODevice::ReadOnly))
      bytes = in.readAll();
    // Checked again: the folder lay open between the download and now.
    if (bytes.size() != file.size ||
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha256) != file.sha256) {
      errorText = QStringLiteral("A letöltött fájl megváltozott: ") + source;
      dropStaged();
      Log(errorText);
      return false;
    }
    QDir().mkpath(QFileInfo(target).absolutePath());
    // Lying in the target's own folder, the copy is on the same file system, so the second pass
    // can rename it instead of copying data.
    const QString copy = target + QStringLiteral(".tvnew");
    QFile out(copy);
    // The flush brings a buffered write error, such as a full disk, to light while it can still
    // count as a failure.
    const bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         out.write(bytes) == bytes.size() && out.flush();
    out.close();
    if (!written) {
      errorText = QStringLiteral("Nem írható: %1 (%2)").arg(copy, out.errorString());
      QFile::remove(copy);
      dropStaged();
      Log(errorText);
      return false;
    }
    // A replaced program keeps its permissions (the executable its execute bits).
    if (QFileInfo::exists(target))
      QFile::setPermissions(copy, QFile::permissions(target));
    staged.emplace_back(copy, target);
  }
  // The old files step aside first and come back when a later one cannot be replaced, so the
  // program is never left half old and half new.
  auto move = [](const QString &from, const QString &to) {
    // Unlike QFile::rename, this rename replaces an existing destination, so a ".tvold" left from
    // an earlier run does not block it.
    std::error_code failed;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(),
                            failed);
    return failed ? QString::fromStdString(failed.message()) : QString();
  };
  std::vector<std::pair<QString, QString>> replaced; // target, its old copy (empty: there was none)
  for (const auto &[copy, target] : staged) {
    const QString old = QFileInfo::exists(target) ? target + QStringLiteral(".tvold") : QString();
    QString failure = old.isEmpty() ? QString() : move(target, old);
    if (failure.isEmpty()) {
      failure = move(copy, target);
      // The old file had already stepped aside when its replacement failed. This target is not yet
      // in 'replaced', so it is put back here and not by the loop below.
      if (!failure.isEmpty() && !old.isEmpty())
        move(old, target);
    }
    if (!failure.isEmpty()) {
      // Undone in reverse order. If the third of three files fails, the second and then the first
      // get their old file back; one that had no predecessor is removed.
      for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
        if (it->second.isEmpty())
          QFile::remove(it->first);
        else
          move(it->second, it->first);
      }
      errorText = QStringLiteral("Nem cserélhető: %1 (%2)").arg(target, failure);
      // Copies already renamed no longer exist under their staged name, so this removes just the
      // ones not yet used.
      dropStaged();
      Log(errorText);
      return false;
    }
    replaced.emplace_back(target, old);
  }
  // The old copies are the way back, so they are deleted only once the last rename has succeeded.
  for (const auto &[target, old] : replaced) {
    if (!old.isEmpty())
      QFile::remove(old);
    Log(QStringLiteral("Frissítve: ") + target);
  }
  return true;
}

// Tries a real file instead of reading permission bits; QTemporaryFile picks a unique name and
// deletes the file again when 'probe' goes out of scope.
bool TWebUpdate::FolderWritable(const QString &dir) {
  QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".tvwrite-XXXXXX")));
  return probe.open();
}

} // namespace tarvindo
