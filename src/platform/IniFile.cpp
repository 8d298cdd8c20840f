#include "IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace tarvindo {

namespace {

// "[name]" with optional blanks around; returns the name or a null string.
QString SectionName(const QString &line) {
  const QString t = line.trimmed();
  if (t.size() >= 2 && t.startsWith(u'[')) {
    const qsizetype close = t.indexOf(u']');
    if (close > 0)
      return t.mid(1, close - 1).trimmed();
  }
  return {};
}

bool IsComment(const QString &line) {
  const QString t = line.trimmed();
  return t.isEmpty() || t.startsWith(u';');
}

// Splits "key = value" at the first '='; false for a line without one.
bool SplitKeyValue(const QString &line, QString *key, QString *value) {
  const qsizetype eq = line.indexOf(u'=');
  if (eq < 0)
    return false;
  *key = line.left(eq).trimmed();
  *value = line.mid(eq + 1).trimmed();
  return true;
}

// Text files hold no control characters but tab, line breaks, form feed and the old end-of-file
// mark; anything else means the file is binary.
bool HoldsBinary(const QByteArray &data) {
  for (const char c : data) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1A)
      return true;
  }
  return false;
}

} // namespace

TIniFile::TIniFile(QString fileName) : fileName_(std::move(fileName)) {
  Reload();
}

void TIniFile::Reload() {
  lines_.clear();
  notAnIni_ = false;
  windows1250_ = false;
  QFile f(fileName_);
  if (!f.open(QIODevice::ReadOnly))
    return;
  QByteArray data = f.readAll();
  if (HoldsBinary(data)) {
    notAnIni_ = true;
    return;
  }
  if (data.startsWith("\xEF\xBB\xBF")) {
    bom_ = true;
    data.remove(0, 3);
  }
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(data);
  if (utf8.hasError()) {
    QStringDecoder cp1250("windows-1250");
    text = cp1250.decode(data);
    windows1250_ = true;
  }
  eol_ = text.contains(QStringLiteral("\r\n")) || !text.contains(u'\n') ? QStringLiteral("\r\n")
                                                                        : QStringLiteral("\n");
  lines_ = text.split(u'\n');
  for (QString &l : lines_)
    if (l.endsWith(u'\r'))
      l.chop(1);
  // A final line break leaves one empty piece behind; it is not a line of the file.
  if (!lines_.isEmpty() && lines_.last().isEmpty())
    lines_.removeLast();
}

int TIniFile::FindSection(const QString &section) const {
  for (int i = 0; i < lines_.size(); ++i) {
    const QString name = SectionName(lines_[i]);
    if (!name.isNull() && name.compare(section.trimmed(), Qt::CaseInsensitive) == 0)
      return i;
  }
  return -1;
}

int TIniFile::SectionEnd(int header) const {
  int i = header + 1;
  while (i < lines_.size() && SectionName(lines_[i]).isNull())
    ++i;
  return i;
}

