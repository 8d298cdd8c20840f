#include "MonitorPage.h"

#include "Dm.h"
#include "ExceptionText.h"
#include "MessageBoxes.h"
#include "Messages.h"
#include "RecordEditing.h"
#include "SavedVarChooser.h"
#include "SettingsGrid.h"
#include "StartUp.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

namespace tarvindo {

namespace {

QPushButton *Button(QWidget *parent, const char *name, const QString &caption, QHBoxLayout *row,
                    std::function<void()> action) {
  auto *b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  QObject::connect(b, &QPushButton::clicked, parent, std::move(action));
  row->addWidget(b);
  return b;
}

} // namespace

QWidget *TFolderDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                       const QModelIndex &) const {
  auto *editor = new QWidget(parent);
  editor->setAutoFillBackground(true);
  auto *text = new QLineEdit(editor);
  text->setObjectName(QStringLiteral("FolderEdit"));
  auto *browse = new QToolButton(editor);
  browse->setObjectName(QStringLiteral("FolderBtn"));
  browse->setText(QStringLiteral("…"));
  auto *layout = new QHBoxLayout(editor);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(text, 1);
  layout->addWidget(browse);
  editor->setFocusProxy(text);
  connect(browse, &QToolButton::clicked, editor, [this, editor, text] {
    const QString folder = ChooseFolder ? ChooseFolder(editor, text->text())
                                        : QFileDialog::getExistingDirectory(editor, QString(), text->text());
    if (folder.isEmpty())
      return;
    text->setText(folder);
    auto *self = const_cast<TFolderDelegate *>(this);
    emit self->commitData(editor);
    emit self->closeEditor(editor);
  });
  return editor;
}

void TFolderDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
  editor->findChild<QLineEdit *>(QStringLiteral("FolderEdit"))->setText(index.data(Qt::EditRole).toString());
}

void TFolderDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                   const QModelIndex &index) const {
  model->setData(index, editor->findChild<QLineEdit *>(QStringLiteral("FolderEdit"))->text(), Qt::EditRole);
}

TMonitorPage::TMonitorPage(TDm &dm, IRecordEditor &editor, ISavedVarChooser &chooser, QObject *messageTarget,
                           std::function<QString()> saveMonitorCSV, QWidget *parent)
    : QScrollArea(parent), dm(dm), editor(editor), chooser(chooser), messageTarget(messageTarget),
      saveMonitorCSV(std::move(saveMonitorCSV)) {
  setObjectName(QStringLiteral("MonitorPage"));
  OpenFile = [](const QString &file) {
    return ShellExec(QStringLiteral("open"), file, {}, QString(), SW_SHOWNORMAL);
  };
  auto *content = new QWidget(this);
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);

  auto *monitors = new TSettingsGridModel(&dm.DataSet(QStringLiteral("MonitorT")), this);
  monitors->SetColumns({QStringLiteral("MonitorName"), QStringLiteral("Mappa"), QStringLiteral("Intervall"),
                        QStringLiteral("Formatum")});
  monitors->SetEditable({QStringLiteral("Mappa")});
  monitors->SetDisplayLookup(QStringLiteral("Intervall"), &dm.DataSet(QStringLiteral("UrlapIntervallT")),
                             QStringLiteral("ID"), QStringLiteral("UrlapIntervall"));
  monitors->SetDisplayLookup(QStringLiteral("Formatum"), &dm.DataSet(QStringLiteral("MonitorFormatT")),
                             QStringLiteral("ID"), QStringLiteral("DocFormat"));
  MonitorView = NewSettingsGrid(content, "MonitorView", monitors);
  MappaDelegate = new TFolderDelegate(MonitorView);
  MonitorView->setItemDelegateForColumn(1, MappaDelegate);

  auto *lines = new TSettingsGridModel(&dm.DataSet(QStringLiteral("MonitorLineT")), this);
  lines->SetColumns({QStringLiteral("Blokk"), QStringLiteral("ValueName")});
  MonitorLineView = NewSettingsGrid(content, "MonitorLineView", lines);
  MonitorLineView->setSelectionMode(QAbstractItemView::ExtendedSelection);

  auto *monitorButtons = new QHBoxLayout;
  Button(content, "NewMonitorBtn", QStringLiteral("Új Monitor csoport"), monitorButtons,
         [this] { NewMonitorBtnClick(); });
  Button(content, "EditMonitorBtn", QStringLiteral("Javít"), monitorButtons,
         [this] { EditMonitorBtnClick(); });
  Button(content, "DelMonitorBtn", QStringLiteral("Töröl"), monitorButtons, [this] { DelMonitorBtnClick(); });
  Button(content, "TestMonitorBtn", QStringLiteral("Teszt fájl"), monitorButtons,
         [this] { TestMonitorBtnClick(); });
  monitorButtons->addStretch(1);
  auto *lineButtons = new QHBoxLayout;
  Button(content, "UjMonitorLineBtn", QStringLiteral("Változó hozzáadás"), lineButtons,
         [this] { UjMonitorLineBtnClick(); });
  Button(content, "DelMonitorLineBtn", QStringLiteral("Töröl"), lineButtons,
         [this] { DelMonitorLineBtnClick(); });
  lineButtons->addStretch(1);

  auto *layout = new QGridLayout(content);
  layout->addWidget(new QLabel(QStringLiteral("Adat monitorok"), content), 0, 0);
  layout->addWidget(MonitorView, 1, 0);
  layout->addLayout(monitorButtons, 2, 0);
  layout->addWidget(new QLabel(QStringLiteral("A monitor változói"), content), 0, 1);
  layout->addWidget(MonitorLineView, 1, 1);
  layout->addLayout(lineButtons, 2, 1);
  layout->setColumnStretch(0, 3);
  layout->setColumnStretch(1, 2);
  setWidget(content);
}

