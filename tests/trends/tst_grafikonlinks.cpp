// The links from variables to the lines of the saved chart objects, built at start-up: a chart
// object's lines take its first variable and those after it in the variable list (within the block
// when asked), lines past the end go unlinked, and a broken row ends the scan keeping what was made.
#include "GrafikonChartFixture.h"
#include "Vars.h"

using namespace tarvindo;
using namespace tarvindo::test;

class TestGrafikonLinks : public QObject {
  Q_OBJECT

 private slots:
  void findGrafikonIDs_data();
  void findGrafikonIDs();
};

namespace {

// Variables 1..3 in block "A", 4 and 5 in block "B", in this order of the list.
void AddVars(TVars &vars) {
  for (int id = 1; id <= 5; ++id) {
    TVarFields f;
    f.ID = id;
    f.PlcID = 1;
    f.Block = id <= 3 ? QStringLiteral("A") : QStringLiteral("B");
    f.ValueName = QStringLiteral("V%1").arg(id);
    f.TypeI = 3;
    f.FCode = 3;
    f.WordNo = id;
    vars.NewFromValuesSets(f);
  }
  vars.Sort();
}

// Every link as "variable:control/line", in the order of the list.
QStringList Links(const TVars &vars) {
  QStringList out;
  for (int i = 0; i < vars.Count(); ++i) {
    const TVar &v = *vars.Items(i);
    for (int k = 0; k < v.GrafikonID.size(); ++k)
      out << QStringLiteral("%1:%2/%3").arg(v.ID).arg(v.GrafikonID[k]).arg(v.GrafikonLineID.value(k));
  }
  return out;
}

} // namespace

void TestGrafikonLinks::findGrafikonIDs_data() {
  // Chart objects as "id first lines inBlock"; lines is CaptionValueMax as written.
  QTest::addColumn<QStringList>("charts");
  QTest::addColumn<bool>("reset");
  QTest::addColumn<QStringList>("links");

  QTest::newRow("three lines from the second-last of the block")
      << QStringList{"10 2 3 1"} << true << QStringList{"2:10/1", "3:10/2"};
  QTest::newRow("three lines across blocks")
      << QStringList{"10 2 3 0"} << true << QStringList{"2:10/1", "3:10/2", "4:10/3"};
  QTest::newRow("past the list's end") << QStringList{"10 4 3 0"} << true << QStringList{"4:10/1", "5:10/2"};
  QTest::newRow("a variable on two charts")
      << QStringList{"10 1 1 0", "11 1 2 0"} << true << QStringList{"1:10/1", "1:11/1", "2:11/2"};
  QTest::newRow("unknown first variable skipped")
      << QStringList{"10 99 2 0", "11 5 1 0"} << true << QStringList{"5:11/1"};
  QTest::newRow("a broken line count ends the scan")
      << QStringList{"10 1 1 0", "11 2 2.5 0", "12 4 1 0"} << true << QStringList{"1:10/1"};
  QTest::newRow("without reset the old links stay")
      << QStringList{"10 3 1 0"} << false << QStringList{"1:7/7", "3:10/1"};
}

void TestGrafikonLinks::findGrafikonIDs() {
  QFETCH(QStringList, charts);
  QFETCH(bool, reset);
  QFETCH(QStringList, links);
  TFixture f(QStringLiteral("sqlite"));
  TVars vars;
  AddVars(vars);
  f.host.vars = &vars;
  vars.GetVarByID(1)->GrafikonID = {7};
  vars.GetVarByID(1)->GrafikonLineID = {7};
  // A chart object of another kind is no saved chart.
  f.dm->Connection.Exec(QStringLiteral("INSERT INTO Controls (ID, MapID, Alignment, CaptionValueMax, "
                                       "DisplayContent, ControlType, VarsInBlock) VALUES (9, 1, 3, '1', 2, '8', 0)"));
  for (const QString &c : charts) {
    const QStringList p = c.split(QLatin1Char(' '));
    f.dm->Connection.Exec(QStringLiteral("INSERT INTO Controls (ID, MapID, Alignment, CaptionValueMax, "
                                         "DisplayContent, ControlType, VarsInBlock) VALUES (?, 1, ?, ?, 3, '8', ?)"),
                          {p[0].toInt(), p[1].toInt(), p[2], p[3] == QLatin1String("1")});
  }

  f.trends->FindGrafikonIDs(reset);

  QCOMPARE(Links(vars), links);
}

QTEST_MAIN(TestGrafikonLinks)
#include "tst_grafikonlinks.moc"
