#include "History.h"

#include "DataStoreLink.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "Messages.h"
#include "RunState.h"

#include <QSqlError>

namespace tarvindo {

namespace {

// Null and Unassigned are both "no value" and compare equal.
bool SameValue(const TVarValue &a, const TVarValue &b) {
  const bool aMissing = a.IsNull() || a.IsUnassigned();
  const bool bMissing = b.IsNull() || b.IsUnassigned();
  if (aMissing || bMissing)
    return aMissing == bMissing;
  return a == b;
}

QString ErrorText(const QSqlError &e) {
  const QString text = e.text().trimmed();
  return text.isEmpty() ? QStringLiteral("ismeretlen adatbázis hiba") : text;
}

const QString kEarlierFailed = QStringLiteral("A korábbi adatmentés nem sikerült.");
const QString kCurrentFailed = QStringLiteral("Az aktuális adatmentés nem sikerült.");
const QString kNowSaves = QStringLiteral("Ez a számítógép menti az adatokat (SetByPC).");
const QString kNoLongerSaves = QStringLiteral("Ez a számítógép már nem menti az adatokat (SetByPC).");
constexpr int kRoleCheckSeconds = 60;

} // namespace

THistory::THistory(TRuntimeContext &context, IHistoryHost &host, IHistoryCharts &charts)
    : context(context), host(host), charts(charts) {}

THistory::~THistory() = default;

QDateTime THistory::Now() const {
  return clock ? clock() : QDateTime::currentDateTime();
}

void THistory::Report(const QString &text) const {
  context.Errors.WErrorInfo(text);
}

QString THistory::FailureText(const QString &head, const QString &message) const {
  return head + QStringLiteral("\r\r") + message + QStringLiteral("\r\rLekérdezés: ") + lastCommand;
}

bool THistory::MinutePassSelects(int saveFlag, int minute, int hour, int oldHour) {
  const bool newHour = hour != oldHour;
  switch (saveFlag) {
  case 1:
    return true;
  case 2:
    return minute % 2 == 0;
  case 3:
    return minute % 5 == 0;
  case 4:
    return minute % 10 == 0;
  case 5:
    return minute % 15 == 0;
  case 6:
    return minute % 30 == 0;
  case 7:
    return minute == 0;
  case 8:
    return newHour && hour % 2 == 0;
  case 9:
    return newHour && hour % 3 == 0;
  case 10:
    return newHour && hour % 6 == 0;
  case 11:
    return newHour && hour % 12 == 0;
  case 12:
    return newHour && hour == 6;
  case 13:
    return newHour && hour == 8;
  case 14:
    return newHour && hour == 12;
  case 15:
    return newHour && hour == 0;
  default: // 0 saves in the dense pass; anything else never
    return false;
  }
}

// --- Saving computer ---------------------------------------------------------------------------

void THistory::LookSaveData() {
  try {
    TDm *dm = context.Data ? context.Data->Dm() : nullptr;
    if (!dm)
      return;
    TConnection &project = dm->Connection;
    const TSqlDialect d = project.Dialect();
    QSqlQuery q = project.Exec(
        QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %2 = ?")
            .arg(QuoteIdent(QStringLiteral("ID"), d), QuoteIdent(QStringLiteral("SaveData"), d),
                 QuoteIdent(QStringLiteral("PcName"), d), QuoteIdent(QStringLiteral("SetByPC"), d)),
        {StorageValue(TFieldType::Boolean, true, d)});
    int marked = 0;
    while (q.next())
      ++marked;
    if (marked > 1) {
      host.ChooseSavingPc();
    } else if (marked == 0) {
      TSqlTable &pc = dm->Table(QStringLiteral("SetByPCT"));
      pc.Edit();
      pc.FieldByName("SaveData").SetAsBoolean(true);
      pc.Post();
    }
  } catch (...) {
    // The station runs on without a saving computer; the chooser is on the settings page.
  }
}

void THistory::CheckSavingRole() {
  const QDateTime now = Now();
  if (lastRoleCheck.isValid() && now >= lastRoleCheck && lastRoleCheck.secsTo(now) < kRoleCheckSeconds)
    return;
  lastRoleCheck = now;
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm)
    return;
  try {
    TDataSet &pc = dm->DataSet(QStringLiteral("SetByPCT"));
    // A row being edited here is decided by its own post.
    if (!pc.Active() || pc.State() != TDataSetState::Browse)
      return;
    const bool before = ThisPcSaves();
    pc.Refresh();
    const bool after = ThisPcSaves();
    if (before != after)
      context.Errors.WriteLog(after ? kNowSaves : kNoLongerSaves);
  } catch (...) {
    Report(QStringLiteral("Hiba a mentő számítógép ellenőrzésekor. ") + CurrentExceptionText());
  }
}

