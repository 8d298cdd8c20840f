// The parameter-curve editor on a real X screen: opened by a chart object's double click over a
// started project, worked by mouse and table, its files, and what reaches the PLC on OK.
#include "ChartControl.h"
#include "ChildIndex.h"
#include "ControlRows.h"
#include "DataSet.h"
#include "Dm.h"
#include "IniFile.h"
#include "MemTable.h"
#include "ParGrafForm.h"
#include "PopupMapForm.h"
#include "ProgramDir.h"
#include "StartedProject.h"
#include "Trends.h"
#include "TrendsHost.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGraphicsLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QValueAxis>
#include <QtTest>

#include "XServer.h"

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

struct TWrite {
  int PlcId, FCode, WordNo;
  QList<quint16> Words;
};

struct THost : ITrendsHost {
  QTabBar tabs;
  QWidget panel;
  QStringList errors, messages;
  bool rightsOk = true, connected = true, simulator = false;
  QList<TWrite> writes;
  void WErrorInfo(const QString &text) override { errors << text; }
  QTabBar *GrafikonPages() override { return &tabs; }
  QWidget *GrafikonSetPanel() override { return &panel; }
  QTabWidget *Pages() override { return nullptr; }
  int UserRights() override { return 0; }
  IRecordEditor &RecordEditor() override { std::abort(); }
  void ShowMessage(const QString &text) override { messages << text; }
  bool UserOkForComp(QWidget *, int) override { return rightsOk; }
  bool PlcConnected(int) override { return connected; }
  bool SimulatorDown() override { return simulator; }
  bool WriteRegisters(int plcId, int fCode, int wordNo, const QList<quint16> &values) override {
    writes << TWrite{plcId, fCode, wordNo, values};
    return true;
  }
};

// A started project with a chart object's row and a block of variables in the current values.
struct TRig {
  TStartedProject project;
  THost host;
  std::unique_ptr<TTrends> trends;
  TChartControl chart;
  int firstVar = 1000;

  TRig() { trends = std::make_unique<TTrends>(*project.dm, host); }

  // 'values' in the block's order, each with the scale 'scale'; the first at register 200.
  void Vars(const QList<double> &values, double scale = 1) {
    TDataSet &now = project.dm->DataSet(QStringLiteral("ValuesNowT"));
    if (!now.Active())
      now.Open();
    for (int i = 0; i < values.size(); ++i) {
      now.Append();
      now.FieldByName("ID").SetAsInteger(firstVar + i);
      now.FieldByName("PlcID").SetAsInteger(7);
      now.FieldByName("FCode").SetAsInteger(3);
      now.FieldByName("WordNo").SetAsInteger(200 + i);
      now.FieldByName("Value").SetAsFloat(values[i]);
      now.FieldByName("Scale").SetAsFloat(scale);
      now.FieldByName("ValueName").SetAsString(QStringLiteral("P%1").arg(i));
      now.Post();
    }
  }
  void Chart(const QList<std::pair<const char *, QVariant>> &fields) {
    TDataSet &c = project.dm->DataSet(QStringLiteral("ControlsT"));
    if (!c.Active())
      c.Open();
    c.Append();
    c.FieldByName("ControlType").SetAsString(QStringLiteral("8"));
    c.FieldByName("Alignment").SetAsInteger(firstVar);
    for (const auto &[name, value] : fields)
      c.FieldByName(name).SetAsString(value.toString());
    c.Post();
    SetTag(&chart, c.FieldByName("ID").AsInteger());
  }
};

QList<double> Block(int m, int n, double xStep) {
  QList<double> v;
  for (int i = 0; i < m; ++i)
    v << i * xStep;
  for (int c = 1; c <= n; ++c)
    for (int i = 0; i < m; ++i)
      v << c * 10 + i;
  return v;
}

QPoint ViewportAt(TParGrafForm &form, double x, double y) {
  QChart *chart = form.EditorChart()->chart();
  // The plot area as the chart now lays it out, not as a pending layout left it.
  if (chart->layout())
    chart->layout()->activate();
  const QPointF p = chart->mapToPosition(QPointF(x, y), chart->series().value(0));
  return form.EditorChart()->mapFromScene(chart->mapToScene(p));
}

} // namespace

