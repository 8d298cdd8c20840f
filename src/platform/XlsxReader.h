// Reads the sheets of an Excel workbook (.xlsx) as tables of text: every cell as the text the
// sheet stores (shared and inline strings as written, numbers and dates as their stored number,
// an integral number without a fraction: "100"). A workbook from outside is untrusted: a broken
// archive, an oversize part or sheet, or a malformed cell ends the read with a message and no rows.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tarvindo {

class TXlsxReader {
 public:
  // A part of the archive larger than this, unpacked, is refused.
  static constexpr qint64 MaxPartBytes = 256ll * 1024 * 1024;
  // The sheet limits of Excel itself.
  static constexpr int MaxRows = 1048576;
  static constexpr int MaxColumns = 16384;

  // Reads the sheet list and the shared strings of 'fileName'. Empty on success, otherwise the
  // reason; after a failure the reader has no sheets.
  QString Open(const QString &fileName);
  QStringList SheetNames() const { return sheetNames; }
  // The rows of the sheet named 'name' (exact name), each as long as its last stored cell; empty
  // cells between are empty texts. Empty on success, otherwise the reason ('rows' then empty).
  QString ReadSheet(const QString &name, QList<QStringList> &rows) const;

  // The text of a stored number: integral values without ".0" or exponent.
  static QString NumberText(const QString &stored);

 private:
  QString fileName;
  QStringList sheetNames;
  QStringList sheetParts;
  QStringList sharedStrings;
};

} // namespace tarvindo
