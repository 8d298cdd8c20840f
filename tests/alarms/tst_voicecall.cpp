// Speech and voice calls: the espeak-ng voice with its Hungarian data playing into a recorder
// (what it wrote measured with sox), the call and the answer to a caller against a modem played on
// a pseudo-terminal pair.
#include "AlarmFixture.h"
#include "AudioOutput.h"
#include "FakeModem.h"
#include "IniFile.h"
#include "SpVoice.h"
#include "WavRecorder.h"

#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// The output a call speaks through.
enum class TOutput { Recorder, None, Hung };

// A play that starts and never ends, as a speech engine that hangs.
struct THungSink : IAudioSink {
  bool Start(QIODevice &, QString &) override { return true; }
  void Stop() override {}
};

const QString kNumber = QStringLiteral("+36301234567");

// A voice on an output that records into WAV files.
struct TVoiceRig {
  TVoiceRig() : recorder(dir.path()), audio(ErrorChannel()) {
    audio.SetSinkFactory(recorder.Factory());
    voice.GetVoices();
    voice.SetVoice(QStringLiteral("eSpeak-HU+F3"));
  }
  // Speaks 'text' and waits until it has played out; where it sounded in the recording.
  QPair<double, double> Say(const QString &text, const TSpeechParams &params) {
    bool ended = false;
    const auto link = QObject::connect(&voice, &TSpVoice::EndStream, [&] { ended = true; });
    const double from = recorder.Seconds();
    voice.Speak(text, params);
    const bool done = WaitUntil([&] { return ended; }, 20000);
    QObject::disconnect(link);
    if (!done)
      qWarning("the speech did not end");
    const double to = recorder.Seconds();
    // Silence after it, so that it stands apart in the recording.
    WaitProcessingEvents(450);
    return {from, to};
  }

  QTemporaryDir dir;
  TWavRecorder recorder;
  TAudioOutput audio;
  TSpVoice voice{audio};
};

// Where speech sounded: 'bridge' joins the pauses between words.
QList<QPair<double, double>> Spoken(const QString &file, double bridge = 0.35) {
  return Sounding(file, bridge);
}

double Length(const QPair<double, double> &span) {
  return span.second - span.first;
}

// How long 'pcm' (in the output's format) sounds as Sounding finds it: from its first loud 5 ms
// window to the end of its last one.
double SoundingSeconds(const QByteArray &pcm) {
  const auto *p = reinterpret_cast<const uchar *>(pcm.constData());
  const qint64 frames = pcm.size() / 2;
  constexpr qint64 window = TWavRecorder::Rate / 200;
  qint64 first = -1, last = -1;
  for (qint64 at = 0; at + window <= frames; at += window) {
    double sum = 0;
    for (qint64 i = at; i < at + window; ++i) {
      const double v = qFromLittleEndian<qint16>(p + 2 * i) / 32768.0;
      sum += v * v;
    }
    if (std::sqrt(sum / window) < 0.05)
      continue;
    if (first < 0)
      first = at;
    last = at + window;
  }
  return first < 0 ? 0 : double(last - first) / TWavRecorder::Rate;
}

// A station whose alarm subsystem speaks into a recorder and whose modem is played on a
// pseudo-terminal; one configured number.
struct TCallRig {
  TCallRig() : recorder(dir.path()) {
    f.alarms.Audio().SetSinkFactory(recorder.Factory());
    f.SetSetting("SpeechEngine", QStringLiteral("eSpeak-HU+F3"));
    f.SetSetting("SpeechSpeed", 5);
    f.SetSetting("SpeechVolume", 100);
    f.SetSetting("SpeechPitch", 0);
    f.SetSetting("GsmModemAudCh", 1);
    OpenTable(f.dm.Table(QStringLiteral("Telefon2T")));
    TDataSet &phones = f.dm.DataSet(QStringLiteral("Telefon2T"));
    phones.Append();
    phones.FieldByName("Szam").SetAsString(QStringLiteral("36301234567"));
    phones.Post();
    ready = fake.Start();
    TIniFile(ProgramIniPath()).WriteString(QStringLiteral("GSM"), QStringLiteral("Port"), fake.Device());
    f.alarms.CreateSpeechEngine();
  }
  TGsmModem &Modem() { return f.alarms.Modem(); }
  QStringList Log() const { return const_cast<TCallRig *>(this)->Modem().Log().Lines(); }
  // The utterances recorded.
  QList<QPair<double, double>> Utterances() {
    recorder.Finish();
    return recorder.HasChannel(TSpVoice::Channel) ? Spoken(recorder.Path(TSpVoice::Channel))
                                                  : QList<QPair<double, double>>{};
  }
  // How long 'text' sounds with the rig's settings.
  double LengthOf(const QString &text) {
    return SoundingSeconds(f.alarms.Voice().Synthesize(text, {100, 0, 5}));
  }
  void AddAlarm(const QString &text, const QString &when) {
    TDataSet &a = f.dm.DataSet(QStringLiteral("AlarmsT"));
    a.Append();
    a.FieldByName("Message2").SetAsString(text);
    a.FieldByName("Idopont").SetValue(TDataStoreFixture::At(when));
    a.Post();
  }

