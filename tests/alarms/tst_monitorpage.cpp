// The page "Adat monitor" as real widgets over a started project: monitors through the real record
// editor, lines added through the least chooser of saved variables and removed without a question,
// the folder chooser of "Mentés mappa", WM_EnterDesign before every change, the test file opened;
// and the main window that builds the page over its data module.
#include "DmData.h"
#include "FilterGrid.h"
#include "FormParts.h"
#include "MainForm.h"
#include "Messages.h"
#include "ModalHelper.h"
#include "MonitorPage.h"
#include "RecordEditor.h"
#include "SavedVarChooser.h"
#include "StartedProject.h"
#include "VarFindForm.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// Counts the WM_EnterDesign messages posted to it.
struct TDesignTarget : QObject {
  void customEvent(QEvent *e) override {
    if (const TMessageEvent *m = AsMessage(e); m && m->Msg == WM_EnterDesign)
      ++posted;
  }
  // The messages posted since the last call.
  int Taken() {
    QCoreApplication::sendPostedEvents(this);
    return std::exchange(posted, 0);
  }
  int posted = 0;
};

struct TPageFixture : TStartedProject {
  TPageFixture() {
    // Two saved variables and one that is not saved.
    for (const auto &[block, name, saveFlag] :
         {std::tuple{"", "A", 0}, std::tuple{"Kazán", "Hőfok", 2}, std::tuple{"", "Nincs", -1}}) {
      TDataSet &v = dm->DataSet(QStringLiteral("ValuesSetsT"));
      v.Append();
      v.FieldByName("Block").SetAsString(QString::fromUtf8(block));
      v.FieldByName("ValueName").SetAsString(QString::fromUtf8(name));
      v.FieldByName("SaveFlag").SetAsInteger(saveFlag);
      v.Post();
      ids << v.FieldByName("ID").AsInteger();
    }
    dm->DataSet(QStringLiteral("SavedFieldsT")).Refresh();
    page.OpenFile = [this](const QString &file) {
      opened << file;
      return true;
    };
    page.show();
  }
  TDataSet &T(const char *component) { return dm->DataSet(QString::fromLatin1(component)); }
  void Click(const char *button) { page.findChild<QPushButton *>(QLatin1String(button))->click(); }
  int Monitor(const QString &name) {
    TDataSet &m = T("MonitorT");
    m.Append();
    m.FieldByName("MonitorName").SetAsString(name);
    m.Post();
    return m.FieldByName("ID").AsInteger();
  }
  QStringList Column(QTableView *view, int column) {
    QStringList out;
    for (int r = 0; r < view->model()->rowCount(); ++r)
      out << view->model()->index(r, column).data().toString();
    return out;
  }

  TRecordEditor editor{nullptr, [this](const QString &c) { return &dm->DataSet(c); }};
  TVarFindChooser chooser;
  TDesignTarget target;
  std::function<QString()> save = [] { return QStringLiteral("/tmp/none.csv"); };
  TMonitorPage page{*dm, editor, chooser, &target, [this] { return save(); }};
  QStringList opened;
  QList<int> ids; // of the variables A, Hőfok and Nincs
};

} // namespace

class TestMonitorPage : public QObject {
  Q_OBJECT

 private slots:
  void monitorsThroughRecordEditor();
  void linesChosenAndRemoved();
  void folderChooser();
  void testFile();
  void mainForm();
};

