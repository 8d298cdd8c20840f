// The alarm subsystem's speech and voice calls: the speech object and its voice, the call that
// speaks an alarm into the phone, and the answer to a configured caller.
#include "Alarms.h"

#include "AudioOutput.h"
#include "DataSet.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "RunState.h"
#include "RuntimeContext.h"
#include "Schema.h"
#include "SpVoice.h"
#include "SqlDataSet.h"
#include "Wait.h"

#include <QSqlQuery>

namespace tarvindo {

namespace {

const QString kHello = QStringLiteral(" Helló. ");

} // namespace

QObject *TAlarms::CreateSpVoice() {
  return &Voice();
}

TSpVoice &TAlarms::Voice() {
  if (!voice) {
    voice = std::make_unique<TSpVoice>(*audio);
    QObject::connect(voice.get(), &TSpVoice::EndStream, voice.get(), [this] { Beszel = false; });
  }
  return *voice;
}

void TAlarms::CreateSpeechEngine() {
  TSpVoice &v = Voice();
  v.SetVoice(QString());
  try {
    const QString wanted = SettingOf(context.Data, "SpeechEngine").toString();
    for (const QString &description : v.GetVoices())
      if (!wanted.isEmpty() && description == wanted)
        v.SetVoice(description);
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("Hiba a beszéd szintetizátor indításakor.\r") +
                              CurrentExceptionText());
  }
}

TSpeechParams TAlarms::SpeechParams() {
  TSpeechParams p;
  p.Volume = SettingOf(context.Data, "SpeechVolume", p.Volume).toInt();
  p.Pitch = SettingOf(context.Data, "SpeechPitch", p.Pitch).toInt();
  p.Rate = SettingOf(context.Data, "SpeechSpeed", p.Rate).toInt();
  return p;
}

void TAlarms::SpeechTestBtnClick() {
  try {
    Voice().Speak(QStringLiteral(" Ez egy beszéd teszt."), SpeechParams());
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("Hiba a beszéd tesztjekor. ") + CurrentExceptionText());
  }
}

void TAlarms::RecreateVoice() {
  modem.Log().Add(QStringLiteral("Speech engine törölve."));
  Voice().Skip();
  CreateSpeechEngine();
  modem.Log().Add(QStringLiteral("Speech engine frissítve."));
}

bool TAlarms::WaitForSpeech() {
  TModemLog &log = modem.Log();
  for (int pass = 0; Beszel; ++pass) {
    if (pass >= SpeechWaitPasses) {
      log.Add(QStringLiteral("Hívás idő túlfutás hiba."));
      RecreateVoice();
      return false;
    }
    if (context.Run.FInFormClose)
      return false;
    if (modem.CarrierLost) {
      log.Add(QStringLiteral("A telefont letették."));
      modem.CarrierLost = false;
      Voice().Skip();
      Beszel = false;
      RecreateVoice();
      return true;
    }
    WaitProcessingEvents(10);
  }
  return false;
}

bool TAlarms::OpenModem() {
  if (modem.GsmOpen())
    return true;
  IGsmPorts &ports = modem.Ports();
  for (const QString &report : ports.LoadSettings())
    context.Errors.WErrorInfo(report);
  try {
    ports.OpenGsm();
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("GS.Open error ") + ports.GsmPortName() + QLatin1Char(' ') +
                              CurrentExceptionText());
  }
  if (modem.GsmOpen())
    return true;
  context.Errors.WErrorInfo(QStringLiteral("Nincs kapcsolat a GSM modemmel a ") + ports.GsmPortName() +
                            QStringLiteral(" porton."));
  return false;
}