  QTemporaryDir dir;
  TWavRecorder recorder;
  TAlarmFixture f{QStringLiteral("sqlite"), true};
  TFakeModem fake;
  bool ready = false;
};

} // namespace

Q_DECLARE_METATYPE(TOutput)

class TestVoiceCall : public QObject {
  Q_OBJECT

 private slots:
  void rateScale_data();
  void rateScale();
  void voices();
  void slowerRatesLastLonger();
  void lowerVolumesSoundSofter();
  void markupCharactersAreReadOut();
  void call_data();
  void call();
  void incomingCall_data();
  void incomingCall();
  void speechTest();
};

void TestVoiceCall::rateScale_data() {
  QTest::addColumn<int>("rate");
  QTest::addColumn<int>("wpm");
  QTest::newRow("slowest") << -10 << 80;
  QTest::newRow("default -7") << -7 << 101;
  QTest::newRow("normal") << 0 << 175;
  QTest::newRow("5") << 5 << 281;
  QTest::newRow("fastest") << 10 << 450;
  QTest::newRow("beyond the scale") << -15 << 80;
}

// Every step of the scale is its own speed: each one slower than the next.
void TestVoiceCall::rateScale() {
  QFETCH(int, rate);
  QFETCH(int, wpm);
  QCOMPARE(TSpVoice::RateWpm(rate), wpm);
  for (int r = -10; r < 10; ++r)
    QVERIFY2(TSpVoice::RateWpm(r) < TSpVoice::RateWpm(r + 1), qPrintable(QString::number(r)));
  QCOMPARE(TSpVoice::PitchValue(-10), 0);
  QCOMPARE(TSpVoice::PitchValue(0), 50);
  QCOMPARE(TSpVoice::PitchValue(10), 100);
}

void TestVoiceCall::voices() {
  TVoiceRig r;
  QStringList voices = r.voice.GetVoices();
  QVERIFY(voices.contains(QStringLiteral("eSpeak-HU")));
  QVERIFY(voices.contains(QStringLiteral("eSpeak-HU+F3")));
  QVERIFY(voices.contains(QStringLiteral("eSpeak-EN-GB")));
  QVERIFY(!voices.contains(QStringLiteral("eSpeak-EN-GB+F3")));
  QCOMPARE(voices.removeDuplicates(), 0);
  r.voice.SetVoice(QStringLiteral("eSpeak-HU+F3"));
  QCOMPARE(r.voice.Voice(), QStringLiteral("eSpeak-HU+F3"));
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, r.voice.SetVoice(QStringLiteral("eSpeak-NINCS")));
  r.voice.SetVoice(QString());
  // Without a voice speaking fails, and no end of speech comes.
  bool ended = false;
  connect(&r.voice, &TSpVoice::EndStream, [&] { ended = true; });
  QVERIFY_THROWS_EXCEPTION(std::runtime_error, r.voice.Speak(QStringLiteral("Egy."), {}));
  WaitProcessingEvents(50);
  QVERIFY(!ended);
}

