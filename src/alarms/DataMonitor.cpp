/*
 * Exports the saved history of a monitor's variables as one table, to a CSV file or an Excel
 * workbook. SaveMonitorCSV reads the selected monitor, has the histories merged by time stamp and
 * the gaps filled, then picks format and file name and writes. The merged table ties the steps
 * together: its names and the cells of each row share one column order, so the names must be
 * complete before rows are added. Failures travel as exceptions up to the caller.
 */
#include "DataMonitor.h"

#include "DataSet.h"
#include "Dm.h"
#include "DmData.h"
#include "GridXlsx.h"
#include "RuntimeContext.h"
#include "SqlDataSet.h"
#include "Vars.h"

#include <QAbstractTableModel>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringEncoder>

#include <stdexcept>

namespace tarvindo {

namespace {

// The message is stored as UTF-8, so what() has to be read back as such.
[[noreturn]] void Fail(const QString &message) {
  throw std::runtime_error(message.toStdString());
}

// The combined table as a grid, for the workbook writer: "Idopont", then the variables.
class TMonitorTableModel : public QAbstractTableModel {
 public:
  // Keeps a reference to the table and one iterator per row, since a map has no access by row
  // number. The table must outlive the model and keep its rows meanwhile.
  explicit TMonitorTableModel(const TMonitorTable &table) : table(table) {
    rows.reserve(int(table.Rows.size()));
    for (auto it = table.Rows.cbegin(); it != table.Rows.cend(); ++it)
      rows.append(it);
  }
  int rowCount(const QModelIndex &parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : int(rows.size());
  }
  int columnCount(const QModelIndex &parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : int(table.Names.size()) + 1;
  }
  QVariant data(const QModelIndex &index, int role) const override {
    if (role != Qt::DisplayRole && role != Qt::EditRole)
      return {};
    const auto &row = *rows[index.row()];
    // Column 0 is the time stamp, so variable columns are shifted by one against the cell list.
    return index.column() == 0 ? QVariant(row.first) : row.second.value(index.column() - 1);
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
      return {};
    return section == 0 ? QStringLiteral("Idopont") : table.Names.value(section - 1);
  }

