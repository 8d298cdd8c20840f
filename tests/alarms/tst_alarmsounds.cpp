// The alarm sounds as the engine starts and acknowledgement stops them, recorded at the pace of a
// device into one WAV file per channel and measured with sox: the siren, the event beep, the alarm
// sound file with its repeats, the event sound, a PC without sound output, and the beep device's
// one tone at a time. Sound runs in real time here: the timers are the siren's own.
#include "AlarmFixture.h"
#include "AlarmSounds.h"
#include "WavRecorder.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// An alarm condition switched on by V<var> and off again; Inactive ones show no line.
QVariantMap Alarm(int var, bool inactive = false) {
  return {{"ExpOn", QStringLiteral("V%1>0").arg(var)},
          {"StrOn", QStringLiteral("Riasztás %1").arg(var)},
          {"AlarmOn", true},
          {"AlarmOff", true},
          {"AlarmOnScan", 0},
          {"AlarmOffScan", 0},
          {"Inactive", inactive}};
}

// A plain event switched on by V<var>.
QVariantMap Event(int var) {
  QVariantMap c = Alarm(var);
  c["AlarmOn"] = false;
  c["AlarmOff"] = false;
  c["StrOn"] = QStringLiteral("Esemény %1").arg(var);
  return c;
}

// Within 'tolerance' seconds.
bool Near(double value, double expected, double tolerance) {
  return std::abs(value - expected) <= tolerance;
}

// A run of the alarm handling: where in the recording it began and ended. What it starts or stops
// happens in between, after its rows are written.
struct TRunTime {
  double From = 0;
  double To = 0;
  bool Holds(double t) const { return t >= From - 0.01 && t <= To + 0.01; }
};

QString SpansText(const QList<QPair<double, double>> &spans) {
  QStringList out;
  for (const auto &[from, to] : spans)
    out << QStringLiteral("%1-%2").arg(from, 0, 'f', 3).arg(to, 0, 'f', 3);
  return out.join(QLatin1Char(' '));
}

// A station's alarm subsystem whose sounds play into a recorder; sound files made by sox.
struct TSoundFixture {
  TSoundFixture() : recorder(files.path() + QStringLiteral("/out")) {
    f.alarms.Audio().SetSinkFactory(recorder.Factory());
    tone = files.filePath(QStringLiteral("tone.wav"));
    longTone = files.filePath(QStringLiteral("long.ogg"));
    MakeTone(tone, 0.3, 600);
    MakeTone(longTone, 1.0, 800);
  }

  // One run of the alarm handling 'secs' seconds of the engine's clock after the last.
  TRunTime Run(int secs = 1) {
    TRunTime at{recorder.Seconds(), 0};
    f.Run(secs);
    at.To = recorder.Seconds();
    return at;
  }
  // 'bridge': the longest silence a span may hold (a restart decodes its file again, which takes
  // longer on a loaded machine).
  QList<QPair<double, double>> Spans(const QString &channel, double bridge = 0.03) {
    return recorder.HasChannel(channel) ? Sounding(recorder.Path(channel), bridge)
                                        : QList<QPair<double, double>>{};
  }
  TAlarmSounds &Sounds() { return f.alarms.Sounds(); }

  QTemporaryDir files;
  TWavRecorder recorder;
  TAlarmFixture f{QStringLiteral("sqlite"), true};
  QString tone;
  QString longTone;
};

} // namespace

class TestAlarmSounds : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void siren();
  void eventBeep();
  void beepDuringSiren();
  void repeats_data();
  void repeats();
  void newAlarmRestarts();
  void engineStopsTheSound();
  void noSound_data();
  void noSound();
  void eventSoundOnce();
  void acknowledgementLeavesEventSound();
  void undecodableFile_data();
  void undecodableFile();
  void relativePath();
  void noSoundDevice();
  void oneToneAtATime();
};

