// The screen refresh after a scan on a SQLite project: a map page of 500 objects, then one of 2,000,
// of the usual mix of kinds, each bound by about four single-variable expressions (value,
// visibility, blinking, colour) to 1,000 variables. Each cycle gives a tenth of the variables (or
// all of them) new values and refreshes; the "painted" runs also deliver the paint events the
// refresh caused. The same CalcValueOf calls through the same handles without the objects
// ("evaluation alone") take turns with the refresh in every cycle.
#include "ArtFormula.h"
#include "CalcValue.h"
#include "ColorSchema.h"
#include "Dm.h"
#include "DmData.h"
#include "DmStartUp.h"
#include "ErrorLog.h"
#include "ProgramDir.h"
#include "RaScrollBox.h"
#include "RunState.h"
#include "Screens.h"
#include "Vars.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>

using namespace tarvindo;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kVars = 1000;
constexpr int kWarmUp = 20;
constexpr int kCycles = 200;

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

// The columns of object 'i' of a page (of every hundred: 20 value displays, 10 texts, 10 lamps,
// 15 shapes with fill level and colour schema, 10 pipes and arcs with flow, 10 bar graphs, 5
// gauges, 10 pictures, 10 step buttons), placed on a grid of 'columns' cells of 'w' × 'h'.
QVariantMap ObjectColumns(int i, int columns, int w, int h, const QString &picture, std::mt19937 &rng) {
  std::uniform_int_distribution<int> pick(1, kVars);
  auto var = [&] { return QStringLiteral("B.V_%1").arg(pick(rng)); };
  QVariantMap c{{"Xpoz", (i % columns) * (w + 4)},
                {"YPoz", (i / columns) * (h + 4)},
                {"Width", w},
                {"Height", h},
                {"Zorder", i},
                {"Visible", var()},
                {"Blink", var() + QStringLiteral(" > 1000")},
                {"ColorSchema", 1},
                {"ColorValue", var()},
                {"ColorValueMin", 0},
                {"ColorValueMax", 100}};
  const int k = i % 100;
  const QString value = var();
  const QString onOff = value + QStringLiteral(" > 50");
  if (k < 20) {
    c.insert({{"ControlType", "4"}, {"CaptionValue", value}, {"ValueFormat", -2}});
  } else if (k < 30) {
    c.insert({{"ControlType", "1"}, {"ControlType2", 0}, {"Caption", "Szöveg"}});
  } else if (k < 40) {
    c.insert({{"ControlType", "2"}, {"DisplayContent", 103}, {"CaptionValue", onOff}});
  } else if (k < 55) {
    c.insert({{"ControlType", "2"}, {"DisplayContent", 0}, {"CaptionValue", value}});
  } else if (k < 65) {
    const bool arc = k >= 60;
    c.insert({{"ControlType", "2"},
              {"DisplayContent", arc ? 105 : 101},
              {"CaptionValue", onOff},
              {"Sebesseg", arc ? "6" : "3"},
              {"Maximum", "3"},
              {"Reverse", "0"}});
  } else if (k < 75) {
    c.insert({{"ControlType", "5"},
              {"CaptionValue", value},
              {"CaptionValueMin", "0"},
              {"CaptionValueMax", "100"}});
  } else if (k < 80) {
    c.insert({{"ControlType", "7"},
              {"CaptionValue", value},
              {"CaptionValueMin", "0"},
              {"CaptionValueMax", "100"}});
  } else if (k < 90) {
    c.insert({{"ControlType", "6"}, {"Caption", picture + "\r\n" + picture}, {"CaptionValue", onOff}});
  } else {
    c.insert(
        {{"ControlType", "3"}, {"ClickOperation", 0}, {"Caption", "egy\r\nkettő"}, {"CaptionValue", onOff}});
  }
  return c;
}

