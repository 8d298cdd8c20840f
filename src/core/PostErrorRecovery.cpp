#include "PostErrorRecovery.h"

#include "Dm.h"
#include "ErrorLog.h"
#include "Schema.h"

namespace tarvindo {

void EventsTPostError(TDataSet &dataSet, const EDatabaseError &error, TDataAction &action) {
  if (!dynamic_cast<const ERowChanged *>(&error))
    return;
  // The pending values, set aside while the dataset is read again.
  TTableDef def;
  for (const TFieldDef &f : dataSet.TableDef().fields)
    if (f.kind == TFieldKind::Data)
      def.fields.append(f);
  if (!def.fields.isEmpty() && def.fields[0].type == TFieldType::AutoInc)
    def.fields[0].type = TFieldType::Integer;
  TMemTable pending(def);
  pending.Open();
  pending.Append();
  CopyRecordFields(pending, dataSet);
  pending.Post();
  const QVariant id = dataSet.Fields(0).AsVariant();
  const QString keyName = dataSet.Fields(0).FieldName();

  // The handler is off while it posts itself, and the grids wait.
  struct TQuiet {
    TDataSet &d;
    TDataSet::TPostError handler;
    explicit TQuiet(TDataSet &d) : d(d), handler(std::move(d.OnPostError)) {
      d.OnPostError = nullptr;
      d.DisableControls();
    }
    ~TQuiet() {
      d.OnPostError = std::move(handler);
      d.EnableControls();
    }
  } quiet(dataSet);

  try {
    dataSet.Cancel();
  } catch (const EDatabaseError &) {
  }
  try {
    dataSet.Close();
  } catch (const EDatabaseError &) {
    try {
      dataSet.Close();
    } catch (const EDatabaseError &) {
    }
  }
  action = TDataAction::Abort;
  try {
    dataSet.Open();
    if (!id.isNull() && dataSet.Locate(keyName, id)) {
      dataSet.Edit();
      CopyRecordFields(dataSet, pending);
      try {
        dataSet.Post();
      } catch (const EDatabaseError &) {
        dataSet.Cancel();
        DmErrorInfo(QStringLiteral("Hiba: a rekord ismételten megváltozott. ") + dataSet.Name());
      }
    } else {
      DmErrorInfo(QStringLiteral("Hiba: a rekord nem található. ") + dataSet.Name());
    }
  } catch (const EDatabaseError &e) {
    DmErrorInfo(QStringLiteral("Hiba: a rekord nem található. ") + dataSet.Name() + QStringLiteral(" ") +
                e.Message());
  }
}

void AttachPostErrorRecovery(TDm &dm) {
  // Tables of one computer, or written only by the program itself.
  static const QStringList own = {QStringLiteral("AlarmsT"),      QStringLiteral("FelbontasT"),
                                  QStringLiteral("ImageT"),       QStringLiteral("MonitorT"),
                                  QStringLiteral("MonitorLineT"), QStringLiteral("StackT"),
                                  QStringLiteral("UserGroupT"),   QStringLiteral("SavedFieldsT"),
                                  QStringLiteral("Telefon2T"),    QStringLiteral("TelefonGroup2T")};
  for (const QString &name : dm.ComponentNames()) {
    if (own.contains(name, Qt::CaseInsensitive))
      continue;
    if (auto *t = qobject_cast<TSqlTable *>(&dm.DataSet(name)))
      t->OnPostError = EventsTPostError;
  }
}

} // namespace tarvindo
