// The parameter-curve editor ("Ház paraméterek"): the breakpoints of a chart object's curves in a
// chart and a table, moved by mouse or typed, kept in ".params" files; or, for a chart of live or
// history lines, an enlarged view of it that can be zoomed.
#pragma once

#include "ParGrafTable.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

class QChart;
class QChartView;
class QLabel;
class QLineSeries;
class QTableWidget;
class QTabWidget;
class QToolButton;

namespace tarvindo {

class TChartControl;

// What the chart object's row and its variables give the editor.
struct TParGrafInput {
  int Kind = 0; // the row's DisplayContent
  TParGrafSetup Setup;
  // The variables' values from the block's first one on; none: the first variable is missing.
  std::optional<QList<double>> Values;
  QString FirstVarName;
  QStringList Titles; // the lines of the row's Caption
  std::optional<double> YMinimum, YMaximum, YIncrement, XIncrement;
  QList<int> Fixed; // FixToresPont, counted from 1
  QString VerticalDim, HorizontalDim;
  bool XDateTime = false, YDateTime = false;
};

class TParGrafForm : public QDialog {
  Q_OBJECT

 public:
  // 'source' is the clicked chart, copied into the view for kinds 2 and 3.
  TParGrafForm(const TParGrafInput &input, TChartControl *source, QWidget *parent = nullptr);
  ~TParGrafForm() override;

  // The help topic opener (F1) and the message line.
  std::function<void(const QString &)> Help;
  std::function<void(const QString &)> WErrorInfo;
  // The file dialogs: the chosen name, empty when cancelled. The defaults ask the user.
  std::function<QString(const QString &path)> AskSaveFile;
  std::function<QString(const QString &path)> AskOpenFile;
  // A message box; the default shows one.
  std::function<void(const QString &)> ShowError;

  const TParGrafTable &Table() const { return table; }
  // The Y values of curve k's series as drawn, and the now line's labels.
  QList<QPointF> CurvePoints(int curve) const;
  QStringList NowLabels() const { return nowLabels; }
  double NowX() const { return nowX; }
  int SelectedSerie() const { return selected; }
  bool IsView() const { return view; }
  QChartView *EditorChart() const { return chartView; }
  QChartView *ViewChart() const { return vChartView; }
  QTableWidget *Grid() const { return grid; }
  // The value label shown while dragging.
  QLabel *ValueLabel() const { return valueLabel; }
  // The default parameter file: the ini's "Params"/"LastFile", else "Params/Param.Params" beside
  // the executable (the folder is made).
  static QString DefaultParamsPath();

  // "Mentés fájlba", "Betöltés fájlból" and the curve selection (0: none).
  void SaveToFile();
  void LoadFromFile();
  void SelectCurve(int curve);
  // The label modes: 0 "Címke mindre", 1 "Címke szelekt", 2 "Nincs címke".
  void SetLabelMode(int mode);
  int LabelMode() const { return labelMode; }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void done(int result) override;

 private:
  void BuildEditor();
  void BuildView(TChartControl *source);
  void FillGrid();
  void GridChanged(int row, int column);
  void RedrawCurves();
  void RedrawNowLine();
  // Chart X of a table X and back (milliseconds of a time axis for one-day curves).
  double ChartX(double time) const;
  double TableX(double chartX) const;
  double XStep() const;
  void ShowValue(const QPoint &at, const QString &text);
  void MousePress(const QPoint &pos);
  void MouseMove(const QPoint &pos);
  void MouseRelease(const QPoint &pos);

  TParGrafInput in;
  TParGrafTable table;
  bool view = false;
  bool filling = false;
  int labelMode = 0;
  int selected = 0;
  double nowX = 0;
  QStringList nowLabels;
  QTabWidget *pages = nullptr;
  QChart *chart = nullptr;
  QChartView *chartView = nullptr;
  QChartView *vChartView = nullptr;
  QTableWidget *grid = nullptr;
  QLabel *valueLabel = nullptr;
  QLabel *nowLabel = nullptr;
  // The values where the now line crosses the marked curves.
  QList<QLabel *> nowValueLabels;
  QList<QLineSeries *> curves;
  QList<QToolButton *> curveButtons;
  QList<QToolButton *> labelButtons;
  QLineSeries *nowSeries = nullptr;
  QList<QLineSeries *> fixLines;
  // The drag under way.
  enum { None, MoveToresPont, MoveGrafikon, MoveNowTime } drag = None;
  int dragRow = -1;
  double moveLowLimit = 0, moveHighLimit = 0;
};

} // namespace tarvindo
