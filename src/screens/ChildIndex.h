// Finding the objects of a container without walking its children: each container (a page's
// surface, a tab of a page control, a chart) keeps an index of its direct children by name and
// by Tag, kept up to date as children come, are renamed, retagged and go. A page may hold
// thousands of objects, each looked up by name every cycle.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <vector>

namespace tarvindo {

// The Tag of an object: the ID of its Controls row for a map object, the map's ID for a tab sheet
// of the map pages, the row's ID for the tabs of a page control. 0 when none was set.
int Tag(const QObject *object);
// Sets the Tag and tells the index of the object's parent.
void SetTag(QObject *object, int tag);

class TChildIndex : public QObject {
  Q_OBJECT

 public:
  // The index of 'container', made at the first call (one walk over its children) and kept up to
  // date from then on; it lives as long as the container.
  static TChildIndex &Of(QObject *container);
  // The index of 'container' when it has one; nullptr otherwise.
  static TChildIndex *Existing(const QObject *container);

  ~TChildIndex() override;

  // The direct child named 'name'; with several, the one indexed first. nullptr when none.
  QObject *FindByName(const QString &name) const;
  // The direct children whose Tag is 'tag', in the order they were indexed.
  std::vector<QObject *> FindByTag(int tag) const;

  // 'child' got a new Tag (SetTag calls it).
  void Retag(QObject *child);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  explicit TChildIndex(QObject *container);
  void Add(QObject *child);
  void Remove(QObject *child);
  void Rename(QObject *child);

  struct TEntry {
    QString name;
    int tag = 0;
    QMetaObject::Connection renamed;
  };
  QObject *container_;
  QHash<QObject *, TEntry> entries_;
  QHash<QString, std::vector<QObject *>> byName_;
  QHash<int, std::vector<QObject *>> byTag_;
};

} // namespace tarvindo
