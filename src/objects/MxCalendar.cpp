/*
 * Draws a month calendar out of small panels and turns mouse input on them into a current date and
 * a selected range. Setters store a value and, where the whole view depends on it, call Refresh,
 * which rebuilds geometry, captions, day cells, week numbers, cursors and date label in a fixed
 * order. A press on a day cell travels the other way: the cell's month tag and caption give a
 * date, which becomes an end of the selection and leads to the next refresh. The message and hint
 * texts report their changes through a callback that also ends in Refresh. Refreshes are held back
 * by a loading flag until the constructor has created all the children.
 */
#include "MxCalendar.h"

#include "DisplayFormat.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <exception>

namespace tarvindo {

namespace {

constexpr TColor clBtnHighlight = 0xFF000014;
constexpr TColor clBtnShadow = 0xFF000010;
constexpr int kBarHeight = 26;
constexpr int kSmallButton = 23;
constexpr int kTodayButtonWidth = 46;
// The lowered outer bevel and the border width of one pixel each.
constexpr int kInset = 2;
// A coordinate left of or above the parent, which clips the child placed there.
constexpr int kOutOfView = -100;

// Holds the date set in place of the system's. It starts as a null QDate, which is invalid, so
// CalendarToday falls through to the system date until one is set.
QDate &TestToday() {
  static QDate today;
  return today;
}

// The setters compare the cut text with the held one, so writing the same 300-character text twice
// changes something only the first time.
QString Cut(const QString &text) {
  return text.left(kMxTextMax);
}

// Runs one step of a refresh; a failing step leaves the others to run.
template <typename F> void Step(F &&f) {
  // Only exceptions derived from std::exception are stopped here. Whatever the step changed before
  // it threw stays changed.
  try {
    f();
  } catch (const std::exception &) {
  }
}

} // namespace

// Asked anew at each use and not stored, so a calendar left open past midnight marks the new day
// at its next refresh.
QDate CalendarToday() {
  return TestToday().isValid() ? TestToday() : QDate::currentDate();
}

void SetCalendarToday(QDate today) {
  TestToday() = today;
}

// --- Hints and messages -------------------------------------------------------------------------

TmxHints::TmxHints()
    : FHints{QStringLiteral("Go to next month"),    QStringLiteral("Go to previous month"),
             QStringLiteral("Go to next year"),     QStringLiteral("Go to previous year"),
             QStringLiteral("Set date to today"),   QStringLiteral("This date is today"),
             QStringLiteral("Clear date selection")} {}

// An index outside the array gives a null string instead of reading past it.
QString TmxHints::GetHint(int index) const {
  return index >= 0 && index < int(FHints.size()) ? FHints[index] : QString();
}

void TmxHints::SetHint(int index, const QString &text) {
  if (index < 0 || index >= int(FHints.size()) || FHints[index] == Cut(text))
    return;
  FHints[index] = Cut(text);
  if (OnChange)
    OnChange();
}

// Copies the texts only; the handler of this object stays. However many texts differ, OnChange
// fires once.
void TmxHints::Assign(const TmxHints &other) {
  if (FHints == other.FHints)
    return;
  FHints = other.FHints;
  if (OnChange)
    OnChange();
}

TmxMessages::TmxMessages() {
  const QLocale locale;
  for (int month = 1; month <= 12; ++month)
    FMonthNames[month - 1] = Cut(locale.monthName(month, QLocale::LongFormat));
  FMessages[Week] = QStringLiteral("CW");
  // Qt counts Monday 1 to Sunday 7; the messages Sunday 1 to Saturday 7.
  FMessages[Sunday] = Cut(locale.dayName(7, QLocale::ShortFormat));
  // Here Monday is 2 and Saturday 7, so day - 1 gives Qt's 1 to 6. Sunday does not fit this shift
  // and is set apart.
  for (int day = Monday; day <= Saturday; ++day)
    FMessages[day] = Cut(locale.dayName(day - 1, QLocale::ShortFormat));
}

QString TmxMessages::GetMessage(int index) const {
  return index >= 0 && index < int(FMessages.size()) ? FMessages[index] : QString();
}

void TmxMessages::SetMessage(int index, const QString &text) {
  if (index < 0 || index >= int(FMessages.size()) || FMessages[index] == Cut(text))
    return;
  FMessages[index] = Cut(text);
  Changed();
}

QString TmxMessages::GetMonthName(int month) const {
  return month >= 1 && month <= 12 ? FMonthNames[month - 1] : QString();
}

void TmxMessages::SetMonthName(int month, const QString &text) {
  if (month < 1 || month > 12 || FMonthNames[month - 1] == Cut(text))
    return;
  FMonthNames[month - 1] = Cut(text);
  Changed();
}

// The comparison comes before the copy, since afterwards both sides would be equal. The hints
// report for themselves, so a change in both the names and the hints runs the handler twice.
void TmxMessages::Assign(const TmxMessages &other) {
  const bool changed = FMonthNames != other.FMonthNames || FMessages != other.FMessages;
  FMonthNames = other.FMonthNames;
  FMessages = other.FMessages;
  FHints.Assign(other.FHints);
  if (changed)
    Changed();
}

// The hints share the handler, so their changes reach the same place. The copy has to come before
// the move, which may leave 'handler' empty.
void TmxMessages::SetOnChange(std::function<void()> handler) {
  FOnChange = handler;
  FHints.OnChange = std::move(handler);
}

void TmxMessages::Changed() {
  if (FOnChange)
    FOnChange();
}

// --- Panel --------------------------------------------------------------------------------------

TmxPanel::TmxPanel(QWidget *parent) : QWidget(parent) {
  // Tells Qt not to clear the background first, so paintEvent has to cover the whole rectangle
  // itself, as its first fill does.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TmxPanel::SetFlat(bool value) {
  if (FFlat == value)
    return;
  FFlat = value;
  update();
}

// A refresh writes captions again even when they are the same. The early return spares the header,
// day names and week numbers a needless repaint.
void TmxPanel::SetCaption(const QString &value) {
  if (FCaption == value)
    return;
  FCaption = value;
  update();
}

void TmxPanel::SetColor(TColor value) {
  if (FColor == value)
    return;
  FColor = value;
  update();
}

void TmxPanel::SetFont(const TFont &value) {
  if (FFont == value)
    return;
  FFont = value;
  update();
}

// Compares one line's height with the panel's, strictly: a 16 pixel line needs a panel of at least
// 17. The caption's width plays no part.
bool TmxPanel::CaptionFits() const {
  return QFontMetrics(QFontOf(FFont)).height() < height();
}

void TmxPanel::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), QColorOf(FColor));
  // A raised frame: light at the top and left, dark at the bottom and right. The dark lines come
  // second and so own the top right and bottom left corners.
  if (!FFlat) {
    const int r = width() - 1;
    const int b = height() - 1;
    p.setPen(QColorOf(clBtnHighlight));
    p.drawLine(0, 0, r, 0);
    p.drawLine(0, 0, 0, b);
    p.setPen(QColorOf(clBtnShadow));
    p.drawLine(0, b, r, b);
    p.drawLine(r, 0, r, b);
  }
  if (FCaption.isEmpty() || !CaptionFits())
    return;
  p.setFont(QFontOf(FFont));
  p.setPen(QColorOf(FFont.Color));
  p.drawText(rect(), Qt::AlignCenter | Qt::TextExpandTabs, FCaption);
}