void TestAlarmSounds::initTestCase() {
  QVERIFY2(QProcess::execute(QStringLiteral("sox"), {QStringLiteral("--version")}) == 0, "sox is needed");
}

// About 2.4 s of siren: 0.8 s slices at 2000, 1000 and 2000 Hz without a gap, ended by
// acknowledgement.
void TestAlarmSounds::siren() {
  TSoundFixture s;
  s.f.SetSetting("AlarmNino", true);
  s.f.Condition(1, Alarm(1));
  s.f.SetVar(1, 1);
  const TRunTime run = s.Run();
  QCOMPARE(s.f.run.JelzoW & 8, 8);
  QVERIFY(s.Sounds().BeepTimer.isActive());
  QTest::qWait(2400);
  const double ack = s.recorder.Seconds();
  s.f.alarms.Nyugtazas(false);
  QCOMPARE(s.f.run.JelzoW & 8, 0);
  QVERIFY(!s.Sounds().BeepTimer.isActive());
  QTest::qWait(300);
  s.recorder.Finish();

  const auto spans = s.Spans(QStringLiteral("Beep"));
  QVERIFY2(spans.size() == 1, qPrintable(SpansText(spans)));
  QVERIFY2(run.Holds(spans[0].first) && Near(spans[0].second, ack, 0.03), qPrintable(SpansText(spans)));
  const double start = spans[0].first;
  const QString file = s.recorder.Path(QStringLiteral("Beep"));
  for (const auto &[at, hz] : {std::pair{0.1, 2000}, {0.9, 1000}, {1.7, 2000}}) {
    const TSoxStat slice = SoxStat(file, start + at, 0.6);
    QVERIFY2(Near(slice.Frequency, hz, hz * 0.03), qPrintable(QString::number(slice.Frequency)));
    QVERIFY(slice.Rms > 0.3);
    QVERIFY(Near(slice.Length, 0.6, 0.001));
  }
  QVERIFY(SoxStat(file, ack + 0.05, 0.2).Rms < 0.001);
}

// An event beeps about 200 ms at 1000 Hz; the alarm word's sound bit stays clear.
void TestAlarmSounds::eventBeep() {
  TSoundFixture s;
  s.f.SetSetting("EventBeep", true);
  s.f.Condition(1, Event(1));
  s.f.SetVar(1, 1);
  const TRunTime run = s.Run();
  QTest::qWait(500);
  s.recorder.Finish();
  QCOMPARE(s.f.run.JelzoW & 8, 0);
  const auto spans = s.Spans(QStringLiteral("Beep"));
  // The event beep's timer may come late, never early.
  QVERIFY2(spans.size() == 1 && run.Holds(spans[0].first) && spans[0].second - spans[0].first > 0.19 &&
               spans[0].second - spans[0].first < 0.3,
           qPrintable(SpansText(spans)));
  const TSoxStat slice = SoxStat(s.recorder.Path(QStringLiteral("Beep")), spans[0].first + 0.03, 0.12);
  QVERIFY2(Near(slice.Frequency, 1000, 30), qPrintable(QString::number(slice.Frequency)));
  QVERIFY(!s.Sounds().Beep.HasTone());
}