bool THistory::ThisPcSaves() const {
  return ThisPcSavesData(context.Data);
}

// --- One pass ----------------------------------------------------------------------------------

bool THistory::DataStoreDown() {
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm)
    return false;
  TDataStoreLink &link = dm->DataStoreLink();
  if (dm->ConnectData.Connected() && !link.Reopening())
    return false;
  if (!ThisPcSaves())
    return false;
  // The close steps close it on purpose.
  if (!link.Reopening() && !context.Run.FInFormClose)
    link.Lost(QStringLiteral("ConnectData: a kapcsolat zárva"));
  return true;
}

void THistory::BeginPass() {
  data = nullptr;
  saving = false;
  insertCount = 0;
  failed = false;
  stopped = false;
  stopReported = false;
  takeFileAtOnce = false;
  rows.clear();
  undo.clear();
  stampValue = QVariant();
  TDm *dm = context.Data ? context.Data->Dm() : nullptr;
  if (!dm)
    return;
  data = &dm->ConnectData;
  pg = data->Dialect() == TSqlDialect::PostgreSQL;
  saving = data->Connected() && ThisPcSaves();
}

void THistory::AdatMentes() {
  if (context.Run.HistorySavingPaused)
    return;
  CheckSavingRole();
  if (DataStoreDown())
    return;
  host.ShowSaveAdatLabel(true);
  SaveTime = Now();
  const int hour = SaveTime.time().hour();
  BeginPass();
  // The rows of earlier passes that could not write go first, in the same transaction.
  ExecWaiting();
  try {
    for (int i = 0; i < context.Vars.Count(); ++i) {
      TVar &v = *context.Vars.Items(i);
      if (v.SaveFlag == 0)
        SaveVarValue(v);
    }
  } catch (...) {
    Report(QStringLiteral("Hiba az adatok sűrű mentésekor! ") + CurrentExceptionText());
  }
  FinishPass(QStringLiteral("Hiba az adatok sűrű mentése commitkor! "), false);
  const bool minuteDue = OldMin != SaveTime.time().minute() && (!OldTime.isValid() || OldTime < SaveTime);
  if (!context.Run.FInFormClose && minuteDue)
    MinutePass(hour);
  host.ShowSaveAdatLabel(false);
}

void THistory::MinutePass(int hour) {
  const QDateTime now = Now();
  OldMin = SaveTime.time().minute();
  OldTime = now;
  BeginPass();
  // The dense pass just now could not write: this pass's rows wait behind its rows, in their order,
  // rather than meet the same failure again.
  if (!waiting.empty() && saving) {
    stopped = true;
    stopReported = true;
  }
  const QTime t = SaveTime.time();
  SaveTime = QDateTime(SaveTime.date(), QTime(t.hour(), t.minute(), t.second()));
  try {
    for (int i = 0; i < context.Vars.Count(); ++i) {
      TVar &v = *context.Vars.Items(i);
      try {
        if (MinutePassSelects(v.SaveFlag, OldMin, hour, OldHour))
          SaveVarValue(v);
      } catch (...) {
        Report(QStringLiteral("Hiba az adatok mentésekor! ") + CurrentExceptionText() + QLatin1Char(' ') +
               lastCommand);
      }
      if (OldMin % 5 == 0 && !v.GrafikonID.isEmpty())
        AddGrafikonPoint(v);
    }
  } catch (...) {
    Report(QStringLiteral("Hiba SaveAllValue! ") + CurrentExceptionText() + QLatin1Char(' ') + lastCommand);
  }
  FinishPass(QStringLiteral("Hiba az adat commit-kor! "), true);
  OldHour = SaveTime.time().hour();
  if (host.GrafikonTabShown())
    PostChartRefresh();
  try {
    if (host.TerkepTabShown())
      RefreshLiveCharts();
    for (const IHistoryCharts::TPopupTrend &p : charts.PopupTrends())
      if (p.Chart)
        MoveLiveChart(*p.Chart, now, false);
  } catch (...) {
    Report(QStringLiteral("Hiba térkép grafikon frissítésekor! ") + CurrentExceptionText());
  }
}

