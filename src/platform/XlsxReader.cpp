#include "XlsxReader.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <cmath>
#include <memory>

namespace tarvindo {

namespace {

struct UnzCloser {
  void operator()(void *zip) const { unzClose(zip); }
};
using UnzFile = std::unique_ptr<void, UnzCloser>;

// The unpacked bytes of 'part'; 'found' false when the archive has no such entry.
QString ReadPart(unzFile zip, const QString &part, QByteArray &data, bool &found) {
  data.clear();
  found = false;
  if (unzLocateFile(zip, part.toUtf8().constData(), 0) != UNZ_OK)
    return {};
  found = true;
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return QStringLiteral("A munkafüzet sérült: %1").arg(part);
  if (info.uncompressed_size > quint64(TXlsxReader::MaxPartBytes))
    return QStringLiteral("A munkafüzet része túl nagy: %1").arg(part);
  if (unzOpenCurrentFile(zip) != UNZ_OK)
    return QStringLiteral("A munkafüzet sérült: %1").arg(part);
  data.reserve(qsizetype(info.uncompressed_size));
  char buffer[65536];
  int got = 0;
  // The declared size may lie: the limit holds for what actually comes out.
  while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
    if (data.size() + got > TXlsxReader::MaxPartBytes) {
      unzCloseCurrentFile(zip);
      data.clear();
      return QStringLiteral("A munkafüzet része túl nagy: %1").arg(part);
    }
    data.append(buffer, got);
  }
  const int closed = unzCloseCurrentFile(zip);
  if (got < 0 || closed != UNZ_OK) {
    data.clear();
    return QStringLiteral("A munkafüzet sérült: %1").arg(part);
  }
  return {};
}

QString XmlError(const QXmlStreamReader &xml, const QString &part) {
  return QStringLiteral("A munkafüzet hibás XML-t tartalmaz (%1, %2. sor): %3")
      .arg(part)
      .arg(xml.lineNumber())
      .arg(xml.errorString());
}

// The text of an <si> or <is> element: its <t> pieces, runs included, without phonetic hints.
QString StringItem(QXmlStreamReader &xml) {
  const QString end = xml.name().toString();
  QString text;
  int phonetic = 0;
  while (!xml.atEnd()) {
    const auto token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      if (xml.name() == u"rPh")
        ++phonetic;
      else if (xml.name() == u"t" && phonetic == 0)
        text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
    } else if (token == QXmlStreamReader::EndElement) {
      if (xml.name() == u"rPh")
        --phonetic;
      else if (xml.name() == end)
        break;
    }
  }
  return text;
}

// The column of a cell reference ("C7" → 2); -1 when it is not one.
int ColumnOf(QStringView ref) {
  int column = 0, letters = 0;
  for (const QChar c : ref) {
    if (c >= u'A' && c <= u'Z') {
      column = column * 26 + (c.unicode() - u'A' + 1);
      if (++letters > 3)
        return -1;
    } else
      break;
  }
  if (letters == 0 || column > TXlsxReader::MaxColumns)
    return -1;
  return column - 1;
}

QString ResolveTarget(const QString &target) {
  if (target.startsWith(u'/'))
    return target.mid(1);
  QString path = QStringLiteral("xl/") + target;
  // Targets may climb out of xl/ ("../xl/worksheets/sheet1.xml").
  QStringList parts;
  for (const QString &piece : path.split(u'/')) {
    if (piece == u"..") {
      if (!parts.isEmpty())
        parts.removeLast();
    } else if (piece != u"." && !piece.isEmpty())
      parts << piece;
  }
  return parts.join(u'/');
}

} // namespace

QString TXlsxReader::NumberText(const QString &stored) {
  bool ok = false;
  const double value = stored.toDouble(&ok);
  if (!ok || !std::isfinite(value))
    return stored;
  if (value == std::floor(value) && std::fabs(value) < 1e15)
    return QString::number(qint64(value));
  return QString::number(value, 'g', 15);
}

