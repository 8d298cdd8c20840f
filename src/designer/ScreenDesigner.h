// The screen designer: design mode entered and left, the resizer's state and limits, and the undo
// and redo of the objects table.
#pragma once

#include "Designer.h"
#include "DesignerUndo.h"
#include "Resizer.h"

#include <functional>
#include <memory>

class QTimer;

namespace tarvindo {

class TDm;
struct TCoreContext;

// What the designer asks of the main window.
class IDesignerHost {
 public:
  virtual ~IDesignerHost() = default;
  // The checked state of "Térkép tervező mód" (TervezoMod); a change runs the whole mode switch.
  virtual bool TervezoModChecked() const = 0;
  virtual void SetTervezoModChecked(bool on) = 0;
  // The event-handling watchdog (HandleEventTimer); nullptr without one.
  virtual QTimer *HandleEventTimer() = 0;
  // The page box of the active map page (nullptr without one), that page's Maps ID, and whether
  // the map tab is the active main page.
  virtual TRaScrollBox *ActivePageBox() = 0;
  virtual int ActiveMapID() = 0;
  virtual bool TerkepTabShown() const = 0;
  // The alarm window.
  virtual bool AlarmWindowShowing() = 0;
  virtual void CloseAlarmWindow() = 0;
  virtual void ShowAlarmWindow() = 0;
  // The active map page built again from the objects table.
  virtual void RebuildActivePage() = 0;
  // The project database file, and its numbered copy in "BACKUP" beside it.
  virtual QString ProjectFile() = 0;
  virtual bool BackupFile(const QString &fileName, QString &backupPath) = 0;
};

class TDesigner : public IDesigner {
 public:
  TDesigner(TCoreContext &context, IDesignerHost &host);
  ~TDesigner() override;

  void SelectOptionClick() override {}
  void WMEnterDesign() override;
  void EnterDesign() override;
  void DesignStartBtnClick() override;
  void DesignStopBtnClick() override;
  void TervezoModClick(bool on) override;
  bool TervezoModStatus() const override { return tervezoModStatus; }

  void ResizerActivate(TRaScrollBox *box) override;
  void ResizerDeactivate() override;
  void ResizerBringToFront() override {}
  void ResizerClear() override;
  void ResizerInsertControl(QWidget *control) override;
  void SetSnapToGrid(bool on) override;
  bool SnapToGridBtnDown() const override { return snapToGridBtn; }
  void SetMaxDim() override;

  void MakeUndo(const QString &operation) override;
  // Failures of the restore are reported on the message line.
  void UndoBtnClick() override;
  void RedoBtnClick() override;

  // The grid and snap buttons (up, respectively down, at start).
  void GridVisibleBtnClick(bool down);
  void SnapToGridBtnClick(bool down);

  const TResizer &Resizer() const { return resizer; }

 private:
  TDm *Dm() const;
  void Enter();
  void Leave();
  void Guarded(const std::function<void()> &step);

  TCoreContext &context;
  IDesignerHost &host;
  std::unique_ptr<TDesignerUndo> undo;
  TResizer resizer;
  bool tervezoModStatus = false;
  bool gridVisibleBtn = false;
  bool snapToGridBtn = true;
};

} // namespace tarvindo
