// The alarm subsystem in the main window: the composition root attaches the real engine, which runs
// in the window's scan cycle on a started project and answers the texts and the acknowledgement;
// the acknowledgement condition's edit on the general settings page, typed into and through the
// expression builder; the alarm sounds' settings on the events page, their test buttons, and the
// window's close silencing the siren; the engine shows its lines in the left panel and the alarm
// window, and restarts the refresh of the page "Események".
#include "AlarmFixture.h"
#include "AlarmForm.h"
#include "AlarmList.h"
#include "AlarmSoundSettings.h"
#include "AlarmSounds.h"
#include "EventRows.h"
#include "EventsPage.h"
#include "ExpressionForm.h"
#include "FilterGrid.h"
#include "FormParts.h"
#include "MainForm.h"
#include "ModalHelper.h"
#include "NyugtazasFeltetel.h"
#include "PathEdits.h"
#include "SpVoice.h"
#include "SpeechSettings.h"
#include "StartedProject.h"
#include "Wait.h"
#include "WavRecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// Plays the builder: puts its text into the field as the builder's OK does.
struct TBuilderHost : IAlarmExpressions {
  void EditFieldExpression(TDataSet &dataSet, const QString &fieldName) override {
    calls << dataSet.Name() + QLatin1Char('.') + fieldName;
    dataSet.Edit();
    dataSet.FieldByName(fieldName).SetAsString(answer);
  }
  QStringList calls;
  QString answer = QStringLiteral("sv_NyugtazniKell>0");
};

} // namespace

class TestAlarmsForm : public QObject {
  Q_OBJECT

 private slots:
  void nyugtazasFeltetel();
  void mainFormRunsTheEngine();
  void alarmSoundSettings();
  void soundsInTheMainForm();
  void mainFormShowsTheLines();
  void speechSettings();
};

void TestAlarmsForm::nyugtazasFeltetel() {
  TStandInData data;
  TDataSet &settings = *data.SettingsT();
  settings.SetName(QStringLiteral("SettingsT"));
  TBuilderHost host;
  TNyugtazasFeltetel edit(settings, host);
  edit.show();
  QVERIFY(QTest::qWaitForWindowExposed(&edit));
  QCOMPARE(edit.Edit()->text(), QString());

  // Typed and left: posted.
  edit.Edit()->setFocus();
  QTest::keyClicks(edit.Edit(), QStringLiteral("V1>0"));
  QCOMPARE(settings.State(), TDataSetState::Edit);
  emit edit.Edit()->editingFinished();
  QCOMPARE(settings.State(), TDataSetState::Browse);
  QCOMPARE(settings.FieldByName("AcknoledgeEvent").AsString(), QStringLiteral("V1>0"));

  // The ellipsis button and a double click open the builder on the column; its text is posted.
  edit.Button()->click();
  QCOMPARE(host.calls, QStringList{"SettingsT.AcknoledgeEvent"});
  QCOMPARE(settings.State(), TDataSetState::Browse);
  QCOMPARE(edit.Edit()->text(), QStringLiteral("sv_NyugtazniKell>0"));
  host.answer = QStringLiteral("V2=1");
  QTest::mouseDClick(edit.Edit(), Qt::LeftButton);
  QCOMPARE(host.calls.size(), 2);
  QCOMPARE(settings.FieldByName("AcknoledgeEvent").AsString(), QStringLiteral("V2=1"));
  QCOMPARE(edit.Edit()->text(), QStringLiteral("V2=1"));
}