QString TXlsxReader::Open(const QString &name) {
  fileName = name;
  sheetNames.clear();
  sheetParts.clear();
  sharedStrings.clear();
  QStringList names, parts, strings;

  UnzFile zip(unzOpen64(QFile::encodeName(name).constData()));
  if (!zip)
    return QStringLiteral("A fájl nem olvasható Excel munkafüzetként (.xlsx): %1").arg(name);

  QByteArray data;
  bool found = false;
  QString error = ReadPart(zip.get(), QStringLiteral("xl/_rels/workbook.xml.rels"), data, found);
  if (!error.isEmpty())
    return error;
  QHash<QString, QString> targets;
  {
    QXmlStreamReader xml(data);
    while (!xml.atEnd())
      if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship")
        targets.insert(xml.attributes().value(QLatin1String("Id")).toString(),
                       ResolveTarget(xml.attributes().value(QLatin1String("Target")).toString()));
    if (xml.hasError())
      return XmlError(xml, QStringLiteral("workbook.xml.rels"));
  }

  error = ReadPart(zip.get(), QStringLiteral("xl/workbook.xml"), data, found);
  if (!error.isEmpty())
    return error;
  if (!found)
    return QStringLiteral("A fájl nem Excel munkafüzet (nincs benne xl/workbook.xml): %1").arg(name);
  {
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"sheet")
        continue;
      const auto attributes = xml.attributes();
      QString id;
      for (const auto &attribute : attributes)
        if (attribute.name() == u"id")
          id = attribute.value().toString();
      const QString part = targets.value(id);
      if (part.isEmpty())
        continue;
      names << attributes.value(QLatin1String("name")).toString();
      parts << part;
    }
    if (xml.hasError())
      return XmlError(xml, QStringLiteral("workbook.xml"));
  }

  error = ReadPart(zip.get(), QStringLiteral("xl/sharedStrings.xml"), data, found);
  if (!error.isEmpty())
    return error;
  if (found) {
    QXmlStreamReader xml(data);
    while (!xml.atEnd())
      if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
        strings << StringItem(xml);
    if (xml.hasError())
      return XmlError(xml, QStringLiteral("sharedStrings.xml"));
  }

  sheetNames = names;
  sheetParts = parts;
  sharedStrings = strings;
  return {};
}

QString TXlsxReader::ReadSheet(const QString &name, QList<QStringList> &rows) const {
  rows.clear();
  const qsizetype index = sheetNames.indexOf(name);
  if (index < 0)
    return QStringLiteral("Nincs ilyen munkalap: %1").arg(name);
  UnzFile zip(unzOpen64(QFile::encodeName(fileName).constData()));
  if (!zip)
    return QStringLiteral("A fájl nem olvasható Excel munkafüzetként (.xlsx): %1").arg(fileName);
  QByteArray data;
  bool found = false;
  const QString part = sheetParts.at(index);
  QString error = ReadPart(zip.get(), part, data, found);
  if (!error.isEmpty())
    return error;
  if (!found)
    return QStringLiteral("A munkalap hiányzik a munkafüzetből: %1").arg(name);

  QList<QStringList> result;
  QXmlStreamReader xml(data);
  QStringList *row = nullptr;
  auto fail = [&](const QString &text) {
    rows.clear();
    return QStringLiteral("%1 (%2, munkalap: %3)").arg(text, part, name);
  };
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement)
      continue;
    if (xml.name() == u"row") {
      const QString number = xml.attributes().value(QLatin1String("r")).toString();
      qsizetype at = result.size();
      if (!number.isEmpty()) {
        bool ok = false;
        const int r = number.toInt(&ok);
        if (!ok || r < 1 || r > MaxRows || r <= result.size())
          return fail(QStringLiteral("Hibás sorszám: %1").arg(number));
        at = r - 1;
      } else if (at >= MaxRows)
        return fail(QStringLiteral("Túl sok sor"));
      while (result.size() <= at)
        result.append(QStringList());
      row = &result[at];
    } else if (xml.name() == u"c") {
      if (!row)
        return fail(QStringLiteral("Cella soron kívül"));
      const auto attributes = xml.attributes();
      const QString ref = attributes.value(QLatin1String("r")).toString();
      qsizetype column = row->size();
      if (!ref.isEmpty()) {
        column = ColumnOf(ref);
        if (column < 0 || column < row->size())
          return fail(QStringLiteral("Hibás cellahivatkozás: %1").arg(ref));
      } else if (column >= MaxColumns)
        return fail(QStringLiteral("Túl sok oszlop"));
      const QString type = attributes.value(QLatin1String("t")).toString();
      QString value;
      bool hasValue = false;
      while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"c")
          break;
        if (token != QXmlStreamReader::StartElement)
          continue;
        if (xml.name() == u"v") {
          value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
          hasValue = true;
        } else if (xml.name() == u"is") {
          value = StringItem(xml);
          hasValue = true;
        }
      }
      if (xml.hasError())
        break;
      QString text;
      if (!hasValue) {
      } else if (type == u"s") {
        bool ok = false;
        const int i = value.trimmed().toInt(&ok);
        if (!ok || i < 0 || i >= sharedStrings.size())
          return fail(QStringLiteral("Hibás szöveghivatkozás a(z) %1 cellában").arg(ref));
        text = sharedStrings.at(i);
      } else if (type == u"inlineStr" || type == u"str" || type == u"e")
        text = value;
      else if (type == u"b")
        text = value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
      else
        text = NumberText(value.trimmed());
      while (row->size() < column)
        row->append(QString());
      row->append(text);
    }
  }
  if (xml.hasError()) {
    rows.clear();
    return XmlError(xml, part);
  }
  // Trailing empty cells and rows carry nothing.
  for (QStringList &r : result)
    while (!r.isEmpty() && r.last().isEmpty())
      r.removeLast();
  while (!result.isEmpty() && result.last().isEmpty())
    result.removeLast();
  rows = result;
  return {};
}

} // namespace tarvindo
