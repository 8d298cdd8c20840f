#include "CalcValue.h"

#include "ArtFormula.h"
#include "ErrorLog.h"
#include "FlagGuard.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace tarvindo {

void ICalcHost::WErrorInfo(const QString &text) {
  tarvindo::WErrorInfo(text);
}

namespace {

// The first character of a name: the ASCII letters, "_" and every character beyond ASCII (the
// accented letters of the projects' texts).
bool IsNameStart(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_' || u >= 128;
}

bool IsDigitChar(QChar c) {
  return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool IsNameChar(QChar c) {
  return IsNameStart(c) || IsDigitChar(c) || c == u'.';
}

// Characters that may stand between the names of a text evaluated with value slots: numbers,
// blanks, arithmetic, comparisons, parentheses and argument separators. Anything else (quotes,
// assignments, the engine's other operators) is evaluated by substituting the text.
bool IsPlainExpressionChar(QChar c) {
  switch (c.unicode()) {
  case u' ':
  case u'\t':
  case u'+':
  case u'-':
  case u'*':
  case u'/':
  case u'^':
  case u'(':
  case u')':
  case u',':
  case u'<':
  case u'>':
  case u'=':
  case u'.':
    return true;
  default:
    return IsDigitChar(c);
  }
}

// Kept names whose result is a number whenever their arguments are numbers.
bool IsNumericFunction(const QString &upperName) {
  static const QStringList names = {
      QStringLiteral("OR"),      QStringLiteral("AND"),       QStringLiteral("ABS"),
      QStringLiteral("INT"),     QStringLiteral("MOD"),       QStringLiteral("EVEN"),
      QStringLiteral("ODD"),     QStringLiteral("SIGN"),      QStringLiteral("TRUNC"),
      QStringLiteral("ROUND"),   QStringLiteral("ROUNDDOWN"), QStringLiteral("ROUNDUP"),
      QStringLiteral("CEILING"), QStringLiteral("FLOOR"),     QStringLiteral("SQR"),
      QStringLiteral("SQRT"),    QStringLiteral("POWER"),     QStringLiteral("EXP"),
      QStringLiteral("LN"),      QStringLiteral("LOG"),       QStringLiteral("LOG10"),
      QStringLiteral("PI"),      QStringLiteral("SIN"),       QStringLiteral("COS"),
      QStringLiteral("TAN"),     QStringLiteral("ATAN"),      QStringLiteral("ATAN2")};
  return names.contains(upperName);
}

// A text in the form numbers are written in ("-12.5", "1E20", "1E-5"): the engine reads it as one
// number token (after a "-" as a sign).
bool IsPlainNumber(const QString &t) {
  const qsizetype n = t.size();
  qsizetype i = 0;
  if (i < n && t.at(i) == u'-')
    ++i;
  const qsizetype digitsFrom = i;
  while (i < n && IsDigitChar(t.at(i)))
    ++i;
  if (i == digitsFrom)
    return false;
  if (i < n && t.at(i) == u'.') {
    ++i;
    const qsizetype f = i;
    while (i < n && IsDigitChar(t.at(i)))
      ++i;
    if (i == f)
      return false;
  }
  if (i < n && (t.at(i) == u'E' || t.at(i) == u'e')) {
    ++i;
    if (i < n && (t.at(i) == u'-' || t.at(i) == u'+'))
      ++i;
    const qsizetype e = i;
    while (i < n && IsDigitChar(t.at(i)))
      ++i;
    if (i == e)
      return false;
  }
  return i == n;
}

// The number that 'v' reads back as from its text of 15 significant digits. Most values need no
// text: a value whose shortest exact form has at most 15 digits is that text already.
bool Round15Text(double v, double &out, QString (*toText)(double)) {
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  if (r.ec == std::errc()) {
    int digits = 0;
    bool leading = true;
    for (const char *p = buf; p < r.ptr && *p != 'e'; ++p) {
      if (*p < '0' || *p > '9')
        continue;
      if (leading && *p == '0')
        continue;
      leading = false;
      ++digits;
    }
    if (digits <= 15) {
      out = v == 0 ? 0.0 : v; // "-0" is written as "0"
      return true;
    }
    // More digits: rounded to fifteen. Every correct rounding gives the same digits unless the
    // value lies on a tie, which twenty digits ending in "50000" may be; that case takes the text.
    char wide[48];
    const auto w = std::to_chars(wide, wide + sizeof wide, v, std::chars_format::scientific, 19);
    const char *mantissa = wide + (wide[0] == '-' ? 1 : 0);
    // "d.ddd…": digit k (1-based) is at mantissa[k] for k >= 2
    if (w.ec == std::errc() && std::isfinite(v) && std::string_view(mantissa + 16, 5) != "50000") {
      char narrow[40];
      const auto n = std::to_chars(narrow, narrow + sizeof narrow, v, std::chars_format::scientific, 14);
      if (n.ec == std::errc() && std::from_chars(narrow, n.ptr, out).ec == std::errc())
        return true;
    }
  }
  const QString t = toText(v);
  return IsPlainNumber(t) && TryStrToFloat(t, out);
}

// Round15Text by arithmetic, for the magnitudes values and results mostly have: 'v' times a power
// of ten (exact up to 1E22) is a product whose exact value an FMA gives, so its rounding to a whole
// number of 15 digits is exact, and that number over the same power is the correctly rounded double
// of the 15 digits. False when 'v' is outside those magnitudes, the digits lie near a tie (where the
// text decides), or 'v' is a power of two whose 15 digits read back as another number (its lower
// neighbour lies closer than the upper): Round15Text then answers.
bool Round15Arith(double v, double &out) {
  static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const double a = std::fabs(v);
  if (!(a >= 1e-8 && a < 1e15))
    return false;
  int e2 = 0;
  const double mantissa = std::frexp(a, &e2);
  // 10^e <= a < 10^(e + 1), found from the binary exponent and corrected below by the product.
  int e = ((e2 - 1) * 78913) >> 18;
  for (int tries = 0;; ++tries) {
    const int k = 14 - e;
    if (k < 0 || k > 22 || tries == 3)
      return false;
    const double scale = kPow10[k];
    const double hi = a * scale;
    const double lo = std::fma(a, scale, -hi); // a * scale == hi + lo exactly
    if (hi > 1e15 || (hi == 1e15 && lo >= 0)) {
      ++e;
      continue;
    }
    if (hi < 1e14 || (hi == 1e14 && lo < 0)) {
      --e;
      continue;
    }
    const double m = std::nearbyint(hi);
    // 'm' is the nearest whole number of the exact product unless the product lies near a half.
    if (std::fabs((hi - m) + lo) >= 0.499)
      return false;
    const double r = m / scale;
    if (r == a) {
      out = v;
      return true;
    }
    if (mantissa == 0.5)
      return false;
    out = v < 0 ? -r : r;
    return true;
  }
}

bool Round15(double v, double &out, QString (*toText)(double)) {
  if (v == 0) {
    out = 0.0; // "-0" is written as "0"
    return true;
  }
  return Round15Arith(v, out) || Round15Text(v, out, toText);
}

constexpr int kSvTime = 6;
constexpr int kSvDate = 7;
constexpr int kSvDayOfTheWeek = 8;
constexpr int kFixedSysVars = 19;

} // namespace

namespace {
std::atomic<quint64> gNextEpoch{1};
} // namespace

// One name of a text with what it resolved to (the name itself is kept apart, in the entry's
// 'names': an evaluation reads it only for a message or a lookup). Two slots share a cache line.
struct alignas(32) TCalcSlot {
  enum TKind : quint8 { skSys, skVar, skLookup };
  TVar *var = nullptr;
  // The last value loaded and its form after the round trip through its text.
  double lastRaw = 0;
  double lastRounded = 0;
  int sysIndex = -1;
  TKind kind = skVar;
  bool lastValid = false;
};

using TSlot = TCalcSlot;

// What the scan of one text found: the text between the names, the name slots, and whether the
// text can be computed with the values loaded into compiled slots.
struct TCalcEntry {
  // What an evaluation with slots reads, side by side.
  bool fast = false;
  bool needsTime = false;
  bool lastResultValid = false;
  std::vector<TSlot> slotList;
  // The last result and its form after the round trip through the engine's text.
  double lastResultRaw = 0;
  double lastResult = 0;
  TFormulaHandle formula; // 'tmpl' compiled with 'slotNames'

