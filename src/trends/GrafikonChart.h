// The chart of the trend tab (DBChart1) and the drawing of the current chart page into it: one
// series per line from the line's history, a highlight copy beneath an emphasized line, the axes,
// grids and colours of the page, and the removal of every series.
#pragma once

#include "ChartControl.h"
#include "GrafikonDrawing.h"
#include "HistoryQuery.h"

#include <QColor>
#include <QHash>
#include <QStringList>

#include <QPointer>

#include <functional>
#include <memory>

class QAbstractSeries;
class QLabel;
class QSqlRecord;

namespace tarvindo {

class ITrendsHost;
class TConnection;
class TDm;
class TTrends;

// How one line of a chart page is drawn, from its row of the lines table.
struct TGrafikonLineLook {
  int LineId = 0;
  int ValueId = 0;
  double Offset = 0;
  double TimeOffset = 0;
  int Average = 0;
  // GStyle: 1 area, 2 bar, 3 pie, any other a line.
  int Style = 0;
  bool LeftAxis = false;
  bool Emphasized = false;
  // Steps (a stair line or an averaged one), inverted or not.
  bool Stairs = false;
  bool Inverted = false;
  int Width = 0;
  Qt::PenStyle PenStyle = Qt::SolidLine;
  QColor Color;
  // Not active: the series starts switched off.
  bool Active = true;
  // The legend title.
  QString Name;
};

// The points of one line as its chart draws them (X in milliseconds since the epoch): the history
// query's rows averaged when 'average' > 0, else thinned to TMyLineSeries::kMaxDrawnPoints by the
// database. Throws EDatabaseError.
QList<QPointF> ReadGrafikonLinePoints(TConnection &data, const TGrafikonQuery &query, int average,
                                      THistoryStats *stats = nullptr);

// 'data' into series 's' of any of the four kinds: as steps when 'stairs', a pie's slices in shades
// of 'color'.
void FillGrafikonSeries(QAbstractSeries *s, const QList<QPointF> &data, bool stairs, bool inverted,
                        const QColor &color);

// The chart of the trend tab: a time axis at the bottom mirrored by a hidden one at the top, the
// left and right value axes, the legend at the top whose markers switch their series on and off,
// and zooming by a rectangle under a cross cursor. No map control: it answers no chart handlers.
class TGrafikonChart : public TChartControl {
  Q_OBJECT

 public:
  explicit TGrafikonChart(QWidget *parent = nullptr);
  // The legend markers of 'series' switch it: a cleared marker hides the series (and the highlight
  // copy of its line) and is drawn faded.
  void ConnectLegend(QAbstractSeries *series);
  // Whether the marker of 'series' is set, as a click on it would change it.
  static bool Active(QAbstractSeries *series);
  void SetActive(QAbstractSeries *series, bool on);

  // A new series of the kind of 'style' (GStyle), owned by the chart, not yet in its list.
  QAbstractSeries *CreateSerie(int style);
  // The series of a line with the points 'data' (which the line's series share): its highlight copy
  // first when it is emphasized, then the line itself, which is returned.
  QAbstractSeries *AddGrafikonLine(const TGrafikonLineLook &look, std::shared_ptr<const QList<QPointF>> data);
  // The automatic range of 'axis' from the points of the series drawn against it, in nice numbers.
  void FitAxis(QValueAxis *axis);

 signals:
  // DBChart1Zoom: a zoom frame was dragged open. DBChart1UndoZoom: the right button undid every
  // zoom (Qt's own right click would only step one zoom back).
  void Zoomed();
  void UndoZoomed();
  // DBChart1ClickLegend: the legend marker of 'series' switched it.
  void LegendClicked(QAbstractSeries *series);
  // DBChart1ClickSeries: a drawn line was clicked.
  void SeriesClicked(QAbstractSeries *series);
  // DBChart1MouseDown, MouseUp, MouseEnter, MouseLeave and MouseMove (at 'pos' of the chart).
  void MousePressed();
  void MouseReleased();
  void MouseEntered();
  void MouseLeft();
  void MouseMoved(const QPoint &pos);

 protected:
  void mousePressEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void enterEvent(QEnterEvent *e) override;
  void leaveEvent(QEvent *e) override;
};

// The min/max table under the chart, rebuilt after every drawing with the page's background.
class IGrafikonMinMax {
 public:
  virtual ~IGrafikonMinMax() = default;
  virtual void GrafikonMinMax(const QColor &background) = 0;
};

// Until the min/max table is built: each rebuild is only listed, by its background's name.
class TGrafikonMinMaxStandIn : public IGrafikonMinMax {
 public:
  void GrafikonMinMax(const QColor &background) override { Calls << background.name(); }
  QStringList Calls;
};

class TGrafikonDrawing : public IGrafikonDrawing {
 public:
  // The chart is made in 'chartPlace' (its layout takes it first, with the room), else alone.
  TGrafikonDrawing(TDm &dm, TTrends &trends, ITrendsHost &host, QWidget *chartPlace);
  // The same with a host the drawing keeps for its lifetime.
  TGrafikonDrawing(TDm &dm, TTrends &trends, std::unique_ptr<ITrendsHost> host, QWidget *chartPlace);
  ~TGrafikonDrawing() override;

  TGrafikonChart *DBChart1() const { return chart.data(); }
  // True while a page is being drawn.
  bool GrafikonStarting = false;
  // Whether the main form is closing: nothing is drawn then.
  std::function<bool()> Closing = [] { return false; };
  // The min/max table; a stand-in until it is built.
  std::unique_ptr<IGrafikonMinMax> MinMax = std::make_unique<TGrafikonMinMaxStandIn>();

