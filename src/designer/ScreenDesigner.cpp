#include "ScreenDesigner.h"

#include "Abra.h"
#include "CoreContext.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "RaScrollBox.h"
#include "RunState.h"
#include "Schema.h"

#include <QScrollBar>
#include <QSqlQuery>
#include <QTimer>

namespace tarvindo {

void TResizer::Activate(TRaScrollBox *b) {
  box = b;
  active = b != nullptr;
  if (active)
    ++activations;
}

void TResizer::Deactivate() {
  active = false;
  box = nullptr;
  controls.clear();
}

TDesigner::TDesigner(TCoreContext &context, IDesignerHost &host)
    : context(context), host(host),
      undo(std::make_unique<TDesignerUndo>(TDesignerUndo::THooks{
          [this] { return this->host.ActiveMapID(); }, [this] { this->host.RebuildActivePage(); }})) {}

TDesigner::~TDesigner() = default;

TDm *TDesigner::Dm() const {
  return context.Data ? context.Data->Dm() : nullptr;
}

void TDesigner::EnterDesign() {
  if (host.TervezoModChecked())
    return;
  host.SetTervezoModChecked(true);
}

void TDesigner::WMEnterDesign() {
  EnterDesign();
}

void TDesigner::DesignStartBtnClick() {
  host.SetTervezoModChecked(true);
  // The watchdog restarts the program only outside design mode; it stays off in it.
  if (QTimer *watchdog = host.HandleEventTimer()) {
    watchdog->stop();
    if (!host.TervezoModChecked())
      watchdog->start();
  }
}

void TDesigner::DesignStopBtnClick() {
  host.SetTervezoModChecked(false);
}

void TDesigner::TervezoModClick(bool on) {
  DesignMode = on;
  if (on)
    Enter();
  else
    Leave();
}

void TDesigner::Enter() {
  tervezoModStatus = true;
  host.CloseAlarmWindow();
  SetMaxDim();
  TRaScrollBox *box = host.ActivePageBox();
  if (box && host.TerkepTabShown())
    resizer.Activate(box);
  const TColor page = box ? TColor(box->palette().color(QPalette::Window).rgb()) : 0;
  // The palette gives 0xAARRGGBB; the program's colours hold red in the lowest byte.
  TColor work = ((page >> 16) & 0xFF) | (page & 0xFF00) | ((page & 0xFF) << 16);
  resizer.WorkColor = work;
  Lighting(work, 1, 10);
  resizer.Color = work;
  resizer.GridVisible = gridVisibleBtn;
  resizer.SnapToGrid = snapToGridBtn;
  if (box)
    box->SetAutoScroll(true);
  if (TDm *dm = Dm()) {
    TSqlTable &clip = dm->Table(QStringLiteral("ClipBoardT"));
    try {
      if (!clip.Active()) {
        if (!dm->ClipConnection.Connected())
          dm->ClipConnection.Open();
        OpenTable(clip);
      }
    } catch (const EDatabaseError &e) {
      DmErrorInfo(QStringLiteral("Nem sikerült megnyitni a táblát.\r\rClipBoardT\r\r") + e.Message());
    }
  }
}

void TDesigner::Leave() {
  const bool wasOn = tervezoModStatus;
  tervezoModStatus = false;
  if (context.Run.JelzoW & 1 && !host.AlarmWindowShowing())
    host.ShowAlarmWindow();
  if (TDm *dm = Dm())
    dm->Table(QStringLiteral("ClipBoardT")).Close();
  resizer.Deactivate();
  // Without a project there is nothing to copy.
  if (!wasOn || !Dm())
    return;
  // A copy of the project as the designer left it.
  const QString project = host.ProjectFile();
  if (project.isEmpty())
    return;
  QString backupPath;
  if (host.BackupFile(project, backupPath))
    ErrorChannel().WErrorInfo(QStringLiteral("Adatbázis mentés: ") + backupPath);
  else
    ErrorChannel().WErrorInfo(QStringLiteral("Adatbázis mentés sikertelen: ") +
                              (backupPath.isEmpty() ? project : backupPath));
}

void TDesigner::ResizerActivate(TRaScrollBox *box) {
  resizer.Activate(box);
}
void TDesigner::ResizerDeactivate() {
  resizer.Deactivate();
}
void TDesigner::ResizerClear() {
  resizer.Clear();
}
void TDesigner::ResizerInsertControl(QWidget *control) {
  resizer.InsertControl(control);
}
void TDesigner::SetSnapToGrid(bool on) {
  resizer.SnapToGrid = on;
}

void TDesigner::GridVisibleBtnClick(bool down) {
  gridVisibleBtn = down;
  resizer.GridVisible = down;
}
void TDesigner::SnapToGridBtnClick(bool down) {
  snapToGridBtn = down;
  resizer.SnapToGrid = down;
}

void TDesigner::SetMaxDim() {
  TRaScrollBox *box = host.ActivePageBox();
  TDm *dm = Dm();
  if (!box || !dm)
    return;
  int w = 0, h = 0;
  try {
    QSqlQuery map = dm->Connection.Exec(QStringLiteral("SELECT Width, Height FROM Maps WHERE ID = ?"),
                                        {host.ActiveMapID()});
    if (map.next()) {
      w = map.value(0).toInt();
      h = map.value(1).toInt();
    }
    if (w <= 0 || h <= 0) {
      QSqlQuery res = dm->Connection.Exec(QStringLiteral(
          "SELECT f.Width, f.Height FROM Felbontas f JOIN Settings s ON f.ID = s.Felbontas LIMIT 1"));
      const bool found = res.next();
      if (w <= 0)
        w = found ? res.value(0).toInt() : 0;
      if (h <= 0)
        h = found ? res.value(1).toInt() : 0;
    }
  } catch (const EDatabaseError &e) {
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba a tervező határainak beállításakor. ") + e.Message());
    return;
  }
  resizer.MaxWidth = w - box->horizontalScrollBar()->value();
  resizer.MaxHeight = h - box->verticalScrollBar()->value();
}

void TDesigner::MakeUndo(const QString &operation) {
  if (TDm *dm = Dm())
    undo->MakeUndo(*dm, context.Run, operation);
}

void TDesigner::UndoBtnClick() {
  if (TDm *dm = Dm())
    Guarded([&] { undo->UndoBtnClick(*dm, context.Run); });
}

void TDesigner::RedoBtnClick() {
  if (TDm *dm = Dm())
    Guarded([&] { undo->RedoBtnClick(*dm, context.Run); });
}

void TDesigner::Guarded(const std::function<void()> &step) {
  try {
    step();
  } catch (const EDatabaseError &e) {
    ErrorChannel().WErrorInfo(QStringLiteral("Hiba a visszavonás közben. ") + e.Message());
  }
}

} // namespace tarvindo
