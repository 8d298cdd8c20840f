// The folder replacement form TPathFind ("Elérési út váltás"): the folders that the picture paths
// of the buttons and picture objects name, each once, with a new folder to use instead.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

class QTableView;

namespace tarvindo {

class TDm;
class TMemTable;

// A folder named by the picture paths of objects of type 3 and 6: its text as the paths write it
// (with its trailing separator), and whether it exists here.
struct TUsedFolder {
  QString Path;
  bool fExists = false;
};

// The folders of every picture path of the objects of type 3 and 6 (Files of a button, Caption of
// a picture object), trimmed, empty ones skipped, each listed once without regard to case, in the
// order of their first use.
QList<TUsedFolder> UsedPictureFolders(TDm &dm);

// In every picture path line of the objects of type 3 and 6 that begins with 'path' (compared with
// case), that beginning becomes 'newPath', which gets a "/" when it ends with no separator. The
// changed objects' texts are written back; their number is returned. The picture library and the
// open pages are left alone.
int ReplacePictureFolder(TDm &dm, const QString &path, QString newPath);

class TPathFind : public QDialog {
  Q_OBJECT

 public:
  // Lists the folders in use (PathT), starting on the first.
  explicit TPathFind(TDm &dm, QWidget *parent = nullptr);
  ~TPathFind() override;

  // ID, Path, fExists, NewPath (NewPath starts as Path).
  TMemTable &PathT() { return *pathT; }
  QTableView *PathView;

  // OK: each row whose NewPath is not blank and differs from its Path replaces its folder.
  void accept() override;

 private:
  TDm &dm;
  std::unique_ptr<TMemTable> pathT;
};

} // namespace tarvindo
