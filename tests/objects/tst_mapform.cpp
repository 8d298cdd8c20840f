// The map page dialog offscreen over a started project, with the map page table's handlers: the
// checks on OK, the post and the cancel, unique names without regard to case, the availability of
// the kind boxes, a new page's colour and place, and the tab that follows a renamed page.
#include "DataEditors.h"
#include "DialogStation.h"
#include "DmMaps.h"
#include "ErrorLog.h"
#include "FormParts.h"
#include "MapForm.h"
#include "RaScrollBox.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

struct TRename {
  QString oldName, newName;
  quint32 color;
};

// The station with the map page table's handlers, the tab renames they ask for and the error line.
struct TMapStation : TDialogStation {
  QList<TRename> renames;
  QStringList errorLine;
  TDataSet &MapsT;
  TMapStation() : MapsT(p.dm->DataSet(QStringLiteral("MapsT"))) {
    AttachMapsHandlers(*p.dm, {[this](const QString &o, const QString &n, quint32 c) {
      renames.append({o, n, c});
    }});
    ErrorChannel().SetErrorLineHook([this](const QString &t) { errorLine << t; });
    if (!MapsT.Active())
      MapsT.Open();
  }
  ~TMapStation() { ErrorChannel().SetErrorLineHook({}); }
  // A page posted through the table; its id.
  int AddPage(const QString &name, quint32 color) {
    MapsT.Append();
    MapsT.FieldByName("MapName").SetAsString(name);
    MapsT.FieldByName("Color").SetAsInteger(int(color));
    MapsT.Post();
    return MapsT.FieldByName("ID").AsInteger();
  }
  int Pages() { return p.Scalar(p.dm->Connection, QStringLiteral("SELECT COUNT(*) FROM Maps")).toInt(); }
};

class TBoxAnswerer : public QObject {
 public:
  QStringList Messages;
  TBoxAnswerer() {
    auto *t = new QTimer(this);
    connect(t, &QTimer::timeout, this, [this] {
      if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        Messages << box->text();
        box->accept();
      }
    });
    t->start(5);
  }
};

// Runs the dialog on the row as it stands, typing 'rights' and pressing OK; whether it stayed open.
bool OkOn(TMapStation &s, const QString &rights = QString()) {
  TMapForm dialog(*s.p.dm);
  bool open = false;
  OnModal<TMapForm>([&](TMapForm &f) {
    if (!rights.isNull())
      f.RightsEdit->setText(rights);
    f.OkBtn->click();
    open = f.isVisible();
  });
  dialog.exec();
  return open;
}

} // namespace

class TestMapForm : public QObject {
  Q_OBJECT

 private slots:
  void closeChecks_data();
  void closeChecks();
  void cancelDropsNewPage();
  void uniqueNames_data();
  void uniqueNames();
  void availability();
  void newPageTakesColourAndPlace();
  void firstPageOfAnEmptyTable();
  void renamedTabFollows();
  void mainFormRenamesTheTab();
};

// OK checks the name, then the colour, then the rights text, and posts; anything refused stays
// open with the row unposted.
void TestMapForm::closeChecks_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QVariant>("color");
  QTest::addColumn<QString>("rights");
  QTest::addColumn<QString>("message");
  QTest::newRow("no name, no colour") << QString() << QVariant() << "5"
                                      << "A fejléc nincs kitöltve!";
  QTest::newRow("no name") << QString() << QVariant(255) << "5"
                           << "A fejléc nincs kitöltve!";
  QTest::newRow("no colour") << "Új lap" << QVariant() << "5"
                             << "A háttérszín nincs kitöltve!";
  QTest::newRow("rights not a whole number") << "Új lap" << QVariant(255) << "öt"
                                             << "Jogosultság\nNem érvényes érték: öt";
  QTest::newRow("rights a fraction") << "Új lap" << QVariant(255) << "2.5"
                                     << "Jogosultság\nNem érvényes érték: 2.5";
  QTest::newRow("posted") << "Új lap" << QVariant(255) << "5" << QString();
  QTest::newRow("posted, no rights") << "Új lap" << QVariant(255) << "" << QString();
}

