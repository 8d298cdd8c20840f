/*
 * An on-screen pad for entering one number and writing it to a variable. The text of Tomeg is the
 * value itself: buttons edit it through SetValue, and Number turns it into a double when it is
 * needed. The limits are likewise read from the texts of Maximum and Minimum, where an empty one
 * means no limit. MarkLimits shows a breach in red while editing, and OkBtnClick refuses it. VarID
 * and the limits have to be set before the value is confirmed.
 */
#include "KeyPad.h"

#include "ErrorLog.h"
#include "MessageBoxes.h"
#include "Screens.h"
#include "ValueEntry.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tarvindo {

namespace {

// Counts characters, not digits: "-123.45" is already full.
constexpr int kMaxLength = 7;

// The number of a limit or value text ("." as the point); nothing for an empty text or no number.
std::optional<double> Number(const QString &text) {
  bool ok = false;
  const double v = text.toDouble(&ok);
  return ok ? std::optional<double>(v) : std::nullopt;
}

// "12.50" gives 5 - 2 - 1 = 2; "12" and "12." both give 0.
int DecimalsOf(const QString &text) {
  const qsizetype point = text.indexOf(QLatin1Char('.'));
  return point < 0 ? 0 : int(text.size() - point - 1);
}

// The normal colour comes from the application's palette, since the edit's own may already be red.
void SetRed(QLineEdit *edit, bool red) {
  QPalette p = edit->palette();
  p.setColor(QPalette::Base, red ? QColor(Qt::red) : QApplication::palette().color(QPalette::Base));
  edit->setPalette(p);
}

QPushButton *Button(QWidget *parent, const char *name, const QString &caption) {
  auto *b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  // A clicked button must not take the keyboard focus from Tomeg, so that typing can go on there.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

} // namespace

TKeyPad::TKeyPad(TScreens &screens)
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), Beep([] { QApplication::beep(); }),
      screens(&screens) {
  // Closing the pad also destroys it; a pointer kept elsewhere does not survive that.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Érték megadás"));
  Szamjegy1 = Button(this, "Szamjegy1", QStringLiteral("1"));
  SpeedButton2 = Button(this, "SpeedButton2", QStringLiteral("2"));
  SpeedButton3 = Button(this, "SpeedButton3", QStringLiteral("3"));
  SpeedButton4 = Button(this, "SpeedButton4", QStringLiteral("4"));
  SpeedButton5 = Button(this, "SpeedButton5", QStringLiteral("5"));
  SpeedButton6 = Button(this, "SpeedButton6", QStringLiteral("6"));
  SpeedButton7 = Button(this, "SpeedButton7", QStringLiteral("7"));
  SpeedButton8 = Button(this, "SpeedButton8", QStringLiteral("8"));
  SpeedButton9 = Button(this, "SpeedButton9", QStringLiteral("9"));
  ClearBtn = Button(this, "ClearBtn", QStringLiteral("C"));
  SpeedButton11 = Button(this, "SpeedButton11", QStringLiteral("0"));
  BackBtn = Button(this, "BackBtn", QStringLiteral("."));
  OkBtn = Button(this, "OkBtn", QStringLiteral("Oké"));
  DecButton = Button(this, "DecButton", QStringLiteral("-1"));
  IncButton = Button(this, "IncButton", QStringLiteral("+1"));
  DecTenButton = Button(this, "DecTenButton", QStringLiteral("-10"));
  IncTenButton = Button(this, "IncTenButton", QStringLiteral("+10"));
  RxSpeedButton2 = Button(this, "RxSpeedButton2", QStringLiteral("-100"));
  RxSpeedButton1 = Button(this, "RxSpeedButton1", QStringLiteral("+100"));
  RxSpeedButton3 = Button(this, "RxSpeedButton3", QStringLiteral("±"));
  Maximum = new QLineEdit(this);
  Minimum = new QLineEdit(this);
  Tomeg = new QLineEdit(this);
  Maximum->setObjectName(QStringLiteral("Maximum"));
  Minimum->setObjectName(QStringLiteral("Minimum"));
  Tomeg->setObjectName(QStringLiteral("Tomeg"));
  for (QLineEdit *e : {Maximum, Minimum}) {
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
  }
  for (QLineEdit *e : {Maximum, Minimum, Tomeg})
    e->setAlignment(Qt::AlignRight);
  Tomeg->setMaxLength(kMaxLength);
  Info = new QLabel(this);
  Info->setWordWrap(true);

  auto *grid = new QGridLayout(this);
  grid->addWidget(Info, 0, 0, 1, 4);
  grid->addWidget(new QLabel(QStringLiteral("Maximum:"), this), 1, 0, 1, 2);
  grid->addWidget(Maximum, 1, 2, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Minimum:"), this), 2, 0, 1, 2);
  grid->addWidget(Minimum, 2, 2, 1, 2);
  grid->addWidget(Tomeg, 3, 0, 1, 4);
  // Indexed by digit, hence 0 first: the loops below use the index both as grid position and as
  // the character typed.
  QPushButton *digits[] = {SpeedButton11, Szamjegy1,    SpeedButton2, SpeedButton3, SpeedButton4,
                           SpeedButton5,  SpeedButton6, SpeedButton7, SpeedButton8, SpeedButton9};
  // Puts 7 8 9 on top as on a numeric keypad: 9 lands in row 4, column 2; 5 in row 4 + 4 / 3 = 5,
  // column 1; 1 in row 6, column 0.
  for (int d = 1; d <= 9; ++d)
    grid->addWidget(digits[d], 4 + (9 - d) / 3, (d - 1) % 3);
  grid->addWidget(SpeedButton11, 7, 0);
  grid->addWidget(BackBtn, 7, 1);
  grid->addWidget(RxSpeedButton3, 7, 2);
  grid->addWidget(RxSpeedButton1, 4, 3);
  grid->addWidget(IncTenButton, 5, 3);
  grid->addWidget(IncButton, 6, 3);
  grid->addWidget(DecButton, 7, 3);
  grid->addWidget(DecTenButton, 8, 3);
  grid->addWidget(RxSpeedButton2, 9, 3);
  grid->addWidget(ClearBtn, 8, 0);
  grid->addWidget(OkBtn, 8, 1, 2, 2);
  setFixedSize(220, 330);

  for (int d = 0; d <= 9; ++d)
    connect(digits[d], &QPushButton::clicked, this, [this, d] { DigitClick(QChar('0' + d)); });
  connect(BackBtn, &QPushButton::clicked, this, &TKeyPad::PointClick);
  connect(ClearBtn, &QPushButton::clicked, this, &TKeyPad::ClearClick);
  connect(RxSpeedButton3, &QPushButton::clicked, this, &TKeyPad::SignClick);
  connect(OkBtn, &QPushButton::clicked, this, &TKeyPad::OkBtnClick);
  const std::pair<QPushButton *, int> steps[] = {{DecButton, -1},        {IncButton, 1},
                                                 {DecTenButton, -10},    {IncTenButton, 10},
                                                 {RxSpeedButton2, -100}, {RxSpeedButton1, 100}};
  for (const auto &[button, n] : steps) {
    // Held down, a step repeats: first after 250 ms, then every 50 ms.
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(250);
    button->setAutoRepeatInterval(50);
    // Auto-repeat emits clicked again and again, so a held button runs Step each time. The step is
    // copied by an init-capture because a structured binding cannot be captured by its plain name
    // in C++17.
    connect(button, &QPushButton::clicked, this, [this, n = n] { Step(n); });
  }
}

void TKeyPad::SetValue(const QString &text) {
  // Typing stops at 7 characters, but a value given or stepped to may be longer: the edit must
  // not cut it, or "Oké" would write another number than the one shown.
  Tomeg->setMaxLength(std::max(kMaxLength, int(text.size())));
  Tomeg->setText(text);
}

void TKeyPad::DigitClick(QChar digit) {
  // Removes the selection if there is one. After Step has selected the whole text, the next digit
  // therefore starts a new number; with the cursor at the end nothing is removed.
  Tomeg->del();
  QString text = Tomeg->text();
  // Drops leading zeros, so "0" and then 5 shows "5". From "0." a 5 gives ".5", which still reads
  // as 0.5.
  while (text.startsWith(QLatin1Char('0')))
    text.remove(0, 1);
  // A full text shifts left with a beep: "1234567" and then 8 becomes "2345678".
  if (text.size() >= kMaxLength) {
    text.remove(0, 1);
    if (Beep)
      Beep();
  }
  SetValue(text + digit);
  Tomeg->end(false);
  MarkLimits();
}

void TKeyPad::PointClick() {
  Tomeg->del();
  QString text = Tomeg->text();
  // A point typed first becomes "0.".
  if (text.isEmpty())
    text = QStringLiteral("0");
  SetValue(text + QLatin1Char('.'));
  Tomeg->end(false);
}

void TKeyPad::ClearClick() {
  Tomeg->clear();
}

// Works on the text, not on the number, so the decimals stay as typed: "1.50" becomes "-1.50" and
// back.
void TKeyPad::SignClick() {
  QString text = Tomeg->text();
  if (const qsizetype minus = text.indexOf(QLatin1Char('-')); minus >= 0)
    text.remove(minus, 1);
  else
    text.prepend(QLatin1Char('-'));
  SetValue(text);
}

// Does nothing when the text is not a number, an empty text included.
void TKeyPad::Step(int steps) {
  const QString text = Tomeg->text();
  const std::optional<double> value = Number(text);
  if (!value)
    return;
  const int decimals = DecimalsOf(text);
  // A step counts in units of the last decimal shown: +10 turns "2.50" into 2.50 + 10 * 0.01 =
  // 2.60, but "2" into 12.
  double next = *value + steps * std::pow(10.0, -decimals);
  // Checks just the limit that lies in the direction of the step: with a maximum of 100, +10 from
  // 98 stops at 100, while -1 from 150 gives 149 and does not jump to 100.
  if (steps < 0) {
    if (const std::optional<double> min = Number(Minimum->text()); min && next < *min)
      next = *min;
  } else if (const std::optional<double> max = Number(Maximum->text()); max && next > *max) {
    next = *max;
  }
  SetValue(QString::number(next, 'f', decimals));
  // Selected so that the next digit replaces the stepped value.
  Tomeg->selectAll();
  MarkLimits();
}

// A limit is marked only when both it and the value are numbers; a value equal to a limit is
// within it.
void TKeyPad::MarkLimits() {
  const std::optional<double> value = Number(Tomeg->text());
  const std::optional<double> max = Number(Maximum->text());
  const std::optional<double> min = Number(Minimum->text());
  SetRed(Maximum, value && max && *value > *max);
  SetRed(Minimum, value && min && *value < *min);
}

void TKeyPad::OkBtnClick() {
  // Without the screens there is nothing to write the value through.
  if (!screens) {
    close();
    return;
  }
  TRuntimeContext &runtime = screens->Context().Runtime;
  const QString text = Tomeg->text();
  const std::optional<double> value = Number(text);
  // A text that is no number is reported and closes the pad, whereas a breached limit below keeps
  // it open for correction.
  if (!value) {
    runtime.Errors.WErrorInfo(QStringLiteral("'%1' nem érvényes szám.").arg(text));
    close();
    return;
  }
  // Compared afresh here, because text typed straight into Tomeg does not pass through DigitClick.
  if (const std::optional<double> max = Number(Maximum->text()); max && *value > *max) {
    ShowMessageBox(QStringLiteral("A maximum értéknél nagyobb értéket adott meg."));
    return;
  }
  if (const std::optional<double> min = Number(Minimum->text()); min && *value < *min) {
    ShowMessageBox(QStringLiteral("A minimum értéknél kisebb értéket adott meg."));
    return;
  }
  WriteEnteredValue(*screens, VarID, *value);
  close();
}

void TKeyPad::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  Tomeg->setFocus();
  const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen)
    return;
  const QRect s = screen->geometry();
  QPoint at = pos();
  // On a screen 1080 high, a pad 330 high at y = 900 would end at 1230, so it moves up to 750 and
  // 150 to the right. The width check has to follow, as this shift can push the pad over the right
  // edge.
  if (at.y() + height() > s.height()) {
    at.setY(s.height() - height());
    at.setX(at.x() + 150);
  }
  // On a screen 1920 wide, a pad 220 wide at x = 1800 goes to 1920 - 440 = 1480, one pad's width
  // clear of the edge.
  if (at.x() + width() > s.width())
    at.setX(s.width() - 2 * width());
  // Last, because the moves above can go negative on a small screen: a width of 400 gives -40,
  // which becomes 0.
  at.setX(std::max(at.x(), 0));
  at.setY(std::max(at.y(), 0));
  move(at);
}

void TKeyPad::keyPressEvent(QKeyEvent *event) {
  // F1 is consumed here for the help topic; other keys, and F1 without the screens, go on to
  // QWidget.
  if (event->key() == Qt::Key_F1 && screens) {
    screens->Host().HH(QStringLiteral("változóértékmegadás"));
    return;
  }
  QWidget::keyPressEvent(event);
}

} // namespace tarvindo
