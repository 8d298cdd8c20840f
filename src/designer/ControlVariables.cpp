/*
 * Works on object rows in two ways: it gathers the variable names that their expressions use, and
 * it finds or deletes duplicates. VarFormBtnClick locates the row of each selected object, lets
 * GetVarListFromControl add to three shared lists, and opens the variable form or shows a message
 * depending on which lists were filled. The duplicate functions share one sort order that puts
 * equal keys next to each other, so comparing neighbouring rows is enough.
 */
#include "ControlVariables.h"

#include "CalcValue.h"
#include "ChildIndex.h"
#include "DataSet.h"
#include "DesignPanel.h"
#include "Dm.h"
#include "MessageBoxes.h"
#include "ScreenDesigner.h"
#include "SqlDataSet.h"
#include "VarFindForm.h"

#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabWidget>

namespace tarvindo {

namespace {

// The expression columns read for an object of type 'type' ('1' to '7'), in this order.
QStringList ExpressionColumns(QChar type, int controlType2) {
  // Type '1' gives Visible, Blink and ColorValue, with CaptionValue in front only when
  // controlType2 is 6. Type '7' gives ten columns, from CaptionValue to SectorHiHi. A type outside
  // '1' to '7' gives an empty list.
  QStringList columns;
  if ((type >= u'2' && type <= u'7') || (type == u'1' && controlType2 == 6))
    columns << QStringLiteral("CaptionValue");
  if (type >= u'1' && type <= u'7')
    columns << QStringLiteral("Visible") << QStringLiteral("Blink") << QStringLiteral("ColorValue");
  if (type == u'4' || type == u'5' || type == u'7')
    columns << QStringLiteral("CaptionValueMin") << QStringLiteral("CaptionValueMax");
  if (type == u'6')
    columns << QStringLiteral("Reverse") << QStringLiteral("Rotating") << QStringLiteral("Rotation")
            << QStringLiteral("Sebesseg");
  if (type == u'5' || type == u'7')
    columns << QStringLiteral("SectorLow") << QStringLiteral("SectorHi") << QStringLiteral("SectorLoLo")
            << QStringLiteral("SectorHiHi");
  if (type == u'2')
    columns << QStringLiteral("Rotating") << QStringLiteral("Sebesseg") << QStringLiteral("Reverse")
            << QStringLiteral("SectorHiHi");
  if (type == u'4')
    columns << QStringLiteral("Minimum") << QStringLiteral("Maximum");
  return columns;
}

// The duplicate key of the current row: page, place and type.
QStringList SameKey(TDataSet &controls) {
  return {controls.FieldByName("MapID").AsString(), controls.FieldByName("Xpoz").AsString(),
          controls.FieldByName("YPoz").AsString(), controls.FieldByName("ControlType").AsString()};
}

void SortForSame(TDataSet &controls) {
  // The cursor goes to the top only when the sort really changes; otherwise a repeated search
  // could not continue from where it stopped.
  if (controls.IndexFieldNames() != kSameControlOrder) {
    controls.SetIndexFieldNames(kSameControlOrder);
    controls.First();
  }
}

} // namespace

void GetVarListFromControl(TDm &dm, TCalcValue &calc, TDataSet &controls, QStringList &ExistLst,
                           QStringList &UnknownLst, QStringList &SystemLst) {
  // Adds to the lists without clearing them, so the caller can collect over several rows. A row
  // with a blank type adds nothing.
  const QString type = controls.FieldByName("ControlType").AsString().trimmed();
  if (type.isEmpty())
    return;
  if (type.at(0) == u'8') {
    QSqlQuery var = dm.Connection.Exec(QStringLiteral("SELECT Block, ValueName FROM ValuesSets WHERE ID = ?"),
                                       {controls.FieldByName("Alignment").AsInteger()});
    // An ID without a variable adds nothing. Block "A" with ValueName "B" gives "A.B"; with an
    // empty block the name stands alone.
    if (var.next()) {
      const QString block = var.value(0).toString();
      ExistLst.append(block.isEmpty() ? var.value(1).toString()
                                      : block + QLatin1Char('.') + var.value(1).toString());
    }
    return;
  }
  // A dataset without ControlType2 counts as 0, and expression columns it lacks are skipped.
  TField *second = controls.FindField("ControlType2");
  for (const QString &column : ExpressionColumns(type.at(0), second ? second->AsInteger() : 0))
    if (TField *field = controls.FindField(column))
      calc.GetVarListFromExp(field->AsString(), ExistLst, UnknownLst, SystemLst);
}

void FindSameControl(TDataSet &controls) {
  if (!controls.Active())
    return;
  SortForSame(controls);
  // After a search that ran off the end, the next call starts over from the top.
  if (controls.Eof())
    controls.First();
  while (!controls.IsEmpty()) {
    // Each step compares a row with the one after it. For the keys A, A, B, B a first call from
    // the top stops on the second row and the next call on the fourth.
    const QStringList key = SameKey(controls);
    controls.Next();
    if (controls.Eof() || SameKey(controls) == key)
      return;
  }
}

int DelSameControl(TDataSet &controls, const std::function<bool(QString &path)> &backup,
                   const std::function<void(const QString &)> &report,
                   const std::function<void(const QString &)> &show) {
  QString path;
  // Nothing is sorted or deleted until the backup has succeeded.
  if (!backup(path)) {
    report(QStringLiteral("Adatbázis mentés nem sikerült! ") + path);
    return 0;
  }
  report(QStringLiteral("Adatbázis mentés készült: ") + path);
  if (!controls.Active())
    return 0;
  int deleted = 0;
  controls.DisableControls();
  // Its destructor turns the controls back on at every exit, including an exception from Delete.
  struct TEnable {
    TDataSet &d;
    ~TEnable() { d.EnableControls(); }
  } enable{controls};
  SortForSame(controls);
  controls.First();
  // A list of one entry can never equal a SameKey of four, so the first row is always kept.
  QStringList remembered{QStringLiteral("-1")};
  while (!controls.Eof() && !controls.IsEmpty()) {
    // A new key marks the first row of a group, which stays. For A, A, A, B the second and third
    // rows are deleted and the result is 2.
    if (SameKey(controls) != remembered) {
      remembered = SameKey(controls);
      controls.Next();
      continue;
    }
    // The last row deleted leaves the cursor on the row before it, the group's first, which stays.
    const bool last = controls.VisibleRowOfCurrent() >= controls.VisibleRowCount() - 1;
    // There is no Next after this: the following row becomes current by the delete itself, and a
    // further step would skip it.
    controls.Delete();
    ++deleted;
    if (last)
      break;
  }
  if (deleted > 0)
    show(QString::number(deleted) + QStringLiteral(" objektum törölve."));
  return deleted;
}

void TDesigner::VarFormBtnClick() {
  TDm *dm = Dm();
  TCalcValue *calc = host.CalcValue();
  const QList<QPointer<QWidget>> selection = resizer.Controls();
  if (!dm || !calc || selection.isEmpty())
    return;
  TDataSet &controls = dm->DataSet(QStringLiteral("ControlsT"));
  if (!controls.Active())
    return;
  QStringList existLst, unknownLst, systemLst;
  for (const QPointer<QWidget> &selected : selection) {
    // QTabWidget keeps its pages in an inner QStackedWidget, so the tab object of a page is two
    // parents up.
    QWidget *control = selected;
    if (!control)
      continue;
    // A tab page stands for its page control object.
    if (auto *stack = qobject_cast<QStackedWidget *>(control->parentWidget()))
      if (auto *pages = qobject_cast<QTabWidget *>(stack->parentWidget()); pages && Tag(pages) != 0)
        control = pages;
    if (controls.Locate(QStringLiteral("ID"), Tag(control)))
      GetVarListFromControl(*dm, *calc, controls, existLst, unknownLst, systemLst);
  }
  // One existing variable is enough to open the form; unknown and system names found beside it are
  // not mentioned.
  if (!existLst.isEmpty()) {
    VarFindChartMode = false;
    VarFindMonitorMode = false;
    QWidget *window = designPanel ? designPanel->window() : nullptr;
    // Created with new because show() returns at once and the form has to outlive this call.
    auto *form = new TVarFindForm(*dm, window);
    form->FreeOnClose = true;
    form->SetExistLst(existLst);
    form->show();
    return;
  }
  // Read from the row where the cursor now stands, so with several objects selected the text comes
  // from one row only.
  const QString captionValue = controls.FieldByName("CaptionValue").AsString();
  // Names that are merely unknown also lead to the first message; the second needs at least one
  // system name.
  if (systemLst.isEmpty())
    ShowMessageBox(QStringLiteral("Nincs deklarált változó a kiválsztott objektumban.\r") + captionValue);
  else
    ShowMessageBox(QStringLiteral("Rendszer változókat nem lehet módosítani.\r") + captionValue);
}

void TDesigner::InfoViewBtnClick() {
  // update() only schedules a repaint, which Qt carries out later in the event loop.
  if (QWidget *view = resizer.View())
    view->update();
}

} // namespace tarvindo
