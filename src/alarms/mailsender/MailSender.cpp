#include "MailSender.h"

#include "DataSet.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "IniFile.h"
#include "MailMessage.h"
#include "ProgramDir.h"
#include "SettingSecret.h"
#include "SmtpClient.h"

#include <QFileInfo>
#include <QLockFile>

#include <curl/curl.h>

#include <optional>

namespace tarvindo {

namespace {

// Every lock wait of the sender's own statements: the station writes the data store all the time,
// and an e-mail that went out but could not be marked would go out again.
constexpr int kBusyTimeoutMs = 10000;

void Log(const QString &text) {
  WriteLog(QStringLiteral("Email küldő: ") + text);
}

// A port setting: empty is 'empty', otherwise 1 to 65535; nullopt for anything else.
std::optional<int> PortSetting(const QString &text, int empty) {
  const QString t = text.trimmed();
  if (t.isEmpty())
    return empty;
  bool ok = false;
  const int port = t.toInt(&ok);
  if (!ok || port < 1 || port > 65535)
    return std::nullopt;
  return port;
}

// The SMTP settings of the settings row and the ini file; each missing or bad one is logged and
// nothing is returned. A plain password of an old project is stored sealed on the way.
std::optional<TSmtpSettings> ReadSmtpSettings(TDmData &data, QString &from) {
  TDataSet *row = data.SettingsT();
  row->Open();
  if (row->IsEmpty()) {
    Log(QStringLiteral("nincs beállítás sor (Settings), nem küldök."));
    return std::nullopt;
  }
  TSmtpSettings s;
  bool good = true;
  s.Server = row->FieldByName("SmtpServer").AsString().trimmed();
  if (s.Server.isEmpty()) {
    Log(QStringLiteral("nincs megadva az SMTP szerver (\"SMTP szerver\")."));
    good = false;
  }
  const QString port = row->FieldByName("SmtpPort").AsString();
  if (const auto p = PortSetting(port, 0); p && *p > 0) {
    s.Port = *p;
  } else {
    Log(QStringLiteral("hibás vagy hiányzó SMTP port (\"Port\"): \"%1\".").arg(port));
    good = false;
  }
  // "Helyi port" (SmtpLocalPort) stays in the settings but is not used: the system chooses the
  // local port, so that a port another program holds cannot stop every send.
  from = row->FieldByName("SmtpHdrFrom").AsString().trimmed();
  if (!IsMailAddress(from)) {
    Log(QStringLiteral("hibás vagy hiányzó feladó cím (\"Feladó email címe\"): \"%1\".").arg(from));
    good = false;
  }
  s.User = row->FieldByName("SmtpUser").AsString().trimmed();
  TField &timeOut = row->FieldByName("SmtpTimeOut");
  if (!timeOut.IsNull()) {
    if (timeOut.AsInteger() > 0)
      s.TimeOutMs = timeOut.AsInteger();
    else
      Log(QStringLiteral("hibás időtúlfutás (\"Időtúlfutás\"): %1 ms; %2 ms-mal küldök.")
              .arg(timeOut.AsInteger())
              .arg(s.TimeOutMs));
  }
  s.CaFile = TIniFile(ProgramIniPath())
                 .ReadString(QStringLiteral("Email"), QStringLiteral("SmtpCaFile"), QString())
                 .trimmed();
  if (!s.CaFile.isEmpty() && !QFileInfo(s.CaFile).isReadable()) {
    Log(QStringLiteral("a tarvindo.ini [Email] SmtpCaFile fájlja nem olvasható: ") + s.CaFile);
    good = false;
  }
  if (!good)
    return std::nullopt;
  try {
    s.Pwd = SettingSecret(&data, "SmtpPwd");
  } catch (...) {
    Log(QStringLiteral("az SMTP jelszó nem nyitható ki: ") + CurrentExceptionText());
    return std::nullopt;
  }
  return s;
}

// The current SentEmail row as it goes out; throws what is wrong with it.
TOutgoingMail CurrentMail(TDataSet &sent, const QString &from) {
  TOutgoingMail mail;
  mail.From = from;
  mail.To = SplitRecipients(sent.FieldByName("ToAddr").AsString());
  if (mail.To.isEmpty())
    throw std::runtime_error("nincs címzett");
  for (const QString &to : std::as_const(mail.To))
    if (!IsMailAddress(to))
      throw std::runtime_error(QStringLiteral("hibás címzett: \"%1\"").arg(to).toStdString());
  mail.Subject = sent.FieldByName("Subject").AsString();
  mail.Body = sent.FieldByName("Uzenet").AsString();
  mail.Files = SplitSentFiles(sent.FieldByName("SentFiles").AsString());
  return mail;
}

// Sends every unsent row, oldest first, each marked processed once the server has accepted it.
// A row that fails stays unsent and the next is tried; a row sent but not marked ends the start, so
// that the rows behind it do not go out twice as well.
void SendWaiting(TDm &dm, TDmData &data) {
  QString from;
  const std::optional<TSmtpSettings> settings = ReadSmtpSettings(data, from);
  if (!settings)
    return;
  TDataSet &sent = dm.DataSet(QStringLiteral("SentEmailT"));
  // On PostgreSQL a row whose Processed was left empty waits to be sent too.
  sent.SetFilter(QStringLiteral("Processed = False OR Processed = NULL"));
  sent.SetFiltered(true);
  sent.SetIndexFieldNames(QStringLiteral("ID"));
  sent.Open();
  // The IDs first: a row marked processed leaves the filtered view under the cursor.
  QList<QVariant> ids;
  for (sent.First(); !sent.Eof(); sent.Next())
    ids << sent.FieldByName("ID").AsVariant();
  TSmtpClient client(*settings);
  for (const QVariant &rowId : std::as_const(ids)) {
    const QString id = rowId.toString();
    if (!sent.Locate(QStringLiteral("ID"), rowId))
      continue;
    QString why;
    try {
      const TOutgoingMail mail = CurrentMail(sent, from);
      why = client.Send(mail.From, mail.To, MimeMessage(mail, QDateTime::currentDateTime()));
    } catch (...) {
      why = CurrentExceptionText();
    }
    if (!why.isEmpty()) {
      Log(QStringLiteral("az email (SentEmail ID %1) nem ment el, elküldetlen marad: %2").arg(id, why));
      continue;
    }
    try {
      sent.Edit();
      sent.FieldByName("Processed").SetAsBoolean(true);
      sent.Post();
    } catch (...) {
      if (sent.State() != TDataSetState::Browse)
        sent.Cancel();
      Log(QStringLiteral("az email (SentEmail ID %1) elment, de nem jelölhető elküldöttnek, ezért újra "
                         "elküldöm: %2")
              .arg(id, CurrentExceptionText()));
      return;
    }
  }
}

} // namespace

int RunMailSender() {
  QLockFile lock(ProgramPath(QLatin1String(kMailSenderLockName)));
  // Only a sender that has ended leaves its lock behind to be taken over, however long one runs.
  lock.setStaleLockTime(0);
  if (!lock.tryLock(0)) {
    if (lock.error() != QLockFile::LockFailedError)
      Log(QStringLiteral("a zárfájl nem hozható létre: ") + ProgramPath(QLatin1String(kMailSenderLockName)));
    return 0;
  }
  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    Log(QStringLiteral("a libcurl nem indítható."));
    return 1;
  }
  int code = 0;
  {
    TDm dm;
    dm.ConnectData.SetBusyTimeout(kBusyTimeoutMs);
    dm.Connection.SetBusyTimeout(kBusyTimeoutMs);
    TDmData data(dm);
    try {
      dm.OpenExisting();
      SendWaiting(dm, data);
    } catch (...) {
      Log(QStringLiteral("az adatbázis nem olvasható: ") + CurrentExceptionText());
      code = 1;
    }
  }
  curl_global_cleanup();
  return code;
}

} // namespace tarvindo
