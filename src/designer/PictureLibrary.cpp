/*
 * Brings picture files into the library dataset as BMP bytes, writes them out again, and shows
 * them on a page with a grid and buttons. A picture is known by its directory and file name; the
 * directory keeps its trailing separator, so joining the two gives the path again. Each button
 * runs its handler through one shared wrapper, which then puts the grid on the dataset's current
 * row. Handlers that store or delete a picture also remove its path from the host's picture list.
 * The free functions need no page, and the folder replacement form uses the path splitting ones
 * too.
 */
#include "PictureLibrary.h"

#include "DataSetModel.h"
#include "Dm.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "IniFile.h"
#include "LibraryPagesHost.h"
#include "MessageBoxes.h"
#include "PathFind.h"
#include "PictureDownload.h"
#include "PictureList.h"
#include "PictureLoad.h"
#include "ProgramDir.h"
#include "RecordEditing.h"
#include "SqlDataSet.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableView>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

// The grid's rows with the picture column shown as a small picture.
class TImageModel : public TDataSetModel {
 public:
  using TDataSetModel::TDataSetModel;

  QVariant data(const QModelIndex &index, int role) const override {
    TDataSet *images = DataSet();
    const int field = FieldOfColumn(index.column());
    // compare returns 0 for equal names, so each column other than Picture goes to the base class
    // here.
    if (!images || field < 0 ||
        images->Fields(field).FieldName().compare(QLatin1String("Picture"), Qt::CaseInsensitive))
      return TDataSetModel::data(index, role);
    // The cell has no text, as its value is the raw bytes of the picture.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
      return QVariant();
    if (role != Qt::DecorationRole)
      return TDataSetModel::data(index, role);
    const TRecord *row = Row(index.row());
    if (!row || field >= row->size())
      return QVariant();
    // Decoded anew on each request and not kept. Bytes that are no readable picture leave the cell
    // empty.
    QImage picture;
    if (!picture.loadFromData(row->at(field).toByteArray()))
      return QVariant();
    // The width follows the height: a picture of 200 by 100 is shown as 96 by 48, and one at most
    // 48 high keeps its size.
    return picture.height() > 48 ? picture.scaledToHeight(48, Qt::SmoothTransformation) : picture;
  }
};

} // namespace

// The later of the two separators counts: in "C:\Kep/a.bmp" they stand at 2 and 6, which gives
// "C:\Kep/" and "a.bmp". With neither, both searches return -1, so the directory is empty and the
// whole text is the name. Joined, the halves give the path back unchanged.
std::pair<QString, QString> SplitPicturePath(const QString &path) {
  const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
  return {path.left(slash + 1), path.mid(slash + 1)};
}

// One path per line, cut at its first semicolon; lines that are then empty are dropped.
// "Kep/a.bmp;1", an empty line and ";x" together give just "Kep/a.bmp". Spaces are kept.
QStringList PicturePaths(const QString &text) {
  QStringList paths;
  for (QString line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
    if (const qsizetype semicolon = line.indexOf(QLatin1Char(';')); semicolon >= 0)
      line.truncate(semicolon);
    if (!line.isEmpty())
      paths.append(line);
  }
  return paths;
}

// The caller must have put the dataset into insert or edit state, and posts or cancels afterwards.
// Without SetKey only the picture changes, and the row keeps the name and directory it is found
// by.
void StorePicture(TDataSet &images, const QString &path, bool SetKey) {
  const QImage picture = ReadPictureFile(LocalFilePath(path));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Whatever format the file had, BMP is what gets stored.
  if (!picture.save(&buffer, "BMP"))
    throw std::runtime_error(QStringLiteral("A kép nem írható BMP formában: %1").arg(path).toStdString());
  images.FieldByName("Picture").SetValue(bytes);
  if (SetKey) {
    const auto [directory, fileName] = SplitPicturePath(path);
    images.FieldByName("FileName").SetAsString(fileName);
    images.FieldByName("Directory").SetAsString(directory);
  }
}

