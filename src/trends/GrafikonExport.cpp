// The CSV export of the drawn page: one column per visible line, one row per time at which any of
// them changed, each cell carrying its line's last value.
#include "GrafikonExport.h"

#include "ChartControl.h"
#include "ChartSeries.h"
#include "DataSet.h"
#include "Dm.h"
#include "ExceptionText.h"
#include "GrafikonChart.h"
#include "HistoryQuery.h"
#include "IniFile.h"
#include "ProgramDir.h"
#include "StampReader.h"
#include "Trends.h"
#include "TrendsHost.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSaveFile>
#include <QStringEncoder>

#include <optional>
#include <queue>

namespace tarvindo {

namespace {

// Rounding turns fractional days into whole milliseconds, so times that differ only by
// floating-point noise become equal and meet in one row of the merge: 0.5 gives 43200000.
qint64 DayMs(double days) {
  return std::llround(days * 86400000.0);
}

// The changes of one line's value, read as the merge asks for them.
class TChangeReader {
 public:
  // An empty source is allowed: Next() then reports the end at once, which gives a line without
  // rows.
  explicit TChangeReader(THistorySource source) : source(std::move(source)) {}
  // The next row whose value differs from the row before it (at the wall clock's milliseconds).
  std::optional<std::pair<qint64, double>> Next() {
    // Repeated values are skipped inside the loop, so a caller gets either a real change or the
    // end. The first row passes in any case, because prev is still unset. Rows 5, 5, 7, 7, 5 come
    // out as 5, 7, 5.
    while (source)
      if (const std::optional<THistoryPoint> p = source()) {
        if (prev && *prev == p->Y)
          continue;
        prev = p->Y;
        return std::pair{DayMs(p->X), p->Y};
      } else {
        // The finished source is dropped, so it is not called again after its end and whatever it
        // holds, such as a database cursor, can be released early.
        source = nullptr;
      }
    return std::nullopt;
  }

 private:
  THistorySource source;
  std::optional<double> prev;
};

} // namespace

// Each candidate name is checked against the names already given out, not against the input, so
// generated names cannot collide either: "A", "A", "A (2)" become "A", "A (2)", "A (2) (2)".
QStringList GrafikonExportTitles(const QStringList &titles) {
  QStringList out;
  for (const QString &t : titles) {
    QString name = t;
    for (int n = 2; out.contains(name); ++n)
      name = t + QStringLiteral(" (%1)").arg(n);
    out << name;
  }
  return out;
}

// The lines must deliver their rows in time order, since the merge looks only at the next change
// of each. Memory use then depends on the number of lines, apart from what a source itself holds.
bool WriteGrafikonCsv(const QString &fileName, const std::vector<TGrafikonExportLine> &lines,
                      const QLocale &locale, QString *error) {
  std::vector<TChangeReader> changes;
  changes.reserve(lines.size());
  for (const TGrafikonExportLine &l : lines)
    changes.emplace_back(l.Open ? l.Open() : THistorySource());

  // QSaveFile writes to a temporary file and replaces the target only in commit(). Every return
  // before that leaves an existing file untouched.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error)
      *error = file.errorString();
    return false;
  }
  QStringEncoder encoder("windows-1250");
  auto write = [&](const QString &text) {
    const QByteArray bytes = encoder.encode(text);
    // A short write counts as a failure too, which stops the merge and keeps the file from being
    // committed.
    return file.write(bytes) == bytes.size();
  };
  bool ok = true;
  QStringList titles;
  for (const TGrafikonExportLine &l : lines)
    titles << l.Title;
  QString header = QStringLiteral("Idopont;");
  for (const QString &t : GrafikonExportTitles(titles))
    header += t + QLatin1Char(';');
  ok = write(header + QStringLiteral("\r\n"));

  // The k-way merge: the next time of each line in a heap; the cells carry their line's last value.
  const QString decimal = locale.decimalPoint();
  auto number = [&decimal](double v) {
    // QString::number always writes a point and no group separators, so replacing that one
    // character is enough: 1.5 becomes "1,500" under a comma locale.
    QString s = QString::number(v, 'f', 3);
    if (decimal != QLatin1String("."))
      s.replace(QLatin1Char('.'), decimal);
    return s;
  };
  // The heap holds each line's next change, its value beside it.
  using TNext = std::pair<qint64, std::size_t>;
  // std::greater turns the queue into a min-heap: the earliest time is on top, and at equal times
  // the lower line index.
  std::priority_queue<TNext, std::vector<TNext>, std::greater<TNext>> heap;
  // A value waits in pending until the merge reaches its time and moves to carry only then.
  // Writing it to carry directly would show a future value in earlier rows.
  std::vector<double> pending(lines.size(), 0.0);
  std::vector<std::optional<double>> carry(lines.size());
  for (std::size_t i = 0; i < changes.size(); ++i)
    if (const auto c = changes[i].Next()) {
      pending[i] = c->second;
      heap.push({c->first, i});
    }
  // Each pass writes one row. If line A changes to 5 at 1000 ms and line B to 7 at 2000 ms, the
  // rows hold "5.000;0.000;" and then "5.000;7.000;".
  while (ok && !heap.empty()) {
    const qint64 t = heap.top().first;
    // All lines that change at this very time are taken before the row is written, so one time
    // gives one row however many lines changed.
    while (!heap.empty() && heap.top().first == t) {
      const std::size_t i = heap.top().second;
      heap.pop();
      carry[i] = pending[i];
      // Two rows at one time: the later one holds.
      std::optional<std::pair<qint64, double>> c = changes[i].Next();
      while (c && c->first == t) {
        carry[i] = c->second;
        c = changes[i].Next();
      }
      // A line without further changes leaves the heap, but its carry stays, so its last value is
      // repeated in the remaining rows.
      if (c) {
        pending[i] = c->second;
        heap.push({c->first, i});
      }
    }
    QString row = DaysToDateTime(double(t) / 86400000.0).toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")) +
                  QLatin1Char(';');
    // Every line gets a cell in every row, which keeps the columns under their titles. A line that
    // never delivers a row shows 0.000 throughout.
    for (const std::optional<double> &c : carry)
      row += number(c.value_or(0.0)) + QLatin1Char(';');
    ok = write(row + QStringLiteral("\r\n"));
  }
  // commit() is skipped after a failed write, and the temporary file is then discarded with the
  // object.
  if (!ok || !file.commit()) {
    if (error)
      *error = file.errorString();
    return false;
  }
  return true;
}

