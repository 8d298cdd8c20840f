// The program's ini file, with the behaviour of the classic Windows profile functions:
// sections and keys are matched without regard to case, keys may hold blanks, values are
// raw text (an '=' inside a value is kept, nothing is unescaped), CRLF and LF are both read,
// and a write changes only its own line, leaving the rest of the file as it was.
//
// Files are UTF-8. A file that is not valid UTF-8 was written by earlier versions in the Windows
// code page of Hungarian systems (1250): it is read as such, and its first write keeps the
// original beside it as "<file>.bak" before the file is written back as UTF-8. A file holding
// control characters is no ini file at all: it reads as empty and is never written.
#pragma once

#include <QString>
#include <QStringList>

namespace tarvindo {

class TIniFile {
 public:
  // Opens 'fileName'; a missing file reads as empty and is created by the first write.
  explicit TIniFile(QString fileName);

  const QString &FileName() const { return fileName_; }

  QString ReadString(const QString &section, const QString &key, const QString &def) const;
  int ReadInteger(const QString &section, const QString &key, int def) const;
  bool ReadBool(const QString &section, const QString &key, bool def) const;
  double ReadFloat(const QString &section, const QString &key, double def) const;

  // Each write goes to disk at once; false (and ErrorString()) when the file cannot be written.
  bool WriteString(const QString &section, const QString &key, const QString &value);
  bool WriteInteger(const QString &section, const QString &key, int value);
  bool WriteBool(const QString &section, const QString &key, bool value);
  bool WriteFloat(const QString &section, const QString &key, double value);

  bool SectionExists(const QString &section) const;
  bool ValueExists(const QString &section, const QString &key) const;
  QStringList ReadSections() const;
  QStringList ReadSection(const QString &section) const;       // the keys, as written
  QStringList ReadSectionValues(const QString &section) const; // "key=value" lines
  bool DeleteKey(const QString &section, const QString &key);
  bool EraseSection(const QString &section);

  // Reads the file again (another program may have changed it).
  void Reload();
  QString ErrorString() const { return error_; }

  // The file exists but holds binary data, not lines of text: nothing is read from it and every
  // write fails.
  bool NotAnIni() const { return notAnIni_; }
  // The file was read in the Windows-1250 code page; the next write keeps a ".bak" copy first.
  bool ReadAsWindows1250() const { return windows1250_; }
  // The copy the first write of a Windows-1250 file keeps: the file name + ".bak".
  QString BackupFileName() const { return fileName_ + QStringLiteral(".bak"); }

 private:
  struct Line {
    QString text; // as in the file, without its line break
  };
  int FindSection(const QString &section) const; // index of the header line or -1
  int SectionEnd(int header) const;              // index after the section's last line
  int FindKey(int header, const QString &key, QString *value) const;
  bool Save();

  QString fileName_;
  QStringList lines_;
  QString eol_ = QStringLiteral("\r\n");
  bool bom_ = false;
  bool notAnIni_ = false;
  bool windows1250_ = false;
  QString error_;
};

} // namespace tarvindo
