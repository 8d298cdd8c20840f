// The picture library (table Picture, dataset ImageT): pictures copied into the project so that its
// map objects do not depend on their files, and the settings page "Képek" that fills and empties
// it, changes the folders the objects name and downloads a picture folder from the web.
//
// A library row is keyed by the path an object names: Directory (the folder with its trailing
// separator) and FileName, as the object writes them ("\" or "/"); the picture is kept in BMP form.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>

class QPushButton;
class QTableView;

namespace tarvindo {

class ILibraryPagesHost;
class TDataSet;
class TDataSetModel;
class TDm;

// The folder (with its trailing "\" or "/") and the file name of a picture path.
std::pair<QString, QString> SplitPicturePath(const QString &path);

// The picture paths of an object's list text (Files of a button, Caption of a picture object): one
// per line, each cut at its first ";" (a transparent colour follows there); empty lines skipped.
QStringList PicturePaths(const QString &text);

// StorePicture: the picture of the file 'path' (read as the loaders read it) into the Picture
// field of the current row of 'images', which is in edit or insert state, as a BMP. With 'SetKey'
// FileName and Directory are set from 'path' too. Throws std::runtime_error when the file cannot
// be read, leaving the row as it was.
void StorePicture(TDataSet &images, const QString &path, bool SetKey);

// "Összes kép betöltése": every picture file that the objects of type 3 and 6 name and that exists
// is stored into its library row (made when missing). The paths that neither exist nor have a row
// are returned; 'stored' hears each path stored.
QStringList LoadAllPictures(TDm &dm, TDataSet &images,
                            const std::function<void(const QString &)> &stored = {});

// "Összes kép mentése": each row's picture written as a BMP into its folder (made when missing)
// under its file name with the extension ".bmp". A row that cannot be written is passed over.
void SaveAllPictures(TDm &dm);

// The settings page "Képek" (ImagesTab): the library's grid and its seven buttons.
class TPictureLibraryPage : public QWidget {
  Q_OBJECT

 public:
  TPictureLibraryPage(TDm &dm, ILibraryPagesHost &host, QWidget *parent = nullptr);
  ~TPictureLibraryPage() override;

  QTableView *ImageView;
  QPushButton *ImageNewBtn, *ImageModBtn, *ImageDelBtn, *LoadAllImageBtn, *SaveAllImageBtn, *ChangePathBtn,
      *KepDownBtn;

  void ImageNewBtnClick();
  void ImageModBtnClick();
  void ImageDelBtnClick();
  void LoadAllImageBtnClick();
  void SaveAllImageBtnClick();
  void ChangePathBtnClick();
  void KepDownBtnClick();

  // MainUrl: the picture web folder, the setting MainUrl of the ini file's [Installation]
  // section; empty when it is not set.
  static QString MainUrl();

 private:
  // The open-picture dialog starting in 'folder'; the chosen file, or empty.
  QString ChoosePicture(const QString &folder);
  // The library row was stored: objects naming its path read the picture anew.
  void Forget(const QString &directory, const QString &fileName);
  void ShowCurrent();

  TDm &dm;
  ILibraryPagesHost &host;
  TDataSet &images;
  TDataSetModel *model;
};

} // namespace tarvindo
