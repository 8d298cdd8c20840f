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

// One SMS through the modem as it goes through its steps.
struct TAlarms::TSms {
  QString Alarm;
  QString Telszam;
  std::function<void(bool)> Done;
};

void TAlarms::SendSMS(const QString &Alarm, const QString &Telszam, std::function<void(bool)> done) {
  TRunState &run = context.Run;
  if (SettingOf(context.Data, "SeeMeSms", false).toBool() ||
      !SettingOf(context.Data, "GsmModem", false).toBool()) {
    if (!modem.InDialogue())
      run.TelefonSzabad = 1;
    if (done)
      done(false);
    return;
  }
  if (modem.InDialogue()) {
    modem.Log().Add(QStringLiteral("A GSM modem foglalt, az SMS most elmarad."));
    if (done)
      done(false);
    return;
  }
  run.TelefonSzabad = 0;
  modem.BeginDialogue();
  auto sms = std::make_shared<TSms>();
  sms->Alarm = Alarm;
  sms->Telszam = Telszam;
  sms->Done = std::move(done);
  SmsStep(sms, 0);
}

void TAlarms::SmsStep(const std::shared_ptr<TSms> &sms, int step) {
  TModemLog &log = modem.Log();
  const QString ok = QStringLiteral("OK");
  // A step's answer: the next step, or the end with the failure's log line.
  const auto then = [this, sms](int next, const QString &failure) {
    return [this, sms, next, failure](int answer) {
      if (answer == 1)
        return SmsStep(sms, next);
      modem.Log().Add(failure);
      EndSms(sms, false);
    };
  };
  // Each step after the first writes its command once and waits for its answer.
  const auto once = [this](const QString &command, const QString &answer, std::function<void(int)> next) {
    modem.GsmSend(command + QStringLiteral("\r\n"));
    modem.WaitForGSMOK(QString(), answer, 1, std::move(next));
  };
  try {
    switch (step) {
    case 0:
      if (!OpenModem())
        return EndSms(sms, false);
      log.Clear();
      modem.WaitForGSMOK(QStringLiteral("AT"), ok, 1, then(1, QStringLiteral("A GSM modem nem válaszol.")));
      return;
    case 1:
      once(QStringLiteral("AT+CMGF=1"), ok, then(2, QStringLiteral("A GSM modem nem beállítható +CMGF=1.")));
      return;
    case 2:
      once(QStringLiteral("AT+CSCS=\"GSM\""), ok,
           then(3, QStringLiteral("A GSM modem nem beállítható +CSCS=\"GSM\".")));
      return;
    case 3:
      once(QStringLiteral("AT+CMGS=\"") + sms->Telszam + QLatin1Char('"'), QStringLiteral(">"),
           then(4, QStringLiteral("A GSM modem prompt nem jelenik meg AT+CMGS...-re")));
      return;
    case 4:
      log.Add(sms->Alarm);
      modem.Ports().GsmWrite(GsmSmsBytes(sms->Alarm) + char(26));
      modem.WaitForGSMOK(QString(), ok, 4, [this, sms](int answer) {
        if (answer == 2)
          modem.Log().Add(QStringLiteral("A telefon foglalt."));
        else if (answer != 1)
          modem.Log().Add(QStringLiteral("A telefont nem vették fel."));
        EndSms(sms, answer == 1);
      });
      return;
    }
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("Hiba SMS küldéskor. ") + CurrentExceptionText());
    EndSms(sms, false);
  }
}

void TAlarms::EndSms(const std::shared_ptr<TSms> &sms, bool result) {
  modem.EndDialogue();
  context.Run.TelefonSzabad = 1;
  if (const auto done = std::move(sms->Done))
    done(result);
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
