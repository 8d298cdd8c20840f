// The registries of built objects and clocks, the per-container index that finds objects by name
// and Tag, and the per-map tables of the refresh.
#include "ScreensRig.h"

#include "BlinkText.h"
#include "CalcItem.h"
#include "DateTimeUtil.h"
#include "FormatPicture.h"

#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

std::unique_ptr<TMapControl> Entry(const QString &name, int id) {
  return std::make_unique<TMapControl>(name, id, 1, nullptr, -1, QString());
}

QStringList Names(const TMapControls &list) {
  QStringList names;
  for (const std::unique_ptr<TMapControl> &c : list.Items())
    names << c->Name;
  return names;
}

} // namespace

class TestRegistries : public QObject {
  Q_OBJECT

 private slots:
  void addIdLeavesTheNewEntryLast();
  void deleteIdRemovesTheFirstMatch();
  void trendGrafikon_data();
  void trendGrafikon();
  void replaceInfo();
  void clocksTickAndFailOneByOne();
  void indexFollowsNamesTagsAndRemovals();
  void mapTableKeepsRowsAndHandles();
  void mapTableThatFailsStaysClosedAndOpensLater();
};

void TestRegistries::addIdLeavesTheNewEntryLast() {
  TMapControls list;
  list.AddID(Entry("a", 1));
  list.AddID(Entry("b", 2));
  list.AddID(Entry("c", 1));
  QCOMPARE(Names(list), (QStringList{"b", "c"}));
  QCOMPARE(list.FindID(1)->Name, QStringLiteral("c"));
  QCOMPARE(list.FindID(3), nullptr);
}

void TestRegistries::deleteIdRemovesTheFirstMatch() {
  TMapControls list;
  list.Add(Entry("a", 1));
  list.Add(Entry("x", 2));
  list.Add(Entry("b", 1));
  list.DeleteID(1);
  QCOMPARE(Names(list), (QStringList{"x", "b"}));
  QCOMPARE(list.FindID(1)->Name, QStringLiteral("b"));
  list.DeleteID(7);
  QCOMPARE(list.Count(), 2);
  list.DeleteID(1);
  QCOMPARE(list.FindID(1), nullptr);
  QCOMPARE(Names(list), QStringList{"x"});
}

void TestRegistries::trendGrafikon_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("chart");
  QTest::newRow("chart") << "Grafikon_1_2" << true;
  QTest::newRow("prefix alone") << "Grafikon" << true;
  QTest::newRow("inside the name") << "XGrafikon" << false;
  QTest::newRow("other case") << "grafikon_1_2" << false;
}

void TestRegistries::trendGrafikon() {
  QFETCH(QString, name);
  QFETCH(bool, chart);
  QCOMPARE(Entry(name, 1)->TrendGrafikon(), chart);
}

void TestRegistries::replaceInfo() {
  TMapControls list;
  list.AddID(Entry("a", 1));
  list.ReplaceInfo(1, QStringLiteral("X:5 Y:6"));
  list.ReplaceInfo(9, QStringLiteral("sehol"));
  QCOMPARE(list.FindID(1)->Info, QStringLiteral("X:5 Y:6"));
}

void TestRegistries::clocksTickAndFailOneByOne() {
  TScreensRig rig;
  QWidget page;
  auto *first = new TBlinkText(&page);
  auto *bad = new TBlinkText(&page);
  auto *freed = new TBlinkText(&page);
  auto *last = new TBlinkText(&page);
  rig.clockControls.AddID(std::make_unique<TClockControl>(first, 1, 1, QStringLiteral("HH:NN:SS")));
  rig.clockControls.AddID(std::make_unique<TClockControl>(bad, 2, 1, QStringLiteral("rossz")));
  rig.clockControls.AddID(std::make_unique<TClockControl>(freed, 3, 1, QStringLiteral("HH:NN")));
  rig.clockControls.AddID(std::make_unique<TClockControl>(last, 4, 1, QStringLiteral("YYYY.MM.DD.")));
  QDateTime now(QDate(2016, 3, 21), QTime(8, 5, 9));
  rig.screens.SetClock([&] { return now; });
  // The formatting refuses one format; the others are formatted as the program formats them.
  rig.screens.SetClockText([](const QString &format, const QDateTime &at) {
    if (format == QLatin1String("rossz"))
      throw EConvertError(QStringLiteral("Hibás dátum formátum: rossz"));
    return FormatDateTimePicture(format, DateTimeToNumber(at));
  });
  delete freed;

  rig.screens.RefresClocks();
  QCOMPARE(first->Caption(), QStringLiteral("08:05:09"));
  QCOMPARE(last->Caption(), QStringLiteral("2016.03.21."));
  QCOMPARE(bad->Caption(), QString());
  QCOMPARE(rig.reports.size(), 2);
  QCOMPARE(rig.reports[0], QStringLiteral("Hiba óra frissítésekor. Hibás dátum formátum: rossz"));
  QVERIFY2(rig.reports[1].startsWith(QStringLiteral("Hiba óra frissítésekor. ")), qPrintable(rig.reports[1]));
  QVERIFY(rig.reports[1].contains(QStringLiteral("ID:3")));

  now = now.addSecs(1);
  rig.screens.RefresClocks();
  QCOMPARE(first->Caption(), QStringLiteral("08:05:10"));
  QCOMPARE(rig.clockControls.Count(), 4);
}