// The window's scan cycle runs the real engine from the fifth cycle: the rows of a new alarm on the
// saving PC, the texts and the acknowledgement through the window; the settings page's edit opens
// the window's expression builder.
void TestAlarmsForm::mainFormRunsTheEngine() {
  TStartedProject project;
  TDm &dm = *project.dm;
  TDmData data(dm);
  TMainForm form;
  form.SetData(&data);
  TDataSet &pc = dm.DataSet(QStringLiteral("SetByPCT"));
  pc.Edit();
  pc.FieldByName("SaveData").SetAsBoolean(true);
  pc.Post();
  TDataSet &x = dm.DataSet(QStringLiteral("EventXT"));
  x.Append();
  x.FieldByName("ID").SetAsInteger(1);
  x.FieldByName("ExpOn").SetAsString(QStringLiteral("2>1"));
  x.FieldByName("StrOn").SetAsString(QStringLiteral("Próba {6*7}"));
  x.FieldByName("AlarmOn").SetAsBoolean(true);
  x.Post();

  for (int i = 0; i < 4; ++i)
    form.WMScanDone(1);
  QCOMPARE(project.Scalar(dm.ConnectData, QStringLiteral("SELECT COUNT(*) FROM Events")).toInt(), 0);
  form.WMScanDone(1);
  QCOMPARE(project.Texts(dm.ConnectData, QStringLiteral("SELECT Message2 FROM Alarms")),
           QStringList{"Próba 42"});
  QCOMPARE(project.Texts(dm.ConnectData, QStringLiteral("SELECT EventStr FROM Events")),
           QStringList{"Próba 42"});
  QCOMPARE(form.Run().JelzoW & 6, 6);
  QCOMPARE(form.ExpandAlarmText(QStringLiteral("{6*7}")), QStringLiteral("42"));
  const QStringList lines = form.GetEventText(0);
  QCOMPARE(lines.size(), 1);
  QVERIFY(lines.front().endsWith(QStringLiteral("  Próba 42")));
  form.Nyugtazas(false);
  QCOMPARE(project.Texts(dm.ConnectData, QStringLiteral("SELECT Message2 FROM Alarms ORDER BY ID")),
           (QStringList{"Próba 42", "Nyugtázás térképen."}));

  QVERIFY(form.AlarmPages().NyugtazasFeltetel());
  QCOMPARE(form.AlarmPages().NyugtazasFeltetel()->parentWidget()->objectName(),
           QStringLiteral("GeneralSetPage"));
  fixture::WhenModal<TExpressionForm>([](TExpressionForm &builder) {
    builder.Edit1->setPlainText(QStringLiteral("sv_NyugtazniKell>0"));
    builder.accept();
  });
  form.AlarmPages().NyugtazasFeltetel()->Button()->click();
  QCOMPARE(project.Texts(dm.Connection, QStringLiteral("SELECT AcknoledgeEvent FROM Settings")),
           QStringList{"sv_NyugtazniKell>0"});
  form.SetData(nullptr);
  QVERIFY(!form.AlarmPages().NyugtazasFeltetel());
  QVERIFY2(project.errors.isEmpty(), qPrintable(project.Errors()));
}

