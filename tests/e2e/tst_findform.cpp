// The variable search window of the running station, opened by the variables page's button: the
// names its lists read from the map objects' expressions, the choices that filter the uses, and the
// double click that brings an object into view on its page and makes it blink.
#include "StationWindow.h"

#include "Abra.h"
#include "FindForm.h"
#include "SqlDataSet.h"

#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

using namespace tarvindo;
using namespace fixture;

namespace {

struct TFindStation : TStationWindow {
  int plc = AddTcpPlc(QStringLiteral("PLC1"), 1);
  int a = AddWord(plc, QStringLiteral("A"), 10);

  // Without the object a new project starts with.
  TFindStation() {
    TSqlQuery clear(&dm.Connection);
    clear.SetSql(QStringLiteral("DELETE FROM Controls"));
    clear.ExecSql();
    T("ControlsT").Refresh();
  }

  // The window as the variables page's button opens it.
  TFindForm *Open() {
    Part<QPushButton>(form, "InfoWhereBtn")->click();
    return form.findChild<TFindForm *>();
  }
  int AddMap(const QString &name) {
    TDataSet &maps = T("MapsT");
    maps.Append();
    maps.FieldByName("MapName").SetAsString(name);
    maps.Post();
    return maps.FieldByName("ID").AsInteger();
  }
  // "name status" of each name, in the list's order.
  static QStringList Names(const TFindForm &f) {
    QStringList out;
    for (const auto &v : f.VarsT)
      out << (v.ValueName + QLatin1Char(' ') + v.Status).trimmed();
    return out;
  }
  static int VarId(const TFindForm &f, const QString &name) {
    for (const auto &v : f.VarsT)
      if (v.ValueName == name)
        return v.VarId;
    return -1;
  }
  // "column: expression" of each use of 'name'.
  static QStringList Uses(const TFindForm &f, const QString &name) {
    QStringList out;
    for (const auto &u : f.ControlsT)
      if (u.VarID == VarId(f, name))
        out << u.FDispName + QStringLiteral(": ") + u.Expression;
    return out;
  }
  static void Choose(QComboBox *combo, const QVariant &data, int role = Qt::UserRole) {
    combo->setCurrentIndex(combo->findData(data, role));
  }
};

} // namespace

class TestFindForm : public QObject {
  Q_OBJECT

 private slots:
  void listsReadFromTheObjects();
  void pageChosenAloneListsItsUses();
  void doubleClickShowsTheObject();
  void useOnDeletedPageDoesNothing();
};

void TestFindForm::listsReadFromTheObjects() {
  TFindStation s;
  const int gone = s.AddWord(s.plc, QStringLiteral("Gone"), 11);
  const int map = s.FirstMap();
  s.AddControl(map, {{"ControlType", "4"}, {"CaptionValue", "B.A"}, {"Visible", "B.A > 0"}});
  s.AddControl(map, {{"ControlType", "2"}, {"Blink", "Nincsilyen + sv_Second"}});
  // A chart whose first variable is gone adds nothing.
  s.AddControl(map, {{"ControlType", "8"}, {"Alignment", QString::number(gone)}});
  QVERIFY(s.T("ValuesSetsT").Locate(QStringLiteral("ID"), gone));
  s.T("ValuesSetsT").Delete();
  s.Activate();
  TFindForm *f = s.Open();
  QVERIFY(f);
  QVERIFY(f->isVisible());
  QCOMPARE(f->windowTitle(), QStringLiteral("Változó keresés"));
  QCOMPARE(TFindStation::Names(*f), (QStringList{"B.A", "Nincsilyen Ismeretlen", "sv_Second Rendszer"}));
  QCOMPARE(TFindStation::Uses(*f, "B.A"), (QStringList{"CaptionValue: B.A", "Visible: B.A > 0"}));
  QCOMPARE(TFindStation::Uses(*f, "sv_Second"), QStringList{"Blink: Nincsilyen + sv_Second"});
  QCOMPARE(f->ShownUses().size(), 4);
  // The name chosen filters the uses; Delete clears the choice.
  TFindStation::Choose(f->VarCombo, TFindStation::VarId(*f, "B.A"));
  QCOMPARE(f->ShownUses().size(), 2);
  QTest::keyClick(f->VarCombo, Qt::Key_Delete);
  QCOMPARE(f->VarCombo->currentIndex(), -1);
  QCOMPARE(f->ShownUses().size(), 4);
  // Kept: a second click shows the same window with the lists it read.
  f->close();
  s.AddControl(map, {{"ControlType", "3"}, {"CaptionValue", "B.A"}});
  QCOMPARE(s.Open(), f);
  QCOMPARE(f->ShownUses().size(), 4);
}

