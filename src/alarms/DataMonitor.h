// Data monitors: the recent history of a monitor's saved variables written into one file, a table
// with one row per time stamp and one column per variable, as CSV (";" or a tab between fields)
// or as an Excel workbook. The e-mails attach it; the settings page's test button opens it.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>

namespace tarvindo {

class TConnection;
class TDataSet;
class TVars;
struct TRuntimeContext;

// The combined table of one file: the variables' names (TVar.VarName), and per time stamp, in time
// order, one cell per variable: a number, the stored value unconverted when it is not one, or
// null for no value.
struct TMonitorTable {
  QStringList Names;
  std::map<QDateTime, QVariantList> Rows;
};

// What a stored Formatum writes: empty or not a number counts as 0; any number other than 0 and 1
// gives an Excel workbook.
enum class TMonitorFormat { CsvSemicolon, CsvTab, Excel };
TMonitorFormat MonitorFormat(const QString &formatum);

// A name that goes into a file name as one part: its folder separators ("/" and "\") made "_",
// so that the file stays in its folder.
QString FileNamePart(const QString &name);

// The file of a monitor: the folder 'mappa' ("\" read as a folder separator; empty: the name is
// relative to the working folder), then 'monitorName' with its folder separators made "_", the
// time 'now' as "_yyyyMMdd_HHmmss" and the extension of 'format'.
QString MonitorFileName(const QString &mappa, const QString &monitorName, const QDateTime &now,
                        TMonitorFormat format);

// The CSV text of 'table' in code page 1250: the header "Idopont" and every name, each followed
// by 'separator'; one line per row, the time as "dd-MM-yyyy HH:mm:ss", the numbers as "0.000"
// (an empty cell too); lines ended by CR LF.
QByteArray MonitorCsv(const TMonitorTable &table, QChar separator);

// Writes 'table' to 'fileName' in 'format', replacing the file; throws what fails.
void WriteMonitorFile(const TMonitorTable &table, const QString &fileName, TMonitorFormat format);

// The combined table of the lines 'lines' (rows with "ValueID") whose variables exist in 'vars',
// read from the history tables of 'data' from 'from' on; a variable that saved nothing since then
// contributes its last saved value under that value's own time. A variable listed twice gives one
// column; the cells before a column's first value stay empty, and every later empty cell takes the
// value of the nearest earlier time stamp. Throws the failures of the data store.
TMonitorTable BuildMonitorTable(TDataSet &lines, const TVars &vars, TConnection &data, const QDateTime &from);

// The first time stamp a monitor of 'intervall' days covers when the time is 'now': today 00:00
// less that many days.
QDateTime MonitorStart(const QDateTime &now, int intervall);

class TDataMonitors {
 public:
  explicit TDataMonitors(TRuntimeContext &context);

  // SaveMonitorCSV: the file of the current rows of MonitorT and its lines MonitorLineT, made
  // now; returns its full name. Throws the failures of the data store, the folder and the file.
  QString SaveMonitorCSV();

  // The clock of the file's interval and name; the system clock unless replaced.
  void SetClock(std::function<QDateTime()> clock) { this->clock = std::move(clock); }

 private:
  TRuntimeContext &context;
  std::function<QDateTime()> clock;
};

} // namespace tarvindo
