// The first sheet of an .xlsx workbook read back with minizip, for tests of the Excel exports.
#pragma once

#include <QFile>
#include <QList>
#include <QStringList>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

namespace tarvindo::test {

// The text of one member of a zip file; empty when it is missing.
inline QByteArray ZipMember(const QString &zipFile, const char *member) {
  QByteArray out;
  unzFile zf = unzOpen64(QFile::encodeName(zipFile).constData());
  if (!zf)
    return out;
  if (unzLocateFile(zf, member, 0) == UNZ_OK && unzOpenCurrentFile(zf) == UNZ_OK) {
    char buf[4096];
    int n;
    while ((n = unzReadCurrentFile(zf, buf, sizeof buf)) > 0)
      out.append(buf, n);
    unzCloseCurrentFile(zf);
  }
  unzClose(zf);
  return out;
}

// The cells of the first sheet, row by row: numbers as written, texts shared or in their cell.
inline QList<QStringList> SheetRows(const QString &file) {
  QStringList shared;
  QXmlStreamReader s(ZipMember(file, "xl/sharedStrings.xml"));
  while (!s.atEnd()) {
    s.readNext();
    if (s.isStartElement() && s.name() == QLatin1String("t"))
      shared << s.readElementText();
  }
  QList<QStringList> rows;
  QXmlStreamReader x(ZipMember(file, "xl/worksheets/sheet1.xml"));
  bool sharedCell = false;
  while (!x.atEnd()) {
    x.readNext();
    if (!x.isStartElement())
      continue;
    if (x.name() == QLatin1String("row"))
      rows.append(QStringList());
    else if (x.name() == QLatin1String("c"))
      sharedCell = x.attributes().value(QLatin1String("t")) == QLatin1String("s");
    else if (x.name() == QLatin1String("v") && !rows.isEmpty()) {
      const QString v = x.readElementText();
      rows.last() << (sharedCell ? shared.value(v.toInt()) : v);
    } else if (x.name() == QLatin1String("t") && !rows.isEmpty()) {
      // A text written into its cell.
      rows.last() << x.readElementText();
    }
  }
  return rows;
}

} // namespace tarvindo::test