  QStringList names;            // the name of each slot as the text writes it
  QStringList literals;         // one more than the occurrences
  std::vector<int> occurrences; // slot of each name occurrence, in text order
  std::vector<bool> quoted;     // the occurrence stands inside quotes
  QString errorMessage;         // the unknown name, or a failed lookup
  QString text;                 // the expression, shared with the callers' string
  QString tmpl;                 // the text with the slots' own names
  QStringList slotNames;
};

const QStringList &TCalcValue::FixedSysVars() {
  static const QStringList list = {QStringLiteral("sv_Second"),
                                   QStringLiteral("sv_Minute"),
                                   QStringLiteral("sv_Hour"),
                                   QStringLiteral("sv_Day"),
                                   QStringLiteral("sv_Month"),
                                   QStringLiteral("sv_Year"),
                                   QStringLiteral("sv_Time"),
                                   QStringLiteral("sv_Date"),
                                   QStringLiteral("sv_DayOfTheWeek"),
                                   QStringLiteral("True"),
                                   QStringLiteral("False"),
                                   QStringLiteral("Igaz"),
                                   QStringLiteral("Hamis"),
                                   QStringLiteral("sv_AlarmRegister"),
                                   QStringLiteral("sv_Alarmed"),
                                   QStringLiteral("sv_NewAlarm"),
                                   QStringLiteral("sv_NyugtazniKell"),
                                   QStringLiteral("sv_PlcError"),
                                   QStringLiteral("sv_UnsentMails")};
  return list;
}

const QStringList &TCalcValue::FuncList() {
  static const QStringList list = {
      QStringLiteral("OR"),      QStringLiteral("AND"),         QStringLiteral("IFF"),
      QStringLiteral("ISBLANK"), QStringLiteral("ISNA"),        QStringLiteral("ISNUMBER"),
      QStringLiteral("ISTEXT"),  QStringLiteral("CONCATENATE"), QStringLiteral("LEN"),
      QStringLiteral("LEFT"),    QStringLiteral("RIGHT"),       QStringLiteral("MID"),
      QStringLiteral("UPPER"),   QStringLiteral("LOWER"),       QStringLiteral("TRIM"),
      QStringLiteral("FIXED"),   QStringLiteral("DOLLAR"),      QStringLiteral("ABS"),
      QStringLiteral("INT"),     QStringLiteral("MOD"),         QStringLiteral("EVEN"),
      QStringLiteral("ODD"),     QStringLiteral("SIGN"),        QStringLiteral("TRUNC"),
      QStringLiteral("ROUND"),   QStringLiteral("ROUNDDOWN"),   QStringLiteral("ROUNDUP"),
      QStringLiteral("CEILING"), QStringLiteral("FLOOR"),       QStringLiteral("RAND"),
      QStringLiteral("SQR"),     QStringLiteral("SQRT"),        QStringLiteral("POWER"),
      QStringLiteral("INVRT"),   QStringLiteral("FACT"),        QStringLiteral("EXP"),
      QStringLiteral("LN"),      QStringLiteral("LOG"),         QStringLiteral("LOG10"),
      QStringLiteral("PI"),      QStringLiteral("DEGREES"),     QStringLiteral("RADIANS"),
      QStringLiteral("SIN"),     QStringLiteral("COS"),         QStringLiteral("TAN"),
      QStringLiteral("ASIN"),    QStringLiteral("ACOS"),        QStringLiteral("ATAN"),
      QStringLiteral("COSH"),    QStringLiteral("ATAN2"),       QStringLiteral("ASINH"),
      QStringLiteral("ACOSH"),   QStringLiteral("ATANH")};
  return list;
}

TCalcValue::TCalcValue(TVars &vars, TArtFormula &calc)
    : vars_(vars), calc_(calc), epoch_(gNextEpoch.fetch_add(1, std::memory_order_relaxed)) {
  calc_.SetRunLimits(StepBudget, calc_.MaxStringLength());
  SetPlcErrors();
}

TCalcValue::~TCalcValue() = default;

void TCalcValue::SetPlcList(IPlcList *plcs) {
  plcs_ = plcs;
  SetPlcErrors();
}

void TCalcValue::SetPlcErrors() {
  sysVars_ = FixedSysVars();
  if (plcs_) {
    const int n = plcs_->PlcCount();
    for (int k = 0; k < n; ++k)
      sysVars_.append(QStringLiteral("sv_PlcError.") + plcs_->PlcName(k));
  }
  sysVarIndex_.clear();
  // The first of equal names wins, as a search from the top of the list finds it.
  for (int i = int(sysVars_.size()) - 1; i >= 0; --i)
    sysVarIndex_.insert(sysVars_.at(i).toCaseFolded(), i);
  ++plcGeneration_;
}

void TCalcValue::Invalidate() {
  // The recent list points into the entries: it goes with them. Handles keep their entries
  // alive but see the new epoch and bind again.
  std::fill(recent_.begin(), recent_.end(), TRecent());
  entries_.clear();
  epoch_ = gNextEpoch.fetch_add(1, std::memory_order_relaxed);
}

QDateTime TCalcValue::Now() const {
  return clock_ ? clock_() : QDateTime::currentDateTime();
}

int TCalcValue::SysVarIndex(const QString &name) const {
  return sysVarIndex_.value(name.toCaseFolded(), -1);
}

QString TCalcValue::SysVarText(int index, const QDateTime &now) const {
  const ICalcHost &host = host_ ? *host_ : defaultHost_;
  switch (index) {
  case 0:
    return QString::number(now.time().second());
  case 1:
    return QString::number(now.time().minute());
  case 2:
    return QString::number(now.time().hour());
  case 3:
    return QString::number(now.date().day());
  case 4:
    return QString::number(now.date().month());
  case 5:
    return QString::number(now.date().year()).rightJustified(4, u'0');
  case kSvTime:
    return now.time().toString(QStringLiteral("HH:mm:ss"));
  case kSvDate:
    return now.date().toString(QStringLiteral("yyyy.MM.dd."));
  case kSvDayOfTheWeek:
    return QString::number(now.date().dayOfWeek());
  case 9:
  case 11:
    return QStringLiteral("1");
  case 10:
  case 12:
    return QStringLiteral("0");
  case 13:
    return QString::number(host.JelzoW());
  case 14:
    return (host.JelzoW() & 1) ? QStringLiteral("1") : QStringLiteral("0");
  case 15:
    return (host.JelzoW() & 4) ? QStringLiteral("1") : QStringLiteral("0");
  case 16:
    return (host.JelzoW() & 8) ? QStringLiteral("1") : QStringLiteral("0");
  case 17: {
    bool any = false;
    if (plcs_)
      for (int k = 0, n = plcs_->PlcCount(); k < n && !any; ++k)
        any = plcs_->PlcError(k);
    return any ? QStringLiteral("1") : QStringLiteral("0");
  }
  case 18:
    return QString::number(host.UnSentMails());
  default: {
    const int k = index - kFixedSysVars;
    // The list of names may be older than the PLC list: a position it no longer has is in error.
    const bool error = !plcs_ || k < 0 || k >= plcs_->PlcCount() || plcs_->PlcError(k);
    return error ? QStringLiteral("1") : QStringLiteral("0");
  }
  }
}

void TCalcValue::CheckGenerations() {
  if (entriesVarsGeneration_ != vars_.Generation() || entriesPlcGeneration_ != plcGeneration_) {
    Invalidate();
    entriesVarsGeneration_ = vars_.Generation();
    entriesPlcGeneration_ = plcGeneration_;
  }
}

std::shared_ptr<TCalcEntry> TCalcValue::SharedEntryOf(const QString &s) {
  auto it = entries_.constFind(s);
  if (it != entries_.constEnd())
    return *it;
  auto e = std::make_shared<TEntry>();
  e->text = s;
  BuildEntry(s, *e);
  // A project has a bounded set of expression texts; texts built on the fly must not grow it
  // without end.
  if (entries_.size() >= 100000)
    Invalidate();
  entries_.insert(s, e);
  return e;
}

TCalcEntry &TCalcValue::EntryOf(const QString &s) {
  CheckGenerations();
  // Only a string that owns its characters can be known by their address: its text cannot
  // change while the entry shares it.
  const bool owned = s.data_ptr().isMutable();
  TRecent &recent = recent_[(quintptr(s.constData()) >> 4) & (kRecentSize - 1)];
  if (owned && recent.text == s.constData() && recent.size == s.size())
    return *recent.entry;
  TEntry *found = SharedEntryOf(s).get(); // 'entries_' keeps it until the next Invalidate
  if (owned && found->text.constData() == s.constData())
    recent = {s.constData(), s.size(), found};
  return *found;
}

TCalcEntry &TCalcValue::EntryOf(TCalcHandle &h) {
  CheckGenerations();
  if (h.epoch_ != epoch_ || !h.entry_) {
    h.entry_ = SharedEntryOf(h.text_);
    h.epoch_ = epoch_;
  }
  return *h.entry_;
}

const QStringList &TCalcValue::SlotNames(std::size_t n) {
  while (slotNames_.size() <= n) {
    QStringList names;
    for (std::size_t k = 0; k < slotNames_.size(); ++k)
      names.append(QStringLiteral("zzslot") + QString::number(k));
    slotNames_.push_back(names);
  }
  return slotNames_[n];
}

void TCalcValue::BuildEntry(const QString &s, TEntry &e) {
  QHash<QString, int> slotOf;
  bool fast = true;
  QChar quote;
  QString literal;
  const qsizetype n = s.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = s.at(i);
    if (!IsNameStart(c)) {
      if (quote.isNull() && (c == u'\'' || c == u'"'))
        quote = c;
      else if (c == quote)
        quote = QChar();
      if (!IsPlainExpressionChar(c))
        fast = false;
      literal += c;
      ++i;
      continue;
    }
    qsizetype j = i + 1;
    while (j < n && IsNameChar(s.at(j)))
      ++j;
    const QString name = s.mid(i, j - i);
    const QChar before = i > 0 ? s.at(i - 1) : QChar();
    const QChar after = j < n ? s.at(j) : QChar();
    i = j;

    TSlot slot;
    const int sys = SysVarIndex(name);
    if (sys >= 0) {
      slot.kind = TSlot::skSys;
      slot.sysIndex = sys;
      if (sys == kSvTime || sys == kSvDate)
        fast = false;
      if (sys <= kSvDayOfTheWeek)
        e.needsTime = true;
    } else if (FuncList().contains(name, Qt::CaseInsensitive)) {
      if (!IsNumericFunction(name.toUpper()))
        fast = false;
      literal += name;
      continue;
    } else {
      try {
        if (TVar *v = vars_.GetVarByName(name)) {
          slot.kind = TSlot::skVar;
          slot.var = v;
        } else {
          bool found = false;
          QString ignored;
          vars_.GetValueByName(name, found, ignored);
          if (!found) {
            e.errorMessage = QStringLiteral("Ismeretlen változó: ") + ReportQuote(name);
            break;
          }
          slot.kind = TSlot::skLookup;
        }
      } catch (const std::exception &ex) {
        e.errorMessage = QStringLiteral("Változó kereséskor hiba: ") +
                         ReportQuote(QString::fromUtf8(ex.what())) + QLatin1Char(' ') + ReportQuote(name);
        break;
      }
    }
    // A value put where a digit or "." leads into it, or before "(", is read as part of something
    // else than one operand: only substitution gives its meaning.
    if (IsDigitChar(before) || before == u'.' || after == u'(')
      fast = false;
    int index = slotOf.value(name, -1);
    if (index < 0) {
      index = int(e.slotList.size());
      slotOf.insert(name, index);
      e.slotList.push_back(slot);
      e.names.append(name);
    }
    e.literals.append(literal);
    literal.clear();
    e.occurrences.push_back(index);
    e.quoted.push_back(!quote.isNull());
  }
  e.literals.append(literal + s.mid(i));
  if (!e.errorMessage.isEmpty() || e.slotList.empty())
    fast = false;
  if (fast) {
    // "--" and "++" (blanks between or not) are the engine's step operators on a variable, but a
    // syntax error before a number.
    QString signs;
    for (const QString &l : std::as_const(e.literals)) {
      for (QChar c : l)
        if (c != u' ' && c != u'\t')
          signs += c;
      signs += u'x';
    }
    if (signs.contains(QStringLiteral("--")) || signs.contains(QStringLiteral("++")))
      fast = false;
  }
  if (fast) {
    e.slotNames = SlotNames(e.slotList.size());
    for (std::size_t k = 0; k < e.occurrences.size(); ++k)
      e.tmpl += e.literals.at(qsizetype(k)) + e.slotNames.at(e.occurrences[k]);
    e.tmpl += e.literals.last();
    e.formula = TFormulaHandle(e.tmpl, int(e.slotList.size()), e.slotNames);
  }
  e.fast = fast;
}