  // "Start grafikon": the current page drawn anew, only while the trend tab is the main page.
  void StartGrafikonBtnClick() override;
  // "Last": the window moved to now - interval ... now + 10 minutes (Trend unchanged) and redrawn.
  void GrafikonLastBtnClick() override { MoveToPresent(true); }
  // The same without the redraw when not 'redraw'; a refused post cancels and refreshes the page.
  void MoveToPresent(bool redraw);
  // The steps of the window by a tenth, one and ten intervals: backwards always, turning Trend
  // off; forwards only while the window ends before now.
  void GrafikonRewindBtnClick() { Step(-10); }
  void GrafikonPrevBtnClick() { Step(-1); }
  void GrafikonLeftBtnClick() { Step(-0.1); }
  void GrafikonRightBtnClick() { Step(0.1); }
  void GrafikonNextBtnClick() { Step(1); }
  void GrafikonForwardBtnClick() { Step(10); }
  // Both ends of the window moved by 'intervals' times the page's interval, then redrawn.
  void Step(double intervals);
  // The delayed redraw: a following page moved to the present, the emphasized line marked in the
  // lines table, the page drawn. Nothing while the form closes, a page is added or changed, or a
  // drawing runs.
  void GrafikonStartTimerTimer() override;
  // The live refresh: unless zoomed, a following page whose window ends within half an hour of now
  // (moved to the present first when it ends before now) has its lines read again, averaged lines
  // kept, the bottom axis up to now and the min/max table rebuilt. Errors are ignored.
  void WMChartRefresh() override;
  // The user zoomed the chart: the live refresh waits until the zoom is undone.
  bool GrafikonZoomed = false;
  // The statistics of all the rows a drawn line stands for, and its colour, by line ID.
  struct TLineStats {
    THistoryStats Stats;
    QColor Color;
    // How the line's points are joined, which its value between them follows.
    bool Stairs = false;
    bool Inverted = false;
  };
  TLineStats LineStats(int lineId) const { return lineStats.value(lineId); }

  // The cursor labels over the chart: the time at the pointer along the bottom edge, the left and
  // the right axis's value at the left and right edges; hidden until the pointer enters the chart.
  QLabel *AXLabel() const { return axLabel; }
  QLabel *AYLabel() const { return ayLabel; }
  QLabel *BYLabel() const { return byLabel; }
  // A button is held on the chart: the cursor labels stay where they are.
  bool GrafikonMouseDown = false;
  // The bottom axis's value (milliseconds) at which the value labels stand.
  double GrafikonCursorX = 0;
  void DBChart1MouseEnter();
  void DBChart1MouseLeave();
  // The labels follow the pointer at 'pos' (the chart's coordinates); the value labels move when
  // the time under it changed.
  void DBChart1MouseMove(const QPoint &pos);
  // The value labels anew at GrafikonCursorX: each visible line's value there (without its offset,
  // "<-" before it for a line shifted back in time, "->" after it for one shifted forward) in a
  // mark on a one-point series of the line's colour and axis. A thinned line's value is read from
  // all of its rows.
  void NewGrafikonLabels();
  // A line was clicked: it becomes the page's emphasized line, drawn so after the delay.
  void DBChart1ClickSeries(QAbstractSeries *series);
  // "Export": the drawn visible lines with a legend title into a CSV file chosen in the save
  // dialog (preset from and kept in the ini file), an existing file overwritten only when the user
  // agrees; a name without the extension ".csv" writes nothing.
  void GrafikonExportBtnClick() override;
  // The save dialog (an empty name: cancelled) and the overwrite question; tests replace them.
  std::function<QString(const QString &preset)> AskExportFile = [this](const QString &preset) {
    return DefaultAskExportFile(preset);
  };
  std::function<bool(const QString &text)> ConfirmOverwrite = [this](const QString &text) {
    return DefaultConfirmOverwrite(text);
  };
  // Every series removed (the page being edited is posted first); also as the trend tab is left.
  void RemoveGrafikons() override;
  // Series 'i' of the chart removed with the points it owns.
  void RemoveGrafikon(int i);

  // A new series of the kind of 'style' (GStyle: 1 area, 2 bar, 3 pie, any other a line), owned by
  // the chart and not yet in its list.
  QAbstractSeries *CreateSerie(int style);
  // The five fields stored into a series of the four kinds; any other series is left as it is.
  static void SetTypes(QAbstractSeries *series, int typ, double offset, double timeOffset, int avgType,
                       int id);

 private:
  void Draw();
  QString DefaultAskExportFile(const QString &preset);
  bool DefaultConfirmOverwrite(const QString &text);
  // The eight navigation buttons along the chart's top edge.
  void BuildNavigation();
  void DrawLine(const QSqlRecord &line, const QString &pageName, bool &rightAxisUsed);

  TDm &dm;
  TTrends &trends;
  std::unique_ptr<ITrendsHost> ownedHost;
  ITrendsHost &host;
  // Its place may take it along when the window goes first.
  QPointer<TGrafikonChart> chart;
  QHash<int, TLineStats> lineStats;
  QLabel *axLabel = nullptr;
  QLabel *ayLabel = nullptr;
  QLabel *byLabel = nullptr;
  // The mouse-move handler is not entered again while it runs.
  bool inMouseMove = false;
  void BuildCursorLabels();
};

} // namespace tarvindo