bool TAlarms::Hivas(QString &Alarm, const QString &Telszam) {
  TRunState &run = context.Run;
  TModemLog &log = modem.Log();
  run.TelefonSzabad = 0;
  bool result = false;
  // From the answer on, the line is open until "ATH".
  bool connected = false;
  // The speech is made before dialling: a call whose speech cannot sound would be answered in
  // silence and, failed, dialled again every half minute.
  QByteArray speech;
  try {
    speech = Voice().Prepare(kHello + Alarm, SpeechParams());
    speechFailure.clear();
  } catch (...) {
    const QString why = CurrentExceptionText();
    log.Add(QStringLiteral("A beszéd nem játszható le, a hívás elmarad."));
    if (why != speechFailure)
      context.Errors.WErrorInfo(
          QStringLiteral("Hiba híváskor. A beszéd nem játszható le, ezért a hívás elmarad: ") + why);
    speechFailure = why;
    run.TelefonSzabad = 1;
    return false;
  }
  try {
    if (!OpenModem()) {
      run.TelefonSzabad = 1;
      return false;
    }
    log.Clear();
    // Each step waits for its "OK"; only the first writes its command again while unanswered.
    const auto step = [&](const QString &command, const QString &failure) {
      modem.GsmSend(command + QStringLiteral("\r\n"));
      if (modem.WaitForGSMOK(QString(), QStringLiteral("OK"), 1) == 1)
        return true;
      log.Add(failure);
      return false;
    };
    const int channel = SettingOf(context.Data, "GsmModemAudCh", 1).toInt();
    bool ready = modem.WaitForGSMOK(QStringLiteral("AT"), QStringLiteral("OK"), 1) == 1;
    if (!ready)
      log.Add(QStringLiteral("A GSM modem nem válaszol."));
    if (ready && channel >= 0)
      ready = step(QStringLiteral("AT+QAUDCH=") + QString::number(channel),
                   QStringLiteral("A GSM modem hangcsatornája nem állítható be."));
    if (ready)
      ready = step(QStringLiteral("AT+COLP=1"), QStringLiteral("A GSM modem nem beállítható +COLP."));
    if (ready) {
      modem.GsmSend(QStringLiteral("ATD") + Telszam + QStringLiteral(";\r\n"));
      const int answer = modem.WaitForGSMOK(QString(), QStringLiteral("OK"), 40);
      if (answer == 1) {
        connected = true;
      } else if (answer == 2) {
        log.Add(QStringLiteral("A telefon foglalt."));
      } else {
        log.Add(QStringLiteral("A telefont nem vették fel."));
        modem.GsmSend(QStringLiteral("ATH\r\n"));
      }
    }
    if (connected) {
      log.Add(QStringLiteral("Start speech..."));
      modem.GSMGood1.clear();
      modem.GSMGood2.clear();
      modem.GSMGood3.clear();
      modem.CarrierLost = false;
      for (int done = 0; done < 3;) {
        Beszel = true;
        WaitProcessingEvents(500);
        Voice().SpeakSamples(speech);
        log.Add(QStringLiteral(" Speech started..."));
        const bool hungUp = WaitForSpeech();
        ++done;
        if (hungUp || run.FInFormClose || modem.GSMValasz.contains(QLatin1String("BUSY")))
          break;
      }
      connected = false;
      modem.GsmSend(QStringLiteral("ATH\r\n"));
      modem.WaitForGSMOK(QString(), QStringLiteral("OK"), 1);
      result = true;
    }
  } catch (...) {
    Beszel = false;
    result = false;
    context.Errors.WErrorInfo(QStringLiteral("Hiba híváskor. ") + CurrentExceptionText());
  }
  // A call that failed after its answer still ends: else the line stays open.
  if (connected) {
    try {
      Voice().Skip();
      modem.GsmSend(QStringLiteral("ATH\r\n"));
    } catch (...) {
    }
  }
  run.TelefonSzabad = 1;
  return result;
}

QString TAlarms::NewestAlarmText(const QString &none) {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (dm && dm->HasDataSet(QStringLiteral("AlarmsT"))) {
    TSqlTable &table = dm->Table(QStringLiteral("AlarmsT"));
    TConnection *connection = table.Connection();
    if (connection && connection->Connected()) {
      const TSqlDialect d = connection->Dialect();
      QSqlQuery q = connection->Exec(
          QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 DESC, %4 DESC LIMIT 1")
              .arg(QuoteIdent(QStringLiteral("Message2"), d), QuoteIdent(table.TableName(), d),
                   QuoteIdent(QStringLiteral("Idopont"), d), QuoteIdent(QStringLiteral("ID"), d)));
      if (q.next())
        return q.value(0).toString();
    }
  }
  return none;
}

void TAlarms::WMIncomingCall() {
  TRunState &run = context.Run;
  // The call holds the modem: no queued call, no keep-alive "AT" goes into it.
  run.TelefonSzabad = 0;
  bool answered = false;
  try {
    modem.GsmSend(QStringLiteral("ATA\r\n"));
    answered = true;
    SleepWithoutEvents(1000);
    const QString text = NewestAlarmText();
    modem.CarrierLost = false;
    Beszel = true;
    Voice().Speak(kHello + text, SpeechParams());
    WaitForSpeech();
  } catch (...) {
    Beszel = false;
    context.Errors.WErrorInfo(QStringLiteral("Hiba híváskor. ") + CurrentExceptionText());
  }
  if (answered) {
    try {
      Voice().Skip();
      modem.GsmSend(QStringLiteral("ATH\r\n"));
    } catch (...) {
    }
  }
  run.TelefonSzabad = 1;
}

} // namespace tarvindo
