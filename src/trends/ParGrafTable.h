// The working copy of a parameter curve block (GT): the breakpoints' X values and up to twelve
// curves' Y values, read from the variables, edited, kept in ".params" files and turned into the
// register image the PLC takes.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace tarvindo {

// One row of GT. V[0] is V00 (the X as a number), V[1] to V[12] the curves' Y values; an empty
// value is one the row has none of.
struct TParGrafRow {
  std::optional<int> Index;
  // A fraction of a day for one-day curves (1 is 24:00), the X itself for free curves.
  double Time = 0;
  std::array<std::optional<double>, 13> V{};

  double Y(int curve) const { return V[std::size_t(curve)].value_or(0.0); }
};

// What the chart object's row says about its block.
struct TParGrafSetup {
  int Breakpoints = 0; // M
  int Curves = 0;      // N
  bool OneDay = true;
  bool XCanSame = false;
  // X limits as the row gives them: days for one-day curves, engineering units otherwise.
  std::optional<double> XMinimum, XMaximum;
};

// The step of a one-day X: 5 minutes, as a fraction of a day.
constexpr double kOneDayStep = 5.0 / 1440.0;

// 'v' snapped to the nearest multiple of 'step'; a step of 0 leaves it.
double SnapTo(double v, double step);

class TParGrafTable {
 public:
  bool OneDay = true;
  std::vector<TParGrafRow> Rows;

  // The row is posted: V00 follows Time; on a one-day table row 0 and the closing row copy each
  // other, the closing row staying at 24:00 and row 0 at 00:00.
  void Post(std::size_t row);
  // V00 was edited in the table: Time follows, then the row is posted.
  void SetV00(std::size_t row, double value);
};

// Whether the X values stored in the PLC can be used: rising (or equal where 'XCanSame' allows),
// inside the limits where both are given, and not all the same. One-day values are minutes,
// compared with the limits taken from days to minutes.
bool StoredXUsable(const TParGrafSetup &setup, const QList<double> &xs);

// GT from the values of the variables from the block's first one on, in the block's order (M X
// values, then each curve's M values). A value missing from the end reads as 0.
TParGrafTable LoadParGraf(const TParGrafSetup &setup, const QList<double> &values);

// One variable of the block as a word of the image takes it.
struct TParGrafVar {
  double Scale = 1;
};

// The register image of rows 0 to M-1: M X words, then M words for each of the N curves, each
// value divided by its variable's scale and rounded, outside 16 bits kept as its low 16 bits.
// 'scales' holds the scale of each variable from the first on; a block running past its
// variables takes the last one's. 'titles' are the curves' titles. A value that is no finite
// number (a scale of 0) gives no image and 'error' names the curve, the breakpoint and the value.
std::optional<QList<quint16>> ParGrafImage(const TParGrafTable &table, int breakpoints, int curves,
                                           const QList<double> &scales, const QStringList &titles,
                                           QString &error);

// ".params" files: at most 16 lines, a TAB and 15 fields each followed by a TAB.
constexpr int kMaxParamsLines = 16;
QString ParamsFileText(const TParGrafTable &table);
// The table from a file's text; nothing, with the message to show in 'error', when a line lacks
// its fields or a field cannot be read. 'fileName' names the file in the message.
std::optional<TParGrafTable> ParseParamsFile(const QString &text, const QString &fileName, bool oneDay,
                                             QString &error);

// The row a mouse at X 'x' picks for a horizontal move, with the bounds of its X; none when no row
// may be moved there. 's' is the X step; 'fixed' the breakpoint numbers (from 1) not moved.
struct TParGrafPick {
  int Row = -1;
  double Low = 0, High = 0;
};
std::optional<TParGrafPick> PickBreakpoint(const TParGrafTable &table, double x, double s, bool xCanSame,
                                           const QList<int> &fixed, double axisMin, double axisMax);

} // namespace tarvindo