// The event stays accepted, as the base class is not called, so a press on a cell does not go on
// to the grid panel under it. Any button emits Pressed, but only the left one arms a click;
// pressing another button meanwhile disarms it.
void TmxPanel::mousePressEvent(QMouseEvent *event) {
  pressedInside = event->button() == Qt::LeftButton;
  emit Pressed(event->button());
}

// Qt sends the release to the pressed panel even when the mouse has left it, hence the test of the
// position. The flag is cleared before the signal, so a handler finds the panel in its idle state.
void TmxPanel::mouseReleaseEvent(QMouseEvent *event) {
  const bool click =
      pressedInside && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressedInside = false;
  if (click)
    emit Clicked();
}

// The second press of a double-click: the double-click, then the press as any press.
void TmxPanel::mouseDoubleClickEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton)
    emit DoubleClicked();
  // Qt sends this event in place of the second press. Arming the click again makes a whole
  // double-click give Pressed, Clicked, DoubleClicked, Pressed, Clicked.
  mousePressEvent(event);
}

// --- Buttons ------------------------------------------------------------------------------------

TmxCalendarButton::TmxCalendarButton(const QString &text, QWidget *parent)
    : QToolButton(parent), FText(text) {
  // A click on the button leaves the keyboard focus where it was.
  setFocusPolicy(Qt::NoFocus);
  Apply();
}

void TmxCalendarButton::SetGlyph(const QPixmap &value) {
  FGlyph = value;
  Apply();
}

void TmxCalendarButton::SetFlat(bool value) {
  FFlat = value;
  Apply();
}

void TmxCalendarButton::SetTransparent(bool value) {
  FTransparent = value;
  Apply();
}

// Derives the whole look from the four fields, so the setters may come in any order. Both branches
// write icon, text and style, and nothing of the other look remains after a change.
void TmxCalendarButton::Apply() {
  if (FGlyph.isNull()) {
    setIcon(QIcon());
    setText(FText);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
  } else {
    setIcon(QIcon(FGlyph));
    setText(QString());
    setToolButtonStyle(Qt::ToolButtonIconOnly);
  }
  // A raised look only under the mouse: no frame, and no face of its own drawn.
  setAutoRaise(FFlat || FTransparent);
}

// --- Calendar -----------------------------------------------------------------------------------

