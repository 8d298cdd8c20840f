#include "InfoForm.h"

#include "HelpServices.h"

#include "ErrorLog.h"
#include "ProgramDir.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSaveFile>
#include <QTextEdit>
#include <QVBoxLayout>

namespace tarvindo {

TInfoForm::TInfoForm(int id, const QString &title, const QString &caption, bool readOnly, QWidget *parent)
    : QDialog(parent), ID(id) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(title);
  SetHelpKeyword(this, QStringLiteral("információsablak"));
  Inf = new QTextEdit(this);
  Inf->setReadOnly(true);
  EditBtn = new QPushButton(QStringLiteral("Javít"), this);
  EditBtn->setVisible(!readOnly);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Inf);
  layout->addWidget(EditBtn);
  connect(EditBtn, &QPushButton::clicked, this, &TInfoForm::EditBtnClick);
  resize(480, 360);

  QString path = QString(caption).replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (!path.isEmpty() && QFileInfo(path).isRelative())
    path = ProgramDir() + QLatin1Char('/') + path;
  QFile file(path);
  if (!caption.isEmpty() && QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly)) {
    FileName = path;
    Inf->setHtml(QString::fromUtf8(file.readAll()));
  } else {
    Inf->setPlainText(caption);
  }
}

void TInfoForm::EditBtnClick() {
  if (Inf->isReadOnly()) {
    Inf->setReadOnly(false);
    EditBtn->setText(QStringLiteral("Mentés"));
    return;
  }
  if (!FileName.isEmpty()) {
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(Inf->toHtml().toUtf8()) < 0 || !file.commit()) {
      ErrorChannel().WErrorInfo(QStringLiteral("Az információ nem menthető: ") + FileName +
                                QStringLiteral(" ") + file.errorString());
      return;
    }
  }
  Inf->setReadOnly(true);
  EditBtn->setText(QStringLiteral("Javít"));
}

} // namespace tarvindo
