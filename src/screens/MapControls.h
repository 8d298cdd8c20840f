// The run-time registries that tie the objects of the map pages to their Controls rows: one entry
// per built object (TMapControls) and one per clock text (TClockControls). The main form owns both
// for its whole life; each list owns its entries.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace tarvindo {

class TBlinkText;

// An ordered list of entries with a ControlID, found by that id without a walk. The entries
// keep their order; FindID and DeleteID take the first entry of an id.
template <class T> class TControlIdList {
 public:
  using TItems = std::list<std::unique_ptr<T>>;

  // The first entry whose ControlID is 'id'; nullptr when none.
  T *FindID(int id) const {
    const auto at = byId_.constFind(id);
    return at == byId_.cend() ? nullptr : at->front()->get();
  }
  // Removes an older entry with the same ControlID (DeleteID), then appends 'c'.
  void AddID(std::unique_ptr<T> c) {
    DeleteID(c->ControlID);
    Add(std::move(c));
  }
  // Appends 'c' as it is, even when its ControlID is there already.
  void Add(std::unique_ptr<T> c) {
    const int id = c->ControlID;
    items_.push_back(std::move(c));
    byId_[id].push_back(std::prev(items_.end()));
  }
  // Removes and frees the first entry whose ControlID is 'id'; nothing when none.
  void DeleteID(int id) {
    const auto at = byId_.find(id);
    if (at == byId_.end())
      return;
    items_.erase(at->front());
    at->erase(at->begin());
    if (at->empty())
      byId_.erase(at);
  }
  // Removes and frees every entry for which 'pred' is true.
  template <class TPred> void DeleteIf(TPred pred) {
    for (auto it = items_.begin(); it != items_.end();) {
      if (!pred(**it)) {
        ++it;
        continue;
      }
      const auto at = byId_.find((*it)->ControlID);
      at->erase(std::find(at->begin(), at->end(), it));
      if (at->empty())
        byId_.erase(at);
      it = items_.erase(it);
    }
  }
  void Clear() {
    byId_.clear();
    items_.clear();
  }
  int Count() const { return int(items_.size()); }
  // The entries in list order.
  const TItems &Items() const { return items_; }

 private:
  TItems items_;
  // The entries of each id in list order: Add appends, so the first is the list's first.
  QHash<int, std::vector<typename TItems::iterator>> byId_;
};

// One built object: its component name, its Controls row, the map it was built for, the container
// that holds it, its variable (-1 for none) and its info text for the designer.
class TMapControl {
 public:
  TMapControl(QString AName, int AControlID, int AMapID, QWidget *AParent, int AVarID, QString AInfo)
      : Name(std::move(AName)), ControlID(AControlID), MapID(AMapID), Parent(AParent), Info(std::move(AInfo)),
        VarID(AVarID) {}

  // The entry is a chart object: its name begins with "Grafikon".
  bool TrendGrafikon() const { return Name.startsWith(QLatin1String("Grafikon")); }

  QString Name;
  int ControlID;
  int MapID;
  QPointer<QWidget> Parent;
  QString Info;
  int VarID;
};

class TMapControls : public TControlIdList<TMapControl> {
 public:
  // The first entry whose ControlID is 'VarID' takes 'Info'; nothing when none.
  void ReplaceInfo(int VarID, const QString &Info);
};

// One clock text: its date-time format (the row's Caption), its Controls row and map, and the
// text object, which may be freed before its entry is removed.
class TClockControl {
 public:
  TClockControl(TBlinkText *AClock, int AControlID, int AMapID, QString AFormat);
  ~TClockControl();

  QString Format;
  int ControlID;
  int MapID;
  QPointer<TBlinkText> Clock;
};

class TClockControls : public TControlIdList<TClockControl> {
 public:
  // The clock text of a format at a moment.
  using TClockText = std::function<QString(const QString &format, const QDateTime &now)>;

  // RefresClocks: every entry in list order shows 'now' formatted by 'text' with its Format. An
  // entry that fails (a format the formatting refuses, a freed text) is reported through 'report'
  // as "Hiba óra frissítésekor. " + the message and is not touched; the next one follows.
  void RefresClocks(const QDateTime &now, const TClockText &text,
                    const std::function<void(const QString &)> &report);
};

} // namespace tarvindo