void TestRegistries::indexFollowsNamesTagsAndRemovals() {
  QWidget container;
  auto *a = new QWidget(&container);
  a->setObjectName(QStringLiteral("Alakzat_1_1"));
  SetTag(a, 1);
  TChildIndex &index = TChildIndex::Of(&container);
  QCOMPARE(index.FindByName(QStringLiteral("Alakzat_1_1")), a);
  QCOMPARE(index.FindByTag(1), std::vector<QObject *>{a});

  // Inserted before it is named and tagged, as a builder does.
  auto *b = new QWidget(&container);
  QCOMPARE(index.FindByName(QStringLiteral("Alakzat_1_2")), nullptr);
  b->setObjectName(QStringLiteral("Alakzat_1_2"));
  SetTag(b, 2);
  QCOMPARE(index.FindByName(QStringLiteral("Alakzat_1_2")), b);
  QCOMPARE(index.FindByTag(2), std::vector<QObject *>{b});

  b->setObjectName(QStringLiteral("Cso_1_2"));
  QCOMPARE(index.FindByName(QStringLiteral("Alakzat_1_2")), nullptr);
  QCOMPARE(index.FindByName(QStringLiteral("Cso_1_2")), b);

  delete a;
  QCOMPARE(index.FindByName(QStringLiteral("Alakzat_1_1")), nullptr);
  QVERIFY(index.FindByTag(1).empty());

  QWidget other;
  b->setParent(&other);
  QCOMPARE(index.FindByName(QStringLiteral("Cso_1_2")), nullptr);
  QCOMPARE(TChildIndex::Of(&other).FindByName(QStringLiteral("Cso_1_2")), b);
  // The old container no longer hears of it.
  b->setObjectName(QStringLiteral("Iv_1_2"));
  QCOMPARE(index.FindByName(QStringLiteral("Iv_1_2")), nullptr);
  QCOMPARE(TChildIndex::Of(&other).FindByName(QStringLiteral("Iv_1_2")), b);
  QCOMPARE(&TChildIndex::Of(&container), &index);
}

void TestRegistries::mapTableKeepsRowsAndHandles() {
  TScreensRig rig;
  const int one = rig.AddMap(QStringLiteral("Egy"));
  const int two = rig.AddMap(QStringLiteral("Kettő"));
  const int own = rig.AddControl(one, {{"CaptionValue", "B.Szint"}, {"Visible", "1"}});
  const int everywhere = rig.AddControl(two, {{"AllPage", 1}, {"ControlType", "2"}, {"DisplayContent", 105}});
  rig.AddControl(two);

  std::unique_ptr<TMapTable> table = rig.screens.CreateMapTable(one);
  QVERIFY(table->Active());
  QCOMPARE(table->MapID(), one);
  QCOMPARE(table->RowCount(), 2);
  QCOMPARE(table->Row(0).Key.ID, own);
  QCOMPARE(table->Row(1).Key.Name, QStringLiteral("Iv_%1_%2").arg(two).arg(everywhere));
  const int captionValue = TMapTable::ExpressionIndex(QStringLiteral("CaptionValue"));
  QCOMPARE(table->Row(0).Handles[std::size_t(captionValue)].Text(), QStringLiteral("B.Szint"));
  QCOMPARE(table->IndexOfID(everywhere), 1);
  QCOMPARE(table->IndexOfID(12345), -1);

  // A row changed at run time reaches the copy; a changed expression gets a new handle.
  TDataSet &controls = rig.Controls();
  controls.Refresh();
  QVERIFY(controls.Locate(QStringLiteral("ID"), own));
  controls.Edit();
  controls.FieldByName("CaptionValue").SetAsString(QStringLiteral("B.Szint*2"));
  controls.FieldByName("Xpoz").SetAsInteger(77);
  controls.Post();
  rig.mapTables.push_back(std::move(table));
  rig.screens.ControlRowChanged(controls);
  TMapTable &kept = *rig.screens.FindMapTable(one);
  QCOMPARE(kept.Row(0).Handles[std::size_t(captionValue)].Text(), QStringLiteral("B.Szint*2"));
  QCOMPARE(kept.Record(0)[kept.Table().TableDef().IndexOf(QStringLiteral("Xpoz"))].toInt(), 77);
  QCOMPARE(rig.screens.FindMapTable(two), nullptr);
}

void TestRegistries::mapTableThatFailsStaysClosedAndOpensLater() {
  TScreensRig rig;
  const int map = rig.AddMap(QStringLiteral("Egy"));
  rig.AddControl(map);
  rig.dm.Connection.Exec(QStringLiteral("ALTER TABLE Controls RENAME TO ControlsAway"));
  const std::unique_ptr<TMapTable> table = rig.screens.CreateMapTable(map);
  QVERIFY(!table->Active());
  QCOMPARE(rig.reports.size(), 1);
  QVERIFY2(rig.reports[0].startsWith(QStringLiteral("A térkép tábla objektumot nem sikerült megnyitni.\r\n")),
           qPrintable(rig.reports[0]));
  QVERIFY(
      rig.reports[0].endsWith(QStringLiteral("\r\nselect * from controls where mapid = %1 or AllPage=True "
                                             "order by mapid, parentid, parentpageindex, zorder")
                                  .arg(map)));

  // The next refresh opens it once the table is back.
  rig.dm.Connection.Exec(QStringLiteral("ALTER TABLE ControlsAway RENAME TO Controls"));
  table->Open();
  QVERIFY(table->Active());
  QCOMPARE(table->RowCount(), 1);
}

QTEST_MAIN(TestRegistries)
#include "tst_registries.moc"
