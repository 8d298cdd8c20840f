// The alarm subsystem's SMS: the text sent through the modem in its text mode or through the
// HTTPS gateway, and the answer to a configured phone that asks for the last alarm.
#include "Alarms.h"

#include "AlarmEngine.h"
#include "CallQueue.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "GsmText.h"
#include "IniFile.h"
#include "NetworkState.h"
#include "ProgramDir.h"
#include "RunState.h"
#include "RuntimeContext.h"
#include "SettingSecret.h"
#include "SmsGateway.h"

#include <QTimer>

namespace tarvindo {

bool TAlarms::SendSMS(QString &Alarm, const QString &Telszam) {
  TRunState &run = context.Run;
  run.TelefonSzabad = 0;
  bool result = false;
  if (!SettingOf(context.Data, "SeeMeSms", false).toBool() &&
      SettingOf(context.Data, "GsmModem", false).toBool())
    result = SendModemSms(Alarm, Telszam);
  run.TelefonSzabad = 1;
  return result;
}

bool TAlarms::SendModemSms(const QString &Alarm, const QString &Telszam) {
  TModemLog &log = modem.Log();
  try {
    if (!OpenModem())
      return false;
    log.Clear();
    // Each step waits for its answer; only the first writes its command again while unanswered.
    const auto step = [&](const QString &command, const QString &answer, const QString &failure) {
      modem.GsmSend(command + QStringLiteral("\r\n"));
      if (modem.WaitForGSMOK(QString(), answer, 1) == 1)
        return true;
      log.Add(failure);
      return false;
    };
    const QString ok = QStringLiteral("OK");
    if (modem.WaitForGSMOK(QStringLiteral("AT"), ok, 1) != 1) {
      log.Add(QStringLiteral("A GSM modem nem válaszol."));
      return false;
    }
    if (!step(QStringLiteral("AT+CMGF=1"), ok, QStringLiteral("A GSM modem nem beállítható +CMGF=1.")) ||
        !step(QStringLiteral("AT+CSCS=\"GSM\""), ok,
              QStringLiteral("A GSM modem nem beállítható +CSCS=\"GSM\".")) ||
        !step(QStringLiteral("AT+CMGS=\"") + Telszam + QLatin1Char('"'), QStringLiteral(">"),
              QStringLiteral("A GSM modem prompt nem jelenik meg AT+CMGS...-re")))
      return false;
    log.Add(Alarm);
    modem.Ports().GsmWrite(GsmSmsBytes(Alarm) + char(26));
    switch (modem.WaitForGSMOK(QString(), ok, 4)) {
    case 1:
      return true;
    case 2:
      log.Add(QStringLiteral("A telefon foglalt."));
      return false;
    default:
      log.Add(QStringLiteral("A telefont nem vették fel."));
      return false;
    }
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("Hiba SMS küldéskor. ") + CurrentExceptionText());
    return false;
  }
}

namespace {

// The gateway's time-out of the ini file in seconds; 'bad' gets the text of a value that is not a
// positive whole number, which leaves the default.
int GatewayTimeOutSec(QString &bad) {
  const QString text =
      TIniFile(ProgramIniPath())
          .ReadString(QStringLiteral("Installation"), QStringLiteral("SeeMeTimeOut"), QString())
          .trimmed();
  if (text.isEmpty())
    return TAlarms::DefaultGatewayTimeOutSec;
  bool ok = false;
  const int sec = text.toInt(&ok);
  if (ok && sec > 0)
    return sec;
  bad = text;
  return TAlarms::DefaultGatewayTimeOutSec;
}

} // namespace

void TAlarms::SendGatewaySms(const QString &Alarm, const QString &Telszam, std::function<void(bool)> done) {
  // Every outcome reaches 'done' from the event loop, as the request's own answer does.
  const auto fail = [this, &done] {
    QTimer::singleShot(0, [done = std::move(done)] {
      if (done)
        done(false);
    });
  };
  gateway.reset();
  SeeMeResult = false;
  if (!(InternetConnected ? InternetConnected() : IsInternetConnected()))
    return fail();
  TModemLog &log = modem.Log();
  try {
    const QString endpoint = SettingOf(context.Data, "SeeMeUrl").toString();
    const QUrl url = GatewayUrl(endpoint, SettingSecret(context.Data, "SeeMeKey"), Alarm, Telszam);
    if (!url.isValid()) {
      log.Add(QStringLiteral("Hiba SeeMe sms feladásakor. A SeeMe url nem https cím: ") + endpoint);
      return fail();
    }
    QString bad;
    const int timeOut = GatewayTimeOutSec(bad);
    if (!bad.isEmpty())
      log.Add(QStringLiteral("Hibás [Installation] SeeMeTimeOut a tarvindo.ini-ben: \"%1\"; %2 s-mal küldök.")
                  .arg(bad)
                  .arg(timeOut));
    const QString caFile =
        TIniFile(ProgramIniPath())
            .ReadString(QStringLiteral("Installation"), QStringLiteral("SeeMeCaFile"), QString())
            .trimmed();
    const QSslConfiguration tls = GatewayTlsConfiguration(caFile);
    log.Add(QStringLiteral("url: ") + GatewayUrlForLog(url));
    gateway = std::make_unique<TGatewayRequest>(url, timeOut, tls,
                                                [this, done = std::move(done)](const TGatewayReply &reply) {
                                                  // The request's object goes once its answer has been
                                                  // handled, not under its own feet.
                                                  if (gateway)
                                                    gateway.release()->deleteLater();
                                                  const bool sent = GatewayAnswer(reply);
                                                  if (done)
                                                    done(sent);
                                                });
  } catch (...) {
    log.Add(QStringLiteral("Hiba SeeMe sms feladásakor. ") + CurrentExceptionText());
    fail();
  }
}

bool TAlarms::GatewayAnswer(const TGatewayReply &reply) {
  TModemLog &log = modem.Log();
  SeeMeResult = false;
  if (reply.Error != 0) {
    log.Add(QStringLiteral("Request done, error #") + QString::number(reply.Error));
    log.Add(QStringLiteral("Hiba SeeMe sms feladásakor. ") + reply.ErrorText);
    return false;
  }
  const qint64 ms = reply.ElapsedMs;
  QString took = ms > 4999 ? QString::number(ms / 1000) + QStringLiteral(" seconds") +
                                 QStringLiteral(" (%1 Bytes/sec)").arg(reply.Document.size() * 1000 / ms)
                           : QString::number(ms) + QStringLiteral(" milliseconds");
  log.Add(QStringLiteral("! %1 bytes document received/sent in ").arg(reply.Document.size()) + took);
  log.Add(QStringLiteral("Request done, StatusCode #") + QString::number(reply.Status));
  for (const auto &header : reply.Headers)
    log.Add(QStringLiteral("* hdr>") + QString::fromLatin1(header.first + ": " + header.second));
  const QString document = QString::fromUtf8(reply.Document);
  log.Add(QString());
  log.Add(document);
  log.Add(QString());
  SeeMeResult = document.contains(QLatin1String("result=OK"));
  return SeeMeResult;
}

void TAlarms::WMSmsRequest() {
  try {
    const QString number = modem.ConfiguredNumber(modem.LastSmsSender);
    if (number.isEmpty())
      return;
    // An answer to one phone belongs to no group: it clears nothing else.
    calls->QueueCall(engine->Now(), -1, -1, true, number, NewestAlarmText(), false);
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("Hiba SMS kérés fogadásakor. ") + CurrentExceptionText());
  }
}

} // namespace tarvindo
