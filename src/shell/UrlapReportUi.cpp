/*
 * Previews a stored report template and lets the user edit one. Both paths join a base name and
 * the template extension to get the file and load it when it exists. The preview then reads the
 * rows through the shared links and paints the report; the design path hands the template to the
 * editor dialog and saves what the dialog returns after OK. Load and Save report a failure as a
 * non-empty text, which goes to the message callback or, when that is not set, to a message box.
 */
#include "UrlapReportUi.h"

#include "MessageBoxes.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvindo {

TUrlapTemplateEditor::TUrlapTemplateEditor(const TUrlapTemplate &t, const QVector<QPair<QString, QString>> &offered,
                                           QWidget *parent)
    : QDialog(parent) {
  setWindowTitle(QStringLiteral("Nyomtatvány"));
  auto *layout = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  TitleEdit = new QLineEdit(t.title, this);
  HeaderEdit = new QLineEdit(t.header, this);
  FooterEdit = new QLineEdit(t.footer, this);
  OrientationCombo = new QComboBox(this);
  OrientationCombo->addItems({QStringLiteral("Álló"), QStringLiteral("Fekvő")});
  // Index 0 is portrait and 1 landscape; Template reads the same index back, so the order of the
  // two entries matters.
  OrientationCombo->setCurrentIndex(t.landscape ? 1 : 0);
  form->addRow(QStringLiteral("Cím"), TitleEdit);
  form->addRow(QStringLiteral("Fejléc"), HeaderEdit);
  form->addRow(QStringLiteral("Lábléc"), FooterEdit);
  form->addRow(QStringLiteral("Tájolás"), OrientationCombo);
  layout->addLayout(form);

  ColumnList = new QListWidget(this);
  const auto add = [this](const QString &field, const QString &title, bool shown) {
    auto *item = new QListWidgetItem(title.isEmpty() ? field : title, ColumnList);
    // The line may show a title instead of the field name, so the name travels in UserRole, where
    // Template picks it up.
    item->setData(Qt::UserRole, field);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
  };
  // The template's columns in its order, then the others the rows offer.
  for (const QString &c : t.columns)
    for (const auto &[field, title] : offered)
      if (field.compare(c, Qt::CaseInsensitive) == 0)
        add(field, title, true);
  // With A, B and C offered and the template holding "c" and "A", the list becomes C and A ticked,
  // then B unticked. A template column that is not offered gets no line.
  for (const auto &[field, title] : offered)
    if (!t.columns.contains(field, Qt::CaseInsensitive))
      add(field, title, false);
  layout->addWidget(ColumnList);
  auto *moves = new QHBoxLayout;
  auto *up = new QPushButton(QStringLiteral("Előrébb"), this);
  auto *down = new QPushButton(QStringLiteral("Hátrébb"), this);
  moves->addWidget(up);
  moves->addWidget(down);
  moves->addStretch();
  layout->addLayout(moves);
  connect(up, &QPushButton::clicked, this, [this] { MoveColumn(-1); });
  connect(down, &QPushButton::clicked, this, [this] { MoveColumn(1); });
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

void TUrlapTemplateEditor::MoveColumn(int step) {
  const int from = ColumnList->currentRow();
  const int to = from + step;
  // Without a current row 'from' is -1 and a step of +1 would give row 0, so 'from' needs its own
  // test.
  if (from < 0 || to < 0 || to >= ColumnList->count())
    return;
  // takeItem hands the item over without deleting it and closes the gap, so 'to' fits both
  // directions: B of A, B, C moved down leaves A, C and goes in at 2, giving A, C, B.
  QListWidgetItem *item = ColumnList->takeItem(from);
  ColumnList->insertItem(to, item);
  ColumnList->setCurrentRow(to);
}

TUrlapTemplate TUrlapTemplateEditor::Template() const {
  TUrlapTemplate t;
  t.title = TitleEdit->text();
  t.header = HeaderEdit->text();
  t.footer = FooterEdit->text();
  t.landscape = OrientationCombo->currentIndex() == 1;
  // List order becomes column order, and the names are spelled as the data rows offer them.
  for (int i = 0; i < ColumnList->count(); ++i)
    if (ColumnList->item(i)->checkState() == Qt::Checked)
      t.columns << ColumnList->item(i)->data(Qt::UserRole).toString();
  return t;
}

bool TUrlapReports::FreeRep(const QString &base) {
  const QString file = base + QLatin1String(TUrlapTemplate::Extension);
  if (!QFile::exists(file))
    return false;
  TUrlapTemplate t;
  if (const QString bad = t.Load(file); !bad.isEmpty()) {
    ShowMessage ? ShowMessage(bad) : ShowMessageBox(bad);
    // The file exists, so the answer stays true even though nothing is previewed.
    return true;
  }
  const TUrlapReport report(t, TUrlapReportData::Read(t, links));
  QPrinter printer(QPrinter::HighResolution);
  // The painter refers to the local report, so it may be called repeatedly but only until FreeRep
  // returns.
  const auto paint = [&report](QPrinter *p) { report.Print(*p); };
  if (PrintPreview) {
    PrintPreview(printer, paint);
  } else {
    QPrintPreviewDialog preview(&printer, parent);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, paint);
    preview.exec();
  }
  return true;
}

void TUrlapReports::DesignReport(const QString &base) {
  const QString file = base + QLatin1String(TUrlapTemplate::Extension);
  TUrlapTemplate t = TUrlapTemplate::Default(links);
  if (QFile::exists(file))
    if (const QString bad = t.Load(file); !bad.isEmpty()) {
      // A file that cannot be read is not overwritten unseen: the editor starts from every column.
      ShowMessage ? ShowMessage(bad) : ShowMessageBox(bad);
      // Whatever the failed Load left in the template is dropped.
      t = TUrlapTemplate::Default(links);
    }
  TUrlapTemplateEditor editor(t, links.table.aliases, parent);
  const bool ok = RunEditor ? RunEditor(editor) : editor.exec() == QDialog::Accepted;
  if (!ok)
    return;
  if (const QString failed = editor.Template().Save(file); !failed.isEmpty())
    ShowMessage ? ShowMessage(failed) : ShowMessageBox(failed);
}

} // namespace tarvindo