 private:
  const TMonitorTable &table;
  QList<std::map<QDateTime, QVariantList>::const_iterator> rows;
};

// The rows of a history query: time stamp and value.
QList<std::pair<QVariant, QVariant>> ReadRows(QSqlQuery q) {
  QList<std::pair<QVariant, QVariant>> rows;
  while (q.next())
    rows.append({q.value(0), q.value(1)});
  return rows;
}

// The rows 'rows' into the column 'column' of 'table'.
void AddRows(const QList<std::pair<QVariant, QVariant>> &rows, int column, TMonitorTable &table) {
  for (const auto &[stamp, value] : rows) {
    // Entries whose time stamp cannot be read as a date and time are left out.
    const QDateTime time = NormalizeValue(TFieldType::DateTime, stamp).toDateTime();
    if (!time.isValid())
      continue;
    // Variables saved at the same moment share a row. A new row starts with a null cell for every
    // name; a second value for the same time and column replaces the first.
    auto it = table.Rows.find(time);
    if (it == table.Rows.end())
      it = table.Rows.emplace(time, QVariantList(table.Names.size())).first;
    // A missing value reads as 0, as a number field gives it; a text that is no number stays text.
    bool number = false;
    const double d = value.isNull() ? 0.0 : value.toDouble(&number);
    // "12.5" becomes the number 12.5 and "abc" stays text. A saved null becomes 0 and is therefore
    // not filled later from an earlier row; only cells without any entry are.
    it->second[column] = value.isNull() || number ? QVariant(d) : value;
  }
}

} // namespace

// Empty, unreadable and 0 give semicolons, 1 gives tabs, and every other number, negative ones
// included, gives Excel.
TMonitorFormat MonitorFormat(const QString &formatum) {
  bool ok = false;
  const int n = formatum.trimmed().toInt(&ok);
  if (!ok || n == 0)
    return TMonitorFormat::CsvSemicolon;
  return n == 1 ? TMonitorFormat::CsvTab : TMonitorFormat::Excel;
}

// Without this a slash in the monitor's name would be taken as a folder: "Tank/1" becomes
// "Tank_1".
QString FileNamePart(const QString &name) {
  QString part = name;
  return part.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
}

// Folder C:\data and name Tank/1 give C:/data/Tank_1_ followed by date, time and extension. An
// empty folder gives a bare file name. The stamp is exact to the second, so two saves within one
// second get the same name.
QString MonitorFileName(const QString &mappa, const QString &monitorName, const QDateTime &now,
                        TMonitorFormat format) {
  QString folder = mappa;
  folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
    folder += QLatin1Char('/');
  return folder + FileNamePart(monitorName) + now.toString(QStringLiteral("_yyyyMMdd_HHmmss")) +
         (format == TMonitorFormat::Excel ? QStringLiteral(".xlsx") : QStringLiteral(".csv"));
}

// Every line, the header included, ends with a separator before its line break, so all lines have
// the same number of fields.
QByteArray MonitorCsv(const TMonitorTable &table, QChar separator) {
  QString text = QStringLiteral("Idopont") + separator;
  for (const QString &name : table.Names)
    text += name + separator;
  text += QStringLiteral("\r\n");
  for (const auto &[time, cells] : table.Rows) {
    text += time.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")) + separator;
    // Numbers get three decimals and a decimal point whatever the system's locale. A cell still
    // null, before its column's first value, is written as 0.000.
    for (const QVariant &cell : cells) {
      if (cell.isNull())
        text += QStringLiteral("0.000");
      else if (cell.metaType().id() == QMetaType::Double)
        text += QString::number(cell.toDouble(), 'f', 3);
      else
        text += cell.toString();
      text += separator;
    }
    text += QStringLiteral("\r\n");
  }
  // The Hungarian Windows code page: the readers of these files expect it.
  QStringEncoder encoder("windows-1250");
  // This code page is not among Qt's built-in encodings, so it can be missing on a system.
  if (!encoder.isValid())
    Fail(QStringLiteral("A windows-1250 kódlap nem érhető el."));
  return encoder.encode(text);
}

void WriteMonitorFile(const TMonitorTable &table, const QString &fileName, TMonitorFormat format) {
  const QString folder = QFileInfo(fileName).path();
  // Creates missing parent folders too, and succeeds when the folder already exists.
  if (!QDir().mkpath(folder))
    Fail(QStringLiteral("A mappa nem hozható létre: ") + folder);
  if (format == TMonitorFormat::Excel) {
    TMonitorTableModel model(table);
    QList<int> columns;
    for (int c = 0; c < model.columnCount(); ++c)
      columns << c;
    // The workbook writer reports failure as a text, which is turned into an exception here like
    // the other errors.
    const QString error = WriteGridXlsx(fileName, model, columns);
    if (!error.isEmpty())
      Fail(error);
    return;
  }
  const QByteArray bytes =
      MonitorCsv(table, format == TMonitorFormat::CsvTab ? QLatin1Char('\t') : QLatin1Char(';'));
  // The data goes to a temporary file that replaces the target only on commit, so a failed write
  // leaves an existing file as it was.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    Fail(QStringLiteral("A fájl nem írható: ") + fileName + QStringLiteral("\r") + file.errorString());
}

// Moves the cursor of the lines and does not put it back; that is left to the caller.
TMonitorTable BuildMonitorTable(TDataSet &lines, const TVars &vars, TConnection &data,
                                const QDateTime &from) {
  TMonitorTable table;
  QList<int> ids;
  for (lines.First(); !lines.Eof(); lines.Next()) {
    const int id = lines.FieldByName("ValueID").AsInteger();
    const TVar *v = vars.GetVarByID(id);
    // Lines whose variable no longer exists, or which repeat one, are skipped. IDs and names are
    // added together, so an index in one fits the other.
    if (!v || ids.contains(id))
      continue;
    ids << id;
    table.Names << v->VarName();
  }
  const TSqlDialect d = data.Dialect();
  // Only the first two places are filled here; %3 stays open and takes the table name of each
  // variable in the loop.
  const QString select =
      QStringLiteral("select %1, %2 from %3 ")
          .arg(QuoteIdent(QStringLiteral("Idopont"), d), QuoteIdent(QStringLiteral("AValue"), d));
  for (int column = 0; column < ids.size(); ++column) {
    const TTableDef def = TDm::SavedTableDef(ids[column]);
    // A table name cannot be bound as a parameter, so it is checked before it goes into the
    // statement.
    if (!IsSafeTableName(def.name))
      throw EDatabaseError(QStringLiteral("Érvénytelen táblanév: ") + def.name);
    const QString name = QuoteIdent(def.name, d);
    auto rows = ReadRows(data.Exec(
        select.arg(name) + QStringLiteral("where %1 >= ?").arg(QuoteIdent(QStringLiteral("Idopont"), d)),
        {StorageValue(TFieldType::DateTime, from, d)}));
    // Nothing in the interval: the last value saved, whatever its age.
    if (rows.isEmpty()) {
      const QString key = QuoteIdent(def.Key().name, d);
      // Reads the row with the highest key. Its time stamp can lie before the start of the
      // interval, which then adds an earlier row to the table.
      rows = ReadRows(
          data.Exec(select.arg(name) + QStringLiteral("where %1 = (select max(%1) from %2)").arg(key, name)));
    }
    AddRows(rows, column, table);
  }
  // Every empty cell takes the value of the nearest earlier time stamp; before a column's first
  // value there is none, and its cells stay empty.
  QVariantList carried(table.Names.size());
  // The map runs in ascending time, and each row is filled before it becomes the source for the
  // next. A value of 5 at 10:00 thus reaches 10:01 and 10:02 until a new one appears.
  for (auto &[time, cells] : table.Rows) {
    for (int c = 0; c < cells.size(); ++c)
      if (cells[c].isNull())
        cells[c] = carried[c];
    carried = cells;
  }
  return table;
}

// Whole days back, from midnight: 0 starts today at 0:00, 1 yesterday at 0:00.
QDateTime MonitorStart(const QDateTime &now, int intervall) {
  return QDateTime(now.date().addDays(-intervall), QTime(0, 0));
}

TDataMonitors::TDataMonitors(TRuntimeContext &context) : context(context) {}

QString TDataMonitors::SaveMonitorCSV() {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm)
    Fail(QStringLiteral("Nincs megnyitott projekt."));
  TDataSet &monitor = dm->DataSet(QStringLiteral("MonitorT"));
  if (!monitor.Active() || monitor.IsEmpty())
    Fail(QStringLiteral("Nincs kiválasztott adat monitor."));
  // Taken once, so that the interval and the file name refer to the same moment.
  const QDateTime now = clock ? clock() : QDateTime::currentDateTime();
  TDataSet &lines = dm->DataSet(QStringLiteral("MonitorLineT"));
  // The lines' grid stays on its row while the lines are read.
  const QVariant current = lines.IsEmpty() ? QVariant() : lines.FieldByName("ID").AsVariant();
  // Goes back to the old row before the controls are switched on again, so the grid does not show
  // the movement. It must run on both ways out, or the controls would stay off.
  const auto restore = [&lines, &current] {
    if (!current.isNull())
      lines.Locate(QStringLiteral("ID"), current);
    lines.EnableControls();
  };
  lines.DisableControls();
  TMonitorTable table;
  try {
    table = BuildMonitorTable(lines, context.Vars, dm->ConnectData,
                              MonitorStart(now, monitor.FieldByName("Intervall").AsInteger()));
  } catch (...) {
    restore();
    throw;
  }
  restore();
  const TMonitorFormat format = MonitorFormat(monitor.FieldByName("Formatum").AsString());
  const QString fileName =
      QFileInfo(MonitorFileName(monitor.FieldByName("Mappa").AsString(),
                                monitor.FieldByName("MonitorName").AsString(), now, format))
          .absoluteFilePath();
  // Written after the grid is restored, so a write error cannot leave it disabled.
  WriteMonitorFile(table, fileName, format);
  return fileName;
}

} // namespace tarvindo
