#include "ChildIndex.h"

#include <QChildEvent>

#include <algorithm>

namespace tarvindo {

namespace {

// The indexes by container. The user-interface thread alone builds and finds objects.
QHash<const QObject *, TChildIndex *> &Indexes() {
  static QHash<const QObject *, TChildIndex *> indexes;
  return indexes;
}

constexpr char kTagProperty[] = "Tag";

template <class K> void Drop(QHash<K, std::vector<QObject *>> &map, const K &key, QObject *child) {
  const auto at = map.find(key);
  if (at == map.end())
    return;
  at->erase(std::remove(at->begin(), at->end(), child), at->end());
  if (at->empty())
    map.erase(at);
}

} // namespace

int Tag(const QObject *object) {
  return object ? object->property(kTagProperty).toInt() : 0;
}

void SetTag(QObject *object, int tag) {
  if (!object)
    return;
  object->setProperty(kTagProperty, tag);
  if (TChildIndex *index = TChildIndex::Existing(object->parent()))
    index->Retag(object);
}

TChildIndex &TChildIndex::Of(QObject *container) {
  if (TChildIndex *index = Existing(container))
    return *index;
  return *new TChildIndex(container);
}

TChildIndex *TChildIndex::Existing(const QObject *container) {
  return container ? Indexes().value(container) : nullptr;
}

TChildIndex::TChildIndex(QObject *container) : QObject(container), container_(container) {
  Indexes().insert(container, this);
  for (QObject *child : container->children())
    if (child != this)
      Add(child);
  container->installEventFilter(this);
}

TChildIndex::~TChildIndex() {
  Indexes().remove(container_);
  for (const TEntry &e : std::as_const(entries_))
    disconnect(e.renamed);
}

QObject *TChildIndex::FindByName(const QString &name) const {
  const auto at = byName_.constFind(name);
  return at == byName_.cend() ? nullptr : at->front();
}

std::vector<QObject *> TChildIndex::FindByTag(int tag) const {
  return byTag_.value(tag);
}

void TChildIndex::Add(QObject *child) {
  if (entries_.contains(child))
    return;
  TEntry e;
  e.name = child->objectName();
  e.tag = Tag(child);
  // A builder names its object after it is inserted.
  e.renamed = connect(child, &QObject::objectNameChanged, this, [this, child] { Rename(child); });
  byName_[e.name].push_back(child);
  byTag_[e.tag].push_back(child);
  entries_.insert(child, e);
}

void TChildIndex::Remove(QObject *child) {
  // 'child' may be in its destructor: it serves as a key only.
  const auto at = entries_.find(child);
  if (at == entries_.end())
    return;
  disconnect(at->renamed);
  Drop(byName_, at->name, child);
  Drop(byTag_, at->tag, child);
  entries_.erase(at);
}

void TChildIndex::Rename(QObject *child) {
  const auto at = entries_.find(child);
  if (at == entries_.end() || at->name == child->objectName())
    return;
  Drop(byName_, at->name, child);
  at->name = child->objectName();
  byName_[at->name].push_back(child);
}

void TChildIndex::Retag(QObject *child) {
  const auto at = entries_.find(child);
  if (at == entries_.end() || at->tag == Tag(child))
    return;
  Drop(byTag_, at->tag, child);
  at->tag = Tag(child);
  byTag_[at->tag].push_back(child);
}

bool TChildIndex::eventFilter(QObject *watched, QEvent *event) {
  if (watched == container_) {
    if (event->type() == QEvent::ChildAdded) {
      if (QObject *child = static_cast<QChildEvent *>(event)->child(); child != this)
        Add(child);
    } else if (event->type() == QEvent::ChildRemoved) {
      Remove(static_cast<QChildEvent *>(event)->child());
    }
  }
  return QObject::eventFilter(watched, event);
}

} // namespace tarvindo
