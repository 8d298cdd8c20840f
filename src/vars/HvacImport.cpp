/*
 * Creates a PLC from the first two lines of a point list, then a variable under it for each usable
 * point line. The PLC is posted first because its ID goes into the variables, and its generated
 * name serves as their block. A failure in the PLC part ends the import, whereas a failing point
 * is reported and the loop goes on, so the PLC stays even when no point is added. 'errorInfo' is
 * called without a test for an empty function, so the caller must supply one.
 */
#include "HvacImport.h"

#include "DataSet.h"
#include "Dm.h"

#include <QLocale>

#include <exception>

namespace tarvindo {

namespace {

const QString NotFormat = QStringLiteral(" nem a szükséges formátum.");

// Does nothing in Browse, so a handler may call it whether the failure came before or after
// Append.
void Drop(TDataSet &t) {
  if (t.State() == TDataSetState::Insert || t.State() == TDataSetState::Edit)
    t.Cancel();
}

} // namespace

int ImportHvacPoints(TDm &dm, const QStringList &lines,
                     const std::function<void(const QString &)> &errorInfo) {
  // value() gives an empty text for a missing line, so a file that is too short ends at the -1
  // below.
  const QString line1 = lines.value(0), line2 = lines.value(1);
  const qsizetype com = line1.indexOf(QLatin1String("COM"));
  // Six characters in all, "COM" included, taken untrimmed.
  const QString port = com >= 0 ? line1.mid(com, 6) : QString();
  QString addressText;
  const qsizetype io = line2.indexOf(QLatin1String("IO(")), close = line2.indexOf(u')');
  // For "IO(12)" io is 0 and close is 5, so mid(3, 2) gives "12"; "IO()" gives an empty text and
  // ends the import.
  if (io >= 0 && close > io)
    addressText = line2.mid(io + 3, close - io - 3);
  if (port.isEmpty() || addressText.isEmpty())
    return -1;

  bool ok = false;
  const int address = addressText.trimmed().toInt(&ok);
  TDataSet &plcs = dm.DataSet(QStringLiteral("PlcT"));
  // An address that is not a number leaves the PLC unstorable: the import ends with that line.
  if (!ok) {
    errorInfo(line2 + NotFormat);
    return -1;
  }
  const QString name = QStringLiteral("HVAC_") + port + u'_' + addressText;
  int plcId = -1;
  try {
    plcs.Append();
    plcs.FieldByName(QStringLiteral("CommTypeI")).SetAsInteger(1);
    plcs.FieldByName(QStringLiteral("Baudrate")).SetAsInteger(19200);
    plcs.FieldByName(QStringLiteral("Serial")).SetAsString(port);
    plcs.FieldByName(QStringLiteral("Address")).SetAsInteger(address);
    plcs.FieldByName(QStringLiteral("DataBits")).SetAsInteger(8);
    plcs.FieldByName(QStringLiteral("Stopbits")).SetAsInteger(1);
    plcs.FieldByName(QStringLiteral("Name")).SetAsString(name);
    plcs.Post();
    plcId = plcs.FieldByName(QStringLiteral("ID")).AsInteger();
  } catch (const std::exception &) {
    Drop(plcs);
    errorInfo(line2 + NotFormat);
    return -1;
  }

  TDataSet &vs = dm.DataSet(QStringLiteral("ValuesSetsT"));
  const QLocale c = QLocale::c();
  int added = 0;
  for (qsizetype i = 3; i < lines.size(); ++i) {
    const QString &line = lines.at(i);
    // The first two commas split the line and later ones belong to the rest. A line with fewer is
    // skipped without a report.
    const qsizetype first = line.indexOf(u',');
    const qsizetype second = first < 0 ? -1 : line.indexOf(u',', first + 1);
    if (second < 0)
      continue;
    const QString wordText = line.left(first).trimmed();
    const QString pointName = line.mid(first + 1, second - first - 1).trimmed();
    const QString rest = line.mid(second + 1).trimmed().toUpper();
    try {
      // The numbers are checked before Append, so a bad one opens no record. The exception texts
      // are not shown; they just lead to the handler.
      const int wordNo = wordText.toInt(&ok);
      if (!ok)
        throw std::runtime_error("address");
      double scale = 1;
      // The rest is in capitals by now, so "INT x10" is found as " X10" and gives the scale 1 / 10
      // = 0.1. The C locale reads "." as the decimal sign whatever the user's settings.
      if (const qsizetype x = rest.indexOf(QLatin1String(" X")); x >= 0) {
        const double divisor = c.toDouble(rest.mid(x + 2).trimmed(), &ok);
        if (!ok || divisor == 0)
          throw std::runtime_error("divisor");
        scale = 1 / divisor;
      }
      vs.Append();
      vs.FieldByName(QStringLiteral("PlcID")).SetAsInteger(plcId);
      vs.FieldByName(QStringLiteral("Block")).SetAsString(name);
      vs.FieldByName(QStringLiteral("ValueName")).SetAsString(pointName);
      vs.FieldByName(QStringLiteral("TypeI")).SetAsInteger(3);
      vs.FieldByName(QStringLiteral("FCode")).SetAsInteger(3);
      vs.FieldByName(QStringLiteral("WordNo")).SetAsInteger(wordNo);
      vs.FieldByName(QStringLiteral("BitNo")).SetAsInteger(0);
      vs.FieldByName(QStringLiteral("SaveFlag")).SetAsInteger(-1);
      vs.FieldByName(QStringLiteral("Scale")).SetAsFloat(scale);
      vs.Post();
      ++added;
    } catch (const std::exception &) {
      Drop(vs);
      errorInfo(line + NotFormat);
    }
  }
  return added;
}

} // namespace tarvindo