void TCalcValue::Report(QString &unknown, const QString &message, bool toChannel) {
  if (!AddMessageOnce(unknown, message))
    return;
  if (toChannel)
    (host_ ? *host_ : defaultHost_).WErrorInfo(message);
}

QString TCalcValue::StrCalcResult() const {
  if (resultPending_) {
    strCalcResult_ = FloatToStrG(lastNumber_);
    resultPending_ = false;
  }
  return strCalcResult_;
}

namespace {

// 'raw' as the text that substitution writes for it reads back, remembered by 'slot' for the next
// cycle (most values do not change from one cycle to the next).
bool SlotNumber(TCalcSlot &slot, double raw, double &x) {
  if (!slot.lastValid || std::bit_cast<quint64>(raw) != std::bit_cast<quint64>(slot.lastRaw)) {
    if (!Round15(raw, slot.lastRounded, &FloatToStrDot))
      return false;
    slot.lastRaw = raw;
    slot.lastValid = true;
  }
  x = slot.lastRounded;
  return true;
}

} // namespace

bool TCalcValue::LoadSlot(TEntry &e, std::size_t k, std::optional<QDateTime> &now, QString &plcError,
                          double &x) {
  TSlot &slot = e.slotList[k];
  switch (slot.kind) {
  case TSlot::skVar: {
    const TVarValue v = vars_.ExpressionValueOf(*slot.var, e.names.at(qsizetype(k)), plcError);
    if (v.IsNumber())
      return SlotNumber(slot, v.Number(), x);
    return IsPlainNumber(v.Text()) && TryStrToFloat(v.Text(), x);
  }
  case TSlot::skSys:
    if (!now)
      now = e.needsTime ? Now() : QDateTime();
    return TryStrToFloat(SysVarText(slot.sysIndex, *now), x);
  case TSlot::skLookup: {
    bool found = false;
    const QString t = vars_.GetValueByName(e.names.at(qsizetype(k)), found, plcError);
    return found && IsPlainNumber(t) && TryStrToFloat(t, x);
  }
  }
  return false;
}