class TestParGrafForm : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { TARVINDO_REQUIRE_X_SCREEN(); }
  void click_data();
  void click();
  void imageOfTwelveCurves();
  void dragging_data();
  void dragging();
  void files();
  void tableSelectionAndLabels();
  void view();
  void trendPopupChart();
};

void TestParGrafForm::click_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("breakpoints");
  QTest::addColumn<bool>("readOnly");
  QTest::addColumn<bool>("rightsOk");
  QTest::addColumn<bool>("connected");
  QTest::addColumn<bool>("simulator");
  QTest::addColumn<double>("scale");
  QTest::addColumn<int>("words");      // -1: no write
  QTest::addColumn<QString>("report"); // message or error

  QTest::newRow("one-day 3 x 6: 24 words at the first register")
      << 0 << "6" << false << true << true << false << 1.0 << 24 << QString();
  QTest::newRow("free curves through the simulator")
      << 1 << "6" << false << true << false << true << 1.0 << 24 << QString();
  QTest::newRow("PLC neither connected nor simulated: silence")
      << 0 << "6" << false << true << false << false << 1.0 << -1 << QString();
  QTest::newRow("empty breakpoint count: nothing")
      << 0 << "" << false << true << true << false << 1.0 << -1 << QString();
  QTest::newRow("breakpoint count 0: nothing")
      << 0 << "0" << false << true << true << false << 1.0 << -1 << QString();
  QTest::newRow("read-only: told, nothing opens")
      << 0 << "6" << true << true << true << false << 1.0 << -1
      << "Ez a grafikon csak olvasható! A módosítása nem engedélyezett.";
  QTest::newRow("rights refused") << 0 << "6" << false << false << true << false << 1.0 << -1 << QString();
  QTest::newRow("scale 0: refused, nothing written")
      << 1 << "6" << false << true << true << false << 0.0 << -1
      << "Hibás érték a paraméter grafikonban: X, 1, nan";
  QTest::newRow("kind 3 view closed with Bezár")
      << 3 << "6" << false << true << true << false << 1.0 << -1 << QString();
}

void TestParGrafForm::click() {
  QFETCH(int, kind);
  QFETCH(QString, breakpoints);
  QFETCH(bool, readOnly);
  QFETCH(bool, rightsOk);
  QFETCH(bool, connected);
  QFETCH(bool, simulator);
  QFETCH(double, scale);
  QFETCH(int, words);
  QFETCH(QString, report);
  TRig rig;
  rig.host.rightsOk = rightsOk;
  rig.host.connected = connected;
  rig.host.simulator = simulator;
  rig.Vars(Block(6, 3, 240), scale);
  rig.Chart({{"DisplayContent", kind},
             {"CaptionValueMin", breakpoints},
             {"CaptionValueMax", "3"},
             {"ReadOnly", readOnly},
             {"Caption", "Fűtés\nHűtés"}});
  bool opened = false;
  rig.trends->ExecForm = [&](QDialog &d) {
    opened = true;
    auto &form = static_cast<TParGrafForm &>(d);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form, 10000))
      return int(QDialog::Rejected);
    if (kind == 3) {
      [&] { QVERIFY(form.IsView()); }();
      form.findChild<QPushButton *>(QStringLiteral("CloseBtn"))->click();
      return d.result();
    }
    [&] {
      QVERIFY(!form.IsView());
      // The titles: caption lines, then "Grafikon" + k.
      QCOMPARE(form.EditorChart()->chart()->series().size() >= 3, true);
      if (kind == 0 && breakpoints == QLatin1String("6")) {
        QCOMPARE(form.Grid()->rowCount(), 7);
        QCOMPARE(form.Table().Rows[6].Y(3), form.Table().Rows[0].Y(3));
        QCOMPARE(form.Table().Rows[6].Time, 1.0);
      }
    }();
    d.findChild<QPushButton *>(QStringLiteral("SavePlcBtn"))->click();
    return d.result();
  };
  rig.trends->ChartControlClick(&rig.chart);
  QCOMPARE(opened, !readOnly && rightsOk);
  if (words < 0) {
    QVERIFY(rig.host.writes.isEmpty());
  } else {
    QCOMPARE(rig.host.writes.size(), 1);
    const TWrite &w = rig.host.writes[0];
    QCOMPARE(w.PlcId, 7);
    QCOMPARE(w.FCode, 3);
    QCOMPARE(w.WordNo, 200);
    QCOMPARE(w.Words.size(), words);
    QList<quint16> expected;
    for (double v : Block(6, 3, 240))
      expected << quint16(v);
    QCOMPARE(w.Words, expected);
  }
  const QStringList said = rig.host.messages + rig.host.errors;
  QCOMPARE(said, report.isEmpty() ? QStringList() : QStringList{report});
}

