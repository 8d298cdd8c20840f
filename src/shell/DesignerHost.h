// The main window as the designer's host.
#pragma once

#include "DesignerParts.h"
#include "LibraryPagesHost.h"
#include "MainForm.h"
#include "MapPages.h"
#include "ScreenDesigner.h"

namespace tarvindo {

class TMainForm::TFormDesignerHost : public IDesignerHost,
                                       public IMapPagesHost,
                                       public IChartForm,
                                       public ILibraryPagesHost {
 public:
  explicit TFormDesignerHost(TMainForm &form) : form(form) {}
  bool TervezoModChecked() const override;
  void SetTervezoModChecked(bool on) override;
  QTimer *HandleEventTimer() override;
  TRaScrollBox *ActivePageBox() override;
  int ActiveMapID() override;
  bool TerkepTabShown() const override;
  bool AlarmWindowShowing() override;
  void CloseAlarmWindow() override;
  void ShowAlarmWindow() override;
  void FreeActivePageObjects() override;
  void InsertActiveMapControls() override;
  TDesignerWindowParts WindowParts() override;
  void PlaceDesignPanel(QToolBar *panel) override;
  void ErrorPanelAtBottom(bool bottom) override;
  void SetTerkepHelpKeyword(const QString &keyword) override;
  void ScreensTervezoModClick() override;
  void MakeTrendControls() override;
  void SetPlcErrors() override;
  void PopupMap(int mapId) override;
  double Zoom() override;
  TMapControls *MapControls() override { return &form.screens->Lists().MapControls; }
  double CalcValueOf(const QString &objectName, const QString &title, const QString &expression) override;
  TPictureSources PictureSources() override;
  void ShowStatusText(const QString &text) override;
  QString ProjectFile() override;
  bool BackupFile(const QString &fileName, QString &backupPath) override;
  TScreens *Screens() override;
  IPropertyDialogHost *PropertyDialogHost() override;
  void EditFieldExpression(TDataSet &dataSet, const QString &fieldName, bool onlyOne) override {
    form.EditFieldExpression(dataSet, fieldName, onlyOne);
  }
  const TVars *Vars() override { return &form.Vars; }
  TCalcValue *CalcValue() override { return &form.calcValue; }
  // The map pages' settings page.
  bool ShowMapForm(TDataSet &maps) override;
  bool TorzsDelRecord(TDataSet &maps) override;
  QTabWidget *MapPages() override { return form.MapPages; }
  QWidget *NewMapPage(QTabWidget *pages) override;
  QList<QWidget *> PopupWindows() override;
  void PostEnterDesign() override;
  // The chart objects' property form, over the main window's property host and record editor.
  int Execute(TDataSet &controls, QWidget *parent) override;
  bool BackupProject(QString &backupPath) override { return BackupFile(ProjectFile(), backupPath); }
  // The library pages.
  IRecordEditor &RecordEditor() override;
  TPictureList &PictureList() override { return form.screens->Lists().PictureList; }

 private:
  TMainForm &form;
};

} // namespace tarvindo
