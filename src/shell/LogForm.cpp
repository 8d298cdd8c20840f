#include "LogForm.h"

#include "HelpServices.h"

#include "FormPlacement.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

const QString kPlacement = QStringLiteral("LogForm");

// A line longer than this is broken into pieces of it: the box lays out only the lines in view,
// and one line of a megabyte would take it many seconds.
constexpr qsizetype kLineLength = 1000;

QString ShortLines(const QString &text) {
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  lines.replace(u'\r', u'\n');
  QString out;
  out.reserve(lines.size() + lines.size() / kLineLength);
  qsizetype run = 0;
  for (const QChar c : std::as_const(lines)) {
    if (c == u'\n') {
      run = 0;
    } else if (run == kLineLength && !c.isLowSurrogate()) {
      out += u'\n';
      run = 0;
    }
    out += c;
    if (c != u'\n')
      ++run;
  }
  return out;
}

} // namespace

TLogForm::TLogForm(const QList<TWErrorRow> &rows, const QString &lastText, QWidget *parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("LogForm"));
  setWindowTitle(QStringLiteral("Hiba üzenetek"));
  SetHelpKeyword(this, QStringLiteral("hibaüzenetek"));
  Pages = new QTabWidget(this);
  Pages->setObjectName(QStringLiteral("Pages"));

  auto *errors = new QWidget(Pages);
  errors->setObjectName(QStringLiteral("ErrorsTab"));
  ErrorGrid = new QTableWidget(int(rows.size()), 2, errors);
  ErrorGrid->setObjectName(QStringLiteral("ErrorGrid"));
  ErrorGrid->setHorizontalHeaderLabels({QStringLiteral("Idő"), QStringLiteral("Hiba")});
  ErrorGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ErrorGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  ErrorGrid->setWordWrap(true);
  ErrorGrid->horizontalHeader()->setStretchLastSection(true);
  for (int r = 0; r < rows.size(); ++r) {
    ErrorGrid->setItem(r, 0,
                       new QTableWidgetItem(rows[r].Ido.toString(QStringLiteral("yyyy.MM.dd. HH:mm:ss"))));
    ErrorGrid->setItem(r, 1, new QTableWidgetItem(rows[r].ErrorStr));
  }
  ErrorGrid->resizeColumnToContents(0);
  ErrorGrid->resizeRowsToContents();
  ErrorText = new QPlainTextEdit(errors);
  ErrorText->setObjectName(QStringLiteral("ErrorText"));
  ErrorText->setReadOnly(true);
  ErrorText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  ErrorText->setPlainText(ShortLines(lastText));
  auto *errorsLayout = new QVBoxLayout(errors);
  errorsLayout->addWidget(ErrorGrid, 2);
  errorsLayout->addWidget(ErrorText, 1);
  Pages->addTab(errors, QStringLiteral("Aktuális hibák"));

  LogMemo = new QPlainTextEdit(Pages);
  LogMemo->setObjectName(QStringLiteral("LogMemo"));
  LogMemo->setReadOnly(true);
  LogMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  LogMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  LogMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Pages->addTab(LogMemo, QStringLiteral("Log.txt"));

  OkBtn = new QPushButton(QStringLiteral("OKÉ"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OkBtn);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(Pages, 1);
  layout->addLayout(buttons);
  resize(640, 420);
  TFormPlacement(kPlacement, false).Restore(this);
}

void TLogForm::LoadLog() {
  const QString path = TErrorChannel::LogFileName(ErrorChannel().Now());
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    LogMemo->clear();
    ErrorChannel().WErrorInfo(QStringLiteral("A log fájl nem olvasható: ") + path + QStringLiteral(" ") +
                              file.errorString());
    return;
  }
  LogMemo->setPlainText(QString::fromUtf8(file.readAll()));
  LogMemo->moveCursor(QTextCursor::End);
  LogMemo->verticalScrollBar()->setValue(LogMemo->verticalScrollBar()->maximum());
}

void TLogForm::done(int result) {
  TFormPlacement(kPlacement, false).Save(this);
  QDialog::done(result);
}

void TLogForm::showEvent(QShowEvent *e) {
  logPending = true;
  QDialog::showEvent(e);
}

bool TLogForm::event(QEvent *e) {
  if (e->type() == QEvent::WindowActivate && logPending) {
    logPending = false;
    LoadLog();
  }
  return QDialog::event(e);
}

} // namespace tarvindo
