// The time window of the trend tab's page: the navigation buttons on the chart, the delayed redraw
// after the window settings changed, and the once-a-minute refresh of a page that follows the
// present.
#include "ChartSeries.h"
#include "DataSet.h"
#include "Dm.h"
#include "ExceptionText.h"
#include "GrafikonChart.h"
#include "HistoryQuery.h"
#include "SqlDataSet.h"
#include "Trends.h"
#include "TrendsHost.h"

#include <QDateTimeAxis>
#include <QEvent>
#include <QPieSeries>
#include <QPieSlice>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>

#include <cmath>

namespace tarvindo {

namespace {

// Takes fractions and negative values, rounded to the millisecond: 0.25 adds 21600000 ms, six
// hours.
QDateTime AddDays(const QDateTime &t, double days) {
  return t.addMSecs(std::llround(days * 86400000.0));
}

// In both states the record holds changes that are not posted yet. Callers use this to post them
// or to avoid a second Edit().
bool Editing(TDataSet &d) {
  return d.State() == TDataSetState::Edit || d.State() == TDataSetState::Insert;
}

// Keeps the right-hand group of buttons at the chart's right edge.
class TNavigationPlacer : public QObject {
 public:
  // The chart is the parent and so deletes the placer. The first Place() call is needed because no
  // resize event may follow soon.
  TNavigationPlacer(QWidget *chart, QList<QToolButton *> left, QList<QToolButton *> right)
      : QObject(chart), left(std::move(left)), right(std::move(right)) {
    chart->installEventFilter(this);
    Place(chart->width());
  }
  bool eventFilter(QObject *watched, QEvent *e) override {
    if (e->type() == QEvent::Resize)
      Place(static_cast<QWidget *>(watched)->width());
    // The event is passed on, so the chart still handles its own resizing.
    return QObject::eventFilter(watched, e);
  }