// A beep during the siren takes the device for its tone and leaves the siren sounding after it.
void TestAlarmSounds::beepDuringSiren() {
  TSoundFixture s;
  s.f.SetSetting("AlarmNino", true);
  s.f.SetSetting("EventBeep", true);
  s.f.Condition(1, Alarm(1));
  s.f.Condition(2, Event(2));
  s.f.SetVar(1, 1);
  const TRunTime start = s.Run();
  QTest::qWait(500);
  s.f.SetVar(2, 1);
  const TRunTime beep = s.Run();
  QTest::qWait(1200);
  QVERIFY(s.Sounds().BeepTimer.isActive());
  QVERIFY(!s.Sounds().EventBeepTimer.isActive());
  const double ack = s.recorder.Seconds();
  s.f.alarms.Nyugtazas(false);
  QTest::qWait(200);
  s.recorder.Finish();
  const auto spans = s.Spans(QStringLiteral("Beep"));
  QVERIFY2(spans.size() == 1 && start.Holds(spans[0].first) && Near(spans[0].second, ack, 0.03),
           qPrintable(SpansText(spans)));
  const QString file = s.recorder.Path(QStringLiteral("Beep"));
  const TSoxStat during = SoxStat(file, beep.To + 0.02, 0.12);
  QVERIFY2(Near(during.Frequency, 1000, 30), qPrintable(QString::number(during.Frequency)));
  // One tone at a time: never two mixed, which would be louder than one.
  QVERIFY(SoxStat(file, spans[0].first, ack - spans[0].first).Rms < 0.37);
}

void TestAlarmSounds::repeats_data() {
  QTest::addColumn<int>("repeat");
  QTest::addColumn<int>("waitMs");      // before acknowledgement
  QTest::addColumn<double>("sounding"); // seconds of sound before acknowledgement
  QTest::newRow("AlarmSoundRepeat 3: three plays, then silence") << 3 << 1500 << 0.9;
  QTest::newRow("AlarmSoundRepeat 1") << 1 << 800 << 0.3;
  QTest::newRow("AlarmSoundRepeat 0: until acknowledgement") << 0 << 1500 << -1.0;
}

// The 0.3 s file plays its repeat count and stops, the alarm word's bit 8 set until
// acknowledgement; with 0 it plays until acknowledgement.
void TestAlarmSounds::repeats() {
  QFETCH(int, repeat);
  QFETCH(int, waitMs);
  QFETCH(double, sounding);
  TSoundFixture s;
  s.f.SetSetting("AlarmSound", s.tone);
  s.f.SetSetting("AlarmSoundRepeat", repeat);
  s.f.Condition(1, Alarm(1));
  s.f.SetVar(1, 1);
  s.Run();
  QCOMPARE(s.f.run.JelzoW & 8, 8);
  QTest::qWait(waitMs);
  QCOMPARE(s.f.run.JelzoW & 8, 8);
  const double ack = s.recorder.Seconds();
  s.f.alarms.Nyugtazas(false);
  QTest::qWait(300);
  s.recorder.Finish();
  const auto spans = s.Spans(QStringLiteral("MediaPlayer"));
  QVERIFY2(spans.size() == 1, qPrintable(SpansText(spans)));
  if (sounding > 0) {
    // Each repeat starts a moment after the last play's end.
    QVERIFY2(spans[0].second - spans[0].first > sounding - 0.01 &&
                 spans[0].second - spans[0].first < sounding + 0.12,
             qPrintable(SpansText(spans)));
    QCOMPARE(s.Sounds().PlayedCount, repeat);
  } else {
    QVERIFY2(Near(spans[0].second, ack, 0.03), qPrintable(SpansText(spans)));
    QVERIFY(s.Sounds().PlayedCount >= 3);
  }
  const TSoxStat slice = SoxStat(s.recorder.Path(QStringLiteral("MediaPlayer")), spans[0].first + 0.05, 0.2);
  QVERIFY2(Near(slice.Frequency, 600, 20), qPrintable(QString::number(slice.Frequency)));
  QVERIFY(!s.Sounds().MediaPlayer.Enabled);
}