// The recorded length of one text at -10, -9, -8, -7, 0 and 10: each slower step sounds longer.
void TestVoiceCall::slowerRatesLastLonger() {
  TVoiceRig r;
  QList<double> lengths;
  QList<QPair<double, double>> spans;
  const QList<int> rates{-10, -9, -8, -7, 0, 10};
  for (int rate : rates)
    spans << r.Say(QStringLiteral("Egy kettő."), {100, 0, rate});
  r.recorder.Finish();
  const QList<QPair<double, double>> sounded = Spoken(r.recorder.Path(TSpVoice::Channel));
  for (const auto &span : spans) {
    // The sounding parts within the play's time.
    double first = -1, last = -1;
    for (const auto &s : sounded)
      if (s.first >= span.first - 0.01 && s.second <= span.second + 0.02) {
        if (first < 0)
          first = s.first;
        last = s.second;
      }
    QVERIFY(first >= 0);
    lengths << last - first;
  }
  for (int i = 0; i + 1 < lengths.size(); ++i)
    QVERIFY2(lengths[i] > lengths[i + 1] + 0.02, qPrintable(QStringLiteral("%1: %2 s, %3: %4 s")
                                                                .arg(rates[i])
                                                                .arg(lengths[i])
                                                                .arg(rates[i + 1])
                                                                .arg(lengths[i + 1])));
  // The whole scale is more than a factor of four.
  QVERIFY(lengths.front() > 4 * lengths.back());
}

// The RMS amplitude of one text at the volumes 100, 60 and 20.
void TestVoiceCall::lowerVolumesSoundSofter() {
  TVoiceRig r;
  QList<QPair<double, double>> spans;
  for (int volume : {100, 60, 20})
    spans << r.Say(QStringLiteral("Egy kettő."), {volume, 0, 5});
  r.recorder.Finish();
  QList<double> rms;
  for (const auto &span : spans)
    rms << SoxStat(r.recorder.Path(TSpVoice::Channel), span.first, Length(span)).Rms;
  QVERIFY2(rms[0] > rms[1] * 1.3 && rms[1] > rms[2] * 2,
           qPrintable(QStringLiteral("%1 %2 %3").arg(rms[0]).arg(rms[1]).arg(rms[2])));
  // The settings' volume as a percentage of the synthesiser's normal one.
  QVERIFY(std::abs(rms[1] / rms[0] - 0.6) < 0.15);
}

// "<" and "&" in an alarm text are words to be read, not markup that swallows what follows.
void TestVoiceCall::markupCharactersAreReadOut() {
  TVoiceRig r;
  const QPair<double, double> plain = r.Say(QStringLiteral("egy kettő három"), {100, 0, 5});
  const QPair<double, double> marked = r.Say(QStringLiteral("egy <kettő & három"), {100, 0, 5});
  r.recorder.Finish();
  const QString file = r.recorder.Path(TSpVoice::Channel);
  const auto sounding = [&](const QPair<double, double> &span) {
    double total = 0;
    for (const auto &s : Spoken(file))
      if (s.first >= span.first - 0.01 && s.second <= span.second + 0.02)
        total = s.second - span.first;
    return total;
  };
  // Taken as markup, "<kettő & három" would be dropped and only "egy" heard, a third of the text;
  // read as text, the "&" is one more word.
  QVERIFY2(sounding(marked) > sounding(plain) + 0.05,
           qPrintable(QStringLiteral("%1 %2").arg(sounding(marked)).arg(sounding(plain))));
}