void TMonitorPage::EnterDesign() {
  postMessage(messageTarget, WM_EnterDesign);
}

void TMonitorPage::NewMonitorBtnClick() {
  EnterDesign();
  Guarded([this] { editor.TorzsNewRecord(dm.DataSet(QStringLiteral("MonitorT"))); });
}

void TMonitorPage::EditMonitorBtnClick() {
  EnterDesign();
  Guarded([this] {
    TDataSet &t = dm.DataSet(QStringLiteral("MonitorT"));
    if (!t.IsEmpty())
      editor.TorzsModRecord(t);
  });
}

void TMonitorPage::DelMonitorBtnClick() {
  EnterDesign();
  Guarded([this] {
    TDataSet &t = dm.DataSet(QStringLiteral("MonitorT"));
    if (!t.IsEmpty())
      editor.TorzsDelRecord(t);
  });
}

void TMonitorPage::UjMonitorLineBtnClick() {
  EnterDesign();
  Guarded([this] {
    TDataSet &monitor = dm.DataSet(QStringLiteral("MonitorT"));
    // A line belongs to a monitor: without one there is nothing to add to.
    if (monitor.IsEmpty())
      return;
    const std::optional<QList<int>> chosen = chooser.ChooseSavedVars(dm, this);
    if (!chosen)
      return;
    const int monitorId = monitor.FieldByName("ID").AsInteger();
    TDataSet &lines = dm.DataSet(QStringLiteral("MonitorLineT"));
    for (int id : *chosen) {
      lines.Append();
      lines.FieldByName("MonitorID").SetAsInteger(monitorId);
      lines.FieldByName("ValueID").SetAsInteger(id);
      lines.Post();
    }
  });
}

void TMonitorPage::DelMonitorLineBtnClick() {
  EnterDesign();
  Guarded([this] {
    QModelIndexList rows = MonitorLineView->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    auto *model = static_cast<TSettingsGridModel *>(MonitorLineView->model());
    TDataSet &lines = dm.DataSet(QStringLiteral("MonitorLineT"));
    // The IDs first: each delete changes the rows of the grid.
    QList<QVariant> ids;
    for (const QModelIndex &row : rows) {
      model->SelectRow(row.row());
      ids << lines.FieldByName("ID").AsVariant();
    }
    for (auto it = ids.crbegin(); it != ids.crend(); ++it)
      if (lines.Locate(QStringLiteral("ID"), *it))
        lines.Delete();
  });
}

void TMonitorPage::TestMonitorBtnClick() {
  Guarded([this] {
    if (dm.DataSet(QStringLiteral("MonitorT")).IsEmpty())
      return;
    const QString file = saveMonitorCSV();
    if (!OpenFile(file))
      ShowMessageBox(QStringLiteral("A fájl nem nyitható meg: ") + file);
  });
}

} // namespace tarvindo