void THistory::SaveVarValue(TVar &v) {
  if (damagedTables.contains(v.ID))
    return;
  // No value yet in this run (its PLC has not answered since the start): nothing is known of it,
  // so nothing is written and the saved state waits; the first value continues the history.
  if (v.Value.IsUnassigned())
    return;
  if (SameValue(v.Value, v.LastSavedValue)) {
    v.LastSameValueTime = SaveTime;
    return;
  }
  const TVarValue value = v.Value;
  if (saving)
    undo.push_back({&v, v.LastSavedValue, v.LastSavedTime, v.LastSameValueTime});
  if (saving && v.LastSameValueTime != v.LastSavedTime) {
    try {
      Insert(v, false, v.LastSameValueTime, v.LastSavedValue);
    } catch (...) {
      if (!stopReported)
        Report(FailureText(kEarlierFailed, CurrentExceptionText()));
    }
    if (damagedTables.contains(v.ID))
      return;
  }
  try {
    if (saving)
      Insert(v, true, SaveTime, value);
    // Also on a computer that does not save, so every computer tracks the same state.
    v.LastSavedValue = value;
    v.LastSavedTime = SaveTime;
    v.LastSameValueTime = SaveTime;
    AddGrafikonPoint(v);
  } catch (...) {
    if (!stopReported)
      Report(FailureText(kCurrentFailed, CurrentExceptionText()));
  }
}

QVariant FloatColumnValue(const TVarValue &value) {
  if (value.IsNumber())
    return value.Number();
  if (value.IsText()) {
    bool ok = false;
    const double d = QLocale::c().toDouble(value.Text().trimmed(), &ok);
    if (!ok)
      throw EDatabaseError(QStringLiteral("Az érték nem szám: \"%1\"").arg(value.Text()));
    return d;
  }
  return QVariant(QMetaType(QMetaType::Double));
}

int THistory::BuildLinkValues(TVar &v, bool current, QVariantList &params) const {
  const int links[3] = {v.SaveLinkId1, v.SaveLinkId2, v.SaveLinkId3};
  int columns = 0;
  for (int k = 0; k < 3; ++k) {
    if (links[k] <= 0)
      continue;
    const TVar *linked = context.Vars.GetVarByID(links[k]);
    if (!linked)
      continue;
    columns |= 1 << k;
    params.append(FloatColumnValue(current ? linked->Value : linked->LastSavedValue));
  }
  return columns;
}

QString THistory::InsertSql(int id, int linkColumns) {
  const TSqlDialect d = data->Dialect();
  const qint64 key = (qint64(id) << 4) | (qint64(d == TSqlDialect::PostgreSQL) << 3) | linkColumns;
  auto it = insertSql.find(key);
  if (it != insertSql.end())
    return it.value();
  const QString table = QStringLiteral("Saved") + QString::number(id);
  if (!IsSafeTableName(table))
    throw EDatabaseError(QStringLiteral("Érvénytelen táblanév: ") + table);
  QStringList quoted{QuoteIdent(QStringLiteral("Idopont"), d), QuoteIdent(QStringLiteral("AValue"), d)};
  for (int k = 0; k < 3; ++k)
    if (linkColumns & (1 << k))
      quoted.append(QuoteIdent(QStringLiteral("LinkValue") + QString::number(k + 1), d));
  QString marks = QStringLiteral("?");
  for (int i = 1; i < quoted.size(); ++i)
    marks += QStringLiteral(", ?");
  return insertSql
      .insert(key, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(QuoteIdent(table, d), quoted.join(QStringLiteral(", ")), marks))
      .value();
}

