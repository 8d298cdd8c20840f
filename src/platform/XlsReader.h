// Reads the sheets of an older Excel workbook (.xls, BIFF8) as tables of text, through libfreexl,
// which only reads: texts as written, numbers as their value (an integral one without a fraction:
// "100"), dates and times as "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS". A file that is not
// such a workbook, or a damaged one, ends the read with a message and no rows.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tarvindo {

class TXlsReader {
 public:
  // A file larger than this is refused before it is parsed.
  static constexpr qint64 MaxFileBytes = 256ll * 1024 * 1024;

  QString Open(const QString &fileName);
  QStringList SheetNames() const { return sheetNames; }
  QString ReadSheet(const QString &name, QList<QStringList> &rows) const;

  // Whether 'fileName' begins as a compound document (the container of .xls workbooks).
  static bool LooksLikeXls(const QString &fileName);

 private:
  QString fileName;
  QStringList sheetNames;
};

} // namespace tarvindo
