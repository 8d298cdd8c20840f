#include "DmMaps.h"

#include "DataSet.h"
#include "Dm.h"
#include "ErrorLog.h"
#include "SqlDataSet.h"

#include <QSqlQuery>

#include <memory>

namespace tarvindo {

namespace {

// What the handlers keep between a row's steps.
struct TMapsState {
  QVariant lastColor;
  QVariant lastIndex;
  // The name the page had when its edit began; empty for a new page, whose tab does not exist.
  QString oldName;
};

} // namespace

QString DuplicateMapNameText() {
  return QStringLiteral("Már van térkép lap ezzel a névvel: ");
}

void AttachMapsHandlers(TDm &dm, TMapsTableHooks hooks) {
  TDataSet &maps = dm.DataSet(QStringLiteral("MapsT"));
  auto state = std::make_shared<TMapsState>();
  maps.BeforeInsert = [&dm, state](TDataSet &) {
    state->oldName.clear();
    // The first page of an empty table: index 1, colour 0.
    state->lastColor = 0;
    state->lastIndex = 0;
    QSqlQuery last = dm.Connection.Exec(
        QStringLiteral("SELECT Color, MapIndex FROM Maps ORDER BY MapIndex DESC, ID DESC"));
    if (last.next()) {
      state->lastColor = last.value(0);
      state->lastIndex = last.value(1);
    }
  };
  maps.AfterInsert = [state](TDataSet &d) {
    if (!state->lastColor.isNull())
      d.FieldByName("Color").SetValue(state->lastColor);
    if (!state->lastIndex.isNull())
      d.FieldByName("MapIndex").SetAsInteger(state->lastIndex.toInt() + 1);
  };
  maps.BeforeEdit = [state](TDataSet &d) { state->oldName = d.FieldByName("MapName").AsString(); };
  maps.BeforePost = [&dm](TDataSet &d) {
    const QString name = d.FieldByName("MapName").AsString();
    const QVariant id = d.FieldByName("ID").AsVariant();
    // A new page has no id yet: every other page is compared. Qt's case folding, as SQLite's
    // folds ASCII letters only.
    QSqlQuery others =
        id.isNull() ? dm.Connection.Exec(QStringLiteral("SELECT MapName FROM Maps"))
                    : dm.Connection.Exec(QStringLiteral("SELECT MapName FROM Maps WHERE ID <> ?"), {id});
    while (others.next()) {
      if (CompareValues(others.value(0), name, true) == 0) {
        DmErrorInfo(DuplicateMapNameText() + name);
        throw EAbort();
      }
    }
  };
  maps.AfterPost = [state, hooks](TDataSet &d) {
    if (hooks.RenameMapTab && !state->oldName.isEmpty())
      hooks.RenameMapTab(state->oldName, d.FieldByName("MapName").AsString(),
                         quint32(d.FieldByName("Color").AsInteger()));
  };
}

} // namespace tarvindo