TmxCustomCalendar::TmxCustomCalendar(QWidget *parent)
    : QWidget(parent), FPanel_Header(new TmxPanel(this)), FPanel_Footer(new TmxPanel(this)),
      FPanel_Calendar(new TmxPanel(this)) {
  // The label and all panels and buttons must exist before SetOptions below, which works on them
  // even while refreshes are held back.
  FDateLabel = new QLabel(FPanel_Footer);
  QFont labelFont = FDateLabel->font();
  labelFont.setBold(true);
  FDateLabel->setFont(labelFont);
  // The label has no click signal of its own, so its mouse events are watched in eventFilter.
  FDateLabel->installEventFilter(this);
  TFont bold = FPanel_Header->Font();
  bold.Bold = true;
  FPanel_Header->SetFont(bold);
  FYear_Minus = new TmxCalendarButton(QStringLiteral("<<"), FPanel_Header);
  FMonth_Minus = new TmxCalendarButton(QStringLiteral("<"), FPanel_Header);
  FMonth_Plus = new TmxCalendarButton(QStringLiteral(">"), FPanel_Header);
  FYear_Plus = new TmxCalendarButton(QStringLiteral(">>"), FPanel_Header);
  FTodayButton = new TmxCalendarButton(QStringLiteral("Ma"), FPanel_Footer);
  FClearButton = new TmxCalendarButton(QStringLiteral("C"), FPanel_Footer);
  FClearButton->SetFlat(true);
  for (TmxPanel *bar : {FPanel_Header, FPanel_Footer, FPanel_Calendar}) {
    connect(bar, &TmxPanel::Clicked, this, &TmxCustomCalendar::Clicked);
    connect(bar, &TmxPanel::DoubleClicked, this, &TmxCustomCalendar::DoubleClicked);
  }
  // Of the 7 x 8 = 56 cells, the 42 in rows 1 to 6 and columns 1 to 7 are days. Only these answer
  // to Pressed; the title cells just pass on their clicks.
  for (int row = 0; row < 7; ++row)
    for (int column = 0; column < 8; ++column) {
      auto *cell = new TmxPanel(FPanel_Calendar);
      FPanel_Days[row][column] = cell;
      connect(cell, &TmxPanel::Clicked, this, &TmxCustomCalendar::Clicked);
      connect(cell, &TmxPanel::DoubleClicked, this, &TmxCustomCalendar::DoubleClicked);
      if (row == 0 || column == 0) {
        // The corner cell belongs to the week column. SetWeekColor and SetDayNameColor divide the
        // cells the same way.
        cell->SetColor(column == 0 ? FWeekColor : FDayNameColor);
        continue;
      }
      cell->SetColor(FDayColor);
      // Selection happens on the press and Clicked comes with the release, so a Clicked handler
      // already finds the new date.
      connect(cell, &TmxPanel::Pressed, this,
              [this, cell](Qt::MouseButton button) { DayPressed(cell, button); });
    }
  connect(FYear_Plus, &QToolButton::clicked, this, [this] { StepYear(1); });
  connect(FYear_Minus, &QToolButton::clicked, this, [this] { StepYear(-1); });
  connect(FMonth_Plus, &QToolButton::clicked, this, [this] { StepMonth(1); });
  connect(FMonth_Minus, &QToolButton::clicked, this, [this] { StepMonth(-1); });
  // Moves the current date and leaves the selection alone. Clicked is emitted even when today was
  // already the current date.
  connect(FTodayButton, &QToolButton::clicked, this, [this] {
    SetDate(CalendarToday());
    emit Clicked();
  });
  connect(FClearButton, &QToolButton::clicked, this, [this] { ClearSelection(); });
  FMessages.SetOnChange([this] { Refresh(); });
  FWeekDaysFont.Color = clWhite;
  FWeeksFont.Color = clWhite;
  FSelectedFont.Color = clWhite;
  FWeekEndFont.Color = clBlack;
  FSelectionStart = NoSelection();
  FSelectionEnd = NoSelection();
  const QDate today = CalendarToday();
  FYear = today.year();
  FMonth = today.month();
  FDay = today.day();
  resize(250, 230);
  // 0xFFFFF sets all 20 options, bits 0 to 19, and five are taken out again. coOnlyActYear stays
  // in, so a new calendar keeps to the current year until its owner clears that option.
  SetOptions(TmxCalendarOptions::fromInt(0xFFFFF) &
             ~TmxCalendarOptions(coClearButtonVisible | csFlatDays | coFlatHeaders | csSelectionEnabled |
                                 csSetTodayOnStartup));
  // From here on Refresh works. A virtual call made in a constructor reaches this class's version,
  // so the overrides of a derived class first take part in a later refresh.
  FLoading = false;
  Refresh();
}

TmxCustomCalendar::~TmxCustomCalendar() {
  // The handler holds a pointer to this calendar, so it is dropped before the members are
  // destroyed.
  FMessages.SetOnChange({});
}

// Compared by value as the mark for "nothing selected". It lies before the dates normally shown,
// so any later start also pulls an empty selection's end along.
QDateTime TmxCustomCalendar::NoSelection() {
  return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

// The year matters only for February: 29 days in 2024, 28 in 1900, which is no leap year.
int TmxCustomCalendar::DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12)
    return 0;
  return month == 2 && QDate::isLeapYear(year) ? 29 : kDays[month - 1];
}

int TmxCustomCalendar::DayColumn(QDate date) const {
  // Qt counts Monday 1 to Sunday 7.
  const int weekDay = date.dayOfWeek();
  // With Sunday first, Sunday gives 7 % 7 + 1 = 1 and Saturday 6 % 7 + 1 = 7.
  return FFirstDayOfWeek == fdMonday ? weekDay : weekDay % 7 + 1;
}

// The first week counts when January 1 stands in columns 1 to 4, the last when December 31 stands
// in column 4 or later. With Monday first, 2020 starts in column 3 and ends in column 4: 366 - 3 +
// 7 = 370, then 370 - 4 + 7 = 373, and 373 / 7 = 53. For 2021 both columns are 5: 360, then 362,
// which gives 51 and is raised to 52.
int TmxCustomCalendar::WeeksInYear(int year) const {
  int n = QDate::isLeapYear(year) ? 366 : 365;
  const int a = DayColumn(QDate(year, 1, 1));
  const int c = DayColumn(QDate(year, 12, 31));
  n = a > 4 ? n - a : n - a + 7;
  n = c > 3 ? n - c + 7 : n - c;
  const int weeks = n / 7;
  return weeks == 51 ? 52 : weeks;
}

// Counts the days before the month, shifts them by the column of January 1 and divides by 7. March
// 2021 with Monday first: 31 + 28 = 59 days, January 1 in column 5, so 59 + 5 - 7 = 57 and 57 / 7
// + 1 = 9.
int TmxCustomCalendar::MonthToWeek(int month) const {
  int s = 0;
  for (int m = 1; m < month; ++m)
    s += DaysInMonth(FYear, m);
  const int a = DayColumn(QDate(FYear, 1, 1));
  s = a > 4 ? s + a - 7 : s + a - 1;
  int w = s / 7 + 1;
  if (FFirstDayOfWeek == fdSunday && QDate(FYear, month, 1).dayOfWeek() == Qt::Saturday)
    --w;
  return w;
}

// --- Properties ---------------------------------------------------------------------------------

void TmxCustomCalendar::SetYear(int value) {
  // The day is not adjusted here. Going from 29 February 2024 to 2023 leaves day 29 until the
  // refresh below brings it down to 28.
  const int year = FOptions.testFlag(coOnlyActYear) ? CalendarToday().year() : std::clamp(value, 1900, 2100);
  if (year == FYear)
    return;
  FYear = year;
  Refresh();
}