void TestMapForm::closeChecks() {
  QFETCH(QString, name);
  QFETCH(QVariant, color);
  QFETCH(QString, rights);
  QFETCH(QString, message);
  TMapStation s;
  const int before = s.Pages();
  s.MapsT.Append();
  s.MapsT.FieldByName("MapName").SetAsString(name);
  s.MapsT.FieldByName("Color").SetValue(color);
  TBoxAnswerer boxes;
  const bool open = OkOn(s, rights);
  QCOMPARE(open, !message.isEmpty());
  QCOMPARE(boxes.Messages, message.isEmpty() ? QStringList() : QStringList{message});
  // The test's reject after a refusal cancels the new page.
  QCOMPARE(s.Pages(), before + (message.isEmpty() ? 1 : 0));
  QCOMPARE(s.MapsT.State(), TDataSetState::Browse);
  if (message.isEmpty())
    QCOMPARE(s.MapsT.FieldByName("Rights").AsVariant(), rights.isEmpty() ? QVariant() : QVariant(5));
}

void TestMapForm::cancelDropsNewPage() {
  TMapStation s;
  const int before = s.Pages();
  s.MapsT.Append();
  TMapForm dialog(*s.p.dm);
  QCOMPARE(dialog.windowTitle(), QStringLiteral("Térkép oldal adatai"));
  QCOMPARE(TMapForm::HelpKeyword(), QStringLiteral("térképoldallétrehozása"));
  QCOMPARE(dialog.UserGroupCombo->toolTip(),
           QStringLiteral("Felhasználók szűrése az oldalhoz. Csak egy felhasználó csoport engedélyezése. Ha "
                          "üresern marad, bármelyik felhasználó csoportthoz tartozó felhasználó beléphet."));
  OnModal<TMapForm>([](TMapForm &f) {
    f.FejlecEdit->setText(QStringLiteral("Elvetett"));
    f.CancelBtn->click();
  });
  QCOMPARE(dialog.exec(), int(QDialog::Rejected));
  QCOMPARE(s.MapsT.State(), TDataSetState::Browse);
  QCOMPARE(s.Pages(), before);
}

// A name another page has, in any case and with accented letters, keeps the dialog open with the
// message on the error line; a page keeps its own name.
void TestMapForm::uniqueNames_data() {
  QTest::addColumn<bool>("newPage");
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("refused");
  QTest::newRow("new page, same name") << true << "Kazán" << true;
  QTest::newRow("new page, other case with accent") << true << "KAZÁN" << true;
  QTest::newRow("new page, other name") << true << "Kazán 2" << false;
  QTest::newRow("new page, a name with an apostrophe") << true << "Kazán' OR '1'='1" << false;
  QTest::newRow("edit to another page's name, other case") << false << "kazán" << true;
  QTest::newRow("edit keeps its own name") << false << "Szivattyú" << false;
  QTest::newRow("edit to its own name in other case") << false << "SZIVATTYÚ" << false;
}

void TestMapForm::uniqueNames() {
  QFETCH(bool, newPage);
  QFETCH(QString, name);
  QFETCH(bool, refused);
  TMapStation s;
  s.AddPage(QStringLiteral("Kazán"), 255);
  const int own = s.AddPage(QStringLiteral("Szivattyú"), 255);
  const int before = s.Pages();
  if (newPage) {
    s.MapsT.Append();
    s.MapsT.FieldByName("Color").SetAsInteger(0xFFFFFF);
  } else {
    QVERIFY(s.MapsT.Locate(QStringLiteral("ID"), own));
    s.MapsT.Edit();
  }
  s.MapsT.FieldByName("MapName").SetAsString(name);
  s.errorLine.clear();
  QCOMPARE(OkOn(s), refused);
  QCOMPARE(s.errorLine, refused ? QStringList{DuplicateMapNameText() + name} : QStringList());
  QCOMPARE(DuplicateMapNameText(), QStringLiteral("Már van térkép lap ezzel a névvel: "));
  QCOMPARE(s.Pages(), before + (newPage && !refused ? 1 : 0));
  const QString stored =
      s.p.Scalar(s.p.dm->Connection, QStringLiteral("SELECT MapName FROM Maps WHERE ID = ?"), {own})
          .toString();
  QCOMPARE(stored, !newPage && !refused ? name : QStringLiteral("Szivattyú"));
}

