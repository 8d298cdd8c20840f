// The operator's clicks on map objects: the buttons' actions, the navigation of texts, shapes,
// pictures and read-only displays, and the direct writes of check boxes, radio groups, dragged
// bars and page controls.
#include "Screens.h"

#include "BarGraph.h"
#include "BlinkBtn.h"
#include "BlinkCheckBox.h"
#include "BlinkImage.h"
#include "BlinkRadioGroup.h"
#include "CalcValue.h"
#include "ChildIndex.h"
#include "Chooser.h"
#include "ControlRows.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "MessageBoxes.h"
#include "Messages.h"
#include "MyMessage.h"
#include "ProgramDir.h"
#include "Rounding.h"
#include "RunState.h"
#include "StartUp.h"
#include "UserEvent.h"
#include "Vars.h"

#include <QTabWidget>

namespace tarvindo {

namespace {

// The row of the clicked object, read by its Tag; nullptr when there is none.
std::unique_ptr<TControlRows> ClickedRow(TScreensContext &context, QWidget *sender) {
  TConnection *connection = context.Runtime.Data ? context.Runtime.Data->Connection() : nullptr;
  if (!sender || !connection)
    return nullptr;
  auto rows = std::make_unique<TControlRows>(connection);
  rows->Load(QStringLiteral("select * from controls where id=?"), {Tag(sender)});
  if (rows->IsEmpty())
    return nullptr;
  return rows;
}

// A whole number as a 16-bit register holds it: -1 is 65535.
int Word16(qint64 n) {
  return int(quint16(quint64(n) & 0xFFFF));
}

} // namespace

void TScreens::GuardClick(const std::function<void()> &click) {
  try {
    click();
  } catch (...) {
    WErrorInfo(CurrentExceptionText());
  }
}

void TScreens::BitBtnClickClick(QWidget *sender) {
  GuardClick([&] {
    const std::unique_ptr<TControlRows> row = ClickedRow(context, sender);
    if (!row)
      return;
    switch (row->FieldByName("ClickOperation").AsInteger()) {
    case 0:
      StepButton(sender, *row);
      break;
    case 1:
      host.ShowInfoForm(row->FieldByName("ID").AsInteger(), row->FieldByName("Fejlec").AsString(),
                        row->FieldByName("Caption").AsString(), row->FieldByName("ReadOnly").AsBoolean());
      break;
    case 2:
      if (host.UserOkForComp(sender, row->FieldByName("Rights").AsInteger()))
        OpenLegordulo(*this, sender, *row);
      break;
    case 3:
      PopupMap(false, row->FieldByName("PopupMap").AsInteger());
      break;
    case 4:
      host.ShowGrafikon(row->FieldByName("GrafikonID").AsInteger());
      break;
    case 5:
      Selector(sender, *row);
      break;
    case 6:
      // Project data written on another system may use "\" in a path; the program folder is the
      // base of a relative one.
      ShellExec(QStringLiteral("open"),
                row->FieldByName("Caption").AsString().replace(QLatin1Char('\\'), '/'), {}, ProgramDir(),
                SW_SHOWNORMAL);
      break;
    case 9:
    case 10:
    case 11:
      host.Recept(row->FieldByName("ClickOperation").AsInteger(), row->FieldByName("ReceptID").AsInteger(),
                  row->FieldByName("SaveReceptID").AsVariant());
      break;
    case 12:
      postMessage(context.Runtime.MessageTarget, WM_OpenUrlap, 0, row->FieldByName("UrlapID").AsInteger());
      break;
    case 13:
      host.Nyugtazas();
      break;
    case 14:
      if (TVar *v = context.Runtime.Vars.GetVarByName(row->FieldByName("Caption").AsString()))
        PopupMap(true, v->ID);
      break;
    default:
      break;
    }
  });
}

void TScreens::StepButton(QWidget *sender, TDataSet &row) {
  if (!host.UserOkForComp(sender, row.FieldByName("Rights").AsInteger()))
    return;
  TVar *v = context.Runtime.Vars.GetVarByName(row.FieldByName("CaptionValue").AsString());
  if (!v)
    return;
  const QStringList captions = MemoLines(row.FieldByName("Caption").AsString());
  const qint64 old = v->AsInteger();
  int n = Word16(old + 1);
  if ((v->VType == 1 || v->VType == 11) && n > 1)
    n = 0;
  if (n >= captions.size())
    n = 0;
  LogUserValueChange(context.Runtime, QStringLiteral("Vezérlő gomb kattintás"), n, double(old), v->VarName(),
                     captions.value(n));
  v->WriteVarToPlc(n);
}

void TScreens::Selector(QWidget *sender, TDataSet &row) {
  if (!host.UserOkForComp(sender, row.FieldByName("Rights").AsInteger()))
    return;
  TVar *v = context.Runtime.Vars.GetVarByName(row.FieldByName("CaptionValue").AsString());
  if (!v)
    return;
  QString unknown;
  const double value =
      context.Runtime.CalcValue.CalcValueOf(sender->objectName(), QStringLiteral("Értékmax."),
                                            row.FieldByName("CaptionValueMax").AsString(), unknown);
  // A failed expression counts as 0 on a display; a PLC is not given that 0.
  if (!unknown.isEmpty()) {
    WErrorInfo(unknown);
    return;
  }
  const int n = RoundToInt(value);
  LogUserValueChange(context.Runtime, QStringLiteral("Választó gomb kattintás"), n, v->AsDouble(),
                     v->VarName(), sender->objectName());
  v->WriteVarToPlc(n);
}

void TScreens::BitBtnReadOnlyClick(QWidget *) {
  ShowMessageBox(QStringLiteral("Ez nem módosítható."));
}

void TScreens::Navigate(QWidget *sender, TDataSet &row, int operation) {
  switch (operation) {
  case 1:
    PopupMap(false, row.FieldByName("PopupMap").AsInteger());
    break;
  case 2:
    host.ShowGrafikon(row.FieldByName("GrafikonID").AsInteger());
    break;
  case 3:
    ShellExec(QStringLiteral("open"), row.FieldByName("URL").AsString().replace(QLatin1Char('\\'), '/'), {},
              ProgramDir(), SW_SHOWNORMAL);
    break;
  case 4: {
    const TField &toPopup = row.FieldByName("CaptionToPopup");
    if (!toPopup.IsNull() && !toPopup.AsBoolean()) {
      PopupMap(true, row.FieldByName("PopupGrafikonID").AsInteger());
    } else if (TVar *v = context.Runtime.Vars.GetVarByExp(row.FieldByName("CaptionValue").AsString())) {
      PopupMap(true, v->ID);
    }
    break;
  }
  case 5: {
    auto *image = qobject_cast<TBlinkImage *>(sender);
    if (!image)
      break;
    int next = image->ImageIndex() + 1;
    if (next >= image->ImageCount())
      next = 0;
    image->SetImageIndex(next);
    // The refresh evaluates the map table's copy of the row: it takes the new index too, or the
    // next cycle would set the old picture back.
    row.Edit();
    row.FieldByName("CaptionValue").SetAsString(QString::number(next));
    row.Post();
    ControlRowChanged(row);
    break;
  }
  default:
    break;
  }
}

void TScreens::JumpClick(QWidget *sender) {
  if (context.Runtime.Run.DesignerMode)
    return;
  GuardClick([&] {
    if (const std::unique_ptr<TControlRows> row = ClickedRow(context, sender))
      Navigate(sender, *row, row->FieldByName("ClickOperation").AsInteger());
  });
}

void TScreens::ValueClick(QWidget *sender) {
  if (context.Runtime.Run.DesignerMode)
    return;
  GuardClick([&] {
    const std::unique_ptr<TControlRows> row = ClickedRow(context, sender);
    if (!row || !row->FieldByName("ReadOnly").AsBoolean())
      return;
    const int operation = row->FieldByName("ClickOperation").AsInteger();
    if (operation >= 1 && operation <= 4)
      Navigate(sender, *row, operation);
  });
}

void TScreens::ValueDblClickDblClick(QWidget *sender) {
  if (context.Runtime.Run.DesignerMode)
    return;
  GuardClick([&] {
    const std::unique_ptr<TControlRows> row = ClickedRow(context, sender);
    if (!row)
      return;
    if (row->FieldByName("ReadOnly").AsBoolean()) {
      const QPoint p = sender->mapToGlobal(QPoint(0, 0));
      ShowMyMessage(p.x() + sender->width(), p.y(),
                    QStringLiteral("Ez a mező csak olvasható! A felülírása nem engedélyezett. "));
      return;
    }
    if (host.UserOkForComp(sender, row->FieldByName("Rights").AsInteger()))
      ModVarItem(context.Runtime.Vars.GetVarByName(row->FieldByName("CaptionValue").AsString()),
                 sender->mapToGlobal(QPoint(0, 0)), sender, *row);
  });
}

void TScreens::CheckBox1Click(QWidget *sender) {
  GuardClick([&] {
    auto *box = qobject_cast<TCheckboxEx *>(sender);
    const std::unique_ptr<TControlRows> row = ClickedRow(context, sender);
    if (!box || !row || !host.UserOkForComp(sender, row->FieldByName("Rights").AsInteger()))
      return;
    TVar *v = context.Runtime.Vars.GetVarByName(row->FieldByName("CaptionValue").AsString());
    if (!v)
      return;
    // The box shows the variable and is not toggled by the click: the state before it counts.
    const int n = box->Checked() ? 0 : 1;
    LogUserValueChange(context.Runtime, QStringLiteral("Ellenőrző pipa kattintás"), n, double(v->AsInteger()),
                       v->VarName(), QString());
    v->WriteVarToPlc(n);
  });
}

void TScreens::RadioGroup1Click(QWidget *sender) {
  GuardClick([&] {
    auto *group = qobject_cast<TBlinkRadioGroup *>(sender);
    const std::unique_ptr<TControlRows> row = ClickedRow(context, sender);
    if (!group || !row || !host.UserOkForComp(sender, row->FieldByName("Rights").AsInteger()))
      return;
    TVar *v = context.Runtime.Vars.GetVarByName(row->FieldByName("CaptionValue").AsString());
    if (!v)
      return;
    const int n = group->ItemIndex();
    LogUserValueChange(context.Runtime, QStringLiteral("Ellenőrző pipa kattintás"), n, double(v->AsInteger()),
                       v->VarName(), group->Items().value(n));
    v->WriteVarToPlc(n);
  });
}

void TScreens::BarGraphChange(QWidget *sender) {
  GuardClick([&] {
    auto *bar = qobject_cast<TBarGraph *>(sender);
    if (!bar)
      return;
    const double p = bar->Position();
    const std::unique_ptr<TControlRows> row = ClickedRow(context, sender);
    if (!row || !host.UserOkForComp(sender, row->FieldByName("Rights").AsInteger()))
      return;
    TVar *v = context.Runtime.Vars.GetVarByName(row->FieldByName("CaptionValue").AsString());
    if (!v)
      return;
    const auto reachable = [&] {
      return context.Runtime.Run.RunMode == rmSimulator || host.PlcConnected(v->PlcID);
    };
    if (!reachable())
      return;
    LogUserValueChange(context.Runtime, QStringLiteral("Bárgráf kattintás"), p, v->AsDouble(), v->VarName(),
                       QString());
    if (!bar->ColorBar()) {
      v->WriteVarToPlc(Word16(RoundToInt(p)));
      return;
    }
    const TColor color = bar->BarColor();
    if (reachable())
      host.WriteRegisters(
          v->PlcID, v->FCode, v->WrModbusWordNo,
          {quint16(color & 0xFF), quint16((color >> 8) & 0xFF), quint16((color >> 16) & 0xFF)});
  });
}

void TScreens::PCChange(QTabWidget *sender) {
  GuardClick([&] {
    const std::unique_ptr<TControlRows> row = ClickedRow(context, sender);
    if (!row || row->FieldByName("PageIndex").AsInteger() == sender->currentIndex())
      return;
    row->Edit();
    row->FieldByName("PageIndex").SetAsInteger(sender->currentIndex());
    row->Post();
  });
}

} // namespace tarvindo
