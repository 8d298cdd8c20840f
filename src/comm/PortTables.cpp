#include "PortTables.h"

#include "DmTables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace tarvindo {

namespace {

const TFieldDecl kPortPlcT[] = {
    {"PLCID", 'I', 0, "Plc"},
    {"Operation", 'S', 10, "Művelet"},
    {"FCode", 'I', 0, "Címtér"},
    {"BaseAddr", 'I', 0, "Kezdőcím"},
    {"WordCount", 'I', 0, "Szavak"},
    {"Values0_49", 'S', ValuesColumnSize, "Értékek 0-49"},
    {"Values50_99", 'S', ValuesColumnSize, "Értékek 50-99"},
    {"Values100_124", 'S', ValuesColumnSize, "Értékek 100-124"},
    {"Done", 'B', 0, "Kész"},
    {"WhileDone", 'B'},
    {"WriteValues1", 'S', ValuesColumnSize},
    {"WriteValues2", 'S', ValuesColumnSize},
    {"WriteValues3", 'S', ValuesColumnSize},
    {"Replies", 'I'},
    {"RowOrder", 'I'},
};

template <std::size_t N> TTableDef MemoryDef(const char *component, const TFieldDecl (&fields)[N]) {
  const TTableDecl decl{"", component, TDmDb::Memory, fields, N, "", "", "", "", ""};
  return ToTableDef(decl);
}

const char *const kValuesColumns[] = {"Values0_49", "Values50_99", "Values100_124"};
const char *const kWriteColumns[] = {"WriteValues1", "WriteValues2", "WriteValues3"};

void SplitOver(TDataSet &row, const char *const (&columns)[3], const QString &text) {
  for (int i = 0; i < 3; ++i) {
    TField *f = row.FindField(columns[i]);
    if (!f)
      continue;
    f->SetAsString(text.mid(i * ValuesColumnSize, ValuesColumnSize));
  }
}

QString Joined(TDataSet &row, const char *const (&columns)[3]) {
  QString text;
  for (const char *column : columns)
    if (TField *f = row.FindField(column))
      text += f->AsString();
  return text;
}

} // namespace

// The columns of the Plc table that describe the PLC, the communication type also by its name;
// the key is a plain number here.
TTableDef DmPlcTDef() {
  size_t count = 0;
  const TTableDecl *decls = DmTableDecls(&count);
  TTableDef plc;
  for (size_t i = 0; i < count; ++i)
    if (QString::fromLatin1(decls[i].components) == QLatin1String("PlcT"))
      plc = ToTableDef(decls[i]);
  TTableDef def;
  def.name = QString();
  for (TFieldDef f : std::as_const(plc.fields)) {
    if (f.name == QLatin1String("URLGetDevices"))
      break; // the web service columns of the table are not the PLC's
    if (f.type == TFieldType::AutoInc)
      f.type = TFieldType::Integer;
    if (f.name == QLatin1String("ClockRegister"))
      f.label = QStringLiteral("Idő feltöltés MW?");
    def.fields.append(f);
    if (f.name == QLatin1String("Name")) {
      TFieldDef name = TFieldDef::Make(QStringLiteral("CommTypeStr"), TFieldType::String, 30);
      name.kind = TFieldKind::Lookup;
      name.lookupDataSet = QStringLiteral("CommTypeT");
      name.keyFields = QStringLiteral("CommTypeI");
      name.lookupKeyFields = QStringLiteral("CommTypeI");
      name.lookupResultField = QStringLiteral("CommTypeStr");
      def.fields.append(name);
    }
  }
  return def;
}

TTableDef PortPlcTDef() {
  return MemoryDef("PlcT", kPortPlcT);
}

// The port's columns but those only the port uses (WhileDone, WriteValues3, Replies, RowOrder).
TTableDef PlcPlcTDef() {
  TTableDef def = PortPlcTDef();
  for (const char *portOnly : {"WhileDone", "WriteValues3", "Replies", "RowOrder"})
    def.fields.removeAt(def.IndexOf(QString::fromLatin1(portOnly)));
  return def;
}

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes the 'digits' lowest hexadecimal digits of 'value' and a blank at 'out'; returns the end.
QChar *PutHex(QChar *out, unsigned value, int digits) {
  for (int d = digits - 1; d >= 0; --d)
    *out++ = QLatin1Char(kHexDigits[(value >> (4 * d)) & 0xF]);
  *out++ = QLatin1Char(' ');
  return out;
}

} // namespace

