// The commands on chart pages and their lines: the buttons of the trend tab, of its settings panel
// and of the settings sub-page.
#include "DataSet.h"
#include "Dm.h"
#include "ExceptionText.h"
#include "FlagGuard.h"
#include "GrafikonDrawing.h"
#include "MessageBoxes.h"
#include "RecordEditing.h"
#include "Schema.h"
#include "SqlDataSet.h"
#include "Trends.h"
#include "TrendsHost.h"
#include "VarFindForm.h"

#include <QTabBar>

namespace tarvindo {

void ITrendsHost::ShowMessage(const QString &text) {
  ShowMessageBox(text);
}

namespace {

bool Editing(TDataSet &d) {
  return d.State() == TDataSetState::Edit || d.State() == TDataSetState::Insert;
}

} // namespace

// Whatever the handler throws ends here as a text passed to WErrorInfo, so a button handler run
// through this function can let database errors propagate.
void TTrends::Guarded(const std::function<void()> &handler) {
  try {
    handler();
  } catch (...) {
    host.WErrorInfo(CurrentExceptionText());
  }
}

TDataSet &TTrends::Pages() {
  return dm.DataSet(QStringLiteral("GrafikonT"));
}
TDataSet &TTrends::Lines() {
  return dm.DataSet(QStringLiteral("GrafikonLinesT"));
}

// Does nothing unless the record is being edited or inserted. With 'recover' a refused post is
// dropped: the edit is cancelled and the table read again, so the pending input is lost. Without
// it the exception goes on to the caller.
void TTrends::PostPending(TDataSet &d, bool recover) {
  if (!Editing(d))
    return;
  if (!recover) {
    d.Post();
    return;
  }
  try {
    d.Post();
  } catch (...) {
    d.Cancel();
    d.Refresh();
  }
}

void TTrends::SelectLastTab() {
  if (QTabBar *tabs = host.GrafikonPages(); tabs && tabs->count() > 0)
    tabs->setCurrentIndex(tabs->count() - 1);
}

bool TTrends::DelGrafikonBtn2Visible() {
  TDataSet &pages = Pages();
  // The Active test comes first, so Rights is not read from a closed table.
  return pages.Active() && host.UserRights() >= pages.FieldByName("Rights").AsInteger();
}

void TTrends::GrafikonTabShow() {
  if (delGrafikonBtn2)
    delGrafikonBtn2->setVisible(DelGrafikonBtn2Visible());
}

void TTrends::UjGrafikonBtn2Click() {
  // The flag is held until the function returns, which covers the redraw and the opening of the
  // panel as well as the dialog.
  TFlagGuard adding(GrafikonAdding);
  if (!host.RecordEditor().TorzsNewRecord(Pages()))
    return;
  // The order matters: the pages are renumbered and the tree rebuilt before the last tab is
  // selected, and the chart is moved to the present after that selection.
  GrafikonRendezes();
  host.CreateTree();
  SelectLastTab();
  drawing->GrafikonLastBtnClick();
  QWidget *panel = host.GrafikonSetPanel();
  // isHidden() is true for a panel hidden explicitly, not for one that is invisible just because
  // its parent is. With a button present the button is checked instead of the panel shown
  // directly, so its state agrees with the panel.
  if (panel && panel->isHidden()) {
    if (grafikonSetBtn)
      grafikonSetBtn->setChecked(true);
    else
      panel->show();
  }
}

void TTrends::UjGrafikonBtnClick() {
  TFlagGuard adding(GrafikonAdding);
  if (host.RecordEditor().TorzsNewRecord(Pages()))
    SelectLastTab();
}

void TTrends::ModGrafikonBtnClick() {
  host.RecordEditor().TorzsModRecord(Pages());
}

void TTrends::DelGrafikonBtnClick() {
  TDataSet &pages = Pages();
  if (pages.RecordCount() < 2) {
    host.ShowMessage(QStringLiteral("Egy grafikon oldal muszáj hogy maradjon!"));
    return;
  }
  host.RecordEditor().TorzsDelRecord(pages);
}

void TTrends::DelGrafikonBtn2Click() {
  if (Pages().RecordCount() < 2) {
    host.ShowMessage(QStringLiteral("Egy grafikon oldal muszáj hogy maradjon!"));
    return;
  }
  if (host.RecordEditor().TorzsDelRecord(Pages()))
    host.CreateTree();
}

// Swaps GIndex with the neighbouring page. With this page at 3 and the next at 4, a step of 1
// stores 3 in the neighbour, then 4 in this page. Just the sign of 'step' counts; the distance is
// one record either way.
void TTrends::MovePage(int step) {
  TDataSet &pages = Pages();
  if (!pages.Active() || pages.IsEmpty())
    return;
  const QVariant a = pages.FieldByName("GIndex").AsVariant();
  const QVariant id = pages.FieldByName("ID").AsVariant();
  step < 0 ? pages.Prior() : pages.Next();
  // At either end of the table Prior or Next stays on the same record, so an unchanged ID means
  // there is no neighbour to swap with.
  if (pages.FieldByName("ID").AsVariant() == id)
    return;
  const QVariant b = pages.FieldByName("GIndex").AsVariant();
  pages.Edit();
  pages.FieldByName("GIndex").SetValue(a);
  pages.Post();
  // The cursor stands on the neighbour, so the moved page is found again by its ID; it is also the
  // current record afterwards.
  if (pages.Locate(QStringLiteral("ID"), id)) {
    pages.Edit();
    pages.FieldByName("GIndex").SetValue(b);
    pages.Post();
  }
  GrafikonRendezes();
}

namespace {

// The chart-line mode for one dialog.
struct TChartModeScope {
  // Declared before the form in both handlers, so the mode is on while the form is constructed and
  // is cleared after its destruction, also on an early return or exception. Scopes must not be
  // nested: the inner one would clear the mode for the outer.
  TChartModeScope() { VarFindChartMode = true; }
  ~TChartModeScope() { VarFindChartMode = false; }
};

} // namespace

void TTrends::GrafikonAddLineBtnClick() {
  TChartModeScope mode;
  TDataSet &lines = Lines();
  TVarFindForm form(dm, host.GrafikonTab() ? host.GrafikonTab()->window() : nullptr);
  QVariant last;
  if (lines.Active() && !lines.IsEmpty()) {
    lines.Last();
    last = lines.FieldByName("ValueID").AsVariant();
  }
  // Offers the variable after the one on the last line: with 41 there, 42 is tried first, and 41
  // is selected when 42 is not found.
  if (!last.isNull() && !form.LocateVar(last.toInt() + 1))
    form.LocateVar(last.toInt());
  form.SetStair(form.IsBitVar());
  if (form.exec() != QDialog::Accepted)
    return;
  const QVariant chosen = form.ChosenID();
  if (chosen.isNull())
    return;
  // The record is appended after the dialog was accepted, so cancelling leaves the lines table
  // untouched.
  lines.Append();
  try {
    CopyRecordFields(lines, form.GrafikonLinesT());
    // Set after the copy, so the variable picked in the dialog wins over the ValueID copied from
    // the form's record.
    lines.FieldByName("ValueID").SetValue(chosen);
    lines.Post();
  } catch (...) {
    // Takes the table out of insert state before the error goes on; otherwise a half-filled record
    // would stay pending.
    lines.Cancel();
    throw;
  }
}

void TTrends::GrafikonModLineBtnClick() {
  TDataSet &lines = Lines();
  if (!lines.Active() || lines.IsEmpty())
    return;
  TChartModeScope mode;
  TVarFindForm form(dm, host.GrafikonTab() ? host.GrafikonTab()->window() : nullptr);
  if (!lines.FieldByName("ValueID").IsNull())
    form.LocateVar(lines.FieldByName("ValueID").AsInteger());
  // The dialog works on a copy of the line in its own table; LoadLine follows the copy because it
  // needs the record filled.
  CopyRecordFields(form.GrafikonLinesT(), lines);
  form.LoadLine();
  if (form.exec() != QDialog::Accepted)
    return;
  const QVariant chosen = form.ChosenID();
  lines.Edit();
  try {
    CopyRecordFields(lines, form.GrafikonLinesT());
    // With no variable chosen, the line is still saved and ValueID stays as the copy above left
    // it.
    if (!chosen.isNull())
      lines.FieldByName("ValueID").SetValue(chosen);
    lines.Post();
  } catch (...) {
    lines.Cancel();
    throw;
  }
}

void TTrends::GrafikonDelLineBtnClick() {
  TDataSet &lines = Lines();
  if (lines.Active() && !lines.IsEmpty())
    lines.Delete();
}

// Swaps LIndex with the line above in the same way as MovePage: lines at 2 and 3 exchange the two
// numbers. On the first line Prior does not move, the ID is unchanged and nothing is written.
void TTrends::GrafLineUpBtnClick() {
  TDataSet &lines = Lines();
  if (!lines.Active() || lines.IsEmpty())
    return;
  const QVariant a = lines.FieldByName("LIndex").AsVariant();
  const QVariant id = lines.FieldByName("ID").AsVariant();
  lines.Prior();
  if (lines.FieldByName("ID").AsVariant() == id)
    return;
  const QVariant b = lines.FieldByName("LIndex").AsVariant();
  lines.Edit();
  lines.FieldByName("LIndex").SetValue(a);
  lines.Post();
  if (lines.Locate(QStringLiteral("ID"), id)) {
    lines.Edit();
    lines.FieldByName("LIndex").SetValue(b);
    lines.Post();
  }
}

void TTrends::GrafikonApplyBtnClick() {
  TDataSet &pages = Pages();
  // Pending edits are posted before the drawing starts, so the chart is drawn from the stored
  // settings. A refused post throws and skips the drawing and the tree.
  if (Editing(pages)) {
    pages.Post();
    pages.Refresh();
  }
  TDataSet &lines = Lines();
  if (Editing(lines)) {
    lines.Post();
    lines.Refresh();
  }
  drawing->StartGrafikonBtnClick();
  host.CreateTree();
}

void TTrends::GrafikonSetBtnClick(bool shown) {
  if (QWidget *panel = host.GrafikonSetPanel())
    panel->setVisible(shown);
  if (shown)
    return;
  // Closing the panel saves what was edited in it, then redraws. The posts run without recovery,
  // so a refused one throws before the redraw.
  PostPending(Pages(), false);
  PostPending(Lines(), false);
  drawing->StartGrafikonBtnClick();
}

void TTrends::BitBtn1Click() {
  try {
    // There is no WHERE clause, so the lines of all pages change, not just those of the current
    // one.
    dm.ConnectData.Exec(QStringLiteral("UPDATE GrafikonLines SET LeftAxis = ?"), {false});
  } catch (...) {
    host.WErrorInfo(QStringLiteral("A jobb lépték megadása az összes vonalra nem sikerült. ") +
                    CurrentExceptionText());
  }
}

} // namespace tarvindo