void Insert(TConnection &connection, int mapId, const QVariantMap &columns) {
  QStringList names, marks;
  QVariantList values{mapId};
  names << QStringLiteral("MapID");
  marks << QStringLiteral("?");
  for (auto c = columns.begin(); c != columns.end(); ++c) {
    names << c.key();
    marks << QStringLiteral("?");
    values << c.value();
  }
  connection.Exec(QStringLiteral("INSERT INTO Controls (%1) VALUES (%2)")
                      .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                  values);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Ms(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void Paint() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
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
  // The start-up's own notes (no supervisor account in a new project) are not the refresh's.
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
  for (int i = 0; i < kVars; ++i) {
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

  const QString picture = dir.filePath(QStringLiteral("kep.png"));
  QImage image(24, 16, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  image.save(picture, "PNG");

  // Two maps: 500 objects on the first, 2,000 on the second.
  dm.Connection.Exec(QStringLiteral("DELETE FROM Controls"));
  dm.Connection.Exec(QStringLiteral("DELETE FROM Maps"));
  TDataSet &maps = *data.MapsT();
  maps.Refresh();
  std::mt19937 rng(11);
  const int sizes[2] = {500, 2000};
  int mapIds[2] = {0, 0};
  dm.Connection.BeginTrans();
  for (int m = 0; m < 2; ++m) {
    maps.Append();
    maps.FieldByName("MapName").SetAsString(QStringLiteral("Térkép %1").arg(sizes[m]));
    maps.Post();
    mapIds[m] = maps.FieldByName("ID").AsInteger();
    const bool small = sizes[m] == 500;
    for (int i = 0; i < sizes[m]; ++i)
      Insert(dm.Connection, mapIds[m],
             ObjectColumns(i, small ? 25 : 50, small ? 60 : 28, small ? 40 : 18, picture, rng));
  }
  dm.Connection.CommitTrans();

  TBenchHost host;
  TScreens screens(runtime, std::make_unique<TScreenLists>(), host);
  TMapTables &mapTables = screens.Lists().MapTables;
  TColorSchema schema;
  schema.ID = 1;
  schema.MaxColor = 2;
  schema.Exchange[1] = 100;
  schema.Exchange[9] = 100;
  for (auto &family : schema.Colors) {
    family[1] = 0xFF0000;
    family[2] = 0x0000FF;
  }
  screens.Lists().ColorSchemaList.Append(schema);
  host.pages.resize(1640, 960);
  host.pages.show();
  screens.SetZoom(100);
  for (const int id : mapIds)
    mapTables.push_back(screens.CreateMapTable(id));

  std::uniform_int_distribution<int> value(1, 100);
  auto setValues = [&](int cycle, bool all) {
    for (int i = 0; i < kVars; ++i)
      if (cycle == 0 || all || (i + cycle) % 10 == 0)
        inputs[std::size_t(i)]->Value = TVarValue(double(value(rng)));
  };
  // Evaluation alone: every non-empty expression of every row, through the row's handles.
  QString sink;
  auto evaluateAlone = [&](TMapTable &table) {
    int n = 0;
    const QString name = QStringLiteral("Bench");
    const QString label = QStringLiteral("Érték");
    for (int r = 0; r < table.RowCount(); ++r)
      for (TCalcHandle &h : table.Row(r).Handles)
        if (!h.Text().isEmpty()) {
          calc.CalcValueOf(h, name, label, sink);
          ++n;
        }
    return n;
  };

  struct TRun {
    int map;
    bool all;
    bool painted;
    const char *line;
  };
  const TRun runs[] = {
      {0, false, false, "refresh 500 objects, 10%% changing: %.3f ms\n"},
      {0, true, true, "refresh 500 objects, all changing, painted: %.3f ms\n"},
      {1, false, false, "refresh 2000 objects, 10%% changing: %.3f ms\n"},
      {1, true, true, "refresh 2000 objects, all changing, painted: %.3f ms\n"},
  };
  double firstRefresh = 0;
  double firstAlone = 0;
  for (const TRun &r : runs) {
    host.pages.setCurrentIndex(r.map);
    TMapTable &table = *mapTables[std::size_t(r.map)];
    Paint();
    std::vector<double> refresh, alone;
    for (int cycle = 0; cycle < kWarmUp + kCycles; ++cycle) {
      setValues(cycle, r.all);
      for (int turn = 0; turn < 2; ++turn) {
        const auto t0 = Clock::now();
        if ((turn + cycle) % 2 == 0) {
          screens.TerkepFrissites();
          if (r.painted)
            Paint();
          if (cycle >= kWarmUp)
            refresh.push_back(Ms(t0));
        } else {
          evaluateAlone(table);
          if (cycle >= kWarmUp)
            alone.push_back(Ms(t0));
        }
      }
      // The animation's timers and the paints of a run without painting wait for the next cycle.
      if (!r.painted)
        Paint();
    }
    std::printf(r.line, Median(refresh));
    if (&r == &runs[0]) {
      firstRefresh = Median(refresh);
      firstAlone = Median(alone);
    }
  }
  host.pages.setCurrentIndex(0);
  std::printf("evaluations per refresh, 500 objects: %d count\n", evaluateAlone(*mapTables[0]));
  std::printf("evaluation alone, 500 objects, 10%% changing: %.3f ms\n", firstAlone);
  std::printf("ratio refresh to evaluation alone, 500 objects, 10%% changing: %.2f\n",
              firstRefresh / firstAlone);
  std::fflush(stdout);
  if (!reports.isEmpty())
    std::fprintf(stderr, "%lld reports, the first: %s\n", qlonglong(reports.size()),
                 qPrintable(reports.first()));
  if (!sink.isEmpty())
    std::fprintf(stderr, "evaluation messages: %s\n", qPrintable(sink.left(300)));
  ErrorChannel().SetErrorLineHook({});
  SetProgramDir(QString());
  return 0;
}