// The export reads the lines again from the database instead of taking the points of the chart.
// The chart only decides which lines take part and with what offsets and averaging.
void TGrafikonDrawing::GrafikonExportBtnClick() {
  if (!chart)
    return;
  const QString iniPath = ProgramIniPath();
  const QString preset =
      TIniFile(iniPath).ReadString(QStringLiteral("CsvExport"), QStringLiteral("FileName"), QString());
  const QString name = AskExportFile(preset);
  if (name.isEmpty())
    return;
  // The name is stored before the overwrite question, so it is the next preset even if the user
  // then answers no.
  TIniFile(iniPath).WriteString(QStringLiteral("CsvExport"), QStringLiteral("FileName"), name);
  if (QFileInfo::exists(name) &&
      !ConfirmOverwrite(QStringLiteral("A fájl már létezik. Felülírható?\r") + name))
    return;
  // Another extension writes nothing and tells nothing.
  if (QFileInfo(name).suffix().toLower() != QLatin1String("csv"))
    return;
  std::vector<TGrafikonExportLine> lines;
  // Only visible, named series with Typ 0 become columns. Copies such as the highlight, which have
  // another Typ, would otherwise repeat a line.
  for (QAbstractSeries *s : chart->chart()->series()) {
    const TSeriesFields *f = SeriesFields(s);
    if (!f || f->Typ != 0 || !TGrafikonChart::Active(s) || s->name().isEmpty())
      continue;
    const int id = f->ID;
    const double offset = f->Offset;
    const double timeOffset = f->TimeOffset;
    const int average = f->AvgType;
    // The settings are captured by value, and the query runs only when WriteGrafikonCsv calls
    // Open. That happens within this method, so the captured this stays valid.
    lines.push_back({s->name(), [this, id, offset, timeOffset, average]() -> THistorySource {
                       // A line that cannot be read leaves its column empty from there on.
                       try {
                         const TGrafikonQuery q = trends.GrafikonSQL(id, offset, timeOffset);
                         if (average > 0) {
                           // Averaged points are few: one a bucket.
                           auto points = std::make_shared<std::vector<THistoryPoint>>(
                               BuildAverageSeries(dm.ConnectData, q, average));
                           // The position lives in the mutable lambda and the points behind a
                           // shared pointer, so copying the std::function does not copy the
                           // points.
                           return [points, i = std::size_t(0)]() mutable -> std::optional<THistoryPoint> {
                             if (i < points->size())
                               return (*points)[i++];
                             return std::nullopt;
                           };
                         }
                         // std::function needs a copyable target, hence the shared pointer around
                         // the cursor.
                         auto cursor = std::make_shared<THistoryCursor>(dm.ConnectData, q);
                         return [cursor]() -> std::optional<THistoryPoint> {
                           // A read error in mid-line looks like the end of the rows, so the other
                           // lines are still exported.
                           try {
                             return cursor->Next();
                           } catch (const EDatabaseError &) {
                             return std::nullopt;
                           }
                         };
                       } catch (const EDatabaseError &) {
                         return {};
                       }
                     }});
  }
  QString error;
  if (!WriteGrafikonCsv(name, lines, QLocale(), &error))
    host.WErrorInfo(QStringLiteral("A fájlt nem lehet létrehozni.\r") + name);
}

// A cancelled dialog gives an empty name, which GrafikonExportBtnClick takes as the sign to stop.
QString TGrafikonDrawing::DefaultAskExportFile(const QString &preset) {
  QFileDialog dialog(chart, QString(), preset, QStringLiteral("Csv fájlok (*.csv)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  dialog.setFileMode(QFileDialog::AnyFile);
  // The overwrite question is asked afterwards, in the program's words.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return QString();
  return dialog.selectedFiles().front();
}

// No is the default button, and closing the box counts as no, so only an explicit yes lets the
// file be replaced.
bool TGrafikonDrawing::DefaultConfirmOverwrite(const QString &text) {
  return QMessageBox::question(chart, QString(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

} // namespace tarvindo
