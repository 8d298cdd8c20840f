/*
 * Collects the folders named in the picture objects' path texts, offers them in an editable
 * in-memory table, and rewrites the texts whose folder the user replaced. The constructor fills
 * the table from UsedPictureFolders; accept hands each changed row to ReplacePictureFolder, which
 * reads the objects afresh on every call. Both functions take their rows from PictureObjects and
 * so agree on which column holds an object's paths. The database is written only from accept, so
 * cancelling the dialog changes nothing.
 */
#include "PathFind.h"

#include "DataSetModel.h"
#include "DialogButtons.h"
#include "Dm.h"
#include "MemTable.h"
#include "PictureLibrary.h"
#include "PictureLoad.h"
#include "SqlDataSet.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QSet>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "CaseFold.h"

namespace tarvindo {

namespace {

TTableDef PathTDef() {
  TTableDef def;
  def.name = QStringLiteral("PathT");
  def.fields = {TFieldDef::Make(QStringLiteral("ID"), TFieldType::AutoInc),
                TFieldDef::Make(QStringLiteral("Path"), TFieldType::String, 250),
                TFieldDef::Make(QStringLiteral("fExists"), TFieldType::Boolean),
                TFieldDef::Make(QStringLiteral("NewPath"), TFieldType::String, 250)};
  // The labels are set by position in the list above; a field inserted or moved there means
  // renumbering these.
  def.fields[1].label = QStringLiteral("Elérési út");
  def.fields[2].label = QStringLiteral("Létezik");
  def.fields[3].label = QStringLiteral("Új elérési út");
  return def;
}

// The picture objects' rows: ID, and the column that holds their paths with its text.
struct TPictureObject {
  int id;
  QString column;
  QString text;
};

// The result is read to its end into a list, so ReplacePictureFolder can update Controls while
// walking it with no query still open on that table.
QList<TPictureObject> PictureObjects(TDm &dm) {
  QList<TPictureObject> objects;
  QSqlQuery rows = dm.Connection.Exec(QStringLiteral(
      "SELECT ID, controltype, files, caption FROM Controls WHERE controltype IN ('3', '6') ORDER BY ID"));
  while (rows.next()) {
    // Type 3 reads column 2 (files), the remaining type 6 column 3 (caption). The column name kept
    // beside the text is the one that the UPDATE in ReplacePictureFolder writes back to.
    const bool button = rows.value(1).toString().trimmed() == QLatin1String("3");
    objects.append({rows.value(0).toInt(), button ? QStringLiteral("Files") : QStringLiteral("Caption"),
                    rows.value(button ? 2 : 3).toString()});
  }
  return objects;
}

// Only the new folder is the user's to change.
class TPathModel : public TDataSetModel {
 public:
  using TDataSetModel::TDataSetModel;
  // Only takes the editable flag away and never grants it, so a cell that the base class holds
  // read-only stays that way. A column without a field is not editable either.
  Qt::ItemFlags flags(const QModelIndex &index) const override {
    Qt::ItemFlags fl = TDataSetModel::flags(index);
    const int field = FieldOfColumn(index.column());
    if (!DataSet() || field < 0 || DataSet()->Fields(field).FieldName() != QLatin1String("NewPath"))
      fl &= ~Qt::ItemIsEditable;
    return fl;
  }
};

// The new folder's cell: its text and an ellipsis button with the folder dialog, starting at the
// row's folder in use.
class TNewPathDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                        const QModelIndex &index) const override {
    auto *editor = new QWidget(parent);
    editor->setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *text = new QLineEdit(editor);
    text->setObjectName(QStringLiteral("NewPathEdit"));
    auto *ellipsis = new QToolButton(editor);
    ellipsis->setObjectName(QStringLiteral("NewPathBtn"));
    ellipsis->setText(QStringLiteral("…"));
    layout->addWidget(text, 1);
    layout->addWidget(ellipsis);
    // The view gives the focus to the container; the proxy passes it on, so that typing lands in
    // the line edit.
    editor->setFocusProxy(text);
    // Column 0 is Path, so the dialog opens at the folder in use even after NewPath was edited.
    // The text is copied out here because a model index is not meant to be kept until the click.
    const QString start = LocalFilePath(index.siblingAtColumn(0).data().toString());
    connect(ellipsis, &QToolButton::clicked, editor, [this, editor, text, start] {
      const QString chosen =
          QFileDialog::getExistingDirectory(editor, QStringLiteral("Mappa választás"), start,
                                            QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
      if (chosen.isEmpty())
        return;
      // The text goes in before commitData, because the view answers that signal with
      // setModelData, which reads the line edit.
      text->setText(chosen);
      // The choice is posted at once.
      emit const_cast<TNewPathDelegate *>(this)->commitData(editor);
    });
    return editor;
  }
  // The editor is a bare container without a value of its own, so this method and setModelData
  // both look up the line edit inside it.
  void setEditorData(QWidget *editor, const QModelIndex &index) const override {
    if (auto *text = editor->findChild<QLineEdit *>())
      text->setText(index.data(Qt::EditRole).toString());
  }
  void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override {
    if (auto *text = editor->findChild<QLineEdit *>())
      model->setData(index, text->text());
  }
};

} // namespace

