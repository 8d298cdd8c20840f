// A live trend on a map page, offscreen: 4 lines whose windows hold a day of points at one a second
// (86,400 each), 800 × 400 pixels. Each cycle gives the variables new values, runs the screen
// refresh (the live-trend branch: one point per line, the oldest dropped, the axis slid) and renders
// the view into an image. The reference in the same run: a bare chart view of the same size with 4
// line series of 2,000 points each, refilled with replace() and rendered.
// Then a history chart of one line built from a week of rows at one a second (604,800) of a SQLite
// history table, against a bare forward read of the same rows in the same run.
#include "ArtFormula.h"
#include "Builders.h"
#include "CalcValue.h"
#include "ChartControl.h"
#include "ChildIndex.h"
#include "ColorSchema.h"
#include "Dm.h"
#include "DmData.h"
#include "DmStartUp.h"
#include "ErrorLog.h"
#include "ProgramDir.h"
#include "RaScrollBox.h"
#include "RunState.h"
#include "Schema.h"
#include "Screens.h"
#include "SqlDataSet.h"
#include "Vars.h"

#include <QApplication>
#include <QChartView>
#include <QDir>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

using namespace tarvindo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kLines = 4;
constexpr int kDay = 86400;
constexpr int kWarmUp = 10;
constexpr int kCycles = 100;
constexpr int kWeek = 7 * 86400;
// The first run only warms the file's pages in the cache.
constexpr int kHistoryRuns = 8;

struct TBenchHost : IScreensHost {
  QTabWidget pages;
  QTabWidget *MapPages() override { return &pages; }
  bool TerkepTabShown() const override { return true; }
  void ResizerActivate(TRaScrollBox *) override {}
  void ResizerDeactivate() override {}
  void ResizerBringToFront() override {}
  void ResizerClear() override {}
  void ResizerInsertControl(QWidget *) override {}
  void SetSnapToGrid(bool) override {}
  bool SnapToGridBtnDown() const override { return false; }
  void SetMaxDim() override {}
  void HH(const QString &) override {}
};

