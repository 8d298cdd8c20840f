#include "GsmModem.h"

#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "GsmText.h"
#include "IniFile.h"
#include "Messages.h"
#include "ProgramDir.h"
#include "RunState.h"
#include "RuntimeContext.h"
#include "Schema.h"
#include "SqlDataSet.h"

#include <QSqlQuery>

namespace tarvindo {

namespace {

const QString kNoCarrier = QStringLiteral("NO CARRIER");

// The text between the first two double quotes of 'line'; 'found' says whether there were two.
QString Quoted(const QString &line, bool *found = nullptr) {
  const qsizetype open = line.indexOf(u'"');
  const qsizetype close = open < 0 ? -1 : line.indexOf(u'"', open + 1);
  if (found)
    *found = close >= 0;
  return close < 0 ? QString() : line.mid(open + 1, close - open - 1);
}

// A line of the log that only counts the passes of a wait (or is empty).
bool IsCounterLine(const QString &line) {
  const QString t = line.trimmed();
  for (QChar c : t)
    if (c < u'0' || c > u'9')
      return false;
  return true;
}

} // namespace

TGsmModem::TGsmModem(TRuntimeContext &context, std::unique_ptr<IGsmPorts> ports)
    : context(context), ports(std::move(ports)) {
  this->ports->SetGsmReceiver([this](const QByteArray &bytes) { GSMRxChar(bytes); });
  waitTimer.setInterval(WaitTickMs);
  QObject::connect(&waitTimer, &QTimer::timeout, &waitTimer, [this] { WaitTick(); });
}

TGsmModem::~TGsmModem() {
  ports->SetGsmReceiver({});
}

// --- Ports -----------------------------------------------------------------------------------------

void TGsmModem::GsmSend(const QString &text) {
  log.Add(QStringLiteral("Write> ") + text);
  ports->GsmWrite(text.toLatin1());
}

void TGsmModem::GsmResetSend(const QString &command) {
  QString error;
  const QByteArray bytes = ParseGsmCommand(command, &error);
  if (!error.isEmpty())
    context.Errors.WErrorInfo(error);
  if (!bytes.isEmpty())
    ports->GsmResetWrite(bytes);
}

// --- Start-up --------------------------------------------------------------------------------------

void TGsmModem::StartModem() {
  GSMAT = 0;
  if (!SettingOf(context.Data, "GsmModem", false).toBool())
    return;
  if (InDialogue()) {
    log.Add(QStringLiteral("A GSM modem indítása elmarad: a modem foglalt."));
    return;
  }
  QStringList badSettings;
  try {
    ports->CloseGsmPort();
    badSettings = ports->LoadSettings();
  } catch (...) {
  }
  for (const QString &report : badSettings)
    context.Errors.WErrorInfo(report);
  GSMValasz.clear();
  try {
    ports->OpenGsm();
    if (SettingOf(context.Data, "GsmModemReset", false).toBool()) {
      ports->CloseGsmReset();
      try {
        ports->OpenGsmReset();
      } catch (...) {
        context.Errors.WErrorInfo(
            QStringLiteral("A gsm modemet újra indító kapcsolót nem lehet megnyitni. ") +
            CurrentExceptionText());
      }
      if (ports->GsmResetOpen()) {
        try {
          const QString init = SettingOf(context.Data, "GsmResetInit").toString();
          if (!init.isEmpty())
            GsmResetSend(init);
          // The switch takes its switch-on command a moment after its initialising one.
          QTimer::singleShot(10, &waitTimer, [this] {
            try {
              if (ports->GsmResetOpen())
                GsmResetSend(SettingOf(context.Data, "GsmOn").toString());
            } catch (...) {
              ports->CloseGsmReset();
            }
          });
        } catch (...) {
          ports->CloseGsmReset();
        }
      }
    }
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("A GSM modem soros portját nem lehet megnyitni. (") +
                              ports->GsmPortName() + QStringLiteral(")\r") + CurrentExceptionText());
  }
  if (!ports->GsmOpen()) {
    context.Run.TelefonSzabad = 1;
    return;
  }
  BeginDialogue();
  log.Clear();
  RunStartDialogue(0);
}

void TGsmModem::RunStartDialogue(int step) {
  // The steps in order; each waits a second for "OK", and the first without it ends the dialogue.
  // Caller identification: the number of each ring's "+CLIP" line decides whether it is answered.
  // New SMS go straight to the line as "+CMT:", where the receiver spots the queries.
  const int channel = SettingOf(context.Data, "GsmModemAudCh", 1).toInt();
  QStringList steps{QStringLiteral("AT"), QStringLiteral("AT+CLIP=1")};
  if (channel != -1)
    steps << QStringLiteral("AT+QAUDCH=") + QString::number(channel);
  steps << QStringLiteral("AT+CMGF=1") << QStringLiteral("AT+CNMI=2,2,0,0,1");
  if (step >= steps.size()) {
    EndStart();
    return;
  }
  WaitForGSMOK(steps[step], QStringLiteral("OK"), 1, [this, step](int answer) {
    if (answer == 1) {
      RunStartDialogue(step + 1);
      return;
    }
    if (step == 0)
      context.Errors.WErrorInfo(QStringLiteral("A GSM Modem nem válaszol!"));
    EndStart();
  });
}

