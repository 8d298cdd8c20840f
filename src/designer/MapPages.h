// The buttons of the map pages' settings page: new, edit, delete, up and down, each mirrored at
// once on the map tabs of the main window.
#pragma once

#include <QList>
#include <QString>

class QTabWidget;
class QWidget;

namespace tarvindo {

class TDataSet;
class TDm;

// What the buttons ask of the main window.
class IMapPagesHost {
 public:
  virtual ~IMapPagesHost() = default;
  // The page form ("Térkép oldal adatai") on the current Maps row: true when it posted the row.
  virtual bool ShowMapForm(TDataSet &maps) = 0;
  // Asks for confirmation and deletes the current row; true when it did.
  virtual bool TorzsDelRecord(TDataSet &maps) = 0;
  // The map tabs, and a new tab sheet with its page box for the current Maps row.
  virtual QTabWidget *MapPages() = 0;
  virtual QWidget *NewMapPage(QTabWidget *pages) = 0;
  // The open popup map windows, each with its map's ID as its Tag.
  virtual QList<QWidget *> PopupWindows() = 0;
  // Posts WM_EnterDesign to the main window.
  virtual void PostEnterDesign() = 0;
  // Copies the project file into the backup folder: true with the copy's path. Without a way to
  // copy it nothing is copied, and what needs the copy does not go on.
  virtual bool BackupProject(QString &backupPath) {
    backupPath.clear();
    return false;
  }
};

class TMapPages {
 public:
  TMapPages(TDm &dm, IMapPagesHost &host) : dm(dm), host(host) {}

  void NewPageBtnClick();
  void ModPageBtnClick();
  void DelPageBtnClick();
  void UpPageBtnClick() { MovePage(true); }
  void DownPageBtnClick() { MovePage(false); }

 private:
  TDataSet &Maps();
  void MovePage(bool up);
  // The map tab of a Maps ID, searched from the last; nullptr without one.
  QWidget *MapTab(int id);

  TDm &dm;
  IMapPagesHost &host;
};

} // namespace tarvindo