// The settings of the sounds: each control writes its column and posts it; the choosers offer the
// sound files and post the chosen one.
void TestAlarmsForm::alarmSoundSettings() {
  TStandInData data;
  TDataSet &settings = *data.SettingsT();
  TAlarmSoundSettings page(settings);
  page.show();
  QVERIFY(QTest::qWaitForWindowExposed(&page));
  const auto column = [&](const char *field) { return settings.FieldByName(field).AsVariant(); };

  // The real chooser shows the sound filter.
  QStringList filters;
  fixture::WhenModal<QFileDialog>([&](QFileDialog &d) {
    filters = d.nameFilters();
    d.reject();
  });
  page.AlarmSoundBtn->click();
  QCOMPARE(filters, (QStringList{"Hangok (*.wav *.mp3 *.ogg)", "Minden fájl (*)"}));
  QVERIFY(column("AlarmSound").toString().isEmpty());

  QStringList asked;
  page.GetSoundFile = [&](const QString &title, const QString &current) {
    asked << title + QLatin1Char('|') + current;
    return QStringLiteral("/hangok/sziréna.wav");
  };
  page.AlarmSoundBtn->click();
  QCOMPARE(settings.State(), TDataSetState::Browse);
  QCOMPARE(column("AlarmSound").toString(), QStringLiteral("/hangok/sziréna.wav"));
  QCOMPARE(page.AlarmSound->Text(), QStringLiteral("/hangok/sziréna.wav"));
  page.EventSoundBtn->click();
  QCOMPARE(asked, (QStringList{"Riasztás hang|", "Esemény hang|"}));
  page.AlarmSoundBtn->click();
  QCOMPARE(asked.last(), QStringLiteral("Riasztás hang|/hangok/sziréna.wav"));

  // Typed and left: posted.
  page.EventSound->Edit->setFocus();
  page.EventSound->Edit->selectAll();
  QTest::keyClicks(page.EventSound->Edit, QStringLiteral("csengo.ogg"));
  QCOMPARE(settings.State(), TDataSetState::Edit);
  emit page.EventSound->Edit->editingFinished();
  QCOMPARE(settings.State(), TDataSetState::Browse);
  QCOMPARE(column("EventSound").toString(), QStringLiteral("csengo.ogg"));

  page.AlarmSoundRepeat->setValue(3);
  emit page.AlarmSoundRepeat->editingFinished();
  page.EventSoundRepeat->setValue(5);
  emit page.EventSoundRepeat->editingFinished();
  page.AlarmNino->click();
  page.EventBeep->click();
  QCOMPARE(settings.State(), TDataSetState::Browse);
  QCOMPARE(column("AlarmSoundRepeat").toInt(), 3);
  QCOMPARE(column("EventSoundRepeat").toInt(), 5);
  QVERIFY(column("AlarmNino").toBool());
  QVERIFY(column("EventBeep").toBool());
  page.AlarmNino->click();
  QVERIFY(!column("AlarmNino").toBool());

  // A change of the row from elsewhere shows.
  settings.Edit();
  settings.FieldByName("AlarmSoundRepeat").SetAsInteger(7);
  settings.Post();
  QCOMPARE(page.AlarmSoundRepeat->value(), 7);
}

// The window's TAlarms sounds: the events page holds the settings, its test buttons play the files,
// and the window's close stops the siren at once.
void TestAlarmsForm::soundsInTheMainForm() {
  QTemporaryDir files;
  TWavRecorder recorder(files.path() + QStringLiteral("/out"));
  const QString tone = files.filePath(QStringLiteral("tone.wav"));
  QVERIFY(MakeTone(tone, 0.3, 600));
  TStartedProject project;
  TDm &dm = *project.dm;
  TDmData data(dm);
  TMainForm form;
  TAlarmsTestHost host(form.MailQueue());
  auto owned = std::make_unique<TAlarms>(form.Context(), TAlarmsHosts{host, host, host, host});
  TAlarms &alarms = *owned;
  alarms.Audio().SetSinkFactory(recorder.Factory());
  form.Attach(std::unique_ptr<IAlarms>(std::move(owned)));
  form.SetData(&data);
  QCOMPARE(form.BeepTimer(), &alarms.Sounds().BeepTimer);
  QCOMPARE(form.EventBeepTimer(), &alarms.Sounds().EventBeepTimer);
  QCOMPARE(form.BeepTimer()->interval(), 800);
  QCOMPARE(form.EventBeepTimer()->interval(), 200);

  QVERIFY(form.AlarmPages().AlarmSoundSettings());
  QWidget *page = form.AlarmPages().AlarmSoundSettings()->parentWidget();
  QCOMPARE(page->objectName(), QStringLiteral("EventSetPage"));
  QCOMPARE(Part<QTabWidget>(form, "SetPages")->tabText(Part<QTabWidget>(form, "SetPages")->indexOf(page)),
           QStringLiteral("Események"));

  TDataSet &settings = dm.DataSet(QStringLiteral("SettingsT"));
  settings.Edit();
  settings.FieldByName("AlarmSound").SetAsString(tone);
  settings.FieldByName("EventSound").SetAsString(tone);
  settings.FieldByName("AlarmNino").SetAsBoolean(true);
  settings.Post();
  QCOMPARE(form.AlarmPages().AlarmSoundSettings()->AlarmSound->Text(), tone);
  // The tests play once each, the alarm sound's on the event sound's player.
  form.AlarmPages().AlarmSoundSettings()->SpeedButton1->click();
  form.AlarmPages().AlarmSoundSettings()->SpeedButton2->click();
  // Played out, a third of a second each, however late they began.
  QTRY_VERIFY_WITH_TIMEOUT(alarms.Sounds().MediaPlayer1.Mode() != TMediaPlayer::TMode::Playing &&
                               alarms.Sounds().MediaPlayer2.Mode() != TMediaPlayer::TMode::Playing,
                           60000);
  QCOMPARE(alarms.Sounds().PlayedCount, 0);

  alarms.Sounds().StartAlarmSound();
  QVERIFY(form.BeepTimer()->isActive());
  // The siren starts at the timer's first tick; then it sounds a while (the recorder takes the
  // samples at the wall clock's pace) before the form closes.
  QTRY_VERIFY_WITH_TIMEOUT(alarms.Sounds().Beep.HasTone(), 60000);
  QTest::qWait(200);
  const double close = recorder.Seconds();
  form.FormClose();
  QVERIFY(!form.BeepTimer()->isActive());
  QVERIFY(!alarms.Sounds().Beep.HasTone());
  recorder.Finish();

  for (const char *player : {"MediaPlayer1", "MediaPlayer2"}) {
    const auto spans = Sounding(recorder.Path(QString::fromLatin1(player)));
    QVERIFY2(spans.size() == 1 && std::abs(spans[0].second - spans[0].first - 0.3) < 0.03, player);
  }
  const auto siren = Sounding(recorder.Path(QStringLiteral("Beep")));
  QVERIFY(siren.size() == 1 && std::abs(siren[0].second - close) < 0.03);
  // The test's TAlarms goes while its host is there.
  form.Attach(std::unique_ptr<IAlarms>(std::make_unique<TAlarmsStandIn>(form.Context())));
  QVERIFY2(project.errors.isEmpty(), qPrintable(project.Errors()));
}

