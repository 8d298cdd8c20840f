// Duplication of one object into a grid of copies on a page the screens built offscreen: the form
// and its kept settings, the copies' places and advancing variable names, and the variables created
// through the variable table at the next free addresses of the source's PLC.
#include <QtTest>

#include "ChildIndex.h"
#include "Construction.h"
#include "DesignRig.h"
#include "Duplication.h"
#include "ModalHelper.h"
#include "SqlDataSet.h"
#include "VarsFromDm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

struct TDuplaRig : TDesignRig {
  int plc = 0;
  TDuplaRig() {
    map = AddMap(QStringLiteral("Egy"));
    screens.SetBuilder('4', [this](TConstruction &c) { return BuildShape(c); });
    tervezoMod.setChecked(true);
    plc = project.Scalar(dm.Connection, QStringLiteral("SELECT MIN(ID) FROM Plc")).toInt();
  }
  // A 16-bit register variable of the first PLC at 'wordNo'.
  void Var(const QString &block, const QString &name, int wordNo) {
    TDataSet &vs = dm.DataSet(QStringLiteral("ValuesSetsT"));
    vs.Append();
    vs.FieldByName("PlcID").SetAsInteger(plc);
    vs.FieldByName("Block").SetAsString(block);
    vs.FieldByName("ValueName").SetAsString(name);
    vs.FieldByName("FCode").SetAsInteger(3);
    vs.FieldByName("WordNo").SetAsInteger(wordNo);
    vs.FieldByName("TypeI").SetAsInteger(2);
    vs.FieldByName("Scale").SetAsFloat(0.1);
    vs.FieldByName("SaveFlag").SetAsInteger(5);
    vs.Post();
    SyncVarsWithValuesSets(vars, dm);
  }
  // The variables by full name with their word and PLC, "Block.Name@word/plc".
  QStringList Variables() {
    QStringList out;
    QSqlQuery q = dm.Connection.Exec(
        QStringLiteral("SELECT Block, ValueName, WordNo, PlcID, SaveFlag FROM ValuesSets ORDER BY ID"));
    while (q.next())
      out << QStringLiteral("%1.%2@%3/%4/%5")
                 .arg(q.value(0).toString(), q.value(1).toString())
                 .arg(q.value(2).toInt())
                 .arg(q.value(3).toInt() == plc ? QStringLiteral("plc") : QStringLiteral("other"))
                 .arg(q.value(4).toInt());
    return out;
  }
  // The copies as "x,y name", ordered by place.
  QStringList Copies(int source) {
    QStringList out;
    QSqlQuery q = dm.Connection.Exec(
        QStringLiteral("SELECT Xpoz, YPoz, CaptionValue, ColorValue, Minimum FROM Controls WHERE ID <> ? "
                       "ORDER BY YPoz, Xpoz"),
        {source});
    while (q.next())
      out << QStringLiteral("%1,%2 %3 %4 %5")
                 .arg(q.value(0).toInt())
                 .arg(q.value(1).toInt())
                 .arg(q.value(2).toString(), q.value(3).toString(), q.value(4).toString());
    return out;
  }
  // The next duplication form set and closed with OK, or cancelled.
  void Answer(int cols, int rows, int leftToRight, int withVar, bool ok = true) {
    fixture::WhenModal<TDuplikalForm>([=](TDuplikalForm &f) {
      f.ColEdit->setValue(cols);
      f.RowEdit->setValue(rows);
      f.XGapEdit->setValue(5);
      f.YGapEdit->setValue(7);
      f.LeftToRightGroup->button(leftToRight)->click();
      f.WithVarGroup->button(withVar)->click();
      f.findChild<QPushButton *>(ok ? QStringLiteral("OkBtn") : QStringLiteral("CancelBtn"))->click();
    });
  }
};

} // namespace

class TestDuplication : public QObject {
  Q_OBJECT

 private slots:
  void grid_data();
  void grid();
  void refusals();
};

void TestDuplication::grid_data() {
  QTest::addColumn<int>("cols");
  QTest::addColumn<int>("rows");
  QTest::addColumn<int>("leftToRight"); // 0 row by row, 1 column by column
  QTest::addColumn<int>("withVar");     // 0 "N", 1 "V", 2 "C"
  QTest::addColumn<QStringList>("copies");
  QTest::addColumn<QStringList>("created");
  // Source at 10,20, 40 x 30; gaps 5 and 7. Tartaly.Szint5 exists at word 200.
  QTest::newRow("3 x 3 row by row, only missing variables")
      << 3 << 3 << 0 << 2
      << QStringList{"55,20 Tartaly.Szint2 Tartaly.Szint2 0",  "100,20 Tartaly.Szint3 Tartaly.Szint3 0",
                     "10,57 Tartaly.Szint4 Tartaly.Szint4 0",  "55,57 Tartaly.Szint5 Tartaly.Szint5 0",
                     "100,57 Tartaly.Szint6 Tartaly.Szint6 0", "10,94 Tartaly.Szint7 Tartaly.Szint7 0",
                     "55,94 Tartaly.Szint8 Tartaly.Szint8 0",  "100,94 Tartaly.Szint9 Tartaly.Szint9 0"}
      << QStringList{"Tartaly.Szint2@101/plc/5", "Tartaly.Szint3@102/plc/5", "Tartaly.Szint4@103/plc/5",
                     "Tartaly.Szint6@104/plc/5", "Tartaly.Szint7@105/plc/5", "Tartaly.Szint8@106/plc/5",
                     "Tartaly.Szint9@107/plc/5"};
  QTest::newRow("3 x 3 column by column")
      << 3 << 3 << 1 << 2
      << QStringList{"55,20 Tartaly.Szint4 Tartaly.Szint4 0",  "100,20 Tartaly.Szint7 Tartaly.Szint7 0",
                     "10,57 Tartaly.Szint2 Tartaly.Szint2 0",  "55,57 Tartaly.Szint5 Tartaly.Szint5 0",
                     "100,57 Tartaly.Szint8 Tartaly.Szint8 0", "10,94 Tartaly.Szint3 Tartaly.Szint3 0",
                     "55,94 Tartaly.Szint6 Tartaly.Szint6 0",  "100,94 Tartaly.Szint9 Tartaly.Szint9 0"}
      << QStringList{"Tartaly.Szint2@101/plc/5", "Tartaly.Szint3@102/plc/5", "Tartaly.Szint4@103/plc/5",
                     "Tartaly.Szint6@104/plc/5", "Tartaly.Szint7@105/plc/5", "Tartaly.Szint8@106/plc/5",
                     "Tartaly.Szint9@107/plc/5"};
  QTest::newRow("names kept") << 2 << 1 << 0 << 0 << QStringList{"55,20 Tartaly.Szint1 Tartaly.Szint1 0"}
                              << QStringList();
  QTest::newRow("1 x 1 creates nothing") << 1 << 1 << 0 << 2 << QStringList() << QStringList();
}

