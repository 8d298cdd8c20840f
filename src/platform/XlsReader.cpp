#include "XlsReader.h"

#include "XlsxReader.h"

#include <QFile>
#include <QFileInfo>

#include <freexl.h>

#include <memory>

namespace tarvindo {

namespace {

struct TXlsHandle {
  const void *handle = nullptr;
  ~TXlsHandle() {
    if (handle)
      freexl_close(handle);
  }
};

QString FreexlError(int code) {
  return QStringLiteral("Az .xls munkafüzet nem olvasható (hibakód: %1).").arg(code);
}

QString OpenHandle(const QString &fileName, TXlsHandle &xls) {
  if (QFileInfo(fileName).size() > TXlsReader::MaxFileBytes)
    return QStringLiteral("A munkafüzet túl nagy: %1").arg(fileName);
  const int rc = freexl_open(QFile::encodeName(fileName).constData(), &xls.handle);
  if (rc != FREEXL_OK)
    return FreexlError(rc);
  return {};
}

} // namespace

bool TXlsReader::LooksLikeXls(const QString &fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly))
    return false;
  return f.read(8) == QByteArray::fromHex("D0CF11E0A1B11AE1");
}

QString TXlsReader::Open(const QString &name) {
  fileName = name;
  sheetNames.clear();
  TXlsHandle xls;
  if (QString error = OpenHandle(name, xls); !error.isEmpty())
    return error;
  unsigned int count = 0;
  if (const int rc = freexl_get_info(xls.handle, FREEXL_BIFF_SHEET_COUNT, &count); rc != FREEXL_OK)
    return FreexlError(rc);
  QStringList names;
  for (unsigned int i = 0; i < count && i < 65536; ++i) {
    const char *text = nullptr;
    if (const int rc = freexl_get_worksheet_name(xls.handle, static_cast<unsigned short>(i), &text);
        rc != FREEXL_OK)
      return FreexlError(rc);
    names << QString::fromUtf8(text ? text : "");
  }
  sheetNames = names;
  return {};
}

QString TXlsReader::ReadSheet(const QString &name, QList<QStringList> &rows) const {
  rows.clear();
  const qsizetype index = sheetNames.indexOf(name);
  if (index < 0)
    return QStringLiteral("Nincs ilyen munkalap: %1").arg(name);
  TXlsHandle xls;
  if (QString error = OpenHandle(fileName, xls); !error.isEmpty())
    return error;
  if (const int rc = freexl_select_active_worksheet(xls.handle, static_cast<unsigned short>(index));
      rc != FREEXL_OK)
    return FreexlError(rc);
  unsigned int rowCount = 0;
  unsigned short columnCount = 0;
  if (const int rc = freexl_worksheet_dimensions(xls.handle, &rowCount, &columnCount); rc != FREEXL_OK)
    return FreexlError(rc);
  if (rowCount > unsigned(TXlsxReader::MaxRows))
    return QStringLiteral("Túl sok sor (munkalap: %1)").arg(name);
  QList<QStringList> result;
  result.reserve(rowCount);
  for (unsigned int r = 0; r < rowCount; ++r) {
    QStringList row;
    for (unsigned short c = 0; c < columnCount; ++c) {
      FreeXL_CellValue value{};
      if (const int rc = freexl_get_cell_value(xls.handle, r, c, &value); rc != FREEXL_OK)
        return FreexlError(rc);
      QString text;
      switch (value.type) {
      case FREEXL_CELL_INT:
        text = QString::number(value.value.int_value);
        break;
      case FREEXL_CELL_DOUBLE:
        text = TXlsxReader::NumberText(QString::number(value.value.double_value, 'g', 17));
        break;
      case FREEXL_CELL_TEXT:
      case FREEXL_CELL_SST_TEXT:
      case FREEXL_CELL_DATE:
      case FREEXL_CELL_DATETIME:
      case FREEXL_CELL_TIME:
        text = QString::fromUtf8(value.value.text_value ? value.value.text_value : "");
        break;
      default:
        break;
      }
      row << text;
    }
    while (!row.isEmpty() && row.last().isEmpty())
      row.removeLast();
    result << row;
  }
  while (!result.isEmpty() && result.last().isEmpty())
    result.removeLast();
  rows = result;
  return {};
}

} // namespace tarvindo