QStringList LoadAllPictures(TDm &dm, TDataSet &images, const std::function<void(const QString &)> &stored) {
  QStringList missing;
  QSqlQuery objects = dm.Connection.Exec(
      QStringLiteral("SELECT controltype, files, caption FROM Controls WHERE controltype IN ('3', '6')"));
  while (objects.next()) {
    const QString text = objects.value(0).toString().trimmed() == QLatin1String("3")
                             ? objects.value(1).toString()
                             : objects.value(2).toString();
    for (const QString &path : PicturePaths(text)) {
      const auto [directory, fileName] = SplitPicturePath(path);
      // Locate also moves the dataset to the row it finds, and the Edit below relies on that.
      // Since case is ignored, a path spelled differently updates the same row, which then takes
      // over the new spelling.
      const bool inLibrary =
          images.Locate(QStringLiteral("Directory;FileName"), {directory, fileName}, loCaseInsensitive);
      // A file that is gone is reported only when the library has no picture of it either; an
      // existing row is left as it is. Each missing path is listed once, however many objects name
      // it.
      if (!QFileInfo(LocalFilePath(path)).isFile()) {
        if (!inLibrary && !missing.contains(path))
          missing.append(path);
        continue;
      }
      if (inLibrary)
        images.Edit();
      else
        images.Append();
      try {
        StorePicture(images, path, true);
        images.Post();
        if (stored)
          stored(path);
      } catch (...) {
        // The half-filled row is dropped before the error goes on to the caller. The error ends
        // the whole run, but rows already posted remain.
        images.Cancel();
        throw;
      }
    }
  }
  return missing;
}

void SaveAllPictures(TDm &dm) {
  QSqlQuery rows = dm.Connection.Exec(QStringLiteral("SELECT Picture, FileName, Directory FROM Picture"));
  while (rows.next()) {
    QImage picture;
    // A row whose bytes cannot be decoded is passed over and the rest are still saved.
    if (!picture.loadFromData(rows.value(0).toByteArray()))
      continue;
    const QString folder = LocalFilePath(rows.value(2).toString());
    // A missing folder is created on the way; a row without a directory, or whose folder cannot be
    // made, is skipped.
    if (folder.isEmpty() || (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)))
      continue;
    QString name = rows.value(1).toString();
    // Only the last extension is replaced: "a.b.png" is saved as "a.b.bmp", and a name without a
    // dot just gets ".bmp".
    if (const qsizetype dot = name.lastIndexOf(QLatin1Char('.')); dot >= 0)
      name.truncate(dot);
    picture.save(QDir(folder).filePath(name + QStringLiteral(".bmp")), "BMP");
  }
}

// --- The page -------------------------------------------------------------------------------------