bool TCalcValue::RunFast(TEntry &e, QString &plcError, double &result) {
  const std::size_t n = e.slotList.size();
  if (vals_.size() < n)
    vals_.resize(n);
  std::optional<QDateTime> now; // read once, only for a time of day
  for (std::size_t k = 0; k < n; ++k) {
    TSlot &slot = e.slotList[k];
    double x = 0;
    // The usual case, a variable that holds a number and has no PLC error, needs no message and
    // no copy of the value.
    if (slot.kind == TSlot::skVar && slot.var->Value.IsNumber() && !slot.var->PlcError) [[likely]] {
      if (!SlotNumber(slot, slot.var->Value.Number(), x))
        return false;
    } else if (!LoadSlot(e, k, now, plcError, x)) {
      return false;
    }
    vals_[k].SetN(x);
  }
  double r = 0;
  try {
    r = calc_.ComputeN(e.formula, vals_.data());
  } catch (...) {
    // A text that does not compile with slots is substituted from now on; a failure at run time
    // is repeated by substitution for its exact message.
    if (calc_.Error() != ER_Ok)
      e.fast = false;
    return false;
  }
  if (calc_.Error() != ER_Ok || !std::isfinite(r))
    return false;
  if (!e.lastResultValid || std::bit_cast<quint64>(r) != std::bit_cast<quint64>(e.lastResultRaw)) {
    // The caller gets the number that the engine's text of the result reads as.
    if (!Round15(r, e.lastResult, &FloatToStrG))
      return false;
    e.lastResultRaw = r;
    e.lastResultValid = true;
  }
  lastNumber_ = r;
  resultPending_ = true;
  resultFromNumber_ = true;
  result = e.lastResult;
  return true;
}

