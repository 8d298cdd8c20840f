// History saving: after each scan cycle the values of the saved variables go into their history
// tables "Saved" + id of the data store, by each variable's save mode, and only when they changed;
// the live trends follow. One computer of a project saves: the one whose SetByPC row has SaveData.
#pragma once

#include "RuntimeContext.h"
#include "SqlDataSet.h"
#include "Vars.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlQuery>

#include <functional>
#include <optional>
#include <vector>

namespace tarvindo {

// A value as a float column of the data store takes it: a number, or NULL when it is missing;
// throws EDatabaseError for a text that does not read as a number (SQLite would store the text
// in the column as it is, a server would refuse it).
QVariant FloatColumnValue(const TVarValue &value);

// A trend chart as the history saving moves it: a chart control of a map page or the chart of a
// popup trend window.
class ITrendChart {
 public:
  virtual ~ITrendChart() = default;
  virtual int SeriesCount() const = 0;
  // Appends the point ('time', 'value') to the series 'index' (from 0).
  virtual void AddPoint(int index, const QDateTime &time, double value) = 0;
  // The chart shows the live trend: its trend button ("TrendButton_" + id) exists and is down, and
  // its interval chooser ("IntervallCombo_" + id) exists.
  virtual bool LiveTrend() const = 0;
  // The interval in days of the chooser's current row ("IdoValue"); none when it cannot be read.
  virtual std::optional<double> IntervalDays() const = 0;
  virtual void SetIntervalDays(double days) = 0;
  // The time (bottom) axis runs from 'from' to 'to'.
  virtual void SetTimeAxis(const QDateTime &from, const QDateTime &to) = 0;
  // A map chart's time and date pickers ("TimeSetting_", "DateSetting_" + id) show 'start'; their
  // change handler does not fire for it and is GrafikonIntervallChanged afterwards.
  virtual void SetPickers(const QDateTime &start) = 0;
};

// The chart side of the history saving: the trend charts of the screens and popup windows, and the
// trend subsystem's periodic feed. The screens and trends subsystems implement it.
class IHistoryCharts {
 public:
  virtual ~IHistoryCharts() = default;

  // A map control that is a trend chart (MapControls, TMapControl.TrendGrafikon).
  struct TMapChart {
    int ControlID = 0;
    QString Name;
  };
  virtual QList<TMapChart> TrendMapControls() = 0;

  // FindControlByID: the built control of the Controls row 'id'. Found is false when its map page
  // is not built; Chart is null when the control is no chart. May throw.
  struct TFound {
    bool Found = false;
    ITrendChart *Chart = nullptr;
  };
  virtual TFound FindControlByID(int id) = 0;

  // The open popup windows that show a variable's trend (Grafikon set), with that variable's id.
  struct TPopupTrend {
    int MapOrVarID = 0;
    ITrendChart *Chart = nullptr;
  };
  virtual QList<TPopupTrend> PopupTrends() = 0;

  // The trend subsystem's AddGrafikonPoint: the point (now, value) on every chart line of 'v'.
  virtual void AddGrafikonPoint(TVar &v) = 0;
};

// Until the screens and trends exist: no chart is built, nothing is drawn.
class THistoryChartsStandIn : public IHistoryCharts {
 public:
  QList<TMapChart> TrendMapControls() override { return {}; }
  TFound FindControlByID(int) override { return {}; }
  QList<TPopupTrend> PopupTrends() override { return {}; }
  void AddGrafikonPoint(TVar &) override {}
};

// What the history saving asks of the main window.
class IHistoryHost {
 public:
  virtual ~IHistoryHost() = default;
  // SaveAdatLabel is shown while a saving pass runs.
  virtual void ShowSaveAdatLabel(bool visible) = 0;
  // The main page control shows the trend page (GrafikonTab), the map page (TerkepTab).
  virtual bool GrafikonTabShown() const = 0;
  virtual bool TerkepTabShown() const = 0;
  // The chooser of the saving computer (TSaveDataPCForm), shown modally.
  virtual void ChooseSavingPc() = 0;
};

class THistory {
 public:
  THistory(TRuntimeContext &context, IHistoryHost &host, IHistoryCharts &charts);
  ~THistory();

  // LookSaveData: makes sure one computer saves: with several marked the chooser opens; with none,
  // this computer marks its own SetByPC row. Failures are ignored.
  void LookSaveData();
  // AdatMentes: one saving pass, the dense pass of every call and the minute pass of a new minute,
  // each in one transaction of the data store. The rows of a pass that met a lock or a lost
  // connection wait in memory (bounded) and go in first with the next pass that can write; a row
  // the data store refuses leaves its variable's saved state as it was, so that its value is saved
  // at the next pass. A history table found damaged is left out with its variable. Reports its
  // failures; a lock or a lost connection once for its episode (TDataStoreLink). Skipped whole
  // while the run state pauses the saving, and on the saving computer while its data store is not
  // open, so that the first pass after it records the values as they are then. Once a minute it
  // reads this computer's SetByPC row again, so that the saving computer can be changed while
  // the stations run.
  void AdatMentes();
  // SaveVarValue: writes the rows of 'v' when its value changed since its last row. Inside a pass.
  void SaveVarValue(TVar &v);

  // The clock of the passes; the system clock unless replaced.
  void SetClock(std::function<QDateTime()> clock) { this->clock = std::move(clock); }