void TGsmModem::EndStart() {
  EndDialogue();
  context.Run.TelefonSzabad = 1;
}

// --- The wait --------------------------------------------------------------------------------------

void TGsmModem::WaitForGSMOK(const QString &Command, const QString &Answer, int Len,
                             std::function<void(int)> done) {
  if (waiting)
    FinishWait(true);
  GSMOk = 0;
  GSMGood1 = Answer;
  if (Len < 2) {
    GSMGood2.clear();
    GSMGood3.clear();
  } else {
    GSMGood2 = QStringLiteral("BUSY");
    GSMGood3 = kNoCarrier;
  }
  waiting = true;
  waitDone = std::move(done);
  waitCommand = Command;
  waitLimitMs = qint64(Len) * 1000;
  lastWriteMs = -1;
  waitElapsed.start();
  log.Add(QStringLiteral("0"));
  waitTimer.start();
  WaitTick();
}

void TGsmModem::WaitTick() {
  if (!waiting)
    return;
  try {
    context.Run.TelefonSzabad = 0;
    if (context.Run.FInFormClose) {
      FinishWait(true);
      return;
    }
    const qint64 ms = waitElapsed.elapsed();
    // An answer already in counts even when the time is up with it.
    if (GSMOk != 0 || ms >= waitLimitMs) {
      FinishWait();
      return;
    }
    // Repeated every 100 ms until answered.
    if (!waitCommand.isEmpty() && ports->GsmOpen() && (lastWriteMs < 0 || ms - lastWriteMs >= RepeatMs)) {
      lastWriteMs = ms;
      GsmSend(waitCommand + QStringLiteral("\r\n"));
    }
    if (IsCounterLine(log.LastLine()))
      log.ReplaceLastLine(QString::number(ms));
    else
      log.Add(QString::number(ms));
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("Hiba a GSM modemre várakozáskor. ") + CurrentExceptionText());
    FinishWait(true);
  }
}

void TGsmModem::FinishWait(bool none) {
  if (!waiting)
    return;
  waiting = false;
  waitTimer.stop();
  const int result = none ? 0 : GSMOk;
  // From the event loop, never inside the receiver or the caller's own step: the next step may
  // set new expected answers and write its command.
  QTimer::singleShot(0, &waitTimer, [done = std::move(waitDone), result] {
    if (done)
      done(result);
  });
  waitDone = {};
}

// --- The receiver ----------------------------------------------------------------------------------

void TGsmModem::GSMRxChar(const QByteArray &bytes) {
  if (bytes.isEmpty())
    return;
  const QString text = QString::fromLatin1(bytes);
  log.Add(text);
  GSMValasz += text;
  try {
    JudgeGSMValasz();
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("Hiba a GSM modem üzenetének feldolgozásakor. ") +
                              CurrentExceptionText());
  }
  if (waiting && GSMOk != 0)
    FinishWait();
}

void TGsmModem::JudgeGSMValasz() {
  enum TCheck { ckGood1, ckGood2, ckGood3, ckRing, ckSms, ckCaller, ckNoCarrier };
  struct TFound {
    TCheck check = ckGood1;
    qsizetype at = -1;
    qsizetype end = -1; // -1: the match is not complete yet
  };
  const QString crlf = QStringLiteral("\r\n");
  for (;;) {
    // The earliest match wins; at one place, the check listed first.
    TFound first;
    const auto consider = [&first](TCheck check, qsizetype at, qsizetype end) {
      if (at >= 0 && (first.at < 0 || at < first.at))
        first = {check, at, end};
    };
    const auto plain = [&](TCheck check, const QString &what) {
      if (what.isEmpty())
        return;
      const qsizetype at = GSMValasz.indexOf(what);
      consider(check, at, at < 0 ? -1 : at + what.size());
    };
    plain(ckGood1, GSMGood1);
    plain(ckGood2, GSMGood2);
    plain(ckGood3, GSMGood3);
    plain(ckRing, QStringLiteral("RING"));
    // "+CMT:" with its header line and its body line.
    if (const qsizetype at = GSMValasz.indexOf(QLatin1String("+CMT:")); at >= 0) {
      const qsizetype header = GSMValasz.indexOf(crlf, at);
      const qsizetype body = header < 0 ? -1 : GSMValasz.indexOf(crlf, header + 2);
      consider(ckSms, at, body < 0 ? -1 : body + 2);
    }
    if (const qsizetype at = GSMValasz.indexOf(QLatin1String("+CLIP:")); at >= 0) {
      const qsizetype end = GSMValasz.indexOf(crlf, at);
      consider(ckCaller, at, end < 0 ? -1 : end + 2);
    }
    plain(ckNoCarrier, kNoCarrier);
    // An incomplete line holds back everything after it until its next chunk.
    if (first.at < 0 || first.end < 0)
      return;

    const QString matched = GSMValasz.mid(first.at, first.end - first.at);
    GSMValasz.remove(0, first.end);
    switch (first.check) {
    case ckGood1:
      GSMOk = 1;
      GSMGood1.clear();
      // Any expected answer is also an answer to the keep-alive.
      GSMAT = 0;
      break;
    case ckGood2:
      GSMOk = 2;
      GSMGood2.clear();
      break;
    case ckGood3:
      GSMOk = 3;
      GSMGood3.clear();
      break;
    case ckRing:
      Ring();
      break;
    case ckSms: {
      const qsizetype header = matched.indexOf(crlf);
      SmsLine(matched.left(header), matched.mid(header + 2, matched.size() - header - 4));
      break;
    }
    case ckCaller:
      CallerLine(matched.left(matched.size() - 2));
      break;
    case ckNoCarrier:
      break;
    }
    // The call has ended: its caller no longer counts for later rings, and a call under way has
    // lost its far end.
    if (matched.contains(kNoCarrier)) {
      caller.clear();
      CarrierLost = true;
    }
  }
}

