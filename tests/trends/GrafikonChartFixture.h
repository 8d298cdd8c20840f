// A started project with one chart page over [10:00, 12:00] on a trend tab shown in its main page
// control, and the trends drawing it on the tab's chart.
#pragma once

#include "Dm.h"
#include "DmGrafikon.h"
#include "GrafikonChart.h"
#include "HistoryQuery.h"
#include "RecordEditing.h"
#include "Schema.h"
#include "SqlDataSet.h"
#include "StartedProject.h"
#include "Trends.h"
#include "TrendsHost.h"

#include <QChart>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

namespace tarvindo::test {

inline const QDateTime kStart(QDate(2026, 3, 10), QTime(10, 0));
inline const QDateTime kEnd(QDate(2026, 3, 10), QTime(12, 0));

struct TNoEditor : IRecordEditor {
  bool TorzsNewRecord(TDataSet &) override { return false; }
  bool TorzsModRecord(TDataSet &) override { return false; }
  bool TorzsDelRecord(TDataSet &) override { return false; }
};

// The trend tab inside the main page control, shown as the current page.
struct THost : ITrendsHost {
  QTabWidget mainPages;
  QWidget *tab = new QWidget;
  QTabBar *bar = new QTabBar(tab);
  QWidget *setPanel = new QWidget(tab);
  QWidget *chartPlace = new QWidget(tab);
  QStringList errors;
  TNoEditor editor;
  THost() {
    setPanel->hide();
    new QVBoxLayout(chartPlace);
    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(bar);
    layout->addWidget(chartPlace, 1);
    mainPages.addTab(new QWidget, QStringLiteral("Térkép"));
    mainPages.addTab(tab, QStringLiteral("Grafikon"));
    mainPages.setCurrentWidget(tab);
  }
  void WErrorInfo(const QString &text) override { errors << text; }
  QTabBar *GrafikonPages() override { return bar; }
  QWidget *GrafikonSetPanel() override { return setPanel; }
  QWidget *GrafikonTab() override { return tab; }
  QTabWidget *Pages() override { return &mainPages; }
  int UserRights() override { return 0; }
  IRecordEditor &RecordEditor() override { return editor; }
  TVars *vars = nullptr;
  TVars *Vars() override { return vars; }
};

// A started project with one page over [10:00, 12:00] and the trends drawing it.
struct TFixture : TStartedProject {
  THost host;
  std::unique_ptr<TTrends> trends;
  TGrafikonDrawing *drawing = nullptr;
  int pageId = 0;

  explicit TFixture(const QString &kind)
      : TStartedProject([](TDm &dm, TStartUpHooks &) { AttachGrafikonHandlers(dm, {}); }, kind) {
    trends = std::make_unique<TTrends>(*dm, host);
    trends->Now = [] { return QDateTime(QDate(2026, 3, 11), QTime(0, 0)); };
    auto d = std::make_unique<TGrafikonDrawing>(*dm, *trends, host, host.chartPlace);
    drawing = d.get();
    trends->SetDrawing(std::move(d));
    TDataSet &g = Pages();
    g.Append();
    g.FieldByName("Grafikon").SetAsString(QStringLiteral("Kazán"));
    g.Post();
    pageId = g.FieldByName("ID").AsInteger();
    g.Edit();
    g.FieldByName("StartTime").SetAsDateTime(kStart);
    g.FieldByName("EndTime").SetAsDateTime(kEnd);
    g.FieldByName("Intervallum").SetAsFloat(2.0 / 24);
    g.Post();
  }
  TDataSet &Pages() { return dm->DataSet(QStringLiteral("GrafikonT")); }
  TGrafikonChart &Chart() { return *drawing->DBChart1(); }

  // A saved variable with its history table holding 'values' at 10:00, 10:30, 11:00, ...
  int AddVar(const QString &name, const QList<double> &values, bool table = true) {
    dm->Connection.Exec(QStringLiteral("INSERT INTO ValuesSets (ValueName, SaveFlag, PlcID, TypeI) "
                                       "VALUES (?, 0, 1, 3)"),
                        {name});
    const int id = Scalar(dm->Connection, QStringLiteral("SELECT MAX(ID) FROM ValuesSets")).toInt();
    dm->DataSet(QStringLiteral("SavedFieldsT")).Refresh();
    if (!table)
      return id;
    TConnection &c = dm->ConnectData;
    const TTableDef def = TDm::SavedTableDef(id, false, false, false);
    c.Exec(CreateTableSql(def, c.Dialect()));
    for (int i = 0; i < values.size(); ++i)
      c.Exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                 .arg(HistoryTableName(id, c.Dialect()), QuoteIdent(QStringLiteral("Idopont"), c.Dialect()),
                      QuoteIdent(QStringLiteral("AValue"), c.Dialect())),
             {StorageValue(TFieldType::DateTime, kStart.addSecs(1800 * i), c.Dialect()), values[i]});
    return id;
  }
  // A line of the page for 'valueId' with the columns 'set' (as written); its ID.
  int AddLine(int valueId, const QVariantMap &set = {}) {
    TDataSet &l = dm->DataSet(QStringLiteral("GrafikonLinesT"));
    l.Append();
    l.FieldByName("ValueID").SetAsInteger(valueId);
    l.Post();
    const int id = l.FieldByName("ID").AsInteger();
    for (auto it = set.begin(); it != set.end(); ++it)
      dm->ConnectData.Exec(QStringLiteral("UPDATE GrafikonLines SET %1 = ? WHERE ID = ?").arg(it.key()),
                           {it.value(), id});
    return id;
  }
  QList<QAbstractSeries *> Series() { return Chart().chart()->series(); }
  // The legend lays its markers out (and shows them) only on a chart that is shown.
  bool Show() {
    host.mainPages.resize(800, 600);
    host.mainPages.show();
    return QTest::qWaitForWindowExposed(&host.mainPages);
  }
};

} // namespace tarvindo::test