double TCalcValue::RunText(const TEntry &e, const QString &oName, const QString &vName, const QString &s,
                           QString &plcError, QString &unknown) {
  const ICalcHost &host = host_ ? *host_ : defaultHost_;
  const bool designer = host.DesignerMode();
  double result = 0;
  try {
    QDateTime now;
    if (e.needsTime)
      now = Now();
    QString text;
    text.reserve(s.size() + 16 * qsizetype(e.occurrences.size()));
    for (std::size_t k = 0; k < e.occurrences.size(); ++k) {
      text += e.literals.at(qsizetype(k));
      const TSlot &slot = e.slotList[std::size_t(e.occurrences[k])];
      const QString &name = e.names.at(e.occurrences[k]);
      QString r;
      switch (slot.kind) {
      case TSlot::skSys:
        r = SysVarText(slot.sysIndex, now);
        break;
      case TSlot::skVar:
        r = vars_.ExpressionValueOf(*slot.var, name, plcError).ToText();
        break;
      case TSlot::skLookup: {
        bool found = false;
        r = vars_.GetValueByName(name, found, plcError);
        break;
      }
      }
      // A negative number after an operator would make "--" or bind wrongly to "^": it stands in
      // parentheses. Inside quotes the text is taken as it is.
      if (!e.quoted[k] && r.startsWith(u'-') && IsPlainNumber(r))
        r = QLatin1Char('(') + r + QLatin1Char(')');
      text += r;
    }
    text += e.literals.last();

    if (!e.errorMessage.isEmpty()) {
      Report(unknown, e.errorMessage, !designer);
    } else {
      resultPending_ = false;
      resultFromNumber_ = false;
      strCalcResult_ = calc_.ComputeStr(text);
      if (calc_.Error() != ER_Ok) {
        Report(unknown,
               QStringLiteral("Hibás képlet: ") + ReportQuote(s) + QStringLiteral("; ") +
                   ReportQuote(strCalcResult_),
               !designer);
      } else if (double v = 0; TryStrToFloat(strCalcResult_, v)) {
        result = v;
      } else {
        Report(unknown,
               QStringLiteral("Hibás eredmény: ") + ReportQuote(s) + QStringLiteral("; ") +
                   ReportQuote(strCalcResult_),
               !designer);
      }
    }
    if (!plcError.isEmpty() && !designer && host.MapTabShown())
      AddMessageOnce(unknown, plcError);
    return result;
  } catch (const ECalcError &ex) {
    Report(unknown,
           QStringLiteral("Hiba változó kiszámításakor! ") + ReportQuote(ex.Message()) + QLatin1Char(' ') +
               oName + QLatin1Char(' ') + vName + QLatin1Char('=') + ReportQuote(s),
           !designer && host.MapTabShown());
  } catch (const std::exception &ex) {
    Report(unknown,
           QStringLiteral("Hiba változó kiszámításakor! ") + ReportQuote(QString::fromUtf8(ex.what())) +
               QLatin1Char(' ') + oName + QLatin1Char(' ') + vName + QLatin1Char('=') + ReportQuote(s),
           !designer && host.MapTabShown());
  }
  return 0;
}

