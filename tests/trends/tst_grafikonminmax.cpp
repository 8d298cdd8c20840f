// The min/max table of the drawn page: a record per data line (not per highlight copy) with the
// statistics of every row the line stands for, offset, anchor and end point included, the current
// value of its variable, and the grid showing the records as columns in the lines' colours.
#include "GrafikonChartFixture.h"
#include "GrafikonMinMax.h"
#include "Vars.h"

#include <QTableView>

using namespace tarvindo;
using namespace tarvindo::test;

class TestGrafikonMinMax : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { TPgTestDatabase::Drop(); }
  void statistics_data();
  void statistics();
};

void TestGrafikonMinMax::statistics_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<double>("offset");
  QTest::addColumn<QString>("row"); // Grafikon Now Maximum AvgValue Minimum of the first line

  // The window starts at 10:15: the row of 10:00 (2) is its anchor, then 1, 1, 5, and 5 again at
  // the window's end.
  QTest::newRow("sqlite") << "sqlite" << 0.0 << "Nyomás 7 5 2.8 1";
  QTest::newRow("sqlite offset") << "sqlite" << 10.0 << "Nyomás 7 15 12.8 11";
  QTest::newRow("pg") << "pg" << 0.0 << "Nyomás 7 5 2.8 1";
  QTest::newRow("pg offset") << "pg" << 10.0 << "Nyomás 7 15 12.8 11";
}

void TestGrafikonMinMax::statistics() {
  QFETCH(QString, kind);
  QFETCH(double, offset);
  QFETCH(QString, row);
  TARVINDO_NEED_BACKEND(kind);
  TFixture f(kind);
  TVars vars;
  QWidget panel;
  const int v1 = f.AddVar(QStringLiteral("Nyomás"), {2, 1, 1, 5});
  const int v2 = f.AddVar(QStringLiteral("Hőfok"), {2, 5});
  TVarFields fields;
  fields.ID = v1;
  fields.ValueName = QStringLiteral("Nyomás");
  vars.NewFromValuesSets(fields)->Value = 7.0;
  vars.Sort();
  f.drawing->MinMax = std::make_unique<TGrafikonMinMax>(*f.dm, *f.drawing, &vars, &panel);
  // "Offset" is a reserved word of PostgreSQL.
  f.AddLine(v1, {{QuoteIdent(QStringLiteral("Offset"), f.dm->ConnectData.Dialect()), offset}, {"Color", 255}});
  f.AddLine(v2, {{"EmphaSized", true}, {"Color", 65280}});
  f.Pages().Edit();
  f.Pages().FieldByName("StartTime").SetAsDateTime(kStart.addSecs(900));
  f.Pages().FieldByName("BackGroundColor").SetAsInteger(0xFFFF00);
  f.Pages().Post();

  f.drawing->StartGrafikonBtnClick();
  QVERIFY2(f.host.errors.isEmpty(), qPrintable(f.host.errors.join('\n')));

  // The emphasized line (drawn first) and the other: two records, not three.
  TDataSet &t = f.dm->DataSet(QStringLiteral("GMinMaxT"));
  QCOMPARE(t.RecordCount(), 2);
  QStringList rows;
  for (t.First(); !t.Eof(); t.Next()) {
    QStringList r{t.FieldByName("Grafikon").AsString()};
    for (const char *name : {"Now", "Maximum", "AvgValue", "Minimum"})
      r << (t.FieldByName(name).IsNull() ? QStringLiteral("-") : QString::number(t.FieldByName(name).AsFloat()));
    rows << r.join(QLatin1Char(' '));
  }
  // The variable of "Hőfok" is not in the list: its current value stays empty.
  QCOMPARE(rows, (QStringList{"Hőfok - 5 4 2", row}));

  auto *grid = panel.findChild<QTableView *>(QStringLiteral("GMinMaxGrid"));
  QVERIFY(grid);
  QAbstractItemModel *m = grid->model();
  QCOMPARE(m->columnCount(), 2);
  QCOMPARE(m->headerData(0, Qt::Vertical).toString(), QStringLiteral("Graf"));
  QCOMPARE(m->headerData(3, Qt::Vertical).toString(), QStringLiteral("Átlag"));
  QVERIFY(grid->isRowHidden(5));
  QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("Nyomás"));
  QCOMPARE(m->index(3, 1).data().toString(), offset == 0 ? QStringLiteral("2.8") : QStringLiteral("12.8"));
  QCOMPARE(m->index(2, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
  QCOMPARE(m->index(2, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 255, 0));
  QCOMPARE(m->index(2, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 255));
  QVERIFY(!(m->flags(m->index(2, 0)) & Qt::ItemIsEditable));
}

QTEST_MAIN(TestGrafikonMinMax)
#include "tst_grafikonminmax.moc"