void TestVoiceCall::call_data() {
  QTest::addColumn<int>("channel");
  QTest::addColumn<QString>("voice");
  QTest::addColumn<TOutput>("output");
  QTest::addColumn<QList<TSay>>("dialled"); // what the modem says after "ATD"
  QTest::addColumn<QStringList>("commands");
  QTest::addColumn<int>("utterances");
  QTest::addColumn<QString>("logLine");
  QTest::addColumn<bool>("result");
  QTest::addColumn<QString>("report");
  const QString f3 = QStringLiteral("eSpeak-HU+F3");
  const QString atd = QStringLiteral("ATD") + kNumber + QLatin1Char(';');
  const QStringList answered{"AT", "AT+QAUDCH=1", "AT+COLP=1", atd, "ATH"};
  const QList<TSay> ok{{20, "\r\nOK\r\n"}};
  QTest::newRow("answered and listened to")
      << 1 << f3 << TOutput::Recorder << ok << answered << 3 << "Start speech..." << true << "";
  QTest::newRow("hung up during the first repetition")
      << 1 << f3 << TOutput::Recorder << QList<TSay>{{20, "\r\nOK\r\n"}, {900, "\r\nNO CARRIER\r\n"}}
      << answered << 1 << "A telefont letették." << true << "";
  QTest::newRow("busy") << 1 << f3 << TOutput::Recorder << QList<TSay>{{20, "\r\nBUSY\r\n"}}
                        << QStringList{"AT", "AT+QAUDCH=1", "AT+COLP=1", atd} << 0 << "A telefon foglalt."
                        << false << "";
  QTest::newRow("no answer") << 1 << f3 << TOutput::Recorder << QList<TSay>{{20, "\r\nNO CARRIER\r\n"}}
                             << answered << 0 << "A telefont nem vették fel." << false << "";
  QTest::newRow("no audio channel command")
      << -1 << f3 << TOutput::Recorder << ok << QStringList{"AT", "AT+COLP=1", atd, "ATH"} << 3
      << "Start speech..." << true << "";
  // Speech that cannot sound: nobody is rung to hear silence.
  const QString noSpeech = QStringLiteral("A beszéd nem játszható le, a hívás elmarad.");
  const QString noSpeechReport =
      QStringLiteral("Hiba híváskor. A beszéd nem játszható le, ezért a hívás elmarad: ");
  QTest::newRow("no voice") << 1 << "eSpeak-NINCS" << TOutput::Recorder << ok << QStringList() << 0
                            << noSpeech << false << noSpeechReport;
  QTest::newRow("an output that cannot play")
      << 1 << f3 << TOutput::None << ok << QStringList() << 0 << noSpeech << false << noSpeechReport;
  // Each repetition waits its passes out, the voice is chosen anew, and the call goes on.
  QTest::newRow("a speech that never ends")
      << 1 << f3 << TOutput::Hung << ok << answered << 0 << "Hívás idő túlfutás hiba." << true << "";
}