// The captions, and a monitor created, changed and deleted through the record editor with its
// interval and format chosen by their texts; each button first posts WM_EnterDesign.
void TestMonitorPage::monitorsThroughRecordEditor() {
  TPageFixture f;
  QStringList headers;
  for (QTableView *view : {f.page.MonitorView, f.page.MonitorLineView})
    for (int c = 0; c < view->model()->columnCount(); ++c)
      headers << view->model()->headerData(c, Qt::Horizontal).toString();
  QCOMPARE(headers, (QStringList{"Monitor csoport név", "Mentés mappa", "Küldött Intervallum", "Formátum",
                                 "Blokk", "Változónév"}));
  QStringList captions;
  for (const char *name : {"NewMonitorBtn", "EditMonitorBtn", "DelMonitorBtn", "TestMonitorBtn",
                           "UjMonitorLineBtn", "DelMonitorLineBtn"})
    captions << f.page.findChild<QPushButton *>(QLatin1String(name))->text();
  QCOMPARE(captions,
           (QStringList{"Új Monitor csoport", "Javít", "Töröl", "Teszt fájl", "Változó hozzáadás", "Töröl"}));

  fixture::WhenModal<TTorzsEdit>([](TTorzsEdit &edit) {
    // A name of 100 characters is edited in a memo.
    qobject_cast<QPlainTextEdit *>(edit.Editor(QStringLiteral("MonitorName")))
        ->setPlainText(QStringLiteral("Kazánház"));
    auto *intervall = qobject_cast<QComboBox *>(edit.Editor(QStringLiteral("Intervall")));
    intervall->setCurrentIndex(intervall->findText(QStringLiteral("7 nap")));
    auto *format = qobject_cast<QComboBox *>(edit.Editor(QStringLiteral("Formatum")));
    format->setCurrentIndex(format->findText(QStringLiteral("xls")));
    edit.OkBtn->click();
  });
  f.Click("NewMonitorBtn");
  QCOMPARE(f.target.Taken(), 1);
  QCOMPARE(
      f.Texts(f.dm->Connection, QStringLiteral("SELECT MonitorName || ':' || Intervall || ':' || Formatum "
                                               "FROM Monitor")),
      QStringList{"Kazánház:7:2"});
  QCOMPARE(f.Column(f.page.MonitorView, 2), QStringList{"7 nap"});
  QCOMPARE(f.Column(f.page.MonitorView, 3), QStringList{"xls"});

  fixture::WhenModal<TTorzsEdit>([](TTorzsEdit &edit) {
    qobject_cast<QPlainTextEdit *>(edit.Editor(QStringLiteral("MonitorName")))
        ->setPlainText(QStringLiteral("Kút"));
    edit.OkBtn->click();
  });
  f.Click("EditMonitorBtn");
  QCOMPARE(f.target.Taken(), 1);
  QCOMPARE(f.Column(f.page.MonitorView, 0), QStringList{"Kút"});

  QString question;
  fixture::WhenModal<QMessageBox>([&question](QMessageBox &box) {
    question = box.text();
    box.button(QMessageBox::Yes)->click();
  });
  f.Click("DelMonitorBtn");
  QCOMPARE(f.target.Taken(), 1);
  QVERIFY2(question.contains(QStringLiteral("Kút")), qPrintable(question));
  QVERIFY(f.T("MonitorT").IsEmpty());
  QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(QLatin1Char('\n'))));
}

// "Változó hozzáadás" lists only the saved variables, several chosen at once become lines of the
// current monitor (Cancel adds none); "Töröl" removes the selected lines without a question.
void TestMonitorPage::linesChosenAndRemoved() {
  TPageFixture f;
  f.Monitor(QStringLiteral("Első"));
  const int second = f.Monitor(QStringLiteral("Második"));
  // The user chooses the second monitor.
  f.page.MonitorView->setCurrentIndex(f.page.MonitorView->model()->index(1, 0));
  QCOMPARE(f.T("MonitorT").FieldByName("ID").AsInteger(), second);
  QStringList listed;
  fixture::WhenModal<TVarFindForm>([&listed](TVarFindForm &form) {
    QAbstractItemModel *m = form.VarView->View->model();
    for (int r = 0; r < m->rowCount(); ++r)
      listed << m->index(r, 2).data().toString() + QLatin1Char('/') + m->index(r, 1).data().toString();
    form.CancelBtn->click();
  });
  f.Click("UjMonitorLineBtn");
  QCOMPARE(f.target.Taken(), 1);
  QCOMPARE(listed, (QStringList{"A/", "Hőfok/Kazán"}));
  QVERIFY(f.T("MonitorLineT").IsEmpty());

  fixture::WhenModal<TVarFindForm>([](TVarFindForm &form) {
    form.VarView->View->selectAll();
    form.OkBtn->click();
  });
  f.Click("UjMonitorLineBtn");
  QCOMPARE(f.target.Taken(), 1);
  QCOMPARE(f.Texts(f.dm->Connection,
                   QStringLiteral("SELECT MonitorID || ':' || ValueID FROM MonitorLine ORDER BY ID")),
           (QStringList{QStringLiteral("%1:%2").arg(second).arg(f.ids[0]),
                        QStringLiteral("%1:%2").arg(second).arg(f.ids[1])}));
  QCOMPARE(f.Column(f.page.MonitorLineView, 0), (QStringList{"", "Kazán"}));
  QCOMPARE(f.Column(f.page.MonitorLineView, 1), (QStringList{"A", "Hőfok"}));

  // No question may come: one would be noted and rejected, the lines kept.
  QStringList asked;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&asked] {
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
      asked << box->text();
      box->reject();
    }
  });
  watch.start(10);
  f.page.MonitorLineView->selectAll();
  f.Click("DelMonitorLineBtn");
  watch.stop();
  QCOMPARE(asked, QStringList());
  QCOMPARE(f.target.Taken(), 1);
  QCOMPARE(f.Texts(f.dm->Connection, QStringLiteral("SELECT COUNT(*) FROM MonitorLine")), QStringList{"0"});
  QCOMPARE(f.page.MonitorLineView->model()->rowCount(), 0);
  QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join(QLatin1Char('\n'))));
}

