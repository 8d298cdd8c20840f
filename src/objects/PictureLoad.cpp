#include "PictureLoad.h"

#include "AbrakFont.h"
#include "BlinkImage.h"
#include "CaseFold.h"
#include "SqlDataSet.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <stdexcept>

namespace tarvindo {

namespace {

// The stored path's folder (with its trailing separator) and file name, as the library keeps them.
std::pair<QString, QString> SplitStoredPath(const QString &path) {
  const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
  return {path.left(slash + 1), path.mid(slash + 1)};
}

// The picture library's picture of a stored path; a null picture when the library has no row for
// it, or the row cannot be read.
QImage LibraryPicture(TConnection *project, const QString &path) {
  if (!project || path.isEmpty())
    return QImage();
  const auto [directory, fileName] = SplitStoredPath(path);
  try {
    const TSqlDialect d = project->Dialect();
    QSqlQuery q =
        project->Exec(QStringLiteral("SELECT Picture FROM Picture WHERE ") +
                          FoldedSql(QStringLiteral("FileName"), d) + QStringLiteral("=? AND ") +
                          FoldedSql(QStringLiteral("Directory"), d) + QStringLiteral("=? ORDER BY ID"),
                      {FoldCase(fileName), FoldCase(directory)});
    while (q.next()) {
      QImage picture;
      if (picture.loadFromData(q.value(0).toByteArray()))
        return picture;
    }
  } catch (...) {
    // A library that cannot be read leaves the file.
  }
  return QImage();
}

// The extensions a picture that does not read is tried under, in this order.
const char *const kPictureExtensions[] = {".png", ".bmp", ".jpg", ".jpeg", ".gif", ".wmf", ".emf"};

// The path without its extension (the part from the last "." of the file name), and that extension
// in lower case with its dot; the whole path and an empty text for a name without one.
std::pair<QString, QString> SplitExtension(const QString &path) {
  const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  if (dot <= slash)
    return {path, QString()};
  return {path.left(dot), path.mid(dot).toLower()};
}

// The picture of 'path' read by a reader of 'format' alone; null with 'error' set when it cannot.
QImage ReadAs(const QString &path, const QByteArray &format, QString &error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error = file.errorString();
    return QImage();
  }
  QImageReader reader(&file, format);
  reader.setAutoDetectImageFormat(false);
  reader.setDecideFormatFromContent(false);
  QImage read = reader.read();
  if (read.isNull())
    error = reader.errorString();
  return read;
}

// The picture of the stored path 'FileName' as ReadPictureFile reads it, falling back to copies
// under the other extensions, or to a file of another extension when it is missing; null with the
// first reader's message in 'error' when nothing reads.
QImage ReadWithFallbacks(const QString &FileName, QString &error) {
  const QString local = LocalFilePath(FileName);
  try {
    return ReadPictureFile(local);
  } catch (const std::exception &e) {
    error = QString::fromStdString(e.what());
  }
  auto tryRead = [](const QString &path) {
    try {
      return ReadPictureFile(path);
    } catch (const std::exception &) {
      return QImage();
    }
  };
  if (QFileInfo(local).isFile()) {
    const auto [stem, own] = SplitExtension(local);
    for (const char *extension : kPictureExtensions) {
      const QString ext = QLatin1String(extension);
      if (ext == own)
        continue;
      const QString copy = stem + ext;
      if (!QFileInfo::exists(copy) && !QFile::copy(local, copy))
        continue;
      if (QImage read = tryRead(copy); !read.isNull())
        return read;
    }
    return QImage();
  }
  const QString stem = SplitExtension(FileName).first;
  for (const char *extension : kPictureExtensions) {
    const QString other = LocalFilePath(stem + QLatin1String(extension));
    if (!QFileInfo(other).isFile())
      continue;
    if (QImage read = tryRead(other); !read.isNull())
      return read;
  }
  return QImage();
}

} // namespace