int TIniFile::FindKey(int header, const QString &key, QString *value) const {
  if (header < 0)
    return -1;
  const int end = SectionEnd(header);
  const QString wanted = key.trimmed();
  for (int i = header + 1; i < end; ++i) {
    if (IsComment(lines_[i]))
      continue;
    QString k, v;
    if (SplitKeyValue(lines_[i], &k, &v) && k.compare(wanted, Qt::CaseInsensitive) == 0) {
      if (value)
        *value = v;
      return i;
    }
  }
  return -1;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const {
  QString v;
  return FindKey(FindSection(section), key, &v) >= 0 ? v : def;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const {
  const QString s = ReadString(section, key, QString()).trimmed();
  bool ok = false;
  int v = 0;
  if (s.startsWith(u'$'))
    v = s.mid(1).toInt(&ok, 16);
  else if (s.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
    v = s.mid(2).toInt(&ok, 16);
  else
    v = s.toInt(&ok, 10);
  return ok ? v : def;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString &section, const QString &key, double def) const {
  bool ok = false;
  const double v = ReadString(section, key, QString()).trimmed().toDouble(&ok);
  return ok ? v : def;
}

bool TIniFile::WriteString(const QString &section, const QString &key, const QString &value) {
  const int header = FindSection(section);
  if (header < 0) {
    lines_.append(QLatin1Char('[') + section + QLatin1Char(']'));
    lines_.append(key + QLatin1Char('=') + value);
    return Save();
  }
  const int at = FindKey(header, key, nullptr);
  if (at >= 0) {
    // Keep the key as written in the file; only the value changes.
    const QString written = lines_[at].left(lines_[at].indexOf(u'=')).trimmed();
    lines_[at] = written + QLatin1Char('=') + value;
    return Save();
  }
  // After the section's last non-blank line, so blank separators stay between sections.
  int insert = SectionEnd(header);
  while (insert > header + 1 && lines_[insert - 1].trimmed().isEmpty())
    --insert;
  lines_.insert(insert, key + QLatin1Char('=') + value);
  return Save();
}

bool TIniFile::WriteInteger(const QString &section, const QString &key, int value) {
  return WriteString(section, key, QString::number(value));
}

bool TIniFile::WriteBool(const QString &section, const QString &key, bool value) {
  return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TIniFile::WriteFloat(const QString &section, const QString &key, double value) {
  return WriteString(section, key, QString::number(value, 'g', 15));
}

bool TIniFile::SectionExists(const QString &section) const {
  return FindSection(section) >= 0;
}

bool TIniFile::ValueExists(const QString &section, const QString &key) const {
  return FindKey(FindSection(section), key, nullptr) >= 0;
}

QStringList TIniFile::ReadSections() const {
  QStringList out;
  for (const QString &l : lines_) {
    const QString name = SectionName(l);
    if (!name.isNull())
      out.append(name);
  }
  return out;
}

QStringList TIniFile::ReadSection(const QString &section) const {
  QStringList out;
  const int header = FindSection(section);
  if (header < 0)
    return out;
  const int end = SectionEnd(header);
  for (int i = header + 1; i < end; ++i) {
    QString k, v;
    if (!IsComment(lines_[i]) && SplitKeyValue(lines_[i], &k, &v))
      out.append(k);
  }
  return out;
}

QStringList TIniFile::ReadSectionValues(const QString &section) const {
  QStringList out;
  const int header = FindSection(section);
  if (header < 0)
    return out;
  const int end = SectionEnd(header);
  for (int i = header + 1; i < end; ++i) {
    QString k, v;
    if (!IsComment(lines_[i]) && SplitKeyValue(lines_[i], &k, &v))
      out.append(k + QLatin1Char('=') + v);
  }
  return out;
}

bool TIniFile::DeleteKey(const QString &section, const QString &key) {
  const int at = FindKey(FindSection(section), key, nullptr);
  if (at < 0)
    return true;
  lines_.removeAt(at);
  return Save();
}

bool TIniFile::EraseSection(const QString &section) {
  const int header = FindSection(section);
  if (header < 0)
    return true;
  const int end = SectionEnd(header);
  lines_.remove(header, end - header);
  return Save();
}

bool TIniFile::Save() {
  if (notAnIni_) {
    error_ = fileName_ + QStringLiteral(": nem ini fájl, nem írható felül");
    return false;
  }
  if (windows1250_) {
    // The original stays readable for whoever needs the old encoding.
    QFile::remove(BackupFileName());
    if (!QFile::copy(fileName_, BackupFileName())) {
      error_ = BackupFileName() + QStringLiteral(": a régi ini fájl nem menthető");
      return false;
    }
    windows1250_ = false;
  }
  QSaveFile f(fileName_);
  if (!f.open(QIODevice::WriteOnly)) {
    error_ = f.errorString();
    return false;
  }
  QByteArray data;
  if (bom_)
    data.append("\xEF\xBB\xBF");
  for (const QString &l : lines_) {
    data.append(l.toUtf8());
    data.append(eol_.toUtf8());
  }
  f.write(data);
  if (!f.commit()) {
    error_ = f.errorString();
    return false;
  }
  error_.clear();
  return true;
}

} // namespace tarvindo