// A new alarm while the sound plays starts it again from the beginning with a fresh count.
void TestAlarmSounds::newAlarmRestarts() {
  TSoundFixture s;
  s.f.SetSetting("AlarmSound", s.tone);
  s.f.SetSetting("AlarmSoundRepeat", 3);
  s.f.Condition(1, Alarm(1));
  s.f.Condition(2, Alarm(2));
  s.f.SetVar(1, 1);
  s.Run();
  QTest::qWait(450);
  s.f.SetVar(2, 1);
  const double again = s.Run().To;
  QTest::qWait(1400);
  s.recorder.Finish();
  const auto spans = s.Spans(QStringLiteral("MediaPlayer"), 0.25);
  QVERIFY2(spans.size() == 1, qPrintable(SpansText(spans)));
  // Three whole plays after the second alarm (its file decoded again first).
  QVERIFY2(spans[0].second - again > 0.89 && spans[0].second - again < 1.35, qPrintable(SpansText(spans)));
  QCOMPARE(s.Sounds().PlayedCount, 3);
}

// An alarm change that leaves no alarm line stops the alarm sound; the alarm word keeps bit 8.
void TestAlarmSounds::engineStopsTheSound() {
  TSoundFixture s;
  s.f.SetSetting("AlarmSound", s.tone);
  s.f.SetSetting("AlarmSoundRepeat", 0);
  s.f.Condition(1, Alarm(1));
  s.f.Condition(2, Alarm(2, true)); // shows no line
  s.f.SetVar(1, 1);
  s.Run();
  s.f.SetVar(2, 1);
  s.Run();
  s.f.SetVar(1, 0);
  s.Run(); // its release leaves the white line of the ended alarm
  QTest::qWait(500);
  s.Run(601); // the white line is gone: no alarm change, the sound plays on
  QTest::qWait(400);
  QVERIFY(s.f.Engine().AlarmLines().empty());
  s.f.SetVar(2, 0);
  const TRunTime stop = s.Run();
  QTest::qWait(400);
  s.recorder.Finish();
  const auto spans = s.Spans(QStringLiteral("MediaPlayer"));
  QVERIFY2(spans.size() == 1 && stop.Holds(spans[0].second) && stop.From - spans[0].first > 0.8,
           qPrintable(SpansText(spans)));
  QCOMPARE(s.f.run.JelzoW & 8, 8);
}

void TestAlarmSounds::noSound_data() {
  QTest::addColumn<QString>("alarmSound");
  QTest::newRow("no alarm sound") << QString();
  QTest::newRow("a file that does not exist") << QStringLiteral("nincs.wav");
  QTest::newRow("a folder") << QStringLiteral(".");
}

// Without an existing alarm sound file and with the siren off, nothing sounds and bit 8 stays
// clear.
void TestAlarmSounds::noSound() {
  QFETCH(QString, alarmSound);
  TSoundFixture s;
  s.f.SetSetting("AlarmSound", alarmSound);
  s.f.Condition(1, Alarm(1));
  s.f.SetVar(1, 1);
  s.Run();
  QTest::qWait(300);
  s.recorder.Finish();
  QCOMPARE(s.f.run.JelzoW & 8, 0);
  for (const char *channel : {"Beep", "MediaPlayer", "MediaPlayer1", "MediaPlayer2"})
    QVERIFY(s.Spans(QString::fromLatin1(channel)).isEmpty());
  QVERIFY(s.f.Errors().isEmpty());
}

// The event sound plays once whatever EventSoundRepeat holds.
void TestAlarmSounds::eventSoundOnce() {
  TSoundFixture s;
  s.f.SetSetting("EventSound", s.tone);
  s.f.SetSetting("EventSoundRepeat", 5);
  s.f.Condition(1, Event(1));
  s.f.SetVar(1, 1);
  s.Run();
  QTest::qWait(1000);
  s.recorder.Finish();
  const auto spans = s.Spans(QStringLiteral("MediaPlayer1"));
  QVERIFY2(spans.size() == 1 && Near(spans[0].second - spans[0].first, 0.3, 0.04),
           qPrintable(SpansText(spans)));
  QCOMPARE(s.f.run.JelzoW & 8, 0);
}