// The call's dialogue, its repetitions and how it ends; the modem is held throughout and free after.
void TestVoiceCall::call() {
  QFETCH(int, channel);
  QFETCH(QString, voice);
  QFETCH(TOutput, output);
  QFETCH(QList<TSay>, dialled);
  QFETCH(QStringList, commands);
  QFETCH(int, utterances);
  QFETCH(QString, logLine);
  QFETCH(bool, result);
  QFETCH(QString, report);
  TCallRig r;
  QVERIFY(r.ready);
  r.f.SetSetting("GsmModemAudCh", channel);
  r.f.SetSetting("SpeechEngine", voice);
  r.f.alarms.CreateSpeechEngine();
  if (output == TOutput::None)
    r.f.alarms.Audio().SetSinkFactory([](const QString &, QString &error) -> std::unique_ptr<IAudioSink> {
      error = QStringLiteral("nincs hangeszköz");
      return nullptr;
    });
  if (output == TOutput::Hung) {
    r.f.alarms.Audio().SetSinkFactory([](const QString &, QString &) -> std::unique_ptr<IAudioSink> {
      return std::make_unique<THungSink>();
    });
    r.f.alarms.SpeechWaitPasses = 30;
  }
  const QString atd = QStringLiteral("ATD") + kNumber + QLatin1Char(';');
  r.fake.Answer(atd, dialled);
  r.fake.AnswerAllOk();
  // The modem's keep-alive and the queue's count run as the timer runs them, all through the call.
  int highest = 0;
  QTimer duty;
  QObject::connect(&duty, &QTimer::timeout, [&] {
    r.f.alarms.HandlePhone();
    r.Modem().KeepAlive();
    highest = std::max(highest, r.f.run.TelefonSzabad);
  });
  duty.start(50);
  const QString text = QStringLiteral("Kazán hiba.");
  // The duty stops with the call's end, before the queue could count the freed modem on.
  const bool called = Awaited<bool>(
      [&](std::function<void(bool)> done) {
        r.f.alarms.Hivas(text, kNumber, [&duty, done](bool ok) {
          duty.stop();
          done(ok);
        });
      },
      !result);
  duty.stop();
  QCOMPARE(called, result);
  QCOMPARE(highest, 0);
  QCOMPARE(r.f.run.TelefonSzabad, 1);
  const QStringList callLog = r.Log();
  if (commands.isEmpty()) {
    // Tried again, as the queue does: still not dialled, and said once. An SMS goes as ever.
    QVERIFY(
        !Awaited<bool>([&](std::function<void(bool)> done) { r.f.alarms.Hivas(text, kNumber, done); }, true));
    r.f.SetSetting("GsmModem", true);
    QVERIFY(Awaited<bool>(
        [&](std::function<void(bool)> done) {
          r.f.alarms.SendSMS(QStringLiteral("Kazán hiba."), kNumber, done);
        },
        false));
    QVERIFY(r.fake.WaitForCommands(4));
    WaitProcessingEvents(100);
    QVERIFY2(!r.fake.Received.join(u'|').contains(QStringLiteral("ATD")),
             qPrintable(r.fake.Received.join(u'|')));
    QCOMPARE(r.fake.Texts, QList<QByteArray>{"Kazan hiba."});
    commands = r.fake.Commands();
  }
  QVERIFY(r.fake.WaitForCommands(commands.size()));
  WaitProcessingEvents(100);
  QCOMPARE(r.fake.Commands(), commands);
  QVERIFY2(callLog.contains(logLine), qPrintable(callLog.join(QLatin1Char('|'))));
  if (output == TOutput::Hung) {
    QCOMPARE(r.Log().count(logLine), 3);
    QCOMPARE(r.Log().count(QStringLiteral("Speech engine frissítve.")), 3);
  }
  const QList<QPair<double, double>> spoken = r.Utterances();
  QCOMPARE(spoken.size(), utterances);
  // Each whole repetition is the whole text, "Helló." first.
  const double one = utterances ? r.LengthOf(QStringLiteral(" Helló. Kazán hiba.")) : 0;
  if (utterances == 3)
    for (const auto &s : spoken)
      QVERIFY2(std::abs(Length(s) - one) < 0.15, qPrintable(QStringLiteral("%1 %2").arg(Length(s)).arg(one)));
  if (utterances == 1)
    QVERIFY(Length(spoken.front()) < one - 0.1);
  if (!report.isEmpty())
    QVERIFY2(r.f.Errors(report).size() == 1, qPrintable(r.f.errors.join(u'|')));
  else
    QCOMPARE(r.f.errors, QStringList());
}

void TestVoiceCall::incomingCall_data() {
  QTest::addColumn<QStringList>("alarms"); // Message2 and Idopont, in pairs
  QTest::addColumn<QString>("heard");
  QTest::addColumn<QString>("voice");
  QTest::newRow("the newest alarm") << QStringList{"Szivattyú leállt, nyomás alacsony.",
                                                   "2024-05-06 09:00:00", "Kazán hiba.",
                                                   "2024-05-06 09:30:00"}
                                    << "Kazán hiba."
                                    << "eSpeak-HU+F3";
  QTest::newRow("no alarm yet") << QStringList{} << "Még nem volt riasztás."
                                << "eSpeak-HU+F3";
  QTest::newRow("no voice") << QStringList{} << ""
                            << "eSpeak-NINCS";
}

