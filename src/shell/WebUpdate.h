// The update check and installer: a version file on the publisher's web server, signed with the
// publisher's Ed25519 key, names the newest version and each of its files with their SHA-256.
// Nothing downloaded is installed before the signature and every hash have been checked.
//
// The version file: the first line is the Base64 signature of the rest (every byte after the first
// line feed), which is a JSON object:
//   {"version": "1.2.0", "whatsNew": "...", "terms": "...",
//    "files": [{"name": "bin/tarvindo", "url": "tarvindo-1.2.0", "size": 123, "sha256": "<hex>"}]}
// "name" is the file's place in the program folder (a relative path, never leaving the folder);
// "url" is resolved against the version file's own address.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVersionNumber>

#include <functional>
#include <optional>
#include <vector>

namespace tarvindo {

struct TUpdateFile {
  QString name;
  QString url;
  qint64 size = -1;
  QByteArray sha256; // 32 bytes
};

struct TVersionInfo {
  QVersionNumber version;
  QString versionText;
  QString whatsNew;
  QString terms;
  std::vector<TUpdateFile> files;
};

// The installation's settings ([Installation] of the ini file): UpdateInfoUrl, the version file's
// address, and UpdatePublicKey, the publisher's Ed25519 public key (Base64 of its 32 bytes or a
// PEM block). No built-in default: without them nothing is asked or installed.
struct TUpdateSettings {
  QString infoUrl;
  QByteArray publicKey; // raw 32 bytes, empty when not set or unreadable
  static TUpdateSettings FromIni();
};

// A key as the setting holds it (Base64 of the raw key, or PEM); empty when it is no Ed25519 key.
QByteArray ReadEd25519PublicKey(const QString &text);
// true when 'signature' is the Ed25519 signature of 'message' by 'publicKey' (raw 32 bytes).
bool VerifyEd25519(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature);
// The version file checked and read; nullopt with 'error' set when it is unsigned, signed by
// another key, or not well formed.
std::optional<TVersionInfo> ReadVersionFile(const QByteArray &data, const QByteArray &publicKey,
                                            QString *error);

class TWebUpdate {
 public:
  enum class TCheck { NotConfigured, NewVersion, NoNewVersion, ConnectFailed, BadVersionFile };

  // 'logPath' is the log "WUPDATE.LOG" (lines are appended; empty: no log).
  TWebUpdate(TUpdateSettings settings, QVersionNumber current, QString logPath = {});

  // Fetches and checks the version file.
  TCheck Check();
  const TVersionInfo &Info() const { return info; }
  QString ErrorText() const { return errorText; }

  // Downloads every file of the checked version into 'folder' and checks each against its size
  // and hash; false at the first failure (ErrorText). 'progress' gets the file index and the count.
  bool Download(const QString &folder, const std::function<void(int index, int count)> &progress = {});
  // Copies the downloaded files of 'folder' over those of 'programDir': each is first written
  // beside its target, and only when all are written are they renamed over the old ones. False
  // (ErrorText) when a file could not be written; no old file is replaced then.
  bool Install(const QString &folder, const QString &programDir);

  // A file can be made in 'dir' (an installed package's folder may not allow it).
  static bool FolderWritable(const QString &dir);

  void Log(const QString &text) const;

 private:
  TUpdateSettings settings;
  QVersionNumber current;
  QString logPath;
  TVersionInfo info;
  QString errorText;
  // The daily check runs in the main timer: a silent server holds it no longer than this.
  int timeoutMs = 20000;
};

} // namespace tarvindo