const QVariant &THistory::StampValue(const QDateTime &time) {
  // To the millisecond on both engines, so that the rows of a scan faster than a second keep their
  // order in time. Most rows of a pass carry its SaveTime: its text is made once.
  if (time != stampTime || stampValue.isNull()) {
    stampTime = time;
    stampValue = StorageValue(TFieldType::DateTime, time, data->Dialect());
  }
  return stampValue;
}

void THistory::Insert(TVar &v, bool current, const QDateTime &time, const TVarValue &value) {
  QVariantList params{StampValue(time), FloatColumnValue(value)};
  const int linkColumns = BuildLinkValues(v, current, params);
  const QString sql = InsertSql(v.ID, linkColumns);
  ExecRow({&v, current, sql, std::move(params), v.ID});
}

void THistory::ExecRow(TRow row) {
  lastCommand = row.Sql;
  if (stopped || (pg && failed)) {
    // The pass cannot write any more, or the server's transaction is lost already: the row waits
    // for the next pass, or for the redo.
    rows.push_back(std::move(row));
    return;
  }
  QString error;
  if (insertCount == 0 && !BeginTransaction(error)) {
    StopIfUnsaved(error);
    if (stopped) {
      rows.push_back(std::move(row));
      return;
    }
    throw EDatabaseError(QStringLiteral("Nem indul tranzakció: ") + error);
  }
  ++insertCount;
  rows.push_back(row);
  error = data->ExecPrepared(row.Sql, row.Params);
  if (error.isEmpty())
    return;
  if (!pg || !data->Connected()) {
    if (data->FailedOnDamage()) {
      TableDamaged(row);
      stopped = true;
      stopReported = true;
      return;
    }
    StopIfUnsaved(error);
    // The row waits with the rest of the pass; the cause is told once a pass.
    if (stopped) {
      if (!stopReported)
        Report(FailureText(row.Current ? kCurrentFailed : kEarlierFailed, error));
      stopReported = true;
      return;
    }
    rows.pop_back();
    throw EDatabaseError(error);
  }
  // One refused row aborts the whole server transaction: the pass is done again row by row.
  failed = true;
}

bool THistory::BeginTransaction(QString &error) {
  // Rows wait from a pass that could not write: a SQLite file is taken for writing at once, so that
  // a lock another connection still holds costs one short wait, not every waiting row run again up
  // to a commit that fails.
  if (!pg && takeFileAtOnce) {
    try {
      data->Exec(QStringLiteral("BEGIN EXCLUSIVE"));
      return true;
    } catch (const EDatabaseError &e) {
      error = e.Message();
      return false;
    }
  }
  if (data->BeginTrans())
    return true;
  error = ErrorText(data->Database().lastError());
  return false;
}

void THistory::ExecWaiting() {
  takeFileAtOnce = false;
  if (waiting.empty() || !saving)
    return;
  takeFileAtOnce = true;
  std::vector<TRow> earlier;
  earlier.swap(waiting);
  for (TRow &r : earlier) {
    if (damagedTables.contains(r.Table))
      continue;
    try {
      ExecRow(r);
    } catch (...) {
      Report(FailureText(r.Current ? kCurrentFailed : kEarlierFailed, CurrentExceptionText()));
    }
  }
}

void THistory::TableDamaged(const TRow &row) {
  if (damagedTables.contains(row.Table))
    return;
  damagedTables.insert(row.Table);
  newDamage = true;
  QString name;
  if (const TVar *v = context.Vars.GetVarByID(row.Table))
    name = v->Block.isEmpty() ? v->ValueName : v->Block + QStringLiteral(": ") + v->ValueName;
  Report(QStringLiteral("A(z) Saved%1 mentés tábla sérült: a(z) %2 változó értékei a javításig (a program "
                        "következő indításáig) nem mentődnek; a többi változó mentése folytatódik.")
             .arg(row.Table)
             .arg(name));
}