// Written two digits at a time from a table: a reply of 125 registers is turned into text at
// every request, and formatting it number by number would cost as much as the round trip to the
// PLC.
QString RegisterResultText(std::span<const quint16> registers) {
  static const auto pairs = [] {
    std::array<std::array<char16_t, 2>, 256> table{};
    for (std::size_t b = 0; b < table.size(); ++b)
      table[b] = {char16_t(kHexDigits[b >> 4]), char16_t(kHexDigits[b & 0xF])};
    return table;
  }();
  QString text(qsizetype(registers.size()) * 5, Qt::Uninitialized);
  char16_t *out = reinterpret_cast<char16_t *>(text.data());
  for (quint16 r : registers) {
    std::memcpy(out, pairs[r >> 8].data(), sizeof(pairs[0]));
    std::memcpy(out + 2, pairs[r & 0xFF].data(), sizeof(pairs[0]));
    out[4] = u' ';
    out += 5;
  }
  return text;
}

QString BitResultText(const QList<quint16> &buffer, int bitCount) {
  const qsizetype bytes = std::min<qsizetype>((qMax(bitCount, 0) + 7) / 8, buffer.size() * 2);
  QString text(bytes * 3, Qt::Uninitialized);
  QChar *out = text.data();
  for (qsizetype k = 0; k < bytes; ++k)
    out = PutHex(out, (buffer[k / 2] >> (8 * (k % 2))) & 0xFF, 2);
  return text;
}

QString RegisterWriteText(quint16 value) {
  return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

QString CoilWriteText(quint16 value) {
  return QString::number(value, 16).toUpper();
}

bool IsFailureText(const QString &text) {
  if (text.isEmpty())
    return true;
  const QChar c = text.at(0);
  return !((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F')));
}

void SetResultText(TDataSet &row, const QString &text) {
  SplitOver(row, kValuesColumns, text.left(ResultTextSize));
}

QString ResultText(TDataSet &row) {
  return Joined(row, kValuesColumns);
}

std::array<TField *, 3> ResultFields(TDataSet &rows) {
  return {rows.FindField(kValuesColumns[0]), rows.FindField(kValuesColumns[1]),
          rows.FindField(kValuesColumns[2])};
}

TPlcRowFields PlcRowFields(TDataSet &rows) {
  return {rows.FindField("PLCID"), rows.FindField("FCode"), rows.FindField("BaseAddr"), ResultFields(rows)};
}

TRowChanges::TRowChanges(TDataSet &rows)
    : rows(rows), rowChanged(QObject::connect(&rows, &TDataSet::RowChanged, [this] { ++count; })),
      dataChanged(QObject::connect(&rows, &TDataSet::DataChanged, [this] { ++count; })) {}

TRowChanges::~TRowChanges() {
  QObject::disconnect(rowChanged);
  QObject::disconnect(dataChanged);
}

std::array<QString, 3> ResultColumns(const std::array<TField *, 3> &fields) {
  std::array<QString, 3> columns;
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i])
      columns[i] = fields[i]->AsString();
  return columns;
}

bool HasResultText(TDataSet &row, const QString &text) {
  const QStringView cut = QStringView(text).left(ResultTextSize);
  for (int i = 0; i < 3; ++i)
    if (const TField *f = row.FindField(kValuesColumns[i]);
        f && f->AsString() != cut.mid(i * ValuesColumnSize, ValuesColumnSize))
      return false;
  return true;
}

void SetWriteValuesText(TDataSet &row, const QString &text) {
  SplitOver(row, kWriteColumns, text.left(ResultTextSize));
}

QString WriteValuesText(TDataSet &row) {
  return Joined(row, kWriteColumns);
}

} // namespace tarvindo