// The copies fill the grid from the source's place by its size plus the gaps; their names advance
// in the order asked, the colour column following the caption; the minimum names no variable and
// stays. The missing variables are created as copies of the source's at the next free addresses.
// The settings stay in DuplaT, and no undo snapshot is taken.
void TestDuplication::grid() {
  QFETCH(int, cols);
  QFETCH(int, rows);
  QFETCH(int, leftToRight);
  QFETCH(int, withVar);
  QFETCH(QStringList, copies);
  QFETCH(QStringList, created);
  TDuplaRig r;
  r.Var(QStringLiteral("Tartaly"), QStringLiteral("Szint1"), 100);
  r.Var(QStringLiteral("Tartaly"), QStringLiteral("Szint5"), 200);
  const QStringList before = r.Variables();
  const int source = r.AddControl(r.map, {{"ControlType", "4"},
                                          {"Xpoz", 10},
                                          {"YPoz", 20},
                                          {"Width", 40},
                                          {"Height", 30},
                                          {"CaptionValue", "Tartaly.Szint1"},
                                          {"ColorValue", "Tartaly.Szint1"},
                                          {"CaptionToColor", true},
                                          {"Minimum", "0"}});
  r.BuildPage();
  QTest::mouseClick(r.View(), Qt::LeftButton, {}, r.At(source));
  r.Answer(cols, rows, leftToRight, withVar);
  r.designer->DuplikacioMenuClick();
  QCOMPARE(r.Copies(source), copies);
  QCOMPARE(r.Variables(), before + created);
  QCOMPARE(r.UndoRows(), 0);
  QCOMPARE(r.Objects(r.map).size(), copies.size() + 1);
  QVERIFY(r.reports.isEmpty());
  // The form shows the settings of the last duplication.
  fixture::WhenModal<TDuplikalForm>([=](TDuplikalForm &f) {
    QCOMPARE(f.ColEdit->value(), cols);
    QCOMPARE(f.YGapEdit->value(), 7);
    QCOMPARE(f.LeftToRightGroup->checkedId(), leftToRight);
    QCOMPARE(f.WithVarGroup->checkedId(), withVar);
    f.reject();
  });
  r.designer->DuplikacioMenuClick();
  QCOMPARE(r.Copies(source), copies);
}

// Not exactly one object selected: the message and nothing else; a cancelled form copies nothing.
// A first opening finds DuplaT missing and makes it with its defaults.
void TestDuplication::refusals() {
  TDuplaRig r;
  const int a = r.AddControl(r.map, {{"Xpoz", 10}});
  const int b = r.AddControl(r.map, {{"Xpoz", 100}});
  r.BuildPage();
  QString message;
  fixture::WhenModal<QMessageBox>([&message](QMessageBox &box) {
    message = box.text();
    box.accept();
  });
  r.designer->DuplikacioMenuClick();
  QCOMPARE(message, QStringLiteral("Csak egy objektumot lehet duplikálni"));
  QTest::mouseClick(r.View(), Qt::LeftButton, {}, r.At(a));
  fixture::WhenModal<TDuplikalForm>([](TDuplikalForm &f) {
    QCOMPARE(f.ColEdit->value(), 3);
    QCOMPARE(f.RowEdit->value(), 3);
    QCOMPARE(f.XGapEdit->value(), 2);
    QCOMPARE(f.LeftToRightGroup->checkedId(), 0);
    QCOMPARE(f.WithVarGroup->checkedId(), 2);
    QVERIFY(f.IncMainCheck->isChecked() && f.IncMinCheck->isChecked() && f.IncMaxCheck->isChecked());
    f.reject();
  });
  r.designer->DuplikacioMenuClick();
  QCOMPARE(r.project.Scalar(r.dm.Connection, QStringLiteral("SELECT COUNT(*) FROM Controls")).toInt(), 2);
  QCOMPARE(r.project.Scalar(r.dm.Connection, QStringLiteral("SELECT COUNT(*) FROM DuplaT")).toInt(), 1);
  Q_UNUSED(b);
}

QTEST_MAIN(TestDuplication)
#include "tst_duplication.moc"