template <typename Names>
double TCalcValue::Evaluate(TEntry &e, const QString &s, const Names &names, QString &unknown) {
  QString plcError;
  if (e.fast) {
    double result = 0;
    if (RunFast(e, plcError, result)) {
      if (!plcError.isEmpty()) {
        const ICalcHost &host = host_ ? *host_ : defaultHost_;
        if (!host.DesignerMode() && host.MapTabShown())
          AddMessageOnce(unknown, plcError);
      }
      return result;
    }
    plcError.clear();
  }
  const auto [oName, vName] = names();
  return RunText(e, oName, vName, s, plcError, unknown);
}

namespace {

// Runs 'evaluate' unless an evaluation is in progress (a dialog of an expression lets other
// messages run, and the shared engine is in the middle of that evaluation): then reports it.
template <typename Evaluate, typename Report> double Exclusive(bool &busy, Evaluate evaluate, Report report) {
  if (busy) {
    report();
    return 0;
  }
  TFlagGuard busyGuard(busy);
  return evaluate();
}

} // namespace

double TCalcValue::CalcValueOf(const QString &oName, const QString &vName, const QString &s,
                               QString &unknown) {
  if (calc_.ExternGetVar())
    calc_.SetExternGetVar(false);
  if (s.isEmpty())
    return 0;
  auto names = [&] { return std::pair<const QString &, const QString &>(oName, vName); };
  return Exclusive(
      busy_, [&] { return Evaluate(EntryOf(s), s, names, unknown); },
      [&] { ReportBusy(oName, vName, s, unknown); });
}

