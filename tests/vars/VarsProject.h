// A started project whose variable table has the station's handlers: the run-time variables, the
// message boxes, the PLC list mark and a registry of built objects (control id -> variable and
// information text) as the main form answers them.
#pragma once

#include "DataSet.h"
#include "Dm.h"
#include "StartedProject.h"
#include "VarTableRules.h"
#include "Vars.h"
#include "VarsFromDm.h"

#include <QMap>

namespace tarvindo::test {

struct TVarsProject {
  struct TBuilt {
    int varId = -1;
    QString info;
  };

  TVars vars;
  QStringList messages;
  QStringList errors;
  int marks = 0;
  int repaints = 0;
  QMap<int, TBuilt> built;
  TStartedProject p;

  explicit TVarsProject(const QString &kind = QStringLiteral("sqlite"))
      : p(
            [this](TDm &dm, TStartUpHooks &hooks) {
              ConnectVarsToStartUp(hooks, vars, dm);
              AttachValuesSetsHandlers(vars, dm, Hooks());
            },
            kind) {}

  TValuesSetsHooks Hooks() {
    TValuesSetsHooks h;
    h.MarkPlcListBad = [this] { ++marks; };
    h.WErrorInfo = [this](const QString &t) { errors.append(t); };
    h.ShowMessage = [this](const QString &t) { messages.append(t); };
    h.VisitMapControls = [this](const std::function<void(int, QString &)> &visit) {
      for (TBuilt &b : built)
        visit(b.varId, b.info);
    };
    h.SetMapControlInfo = [this](int id, const QString &info) {
      if (built.contains(id))
        built[id].info = info;
    };
    h.RepaintResizer = [this] { ++repaints; };
    return h;
  }

  TDataSet &T(const char *component) { return p.dm->DataSet(QString::fromLatin1(component)); }

  // Posts a new Word variable of PLC 1 at %MW 'wordNo' with 'columns' over these; its ID.
  int AddVar(const QString &block, const QString &name, int wordNo, const QVariantMap &columns = {}) {
    TDataSet &vs = T("ValuesSetsT");
    vs.Append();
    vs.FieldByName("PlcID").SetAsInteger(1);
    vs.FieldByName("Block").SetAsString(block);
    vs.FieldByName("ValueName").SetAsString(name);
    vs.FieldByName("TypeI").SetAsInteger(2);
    vs.FieldByName("FCode").SetAsInteger(3);
    vs.FieldByName("WordNo").SetAsInteger(wordNo);
    vs.FieldByName("Scale").SetAsFloat(1);
    vs.FieldByName("SaveFlag").SetAsInteger(-1);
    for (auto c = columns.begin(); c != columns.end(); ++c)
      vs.FieldByName(c.key()).SetValue(c.value());
    vs.Post();
    return vs.FieldByName("ID").AsInteger();
  }

  // Edits the variable 'id' through ValuesSetsT: 'columns' take their values and the row is posted.
  void EditVar(int id, const QVariantMap &columns) {
    TDataSet &vs = T("ValuesSetsT");
    QVERIFY(vs.Locate(QStringLiteral("ID"), id));
    vs.Edit();
    for (auto c = columns.begin(); c != columns.end(); ++c)
      vs.FieldByName(c.key()).SetValue(c.value());
    vs.Post();
  }

  bool Has(const char *component, int id) {
    return T(component).Lookup(QStringLiteral("ID"), {id}, QStringLiteral("ID")).isValid();
  }
};

} // namespace tarvindo::test