 private:
  // The right group is laid out from its last button backwards, so that one touches the edge. With
  // 24-pixel buttons and a width of 400 the left group starts at 2, 26, 50 and 74, the right one
  // at 302, 326, 350 and 374.
  void Place(int width) {
    int x = 2;
    for (QToolButton *b : left) {
      b->move(x, 2);
      x += b->width();
    }
    x = width - 2;
    for (auto it = right.rbegin(); it != right.rend(); ++it) {
      x -= (*it)->width();
      (*it)->move(x, 2);
    }
  }
  QList<QToolButton *> left;
  QList<QToolButton *> right;
};

} // namespace

void TGrafikonDrawing::BuildNavigation() {
  struct TButton {
    const char *name;
    const char *glyph;
    std::function<void()> click;
  };
  const TButton buttons[] = {
      {"GrafikonFirstBtn", "⏮", [this] { trends.GrafikonFirstBtnClick(); }},
      {"GrafikonRewindBtn", "⏪", [this] { GrafikonRewindBtnClick(); }},
      {"GrafikonPrevBtn", "◀", [this] { GrafikonPrevBtnClick(); }},
      {"GrafikonLeftBtn", "‹", [this] { GrafikonLeftBtnClick(); }},
      {"GrafikonRightBtn", "›", [this] { GrafikonRightBtnClick(); }},
      {"GrafikonNextBtn", "▶", [this] { GrafikonNextBtnClick(); }},
      {"GrafikonForwardBtn", "⏩", [this] { GrafikonForwardBtnClick(); }},
      {"GrafikonLastBtn", "⏭", [this] { GrafikonLastBtnClick(); }},
  };
  QList<QToolButton *> made;
  for (const TButton &b : buttons) {
    auto *button = new QToolButton(chart);
    button->setObjectName(QString::fromLatin1(b.name));
    button->setText(QString::fromUtf8(b.glyph));
    button->setAutoRaise(true);
    // Without focus a click does not take the keyboard away from the control the user is working
    // in.
    button->setFocusPolicy(Qt::NoFocus);
    button->resize(24, 22);
    // The action is copied into the lambda because the button array ends with this method.
    // Exceptions are reported here, since they must not pass through Qt's event handling.
    QObject::connect(button, &QToolButton::clicked, chart, [this, click = b.click] {
      try {
        click();
      } catch (...) {
        host.WErrorInfo(CurrentExceptionText());
      }
    });
    made << button;
  }
  // The split follows the order of the array: the first four buttons go left, the last four right.
  // Inserting a button means adjusting these numbers.
  new TNavigationPlacer(chart, made.mid(0, 4), made.mid(4));
}

// The window moves by a multiple of its own Intervallum, in days, and keeps its length. With
// Intervallum 0.5 and intervals -1 both ends go back twelve hours.
void TGrafikonDrawing::Step(double intervals) {
  TDataSet &page = dm.DataSet(QStringLiteral("GrafikonT"));
  if (!page.Active() || page.IsEmpty())
    return;
  const bool backwards = intervals < 0;
  // Forwards only while the window still ends in the past; a step may then carry it past now.
  if (!backwards && !(page.FieldByName("EndTime").AsDateTime() < trends.Now()))
    return;
  const double shift = intervals * page.FieldByName("Intervallum").AsFloat();
  if (!Editing(page))
    page.Edit();
  page.FieldByName("StartTime").SetAsDateTime(AddDays(page.FieldByName("StartTime").AsDateTime(), shift));
  page.FieldByName("EndTime").SetAsDateTime(AddDays(page.FieldByName("EndTime").AsDateTime(), shift));
  // Stepping back ends following the present. With Trend still set, the next delayed redraw would
  // pull the window forward again.
  if (backwards)
    page.FieldByName("Trend").SetAsBoolean(false);
  page.Post();
  StartGrafikonBtnClick();
}

// The window ends ten minutes ahead of now and starts one Intervallum before now. At 12:00 with
// Intervallum 1 it runs from 12:00 yesterday to 12:10 today. Callers that refresh the series
// themselves pass false for redraw.
void TGrafikonDrawing::MoveToPresent(bool redraw) {
  TDataSet &page = dm.DataSet(QStringLiteral("GrafikonT"));
  if (!page.Active() || page.IsEmpty())
    return;
  const QDateTime now = trends.Now();
  if (page.State() != TDataSetState::Edit)
    page.Edit();
  page.FieldByName("EndTime").SetAsDateTime(now.addSecs(600));
  page.FieldByName("StartTime").SetAsDateTime(AddDays(now, -page.FieldByName("Intervallum").AsFloat()));
  // If posting fails, the change is dropped and the record read again, so a following redraw works
  // with the stored window.
  try {
    page.Post();
  } catch (...) {
    page.Cancel();
    page.Refresh();
  }
  if (redraw)
    StartGrafikonBtnClick();
}

void TGrafikonDrawing::GrafikonStartTimerTimer() {
  if (Closing() || trends.GrafikonAdding)
    return;
  try {
    TDataSet &page = dm.DataSet(QStringLiteral("GrafikonT"));
    // Pending edits are posted before the checks below, so they are kept even if no redraw
    // follows.
    if (Editing(page))
      page.Post();
    QTabWidget *pages = host.Pages();
    QWidget *tab = host.GrafikonTab();
    // Nothing is drawn unless the trend tab is in front and enabled, nor while the page is
    // changing or a drawing is already under way.
    if (!pages || !tab || !pages->isEnabled() || pages->currentWidget() != tab || !page.Active() ||
        trends.GrafikonPageChanging || GrafikonStarting)
      return;
    if (page.IsEmpty())
      return;
    // A page that follows the present gets the same window as in MoveToPresent. Other pages keep
    // the window the user set.
    if (page.FieldByName("Trend").AsBoolean()) {
      const QDateTime now = trends.Now();
      if (!Editing(page))
        page.Edit();
      page.FieldByName("StartTime").SetAsDateTime(AddDays(now, -page.FieldByName("Intervallum").AsFloat()));
      page.FieldByName("EndTime").SetAsDateTime(now.addSecs(600));
      try {
        page.Post();
      } catch (...) {
        page.Cancel();
        page.Close();
        page.Open();
        page.Refresh();
      }
    }
    // The emphasized line sorts first and is drawn with its highlight; failing marks only lose that.
    try {
      // All marks of the page are cleared before the chosen line gets its own, so a previously
      // emphasized line does not keep its mark.
      dm.ConnectData.Exec(QStringLiteral("UPDATE GrafikonLines SET EmphaSized = ? WHERE GrafikonID = ?"),
                          {false, page.FieldByName("ID").AsVariant()});
      if (!page.FieldByName("EmphaSized").IsNull())
        dm.ConnectData.Exec(QStringLiteral("UPDATE GrafikonLines SET EmphaSized = ? WHERE ID = ?"),
                            {true, page.FieldByName("EmphaSized").AsVariant()});
    } catch (...) {
    }
    TDataSet &lines = dm.DataSet(QStringLiteral("GrafikonLinesT"));
    // The marks were written by direct SQL, past the data set, so it must be read again before the
    // redraw.
    if (lines.Active())
      lines.Refresh();
    else
      lines.Open();
    StartGrafikonBtnClick();
  } catch (...) {
    host.WErrorInfo(QStringLiteral("Grafikon start timer hiba: ") + CurrentExceptionText());
  }
}

// Refreshes the existing series in place instead of rebuilding the chart. A zoomed chart is left
// alone so the view does not move under the user. Errors are swallowed, as this runs unasked.
void TGrafikonDrawing::WMChartRefresh() {
  if (GrafikonZoomed || !chart)
    return;
  try {
    TDataSet &page = dm.DataSet(QStringLiteral("GrafikonT"));
    if (!page.Active() || page.IsEmpty() || !page.FieldByName("Trend").AsBoolean())
      return;
    const QDateTime now = trends.Now();
    const QDateTime end = page.FieldByName("EndTime").AsDateTime();
    // Only a window ending within 30 minutes of now counts as current. At 12:00 a page ending at
    // 11:20 is not touched.
    if (!end.isValid() || end < now.addSecs(-1800) || end > now.addSecs(1800))
      return;
    // MoveToPresent sets the end ten minutes ahead, so the window moves only once that margin is
    // used up and not at each refresh.
    if (end < now)
      MoveToPresent(false);
    QChart *q = chart->chart();
    // Each line once, its highlight copy sharing the points it reads.
    QHash<int, std::shared_ptr<const QList<QPointF>>> read;
    for (QAbstractSeries *s : q->series()) {
      TSeriesFields *f = SeriesFields(s);
      // Averaged lines keep the points they were drawn with.
      if (!f || (f->Typ != 0 && f->Typ != 2) || f->AvgType > 0)
        continue;
      try {
        // Both flags are read afresh from the table, so a change since the last drawing takes
        // effect. A line no longer found there is drawn without stairs and not inverted.
        QSqlQuery line = dm.ConnectData.Exec(
            QStringLiteral("SELECT Stair, Invert FROM GrafikonLines WHERE ID = ?"), {f->Tag});
        const bool found = line.next();
        const bool stairs = found && line.value(0).toBool();
        const bool inverted = found && line.value(1).toBool();
        line.finish();
        // The reference points into the hash, so the first series with this Tag fills the entry
        // for the others. If reading throws, the entry stays null and the next series with the Tag
        // tries again.
        std::shared_ptr<const QList<QPointF>> &data = read[f->Tag];
        if (!data) {
          THistoryStats stats;
          data = std::make_shared<const QList<QPointF>>(ReadGrafikonLinePoints(
              dm.ConnectData, trends.GrafikonSQL(f->ID, f->Offset, f->TimeOffset), 0, &stats));
          // The new statistics replace the old ones here, because the min/max table at the end is
          // built from them.
          lineStats[f->Tag].Stats = stats;
        }
        f->Data = data;
        QColor color;
        // A pie's colour is taken from its first slice before the series is filled again. Other
        // kinds pass an invalid colour.
        if (auto *pie = qobject_cast<QPieSeries *>(s); pie && pie->count() > 0)
          color = pie->slices().at(0)->color();
        // The try block surrounds one series only, so a line that fails keeps its place and the
        // rest are still refreshed.
        FillGrafikonSeries(s, *data, stairs, inverted, color);
      } catch (...) {
      }
    }
    try {
      const QDateTime start = page.FieldByName("StartTime").AsDateTime();
      const QDateTime last = page.FieldByName("EndTime").AsDateTime();
      // The axis ends at now when the window reaches into the future, which hides the ten-minute
      // margin. The fields are read again because MoveToPresent may have changed them.
      if (start.isValid() && last.isValid())
        chart->SetBottomRange(double(start.toMSecsSinceEpoch()),
                              double((last > now ? now : last).toMSecsSinceEpoch()));
    } catch (...) {
    }
    MinMax->GrafikonMinMax(q->backgroundBrush().color());
  } catch (...) {
  }
}

} // namespace tarvindo