double TCalcValue::CalcValueOf(TCalcHandle &h, const QString &oName, const QString &vName, QString &unknown) {
  if (calc_.ExternGetVar())
    calc_.SetExternGetVar(false);
  if (h.text_.isEmpty())
    return 0;
  auto names = [&] { return std::pair<const QString &, const QString &>(oName, vName); };
  return Exclusive(
      busy_, [&] { return Evaluate(EntryOf(h), h.text_, names, unknown); },
      [&] { ReportBusy(oName, vName, h.text_, unknown); });
}

double TCalcValue::CalcValueOf(TVar &var, QString &unknown) {
  TCalcHandle &h = var.ExpressionHandle;
  if (h.text_.constData() != var.Expression.constData() || h.text_.size() != var.Expression.size())
    h = TCalcHandle(var.Expression);
  if (calc_.ExternGetVar())
    calc_.SetExternGetVar(false);
  if (h.text_.isEmpty())
    return 0;
  static const QString owner = QStringLiteral("Értékadás ");
  // The full name is written only for a message.
  auto names = [&] { return std::pair<QString, QString>(owner, var.VarName()); };
  return Exclusive(
      busy_, [&] { return Evaluate(EntryOf(h), h.text_, names, unknown); },
      [&] { ReportBusy(owner, var.VarName(), h.text_, unknown); });
}