// "Mentés mappa" is edited in the grid with a folder chooser, and the choice is stored.
void TestMonitorPage::folderChooser() {
  TPageFixture f;
  f.Monitor(QStringLiteral("M"));
  QString offered;
  f.page.MappaDelegate->ChooseFolder = [&offered](QWidget *, const QString &start) {
    offered = start;
    return QStringLiteral("/srv/monitor");
  };
  const QModelIndex cell = f.page.MonitorView->model()->index(0, 1);
  f.page.MonitorView->setCurrentIndex(cell);
  f.page.MonitorView->edit(cell);
  auto *button = f.page.MonitorView->findChild<QToolButton *>(QStringLiteral("FolderBtn"));
  QVERIFY(button);
  button->click();
  QCOMPARE(offered, QString());
  QCOMPARE(f.Texts(f.dm->Connection, QStringLiteral("SELECT Mappa FROM Monitor")),
           QStringList{"/srv/monitor"});
}

// "Teszt fájl" makes the current monitor's file and opens it, changing nothing (no WM_EnterDesign);
// a failure is shown, nothing opened.
void TestMonitorPage::testFile() {
  TPageFixture f;
  f.Monitor(QStringLiteral("M"));
  f.save = [] { return QStringLiteral("/data/M_20240506_100000.csv"); };
  f.Click("TestMonitorBtn");
  QCOMPARE(f.opened, QStringList{"/data/M_20240506_100000.csv"});
  QCOMPARE(f.target.Taken(), 0);

  f.opened.clear();
  f.save = []() -> QString { throw EDatabaseError(QStringLiteral("no such table: Saved7")); };
  QString shown;
  fixture::WhenModal<QMessageBox>([&shown](QMessageBox &box) {
    shown = box.text();
    box.accept();
  });
  f.Click("TestMonitorBtn");
  QCOMPARE(shown, QStringLiteral("no such table: Saved7"));
  QVERIFY(f.opened.isEmpty());
}

// The main window builds the page on the settings over its data module, its designer hears the
// page's WM_EnterDesign, and it makes the current monitor's file; without a data module there is
// no page.
void TestMonitorPage::mainForm() {
  TMainForm form;
  struct TRecordingDesigner : TDesignerStandIn {
    void WMEnterDesign() override { ++entered; }
    int entered = 0;
  };
  auto recording = std::make_unique<TRecordingDesigner>();
  TRecordingDesigner *designer = recording.get();
  form.Attach(std::unique_ptr<IDesigner>(std::move(recording)));
  TStartedProject p;
  const QString folder = p.dir.filePath(QStringLiteral("monitors"));
  p.dm->Connection.Exec(QStringLiteral("INSERT INTO Monitor (MonitorName, Mappa, Intervall, Formatum) VALUES "
                                       "('Üres', ?, 1, '1')"),
                        {folder});
  TDataSet &monitor = p.dm->DataSet(QStringLiteral("MonitorT"));
  monitor.Refresh();
  TDmData data(*p.dm);
  form.SetData(&data);
  QVERIFY(form.AlarmPages().MonitorPage());
  QCOMPARE(
      Part<QTabWidget>(form, "SetPages")
          ->tabText(
              Part<QTabWidget>(form, "SetPages")->indexOf(form.AlarmPages().MonitorPage()->parentWidget())),
      QStringLiteral("Adat monitor"));
  fixture::WhenModal<TTorzsEdit>([](TTorzsEdit &edit) { edit.EscBtn->click(); });
  form.AlarmPages().MonitorPage()->findChild<QPushButton *>(QStringLiteral("NewMonitorBtn"))->click();
  QCoreApplication::sendPostedEvents(&form);
  QCOMPARE(designer->entered, 1);
  const QString file = form.SaveMonitorCSV();
  QVERIFY2(file.startsWith(folder + QStringLiteral("/Üres_")) && file.endsWith(QLatin1String(".csv")),
           qPrintable(file));
  QFile csv(file);
  QVERIFY(csv.open(QIODevice::ReadOnly));
  QCOMPARE(csv.readAll(), QByteArray("Idopont\t\r\n"));
  form.SetData(nullptr);
  QVERIFY(!form.AlarmPages().MonitorPage());
}

QTEST_MAIN(TestMonitorPage)
#include "tst_monitorpage.moc"