void TestFindForm::pageChosenAloneListsItsUses() {
  TFindStation s;
  const int first = s.FirstMap();
  const int second = s.AddMap(QStringLiteral("Második"));
  s.AddControl(first, {{"ControlType", "3"}, {"CaptionValue", "B.A"}});
  s.AddControl(second, {{"ControlType", "3"}, {"CaptionValue", "B.A"}, {"Xpoz", 200}});
  s.AddControl(second, {{"ControlType", "1"}, {"ControlType2", 6}, {"CaptionValue", "sv_Hour"}});
  s.Activate();
  TFindForm *f = s.Open();
  QVERIFY(f);
  TFindStation::Choose(f->MapCombo, second, Qt::UserRole);
  QStringList shown;
  for (int i : f->ShownUses())
    shown << QStringLiteral("%1 %2").arg(f->ControlsT[i].MapID).arg(f->ControlsT[i].Expression);
  QCOMPARE(shown,
           (QStringList{QStringLiteral("%1 B.A").arg(second), QStringLiteral("%1 sv_Hour").arg(second)}));
}

// A use far right of the visible area: its page is shown scrolled to 50 pixels before the object,
// which blinks until the timer ends.
void TestFindForm::doubleClickShowsTheObject() {
  TFindStation s;
  const int id = s.AddControl(s.FirstMap(), {{"ControlType", "2"}, {"Blink", "B.A"}, {"Xpoz", 3000}});
  // The page reaches further, so its scroll range holds the position.
  s.AddControl(s.FirstMap(), {{"ControlType", "2"}, {"Xpoz", 6000}});
  s.Activate();
  TFindForm *f = s.Open();
  QVERIFY(f);
  QCOMPARE(f->ShownUses().size(), 1);
  f->ShowUse(0);
  QCOMPARE(Part<QTabWidget>(s.form, "Pages")->currentWidget(), Part<QWidget>(s.form, "TerkepTab"));
  auto *object = qobject_cast<TAbra *>(f->FoundControl());
  QVERIFY(object);
  QCOMPARE(Tag(object), id);
  QVERIFY(!f->isVisible());
  QWidget *sheet = Part<QTabWidget>(s.form, "MapPages")->currentWidget();
  QCOMPARE(TScreens::PageBox(sheet)->horizontalScrollBar()->value(), 2950);
  QVERIFY(object->Blinking() != 0);
  QVERIFY(f->BlinkTimer->isActive());
  QCOMPARE(f->BlinkTimer->interval(), 5000);
  f->BlinkTimerTimer();
  QCOMPARE(object->Blinking(), 0);
  QVERIFY(!f->FoundControl());
}

void TestFindForm::useOnDeletedPageDoesNothing() {
  TFindStation s;
  // The row outlived its page.
  s.AddControl(s.FirstMap() + 100, {{"ControlType", "3"}, {"CaptionValue", "B.A"}});
  s.Activate();
  TFindForm *f = s.Open();
  QVERIFY(f);
  QWidget *shownPage = Part<QTabWidget>(s.form, "Pages")->currentWidget();
  f->ShowUse(0);
  QVERIFY(f->isVisible());
  QVERIFY(!f->FoundControl());
  QCOMPARE(Part<QTabWidget>(s.form, "Pages")->currentWidget(), shownPage);
}

QTEST_MAIN(TestFindForm)
#include "tst_findform.moc"