TPictureLibraryPage::TPictureLibraryPage(TDm &dm, ILibraryPagesHost &host, QWidget *parent)
    : QWidget(parent), dm(dm), host(host), images(dm.DataSet(QStringLiteral("ImageT"))) {
  setObjectName(QStringLiteral("ImagesTab"));
  model = new TImageModel(&images, this);
  model->SetColumns({QStringLiteral("Picture"), QStringLiteral("FileName"), QStringLiteral("Directory")});
  model->SetReadOnly(true);
  ImageView = new QTableView(this);
  ImageView->setObjectName(QStringLiteral("ImageView"));
  ImageView->setModel(model);
  ImageView->setSelectionBehavior(QAbstractItemView::SelectRows);
  ImageView->setSelectionMode(QAbstractItemView::SingleSelection);
  ImageView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Row heights follow their contents, so the pictures, up to 48 high, are not cut off.
  ImageView->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // The handlers work on the dataset's current record, so a row chosen in the grid has to be
  // passed on to it. The connection needs the selection model that setModel created.
  connect(ImageView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current) {
            if (current.isValid())
              model->SelectRow(current.row());
          });
  auto button = [this](const char *name, const QString &caption, void (TPictureLibraryPage::*click)()) {
    auto *b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    // ShowCurrent comes after the handler because adding, deleting or loading can leave the
    // dataset on another row than the grid shows.
    connect(b, &QPushButton::clicked, this, [this, click] {
      Guarded([&] { (this->*click)(); });
      ShowCurrent();
    });
    return b;
  };
  ImageNewBtn = button("ImageNewBtn", QStringLiteral("Új kép"), &TPictureLibraryPage::ImageNewBtnClick);
  ImageModBtn = button("ImageModBtn", QStringLiteral("Módosít"), &TPictureLibraryPage::ImageModBtnClick);
  ImageDelBtn = button("ImageDelBtn", QStringLiteral("Töröl"), &TPictureLibraryPage::ImageDelBtnClick);
  LoadAllImageBtn = button("LoadAllImageBtn", QStringLiteral("Összes kép betöltése"),
                           &TPictureLibraryPage::LoadAllImageBtnClick);
  SaveAllImageBtn = button("SaveAllImageBtn", QStringLiteral("Összes kép mentése"),
                           &TPictureLibraryPage::SaveAllImageBtnClick);
  ChangePathBtn = button("ChangePathBtn", QStringLiteral("Elérési út módosítása"),
                         &TPictureLibraryPage::ChangePathBtnClick);
  // The caption takes its host name once, when the page is built, while a click reads the address
  // anew. A missing address has no host and gives the plain caption.
  const QString source = QUrl(MainUrl()).host();
  KepDownBtn = button("KepDownBtn",
                      source.isEmpty() ? QStringLiteral("Kép letöltés")
                                       : QStringLiteral("Kép letöltés (%1)").arg(source),
                      &TPictureLibraryPage::KepDownBtnClick);
  // A tool bar rather than a row: buttons that do not fit go behind its extension arrow, so the
  // page never makes the main window wider than the screen or the window's kept size.
  auto *bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("ImagesToolBar"));
  for (QPushButton *b :
       {ImageNewBtn, ImageModBtn, ImageDelBtn, LoadAllImageBtn, SaveAllImageBtn, ChangePathBtn, KepDownBtn})
    bar->addWidget(b);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(bar);
  layout->addWidget(ImageView);
}

TPictureLibraryPage::~TPictureLibraryPage() = default;

// Read from the ini file at each call. A missing entry gives an empty text, which the download
// later reports to the user.
QString TPictureLibraryPage::MainUrl() {
  return TIniFile(ProgramIniPath())
      .ReadString(QStringLiteral("Installation"), QStringLiteral("MainUrl"), QString())
      .trimmed();
}

