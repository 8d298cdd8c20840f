// TmxCalendar: a month calendar built from small panels. A header with the month and year and the
// stepping buttons, a 7 x 8 grid (corner, day names, week numbers and the days of the shown month
// with the neighbouring months' days around them) and a footer with the date label and the
// "Ma" (today) and "C" (clear) buttons. It keeps a current date and an optional selected range,
// colours each day by its kind and lets its owner restyle any day through OnGetItemStyle.
#pragma once

#include "AbrakFont.h"

#include <QDate>
#include <QDateTime>
#include <QFlags>
#include <QPixmap>
#include <QToolButton>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;

namespace tarvindo {

// The day the calendars take as today: the system's date, or the one a test set. An invalid date
// restores the system's.
QDate CalendarToday();
void SetCalendarToday(QDate today);

// The parts for which a mouse cursor is asked.
enum TmxItemType { itHeader, itFooter, itCW, itWeek, itDay, itCalendar };
// The style kinds of a day cell; "indirect" is a day of the previous or next month.
enum TmxStyleType { stSelected, stToday, stDay, stWeekEnd, stIndirect };
enum TmxFirstDayOfWeek { fdSunday, fdMonday };
enum TmxHeaderFormat { hfMMMMYYYY, hfYYYYMMMM, hfMMYYYY, hfYYYYMM };

// Bit n of the stored option set is option n.
enum TmxCalendarOption : unsigned {
  coClearButtonVisible = 1u << 0,
  coFlatButtons = 1u << 1, // the year, month and today buttons
  csFlatDays = 1u << 2,
  coFlatHeaders = 1u << 3, // day names and week numbers
  coMonthButtonVisible = 1u << 4,
  csSelectionEnabled = 1u << 5, // a range: the right button sets its end
  csSetTodayOnStartup = 1u << 6,
  coShowDateLabel = 1u << 7,
  coShowFooter = 1u << 8,
  coShowNextMonth = 1u << 9,      // the next month's days are active
  coShowPreviousMonth = 1u << 10, // the previous month's days are active
  coShowHeader = 1u << 11,
  coShowWeekDays = 1u << 12,
  coShowWeeks = 1u << 13,
  coTransparentButtons = 1u << 14, // the year and month buttons
  coTodayButtonVisible = 1u << 15,
  csUseWeekEndColor = 1u << 16,
  csUseWeekEndFont = 1u << 17,
  coYearButtonVisible = 1u << 18,
  coOnlyActYear = 1u << 19, // the shown year is always the current one
};
Q_DECLARE_FLAGS(TmxCalendarOptions, TmxCalendarOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TmxCalendarOptions)

// The longest text a hint or a message holds; longer ones are cut.
constexpr int kMxTextMax = 255;

// The seven hints of the calendar's buttons and of today's cell.
class TmxHints {
 public:
  enum Index { NextMonth, PreviousMonth, NextYear, PreviousYear, TodayButton, Today, ClearButton };

  TmxHints();
  QString GetHint(int index) const;
  // A text that differs from the one held fires OnChange.
  void SetHint(int index, const QString &text);
  void Assign(const TmxHints &other);

  std::function<void()> OnChange;

 private:
  std::array<QString, 7> FHints;
};

// The month names, the week column's title, the day names and the hints.
class TmxMessages {
 public:
  // Message 0 is the week column's title, 1 to 7 the day names from Sunday to Saturday.
  enum Index { Week, Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

  // Day and month names from the default locale (short day names, long month names).
  TmxMessages();
  QString GetMessage(int index) const;
  void SetMessage(int index, const QString &text);
  // 'month' 1 to 12.
  QString GetMonthName(int month) const;
  void SetMonthName(int month, const QString &text);
  TmxHints &Hints() { return FHints; }
  const TmxHints &Hints() const { return FHints; }
  void Assign(const TmxMessages &other);

  // Fired by a changed text, the hints' included.
  void SetOnChange(std::function<void()> handler);

 private:
  void Changed();

  std::array<QString, 12> FMonthNames;
  std::array<QString, 8> FMessages;
  TmxHints FHints;
  std::function<void()> FOnChange;
};

// A panel of the calendar (header, footer, grid area, every cell): a background colour, an
// optional 3D frame and a centred caption, which is not drawn when it is as tall as the panel.
class TmxPanel : public QWidget {
  Q_OBJECT

 public:
  explicit TmxPanel(QWidget *parent = nullptr);

  bool Flat() const { return FFlat; }
  void SetFlat(bool value);
  QString Caption() const { return FCaption; }
  void SetCaption(const QString &value);
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  const TFont &Font() const { return FFont; }
  void SetFont(const TFont &value);
  // The month a day cell shows a day of.
  int Tag = 0;

  // Whether the caption is drawn: it is lower than the panel.
  bool CaptionFits() const;

 signals:
  void Pressed(Qt::MouseButton button);
  void Clicked();
  void DoubleClicked();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;