void THistory::KeepForNextPass() {
  // Behind the rows that wait already (a minute pass after a dense pass that could not write).
  std::vector<TRow> kept;
  kept.swap(waiting);
  kept.reserve(kept.size() + rows.size());
  std::move(rows.begin(), rows.end(), std::back_inserter(kept));
  rows.clear();
  // The damaged tables' rows are not kept.
  std::erase_if(kept, [&](const TRow &r) { return damagedTables.contains(r.Table); });
  if (kept.size() > kMaxWaitingRows) {
    QSet<TVar *> dropped;
    for (std::size_t i = kMaxWaitingRows; i < kept.size(); ++i)
      if (kept[i].V)
        dropped.insert(kept[i].V);
    kept.resize(kMaxWaitingRows);
    std::vector<TUndo> back;
    for (const TUndo &u : undo)
      if (dropped.contains(u.V))
        back.push_back(u);
    RestoreStates(back);
    if (!waitingFullReported)
      Report(QStringLiteral("A mentett adatokat tartalmazó adatbázis nem írható; már %1 mentési sor vár a "
                            "memóriában, a további értékek közül csak az éppen aktuálisak mentődnek.")
                 .arg(kMaxWaitingRows));
    waitingFullReported = true;
  }
  for (TRow &r : kept)
    r.V = nullptr;
  waiting = std::move(kept);
}

void THistory::StopIfUnsaved(const QString &message) {
  if (!data->Connected()) {
    stopped = true;
    stopReported = true;
  } else if (data->FailedOnLock()) {
    stopped = true;
    stopReported = true;
    if (TDm *dm = context.Data ? context.Data->Dm() : nullptr)
      dm->DataStoreLink().Locked(message);
  } else if (!data->InTransaction()) {
    // SQLite rolled the pass back by itself: a further row would be committed on its own, and
    // saved again with the others at the next pass.
    stopped = true;
  }
}

void THistory::RestoreStates(const std::vector<TUndo> &states) {
  // Newest first, so a variable met twice ends in its state before the pass.
  for (auto it = states.rbegin(); it != states.rend(); ++it) {
    it->V->LastSavedValue = it->LastSavedValue;
    it->V->LastSavedTime = it->LastSavedTime;
    it->V->LastSameValueTime = it->LastSameValueTime;
  }
}

void THistory::FinishPass(const QString &commitText, bool withCommand) {
  if (stopped) {
    // Nothing of the pass was committed: its rows wait for the next pass.
    if (data->InTransaction())
      data->RollbackTrans();
    KeepForNextPass();
  } else if (insertCount > 0) {
    if (failed) {
      data->RollbackTrans();
      RedoRowByRow();
    } else if (!data->CommitTrans()) {
      const QString message = ErrorText(data->Database().lastError());
      const bool lost = !data->Connected();
      if (data->FailedOnLock()) {
        if (TDm *dm = context.Data ? context.Data->Dm() : nullptr)
          dm->DataStoreLink().Locked(message);
      } else if (!lost) {
        Report(commitText + message + (withCommand ? QLatin1Char(' ') + lastCommand : QString()));
      }
      const bool onLock = data->FailedOnLock();
      // SQLite keeps a transaction whose COMMIT waited for a lock in vain; a server ends it.
      if (data->InTransaction())
        data->RollbackTrans();
      if (pg && !lost)
        RedoRowByRow();
      else if (lost || onLock)
        KeepForNextPass();
      else
        RestoreStates(undo);
    } else {
      waitingFullReported = false;
      if (TDm *dm = context.Data ? context.Data->Dm() : nullptr)
        dm->DataStoreLink().Written();
    }
  }
  insertCount = 0;
  failed = false;
  rows.clear();
  undo.clear();
  // A table found damaged ended the pass: the rest of it goes in at once without that table.
  if (newDamage && stopped && data->Connected()) {
    newDamage = false;
    stopped = false;
    stopReported = false;
    ExecWaiting();
    FinishPass(commitText, withCommand);
  }
  newDamage = false;
}