// The window's alarm handling reaches the alarm window and the left panel's lists; each row it
// writes restarts EventRefreshTimer, whose 200 ms re-query of the page "Események" runs only while
// that page is shown.
void TestAlarmsForm::mainFormShowsTheLines() {
  TStartedProject project;
  TDm &dm = *project.dm;
  TDmData data(dm);
  TMainForm form;
  TAlarmForm window;
  form.SetAlarmForm(&window);
  QVERIFY(window.Help);
  form.SetData(&data);
  TDataSet &pc = dm.DataSet(QStringLiteral("SetByPCT"));
  pc.Edit();
  pc.FieldByName("SaveData").SetAsBoolean(true);
  pc.Post();
  TDataSet &x = dm.DataSet(QStringLiteral("EventXT"));
  for (const auto &[id, text, alarm] : {std::tuple{1, "Riasztás próba", true}, {2, "Esemény próba", false}}) {
    x.Append();
    x.FieldByName("ID").SetAsInteger(id);
    x.FieldByName("ExpOn").SetAsString(QStringLiteral("2>1"));
    x.FieldByName("StrOn").SetAsString(QString::fromUtf8(text));
    x.FieldByName("AlarmOn").SetAsBoolean(alarm);
    x.FieldByName("EventOff").SetAsBoolean(true);
    x.Post();
  }
  // Pages and the left panel side by side; the page "Események" after the others.
  QVERIFY(qobject_cast<QSplitter *>(Part<QTabWidget>(form, "Pages")->parentWidget()));
  QCOMPARE(Part<QWidget>(form, "MapsTreePanel")->parentWidget(),
           Part<QTabWidget>(form, "Pages")->parentWidget());
  QCOMPARE(Part<QTabWidget>(form, "Pages")
               ->tabText(Part<QTabWidget>(form, "Pages")->indexOf(Part<QWidget>(form, "AlarmTab"))),
           QStringLiteral("Események"));
  QCOMPARE(Part<QTimer>(form, "EventRefreshTimer")->interval(), 200);

  for (int i = 0; i < 5; ++i)
    form.WMScanDone(1);
  QVERIFY(window.isVisible());
  QVERIFY(Part<TAlarmList>(form, "AlarmsMemo")->toPlainText().endsWith(QStringLiteral(" Riasztás próba")));
  QCOMPARE(window.Memo1->toPlainText(), Part<TAlarmList>(form, "AlarmsMemo")->toPlainText());
  QVERIFY(Part<TAlarmList>(form, "EventsMemo")->toPlainText().endsWith(QStringLiteral(" Esemény próba")));
  QVERIFY(Part<QTimer>(form, "EventRefreshTimer")->isActive());

  // Another page shown: the timer's run re-queries nothing.
  form.EventRefreshTimerTimer();
  QVERIFY(!Part<QTimer>(form, "EventRefreshTimer")->isActive());
  QVERIFY(!form.AlarmPages().EventsPage()->EventQ().Active());
  Part<QTabWidget>(form, "Pages")->setCurrentWidget(Part<QWidget>(form, "AlarmTab"));
  form.AlarmPages().EventsPage()->EventViewTabPC->setCurrentIndex(1);
  QCOMPARE(form.AlarmPages().EventsPage()->AlarmsGrid->View->model()->rowCount(), 2);
  QCOMPARE(form.AlarmPages().EventsPage()->AlarmGrid->model()->rowCount(), 1);
  x.Locate(QStringLiteral("ID"), 1);
  x.Edit();
  x.FieldByName("ExpOn").SetAsString(QStringLiteral("2<1"));
  x.Post();
  form.WMScanDone(1);
  QVERIFY(Part<QTimer>(form, "EventRefreshTimer")->isActive());
  QCOMPARE(form.AlarmPages().EventsPage()->AlarmsGrid->View->model()->rowCount(), 2);
  form.EventRefreshTimerTimer();
  QCOMPARE(form.AlarmPages().EventsPage()->AlarmsGrid->View->model()->rowCount(), 3);
  Part<QTabWidget>(form, "Pages")->setCurrentIndex(0);
  QVERIFY(!form.AlarmPages().EventsPage()->EventQ().Active());
  // The main window's error line (it takes the error channel's reports over from the project).
  QCOMPARE(Part<TErrorLine>(form, "ErrorInfo")->text(), QString());

  // The data store gone: showing the page reports it and goes on.
  dm.ConnectData.Close();
  // AlarmsT forgets its count, so that counting asks the store.
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, dm.Table(QStringLiteral("AlarmsT")).Refresh());
  Part<QTabWidget>(form, "Pages")->setCurrentWidget(Part<QWidget>(form, "AlarmTab"));
  QVERIFY2(Part<TErrorLine>(form, "ErrorInfo")->text().startsWith(QStringLiteral("Hiba onPagesChange: ")),
           qPrintable(Part<TErrorLine>(form, "ErrorInfo")->text()));
  QVERIFY(!form.AlarmPages().EventsPage()->EventQ().Active());
  // Back again, the page shows its rows.
  dm.ConnectData.Open();
  Part<TErrorLine>(form, "ErrorInfo")->SetReport(QString());
  Part<QTabWidget>(form, "Pages")->setCurrentIndex(0);
  Part<QTabWidget>(form, "Pages")->setCurrentWidget(Part<QWidget>(form, "AlarmTab"));
  QCOMPARE(Part<TErrorLine>(form, "ErrorInfo")->text(), QString());
  QVERIFY(form.AlarmPages().EventsPage()->EventQ().Active());
  QVERIFY(form.AlarmPages().EventsPage()->AlarmViewRows());
  QCOMPARE(form.AlarmPages().EventsPage()->AlarmGrid->model(),
           form.AlarmPages().EventsPage()->AlarmViewRows());
  QCOMPARE(form.AlarmPages().EventsPage()->AlarmGrid->model()->rowCount(), 1);

  form.SetAlarmForm(nullptr);
  QVERIFY(!window.Help);
  form.SetData(nullptr);
  QVERIFY(!form.AlarmPages().EventsPage());
}