// Acknowledgement silences the alarm sound and the siren; the event sound plays to its end.
void TestAlarmSounds::acknowledgementLeavesEventSound() {
  TSoundFixture s;
  s.f.SetSetting("AlarmSound", s.tone);
  s.f.SetSetting("AlarmSoundRepeat", 0);
  s.f.SetSetting("AlarmNino", true);
  s.f.SetSetting("EventSound", s.longTone);
  s.f.Condition(1, Alarm(1));
  s.f.Condition(2, Event(2));
  s.f.SetVar(1, 1);
  s.f.SetVar(2, 1);
  s.Run();
  QTest::qWait(500);
  const double ack = s.recorder.Seconds();
  s.f.alarms.Nyugtazas(true);
  QTest::qWait(900);
  s.recorder.Finish();
  for (const char *channel : {"MediaPlayer", "Beep"}) {
    const auto spans = s.Spans(QString::fromLatin1(channel));
    QVERIFY2(spans.size() == 1 && Near(spans[0].second, ack, 0.03), channel);
  }
  const auto event = s.Spans(QStringLiteral("MediaPlayer1"));
  QVERIFY2(event.size() == 1 && Near(event[0].second - event[0].first, 1.0, 0.04) &&
               event[0].second > ack + 0.3,
           qPrintable(SpansText(event)));
}

void TestAlarmSounds::undecodableFile_data() {
  QTest::addColumn<bool>("empty");
  QTest::newRow("no sound file") << false;
  QTest::newRow("a sound file without samples") << true;
}

// A file that does not decode, or holds no sound, is reported; nothing plays, even repeated until
// acknowledgement; the alarm still gets its Alarms row, its call queue and its e-mail.
void TestAlarmSounds::undecodableFile() {
  QFETCH(bool, empty);
  TSoundFixture s;
  const QString bad = s.files.filePath(QStringLiteral("rossz.wav"));
  if (empty) {
    QCOMPARE(QProcess::execute(QStringLiteral("sox"),
                               {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), bad,
                                QStringLiteral("trim"), QStringLiteral("0"), QStringLiteral("0")}),
             0);
  } else {
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("nem hang");
  }
  s.f.SetSetting("AlarmSound", bad);
  s.f.SetSetting("AlarmSoundRepeat", 0);
  s.f.Email(1, 1);
  s.f.Condition(1, Alarm(1));
  s.f.SetVar(1, 1);
  QVERIFY(s.f.Run());
  QTRY_COMPARE(s.f.Errors(QStringLiteral("A hangfájl nem játszható le: ") + bad).size(), 1);
  QCOMPARE(s.f.AlarmRows(), QStringList{"Riasztás 1 1 NULL NULL"});
  QCOMPARE(s.f.Queue().Rebuilds, 1);
  QCOMPARE(s.f.Count(QStringLiteral("SentEmail")), 1);
  QCOMPARE(s.Sounds().MediaPlayer.Mode(), TMediaPlayer::TMode::NotReady);
  s.recorder.Finish();
  QVERIFY(s.Spans(QStringLiteral("MediaPlayer")).isEmpty());
}

// An alarm sound named relative to the current folder plays.
void TestAlarmSounds::relativePath() {
  TSoundFixture s;
  const QString before = QDir::currentPath();
  QVERIFY(QDir::setCurrent(s.files.path()));
  s.f.SetSetting("AlarmSound", QStringLiteral("tone.wav"));
  s.f.SetSetting("AlarmSoundRepeat", 1);
  s.f.Condition(1, Alarm(1));
  s.f.SetVar(1, 1);
  s.Run();
  QDir::setCurrent(before);
  QTest::qWait(700);
  s.recorder.Finish();
  const auto spans = s.Spans(QStringLiteral("MediaPlayer"));
  QVERIFY2(spans.size() == 1 && Near(spans[0].second - spans[0].first, 0.3, 0.04),
           qPrintable(SpansText(spans)));
  QVERIFY(s.f.Errors().isEmpty());
}

