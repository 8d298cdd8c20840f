// Finding objects again: by the name their row gives them, in the container their row names, by
// row id on the main page and then on the popups; ending an object's blinking.
#include "ScreensRig.h"

#include "BarGraph.h"
#include "BlinkBtn.h"
#include "BlinkCheckBox.h"
#include "BlinkGauge.h"
#include "BlinkImage.h"
#include "BlinkRadioGroup.h"
#include "BlinkText.h"
#include "Cso.h"
#include "Iv.h"
#include "Led.h"

#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

class TestLookup : public QObject {
  Q_OBJECT

 private slots:
  void controlName_data();
  void controlName();
  void objectsOnTabsAndPastTheLastTab();
  void byIdMainPageThenPopups();
  void chartsForTheHistory();
  void setControlTovisible_data();
  void setControlTovisible();
};

void TestLookup::controlName_data() {
  QTest::addColumn<QString>("type");
  QTest::addColumn<QVariant>("displayContent");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QVariant>("controlType2");
  QTest::newRow("text") << "1" << QVariant() << "Cimke_3_17" << QVariant();
  QTest::newRow("clock") << "1" << QVariant() << "Cimke_3_17" << QVariant(8);
  // Found as the container of the objects on its tabs.
  QTest::newRow("page control") << "1" << QVariant() << "PageControl_3_17" << QVariant(2);
  QTest::newRow("shape of sub-kind 2") << "2" << QVariant(4) << "Alakzat_3_17" << QVariant(2);
  QTest::newRow("pipe") << "2" << QVariant(101) << "Cso_3_17" << QVariant();
  QTest::newRow("arc") << "2" << QVariant(102) << "Iv_3_17" << QVariant();
  QTest::newRow("arc with flow") << "2" << QVariant(105) << "Iv_3_17" << QVariant();
  QTest::newRow("lamp") << "2" << QVariant(103) << "LED_3_17" << QVariant();
  QTest::newRow("shape") << "2" << QVariant(4) << "Alakzat_3_17" << QVariant();
  QTest::newRow("shape without content") << "2" << QVariant() << "Alakzat_3_17" << QVariant();
  QTest::newRow("button") << "3" << QVariant() << "Button_3_17" << QVariant();
  QTest::newRow("value") << "4" << QVariant() << "Value_3_17" << QVariant();
  QTest::newRow("bar graph") << "5" << QVariant() << "BarGraph_3_17" << QVariant();
  QTest::newRow("picture") << "6" << QVariant() << "Image_3_17" << QVariant();
  QTest::newRow("gauge") << "7" << QVariant() << "Gauge_3_17" << QVariant();
  QTest::newRow("chart") << "8" << QVariant(2) << "Grafikon_3_17" << QVariant();
  QTest::newRow("first character counts") << "21" << QVariant(101) << "Cso_3_17" << QVariant();
  QTest::newRow("unknown") << "9" << QVariant() << "Control error! Type:9" << QVariant();
  QTest::newRow("empty") << "" << QVariant() << "Control error! Type:" << QVariant();
}

void TestLookup::controlName() {
  QFETCH(QString, type);
  QFETCH(QVariant, displayContent);
  QFETCH(QString, name);
  QFETCH(QVariant, controlType2);
  TMemTable row(ControlsTableDef());
  row.Open();
  row.Append();
  row.FieldByName("ID").SetAsInteger(17);
  row.FieldByName("MapID").SetAsInteger(3);
  row.FieldByName("ControlType").SetAsString(type);
  row.FieldByName("DisplayContent").SetValue(displayContent);
  row.FieldByName("ControlType2").SetValue(controlType2);
  row.Post();
  QCOMPARE(ControlName(row), name);
  QCOMPARE(ControlKeyOf(row).Name, name);
}

// An object on a tab of a page control is looked for on that tab; with an index the page control
// does not have, on the page.
void TestLookup::objectsOnTabsAndPastTheLastTab() {
  TScreensRig rig;
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int pc = rig.AddControl(map, {{"ControlType", "1"}, {"ControlType2", 2}, {"Caption", "A\nB"}});
  const int onSecond = rig.AddControl(map, {{"ParentID", pc}, {"ParentPageIndex", 1}});
  const int onThird = rig.AddControl(map, {{"ParentID", pc}, {"ParentPageIndex", 2}});
  const int onPage = rig.AddControl(map);
  rig.screens.InsertMapControls(1, true);
  TRaScrollBox *box = rig.Box(map);
  auto *tabs = box->Page()->findChild<QTabWidget *>(QStringLiteral("PageControl_%1_%2").arg(map).arg(pc));

  QWidget *second = rig.screens.FindControl(box, rig.Key(onSecond));
  QVERIFY(second);
  QCOMPARE(second->parentWidget(), tabs->widget(1));
  QWidget *third = rig.screens.FindControl(box, rig.Key(onThird));
  QVERIFY(third);
  QCOMPARE(third->parentWidget(), box->Page());
  QVERIFY(rig.screens.FindControl(box, rig.Key(onPage)));
  QCOMPARE(rig.screens.FindControl(nullptr, rig.Key(onPage)), nullptr);

  // From the dataset's current row as well.
  TDataSet &controls = rig.Controls();
  controls.Refresh();
  QVERIFY(controls.Locate(QStringLiteral("ID"), onSecond));
  QCOMPARE(rig.screens.FindControl(box, controls), second);

  // A removed object is not found any more, a renamed one only by its new name.
  delete second;
  QCOMPARE(rig.screens.FindControl(box, rig.Key(onSecond)), nullptr);
  QWidget *plain = rig.screens.FindControl(box, rig.Key(onPage));
  plain->setObjectName(QStringLiteral("Other"));
  QCOMPARE(rig.screens.FindControl(box, rig.Key(onPage)), nullptr);
}