QString TPictureLibraryPage::ChoosePicture(const QString &folder) {
  QStringList patterns;
  // Becomes a filter such as "*.bmp *.png", built from the formats that Qt can read in this
  // installation.
  for (const QByteArray &format : QImageReader::supportedImageFormats())
    patterns << QStringLiteral("*.") + QString::fromLatin1(format);
  QFileDialog dialog(this, QStringLiteral("Kép megnyitása"), folder,
                     QStringLiteral("Képek (%1);;Minden fájl (*)").arg(patterns.join(QLatin1Char(' '))));
  dialog.setObjectName(QStringLiteral("OpenPictureDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // An empty result means that the user cancelled, and the callers stop on it before touching the
  // dataset.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return QString();
  return dialog.selectedFiles().first();
}

// The directory has to come with its trailing separator, because the two parts are joined as they
// are.
void TPictureLibraryPage::Forget(const QString &directory, const QString &fileName) {
  host.PictureList().RemoveSamePath(directory + fileName);
}

void TPictureLibraryPage::ImageNewBtnClick() {
  host.PostEnterDesign();
  QString folder;
  // The dialog starts at the current picture's folder; with no current row 'folder' stays empty
  // and the dialog chooses.
  if (images.Active() && !images.IsEmpty())
    folder = LocalFilePath(images.FieldByName("Directory").AsString());
  const QString path = ChoosePicture(folder);
  if (path.isEmpty())
    return;
  try {
    images.Append();
    StorePicture(images, path, true);
    images.Post();
    Forget(images.FieldByName("Directory").AsString(), images.FieldByName("FileName").AsString());
  } catch (...) {
    // Append itself may have failed, so the row is cancelled only if the dataset is really
    // inserting. The error is logged here and not passed on to the wrapper.
    if (images.State() == TDataSetState::Insert)
      images.Cancel();
    ErrorChannel().WErrorInfo(CurrentExceptionText());
  }
}

void TPictureLibraryPage::ImageModBtnClick() {
  host.PostEnterDesign();
  if (!images.Active() || images.IsEmpty())
    return;
  QString folder = LocalFilePath(images.FieldByName("Directory").AsString());
  // A stored folder that does not exist on this machine is not offered as the starting place.
  if (!QFileInfo(folder).isDir())
    folder.clear();
  const QString path = ChoosePicture(folder);
  if (path.isEmpty())
    return;
  try {
    images.Edit();
    // The chosen file supplies only the picture; FileName and Directory stay, so objects naming
    // the old path get the new picture.
    StorePicture(images, path, false);
    images.Post();
    // The path is the same as before but its picture is not, so the entry in the list is out of
    // date.
    Forget(images.FieldByName("Directory").AsString(), images.FieldByName("FileName").AsString());
  } catch (...) {
    if (images.State() == TDataSetState::Edit)
      images.Cancel();
    ErrorChannel().WErrorInfo(CurrentExceptionText());
  }
}

void TPictureLibraryPage::ImageDelBtnClick() {
  host.PostEnterDesign();
  if (!images.Active() || images.IsEmpty())
    return;
  // Both are read before the deletion, since afterwards the row is no longer there to ask.
  const QString directory = images.FieldByName("Directory").AsString();
  const QString fileName = images.FieldByName("FileName").AsString();
  if (host.RecordEditor().TorzsDelRecord(images))
    Forget(directory, fileName);
}

void TPictureLibraryPage::LoadAllImageBtnClick() {
  host.PostEnterDesign();
  QStringList missing;
  {
    // The grid lets go of the table while it is worked through, also when that fails.
    images.DisableControls();
    // Declared after DisableControls, so that leaving the block, by an exception too, calls
    // EnableControls exactly once.
    struct TReattach {
      TDataSet &images;
      ~TReattach() { images.EnableControls(); }
    } reattach{images};
    missing =
        LoadAllPictures(dm, images, [this](const QString &path) { host.PictureList().RemoveSamePath(path); });
  }
  // The block has ended by now, so the grid is attached again while the message is open.
  if (!missing.isEmpty())
    ShowMessageBox(QStringLiteral("A következő képek nem találhatók.\r\r") + missing.join(QLatin1Char('\r')));
}

void TPictureLibraryPage::SaveAllImageBtnClick() {
  host.PostEnterDesign();
  SaveAllPictures(dm);
}

void TPictureLibraryPage::ChangePathBtnClick() {
  TPathFind dialog(dm, this);
  // The result is not needed: the dialog's accept does the replacing itself.
  dialog.exec();
}

void TPictureLibraryPage::KepDownBtnClick() {
  DownloadPictures(MainUrl(), this);
}

void TPictureLibraryPage::ShowCurrent() {
  if (!ImageView->model() || !images.Active() || images.IsEmpty())
    return;
  // RecNo is used directly as a grid row, counted from 0. The range test leaves the selection
  // alone when the model has no such row.
  const int row = images.RecNo();
  // The selection comes back through the connection made in the constructor, which selects the row
  // the dataset is already on.
  if (row >= 0 && row < model->rowCount())
    ImageView->selectRow(row);
}

} // namespace tarvindo