// 'seen' holds the case-folded folders and 'folders' the first spelling met: "Kep/a.bmp" followed
// by "KEP/b.bmp" gives the single entry "Kep/".
QList<TUsedFolder> UsedPictureFolders(TDm &dm) {
  QList<TUsedFolder> folders;
  QSet<QString> seen;
  for (const TPictureObject &object : PictureObjects(dm))
    for (const QString &path : PicturePaths(object.text)) {
      const QString folder = SplitPicturePath(path).first.trimmed();
      if (folder.isEmpty() || seen.contains(FoldCase(folder)))
        continue;
      seen.insert(FoldCase(folder));
      folders.append({folder, QFileInfo(LocalFilePath(folder)).isDir()});
    }
  return folders;
}

int ReplacePictureFolder(TDm &dm, const QString &path, QString newPath) {
  // Every line begins with the empty string, so an empty path would put newPath before all of
  // them.
  if (path.isEmpty())
    return 0;
  // The old folder is cut off together with its separator, so the new one must bring its own: with
  // path "Kep/" and newPath "Uj", the line "Kep/a.bmp" becomes "Uj/a.bmp".
  if (!newPath.endsWith(QLatin1Char('/')) && !newPath.endsWith(QLatin1Char('\\')))
    newPath += QLatin1Char('/');
  int changed = 0;
  for (const TPictureObject &object : PictureObjects(dm)) {
    // Split at the line feeds alone, so that each line keeps its own ending when joined again.
    QStringList lines = object.text.split(QLatin1Char('\n'));
    bool any = false;
    for (QString &line : lines)
      if (line.startsWith(path)) {
        line = newPath + line.mid(path.size());
        any = true;
      }
    if (!any)
      continue;
    // The column name is one of the two literals from PictureObjects; the text and the ID are
    // bound as parameters.
    dm.Connection.Exec(QStringLiteral("UPDATE Controls SET ") + object.column +
                           QStringLiteral(" = ? WHERE ID = ?"),
                       {lines.join(QLatin1Char('\n')), object.id});
    ++changed;
  }
  // The SQL above goes past the dataset, so an open ControlsT is refreshed to show the new texts.
  if (changed && dm.HasDataSet(QStringLiteral("ControlsT"))) {
    TDataSet &controls = dm.DataSet(QStringLiteral("ControlsT"));
    if (controls.Active())
      controls.Refresh();
  }
  return changed;
}

TPathFind::TPathFind(TDm &dm, QWidget *parent)
    : QDialog(parent), dm(dm), pathT(std::make_unique<TMemTable>(PathTDef())) {
  setObjectName(QStringLiteral("PathFind"));
  setWindowTitle(QStringLiteral("Elérési út váltás"));
  pathT->SetName(QStringLiteral("PathT"));
  pathT->Open();
  for (const TUsedFolder &folder : UsedPictureFolders(dm)) {
    pathT->Append();
    pathT->FieldByName("Path").SetAsString(folder.Path);
    pathT->FieldByName("fExists").SetAsBoolean(folder.fExists);
    // Starting equal to Path is what lets accept recognise an untouched row and skip it.
    pathT->FieldByName("NewPath").SetAsString(folder.Path);
    pathT->Post();
  }
  pathT->First();
  auto *model = new TPathModel(pathT.get(), this);
  model->SetColumns({QStringLiteral("Path"), QStringLiteral("fExists"), QStringLiteral("NewPath")});
  PathView = new QTableView(this);
  PathView->setObjectName(QStringLiteral("PathView"));
  PathView->setModel(model);
  // Column 2 is NewPath in the SetColumns list above, and the delegate reads Path from column 0;
  // both numbers depend on that order.
  PathView->setItemDelegateForColumn(2, new TNewPathDelegate(PathView));
  PathView->setSelectionBehavior(QAbstractItemView::SelectRows);
  PathView->horizontalHeader()->setStretchLastSection(true);
  // setModel gives the view its selection model, so this connection can only be made after it.
  connect(PathView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [model](const QModelIndex &current) {
            if (current.isValid())
              model->SelectRow(current.row());
          });
  const TOkCancelButtons buttons = NewOkCancelButtons(this, QStringLiteral("Rendben"));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(PathView);
  layout->addLayout(OkCancelRow(buttons));
  resize(700, 400);
}

// Defined here because the header only declares TMemTable, and unique_ptr needs the complete type
// to delete it.
TPathFind::~TPathFind() = default;

void TPathFind::accept() {
  pathT->CheckBrowseMode();
  for (pathT->First(); !pathT->Eof(); pathT->Next()) {
    const QString path = pathT->FieldByName("Path").AsString();
    const QString newPath = pathT->FieldByName("NewPath").AsString();
    // A NewPath of "Kep" differs from the Path "Kep/", but gets its separator back in
    // ReplacePictureFolder and leaves the texts as they were.
    if (!newPath.trimmed().isEmpty() && newPath != path)
      ReplacePictureFolder(dm, path, newPath);
  }
  QDialog::accept();
}

} // namespace tarvindo