// Twelve curves of twelve breakpoints: the whole image of 156 words goes in one call.
void TestParGrafForm::imageOfTwelveCurves() {
  TRig rig;
  rig.Vars(Block(12, 12, 100));
  rig.Chart({{"DisplayContent", 0}, {"CaptionValueMin", "12"}, {"CaptionValueMax", "12"}});
  rig.trends->ExecForm = [](QDialog &d) {
    d.accept();
    return d.result();
  };
  rig.trends->ChartControlClick(&rig.chart);
  QCOMPARE(rig.host.writes.size(), 1);
  QCOMPARE(rig.host.writes[0].Words.size(), 156);
  QCOMPARE(rig.host.writes[0].Words.last(), quint16(12 * 10 + 11));
}

void TestParGrafForm::dragging_data() {
  QTest::addColumn<bool>("oneDay");
  QTest::addColumn<bool>("xCanSame");
  QTest::addColumn<QList<int>>("fixed");
  QTest::addColumn<int>("row");
  QTest::addColumn<double>("to");    // table X the mouse is dragged to
  QTest::addColumn<double>("after"); // the row's X after the drag

  const double fiveMin = 5.0 / 1440;
  QTest::newRow("one-day: stops 5 minutes before the next")
      << true << false << QList<int>{} << 1 << 0.9 << 0.5 - fiveMin;
  QTest::newRow("one-day: a fixed breakpoint stays") << true << false << QList<int>{2} << 1 << 0.4 << 0.25;
  QTest::newRow("free: one step before the previous") << false << false << QList<int>{} << 2 << 0.0 << 21.0;
  QTest::newRow("free, XCanSame: 1/1000 step before") << false << true << QList<int>{} << 2 << 0.0 << 20.001;
}

void TestParGrafForm::dragging() {
  QFETCH(bool, oneDay);
  QFETCH(bool, xCanSame);
  QFETCH(QList<int>, fixed);
  QFETCH(int, row);
  QFETCH(double, to);
  QFETCH(double, after);
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  TParGrafInput in;
  in.Kind = oneDay ? 0 : 1;
  in.Setup.Breakpoints = 4;
  in.Setup.Curves = 1;
  in.Setup.OneDay = oneDay;
  in.Setup.XCanSame = xCanSame;
  in.Setup.XMinimum = oneDay ? 0 : 0;
  in.Setup.XMaximum = oneDay ? 1 : 50;
  in.YMinimum = 0;
  in.YMaximum = 100;
  in.YIncrement = 1;
  in.XIncrement = 1;
  in.Fixed = fixed;
  in.Values =
      oneDay ? QList<double>{0, 360, 720, 1080, 10, 20, 30, 40} : QList<double>{10, 20, 30, 40, 1, 2, 3, 4};
  TParGrafForm form(in, nullptr);
  form.showNormal();
  form.resize(900, 600);
  QVERIFY(QTest::qWaitForWindowExposed(&form, 10000));
  // The window manager has given the window its size.
  QTRY_VERIFY_WITH_TIMEOUT(
      form.size() == QSize(900, 600) && form.EditorChart()->chart()->plotArea().width() > 100, 10000);
  auto chartX = [&](double x) { return oneDay ? DayFractionToMSecs(x) : x; };
  const double before = form.Table().Rows[std::size_t(row)].Time;
  // Below the plot area: a horizontal move.
  QWidget *vp = form.EditorChart()->viewport();
  const QPoint start = ViewportAt(form, chartX(before), 0) + QPoint(0, 12);
  const QPoint end = ViewportAt(form, chartX(to), 0) + QPoint(0, 12);
  QTest::mousePress(vp, Qt::LeftButton, {}, start);
  QTest::mouseMove(vp, end);
  QTest::mouseRelease(vp, Qt::LeftButton, {}, end);
  QCOMPARE(form.Table().Rows[std::size_t(row)].Time, after);
  // The label goes 200 ms after the drag.
  QTRY_VERIFY_WITH_TIMEOUT(!form.ValueLabel()->isVisible(), 5000);
  // Inside the plot: the selected curve's value at the first near row (the fourth, far from the
  // others), snapped to its step and held within the axis.
  row = 3;
  const double at = form.Table().Rows[std::size_t(row)].Time;
  QTest::mousePress(vp, Qt::LeftButton, {}, ViewportAt(form, chartX(at), 50));
  QTest::mouseMove(vp, ViewportAt(form, chartX(at), 42.0));
  QTest::mouseRelease(vp, Qt::LeftButton, {}, ViewportAt(form, chartX(at), 42.0));
  QCOMPARE(form.Table().Rows[std::size_t(row)].Y(1), 42.0);
  QTest::mousePress(vp, Qt::LeftButton, {}, ViewportAt(form, chartX(at), 50));
  QTest::mouseRelease(vp, Qt::LeftButton, {}, ViewportAt(form, chartX(at), 140));
  QCOMPARE(form.Table().Rows[std::size_t(row)].Y(1), 100.0);
  SetProgramDir(QString());
}