void Settle() {
  for (int i = 0; i < 5; ++i)
    QCoreApplication::processEvents();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The view drawn into an image of its size.
void Render(QChartView &view, QImage &image) {
  image.fill(Qt::white);
  QPainter p(&image);
  view.render(&p);
}

} // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  QDir(dir.path()).mkpath(QStringLiteral("LOG"));
  QStringList reports;
  ErrorChannel().SetErrorLineHook([&reports](const QString &t) { reports << t; });

  TDm dm;
  TStartUpHooks hooks;
  hooks.Pause = [](int) {};
  if (!DataModuleCreate(dm, hooks)) {
    std::fprintf(stderr, "the project did not start\n");
    return 1;
  }
  reports.clear();
  TDmData data(dm);
  TRunState run;
  TErrorChannel errors;
  errors.SetErrorLineHook([&reports](const QString &t) { reports << t; });
  TVars vars;
  TArtFormula formula;
  TCalcValue calc(vars, formula);
  TRuntimeContext runtime{{run, errors, nullptr, &data}, vars, calc};
  std::vector<TVar *> inputs;
  for (int i = 0; i < kLines; ++i) {
    TVarFields f;
    f.ID = i + 1;
    f.PlcID = 1;
    f.Block = QStringLiteral("B");
    f.ValueName = QStringLiteral("V_%1").arg(i + 1);
    f.TypeI = 9;
    f.FCode = 3;
    f.WordNo = i * 4;
    inputs.push_back(vars.NewFromValuesSets(f));
  }
  vars.Sort();

  dm.Connection.Exec(QStringLiteral("DELETE FROM Controls"));
  dm.Connection.Exec(QStringLiteral("DELETE FROM Maps"));
  TDataSet &maps = *data.MapsT();
  maps.Refresh();
  maps.Append();
  maps.FieldByName("MapName").SetAsString(QStringLiteral("Trend"));
  maps.Post();
  const int mapId = maps.FieldByName("ID").AsInteger();
  dm.Connection.Exec(
      QStringLiteral("INSERT INTO Controls (MapID, ControlType, DisplayContent, Xpoz, YPoz, Width, "
                     "Height, Zorder, Alignment, CaptionValueMax, XDateTime, Intervall, FontName, "
                     "FontSize) VALUES (?, '8', 2, 0, 0, 800, 400, 0, 1, '4', 1, 1, 'DejaVu Sans', 10)"),
      {mapId});

  TBenchHost host;
  TScreens screens(runtime, std::make_unique<TScreenLists>(), host);
  TMapControls &mapControls = screens.Lists().MapControls;
  TMapTables &mapTables = screens.Lists().MapTables;
  QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
  screens.SetClock([&now] { return now; });
  RegisterBuilders(screens);
  host.pages.resize(840, 460);
  host.pages.show();
  screens.SetZoom(100);
  mapTables.push_back(screens.CreateMapTable(mapId));
  host.pages.setCurrentIndex(0);
  Settle();
  auto *chart = host.pages.findChild<TChartControl *>();
  if (!chart) {
    std::fprintf(stderr, "the chart was not built\n");
    return 1;
  }
  // A full day in every window, as the history saving and earlier cycles left it.
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> value(0, 100);
  for (TMyLineSeries *line : chart->Lines()) {
    QList<QPointF> day;
    for (int s = kDay; s > 0; --s)
      day.append({double(now.addSecs(-s).toMSecsSinceEpoch()), value(rng)});
    line->AddXYs(day);
  }
  QImage image(chart->size(), QImage::Format_ARGB32_Premultiplied);

  // The reference: a bare view refilled by replace().
  QChartView bare;
  bare.resize(chart->size());
  std::vector<QLineSeries *> bareLines;
  for (int l = 0; l < kLines; ++l) {
    auto *series = new QLineSeries;
    bare.chart()->addSeries(series);
    bareLines.push_back(series);
  }
  bare.chart()->createDefaultAxes();
  bare.show();
  Settle();
  QImage bareImage(bare.size(), QImage::Format_ARGB32_Premultiplied);

  std::vector<double> cycles, replaces;
  for (int cycle = 0; cycle < kWarmUp + kCycles; ++cycle) {
    now = now.addSecs(1);
    for (TVar *v : inputs)
      v->Value = TVarValue(value(rng));
    auto t0 = Clock::now();
    screens.TerkepFrissites();
    Render(*chart, image);
    const double cycleMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();

    std::vector<QList<QPointF>> points(kLines);
    for (QList<QPointF> &line : points)
      for (int i = 0; i < 2000; ++i)
        line.append({double(i + cycle), value(rng)});
    t0 = Clock::now();
    for (int l = 0; l < kLines; ++l)
      bareLines[std::size_t(l)]->replace(points[std::size_t(l)]);
    bare.chart()->axes(Qt::Horizontal).front()->setRange(cycle, cycle + 2000);
    Render(bare, bareImage);
    const double replaceMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (cycle >= kWarmUp) {
      cycles.push_back(cycleMs);
      replaces.push_back(replaceMs);
    }
  }
  for (TMyLineSeries *line : chart->Lines())
    if (line->KeptCount() < kDay || line->KeptCount() > kDay + 1 ||
        line->count() > TMyLineSeries::kMaxDrawnPoints) {
      std::fprintf(stderr, "a line holds %d points and draws %d\n", line->KeptCount(), line->count());
      return 1;
    }
  if (!reports.isEmpty())
    std::fprintf(stderr, "reported: %s\n", qPrintable(reports.join(QLatin1Char('\n'))));
  const double c = Median(cycles);
  const double r = Median(replaces);
  std::printf("live trend cycle, %d lines x %d points: %.3f ms\n", kLines, kDay, c);
  std::printf("Qt Charts replace of %d x 2000 points: %.3f ms\n", kLines, r);
  std::printf("ratio live trend cycle / Qt Charts replace: %.2f\n", c / r);

  // --- A history chart of a week at one a second ------------------------------------------------
  TDataSet &valuesSets = dm.DataSet(QStringLiteral("ValuesSetsT"));
  valuesSets.Append();
  valuesSets.FieldByName("Block").SetAsString(QStringLiteral("H"));
  valuesSets.FieldByName("ValueName").SetAsString(QStringLiteral("Week"));
  valuesSets.FieldByName("FCode").SetAsInteger(3);
  valuesSets.FieldByName("WordNo").SetAsInteger(100);
  valuesSets.FieldByName("TypeI").SetAsInteger(2);
  valuesSets.FieldByName("SaveFlag").SetAsInteger(0);
  valuesSets.Post();
  const int varId = valuesSets.FieldByName("ID").AsInteger();
  TConnection &store = dm.ConnectData;
  const TSqlDialect dialect = store.Dialect();
  // The table as the station makes it, with its time index.
  const TTableDef def = TDm::SavedTableDef(varId, false, false, false);
  store.Exec(CreateTableSql(def, dialect));
  for (const TIndexStatement &ix : IndexStatements(def, dialect, def.name))
    store.Exec(ix.sql);
  const QString table = QStringLiteral("Saved%1").arg(varId);
  {
    QSqlDatabase db = store.Database();
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO %1 (Idopont, AValue) VALUES (?, ?)").arg(table));
    const QDateTime first = now.addSecs(-kWeek);
    for (int s = 0; s < kWeek; ++s) {
      insert.bindValue(0, DateTimeStorageText(first.addSecs(s)));
      insert.bindValue(1, value(rng));
      insert.exec();
    }
    db.commit();
  }
  maps.Append();
  maps.FieldByName("MapName").SetAsString(QStringLiteral("History"));
  maps.Post();
  const int historyMap = maps.FieldByName("ID").AsInteger();
  dm.Connection.Exec(
      QStringLiteral("INSERT INTO Controls (MapID, ControlType, DisplayContent, Xpoz, YPoz, Width, "
                     "Height, Zorder, Alignment, CaptionValueMax, XDateTime, Intervall, FontName, "
                     "FontSize) VALUES (?, '8', 3, 0, 0, 800, 400, 0, ?, '1', 1, 7, 'DejaVu Sans', 10)"),
      {historyMap, varId});
  const QString startText = DateTimeStorageText(now.addSecs(-kWeek));

  std::vector<double> builds, reads;
  for (int run = 0; run < kHistoryRuns; ++run) {
    auto t0 = Clock::now();
    {
      QSqlQuery q(store.Database());
      q.setForwardOnly(true);
      q.prepare(
          QStringLiteral("SELECT Idopont, AValue FROM %1 WHERE Idopont >= ? ORDER BY Idopont").arg(table));
      q.bindValue(0, startText);
      q.exec();
      int rows = 0;
      double sum = 0;
      while (q.next()) {
        sum += q.value(1).toDouble() + q.value(0).toString().size();
        ++rows;
      }
      if (rows != kWeek) {
        std::fprintf(stderr, "the raw read gave %d rows (%g)\n", rows, sum);
        return 1;
      }
    }
    reads.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());

    maps.Locate(QStringLiteral("ID"), historyMap);
    t0 = Clock::now();
    screens.InsertMapControls(1, false);
    const double buildMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (run > 0)
      builds.push_back(buildMs);
    else
      reads.pop_back();
    TChartControl *history = nullptr;
    for (TChartControl *candidate : host.pages.findChildren<TChartControl *>())
      if (candidate->DisplayContent == 3)
        history = candidate;
    if (!history || history->Lines().isEmpty() || history->Lines().front()->KeptCount() != kWeek + 1 ||
        history->Lines().front()->count() > TMyLineSeries::kMaxDrawnPoints) {
      std::fprintf(stderr, "the history chart was not built as it should be\n");
      return 1;
    }
    const int id = Tag(history);
    mapControls.DeleteID(id);
    delete history;
  }
  if (!reports.isEmpty())
    std::fprintf(stderr, "reported: %s\n", qPrintable(reports.join(QLatin1Char('\n'))));
  const double b = Median(builds);
  const double rr = Median(reads);
  std::printf("history chart of %d rows: %.1f ms\n", kWeek, b);
  std::printf("raw read of %d rows: %.1f ms\n", kWeek, rr);
  std::printf("ratio history chart / raw read: %.2f\n", b / rr);
  return 0;
}
