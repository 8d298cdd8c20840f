// The picture cache of the run (PictureList): the pictures of the picture library and of files by
// their full path, so that a picture shown by many objects, or switched every cycle, is read once.
// Widget-free.
#pragma once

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
  void Clear() { pictures_.clear(); }
  int Count() const { return int(pictures_.size()); }

 private:
  QHash<QString, QImage> pictures_;
};

} // namespace tarvindo