void TmxCustomCalendar::SetMonth(int value) {
  const int month = std::clamp(value, 1, 12);
  if (month == FMonth)
    return;
  FMonth = month;
  // From 31 January to February of a common year the day becomes 28. The limit needs the new
  // month, so FMonth is written first.
  FDay = std::min(FDay, DaysInMonth(FYear, FMonth));
  Refresh();
}

void TmxCustomCalendar::SetDay(int value) {
  const int day = std::clamp(value, 1, DaysInMonth(FYear, FMonth));
  if (day == FDay)
    return;
  FDay = day;
  Refresh();
}

// Writes the fields past the clamps of SetYear, SetMonth and SetDay and without a refresh, which
// is left to the caller. An invalid date changes nothing.
void TmxCustomCalendar::SetDateQuiet(QDate date) {
  if (!date.isValid())
    return;
  FYear = date.year();
  FMonth = date.month();
  FDay = date.day();
}

// The selection stays as it is; only the current date and with it the shown month move.
void TmxCustomCalendar::SetDate(QDate value) {
  if (!value.isValid() || value == Date())
    return;
  SetDateQuiet(value);
  Refresh();
}

// A start beyond the end takes the end along, so the range never runs backwards: with 5 to 10
// selected, a start of 7 gives 7 to 10 and a start of 12 gives 12 to 12. With no range allowed
// both ends are made equal.
void TmxCustomCalendar::SetSelectionStart(const QDateTime &value) {
  FSelectionStart = value;
  if (value > FSelectionEnd || (!FOptions.testFlag(csSelectionEnabled) && value != FSelectionEnd))
    FSelectionEnd = value;
  SetDateQuiet(value.date());
  Refresh();
}

// The mirror of SetSelectionStart: with 10 to 15 selected, an end of 8 gives 8 to 8. The current
// date does not follow, so the view stays on its month.
void TmxCustomCalendar::SetSelectionEnd(const QDateTime &value) {
  FSelectionEnd = value;
  if (FSelectionStart > value || (!FOptions.testFlag(csSelectionEnabled) && FSelectionStart != value))
    FSelectionStart = value;
  Refresh();
}

// The current date is kept. Clicked is emitted for a call from code as well as for the button.
void TmxCustomCalendar::ClearSelection() {
  FSelectionStart = NoSelection();
  FSelectionEnd = NoSelection();
  Refresh();
  emit Clicked();
}

void TmxCustomCalendar::SetDateFormat(const QString &value) {
  if (value == FDateFormat)
    return;
  FDateFormat = value;
  Refresh();
}

void TmxCustomCalendar::SetDayColor(TColor value) {
  if (value == FDayColor)
    return;
  FDayColor = value;
  for (int row = 1; row < 7; ++row)
    for (int column = 1; column < 8; ++column)
      FPanel_Days[row][column]->SetColor(value);
  // The loop gave every day cell the plain colour; this gives selected, today's, weekend and
  // neighbouring days their own again.
  Refresh();
}

void TmxCustomCalendar::SetWeekEndColor(TColor value) {
  if (value == FWeekEndColor)
    return;
  FWeekEndColor = value;
  Refresh();
}

void TmxCustomCalendar::SetSelectedColor(TColor value) {
  if (value == FSelectedColor)
    return;
  FSelectedColor = value;
  Refresh();
}

void TmxCustomCalendar::SetDayNameColor(TColor value) {
  if (value == FDayNameColor)
    return;
  FDayNameColor = value;
  // No refresh is needed, since it does not write the title cells' colours and the panels repaint
  // themselves. The corner in column 0 is left to SetWeekColor.
  for (int column = 1; column < 8; ++column)
    FPanel_Days[0][column]->SetColor(value);
}

void TmxCustomCalendar::SetWeekColor(TColor value) {
  if (value == FWeekColor)
    return;
  FWeekColor = value;
  for (int row = 0; row < 7; ++row)
    FPanel_Days[row][0]->SetColor(value);
}

void TmxCustomCalendar::SetTodayColor(TColor value) {
  if (value == FTodayColor)
    return;
  FTodayColor = value;
  Refresh();
}

void TmxCustomCalendar::SetIndirectColor(TColor value) {
  if (value == FIndirectColor)
    return;
  FIndirectColor = value;
  Refresh();
}

TColor TmxCustomCalendar::HeaderColor() const {
  // The colour lives in the panel alone; the calendar keeps no copy that could differ from it.
  return FPanel_Header->Color();
}

void TmxCustomCalendar::SetHeaderColor(TColor value) {
  FPanel_Header->SetColor(value);
}

TColor TmxCustomCalendar::FooterColor() const {
  return FPanel_Footer->Color();
}

void TmxCustomCalendar::SetFooterColor(TColor value) {
  FPanel_Footer->SetColor(value);
}

// Frames are pushed to buttons and cells here because a refresh does not touch them; what is
// visible follows in Arrange. The clear button is left out and keeps the flat look from the
// constructor, and the today button takes no transparency.
void TmxCustomCalendar::SetOptions(TmxCalendarOptions value) {
  if (value == FOptions)
    return;
  FOptions = value;
  const bool flatButtons = value.testFlag(coFlatButtons);
  const bool transparent = value.testFlag(coTransparentButtons);
  for (TmxCalendarButton *button : {FYear_Plus, FYear_Minus, FMonth_Plus, FMonth_Minus}) {
    button->SetFlat(flatButtons);
    button->SetTransparent(transparent);
  }
  FTodayButton->SetFlat(flatButtons);
  PlaceDateLabel();
  for (int row = 0; row < 7; ++row)
    for (int column = 0; column < 8; ++column)
      FPanel_Days[row][column]->SetFlat(row == 0 || column == 0 ? value.testFlag(coFlatHeaders)
                                                                : value.testFlag(csFlatDays));
  Refresh();
}

