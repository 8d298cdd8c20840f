#include "PictureLoad.h"

#include "AbrakFont.h"
#include "BlinkImage.h"
#include "CaseFold.h"
#include "ExceptionText.h"
#include "SqlDataSet.h"

#include <QBuffer>
#include <QDir>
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

// The file of a stored path drawn onto a white picture of its size; throws with the reader's
// message when it cannot be read.
QImage FilePicture(const QString &path) {
  QImageReader reader(LocalFilePath(path));
  const QImage read = reader.read();
  if (read.isNull())
    throw std::runtime_error(reader.errorString().toStdString());
  QImage picture(read.size(), QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter p(&picture);
  p.drawImage(0, 0, read);
  return picture;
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

QImage LoadControlPicture(const TPictureSources &sources, const QString &FileName) {
  if (const QImage *cached = sources.PictureList.Find(FileName))
    return *cached;
  QImage picture = LibraryPicture(sources.Project, FileName);
  if (picture.isNull())
    picture = FilePicture(FileName);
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
  try {
    image.Load(LoadControlPicture(sources, FileName), Index, TransparentColor);
    return;
  } catch (...) {
    const QString message = CurrentExceptionText();
    try {
      if (report)
        report(QStringLiteral("Hiba a kép beolvasásakor. ") + FileName + QStringLiteral("  ") + message);
      image.Load(PicturePlaceholder(FileName, message, Width, Height), Index, clNone);
    } catch (...) {
      // The report and the placeholder are all there is to do; nothing reaches the caller.
    }
  }
}

} // namespace tarvindo