 private:
  bool FFlat = false;
  QString FCaption;
  TColor FColor = clBtnFace;
  TFont FFont;
  bool pressedInside = false;
};

// A header or footer button: its text shows only while it has no glyph.
class TmxCalendarButton : public QToolButton {
  Q_OBJECT

 public:
  TmxCalendarButton(const QString &text, QWidget *parent);

  const QPixmap &Glyph() const { return FGlyph; }
  void SetGlyph(const QPixmap &value);
  void SetFlat(bool value);
  void SetTransparent(bool value);

 private:
  void Apply();

  QString FText;
  QPixmap FGlyph;
  bool FFlat = false;
  bool FTransparent = false;
};

class TmxCustomCalendar : public QWidget {
  Q_OBJECT

 public:
  // A style kind, the day, and the font and background colour the calendar chose, to change.
  using TGetItemStyleEvent = std::function<void(TmxStyleType, QDate, TFont &, TColor &)>;
  using TGetCursorEvent = std::function<void(TmxItemType, Qt::CursorShape &)>;

  explicit TmxCustomCalendar(QWidget *parent = nullptr);
  ~TmxCustomCalendar() override;

  QSize sizeHint() const override { return {250, 230}; }

  int Year() const { return FYear; }
  // With coOnlyActYear the current year whatever is written, otherwise 1900 to 2100.
  void SetYear(int value);
  int Month() const { return FMonth; }
  // 1 to 12; the day comes down to the month's length.
  void SetMonth(int value);
  int Day() const { return FDay; }
  // 1 to the month's length.
  void SetDay(int value);
  QDate Date() const { return QDate(FYear, FMonth, FDay); }
  void SetDate(QDate value);

  // The selection's ends; both the zero date-time (30.12.1899 00:00) when nothing is selected.
  QDateTime SelectionStart() const { return FSelectionStart; }
  QDateTime SelectionEnd() const { return FSelectionEnd; }
  // Also makes the start the current date. Without range selection the end follows the start.
  void SetSelectionStart(const QDateTime &value);
  void SetSelectionEnd(const QDateTime &value);
  void ClearSelection();
  static QDateTime NoSelection();

  // Old notation ("dd.mm.yyyy", "nn" the minutes).
  QString DateFormat() const { return FDateFormat; }
  void SetDateFormat(const QString &value);
  TColor DayColor() const { return FDayColor; }
  void SetDayColor(TColor value);
  TColor WeekEndColor() const { return FWeekEndColor; }
  void SetWeekEndColor(TColor value);
  TColor SelectedColor() const { return FSelectedColor; }
  void SetSelectedColor(TColor value);
  TColor DayNameColor() const { return FDayNameColor; }
  void SetDayNameColor(TColor value);
  TColor WeekColor() const { return FWeekColor; }
  void SetWeekColor(TColor value);
  TColor TodayColor() const { return FTodayColor; }
  void SetTodayColor(TColor value);
  TColor IndirectColor() const { return FIndirectColor; }
  void SetIndirectColor(TColor value);
  TColor HeaderColor() const;
  void SetHeaderColor(TColor value);
  TColor FooterColor() const;
  void SetFooterColor(TColor value);
  TmxCalendarOptions Options() const { return FOptions; }
  void SetOptions(TmxCalendarOptions value);
  TmxMessages &Messages() { return FMessages; }
  void SetMessages(const TmxMessages &value);
  TmxFirstDayOfWeek FirstDayOfWeek() const { return FFirstDayOfWeek; }
  void SetFirstDayOfWeek(TmxFirstDayOfWeek value);
  TmxHeaderFormat HeaderFormat() const { return FHeaderFormat; }
  void SetHeaderFormat(TmxHeaderFormat value);
  Qt::CursorShape Cursor() const { return FCursor; }
  void SetCursor(Qt::CursorShape value);
  // "2.11": the high and the low byte of the version number.
  QString Version() const;

  const TFont &SelectedFont() const { return FSelectedFont; }
  void SetSelectedFont(const TFont &value);
  const TFont &DayFont() const { return FDayFont; }
  void SetDayFont(const TFont &value);
  const TFont &TodayFont() const { return FTodayFont; }
  void SetTodayFont(const TFont &value);
  const TFont &WeeksFont() const { return FWeeksFont; }
  void SetWeeksFont(const TFont &value);
  const TFont &WeekEndFont() const { return FWeekEndFont; }
  void SetWeekEndFont(const TFont &value);
  const TFont &WeekDaysFont() const { return FWeekDaysFont; }
  void SetWeekDaysFont(const TFont &value);
  const TFont &IndirectFont() const { return FIndirectFont; }
  void SetIndirectFont(const TFont &value);
  // Also places the label: centred in the footer's height with coShowDateLabel, else at y -100.
  void SetDateLabelFont(const QFont &value);

  // A button shows its text only while its glyph is empty.
  void SetClearButtonGlyph(const QPixmap &value);
  void SetTodayButtonGlyph(const QPixmap &value);
  void SetYearMinusGlyph(const QPixmap &value);
  void SetYearPlusGlyph(const QPixmap &value);
  void SetMonthMinusGlyph(const QPixmap &value);
  void SetMonthPlusGlyph(const QPixmap &value);

