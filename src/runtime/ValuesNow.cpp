// Decoding of the register images into the variables after every completed scan: type, word
// order and scale, life signs, calculated variables with their write-back, the current-values
// and trend min/max tables, and each variable's PLC error.
#include "ValuesNow.h"

#include "CalcValue.h"
#include "DataSet.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "PlcFrm.h"
#include "PlcPorts.h"
#include "RunState.h"
#include "Vars.h"

#include <exception>
#include <optional>

namespace tarvindo {

namespace {

// Switches the display updates of the trend min/max table off while a pass writes into it, and
// puts them and its position back afterwards.
class TMinMaxUpdate {
 public:
  explicit TMinMaxUpdate(TDataSet *table) : table(table) {}
  ~TMinMaxUpdate() {
    if (!started)
      return;
    table->MoveToVisibleRow(row);
    table->EnableControls();
  }

  void SetNow(int valueId, double value) {
    if (!started) {
      started = true;
      row = table->VisibleRowOfCurrent();
      table->DisableControls();
    }
    if (!table->Locate(QStringLiteral("ValueId"), valueId))
      return;
    table->Edit();
    table->FieldByName("Now").SetAsFloat(value);
    table->Post();
  }

 private:
  TDataSet *table;
  bool started = false;
  int row = -1;
};

} // namespace

void TValuesNow::SetValuesNowT() {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm)
    return;
  // The alarm handling that follows sets it again while a PLC with an alarm time is in error.
  context.Run.JelzoW &= quint16(~1u);
  TDataSet &now = dm->DataSet(QStringLiteral("ValuesNowT"));
  if (!now.Active())
    return;
  TVars &vars = context.Vars;
  const int rows = now.RecordCount();
  if (rows != vars.Count())
    context.Errors.WErrorInfo(QStringLiteral("Vars list error ") + QString::number(rows) +
                              QStringLiteral("<>") + QString::number(vars.Count()));

  const QVariant currentId = now.IsEmpty() ? QVariant() : now.FieldByName("ID").AsVariant();
  if (!now.ControlsDisabled())
    now.DisableControls();
  // Only the page that shows the table gets it back: a hidden table is not redrawn every cycle.
  const auto restore = [&] {
    if (!host.AktualTabShown())
      return;
    if (!currentId.isNull())
      now.Locate(QStringLiteral("ID"), currentId);
    while (now.ControlsDisabled())
      now.EnableControls();
  };

  try {
    TDataSet *minMax = nullptr;
    if (dm->HasDataSet(QStringLiteral("GMinMaxT")) && host.GrafikonTabShown()) {
      TDataSet &t = dm->DataSet(QStringLiteral("GMinMaxT"));
      if (t.Active())
        minMax = &t;
    }
    TMinMaxUpdate minMaxUpdate(minMax);
    std::optional<bool> savingPc; // asked once, when a write-back needs it

    TField &idField = now.FieldByName("ID");
    TField &valueField = now.FieldByName("Value");
    TField &fCodeField = now.FieldByName("FCode");
    TField &vSizeField = now.FieldByName("VSize");
    TField &saveFlagField = now.FieldByName("SaveFlag");
    TField &textField = now.FieldByName("ValueText");
    // A String's row keeps Value 0, the number every reader of the table expects, and its text
    // beside it for the pages that show it.
    const auto setRowValue = [&](double value, const QString *text = nullptr) {
      now.Edit();
      valueField.SetAsFloat(value);
      if (text)
        textField.SetAsString(*text);
      now.Post();
    };

    for (now.First(); !now.Eof() && !context.Run.FInFormClose; now.Next()) {
      TVar *v = vars.GetVarByID(idField.AsInteger());
      if (!v) {
        context.Errors.WErrorInfo(now.FieldByName("Block").AsString() + QLatin1Char('.') +
                                  now.FieldByName("ValueName").AsString() +
                                  QStringLiteral(" nincs felvéve a Vars listába."));
        continue;
      }
      TPlcForm *plc = context.Plcs ? context.Plcs->GetPLCForm(v->PlcID) : nullptr;
      if (!plc)
        continue;

      // Bits are read by the variable's address space, the wider types by the row's.
      const bool bit = v->VType == 1 || v->VType == 11;
      const TRawLayout layout{v->VType, bit ? v->FCode : fCodeField.AsInteger(), v->ModbusWordNo, v->BitNo,
                              vSizeField.AsInteger()};
      // A variable that is not read, or whose block's read failed or was refused, has no new value
      // in the images: it keeps its last one until a good reply, and nothing of it goes to history.
      const bool read = plc->HasValue(layout);
      QString text;
      const double value =
          read ? DecodeRawValue(*plc, layout, plc->WordOrder(), v->VType == 10 ? &text : nullptr) * v->Scale
               : 0;
      const TVarValue decoded = v->VType == 10 ? TVarValue(text) : TVarValue(value);

      // No new value counts as an unchanged one: a PLC that stopped answering shows in its life sign.
      if (v->LifeSign > 0) {
        if (read && !(decoded == v->Value)) {
          v->LifeSignErrors = 0;
          v->LifeSignError = false;
        } else {
          if (v->LifeSignErrors < v->LifeSign)
            ++v->LifeSignErrors;
          v->LifeSignError = v->LifeSignErrors >= v->LifeSign;
        }
      }

      if (!v->Expression.isEmpty()) {
        QString unknown;
        const quint64 unreadBefore = vars.UnreadInputs();
        // By the handle the variable keeps: no lookup of the text every cycle.
        const double calculated = context.CalcValue.CalcValueOf(*v, unknown);
        if (unknown.isEmpty() && vars.UnreadInputs() != unreadBefore) {
          // An input whose PLC has not ended its first scan yet: nothing to compute from, and
          // nothing wrong either; the variable waits, and writes nothing to its PLC.
        } else if (!unknown.isEmpty()) {
          // The row keeps the last value the variable had.
          v->Value = TVarValue::Null();
          v->CalcError = true;
          context.Errors.WErrorInfo(unknown);
        } else {
          if (!(TVarValue(calculated) == v->Value)) {
            setRowValue(calculated);
            if (!savingPc)
              savingPc = ThisPcSavesData(context.Data);
            if (v->WriteToPlc && *savingPc) {
              // The variable takes the value before the write is queued, even when the write
              // then fails, so an unchanged result is not sent again in the next cycle.
              try {
                v->WriteVarToPlc(calculated);
              } catch (const std::exception &e) {
                // The value stays; only its write failed.
                context.Errors.WErrorInfo(QString::fromUtf8(e.what()));
              }
            } else {
              v->Value = calculated;
            }
          }
          v->CalcError = false;
        }
      } else if (read) {
        v->Value = decoded;
        setRowValue(value, v->VType == 10 ? &text : nullptr);
        if (minMax && !saveFlagField.IsNull() && saveFlagField.AsInteger() >= 0)
          minMaxUpdate.SetNow(v->ID, value);
      }
      v->PlcError = plc->PlcError;
    }
    // What a PLC's ended scan brought is in its variables now: a variable of it still without a
    // value from here on is worth a report.
    if (context.Plcs)
      for (TPlcForm *plc : context.Plcs->PlcList())
        plc->ValuesTaken = plc->ValuesTaken || plc->ScanEnded;
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

} // namespace tarvindo