void TGsmModem::Ring() {
  const QDateTime now = Now();
  if (!caller.isEmpty() && callerTime.msecsTo(now) > CallerKeptMs)
    caller.clear();
  if (!caller.isEmpty())
    callerTime = now;
  ++RingCount;
  if (RingCount > 3 && context.Run.TelefonSzabad >= 2 && IsConfiguredNumber(caller)) {
    postMessage(context.MessageTarget, WM_IncomingCall, 0, 0);
    RingCount = 0;
  }
}

void TGsmModem::CallerLine(const QString &line) {
  caller = Quoted(line);
  callerTime = Now();
}

void TGsmModem::SmsLine(const QString &header, const QString &body) {
  bool found = false;
  const QString sender = Quoted(header, &found);
  if (!found)
    return;
  LastSmsSender = sender;
  if (body == SmsQueryText() && IsConfiguredNumber(sender))
    postMessage(context.MessageTarget, WM_SmsRequest, 0, 0);
}

QString TGsmModem::ConfiguredNumber(const QString &number) {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (number.isEmpty() || !dm || !dm->HasDataSet(QStringLiteral("Telefon2T")))
    return {};
  TSqlTable &table = dm->Table(QStringLiteral("Telefon2T"));
  TConnection *connection = table.Connection();
  if (!connection || !connection->Connected())
    return {};
  const TSqlDialect d = connection->Dialect();
  QSqlQuery q =
      connection->Exec(QStringLiteral("SELECT %1 FROM %2")
                           .arg(QuoteIdent(QStringLiteral("Szam"), d), QuoteIdent(table.TableName(), d)));
  while (q.next())
    if (SamePhoneNumber(number, q.value(0).toString()))
      return q.value(0).toString().trimmed();
  return {};
}

QString TGsmModem::SmsQueryText() const {
  const QString text = TIniFile(ProgramIniPath())
                           .ReadString(QStringLiteral("Installation"), QStringLiteral("SmsQueryText"), {});
  return text.isEmpty() ? QStringLiteral("586") : text;
}

// --- Keep-alive ------------------------------------------------------------------------------------

void TGsmModem::KeepAlive() {
  if (context.Run.TelefonSzabad < 6 || !ports->GsmOpen())
    return;
  if (GSMAT < 10) {
    ++GSMAT;
    GSMGood1 = QStringLiteral("OK");
    GSMGood2.clear();
    GSMGood3.clear();
    GsmSend(QStringLiteral("AT\r\n"));
  }
  if (GSMAT < 10)
    return;
  context.Errors.WErrorInfo(QStringLiteral("A GSM modem nem válaszol az AT parancsra."));
  if (!SettingOf(context.Data, "GsmModemReset", false).toBool())
    return;
  // Ten unanswered seconds: the switch cuts the modem's power, restores it three seconds later,
  // and three seconds after that the modem is initialised again. The switch's initialising
  // command goes once per opening: sent again each second it could undo the switching off.
  try {
    if (!ports->GsmResetOpen()) {
      ports->OpenGsmReset();
      GsmResetSend(SettingOf(context.Data, "GsmResetInit").toString());
    }
  } catch (...) {
    context.Errors.WErrorInfo(QStringLiteral("A gsm modemet újra indító kapcsolót nem lehet megnyitni. ") +
                              CurrentExceptionText());
  }
  if (!ports->GsmResetOpen())
    return;
  try {
    if (GSMAT == 10)
      GsmResetSend(SettingOf(context.Data, "GsmOff").toString());
    else if (GSMAT == 13)
      GsmResetSend(SettingOf(context.Data, "GsmOn").toString());
    else if (GSMAT == 16)
      StartModem();
    ++GSMAT;
  } catch (...) {
    ports->CloseGsmReset();
  }
}

} // namespace tarvindo