void TCalcValue::ReportBusy(const QString &oName, const QString &vName, const QString &s, QString &unknown) {
  const ICalcHost &host = host_ ? *host_ : defaultHost_;
  Report(unknown,
         QStringLiteral("Hiba változó kiszámításakor! Egy másik kifejezés kiértékelése folyamatban. ") +
             oName + QLatin1Char(' ') + vName + QLatin1Char('=') + ReportQuote(s),
         !host.DesignerMode() && host.MapTabShown());
}

void TCalcValue::GetVarListFromExp(const QString &vName, QStringList &existLst, QStringList &unknownLst,
                                   QStringList &systemLst) {
  const qsizetype n = vName.size();
  qsizetype i = 0;
  while (i < n) {
    if (!IsNameStart(vName.at(i))) {
      ++i;
      continue;
    }
    qsizetype j = i + 1;
    while (j < n && IsNameChar(vName.at(j)))
      ++j;
    const QString name = vName.mid(i, j - i);
    i = j;
    try {
      if (SysVarIndex(name) >= 0) {
        systemLst.append(name);
      } else if (!FuncList().contains(name, Qt::CaseInsensitive)) {
        bool found = false;
        QString ignored;
        vars_.GetValueByName(name, found, ignored);
        (found ? existLst : unknownLst).append(name);
      }
    } catch (const std::exception &ex) {
      (host_ ? *host_ : defaultHost_)
          .WErrorInfo(QStringLiteral("Hiba változó lista kigyűjtésekor: ") +
                      ReportQuote(QString::fromUtf8(ex.what())) + QLatin1Char(' ') + ReportQuote(name));
    }
  }
}

} // namespace tarvindo