// A configured caller's fourth ring: the call is answered, "Helló." and the newest alarm are
// spoken once, the call hung up; the modem is held from "ATA" to "ATH", so neither the keep-alive
// nor the queue's count reaches it meanwhile.
void TestVoiceCall::incomingCall() {
  QFETCH(QStringList, alarms);
  QFETCH(QString, heard);
  QFETCH(QString, voice);
  TCallRig r;
  QVERIFY(r.ready);
  for (qsizetype i = 0; i + 1 < alarms.size(); i += 2)
    r.AddAlarm(alarms[i], alarms[i + 1]);
  r.f.SetSetting("SpeechEngine", voice);
  r.f.alarms.CreateSpeechEngine();
  r.Modem().Ports().LoadSettings();
  r.Modem().Ports().OpenGsm();
  QVERIFY(r.Modem().GsmOpen());
  r.fake.AnswerAllOk();
  r.f.run.TelefonSzabad = 6;

  // The rings come to the main form as a message.
  struct TTarget : QObject {
    TAlarms *alarms = nullptr;
    void customEvent(QEvent *e) override {
      if (const TMessageEvent *m = AsMessage(e); m && m->Msg == WM_IncomingCall)
        alarms->WMIncomingCall();
    }
  } target;
  target.alarms = &r.f.alarms;
  r.f.context.MessageTarget = &target;
  int highest = 0;
  bool answering = false;
  // The modem is free again once "ATH" has been written; the fake modem reads it a moment later
  // (longer on a loaded machine), so the hang-up is taken from the modem's own log.
  bool hungUp = false;
  QObject::connect(&r.Modem().Log(), &TModemLog::LineAdded, [&hungUp](const QString &line) {
    if (line.startsWith(QStringLiteral("Write> ATH")))
      hungUp = true;
  });
  QTimer duty;
  QObject::connect(&duty, &QTimer::timeout, [&] {
    r.f.alarms.HandlePhone();
    r.Modem().KeepAlive();
    if (answering && !hungUp)
      highest = std::max(highest, r.f.run.TelefonSzabad);
  });
  duty.start(50);
  const QByteArray ring = "\r\nRING\r\n\r\n+CLIP: \"" + kNumber.toLatin1() + "\",145,\"\",0,\"\",0\r\n";
  r.fake.Say({{0, ring}, {50, ring}, {50, ring}, {50, ring}});
  QVERIFY(WaitUntil([&] { return r.fake.Received.contains(QStringLiteral("ATA")); }, kit::PtyWaitMs));
  answering = true;
  QVERIFY(WaitUntil([&] { return r.fake.Received.contains(QStringLiteral("ATH")); }, 20000));
  answering = false;
  duty.stop();
  QCOMPARE(highest, 0);
  // Free again: the queue counts on from 1.
  QVERIFY(r.f.run.TelefonSzabad >= 1);
  const QStringList received = r.fake.Received;
  const qsizetype ata = received.indexOf(QStringLiteral("ATA"));
  QCOMPARE(received.mid(ata), (QStringList{"ATA", "ATH"}));
  const QList<QPair<double, double>> spoken = r.Utterances();
  if (heard.isEmpty()) {
    QCOMPARE(spoken.size(), 0);
    QCOMPARE(r.f.Errors(QStringLiteral("Hiba híváskor. ")).size(), 1);
    return;
  }
  QCOMPARE(spoken.size(), 1);
  const double expected = r.LengthOf(QStringLiteral(" Helló. ") + heard);
  QVERIFY2(std::abs(Length(spoken.front()) - expected) < 0.15,
           qPrintable(QStringLiteral("%1 %2").arg(Length(spoken.front())).arg(expected)));
}

// "Beszéd teszt" returns at once and the test text sounds once it is made; without an output it
// is reported.
void TestVoiceCall::speechTest() {
  TCallRig r;
  r.f.alarms.SpeechTestBtnClick();
  QVERIFY(!r.f.alarms.Voice().Speaking());
  QVERIFY(WaitUntil([&r] { return r.f.alarms.Voice().Speaking(); }, 20000));
  QVERIFY(WaitUntil([&r] { return !r.f.alarms.Voice().Speaking(); }, 20000));
  const QList<QPair<double, double>> spoken = r.Utterances();
  QCOMPARE(spoken.size(), 1);
  const double expected = r.LengthOf(QStringLiteral(" Ez egy beszéd teszt."));
  QVERIFY2(std::abs(Length(spoken.front()) - expected) < 0.15,
           qPrintable(QStringLiteral("%1 %2").arg(Length(spoken.front())).arg(expected)));
  QCOMPARE(r.f.errors, QStringList());

  r.f.alarms.Audio().SetSinkFactory([](const QString &, QString &error) -> std::unique_ptr<IAudioSink> {
    error = QStringLiteral("nincs hangeszköz");
    return nullptr;
  });
  r.f.alarms.SpeechTestBtnClick();
  QVERIFY(WaitUntil([&r] { return !r.f.errors.isEmpty(); }, 20000));
  QCOMPARE(r.f.errors, QStringList{"Hiba a beszéd tesztjekor. a hangkimenet nem szól: nincs hangeszköz"});
}

QTEST_MAIN(TestVoiceCall)
#include "tst_voicecall.moc"