void TestParGrafForm::files() {
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  TParGrafInput in;
  in.Setup.Breakpoints = 16;
  in.Setup.Curves = 2;
  in.Values = Block(16, 2, 60);
  TParGrafForm form(in, nullptr);
  QStringList shown;
  form.ShowError = [&](const QString &t) { shown << t; };
  QString asked;
  form.AskSaveFile = [&](const QString &path) {
    asked = path;
    return dir.filePath(QStringLiteral("a.params"));
  };
  form.SaveToFile();
  QCOMPARE(asked, dir.path() + QStringLiteral("/Params/Param.Params"));
  QVERIFY(QFileInfo(dir.path() + QStringLiteral("/Params")).isDir());
  QFile saved(dir.filePath(QStringLiteral("a.params")));
  QVERIFY(saved.open(QIODevice::ReadOnly));
  QCOMPARE(saved.readAll().count("\r\n"), 16);

  // A bad file: both messages, the table as it was.
  QFile bad(dir.filePath(QStringLiteral("b.params")));
  QVERIFY(bad.open(QIODevice::WriteOnly));
  bad.write("\t1\t1899-12-30\t1\r\n");
  bad.close();
  const double y = form.Table().Rows[3].Y(2);
  form.AskOpenFile = [&](const QString &) { return bad.fileName(); };
  QStringList errors;
  form.WErrorInfo = [&](const QString &t) { errors << t; };
  form.LoadFromFile();
  QCOMPARE(shown.size(), 1);
  QCOMPARE(errors, shown);
  QVERIFY(shown[0].startsWith(QStringLiteral("Hiba a mentett fájlban. ")));
  QCOMPARE(form.Table().Rows.size(), std::size_t(17));
  QCOMPARE(form.Table().Rows[3].Y(2), y);

  // The saved file loads back.
  form.AskOpenFile = [&](const QString &) { return saved.fileName(); };
  form.LoadFromFile();
  QCOMPARE(shown.size(), 1);
  QCOMPARE(form.Table().Rows.size(), std::size_t(16));
  QCOMPARE(form.Grid()->rowCount(), 16);
  SetProgramDir(QString());
}