  // Whether save mode 'saveFlag' takes part in the minute pass of 'minute', when the hour of the
  // call is 'hour' and the last minute pass was in 'oldHour'.
  static bool MinutePassSelects(int saveFlag, int minute, int hour, int oldHour);

 private:
  // One insert of a pass, kept for a PostgreSQL pass that has to be done again, and for a pass that
  // could not write (its rows wait for the next one).
  struct TRow {
    TVar *V = nullptr;    // none for a row that waited from an earlier pass
    bool Current = false; // the row of the value now (false: the end of a flat stretch)
    QString Sql;
    QVariantList Params;
    int Table = 0; // the id of its history table
  };
  // The rows of passes that met a lock or a lost connection, kept in memory at most this many
  // (the oldest), and written first by the next pass that can write.
  static constexpr std::size_t kMaxWaitingRows = 100000;
  // A variable's saved state before the pass moved it.
  struct TUndo {
    TVar *V = nullptr;
    TVarValue LastSavedValue;
    QDateTime LastSavedTime;
    QDateTime LastSameValueTime;
  };
  QDateTime Now() const;
  void Report(const QString &text) const;
  // Once a minute by the clock of the passes: this computer's SetByPC row read again.
  void CheckSavingRole();
  // This computer saves but its data store is not open (or is being opened again).
  bool DataStoreDown();
  // After a failed statement of the pass: when it cannot save any more (the connection is lost,
  // another connection holds the lock, or SQLite ended the transaction by itself, as on a full
  // disk), the pass stops. The lock is told to the link here; a lost connection the connection
  // told it already.
  void StopIfUnsaved(const QString &message);
  // Starts a pass: this computer saves and the data store is open.
  void BeginPass();
  // Commits the pass; a failure rolls back and reports 'commitText' + message (+ a blank and the
  // last command when 'withCommand'). On PostgreSQL a failed pass is done once more row by row.
  void FinishPass(const QString &commitText, bool withCommand);
  void RestoreStates(const std::vector<TUndo> &states);
  // Runs the pass's rows again, each inside a savepoint and with deferred checks made immediate,
  // so a refused row costs only itself (and its variable's state goes back).
  void RedoRowByRow();
  // Builds and runs one insert of 'v'; throws EDatabaseError when it fails.
  void Insert(TVar &v, bool current, const QDateTime &time, const TVarValue &value);
  // Runs 'row' in the pass's transaction; kept only, once the pass cannot write. Throws
  // EDatabaseError when it fails.
  void ExecRow(TRow row);
  // The waiting rows run first in the pass.
  void ExecWaiting();
  // Begins the pass's transaction; false with the reason in 'error'.
  bool BeginTransaction(QString &error);
  // The rows of a pass that could not write wait for the next one; the variables keep their moved
  // states. Beyond the bound the newer rows are dropped and their variables' states go back, so
  // that their values then are saved at the next pass.
  void KeepForNextPass();
  // SQLite found the history table of 'row' damaged: its variables are left out from now on,
  // told once by name.
  void TableDamaged(const TRow &row);
  // The link columns' values appended to 'params', Current: the linked variables' values, else
  // their last saved ones. Returns the columns present: bit k for LinkValue(k + 1).
  int BuildLinkValues(TVar &v, bool current, QVariantList &params) const;
  // The insert into "Saved" + 'id' with the link columns 'linkColumns', made once per table and
  // shape; throws EDatabaseError for a name that is no safe table name.
  QString InsertSql(int id, int linkColumns);
  // The stored form of a time stamp.
  const QVariant &StampValue(const QDateTime &time);
  // The inner AddGrafikonPoint: the saved value on the charts of 'v'.
  void AddGrafikonPoint(TVar &v);
  void MinutePass(int hour);
  void MoveLiveChart(ITrendChart &chart, const QDateTime &now, bool pickers);
  void RefreshLiveCharts();
  void PostChartRefresh();
  bool ThisPcSaves() const;
  QString FailureText(const QString &head, const QString &message) const;

  TRuntimeContext &context;
  IHistoryHost &host;
  IHistoryCharts &charts;
  std::function<QDateTime()> clock;

  // SaveTime, OldMin, OldTime, OldHour; the minute and hour start unlike any clock value, so the
  // first call of a run makes a minute pass.
  QDateTime SaveTime;
  int OldMin = -1;
  QDateTime OldTime;
  int OldHour = -1;

  // The pass in hand.
  TConnection *data = nullptr;
  bool saving = false; // this computer saves and the data store is open
  int insertCount = 0; // inserts of the pass's transaction
  bool failed = false; // a PostgreSQL insert failed: the transaction is lost, the rows only kept
  // The pass cannot save any more (a lock, a lost connection, SQLite ended the transaction, a
  // damaged table): nothing more is written, its rows are kept for the next pass.
  bool stopped = false;
  // ... and the cause has been reported for its episode: no report per variable.
  bool stopReported = false;
  bool pg = false;
  QString lastCommand;
  std::vector<TRow> rows;
  std::vector<TUndo> undo;
  QHash<qint64, QString> insertSql; // by table, dialect and link columns
  QDateTime stampTime;
  QVariant stampValue;

  QDateTime lastRoleCheck; // when this computer's SetByPC row was last read

  std::vector<TRow> waiting;
  bool waitingFullReported = false;
  // History tables SQLite found damaged in this run, by variable id; the repair at the next start
  // mends them.
  QSet<int> damagedTables;
  bool newDamage = false;      // a table of this pass was found damaged
  bool takeFileAtOnce = false; // the pass begins with rows that waited
};

} // namespace tarvindo
