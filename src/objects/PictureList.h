// The picture cache of the run (PictureList): the pictures of the picture library and of files by
// their full path, so that a picture shown by many objects, or switched every cycle, is read once.
// Widget-free.
#pragma once

#include "CaseFold.h"

#include <QHash>
#include <QImage>
#include <QString>

namespace tarvindo {

class TPictureList {
 public:
  // The picture cached for 'path'; nullptr when there is none.
  const QImage *Find(const QString &path) const {
    const auto at = pictures_.constFind(path);
    return at == pictures_.cend() ? nullptr : &*at;
  }
  // Caches 'picture' for 'path', in place of an older one.
  void Add(const QString &path, const QImage &picture) { pictures_.insert(path, picture); }
  // Forgets the picture of 'path', so that it is read again (the picture dialog changed it).
  void Remove(const QString &path) { pictures_.remove(path); }
  // Forgets the pictures of every path that names the same file as 'path': "\" and "/" alike,
  // letters in any case (the picture library finds its rows so).
  void RemoveSamePath(const QString &path) {
    const QString key = SamePathKey(path);
    for (auto at = pictures_.begin(); at != pictures_.end();)
      at = SamePathKey(at.key()) == key ? pictures_.erase(at) : std::next(at);
  }
  void Clear() { pictures_.clear(); }
  int Count() const { return int(pictures_.size()); }

 private:
  static QString SamePathKey(const QString &path) {
    return FoldCase(QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')));
  }
  QHash<QString, QImage> pictures_;
};

} // namespace tarvindo
