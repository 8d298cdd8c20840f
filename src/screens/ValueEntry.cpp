// The value entry of value displays and variable-table cells: which window opens for a variable,
// what it shows, where, and the write both windows end with.
#include "ValueEntry.h"

#include "CalcValue.h"
#include "ChildIndex.h"
#include "ControlRows.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "FormatPicture.h"
#include "KeyPad.h"
#include "ModValueForm.h"
#include "MyMessage.h"
#include "Rounding.h"
#include "RunState.h"
#include "Screens.h"
#include "UserEvent.h"
#include "ValueFormat.h"
#include "Vars.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

#include <stdexcept>

namespace tarvindo {

namespace {

const QString kCalculated =
    QStringLiteral("Ez a mező egy számított érték. Nem közvetlenül a PLC memóriára hivatkozik, ezért itt nem "
                   "módosítható.\r\r");

// A limit of the time value dialog (none: no limit) and the text its label shows after the
// caption (none: the label stays empty).
struct TTimeLimit {
  std::optional<int> value;
  std::optional<QString> text;
};

// A limit given as a variant, as a number; a variant that holds no number fails the opening.
double LimitNumber(const QVariant &limit) {
  bool ok = false;
  const double value = limit.toDouble(&ok);
  if (!ok)
    throw std::invalid_argument("limit is not a number");
  return value;
}

QString LimitLabel(const char *caption, const std::optional<QString> &text) {
  return text ? QLatin1String(caption) + QLatin1Char('\n') + *text : QString();
}

// The time value dialog of 'v' with the format 'fmt' next to 'object'.
void OpenTimeDialog(TScreens &screens, TVar &v, int fmt, const QPoint &p, QWidget *object,
                    const TTimeLimit &min, const TTimeLimit &max) {
  auto form = std::make_unique<TModValueForm>(screens);
  form->Fmt = fmt;
  form->Minimum = min.value;
  form->Maximum = max.value;
  form->Info->setText(v.LongName());
  form->Min->setText(LimitLabel("Minimum:", min.text));
  form->Max->setText(LimitLabel("Maximum:", max.text));
  form->SetValue(RoundToInt(v.AsDouble()));
  form->VarID = v.ID;
  form->Tag = Tag(object);
  PlaceEntryWindow(*form, p, object);
  TModValueForm *shown = form.release();
  shown->show();
  shown->activateWindow();
}

// The keypad of 'v' next to 'object' with the value and limit texts given.
void OpenKeyPad(TScreens &screens, TVar &v, const QPoint &p, QWidget *object, const QString &value,
                const QString &min, const QString &max) {
  auto pad = std::make_unique<TKeyPad>(screens);
  // The name as the expressions write it (no "." before a name without block), the long name on
  // the line under it.
  pad->Info->setText(v.VarName() + (v.FLongName.isEmpty() ? QString() : QStringLiteral("\n") + v.FLongName));
  pad->SetValue(value);
  pad->Minimum->setText(min);
  pad->Maximum->setText(max);
  pad->VarID = v.ID;
  pad->Tag = Tag(object);
  PlaceEntryWindow(*pad, p, object);
  TKeyPad *shown = pad.release();
  shown->show();
  shown->activateWindow();
}

// The message of a display that shows a calculated expression, right of the object.
void ShowCalculated(const QPoint &p, QWidget *object, const QString &expression) {
  ShowMyMessage(p.x() + object->width(), p.y(), kCalculated + expression);
}

} // namespace

void PlaceEntryWindow(QWidget &window, const QPoint &p, QWidget *object) {
  const QScreen *screen = object->screen() ? object->screen() : QGuiApplication::primaryScreen();
  int left = p.x();
  if (screen && left + window.width() > screen->geometry().width())
    left = object->x() - window.width();
  int top = p.y() - window.height();
  if (top < 0)
    top = p.y() + object->height();
  window.move(left, top);
}

void WriteEnteredValue(TScreens &screens, int varId, double value) {
  TRuntimeContext &runtime = screens.Context().Runtime;
  try {
    // Found again by its ID: a variable freed while the window was open is not touched.
    TVar *v = runtime.Vars.GetVarByID(varId);
    if (!v || !(runtime.Run.RunMode == rmSimulator || screens.Host().PlcConnected(v->PlcID)))
      return;
    LogUserValueChange(runtime, QStringLiteral("Érték változó módosítás"), value, v->AsDouble(), v->VarName(),
                       QString());
    v->WriteVarToPlc(value);
  } catch (...) {
    runtime.Errors.WErrorInfo(CurrentExceptionText());
  }
}

void TScreens::ModVarItem(TVar *v, const QPoint &p, QWidget *object, TDataSet &row) {
  if (!v) {
    ShowCalculated(p, object, row.FieldByName("CaptionValue").AsString());
    return;
  }
  try {
    const int fmt = row.FieldByName("ValueFormat").AsInteger();
    // A limit column's value; nothing for an empty column.
    auto limit = [&](const char *column) -> std::optional<double> {
      const QString expr = row.FieldByName(column).AsString();
      if (expr.isEmpty())
        return std::nullopt;
      QString unknown;
      return context.Runtime.CalcValue.CalcValueOf(object->objectName(), QLatin1String(column), expr,
                                                   unknown);
    };
    const std::optional<double> min = limit("Minimum"), max = limit("Maximum");
    if (IsTimeFormat(fmt)) {
      // An empty column is the limit 0 and is not shown.
      const auto timeLimit = [fmt](const std::optional<double> &l) {
        return TTimeLimit{RoundToInt(l.value_or(0.0)),
                          l ? std::optional<QString>(VarTypeStr(RoundToInt(*l), fmt)) : std::nullopt};
      };
      OpenTimeDialog(*this, *v, fmt, p, object, timeLimit(min), timeLimit(max));
      return;
    }
    const int decimals = row.FieldByName("Decimals").AsInteger();
    const QString picture =
        decimals > 0 ? QStringLiteral("#0.") + QString(decimals, QLatin1Char('0')) : QStringLiteral("#0");
    const auto text = [&](const std::optional<double> &l) {
      return l ? FormatFloatPicture(picture, *l) : QString();
    };
    OpenKeyPad(*this, *v, p, object, FormatFloatPicture(picture, v->AsDouble()), text(min), text(max));
  } catch (...) {
    // Opening failed: nothing is shown.
  }
}

void TScreens::ModVarItem2(TVar *VarItem, int VarType, const QPoint &Pt, QWidget *ST, const QVariant &Min,
                           const QVariant &Max) {
  if (!VarItem) {
    QString expression;
    try {
      TConnection *connection = context.Runtime.Data ? context.Runtime.Data->Connection() : nullptr;
      if (connection) {
        TControlRows row(connection);
        row.Load(QStringLiteral("select * from controls where id=?"), {Tag(ST)});
        if (!row.IsEmpty())
          expression = row.FieldByName("CaptionValue").AsString();
      }
    } catch (...) {
      // The message goes without the expression.
    }
    ShowCalculated(Pt, ST, expression);
    return;
  }
  try {
    if (IsTimeFormat(VarType)) {
      // A null limit is no limit: its side neither warns nor turns red, its label shows no value.
      const auto timeLimit = [VarType](const QVariant &l) {
        if (l.isNull())
          return TTimeLimit{std::nullopt, QString()};
        const int value = RoundToInt(LimitNumber(l));
        return TTimeLimit{value, VarTypeStr(value, VarType)};
      };
      OpenTimeDialog(*this, *VarItem, VarType, Pt, ST, timeLimit(Min), timeLimit(Max));
      return;
    }
    // Hexadecimal codes (9 to 14) are entered as decimal numbers: the keypad reads its texts as
    // decimal, and a hexadecimal text would be written back as another value.
    const int code = VarType >= 9 && VarType <= 14 ? -1 : VarType;
    const auto text = [code](const QVariant &l) {
      return l.isNull() ? QString() : VarTypeStr(LimitNumber(l), code);
    };
    OpenKeyPad(*this, *VarItem, Pt, ST, VarTypeStr(VarItem->AsDouble(), code), text(Min), text(Max));
  } catch (...) {
    // Opening failed: nothing is shown.
  }
}

} // namespace tarvindo