void TmxCustomCalendar::SetMessages(const TmxMessages &value) {
  // No Refresh here: Assign runs the change handler when a text differs, and that refreshes.
  FMessages.Assign(value);
}

void TmxCustomCalendar::SetFirstDayOfWeek(TmxFirstDayOfWeek value) {
  if (value == FFirstDayOfWeek)
    return;
  FFirstDayOfWeek = value;
  Refresh();
}

void TmxCustomCalendar::SetHeaderFormat(TmxHeaderFormat value) {
  if (value == FHeaderFormat)
    return;
  FHeaderFormat = value;
  Refresh();
}

void TmxCustomCalendar::SetCursor(Qt::CursorShape value) {
  if (value == FCursor)
    return;
  FCursor = value;
  Refresh();
}

QString TmxCustomCalendar::Version() const {
  // The number 523 is 2 * 256 + 11, so the high byte gives 2 and the low byte 11.
  return QStringLiteral("%1.%2").arg((FVersion >> 8) & 0xFF).arg(FVersion & 0xFF);
}

// Shared by the font setters. 'field' has to be one of this calendar's own font members, as the
// refresh reads the new value from there.
void TmxCustomCalendar::SetFontField(TFont &field, const TFont &value) {
  if (value == field)
    return;
  field = value;
  Refresh();
}

void TmxCustomCalendar::SetSelectedFont(const TFont &value) {
  SetFontField(FSelectedFont, value);
}

void TmxCustomCalendar::SetDayFont(const TFont &value) {
  SetFontField(FDayFont, value);
}

void TmxCustomCalendar::SetTodayFont(const TFont &value) {
  SetFontField(FTodayFont, value);
}

void TmxCustomCalendar::SetWeeksFont(const TFont &value) {
  SetFontField(FWeeksFont, value);
}

void TmxCustomCalendar::SetWeekEndFont(const TFont &value) {
  SetFontField(FWeekEndFont, value);
}

void TmxCustomCalendar::SetWeekDaysFont(const TFont &value) {
  SetFontField(FWeekDaysFont, value);
}

void TmxCustomCalendar::SetIndirectFont(const TFont &value) {
  SetFontField(FIndirectFont, value);
}

void TmxCustomCalendar::SetDateLabelFont(const QFont &value) {
  FDateLabel->setFont(value);
  // A new font changes the label's size, so it is measured and centred again; nothing else in the
  // view depends on it.
  PlaceDateLabel();
}

void TmxCustomCalendar::SetClearButtonGlyph(const QPixmap &value) {
  FClearButton->SetGlyph(value);
}

void TmxCustomCalendar::SetTodayButtonGlyph(const QPixmap &value) {
  FTodayButton->SetGlyph(value);
}

void TmxCustomCalendar::SetYearMinusGlyph(const QPixmap &value) {
  FYear_Minus->SetGlyph(value);
}

void TmxCustomCalendar::SetYearPlusGlyph(const QPixmap &value) {
  FYear_Plus->SetGlyph(value);
}

void TmxCustomCalendar::SetMonthMinusGlyph(const QPixmap &value) {
  FMonth_Minus->SetGlyph(value);
}

void TmxCustomCalendar::SetMonthPlusGlyph(const QPixmap &value) {
  FMonth_Plus->SetGlyph(value);
}

void TmxCustomCalendar::Loaded() {
  for (TmxCalendarButton *button :
       {FClearButton, FTodayButton, FYear_Minus, FYear_Plus, FMonth_Minus, FMonth_Plus})
    button->SetGlyph(button->Glyph());
  FLoading = false;
  // Sets the date before the refresh, so the view is built only once. The selection is not
  // changed.
  if (FOptions.testFlag(csSetTodayOnStartup))
    SetDateQuiet(CalendarToday());
  Refresh();
}

// --- Navigation ---------------------------------------------------------------------------------

void TmxCustomCalendar::StepMonth(int step) {
  // Meant for steps of 1 and -1: passing either end of the year lands on January or December
  // however large the step was.
  int month = FMonth + step;
  int year = FYear;
  if (month > 12) {
    month = 1;
    ++year;
  } else if (month < 1) {
    month = 12;
    --year;
  }
  // The year's own rules: with coOnlyActYear the months wrap within the current year.
  year = FOptions.testFlag(coOnlyActYear) ? CalendarToday().year() : std::clamp(year, 1900, 2100);
  FYear = year;
  FMonth = month;
  // Also shortens the day: 31 January steps to 28 February in a common year, and the next step
  // shows 28 March, as the former 31 is not remembered.
  Refresh();
  emit Clicked();
}

void TmxCustomCalendar::StepYear(int step) {
  SetYear(FYear + step);
  Refresh();
  // Emitted even when the year could not move, as at 2100 or with coOnlyActYear.
  emit Clicked();
}

// The cell's year is the shown one, but for a December cell shown in January or a January cell in
// December; with coOnlyActYear always the current one.
void TmxCustomCalendar::DayPressed(TmxPanel *cell, Qt::MouseButton button) {
  int year = FYear;
  // The cell itself knows only month and day. In January 2025 a cell with month 12 and caption 30
  // means 30 December 2024.
  if (cell->Tag == 12 && FMonth == 1)
    --year;
  else if (cell->Tag == 1 && FMonth == 12)
    ++year;
  if (FOptions.testFlag(coOnlyActYear))
    year = CalendarToday().year();
  const QDate day(year, cell->Tag, cell->Caption().toInt());
  if (!day.isValid())
    return;
  // Each end keeps its time of day and takes only the new date. A left press on a neighbouring
  // month's day also turns the view to that month, which may put another day into the pressed cell
  // before its release; Clicked handlers find the chosen day in Date(), not in the cell.
  if (button == Qt::LeftButton)
    SetSelectionStart(QDateTime(day, FSelectionStart.time()));
  else if (button == Qt::RightButton && FOptions.testFlag(csSelectionEnabled))
    SetSelectionEnd(QDateTime(day, FSelectionEnd.time()));
}

