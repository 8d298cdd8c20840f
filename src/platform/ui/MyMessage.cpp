#include "MyMessage.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace tarvindo {

namespace {

QPointer<TMyMessageForm> shownForm;

std::function<void()> &HelpHook() {
  static std::function<void()> hook;
  return hook;
}

} // namespace

TMyMessageForm::TMyMessageForm() : QDialog(nullptr) {
  setWindowTitle(QStringLiteral("Üzenet"));
  // Above every other window, as the program's message boxes: the always-on-top windows must
  // not hide a window the program waits for.
  setWindowFlag(Qt::WindowStaysOnTopHint);
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(13);
  setFont(font);
  cxLabel1 = new QLabel(this);
  cxLabel1->setObjectName(QStringLiteral("cxLabel1"));
  cxLabel1->setAlignment(Qt::AlignCenter);
  cxLabel1->setWordWrap(true);
  // Texts name project expressions and variables: shown as they stand, never as markup.
  cxLabel1->setTextFormat(Qt::PlainText);
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(38);
  BitBtn1 = new QPushButton(QStringLiteral("OK"), Panel1);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setGeometry(152, 6, 75, 25);
  BitBtn1->setDefault(true);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(cxLabel1, 1);
  layout->addWidget(Panel1);
  setFixedSize(382, 158);
  Timer1 = new QTimer(this);
  Timer1->setInterval(5000);
  connect(Timer1, &QTimer::timeout, this, &QDialog::accept);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  FormHelp = HelpHook();
}

void SetMyMessageHelp(std::function<void()> help) {
  HelpHook() = std::move(help);
}

void TMyMessageForm::keyPressEvent(QKeyEvent *e) {
  if (e->key() == Qt::Key_F1) {
    if (FormHelp)
      FormHelp();
    return;
  }
  QDialog::keyPressEvent(e);
}

void TMyMessageForm::SetText(const QString &text) {
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  cxLabel1->setText(lines);
}

void TMyMessageForm::Place(int left, int top) {
  const QScreen *screen = QGuiApplication::screenAt(QPoint(left, top));
  if (!screen)
    screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QRect s = screen->geometry();
    const QSize size = frameGeometry().size();
    if (left + size.width() > s.x() + s.width())
      left = s.x() + s.width() - size.width();
    if (top + size.height() > s.y() + s.height())
      top = s.y() + s.height() - size.height();
  }
  move(left, top);
}

bool TMyMessageForm::event(QEvent *e) {
  // Running from the first activation on: a later activation does not give it 5 seconds more.
  if (e->type() == QEvent::WindowActivate && !Timer1->isActive())
    Timer1->start();
  return QDialog::event(e);
}

void ShowMyMessage(int left, int top, const QString &text) {
  TMyMessageForm form;
  form.Place(left, top);
  form.SetText(text);
  // A message shown from within another's modal loop hands the reference back when it closes.
  const QPointer<TMyMessageForm> outer = shownForm;
  shownForm = &form;
  form.exec();
  shownForm = outer;
}

TMyMessageForm *MyMessageForm() {
  return shownForm;
}

} // namespace tarvindo
