// Evaluation of the project's expressions against the run-time variables: every name in the text
// is replaced by the current value of its variable or system variable, and the result is
// computed by the formula engine. Failures never escape: the result is 0 and each message is
// collected once in the caller's text. A message quotes at most ReportQuoteLength characters of
// the expression, of a name or of the engine's text, and says the whole length of a longer one.
#pragma once

#include "CalcHandle.h"
#include "CalcItem.h"
#include "Vars.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvindo {

class TArtFormula;

// The PLC objects of the PLC list as the expressions see them: by position, their name and their
// error flag.
class IPlcList {
 public:
  virtual ~IPlcList() = default;
  virtual int PlcCount() const = 0;
  virtual QString PlcName(int index) const = 0;
  virtual bool PlcError(int index) const = 0;
};

// What evaluation needs of the main window.
class ICalcHost {
 public:
  virtual ~ICalcHost() = default;
  // The alarm word of the alarm handling.
  virtual quint16 JelzoW() const { return 0; }
  virtual int UnSentMails() const { return 0; }
  // The designer's checked menu item.
  virtual bool DesignerMode() const { return false; }
  // The map tab is the active page of the main page control.
  virtual bool MapTabShown() const { return false; }
  // The error line and log; the default is the program's error channel.
  virtual void WErrorInfo(const QString &text);
};

class TCalcValue {
 public:
  // The first 19 items of the system-variable list, in their fixed order.
  static const QStringList &FixedSysVars();
  // The function names that substitution leaves as they are.
  static const QStringList &FuncList();

  // Loop turns and calls one evaluation may take: far beyond any real formula, and a formula that
  // never ends fails within a fraction of a second instead of stopping the scan cycle.
  static constexpr qint64 StepBudget = 1000000;

  // Sets the step budget on 'calc', which every evaluation of the station runs on.
  TCalcValue(TVars &vars, TArtFormula &calc);
  ~TCalcValue();
  TCalcValue(const TCalcValue &) = delete;
  TCalcValue &operator=(const TCalcValue &) = delete;

  // Neither is owned; without a host the defaults of ICalcHost apply, without a PLC list there are
  // no PLCs.
  void SetHost(ICalcHost *host) { host_ = host; }
  void SetPlcList(IPlcList *plcs);
  // Tests set the time of the time-of-day system variables; empty restores the clock.
  void SetClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

  // Evaluates 's'; 0 when it is empty or anything failed, each message added once to 'unknown'.
  double CalcValueOf(const QString &oName, const QString &vName, const QString &s, QString &unknown);
  // As above for the text of 'h', bound at the first evaluation and again after a change.
  double CalcValueOf(TCalcHandle &h, const QString &oName, const QString &vName, QString &unknown);
  // The value of the calculated variable 'var': its Expression evaluated through the handle the
  // variable keeps, messages naming the owner "Értékadás " and the variable's full name.
  double CalcValueOf(TVar &var, QString &unknown);
  // The names of 'vName' sorted into system variables, existing variables and unknown names, in
  // text order with repetitions; function names are left out. Evaluates nothing.
  void GetVarListFromExp(const QString &vName, QStringList &existLst, QStringList &unknownLst,
                         QStringList &systemLst);

  // The engine's text of the last evaluation.
  QString StrCalcResult() const;
  // That text is written from the number the evaluation returned, so an equal number gives an
  // equal text; false when the formula engine gave the text itself.
  bool StrCalcResultFromNumber() const { return resultFromNumber_; }

  // The system-variable list: the fixed 19 names, then "sv_PlcError." and each PLC's name.
  const QStringList &SysVars() const { return sysVars_; }
  // Rebuilds the PLC items of the system-variable list from the PLC list.
  void SetPlcErrors();
  // Forgets what the texts seen so far resolved to (the variables or the PLCs changed in a way
  // the variable list does not count).
  void Invalidate();

 private:
  using TEntry = TCalcEntry;

  // Forgets the bindings when the variables or the PLC list changed since they were made.
  void CheckGenerations();
  TEntry &EntryOf(const QString &s);
  TEntry &EntryOf(TCalcHandle &h);
  std::shared_ptr<TEntry> SharedEntryOf(const QString &s);
  void BuildEntry(const QString &s, TEntry &e);
  // The names of the value slots of a text with 'n' slots; one list per count, shared by every
  // text, so that the engine sees the same list from one text to the next.
  const QStringList &SlotNames(std::size_t n);
  // Evaluates 'e', the binding of 's'; 'names' gives the owner and variable names for messages.
  template <typename Names>
  double Evaluate(TEntry &e, const QString &s, const Names &names, QString &unknown);
  int SysVarIndex(const QString &name) const;
  QString SysVarText(int index, const QDateTime &now) const;
  bool RunFast(TEntry &e, QString &plcError, double &result);
  // The value of slot 'k' of 'e' as a number for RunFast, in the cases other than a variable that
  // holds a number; false when only substitution gives its meaning. 'now' is read at most once.
  bool LoadSlot(TEntry &e, std::size_t k, std::optional<QDateTime> &now, QString &plcError, double &x);
  double RunText(const TEntry &e, const QString &oName, const QString &vName, const QString &s,
                 QString &plcError, QString &unknown);
  void Report(QString &unknown, const QString &message, bool toChannel);
  void ReportBusy(const QString &oName, const QString &vName, const QString &s, QString &unknown);
  QDateTime Now() const;

  TVars &vars_;
  TArtFormula &calc_;
  ICalcHost *host_ = nullptr;
  ICalcHost defaultHost_;
  IPlcList *plcs_ = nullptr;
  std::function<QDateTime()> clock_;
  QStringList sysVars_;
  QHash<QString, int> sysVarIndex_; // case-folded name -> index
  QHash<QString, std::shared_ptr<TEntry>> entries_;
  // The epoch of the bindings: a new one at every Invalidate, unique among all instances, so that
  // a handle bound before (or by another instance) binds again.
  quint64 epoch_ = 0;
  std::vector<QStringList> slotNames_;
  // The entries found lately, by the address of their text: callers pass the same string every
  // cycle, so most lookups need neither a hash of the text nor a comparison. An entry keeps its
  // text (and with it that address) alive.
  struct TRecent {
    const QChar *text = nullptr;
    qsizetype size = 0;
    TEntry *entry = nullptr;
  };
  static constexpr std::size_t kRecentSize = 2048; // a power of two
  std::vector<TRecent> recent_ = std::vector<TRecent>(kRecentSize);
  quint64 entriesVarsGeneration_ = ~quint64(0);
  quint64 plcGeneration_ = 0;
  quint64 entriesPlcGeneration_ = 0;
  // The last result: its text, or the number it is written from.
  mutable QString strCalcResult_;
  double lastNumber_ = 0;
  mutable bool resultPending_ = false;
  bool resultFromNumber_ = false;
  bool busy_ = false;
  std::vector<TCalcItem> vals_;
};

} // namespace tarvindo