// --- Refresh ------------------------------------------------------------------------------------

void TmxCustomCalendar::Refresh() {
  if (!FLoading)
    RefreshCalendar();
}

void TmxCustomCalendar::RefreshCalendar() {
  // Both calls share one step, so a failure in Arrange skips the captions too.
  Step([this] {
    Arrange();
    SetCaptions();
  });
  // Has to come before SetDateLabel: with day 31 in April, Date() would be invalid and the label
  // would have no date to write.
  Step([this] {
    const int days = DaysInMonth(FYear, FMonth);
    if (FDay > days)
      FDay = days;
  });
  Step([this] { FillDays(); });
  Step([this] { SetHeaderCaption(); });
  Step([this] { SetWeekNumbers(); });
  Step([this] { SetCursors(); });
  Step([this] { SetDateLabel(); });
}

// Places everything anew from the current size and options. At 250 x 230 with all parts shown, the
// client area is 246 x 226 at (2, 2), the header takes y 2 to 27, the footer starts at 202 and the
// grid gets the 174 pixels between.
void TmxCustomCalendar::Arrange() {
  const QRect client = rect().adjusted(kInset, kInset, -kInset, -kInset);
  int top = client.top();
  // QRect::bottom() is the last row inside the rectangle; adding 1 gives the first row below it,
  // so that bottom - top is a height.
  int bottom = client.bottom() + 1;
  if (FOptions.testFlag(coShowHeader)) {
    FPanel_Header->setGeometry(client.left(), top, client.width(), kBarHeight);
    top += kBarHeight;
  } else {
    // A bar that is switched off is moved away, not hidden. It keeps its width, from which the
    // button positions below are reckoned.
    FPanel_Header->setGeometry(client.left(), -1000, client.width(), kBarHeight);
  }
  if (FOptions.testFlag(coShowFooter)) {
    bottom -= kBarHeight;
    FPanel_Footer->setGeometry(client.left(), bottom, client.width(), kBarHeight);
  } else {
    FPanel_Footer->setGeometry(client.left(), -1000, client.width(), kBarHeight);
  }
  // The height stops at 0 when the control is lower than its bars together.
  FPanel_Calendar->setGeometry(client.left(), top, client.width(), std::max(0, bottom - top));

  const auto place = [](TmxCalendarButton *button, bool visible, int x, int width) {
    button->setGeometry(visible ? x : kOutOfView, 2, width, kBarHeight - 4);
    button->setVisible(visible);
  };
  const int headerWidth = FPanel_Header->width();
  const bool years = FOptions.testFlag(coYearButtonVisible);
  const bool months = FOptions.testFlag(coMonthButtonVisible);
  // The year buttons go first, since the month buttons take their place from them. In a 246 pixel
  // header the right pair stands at 246 - 3 - 23 = 220 and 220 - 2 - 23 = 195; without year
  // buttons the month button moves out to 220.
  place(FYear_Plus, years, headerWidth - 3 - kSmallButton, kSmallButton);
  place(FYear_Minus, years, 3, kSmallButton);
  place(FMonth_Plus, months, (years ? FYear_Plus->x() - 2 : headerWidth - 3) - kSmallButton, kSmallButton);
  place(FMonth_Minus, months, years ? FYear_Minus->x() + kSmallButton + 2 : 3, kSmallButton);
  const int footerWidth = FPanel_Footer->width();
  const bool today = FOptions.testFlag(coTodayButtonVisible);
  place(FTodayButton, today, footerWidth - 3 - kTodayButtonWidth, kTodayButtonWidth);
  place(FClearButton, FOptions.testFlag(coClearButtonVisible),
        (today ? FTodayButton->x() - 3 : footerWidth - 3) - kSmallButton, kSmallButton);
  PlaceDateLabel();

  // Without week numbers or day names their cells leave the view and the rest move up a place.
  const bool weeks = FOptions.testFlag(coShowWeeks);
  const bool dayNames = FOptions.testFlag(coShowWeekDays);
  const int columns = weeks ? 8 : 7;
  const int rows = dayNames ? 7 : 6;
  const int width = FPanel_Calendar->width();
  const int height = FPanel_Calendar->height();
  // Cells have whole pixel sizes and the rest is split to both sides. A grid of 246 x 174 with 8
  // columns and 7 rows gives cells of 30 x 24 with a margin of 3 at the left and at the top.
  const int cellWidth = width / columns;
  const int cellHeight = height / rows;
  const int left = width % columns / 2;
  const int upper = height % rows / 2;
  for (int row = 0; row < 7; ++row)
    for (int column = 0; column < 8; ++column) {
      // A column or row that is switched off gets -1 here, which sends its cells out of view and
      // hides them below.
      const int c = weeks ? column : column - 1;
      const int r = dayNames ? row : row - 1;
      TmxPanel *cell = FPanel_Days[row][column];
      cell->setGeometry(c < 0 ? kOutOfView : left + c * cellWidth,
                        r < 0 ? kOutOfView : upper + r * cellHeight, cellWidth, cellHeight);
      cell->setVisible(c >= 0 && r >= 0);
    }
}

