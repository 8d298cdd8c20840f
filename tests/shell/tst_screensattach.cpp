// The main form attaches the screens with a data module: the first activation builds the project's
// map pages and loads their tables; without the module the stand-in is back and the tables are
// gone.
#include "DmData.h"
#include "FormParts.h"
#include "GrafikonChart.h"
#include "HistoryQuery.h"
#include "MainForm.h"
#include "ModalHelper.h"
#include "RaScrollBox.h"
#include "Schema.h"
#include "StartedProject.h"
#include "UserForm.h"

#include <QChart>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

class TestScreensAttach : public QObject {
  Q_OBJECT

 private slots:
  void firstActivationBuildsTheMapPages();
  void chartPageOfAButton();
  void trendTabFollowsThePage();
  void trendTabDrawsTheChart();
  void firstActivationOpensTheFixedPopups();
};

void TestScreensAttach::firstActivationBuildsTheMapPages() {
  TStartedProject project;
  TMainForm form;
  form.Arguments.clear();
  TDmData data(*project.dm);
  form.SetData(&data);
  form.FormActivate();
  form.Timer1()->stop();

  // A new project has one map with one value display (whose builder is not there yet).
  QCOMPARE(Part<QTabWidget>(form, "MapPages")->count(), 1);
  QCOMPARE(Part<QTabWidget>(form, "MapPages")->tabText(0), QStringLiteral("1. térkép oldal."));
  QVERIFY(Part<QTabWidget>(form, "MapPages")->isTabVisible(0));
  QVERIFY(Part<QTabWidget>(form, "MapPages")->widget(0)->findChild<TRaScrollBox *>(QStringLiteral("Box")));
  QCOMPARE(form.Screens().Lists().MapTables.size(), std::size_t(1));
  QVERIFY(form.Screens().Lists().MapTables[0]->Active());
  QCOMPARE(form.Screens().Lists().MapTables[0]->RowCount(), 1);

  form.SetData(nullptr);
  QVERIFY(form.Screens().Lists().MapTables.empty());
}

// A map button's chart page: the chart tab shows and the last tab of the chart's name is chosen.
void TestScreensAttach::chartPageOfAButton() {
  TStartedProject project;
  TDmData data(*project.dm);
  TDataSet &grafikon = *data.GrafikonT();
  QList<int> ids;
  for (const char *name : {"Kazán", "Tartály", "Kazán", "Szivattyú"}) {
    grafikon.Append();
    grafikon.FieldByName("Grafikon").SetAsString(QString::fromUtf8(name));
    grafikon.Post();
    ids << grafikon.FieldByName("ID").AsInteger();
  }
  TMainForm form;
  form.Arguments.clear();
  form.SetData(&data);
  form.FormActivate();
  form.Timer1()->stop();
  const int kazan = Part<QTabBar>(form, "GrafikonPages")->count() - 4;
  QVERIFY(kazan >= 0);
  Part<QTabBar>(form, "GrafikonPages")->setCurrentIndex(kazan + 3);

  form.ShowGrafikon(ids[0]);
  QCOMPARE(Part<QTabWidget>(form, "Pages")->currentWidget(), Part<QWidget>(form, "GrafikonTab"));
  QCOMPARE(Part<QTabBar>(form, "GrafikonPages")->currentIndex(), kazan + 2);
  form.ShowGrafikon(ids[1]);
  QCOMPARE(Part<QTabBar>(form, "GrafikonPages")->currentIndex(), kazan + 1);
  // An unknown chart leaves the tab.
  form.ShowGrafikon(ids.constLast() + 100);
  QCOMPARE(Part<QTabBar>(form, "GrafikonPages")->currentIndex(), kazan + 1);
  form.SetData(nullptr);
}

// The trend tab with the settings hidden and no chart drawn keeps its rows at the top, and a tab
// switch brings the chart tree to the page.
void TestScreensAttach::trendTabFollowsThePage() {
  TStartedProject project;
  TDmData data(*project.dm);
  TDataSet &settings = *data.SettingsT();
  settings.First();
  settings.Edit();
  settings.FieldByName("GrafTree").SetAsInteger(1);
  settings.Post();
  TDataSet &grafikon = *data.GrafikonT();
  grafikon.Append();
  grafikon.FieldByName("Grafikon").SetAsString(QStringLiteral("Kazán"));
  grafikon.Post();
  TMainForm form;
  form.Arguments.clear();
  form.SetData(&data);
  form.FormActivate();
  form.Timer1()->stop();
  form.resize(1200, 900);
  form.show();
  auto *pages = Part<QTabWidget>(form, "Pages");
  pages->setCurrentWidget(Part<QWidget>(form, "GrafikonTab"));
  auto *tabs = Part<QTabBar>(form, "GrafikonPages");
  auto *start = Part<QWidget>(form, "StartGrafikonBtn");
  QTRY_VERIFY_WITH_TIMEOUT(start->isVisible(), 10000);
  QVERIFY(Part<QWidget>(form, "GrafikonSetPanel")->isHidden());
  const int below = tabs->mapTo(&form, QPoint(0, tabs->height())).y();
  const int at = start->mapTo(&form, QPoint(0, 0)).y();
  QVERIFY2(at - below < 30, qPrintable(QStringLiteral("buttons at %1, tabs end at %2").arg(at).arg(below)));

  auto *tree = Part<QTreeWidget>(form, "GrafTree");
  tabs->setCurrentIndex(tabs->count() - 1);
  QVERIFY(tree->currentItem());
  QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Kazán"));
  tabs->setCurrentIndex(0);
  QCOMPARE(tree->currentItem()->text(0), tabs->tabText(0));
  form.SetData(nullptr);
}