// Without a sound device the station says so once and runs on silent: the siren's tones fail,
// the alarm is recorded, bit 8 is set.
void TestAlarmSounds::noSoundDevice() {
  if (!QMediaDevices::defaultAudioOutput().isNull())
    QSKIP("this machine has a sound device");
  TAlarmFixture f(QStringLiteral("sqlite"), true);
  QTemporaryDir files;
  const QString tone = files.filePath(QStringLiteral("tone.wav"));
  QVERIFY(MakeTone(tone, 0.3, 600));
  f.SetSetting("AlarmNino", true);
  f.SetSetting("AlarmSound", tone);
  f.Condition(1, Alarm(1));
  f.SetVar(1, 1);
  QVERIFY(f.Run());
  QTest::qWait(1000); // the siren's timer tried a tone again
  QCOMPARE(f.alarms.Sounds().Beep.StartBeepTone(1000), E_FAIL);
  QCOMPARE(f.Errors(QStringLiteral("Hangkimenet: ")).size(), 1);
  QCOMPARE(f.Errors().size(), 1);
  QCOMPARE(f.AlarmRows(), QStringList{"Riasztás 1 1 NULL NULL"});
  QCOMPARE(f.run.JelzoW & 8, 8);
  QVERIFY(f.alarms.Sounds().BeepTimer.isActive());
  f.alarms.Nyugtazas(false);
  QVERIFY(!f.alarms.Sounds().Beep.HasTone());
}

// The beep device holds one tone: a start replaces the tone that sounds, a tone lasts at most
// 1000 ms, and a stop ends it and lets the handle go.
void TestAlarmSounds::oneToneAtATime() {
  QTemporaryDir dir;
  TWavRecorder recorder(dir.path());
  TAudioOutput output(ErrorChannel());
  output.SetSinkFactory(recorder.Factory());
  TWindowsBeep beep(output);
  QCOMPARE(beep.StartBeepTone(20), E_FAIL);
  QCOMPARE(beep.StartBeepTone(40000), E_FAIL);
  QVERIFY(!beep.StopBeepTone());
  // A tone starts once its samples are made, within the call.
  TRunTime first{recorder.Seconds()};
  QCOMPARE(beep.StartBeepTone(1500), 0);
  first.To = recorder.Seconds();
  QTest::qWait(300);
  TRunTime second{recorder.Seconds()};
  QCOMPARE(beep.StartBeepTone(500), 0);
  second.To = recorder.Seconds();
  QTest::qWait(1300); // past the tone's 1000 ms
  QVERIFY(beep.HasTone());
  QVERIFY(beep.StopBeepTone());
  QVERIFY(!beep.HasTone());
  QCOMPARE(beep.StartBeepTone(700), 0);
  QTest::qWait(200);
  const double stop = recorder.Seconds();
  QVERIFY(beep.StopBeepTone());
  QTest::qWait(200);
  recorder.Finish();
  const auto spans = Sounding(recorder.Path(TWindowsBeep::Channel));
  QVERIFY2(spans.size() == 2, qPrintable(SpansText(spans)));
  const TRunTime secondEnds{second.From + 1.0, second.To + 1.0};
  QVERIFY2(first.Holds(spans[0].first) && secondEnds.Holds(spans[0].second), qPrintable(SpansText(spans)));
  QVERIFY2(Near(spans[1].second, stop, 0.03), qPrintable(SpansText(spans)));
  const QString file = recorder.Path(TWindowsBeep::Channel);
  QVERIFY(Near(SoxStat(file, first.To + 0.05, 0.2).Frequency, 1500, 45));
  const TSoxStat replaced = SoxStat(file, second.To + 0.05, 0.8);
  QVERIFY2(Near(replaced.Frequency, 500, 15), qPrintable(QString::number(replaced.Frequency)));
  QVERIFY(replaced.Rms < 0.37);
}

QTEST_MAIN(TestAlarmSounds)
#include "tst_alarmsounds.moc"