void TmxCustomCalendar::SetCaptions() {
  FPanel_Days[0][0]->SetCaption(FMessages.GetMessage(TmxMessages::Week));
  // Starts at row 0, so the corner title has the same font as the week numbers.
  for (int row = 0; row < 7; ++row)
    FPanel_Days[row][0]->SetFont(FWeeksFont);
  // With Monday first, column 1 takes message 1 % 7 + 1 = 2, Monday, and column 7 takes 7 % 7 + 1
  // = 1, Sunday.
  for (int column = 1; column < 8; ++column) {
    // Column 1 is Sunday or Monday; the messages run from Sunday (1) to Saturday (7).
    const int message = FFirstDayOfWeek == fdSunday ? column : column % 7 + 1;
    FPanel_Days[0][column]->SetCaption(FMessages.GetMessage(message));
    FPanel_Days[0][column]->SetFont(FWeekDaysFont);
  }
  const TmxHints &hints = FMessages.Hints();
  FMonth_Minus->setToolTip(hints.GetHint(TmxHints::PreviousMonth));
  FMonth_Plus->setToolTip(hints.GetHint(TmxHints::NextMonth));
  FYear_Minus->setToolTip(hints.GetHint(TmxHints::PreviousYear));
  FYear_Plus->setToolTip(hints.GetHint(TmxHints::NextYear));
  FTodayButton->setToolTip(hints.GetHint(TmxHints::TodayButton));
  FClearButton->setToolTip(hints.GetHint(TmxHints::ClearButton));
}

// Row 1 begins with the previous month's last days up to the column of the 1st; after the shown
// month's last day the next month's days follow.
void TmxCustomCalendar::FillDays() {
  const int first = DayColumn(QDate(FYear, FMonth, 1));
  const int days = DaysInMonth(FYear, FMonth);
  // January's previous month is December of the year before, and December's next month is January
  // of the year after.
  const int previousYear = FMonth == 1 ? FYear - 1 : FYear;
  const int previousMonth = FMonth == 1 ? 12 : FMonth - 1;
  const int nextYear = FMonth == 12 ? FYear + 1 : FYear;
  const int nextMonth = FMonth == 12 ? 1 : FMonth + 1;
  const int previousDays = DaysInMonth(previousYear, previousMonth);
  int d = 1;
  for (int row = 1; row < 7; ++row)
    for (int column = 1; column < 8; ++column) {
      TmxPanel *cell = FPanel_Days[row][column];
      if (row == 1 && column < first) {
        // May 2021 with Monday first has its 1st in column 6, so column 1 shows 30 - 6 + 1 + 1 =
        // 26 April and column 5 shows 30. The caption must be written before SetDayStyle, which
        // reads the day back from it.
        cell->SetCaption(QString::number(previousDays - first + column + 1));
        SetDayStyle(cell, previousYear, previousMonth, -1);
        continue;
      }
      // 'd' runs on past the month's end: in May, 32 becomes the next month's 1. The 42 cells then
      // hold 5 days of April, 31 of May and 6 of June.
      if (d <= days) {
        cell->SetCaption(QString::number(d));
        SetDayStyle(cell, FYear, FMonth, 0);
      } else {
        cell->SetCaption(QString::number(d - days));
        SetDayStyle(cell, nextYear, nextMonth, 1);
      }
      ++d;
    }
}

void TmxCustomCalendar::SetHeaderCaption() {
  const QString name = FMessages.GetMonthName(FMonth);
  // Two digits with a leading zero, so March gives "03" and the header "03.2021" or "2021.03" in
  // the numeric formats.
  const QString number = QStringLiteral("%1").arg(FMonth, 2, 10, QLatin1Char('0'));
  QString caption;
  switch (FHeaderFormat) {
  case hfMMMMYYYY:
    caption = QStringLiteral("%1, %2").arg(name).arg(FYear);
    break;
  case hfYYYYMMMM:
    caption = QStringLiteral("%1, %2").arg(FYear).arg(name);
    break;
  case hfMMYYYY:
    caption = QStringLiteral("%1.%2").arg(number).arg(FYear);
    break;
  case hfYYYYMM:
    caption = QStringLiteral("%1.%2").arg(FYear).arg(number);
    break;
  }
  FPanel_Header->SetCaption(caption);
}

void TmxCustomCalendar::SetWeekNumbers() {
  const int first = MonthToWeek(FMonth);
  const int weeks = WeeksInYear(FYear);
  for (int row = 1; row < 7; ++row) {
    int week = first + row - 1;
    // Rows past the year's last week start again from 1. December 2021 with Monday first begins at
    // week 48, so the sixth row would be 53 and becomes 1, as the year has 52.
    if (week > weeks)
      week -= weeks;
    FPanel_Days[row][0]->SetCaption(QString::number(week));
  }
}

void TmxCustomCalendar::SetCursors() {
  FPanel_Header->setCursor(DoGetCursor(itHeader, FCursor));
  FPanel_Footer->setCursor(DoGetCursor(itFooter, FCursor));
  // The grid area takes the cursor as set, without asking the handler.
  FPanel_Calendar->setCursor(FCursor);
  for (int row = 0; row < 7; ++row)
    for (int column = 0; column < 8; ++column) {
      // The corner asks as itCW, the day names as itWeek, the week numbers as itDay and the days
      // as itCalendar. Each question starts from FCursor, so a handler's answer for one cell does
      // not carry over to the next.
      const TmxItemType item = row == 0 ? (column == 0 ? itCW : itWeek) : (column == 0 ? itDay : itCalendar);
      FPanel_Days[row][column]->setCursor(DoGetCursor(item, FCursor));
    }
}

void TmxCustomCalendar::SetDateLabel() {
  const QString qtFormat = QtDateTimeFormat(FDateFormat);
  const auto format = [&qtFormat](const QDateTime &at) {
    const QString text = at.toString(qtFormat);
    // A format that yields no text falls back to year, month and day, such as 2021.03.05.
    return text.isEmpty() ? at.toString(QStringLiteral("yyyy.MM.dd")) : text;
  };
  QString text;
  // Without a selection the label shows the current date. Ends on the same day are written once,
  // with the start's time if the format has one; otherwise both are joined by a hyphen.
  if (FSelectionStart == NoSelection())
    text = format(QDateTime(Date(), QTime(0, 0)));
  else if (FSelectionStart.date() == FSelectionEnd.date())
    text = format(FSelectionStart);
  else
    text = format(FSelectionStart) + QLatin1Char('-') + format(FSelectionEnd);
  FDateLabel->setText(text);
  PlaceDateLabel();
}