// The grid's rules, the curve selection, the label modes kept in the ini file, the now line's
// labels and F1.
void TestParGrafForm::tableSelectionAndLabels() {
  QTemporaryDir dir;
  SetProgramDir(dir.path());
  TParGrafInput in;
  in.Setup.Breakpoints = 4;
  in.Setup.Curves = 3;
  in.Values = QList<double>{0, 360, 720, 1080, 1, 2, 3, 4, 5, 6, 7, 8, 10, 20, 30, 40};
  in.Titles = {QStringLiteral("Előremenő")};
  in.YMinimum = -10;
  in.YMaximum = 60;
  in.YIncrement = 0.5;
  in.XIncrement = 5.0 / 1440;
  in.Setup.XMinimum = 0;
  in.Setup.XMaximum = 1;
  QStringList errors, help;
  {
    TParGrafForm form(in, nullptr);
    form.WErrorInfo = [&](const QString &t) { errors << t; };
    form.Help = [&](const QString &t) { help << t; };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, 10000));
    QTableWidget *grid = form.Grid();
    QCOMPARE(grid->rowCount(), 5);
    QCOMPARE(grid->horizontalHeaderItem(3)->text(), QStringLiteral("Előremenő"));
    QCOMPARE(grid->horizontalHeaderItem(4)->text(), QStringLiteral("Grafikon2"));
    QVERIFY(grid->isColumnHidden(2)); // V00 of one-day curves
    QVERIFY(grid->isColumnHidden(6)); // V04: only three curves
    QVERIFY(!grid->item(0, 0)->flags().testFlag(Qt::ItemIsEditable));
    // A curve's cells are edited in a spin editor within the vertical limits, in their step.
    std::unique_ptr<QWidget> editor(
        grid->itemDelegate()->createEditor(grid->viewport(), {}, grid->model()->index(1, 4)));
    auto *spin = qobject_cast<QDoubleSpinBox *>(editor.get());
    QVERIFY(spin);
    QCOMPARE(spin->minimum(), -10.0);
    QCOMPARE(spin->maximum(), 60.0);
    QCOMPARE(spin->singleStep(), 0.5);
    // Row 0 and the closing row copy each other.
    grid->item(0, 4)->setText(QStringLiteral("55.5"));
    QCOMPARE(form.Table().Rows[4].Y(2), 55.5);
    grid->item(4, 3)->setText(QStringLiteral("-3"));
    QCOMPARE(form.Table().Rows[0].Y(1), -3.0);
    QCOMPARE(form.Table().Rows[0].Time, 0.0);
    QCOMPARE(form.CurvePoints(2).value(4).y(), 55.5);
    // A time typed in the table.
    grid->item(2, 1)->setText(QStringLiteral("13:05"));
    QCOMPARE(std::round(form.Table().Rows[2].Time * 1440), 785.0);
    // What is no number: told, nothing changes.
    grid->item(1, 3)->setText(QStringLiteral("sok"));
    QCOMPARE(errors, QStringList{QStringLiteral("Hibás érték a táblázatban: sok")});
    QCOMPARE(form.Table().Rows[1].Y(1), 2.0);
    QCOMPARE(grid->item(1, 3)->text(), QStringLiteral("2"));

    // A curve button selects its curve and draws it on top.
    form.findChild<QToolButton *>(QStringLiteral("SpeedButton2"))->click();
    QCOMPARE(form.SelectedSerie(), 2);
    QCOMPARE(form.EditorChart()->chart()->series().last()->objectName(), QStringLiteral("Series2"));
    // Labels on every curve: the now line names its time and each curve's value there.
    QCOMPARE(form.LabelMode(), 0);
    QCOMPARE(form.NowLabels().size(), 4);
    QVERIFY(QTime::fromString(form.NowLabels()[0], QStringLiteral("HH:mm")).isValid());
    // The now line crosses each curve at a mark with that curve's value; its ends carry none.
    auto *now = form.EditorChart()->chart()->findChild<QLineSeries *>(QStringLiteral("NowTimeSeries"));
    QVERIFY(now);
    QCOMPARE(now->count(), 5);
    auto *left = qobject_cast<QValueAxis *>(form.EditorChart()->chart()->axes(Qt::Vertical).value(0));
    QCOMPARE(now->at(0).y(), left->min());
    QCOMPARE(now->at(4).y(), left->max());
    for (int k = 1; k <= 3; ++k) {
      QCOMPARE(now->at(k).x(), now->at(0).x());
      QVERIFY(std::fabs(now->at(k).y() - QLocale::c().toDouble(form.NowLabels()[k])) < 0.001);
    }
    QCOMPARE(now->pointConfiguration(0).value(QXYSeries::PointConfiguration::Visibility), QVariant(false));
    QVERIFY(!now->pointConfiguration(2).contains(QXYSeries::PointConfiguration::Visibility));
    // Ticks in the rows' steps, widened where the step would crowd the axis: 0.5 over 70 gives 5,
    // five minutes over a day two hours.
    QCOMPARE(left->tickType(), QValueAxis::TicksDynamic);
    QCOMPARE(left->tickInterval(), 5.0);
    auto *bottom = qobject_cast<QDateTimeAxis *>(form.EditorChart()->chart()->axes(Qt::Horizontal).value(0));
    QVERIFY(bottom);
    QCOMPARE(bottom->tickCount(), 13);
    form.findChild<QToolButton *>(QStringLiteral("NincsCimke"))->click();
    QCOMPARE(form.NowLabels().size(), 2);
    QCOMPARE(now->count(), 3);
    QTest::keyClick(&form, Qt::Key_F1);
    QCOMPARE(help, QStringList{QStringLiteral("paramétergrafikonszerkesztése")});
  }
  // The label mode comes back with the next opening.
  TParGrafForm again(in, nullptr);
  QCOMPARE(again.LabelMode(), 2);

  // Curve 1 holding times of day: shown and typed as hours and minutes, stored as a day's part.
  in.YDateTime = true;
  in.YMinimum = 0;
  in.YMaximum = 1;
  in.Values = QList<double>{0, 360, 720, 1080, 0.25, 0.5, 0.75, 0.25, 5, 6, 7, 8, 10, 20, 30, 40};
  TParGrafForm times(in, nullptr);
  QCOMPARE(times.Grid()->item(1, 3)->text(), QStringLiteral("12:00"));
  QCOMPARE(times.Grid()->item(1, 4)->text(), QStringLiteral("6"));
  times.Grid()->item(1, 3)->setText(QStringLiteral("6:30"));
  QCOMPARE(std::round(times.Table().Rows[1].Y(1) * 1440), 390.0);
  QCOMPARE(times.Grid()->item(1, 3)->text(), QStringLiteral("06:30"));
  SetProgramDir(QString());
}