  void SetOnGetItemStyle(TGetItemStyleEvent handler) { FOnGetItemStyleEvent = std::move(handler); }
  void SetOnGetCursor(TGetCursorEvent handler) { FOnGetCursor = std::move(handler); }

  // 0 for a month outside 1 to 12.
  static int DaysInMonth(int year, int month);
  // 52 or 53.
  int WeeksInYear(int year) const;
  // The week number of the grid's first row when 'month' of the shown year is shown.
  int MonthToWeek(int month) const;
  // The grid column (1 to 7) of 'date' by FirstDayOfWeek.
  int DayColumn(QDate date) const;

  // After the properties were set in a row: glyphs applied again, today's date with
  // csSetTodayOnStartup, and a refresh.
  void Loaded();

  // The children, for the owner and the tests: row 0 the corner and the day names, column 0 the
  // week numbers.
  TmxPanel *Cell(int row, int column) const { return FPanel_Days[row][column]; }
  TmxPanel *HeaderPanel() const { return FPanel_Header; }
  TmxPanel *FooterPanel() const { return FPanel_Footer; }
  TmxPanel *CalendarPanel() const { return FPanel_Calendar; }
  QLabel *DateLabel() const { return FDateLabel; }
  TmxCalendarButton *YearPlusButton() const { return FYear_Plus; }
  TmxCalendarButton *YearMinusButton() const { return FYear_Minus; }
  TmxCalendarButton *MonthPlusButton() const { return FMonth_Plus; }
  TmxCalendarButton *MonthMinusButton() const { return FMonth_Minus; }
  TmxCalendarButton *TodayButton() const { return FTodayButton; }
  TmxCalendarButton *ClearButton() const { return FClearButton; }

  // Rebuilds the whole view; each of its steps ignores its own failure.
  virtual void RefreshCalendar();

 signals:
  // The control's click and double-click: on itself, its header, footer, date label, grid area
  // or a day cell, and after each navigation button.
  void Clicked();
  void DoubleClicked();

 protected:
  // Styles the cell for 'year' and 'month'; 'relation' is -1 for the previous month, 0 for the
  // shown one, 1 for the next.
  virtual void SetDayStyle(TmxPanel *cell, int year, int month, int relation);
  virtual Qt::CursorShape DoGetCursor(TmxItemType item, Qt::CursorShape cursor);
  virtual void DoGetItemStyle(TmxStyleType style, QDate date, TFont &font, TColor &color);

  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void Refresh();
  void Arrange();
  void SetCaptions();
  void FillDays();
  void SetHeaderCaption();
  void SetWeekNumbers();
  void SetCursors();
  void SetDateLabel();
  void PlaceDateLabel();
  void DayPressed(TmxPanel *cell, Qt::MouseButton button);
  void StepMonth(int step);
  void StepYear(int step);
  void SetDateQuiet(QDate date);
  void SetFontField(TFont &field, const TFont &value);

  TGetItemStyleEvent FOnGetItemStyleEvent;
  TGetCursorEvent FOnGetCursor;
  int FYear = 0;
  int FMonth = 1;
  int FDay = 1;
  QLabel *FDateLabel;
  TmxPanel *FPanel_Header;
  TmxPanel *FPanel_Footer;
  TmxPanel *FPanel_Calendar;
  std::array<std::array<TmxPanel *, 8>, 7> FPanel_Days{};
  TmxCalendarButton *FYear_Plus;
  TmxCalendarButton *FYear_Minus;
  TmxCalendarButton *FMonth_Plus;
  TmxCalendarButton *FMonth_Minus;
  TmxCalendarButton *FTodayButton;
  TmxCalendarButton *FClearButton;
  TColor FDayColor = 0x00FFFF;
  TColor FSelectedColor = 0x800000;
  TColor FDayNameColor = 0xFF8000;
  TColor FWeekColor = 0xFF8000;
  TColor FTodayColor = 0x4080FF;
  TColor FIndirectColor = clBtnFace;
  TColor FWeekEndColor = 0xFFFF00;
  QString FDateFormat = QStringLiteral("dd.mm.yyyy");
  TmxCalendarOptions FOptions;
  TmxMessages FMessages;
  TmxFirstDayOfWeek FFirstDayOfWeek = fdMonday;
  TmxHeaderFormat FHeaderFormat = hfMMMMYYYY;
  int FVersion = 523;
  TFont FSelectedFont;
  TFont FTodayFont;
  TFont FDayFont;
  TFont FIndirectFont;
  TFont FWeekDaysFont;
  TFont FWeeksFont;
  TFont FWeekEndFont;
  QDateTime FSelectionStart;
  QDateTime FSelectionEnd;
  Qt::CursorShape FCursor = Qt::ArrowCursor;
  bool FLoading = true;
};

using TmxCalendar = TmxCustomCalendar;

} // namespace tarvindo