QString LocalFilePath(const QString &stored) {
  QString path = stored;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (path.isEmpty() || QFileInfo::exists(path))
    return path;
  auto join = [](const QString &folder, const QString &name) {
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder + name
                                                                 : folder + QLatin1Char('/') + name;
  };
  QString found = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
  for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    const QString exact = join(found, part);
    if (part == QLatin1String(".") || part == QLatin1String("..") || QFileInfo::exists(exact)) {
      found = exact;
      continue;
    }
    const QString folded = FoldCase(part);
    QString match;
    const QDir folder(found.isEmpty() ? QStringLiteral(".") : found);
    for (const QString &entry :
         folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
      if (FoldCase(entry) == folded) {
        match = entry;
        break;
      }
    if (match.isEmpty())
      return path;
    found = join(found, match);
  }
  return found;
}

QImage ReadPictureFile(const QString &path) {
  QString error;
  const QString format = SplitExtension(path).second.mid(1);
  QImage read = ReadAs(path, format.toLatin1(), error);
  if (read.isNull()) {
    QString bmpError;
    read = ReadAs(path, "bmp", bmpError);
    if (read.isNull())
      throw std::runtime_error(error.toStdString());
  }
  QImage picture(read.size(), QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter p(&picture);
  p.drawImage(0, 0, read);
  return picture;
}

QImage LoadControlPicture(const TPictureSources &sources, const QString &FileName) {
  if (const QImage *cached = sources.PictureList.Find(FileName))
    return *cached;
  QImage picture = LibraryPicture(sources.Project, FileName);
  if (picture.isNull())
    picture = ReadPictureFile(LocalFilePath(FileName));
  sources.PictureList.Add(FileName, picture);
  return picture;
}

QImage PicturePlaceholder(const QString &name, const QString &message, int width, int height) {
  TFont face;
  face.Size = 9;
  const QFont font = QFontOf(face);
  if (width < 1)
    width = QFontMetrics(font).horizontalAdvance(name) + 4;
  if (height < 1)
    height = 100;
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter p(&picture);
  p.setFont(font);
  p.setPen(Qt::black);
  const int ascent = QFontMetrics(font).ascent();
  p.drawText(2, 2 + ascent, name);
  p.drawText(2, 22 + ascent, message);
  return picture;
}

void LoadPictureFile(const TPictureSources &sources, TBlinkImage &image, const QString &FileName, int Width,
                     int Height, int Index, TColor TransparentColor,
                     const std::function<void(const QString &)> &report) {
  if (const QImage *cached = sources.PictureList.Find(FileName)) {
    try {
      image.Load(*cached, Index, TransparentColor);
      return;
    } catch (...) {
      sources.PictureList.Remove(FileName);
    }
  }
  if (QImage library = LibraryPicture(sources.Project, FileName); !library.isNull()) {
    try {
      image.Load(library, Index, TransparentColor);
      sources.PictureList.Add(FileName, library);
      return;
    } catch (...) {
      // The file may still do.
    }
  }
  QImage bitmap;
  try {
    QString error;
    bitmap = ReadWithFallbacks(FileName, error);
    TColor colour = TransparentColor;
    if (bitmap.isNull()) {
      try {
        if (report)
          report(QStringLiteral("Hiba a kép beolvasásakor. ") + FileName + QStringLiteral("  ") + error);
      } catch (...) {
        // The report is the caller's; the picture object is still filled.
      }
      bitmap = PicturePlaceholder(FileName, error, Width, Height);
      colour = clNone;
    }
    image.Load(bitmap, Index, colour);
  } catch (...) {
    try {
      QString error;
      if (image.LoadFromFile(LocalFilePath(FileName), Index, TransparentColor, &error))
        return;
      bitmap = PicturePlaceholder(FileName, error, Width, Height);
      image.Load(bitmap, Index, clNone);
    } catch (...) {
      return;
    }
  }
  sources.PictureList.Add(FileName, bitmap);
}

} // namespace tarvindo