// Kinds 2 and 3: the chart's lines in a zoomable view, gone from it as the form closes.
void TestParGrafForm::view() {
  TChartControl source;
  auto *line = new TMyLineSeries(&source);
  line->setName(QStringLiteral("Hőmérséklet"));
  source.AddLine(line, false);
  line->AddXY(1, 2);
  line->AddXY(2, 3);
  TParGrafInput in;
  in.Kind = 2;
  TParGrafForm form(in, &source);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form, 10000));
  QVERIFY(form.IsView());
  QCOMPARE(form.ViewChart()->rubberBand(), QChartView::RectangleRubberBand);
  QCOMPARE(form.ViewChart()->chart()->series().size(), 1);
  QCOMPARE(form.ViewChart()->chart()->series()[0]->name(), QStringLiteral("Hőmérséklet"));
  form.findChild<QPushButton *>(QStringLiteral("CloseBtn"))->click();
  QCOMPARE(form.result(), int(QDialog::Accepted));
  QVERIFY(form.ViewChart()->chart()->series().isEmpty());
}

// A trend popup's chart is found in the popup's own row: a view.
void TestParGrafForm::trendPopupChart() {
  TRig rig;
  TPopupMapForm popup;
  popup.Grafikon = true;
  popup.ControlsT = std::make_unique<TMemTable>(ControlsTableDef());
  popup.ControlsT->Open();
  popup.ControlsT->Append();
  popup.ControlsT->FieldByName("ID").SetAsInteger(77);
  popup.ControlsT->FieldByName("DisplayContent").SetAsInteger(3);
  popup.ControlsT->Post();
  auto *chart = new TChartControl(&popup);
  SetTag(chart, 77);
  bool view = false;
  rig.trends->ExecForm = [&](QDialog &d) {
    view = static_cast<TParGrafForm &>(d).IsView();
    return int(QDialog::Accepted);
  };
  rig.trends->ChartControlClick(chart);
  QVERIFY(view);
  QVERIFY(rig.host.writes.isEmpty());
}

TARVINDO_X_TEST_MAIN(TestParGrafForm)
#include "tst_pargrafform.moc"