void TmxCustomCalendar::PlaceDateLabel() {
  const bool shown = FOptions.testFlag(coShowDateLabel);
  // Sizes the label to its text first, since the centring below uses its height.
  FDateLabel->adjustSize();
  FDateLabel->move(3, shown ? (FPanel_Footer->height() - FDateLabel->height()) / 2 : kOutOfView);
}

// Rules in order: selected, today, a day of the shown month, a day of a neighbouring month.
void TmxCustomCalendar::SetDayStyle(TmxPanel *cell, int year, int month, int relation) {
  // DayPressed reads the month back from here when the cell is pressed.
  cell->Tag = month;
  const QDate date(year, month, cell->Caption().toInt());
  TmxStyleType style;
  // Only the last branch changes these two, so a neighbouring month's day that is selected or
  // today stays visible and active even when that month is switched off.
  bool enabled = true;
  bool hidden = false;
  // The start is compared by its day and the end by its moment. From the 5th 14:00 to the 9th
  // 00:00 the cells 5 to 9 are marked; comparing the start's time with the cell's midnight would
  // lose the 5th.
  if (date >= FSelectionStart.date() && QDateTime(date, QTime(0, 0)) <= FSelectionEnd) {
    style = stSelected;
  } else if (date == CalendarToday()) {
    style = stToday;
  } else if (month == FMonth && relation == 0) {
    // Qt numbers Saturday 6 and Sunday 7, so this holds whichever day comes first in the grid.
    style = date.dayOfWeek() >= Qt::Saturday ? stWeekEnd : stDay;
  } else {
    style = stIndirect;
    hidden = relation > 0 ? !FOptions.testFlag(coShowNextMonth) : !FOptions.testFlag(coShowPreviousMonth);
    enabled = !hidden;
  }
  cell->setToolTip(style == stToday ? FMessages.Hints().GetHint(TmxHints::Today) : QString());
  // Cells are reused for other days, so tool tip and state are written each time. A disabled cell
  // gets no mouse presses and its day cannot be selected.
  cell->setEnabled(enabled);

  TFont font;
  TColor color = FDayColor;
  switch (style) {
  case stSelected:
    font = FSelectedFont;
    color = FSelectedColor;
    break;
  case stToday:
    font = FTodayFont;
    color = FTodayColor;
    break;
  case stDay:
    font = FDayFont;
    color = FDayColor;
    break;
  case stWeekEnd:
    // Font and colour are chosen apart: either option may be off, and its part then looks like a
    // weekday's.
    font = FOptions.testFlag(csUseWeekEndFont) ? FWeekEndFont : FDayFont;
    color = FOptions.testFlag(csUseWeekEndColor) ? FWeekEndColor : FDayColor;
    break;
  case stIndirect:
    font = FIndirectFont;
    color = FIndirectColor;
    break;
  }
  // The handler sees the finished defaults and may change both. Its failure is caught here, cell
  // by cell; caught further out it would leave the remaining days unfilled. The hiding below comes
  // afterwards, so a handler cannot bring a switched-off day back into sight.
  try {
    DoGetItemStyle(style, date, font, color);
  } catch (const std::exception &) {
  }
  // An inactive neighbour's number is written in its background's colour: out of sight.
  if (hidden)
    font.Color = color;
  cell->SetFont(font);
  cell->SetColor(color);
  cell->update();
}

// 'cursor' is this call's own copy, which the handler may change; without a handler it comes back
// as given. An exception from the handler ends the cursor step, and the later cells keep their
// former cursors.
Qt::CursorShape TmxCustomCalendar::DoGetCursor(TmxItemType item, Qt::CursorShape cursor) {
  if (FOnGetCursor)
    FOnGetCursor(item, cursor);
  return cursor;
}

void TmxCustomCalendar::DoGetItemStyle(TmxStyleType style, QDate date, TFont &font, TColor &color) {
  if (FOnGetItemStyleEvent)
    FOnGetItemStyleEvent(style, date, font, color);
}

// --- Events -------------------------------------------------------------------------------------

void TmxCustomCalendar::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // The new width brings a resize event of its own, which does the refresh. As 108 lies above the
  // limit of 98, that second event does not resize again.
  if (width() < 98) {
    resize(108, height());
    return;
  }
  Refresh();
}

// The lowered outer bevel around the panels.
void TmxCustomCalendar::paintEvent(QPaintEvent *) {
  // Dark lines at the top and left and light ones opposite make it look sunken, the reverse of a
  // panel's frame. The panels begin kInset pixels inside, so they do not cover these lines.
  QPainter p(this);
  p.fillRect(rect(), QColorOf(clBtnFace));
  const int r = width() - 1;
  const int b = height() - 1;
  p.setPen(QColorOf(clBtnShadow));
  p.drawLine(0, 0, r, 0);
  p.drawLine(0, 0, 0, b);
  p.setPen(QColorOf(clBtnHighlight));
  p.drawLine(0, b, r, b);
  p.drawLine(r, 0, r, b);
}

void TmxCustomCalendar::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  // Enabling or disabling cells during a refresh sends this event to the cells and not to their
  // parent, so the refresh does not start itself again.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::EnabledChange)
    Refresh();
}

void TmxCustomCalendar::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit Clicked();
}

void TmxCustomCalendar::mouseDoubleClickEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton)
    emit DoubleClicked();
}

// The date label's clicks are the control's.
bool TmxCustomCalendar::eventFilter(QObject *watched, QEvent *event) {
  // Only watches: the event is passed on, and the label still handles it as usual.
  if (watched == FDateLabel) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
      emit Clicked();
    else if (event->type() == QEvent::MouseButtonDblClick &&
             static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
      emit DoubleClicked();
  }
  return QWidget::eventFilter(watched, event);
}

} // namespace tarvindo