// The trend tab draws the chart of the page chosen in it under the tabs, and leaving the tab lets
// the chart's series go.
void TestScreensAttach::trendTabDrawsTheChart() {
  TStartedProject project;
  TDmData data(*project.dm);
  TDm &dm = *project.dm;
  dm.Connection.Exec(QStringLiteral("INSERT INTO ValuesSets (ValueName, SaveFlag, PlcID, TypeI) VALUES "
                                    "('Nyomás', 0, 1, 3)"));
  const int var = project.Scalar(dm.Connection, QStringLiteral("SELECT MAX(ID) FROM ValuesSets")).toInt();
  const TTableDef def = TDm::SavedTableDef(var, false, false, false);
  dm.ConnectData.Exec(CreateTableSql(def, dm.ConnectData.Dialect()));
  const QDateTime now = QDateTime::currentDateTime();
  for (int i = 0; i < 3; ++i)
    dm.ConnectData.Exec(
        QStringLiteral("INSERT INTO %1 (Idopont, AValue) VALUES (?, ?)")
            .arg(HistoryTableName(var, dm.ConnectData.Dialect())),
        {StorageValue(TFieldType::DateTime, now.addSecs(-600 * (i + 1)), dm.ConnectData.Dialect()),
         double(i)});
  TDataSet &grafikon = *data.GrafikonT();
  grafikon.Append();
  grafikon.FieldByName("Grafikon").SetAsString(QStringLiteral("Kazán"));
  grafikon.FieldByName("StartTime").SetAsDateTime(now.addSecs(-3600));
  grafikon.FieldByName("EndTime").SetAsDateTime(now.addSecs(3600));
  grafikon.FieldByName("Intervallum").SetAsFloat(2.0 / 24);
  grafikon.Post();
  dm.ConnectData.Exec(
      QStringLiteral("INSERT INTO GrafikonLines (GrafikonID, ValueID, Visible) VALUES (?, ?, ?)"),
      {grafikon.FieldByName("ID").AsVariant(), var, true});
  TMainForm form;
  form.Arguments.clear();
  form.SetData(&data);
  form.FormActivate();
  form.Timer1()->stop();
  form.resize(1200, 900);
  form.show();
  auto *pages = Part<QTabWidget>(form, "Pages");
  pages->setCurrentWidget(Part<QWidget>(form, "GrafikonTab"));
  auto *tabs = Part<QTabBar>(form, "GrafikonPages");
  auto *chart = Part<TGrafikonChart>(form, "DBChart1");
  QVERIFY(Part<QWidget>(form, "GrafikonChartPanel")->isAncestorOf(chart));
  tabs->setCurrentIndex(tabs->count() - 1);
  QTRY_COMPARE_WITH_TIMEOUT(chart->chart()->series().size(), 1, 10000);
  QCOMPARE(chart->chart()->series().front()->name(), QStringLiteral("Nyomás"));
  QVERIFY(chart->isVisible());
  pages->setCurrentIndex(0);
  QVERIFY(chart->chart()->series().isEmpty());
  form.SetData(nullptr);
}

// The first activation opens the maps that are popup-only and can never be closed, each as the
// logged-in user may see it: a map of one user group offers the login to anybody else, and after a
// cancelled login it stays closed for good.
void TestScreensAttach::firstActivationOpensTheFixedPopups() {
  TStartedProject project;
  TDmData data(*project.dm);
  TDataSet &maps = *data.MapsT();
  auto addMap = [&maps](const QString &name, bool noClose, const QString &group) {
    maps.Append();
    maps.FieldByName("MapName").SetAsString(name);
    maps.FieldByName("OnlyPopup").SetAsBoolean(true);
    maps.FieldByName("NoClosePopup").SetAsBoolean(noClose);
    maps.FieldByName("UserGroup").SetAsString(group);
    maps.Post();
    return maps.FieldByName("ID").AsInteger();
  };
  const int fixed = addMap(QStringLiteral("Állandó"), true, QString());
  addMap(QStringLiteral("Felugró"), false, QString());
  addMap(QStringLiteral("Kazánház"), true, QStringLiteral("Kazánosok"));
  TMainForm form;
  form.Arguments.clear();
  form.SetData(&data);
  int logins = 0;
  fixture::WhenModal<TUserForm>([&logins](TUserForm &login) {
    ++logins;
    login.reject();
  });
  form.FormActivate();
  form.Timer1()->stop();

  QCOMPARE(logins, 1);
  QList<int> open;
  for (const QPointer<TPopupMapForm> &p : form.Screens().Lists().PopupMaps)
    if (p)
      open << p->Tag;
  QCOMPARE(open, QList<int>{fixed});
  QVERIFY(form.Screens().Lists().PopupMaps[0]->NoClose);
  QVERIFY(form.Screens().Lists().PopupMaps[0]->isVisible());
  QVERIFY(!form.Screens().Lists().PopupMaps[0]->close());
  // The windows go with the project's screens.
  QPointer<TPopupMapForm> window = form.Screens().Lists().PopupMaps[0];
  form.SetData(nullptr);
  QVERIFY(!window);
  QVERIFY(form.Screens().Lists().PopupMaps.isEmpty());
}

QTEST_MAIN(TestScreensAttach)
#include "tst_screensattach.moc"