// "Csak a térképfában" takes both popup boxes away at once and gives them back.
void TestMapForm::availability() {
  TMapStation s;
  s.MapsT.Append();
  TMapForm dialog(*s.p.dm);
  QVERIFY(!dialog.NoClosePopupCheck->isEnabled());
  dialog.show();
  QVERIFY(dialog.OnlyPopupCheck->isEnabled());
  QVERIFY(dialog.NoClosePopupCheck->isEnabled());
  dialog.OnlyTreeRootCheck->click();
  QVERIFY(!dialog.OnlyPopupCheck->isEnabled());
  QVERIFY(!dialog.NoClosePopupCheck->isEnabled());
  dialog.OnlyTreeRootCheck->click();
  QVERIFY(dialog.OnlyPopupCheck->isEnabled());
  QVERIFY(dialog.NoClosePopupCheck->isEnabled());
  dialog.reject();
  QCOMPARE(s.MapsT.State(), TDataSetState::Browse);
}

// A new page takes the colour of the last page in the order and the next place after it.
void TestMapForm::newPageTakesColourAndPlace() {
  TMapStation s;
  s.AddPage(QStringLiteral("Első"), 0x123456);
  s.MapsT.Edit();
  s.MapsT.FieldByName("MapIndex").SetAsInteger(7);
  s.MapsT.Post();
  s.MapsT.Append();
  QCOMPARE(s.MapsT.FieldByName("Color").AsInteger(), 0x123456);
  QCOMPARE(s.MapsT.FieldByName("MapIndex").AsInteger(), 8);
  s.MapsT.Cancel();
}

// With no page to copy from, the first page is number 1 in black.
void TestMapForm::firstPageOfAnEmptyTable() {
  TMapStation s;
  s.p.dm->Connection.Exec(QStringLiteral("DELETE FROM Maps"));
  s.MapsT.Close();
  s.MapsT.Open();
  s.MapsT.Append();
  QCOMPARE(s.MapsT.FieldByName("MapIndex").AsInteger(), 1);
  QVERIFY(!s.MapsT.FieldByName("Color").IsNull());
  QCOMPARE(s.MapsT.FieldByName("Color").AsInteger(), 0);
  s.MapsT.Cancel();
}

// Posting an edited page renames its tab by the name it had; a new page posted after it renames
// no tab, so the edited page's tab keeps its caption and colour.
void TestMapForm::renamedTabFollows() {
  TMapStation s;
  const int a = s.AddPage(QStringLiteral("A lap"), 0x0000FF);
  QVERIFY(s.renames.isEmpty());
  QVERIFY(s.MapsT.Locate(QStringLiteral("ID"), a));
  s.MapsT.Edit();
  s.MapsT.FieldByName("MapName").SetAsString(QStringLiteral("A lap új"));
  s.MapsT.FieldByName("Color").SetAsInteger(0x00FF00);
  QVERIFY(!OkOn(s));
  QCOMPARE(s.renames.size(), 1);
  QCOMPARE(s.renames[0].oldName, QStringLiteral("A lap"));
  QCOMPARE(s.renames[0].newName, QStringLiteral("A lap új"));
  QCOMPARE(s.renames[0].color, quint32(0x00FF00));
  s.MapsT.Append();
  s.MapsT.FieldByName("MapName").SetAsString(QStringLiteral("B lap"));
  s.MapsT.FieldByName("Color").SetAsInteger(0xFF0000);
  QVERIFY(!OkOn(s));
  QCOMPARE(s.renames.size(), 1);
}

// The main form's hook: the tab of the old name takes the new one, its sheet and container the
// colour; another tab is left alone.
void TestMapForm::mainFormRenamesTheTab() {
  TDialogStation s;
  QTabWidget *pages = Part<QTabWidget>(s.form, "MapPages");
  QList<QWidget *> sheets;
  for (const char *name : {"Másik", "A lap"}) {
    auto *sheet = new QWidget;
    new TRaScrollBox(sheet);
    pages->addTab(sheet, QString::fromUtf8(name));
    sheets << sheet;
  }
  s.form.RenameMapTab(QStringLiteral("A lap"), QStringLiteral("A lap új"), 0x0000FF);
  const int renamed = pages->indexOf(sheets[1]);
  QCOMPARE(pages->tabText(renamed), QStringLiteral("A lap új"));
  QCOMPARE(pages->tabText(pages->indexOf(sheets[0])), QStringLiteral("Másik"));
  QCOMPARE(sheets[1]->palette().color(QPalette::Window), QColor(Qt::red));
  QCOMPARE(sheets[1]->findChild<TRaScrollBox *>()->palette().color(QPalette::Window), QColor(Qt::red));
  QVERIFY(sheets[0]->palette().color(QPalette::Window) != QColor(Qt::red));
}

QTEST_MAIN(TestMapForm)
#include "tst_mapform.moc"