// The phone page's speech settings over the window's TAlarms: its voices listed with the stored
// one chosen; a voice picked is stored, chosen and tried; the track bars store their steps; the
// test button speaks.
void TestAlarmsForm::speechSettings() {
  QTemporaryDir files;
  TWavRecorder recorder(files.path());
  TStartedProject project;
  TDm &dm = *project.dm;
  TDmData data(dm);
  TMainForm form;
  TAlarmsTestHost host(form.MailQueue());
  auto owned = std::make_unique<TAlarms>(form.Context(), TAlarmsHosts{host, host, host, host});
  TAlarms &alarms = *owned;
  alarms.Audio().SetSinkFactory(recorder.Factory());
  form.Attach(std::unique_ptr<IAlarms>(std::move(owned)));
  form.SetData(&data);
  QCOMPARE(form.SpVoice(), static_cast<QObject *>(&alarms.Voice()));
  TSpeechSettings *page = form.AlarmPages().SpeechSettings();
  QVERIFY(page);
  QCOMPARE(page->parentWidget()->objectName(), QStringLiteral("PhoneSetPage"));
  TDataSet &settings = dm.DataSet(QStringLiteral("SettingsT"));
  const auto column = [&](const char *field) { return settings.FieldByName(field).AsVariant(); };

  alarms.CreateSpeechEngine();
  QVERIFY(page->ComboBox1->count() > 10);
  QCOMPARE(page->ComboBox1->currentText(), QStringLiteral("eSpeak-HU+F3"));
  QCOMPARE(page->Hangero->value(), 78);
  QCOMPARE(page->Hangmagassag->value(), -6);
  QCOMPARE(page->Sebesseg->value(), -7);
  QCOMPARE(page->Hangero->minimum(), 20);
  QCOMPARE(page->Sebesseg->minimum(), -10);

  // Quick speech for the tries below.
  page->Sebesseg->setValue(10);
  page->Hangero->setValue(63);
  QCOMPARE(page->Hangero->value(), 65);
  QCOMPARE(settings.State(), TDataSetState::Browse);
  QCOMPARE(column("SpeechSpeed").toInt(), 10);
  QCOMPARE(column("SpeechVolume").toInt(), 65);

  const int hu = page->ComboBox1->findText(QStringLiteral("eSpeak-HU"));
  QVERIFY(hu >= 0);
  page->ComboBox1->setCurrentIndex(hu);
  emit page->ComboBox1->activated(hu);
  QCOMPARE(column("SpeechEngine").toString(), QStringLiteral("eSpeak-HU"));
  QCOMPARE(alarms.Voice().Voice(), QStringLiteral("eSpeak-HU"));
  QCOMPARE(page->ComboBox1->currentText(), QStringLiteral("eSpeak-HU"));
  // The test text is made beside the event loop and sounds once ready.
  QVERIFY(WaitUntil([&] { return alarms.Voice().Speaking(); }, 10000));
  QVERIFY(WaitUntil([&] { return !alarms.Voice().Speaking(); }, 10000));
  WaitProcessingEvents(500);
  page->SpeechTestBtn->click();
  QVERIFY(WaitUntil([&] { return alarms.Voice().Speaking(); }, 10000));
  QVERIFY(WaitUntil([&] { return !alarms.Voice().Speaking(); }, 10000));
  recorder.Finish();
  QCOMPARE(Sounding(recorder.Path(TSpVoice::Channel), 0.3).size(), 2);
  form.Attach(std::unique_ptr<IAlarms>(std::make_unique<TAlarmsStandIn>(form.Context())));
  QCOMPARE(form.SpVoice()->objectName(), QStringLiteral("SpVoice"));
  QVERIFY2(project.errors.isEmpty(), qPrintable(project.Errors()));
}

QTEST_MAIN(TestAlarmsForm)
#include "tst_alarmsform.moc"