// By row id: the main window's page of the row's map first, then the open popups in order.
void TestLookup::byIdMainPageThenPopups() {
  TScreensRig rig;
  const int one = rig.AddMap(QStringLiteral("Egy"));
  const int popupMap = rig.AddMap(QStringLiteral("Felugró"), {{"OnlyPopup", true}});
  const int onMain = rig.AddControl(one);
  const int onPopup = rig.AddControl(popupMap);
  rig.screens.InsertMapControls(1, true);
  QCOMPARE(rig.Sheet(popupMap), nullptr);

  TPopupMapForm first;
  TPopupMapForm second;
  for (TPopupMapForm *p : {&first, &second}) {
    p->Tag = p == &first ? one : popupMap;
    rig.popups.append(p);
  }
  TControlRows rows(&rig.dm.Connection);
  rows.Load(QStringLiteral("select * from controls order by id"), {});
  for (rows.First(); !rows.Eof(); rows.Next())
    for (TPopupMapForm *p : {&first, &second})
      rig.screens.InsertMapControl(rows, p->Tag, p->Box, true);

  QWidget *main = rig.screens.FindControlByID(onMain);
  QVERIFY(main);
  QCOMPARE(main->parentWidget(), rig.Box(one)->Page());
  QWidget *popup = rig.screens.FindControlByID(onPopup);
  QVERIFY(popup);
  QCOMPARE(popup->parentWidget(), first.Box->Page());
  rig.popups.removeFirst();
  QCOMPARE(rig.screens.FindControlByID(onPopup)->parentWidget(), second.Box->Page());
  QCOMPARE(rig.screens.FindControlByID(99999), nullptr);
}

// The history saving asks the registry for the trend charts, and the screens for their objects.
void TestLookup::chartsForTheHistory() {
  TScreensRig rig;
  const int map = rig.AddMap(QStringLiteral("Egy"));
  const int chart = rig.AddControl(map, {{"ControlType", "8"}, {"DisplayContent", 2}});
  rig.screens.SetBuilder('8', [](TConstruction &c) {
    auto *w = new QWidget(c.Parent);
    NameControl(c, w);
    return w;
  });
  rig.AddControl(map);
  rig.screens.InsertMapControls(1, true);
  const QList<IHistoryCharts::TMapChart> charts = rig.screens.TrendMapControls();
  QCOMPARE(charts.size(), 1);
  QCOMPARE(charts[0].ControlID, chart);
  QCOMPARE(charts[0].Name, QStringLiteral("Grafikon_%1_%2").arg(map).arg(chart));
  QVERIFY(rig.screens.FindControlByID(chart));
}

void TestLookup::setControlTovisible_data() {
  QTest::addColumn<QString>("kind");
  for (const char *kind : {"text", "pipe", "arc", "lamp", "shape", "button", "check box", "radio group",
                           "bar graph", "gauge", "picture"})
    QTest::newRow(kind) << QString::fromLatin1(kind);
}

void TestLookup::setControlTovisible() {
  QFETCH(QString, kind);
  TScreensRig rig;
  QWidget page;
  QWidget *control = nullptr;
  std::function<int()> blinking;
  auto make = [&](auto *object) {
    object->SetBlinking(2);
    blinking = [object] { return object->Blinking(); };
    control = object;
  };
  if (kind == "text")
    make(new TBlinkText(&page));
  else if (kind == "pipe")
    make(new TCso(&page));
  else if (kind == "arc")
    make(new TIv(&page));
  else if (kind == "lamp")
    make(new TLed(&page));
  else if (kind == "shape")
    make(new TBlinkShape(&page));
  else if (kind == "button")
    make(new TBlinkBtn(&page));
  else if (kind == "check box")
    make(new TBlinkCheckBox(&page));
  else if (kind == "radio group")
    make(new TBlinkRadioGroup(&page));
  else if (kind == "bar graph")
    make(new TBarGraph(&page));
  else if (kind == "gauge")
    make(new TBlinkGauge(&page));
  else
    make(new TBlinkImage(&page));
  control->hide();
  QCOMPARE(blinking(), 2);
  rig.screens.SetControlTovisible(control);
  QCOMPARE(blinking(), 0);
  QVERIFY(!control->isHidden());
  rig.screens.SetControlTovisible(control);
  QCOMPARE(blinking(), 0);
}

QTEST_MAIN(TestLookup)
#include "tst_lookup.moc"
