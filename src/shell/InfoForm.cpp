#include "InfoForm.h"

#include "HelpServices.h"

#include "DataSet.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "FormPlacement.h"
#include "ProgramDir.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSaveFile>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

const QString kPlacement = QStringLiteral("InfoForm");
// The background of the text while it is editable ("money green").
const QColor kEditingColor(192, 220, 192);

} // namespace

QString InfoFileOf(const QString &caption) {
  if (caption.trimmed().isEmpty())
    return QString();
  QString path = QString(caption).replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (QFileInfo(path).isRelative())
    path = ProgramDir() + QLatin1Char('/') + path;
  return QFileInfo(path).isFile() ? path : QString();
}

TInfoForm::TInfoForm(int id, const QString &title, const QString &caption, bool readOnly, TDataSet *controls,
                     QWidget *parent)
    : QDialog(parent), ID(id), controls(controls) {
  setObjectName(QStringLiteral("InfoForm"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowTitle(title.isEmpty() ? QStringLiteral("Információs ablak") : title);
  SetHelpKeyword(this, QStringLiteral("információsablak"));
  Inf = new QTextEdit(this);
  Inf->setObjectName(QStringLiteral("Inf"));
  Inf->setReadOnly(true);
  EditBtn = new QPushButton(QStringLiteral("Szerkeszt"), this);
  EditBtn->setObjectName(QStringLiteral("EditBtn"));
  EditBtn->setCheckable(true);
  EditBtn->setVisible(!readOnly);
  cyBitBtn1 = new QPushButton(QStringLiteral("OKÉ"), this);
  cyBitBtn1->setObjectName(QStringLiteral("cyBitBtn1"));
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(EditBtn);
  buttons->addStretch(1);
  buttons->addWidget(cyBitBtn1);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Inf, 1);
  layout->addLayout(buttons);
  resize(480, 360);
  TFormPlacement(kPlacement, false).Restore(this);

  const QString path = InfoFileOf(caption);
  QFile file(path);
  if (!path.isEmpty() && file.open(QIODevice::ReadOnly))
    Inf->setHtml(QString::fromUtf8(file.readAll()));
  else
    Inf->setPlainText(caption);
  Inf->setAlignment(Qt::AlignHCenter);
  EditBtnClick(false);
  connect(Inf->document(), &QTextDocument::contentsChanged, this, [this] { Modify = true; });
  connect(EditBtn, &QPushButton::toggled, this, &TInfoForm::EditBtnClick);
  connect(cyBitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

void TInfoForm::EditBtnClick(bool down) {
  Inf->setReadOnly(!down);
  QPalette pal = Inf->palette();
  pal.setColor(QPalette::Base, down ? kEditingColor : palette().color(QPalette::Window));
  Inf->setPalette(pal);
}

bool TInfoForm::event(QEvent *e) {
  if (e->type() == QEvent::WindowDeactivate && isVisible() && !closing)
    reject();
  return QDialog::event(e);
}

void TInfoForm::done(int result) {
  // Hiding the window deactivates it, which would close it a second time.
  if (closing)
    return;
  closing = true;
  if (result == QDialog::Accepted && Modify)
    Save();
  TFormPlacement(kPlacement, false).Save(this);
  QDialog::done(result);
}

void TInfoForm::Save() {
  try {
    if (!controls)
      throw EDatabaseError(QStringLiteral("nincs objektum tábla"));
    if (!controls->Active())
      controls->Open();
    if (!controls->Locate(QStringLiteral("ID"), ID))
      throw EDatabaseError(QStringLiteral("nincs %1 azonosítójú objektum").arg(ID));
    const QString path = InfoFileOf(controls->FieldByName("Caption").AsString());
    if (!path.isEmpty()) {
      QSaveFile file(path);
      if (!file.open(QIODevice::WriteOnly) || file.write(Inf->toHtml().toUtf8()) < 0 || !file.commit())
        throw EDatabaseError(path + QStringLiteral(" ") + file.errorString());
      return;
    }
    controls->Edit();
    try {
      controls->FieldByName("Caption").SetAsString(Inf->toPlainText());
      controls->Post();
    } catch (...) {
      controls->Cancel();
      throw;
    }
  } catch (...) {
    ErrorChannel().WErrorInfo(QStringLiteral("Az információ nem menthető: ") + CurrentExceptionText());
  }
}

} // namespace tarvindo