void THistory::RedoRowByRow() {
  const QString savepoint = QStringLiteral("history_row");
  if (!data->BeginTrans()) {
    RestoreStates(undo);
    return;
  }
  try {
    // Deferred checks fail at their own row, inside its savepoint, not at the commit.
    data->Exec(QStringLiteral("SET CONSTRAINTS ALL IMMEDIATE"));
    for (const TRow &r : rows) {
      data->Exec(QStringLiteral("SAVEPOINT ") + savepoint);
      const QString error = data->ExecPrepared(r.Sql, r.Params);
      if (error.isEmpty()) {
        data->Exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
      } else {
        data->Exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
        lastCommand = r.Sql;
        Report(FailureText(r.Current ? kCurrentFailed : kEarlierFailed, error));
        if (!r.Current)
          continue;
        std::vector<TUndo> own;
        for (const TUndo &u : undo)
          if (u.V == r.V)
            own.push_back(u);
        RestoreStates(own);
      }
    }
  } catch (...) {
    Report(QStringLiteral("Hiba az adatok mentésekor! ") + CurrentExceptionText());
    data->RollbackTrans();
    RestoreStates(undo);
    return;
  }
  if (!data->CommitTrans()) {
    Report(QStringLiteral("Hiba az adat commit-kor! ") + ErrorText(data->Database().lastError()));
    RestoreStates(undo);
  }
}

// --- Charts ------------------------------------------------------------------------------------

void THistory::AddGrafikonPoint(TVar &v) {
  // AsDouble reads a null or unread value as 0: a point there would draw a false drop to zero.
  if (v.GrafikonID.isEmpty() || v.Value.IsNull() || v.Value.IsUnassigned())
    return;
  try {
    const QDateTime now = Now();
    const double value = v.AsDouble();
    // A trend popup links itself with the variable's own ID twice, appended to the lists; the
    // last such links are the open popups', whatever map chart carries that number too.
    QList<ITrendChart *> popups;
    for (const IHistoryCharts::TPopupTrend &p : charts.PopupTrends())
      if (p.MapOrVarID == v.ID)
        popups.append(p.Chart);
    QList<bool> popupLink(v.GrafikonID.size(), false);
    qsizetype popupLinks = 0;
    for (qsizetype i = v.GrafikonID.size() - 1; i >= 0 && popupLinks < popups.size(); --i)
      if (v.GrafikonID[i] == v.ID && v.GrafikonLineID.value(i) == v.ID) {
        popupLink[i] = true;
        ++popupLinks;
      }
    for (qsizetype k = 0; k < popupLinks; ++k)
      if (popups[k])
        popups[k]->AddPoint(0, now, value);
    for (int i = 0; i < v.GrafikonID.size(); ++i) {
      if (popupLink[i])
        continue;
      const IHistoryCharts::TFound found = charts.FindControlByID(v.GrafikonID[i]);
      if (!found.Found || !found.Chart)
        continue;
      const int line = v.GrafikonLineID.value(i);
      if (line >= 1 && line <= found.Chart->SeriesCount())
        found.Chart->AddPoint(line - 1, now, value);
    }
  } catch (...) {
    Report(QStringLiteral("AddGrafikonPoint hiba. ") + v.LongName() + QStringLiteral("   ") +
           CurrentExceptionText());
  }
}

void THistory::PostChartRefresh() {
  IDmData *d = context.Data;
  TDataSet *grafikon = d ? d->GrafikonT() : nullptr;
  if (!grafikon || !grafikon->Active() || grafikon->IsEmpty())
    return;
  if (grafikon->FieldByName("Trend").AsBoolean())
    postMessage(context.MessageTarget, WM_ChartRefresh);
}

void THistory::RefreshLiveCharts() {
  const QDateTime now = Now();
  for (const IHistoryCharts::TMapChart &c : charts.TrendMapControls()) {
    IHistoryCharts::TFound found;
    try {
      found = charts.FindControlByID(c.ControlID);
    } catch (...) {
      Report(QStringLiteral("Hiba: Nem grafikon. ") + CurrentExceptionText() + QLatin1Char('\r') + c.Name);
      continue;
    }
    if (found.Found && found.Chart)
      MoveLiveChart(*found.Chart, now, true);
  }
}

void THistory::MoveLiveChart(ITrendChart &chart, const QDateTime &now, bool pickers) {
  if (!chart.LiveTrend())
    return;
  std::optional<double> days = chart.IntervalDays();
  if (!days) {
    days = 1.0;
    chart.SetIntervalDays(1.0);
  }
  const QDateTime start = now.addMSecs(qint64(-*days * 86400000.0));
  chart.SetTimeAxis(start, now.addSecs(120));
  if (pickers)
    chart.SetPickers(start);
}

} // namespace tarvindo
