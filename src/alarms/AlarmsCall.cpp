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

#include <QSqlQuery>
#include <QTimer>

#include <stdexcept>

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
  // Made beside the event loop, as a call's speech is; it sounds once it is ready.
  Voice().PrepareBeside(QStringLiteral(" Ez egy beszéd teszt."), SpeechParams(),
                        [this](const QByteArray &pcm, const QString &why) {
                          try {
                            if (!why.isEmpty())
                              throw std::runtime_error(why.toStdString());
                            Voice().SpeakSamples(pcm);
                          } catch (...) {
                            context.Errors.WErrorInfo(QStringLiteral("Hiba a beszéd tesztjekor. ") +
                                                      CurrentExceptionText());
                          }
                        });
}

void TAlarms::RecreateVoice() {
  modem.Log().Add(QStringLiteral("Speech engine törölve."));
  Voice().Skip();
  CreateSpeechEngine();
  modem.Log().Add(QStringLiteral("Speech engine frissítve."));
}

void TAlarms::WaitForSpeech(std::function<void(bool)> done) {
  speechPass = 0;
  speechDone = std::move(done);
  speechTimer.start();
  SpeechTick();
}

void TAlarms::SpeechTick() {
  if (!speechDone) {
    speechTimer.stop();
    return;
  }
  const auto finish = [this](bool hungUp) {
    speechTimer.stop();
    const auto done = std::move(speechDone);
    speechDone = {};
    done(hungUp);
  };
  TModemLog &log = modem.Log();
  try {
    if (!Beszel)
      return finish(false);
    if (speechPass >= SpeechWaitPasses) {
      log.Add(QStringLiteral("Hívás idő túlfutás hiba."));
      RecreateVoice();
      return finish(false);
    }
    if (context.Run.FInFormClose)
      return finish(false);
    if (modem.CarrierLost) {
      log.Add(QStringLiteral("A telefont letették."));
      modem.CarrierLost = false;
      Voice().Skip();
      Beszel = false;
      RecreateVoice();
      return finish(true);
    }
    ++speechPass;
  } catch (...) {
    Beszel = false;
    context.Errors.WErrorInfo(QStringLiteral("Hiba híváskor. ") + CurrentExceptionText());
    finish(false);
  }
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

// One outgoing call as it goes through its steps; each step is started by the answer to the one
// before, so the event loop runs free between them.
struct TAlarms::TCall {
  QString Alarm;
  QString Telszam;
  QByteArray Speech;
  std::function<void(bool)> Done;
  // From the answer on, the line is open until "ATH".
  bool Connected = false;
  int Repetitions = 0;
};

void TAlarms::Hivas(const QString &Alarm, const QString &Telszam, std::function<void(bool)> done) {
  if (modem.InDialogue()) {
    modem.Log().Add(QStringLiteral("A GSM modem foglalt, a hívás most elmarad."));
    if (done)
      done(false);
    return;
  }
  auto call = std::make_shared<TCall>();
  call->Alarm = Alarm;
  call->Telszam = Telszam;
  call->Done = std::move(done);
  context.Run.TelefonSzabad = 0;
  modem.BeginDialogue();
  // The speech is made before dialling, beside the event loop: a call whose speech cannot sound
  // would be answered in silence and, failed, dialled again every half minute.
  Voice().PrepareBeside(
      kHello + Alarm, SpeechParams(), [this, call](const QByteArray &pcm, const QString &why) {
        if (!why.isEmpty()) {
          modem.Log().Add(QStringLiteral("A beszéd nem játszható le, a hívás elmarad."));
          if (why != speechFailure)
            context.Errors.WErrorInfo(
                QStringLiteral("Hiba híváskor. A beszéd nem játszható le, ezért a hívás elmarad: ") + why);
          speechFailure = why;
          return EndCall(call, false);
        }
        speechFailure.clear();
        call->Speech = pcm;
        CallStep(call, 0);
      });
}

void TAlarms::CallStep(const std::shared_ptr<TCall> &call, int step) {
  TModemLog &log = modem.Log();
  // A step's answer: the next step, or the call's end with the failure's log line.
  const auto then = [this, call](int next, const QString &failure) {
    return [this, call, next, failure](int answer) {
      if (answer == 1)
        return CallStep(call, next);
      modem.Log().Add(failure);
      EndCall(call, false);
    };
  };
  try {
    switch (step) {
    case 0:
      if (!OpenModem())
        return EndCall(call, false);
      log.Clear();
      // Only the first step writes its command again while unanswered.
      modem.WaitForGSMOK(QStringLiteral("AT"), QStringLiteral("OK"), 1,
                         then(1, QStringLiteral("A GSM modem nem válaszol.")));
      return;
    case 1: {
      const int channel = SettingOf(context.Data, "GsmModemAudCh", 1).toInt();
      if (channel < 0)
        return CallStep(call, 2);
      modem.GsmSend(QStringLiteral("AT+QAUDCH=") + QString::number(channel) + QStringLiteral("\r\n"));
      modem.WaitForGSMOK(QString(), QStringLiteral("OK"), 1,
                         then(2, QStringLiteral("A GSM modem hangcsatornája nem állítható be.")));
      return;
    }
    case 2:
      modem.GsmSend(QStringLiteral("AT+COLP=1\r\n"));
      modem.WaitForGSMOK(QString(), QStringLiteral("OK"), 1,
                         then(3, QStringLiteral("A GSM modem nem beállítható +COLP.")));
      return;
    case 3:
      modem.GsmSend(QStringLiteral("ATD") + call->Telszam + QStringLiteral(";\r\n"));
      modem.WaitForGSMOK(QString(), QStringLiteral("OK"), DialWaitSec, [this, call](int answer) {
        if (answer == 1) {
          call->Connected = true;
          modem.Log().Add(QStringLiteral("Start speech..."));
          modem.GSMGood1.clear();
          modem.GSMGood2.clear();
          modem.GSMGood3.clear();
          modem.CarrierLost = false;
          return CallStep(call, 4);
        }
        if (answer == 2) {
          modem.Log().Add(QStringLiteral("A telefon foglalt."));
        } else {
          modem.Log().Add(QStringLiteral("A telefont nem vették fel."));
          modem.GsmSend(QStringLiteral("ATH\r\n"));
        }
        EndCall(call, false);
      });
      return;
    case 4:
      // One repetition: half a second, the speech, and its end awaited.
      Beszel = true;
      QTimer::singleShot(500, &Voice(), [this, call] {
        try {
          Voice().SpeakSamples(call->Speech);
          modem.Log().Add(QStringLiteral(" Speech started..."));
          WaitForSpeech([this, call](bool hungUp) {
            ++call->Repetitions;
            if (hungUp || call->Repetitions >= 3 || context.Run.FInFormClose ||
                modem.GSMValasz.contains(QLatin1String("BUSY")))
              return CallStep(call, 5);
            CallStep(call, 4);
          });
        } catch (...) {
          FailCall(call);
        }
      });
      return;
    case 5:
      call->Connected = false;
      modem.GsmSend(QStringLiteral("ATH\r\n"));
      modem.WaitForGSMOK(QString(), QStringLiteral("OK"), 1, [this, call](int) { EndCall(call, true); });
      return;
    }
  } catch (...) {
    FailCall(call);
  }
}

void TAlarms::FailCall(const std::shared_ptr<TCall> &call) {
  Beszel = false;
  context.Errors.WErrorInfo(QStringLiteral("Hiba híváskor. ") + CurrentExceptionText());
  EndCall(call, false);
}

void TAlarms::EndCall(const std::shared_ptr<TCall> &call, bool result) {
  // A call that failed after its answer still ends: else the line stays open.
  if (call->Connected) {
    call->Connected = false;
    try {
      Voice().Skip();
      modem.GsmSend(QStringLiteral("ATH\r\n"));
    } catch (...) {
    }
  }
  modem.EndDialogue();
  context.Run.TelefonSzabad = 1;
  if (const auto done = std::move(call->Done))
    done(result);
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
  if (modem.InDialogue())
    return;
  // The call holds the modem: no queued call, no keep-alive "AT" goes into it.
  run.TelefonSzabad = 0;
  modem.BeginDialogue();
  const auto hangUp = [this] {
    try {
      Voice().Skip();
      modem.GsmSend(QStringLiteral("ATH\r\n"));
    } catch (...) {
    }
    modem.EndDialogue();
    context.Run.TelefonSzabad = 1;
  };
  try {
    modem.GsmSend(QStringLiteral("ATA\r\n"));
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("Hiba híváskor. ") + CurrentExceptionText());
    modem.EndDialogue();
    run.TelefonSzabad = 1;
    return;
  }
  // The greeting a second after the answer, while the line settles.
  QTimer::singleShot(1000, &Voice(), [this, hangUp] {
    try {
      const QString text = NewestAlarmText();
      modem.CarrierLost = false;
      Voice().PrepareBeside(
          kHello + text, SpeechParams(), [this, hangUp](const QByteArray &pcm, const QString &why) {
            try {
              if (!why.isEmpty())
                throw std::runtime_error(why.toStdString());
              Beszel = true;
              Voice().SpeakSamples(pcm);
              WaitForSpeech([hangUp](bool) { hangUp(); });
            } catch (...) {
              Beszel = false;
              context.Errors.WErrorInfo(QStringLiteral("Hiba híváskor. ") + CurrentExceptionText());
              hangUp();
            }
          });
    } catch (...) {
      Beszel = false;
      context.Errors.WErrorInfo(QStringLiteral("Hiba híváskor. ") + CurrentExceptionText());
      hangUp();
    }
  });
}

} // namespace tarvindo
