/*
 * Fills in defaults for new chart pages and lines, checks a new page's name, and builds the names
 * shown for saved variables. The handlers work in pairs through one shared state record: a before
 * step notes the last index, the line count or the old name, and the matching after step uses it.
 * The lines' handlers also read the page under the cursor of GrafikonT, so that cursor has to
 * stand on the owning page when a line is posted.
 */
#include "DmGrafikon.h"

#include "DataSet.h"
#include "Dm.h"
#include "DmData.h"
#include "SqlDataSet.h"
#include "UserRights.h"

#include <QDateTime>
#include <QSqlQuery>

#include <memory>

namespace tarvindo {

// The divisors 10 and 30 in the lines' AfterInsert rest on this length and must change with it.
const int kGrafikonLineColors[10] = {255,   16711680, 32768,   65535,    128,
                                     33023, 8388736,  8421504, 16776960, 8388608};

namespace {

// What the handlers keep between a row's steps.
struct TGrafikonState {
  // GIndex of the last page, taken before a page insert (0 for an empty table).
  int lastGIndex = 0;
  // LIndex of the current page's last line, taken before a line insert (0 without lines).
  int lastLIndex = 0;
  // Lines the current page had when the insert began.
  int lineCount = 0;
  // The page's name when its edit began; empty for a new page.
  QString oldName;
};

// Reads the stored rows, where a page still being inserted is absent and so cannot clash with
// itself.
bool NameTaken(TDm &dm, const QString &name) {
  // Every name is compared here rather than in SQL: the stores fold case differently (SQLite only
  // ASCII), and a page name differing only in an accented capital is the same page to the user.
  QSqlQuery pages = dm.ConnectData.Exec(QStringLiteral("SELECT Grafikon FROM Grafikon"));
  while (pages.next())
    if (CompareValues(pages.value(0), name, true) == 0)
      return true;
  return false;
}

} // namespace

QString SavedFieldsTLongNameGetText(TDataSet &savedVar) {
  const QString longName = savedVar.FieldByName("LongName").AsString();
  if (!longName.isEmpty())
    return longName;
  // Block "K1" with ValueName "Temp" gives "K1.Temp"; without a block it is just "Temp".
  const QString block = savedVar.FieldByName("Block").AsString();
  const QString name = savedVar.FieldByName("ValueName").AsString();
  return block.isEmpty() ? name : block + QLatin1Char('.') + name;
}

QString SavedVarDisplayName(TDm &dm, int valueId) {
  if (!dm.HasDataSet(QStringLiteral("SavedFieldsT")))
    return QString();
  TDataSet &saved = dm.DataSet(QStringLiteral("SavedFieldsT"));
  if (!saved.Active())
    return QString();
  const QVariantList key{valueId};
  const QString id = QStringLiteral("ID");
  // Looking up the ID by itself tells whether the row exists at all.
  if (saved.Lookup(id, key, id).isNull())
    return QString();
  const QString longName = saved.Lookup(id, key, QStringLiteral("LongName")).toString();
  if (!longName.isEmpty())
    return longName;
  const QString block = saved.Lookup(id, key, QStringLiteral("Block")).toString();
  const QString name = saved.Lookup(id, key, QStringLiteral("ValueName")).toString();
  return block.isEmpty() ? name : block + QLatin1Char('.') + name;
}

// Only pages without OnlyTreeRoot are counted: with pages A, B (tree root) and C, tab 1 is C.
bool LocateGrafikonTab(TDataSet &grafikon, int tabIndex) {
  if (tabIndex < 0)
    return false;
  int i = 0;
  for (grafikon.First(); !grafikon.Eof(); grafikon.Next()) {
    if (grafikon.FieldByName("OnlyTreeRoot").AsBoolean())
      continue;
    if (i == tabIndex)
      return true;
    ++i;
  }
  return false;
}

void AttachGrafikonHandlers(TDm &dm, TGrafikonTableHooks hooks) {
  TDataSet &pages = dm.DataSet(QStringLiteral("GrafikonT"));
  TDataSet &lines = dm.DataSet(QStringLiteral("GrafikonLinesT"));
  // Shared by the handlers that capture it, so it outlives this call for as long as one of them is
  // attached.
  auto state = std::make_shared<TGrafikonState>();

  pages.BeforeInsert = [&dm, state](TDataSet &) {
    state->oldName.clear();
    // MAX over an empty table still returns one row holding null, which reads as 0, so the first
    // page gets GIndex 1.
    QSqlQuery last = dm.ConnectData.Exec(QStringLiteral("SELECT MAX(GIndex) FROM Grafikon"));
    state->lastGIndex = last.next() ? last.value(0).toInt() : 0;
  };
  pages.AfterInsert = [state](TDataSet &d) {
    d.FieldByName("GIndex").SetAsInteger(state->lastGIndex + 1);
    d.FieldByName("Intervallum").SetAsFloat(1.0);
    d.FieldByName("Trend").SetAsBoolean(true);
    d.FieldByName("BackGroundColor").SetAsInteger(12632256);
    d.FieldByName("ForeColor").SetAsInteger(0);
    d.FieldByName("GridColor").SetAsInteger(14737632);
    d.FieldByName("GridLeftColor").SetAsInteger(12632256);
  };
  pages.BeforeEdit = [state](TDataSet &d) { state->oldName = d.FieldByName("Grafikon").AsString(); };
  pages.BeforePost = [&dm](TDataSet &d) {
    if (d.State() == TDataSetState::Insert && NameTaken(dm, d.FieldByName("Grafikon").AsString()))
      throw EAbort();
    if (d.FieldByName("Rights").IsNull()) {
      TDmData data(dm);
      d.FieldByName("Rights").SetAsInteger(LoggedInUser(&data).Rights);
    }
    // AfterInsert has already given a new page 1.0, so this serves rows whose Intervallum is
    // empty. The unit is days: 1/24 is one hour. StartTime and EndTime are overwritten too.
    if (d.FieldByName("Intervallum").IsNull()) {
      const QDateTime now = QDateTime::currentDateTime();
      d.FieldByName("StartTime").SetAsDateTime(now.addSecs(-3600));
      d.FieldByName("EndTime").SetAsDateTime(now.addSecs(600));
      d.FieldByName("Intervallum").SetAsFloat(1.0 / 24.0);
    }
    if (d.FieldByName("Trend").IsNull())
      d.FieldByName("Trend").SetAsBoolean(false);
  };
  pages.AfterPost = [state, hooks](TDataSet &d) {
    // A new page has an empty old name, so posting it under a real name also reports a change.
    if (hooks.ChartTabsChanged && d.FieldByName("Grafikon").AsString() != state->oldName)
      hooks.ChartTabsChanged();
    state->oldName.clear();
  };
  pages.AfterDelete = [hooks](TDataSet &) {
    if (hooks.ChartTabsChanged)
      hooks.ChartTabsChanged();
  };

  lines.BeforeInsert = [state](TDataSet &d) {
    // Counted before Last moves the cursor; the count picks the look, the last LIndex the
    // position.
    state->lineCount = d.RecordCount();
    state->lastLIndex = 0;
    if (!d.IsEmpty()) {
      d.Last();
      state->lastLIndex = d.FieldByName("LIndex").AsInteger();
    }
  };
  lines.AfterInsert = [state](TDataSet &d) {
    const int n = state->lineCount;
    d.FieldByName("LIndex").SetAsInteger(state->lastLIndex + 1);
    d.FieldByName("LeftAxis").SetAsBoolean(false);
    d.FieldByName("Color").SetAsInteger(kGrafikonLineColors[n % 10]);
    // The style changes after each round of ten colours: the 13th line (n = 12) gets colour 2 and
    // style 1, and from n = 30 the pairs repeat.
    d.FieldByName("LineStyle").SetAsInteger((n % 30) / 10);
    d.FieldByName("LineWidth").SetAsInteger(2);
    d.FieldByName("PointStyle").SetAsInteger(0);
    d.FieldByName("Visible").SetAsBoolean(true);
    d.FieldByName("Offset").SetAsFloat(0.0);
    d.FieldByName("Smooth").SetAsBoolean(false);
  };
  lines.BeforePost = [&pages](TDataSet &d) {
    d.FieldByName("GrafikonID").SetValue(pages.FieldByName("ID").AsVariant());
  };
  lines.OnCalcFields = [&dm](TDataSet &d) {
    if (d.FieldByName("ValueID").IsNull())
      return;
    d.FieldByName("ValueName").SetAsString(SavedVarDisplayName(dm, d.FieldByName("ValueID").AsInteger()));
  };
}

} // namespace tarvindo
