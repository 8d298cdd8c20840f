// Evaluation of expressions against the run-time variables: substitution, system variables,
// messages, and the slot path agreeing with plain substitution.
#include "ArtFormula.h"
#include "CalcValue.h"
#include "PlcListStandIn.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace tarvindo;

namespace {

class TTestHost : public ICalcHost {
 public:
  quint16 jelzoW = 0;
  int unsent = 0;
  bool designer = false;
  bool mapTab = true;
  QStringList reported;
  quint16 JelzoW() const override { return jelzoW; }
  int UnSentMails() const override { return unsent; }
  bool DesignerMode() const override { return designer; }
  bool MapTabShown() const override { return mapTab; }
  void WErrorInfo(const QString &text) override { reported.append(text); }
};

class TTestVarsHost : public IVarsHost {
 public:
  TPlcRow PlcRow(int plcId) override {
    TPlcRow r;
    r.Found = plcId == 1;
    r.NameNull = false;
    r.Name = QStringLiteral("PLC1");
    r.CommTypeI = 3;
    return r;
  }
  std::vector<TPlcObject> PlcObjects() override { return plcs ? plcs->Plcs : std::vector<TPlcObject>{}; }
  double CalcValueOf(const QString &, const QString &, const QString &, QString &) override { return 0; }
  QStringList GetVarListFromExp(const QString &) override { return {}; }
  void WriteVarToPlc(TVar &, double) override {}
  TPlcListStandIn *plcs = nullptr;
};

struct TFixture {
  TVars vars;
  TArtFormula calc;
  TTestHost host;
  TTestVarsHost varsHost;
  TPlcListStandIn plcs;
  TCalcValue cv{vars, calc};

  TFixture() {
    plcs.Plcs = {{QStringLiteral("PLC1"), false}, {QStringLiteral("PLC2"), false}};
    varsHost.plcs = &plcs;
    vars.SetHost(&varsHost);
    cv.SetHost(&host);
    cv.SetPlcList(&plcs);
    cv.SetClock([] { return QDateTime(QDate(2026, 3, 21), QTime(14, 5, 9)); });
  }
  TVar *Add(const QString &block, const QString &name, const TVarValue &value, int id = 0) {
    TVarFields f;
    f.ID = id ? id : vars.Count() + 1;
    f.PlcID = 1;
    f.Block = block;
    f.ValueName = name;
    f.TypeI = 9;
    f.FCode = 3;
    TVar *v = vars.NewFromValuesSets(f);
    v->Value = value;
    vars.Sort();
    return v;
  }
  double Eval(const QString &s, QString &unknown) {
    return cv.CalcValueOf(QStringLiteral("Obj"), QStringLiteral("Prop"), s, unknown);
  }
};

} // namespace

class TestCalc : public QObject {
  Q_OBJECT

 private slots:
  void values_data();
  void values();
  void failures_data();
  void failures();
  void longTextsAreQuotedShort_data();
  void longTextsAreQuotedShort();
  void emptyTextLeavesUnknown();
  void messageCollectedOnce();
  void messageListHoldsWholeItems_data();
  void messageListHoldsWholeItems();
  void systemVariables();
  void plcErrorNames();
  void plcMessagesOnlyOnTheMapTab();
  void designerModeKeepsTheErrorLineQuiet();
  void slotsAgreeWithSubstitution();
  void newVariableIsSeen_data();
  void newVariableIsSeen();
  void endlessFormulaFailsAndTheNextRuns();
  void handleFollowsEveryChange_data();
  void handleFollowsEveryChange();
  void calculatedVariableKeepsItsHandle();
  void quotedNegativeStaysAsItIs();
  void varList();
};

void TestCalc::values_data() {
  QTest::addColumn<QString>("expr");
  QTest::addColumn<double>("expected");
  QTest::newRow("hour and minute") << "sv_Hour * 60 + sv_Minute" << 845.0;
  QTest::newRow("Igaz") << "Igaz" << 1.0;
  QTest::newRow("Hamis + True") << "Hamis + True" << 1.0;
  QTest::newRow("SQRT is kept") << "SQRT(16)" << 4.0;
  QTest::newRow("dotted name") << "Tank.Level * 2" << 7.0;
  QTest::newRow("negative after minus") << "10-A" << 15.0;
  QTest::newRow("negative after minus, blanks") << "10 - A" << 15.0;
  QTest::newRow("negative squared") << "A^2" << 25.0;
  QTest::newRow("negated negative") << "-A" << 5.0;
  QTest::newRow("negative in a call") << "ABS(A)" << 5.0;
  QTest::newRow("comparison") << "A < B" << 1.0;
  QTest::newRow("logic") << "(A < B) AND (B > 1)" << 1.0;
  QTest::newRow("text variable holding a number") << "T * 2" << 5.0;
  QTest::newRow("case of a name") << "tank.level + b" << 6.0;
  QTest::newRow("fifteen digits") << "C * 3" << 0.3;
}

void TestCalc::values() {
  QFETCH(QString, expr);
  QFETCH(double, expected);
  TFixture f;
  f.Add(QString(), QStringLiteral("A"), TVarValue(-5.0));
  f.Add(QString(), QStringLiteral("B"), TVarValue(2.5));
  f.Add(QString(), QStringLiteral("C"), TVarValue(0.1));
  f.Add(QString(), QStringLiteral("T"), TVarValue(QStringLiteral("2,5")));
  f.Add(QStringLiteral("Tank"), QStringLiteral("Level"), TVarValue(3.5));
  // Twice: the second evaluation runs from what the first one found.
  for (int pass = 0; pass < 2; ++pass) {
    QString unknown;
    QCOMPARE(f.Eval(expr, unknown), expected);
    QCOMPARE(unknown, QString());
  }
}

void TestCalc::failures_data() {
  QTest::addColumn<QString>("expr");
  QTest::addColumn<QString>("message");
  QTest::newRow("MAX is not kept") << "max(1,2)"
                                   << "Ismeretlen változó: max";
  QTest::newRow("exponent is a name") << "1.5E3"
                                      << "Ismeretlen változó: E3";
  QTest::newRow("quotes do not protect") << "'abc'"
                                         << "Ismeretlen változó: abc";
  QTest::newRow("first unknown only") << "foo + bar"
                                      << "Ismeretlen változó: foo";
  QTest::newRow("text with a blank") << "S + 1"
                                     << "Hiba változó kiszámításakor! ";
  QTest::newRow("division by zero") << "A / 0"
                                    << "Hiba változó kiszámításakor! ";
}

void TestCalc::failures() {
  QFETCH(QString, expr);
  QFETCH(QString, message);
  TFixture f;
  f.Add(QString(), QStringLiteral("A"), TVarValue(-5.0));
  f.Add(QString(), QStringLiteral("S"), TVarValue(QStringLiteral("két szó")));
  for (int pass = 0; pass < 2; ++pass) {
    QString unknown;
    QCOMPARE(f.Eval(expr, unknown), 0.0);
    QVERIFY2(unknown.startsWith(message), qPrintable(unknown));
    QVERIFY(!unknown.contains(QStringLiteral("; Ismeretlen")));
    if (message.startsWith(QStringLiteral("Hiba változó")))
      QVERIFY2(unknown.endsWith(QStringLiteral(" Obj Prop=") + expr), qPrintable(unknown));
  }
}

void TestCalc::longTextsAreQuotedShort_data() {
  QTest::addColumn<QString>("expr");
  QTest::addColumn<QString>("message");
  const int half = 512 * 1024;
  QTest::newRow("1 MB of parentheses")
      << QString(half, u'(') + QStringLiteral("sv_Second") + QString(half, u')')
      << "Hiba változó kiszámításakor! ";
  QTest::newRow("1 MB name") << QString(1024 * 1024, u'x') << "Ismeretlen változó: xxx";
  QTest::newRow("1 MB of operators") << QStringLiteral("1") + QStringLiteral("+-*").repeated(350000)
                                     << "Hiba változó kiszámításakor! ";
  QTest::newRow("341 characters") << QStringLiteral("(sv_Second + 1) * ").repeated(19) + QStringLiteral("+)")
                                  << "Hiba változó kiszámításakor! ";
}

// A report quotes a few hundred characters of a long expression and names its length, in the
// collected text and on the error line alike; a short one is quoted whole.
void TestCalc::longTextsAreQuotedShort() {
  QFETCH(QString, expr);
  QFETCH(QString, message);
  TFixture f;
  QString unknown;
  QCOMPARE(f.Eval(expr, unknown), 0.0);
  QVERIFY2(unknown.startsWith(message), qPrintable(unknown.left(300)));
  QVERIFY2(unknown.size() < 1000, qPrintable(QString::number(unknown.size())));
  QVERIFY2(unknown.contains(QStringLiteral("(%1 karakter)").arg(expr.size())), qPrintable(unknown));
  QVERIFY(unknown.contains(expr.left(100)));
  QCOMPARE(f.host.reported, QStringList{unknown});
  // The same expression again adds nothing: its message is the same.
  f.Eval(expr, unknown);
  QCOMPARE(f.host.reported.size(), 1);
}

void TestCalc::emptyTextLeavesUnknown() {
  TFixture f;
  QString unknown = QStringLiteral("előző");
  QCOMPARE(f.Eval(QString(), unknown), 0.0);
  QCOMPARE(unknown, QStringLiteral("előző"));
}

void TestCalc::messageCollectedOnce() {
  TFixture f;
  QString unknown;
  f.Eval(QStringLiteral("xx + 1"), unknown);
  f.Eval(QStringLiteral("yy + 1"), unknown);
  f.Eval(QStringLiteral("xx + 1"), unknown);
  QCOMPARE(unknown, QStringLiteral("Ismeretlen változó: xx; Ismeretlen változó: yy"));
  // The error line gets a message only when it was new to that text.
  QCOMPARE(f.host.reported,
           QStringList({QStringLiteral("Ismeretlen változó: xx"), QStringLiteral("Ismeretlen változó: yy")}));
  QString other;
  f.Eval(QStringLiteral("xx + 1"), other);
  QCOMPARE(f.host.reported.size(), 3);
  // A message that is the start of one already listed is a message of its own.
  QString tanks;
  f.Eval(QStringLiteral("Tank10 + 1"), tanks);
  f.Eval(QStringLiteral("Tank1 + 1"), tanks);
  QCOMPARE(tanks, QStringLiteral("Ismeretlen változó: Tank10; Ismeretlen változó: Tank1"));
  QCOMPARE(f.host.reported.last(), QStringLiteral("Ismeretlen változó: Tank1"));
}

void TestCalc::messageListHoldsWholeItems_data() {
  QTest::addColumn<QString>("list");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("after");
  QTest::newRow("empty list") << ""
                              << "A nincs értéke."
                              << "A nincs értéke.";
  QTest::newRow("already there") << "B; A nincs értéke.; C"
                                 << "A nincs értéke."
                                 << "B; A nincs értéke.; C";
  QTest::newRow("end of another item") << "BA nincs értéke."
                                       << "A nincs értéke."
                                       << "BA nincs értéke.; A nincs értéke.";
  QTest::newRow("start of another item") << "PLC10 plc hiba"
                                         << "PLC1 plc hiba"
                                         << "PLC10 plc hiba; PLC1 plc hiba";
  QTest::newRow("message with the separator") << "x; Hibás képlet: 1+; y"
                                              << "Hibás képlet: 1+; y"
                                              << "x; Hibás képlet: 1+; y";
  QTest::newRow("empty message") << "A"
                                 << ""
                                 << "A";
}

void TestCalc::messageListHoldsWholeItems() {
  QFETCH(QString, list);
  QFETCH(QString, message);
  QFETCH(QString, after);
  QCOMPARE(AddMessageOnce(list, message), list != after);
  QCOMPARE(list, after);
}

void TestCalc::systemVariables() {
  TFixture f;
  f.host.jelzoW = 1 + 4;
  f.host.unsent = 3;
  QString unknown;
  QCOMPARE(f.Eval(QStringLiteral("sv_Second"), unknown), 9.0);
  QCOMPARE(f.Eval(QStringLiteral("sv_Day*100+sv_Month"), unknown), 2103.0);
  QCOMPARE(f.Eval(QStringLiteral("sv_Year"), unknown), 2026.0);
  const double dow = f.Eval(QStringLiteral("sv_DayOfTheWeek"), unknown);
  QCOMPARE(unknown, QString());
  QCOMPARE(dow, 6.0); // a Saturday
  QCOMPARE(unknown, QString());
  QCOMPARE(f.Eval(QStringLiteral("sv_AlarmRegister"), unknown), 5.0);
  QCOMPARE(f.Eval(QStringLiteral("sv_Alarmed*100+sv_NewAlarm*10+sv_NyugtazniKell"), unknown), 110.0);
  QCOMPARE(f.Eval(QStringLiteral("SV_UNSENTMAILS"), unknown), 3.0);
  QCOMPARE(unknown, QString());
  // Texts are put in as they are: in quotes they are strings.
  f.Eval(QStringLiteral("'sv_Time'"), unknown);
  QCOMPARE(f.cv.StrCalcResult(), QStringLiteral("14:05:09"));
  f.Eval(QStringLiteral("'sv_Date'"), unknown);
  QCOMPARE(f.cv.StrCalcResult(), QStringLiteral("2026.03.21."));
  QCOMPARE(f.cv.SysVars().size(), 21);
  QCOMPARE(f.cv.SysVars().at(19), QStringLiteral("sv_PlcError.PLC1"));
  QCOMPARE(TCalcValue::FuncList().size(), 53);
}

void TestCalc::plcErrorNames() {
  TFixture f;
  QString unknown;
  QCOMPARE(f.Eval(QStringLiteral("sv_PlcError.PLC1"), unknown), 0.0);
  QCOMPARE(f.Eval(QStringLiteral("sv_PlcError"), unknown), 0.0);
  QCOMPARE(f.Eval(QStringLiteral("PLC2.error"), unknown), 0.0);
  f.plcs.Plcs[0].PlcError = true;
  f.plcs.Plcs[1].PlcError = true;
  QCOMPARE(f.Eval(QStringLiteral("sv_PlcError.PLC1"), unknown), 1.0);
  QCOMPARE(f.Eval(QStringLiteral("sv_PlcError"), unknown), 1.0);
  QCOMPARE(f.Eval(QStringLiteral("PLC2.error + 1"), unknown), 2.0);
  // A name the list still holds for a PLC that is gone counts as in error.
  f.plcs.Plcs = {{QStringLiteral("PLC1"), false}};
  QCOMPARE(f.Eval(QStringLiteral("sv_PlcError.PLC2"), unknown), 1.0);
  f.cv.SetPlcErrors();
  QCOMPARE(f.Eval(QStringLiteral("sv_PlcError.PLC2"), unknown), 0.0);
  QCOMPARE(unknown, QStringLiteral("Ismeretlen változó: sv_PlcError.PLC2"));
}

void TestCalc::plcMessagesOnlyOnTheMapTab() {
  TFixture f;
  TVar *a = f.Add(QString(), QStringLiteral("A"), TVarValue(4.0));
  a->PlcError = true;
  TVar *n = f.Add(QString(), QStringLiteral("N"), TVarValue::Null());
  QString unknown;
  QCOMPARE(f.Eval(QStringLiteral("A+1"), unknown), 5.0);
  QCOMPARE(unknown, QStringLiteral("PLC1 plc hiba"));
  QCOMPARE(f.Eval(QStringLiteral("N+1"), unknown), 1.0);
  QCOMPARE(unknown, QStringLiteral("PLC1 plc hiba; N nincs értéke."));
  f.host.mapTab = false;
  QString other;
  QCOMPARE(f.Eval(QStringLiteral("A+N"), other), 4.0);
  QCOMPARE(other, QString());
  QVERIFY(f.host.reported.isEmpty());
  Q_UNUSED(n);
}

void TestCalc::designerModeKeepsTheErrorLineQuiet() {
  TFixture f;
  f.host.designer = true;
  QString unknown;
  f.Eval(QStringLiteral("nincsilyen"), unknown);
  QCOMPARE(unknown, QStringLiteral("Ismeretlen változó: nincsilyen"));
  QVERIFY(f.host.reported.isEmpty());
}

// The slot path must give what substituting the text and computing it gives, for any values.
void TestCalc::slotsAgreeWithSubstitution() {
  TFixture f;
  const QStringList names = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Blk.C"),
                             QStringLiteral("D")};
  std::vector<TVar *> v;
  for (const QString &n : names) {
    const int dot = int(n.indexOf(u'.'));
    v.push_back(f.Add(dot < 0 ? QString() : n.left(dot), dot < 0 ? n : n.mid(dot + 1), TVarValue(0.0)));
  }
  const QStringList exprs = {
      QStringLiteral("A+B*Blk.C"), QStringLiteral("A^2+B^3"),      QStringLiteral("(A-B)/(D+1000)"),
      QStringLiteral("A>B"),       QStringLiteral("-A*B-Blk.C"),   QStringLiteral("A-B-Blk.C-D"),
      QStringLiteral("A*0.1+B/3"), QStringLiteral("ROUND(A,2)+D"), QStringLiteral("(A<>B) OR (D>=0)"),
      QStringLiteral("A*1000+B"),  QStringLiteral("2^-A"),         QStringLiteral("A = B")};
  std::vector<TCalcHandle> handles;
  for (const QString &e : exprs)
    handles.emplace_back(e);
  QRandomGenerator rng(42);
  TArtFormula plain;
  for (int round = 0; round < 200; ++round) {
    for (TVar *x : v) {
      double value = (rng.generateDouble() - 0.5) * std::pow(10.0, rng.bounded(-6, 8));
      switch (rng.bounded(6)) {
      case 0:
        value = std::round(value);
        break;
      case 1:
        value = std::round(value * 10) / 10;
        break;
      case 2: // sixteen digits: the fifteen-digit text rounds them
        value = 1e15 + double(rng.bounded(10));
        break;
      default:
        break;
      }
      x->Value = TVarValue(value);
    }
    for (std::size_t i = 0; i < handles.size(); ++i) {
      const QString &e = exprs[qsizetype(i)];
      QString text = e;
      // Substituting by hand: the longest names first, negatives in parentheses.
      for (int k = 3; k >= 0; --k) {
        QString t = v[std::size_t(k)]->Value.ToText();
        if (t.startsWith(u'-'))
          t = QLatin1Char('(') + t + QLatin1Char(')');
        text.replace(QRegularExpression(QStringLiteral("(?<![A-Za-z.])") +
                                        QRegularExpression::escape(names[k]) +
                                        QStringLiteral("(?![A-Za-z0-9.])")),
                     t);
      }
      double expected = 0;
      bool ok = true;
      try {
        QVERIFY(TryStrToFloat(plain.ComputeStr(text), expected));
      } catch (const ECalcError &) {
        ok = false;
      }
      QString unknown, byHandle;
      const double got = f.Eval(e, unknown);
      QCOMPARE(f.cv.CalcValueOf(handles[i], QStringLiteral("Obj"), QStringLiteral("Prop"), byHandle), got);
      QCOMPARE(byHandle, unknown);
      if (ok) {
        QVERIFY2(got == expected, qPrintable(e + QStringLiteral(" / ") + text + QStringLiteral(": ") +
                                             QString::number(got, 'g', 17) + QStringLiteral(" <> ") +
                                             QString::number(expected, 'g', 17)));
        QCOMPARE(unknown, QString());
        QCOMPARE(f.cv.StrCalcResult(), FloatToStrG(expected) == f.cv.StrCalcResult()
                                           ? f.cv.StrCalcResult()
                                           : plain.ComputeStr(text));
      } else {
        QCOMPARE(got, 0.0);
        QVERIFY(!unknown.isEmpty());
      }
    }
  }
}

void TestCalc::newVariableIsSeen_data() {
  QTest::addColumn<bool>("kept");
  QTest::newRow("literal text") << false;
  // The caller's own string, passed again after the change, is found by the address of its
  // characters: what that address led to must not outlive the change.
  QTest::newRow("string kept across the change") << true;
}

void TestCalc::newVariableIsSeen() {
  QFETCH(bool, kept);
  TFixture f;
  const QString own = QString::fromLatin1("Uj + 1");
  const auto text = [&] { return kept ? own : QStringLiteral("Uj + 1"); };
  QString unknown;
  QCOMPARE(f.Eval(text(), unknown), 0.0);
  QCOMPARE(f.Eval(text(), unknown), 0.0);
  f.Add(QString(), QStringLiteral("Uj"), TVarValue(41.0));
  unknown.clear();
  QCOMPARE(f.Eval(text(), unknown), 42.0);
  QCOMPARE(f.Eval(text(), unknown), 42.0);
  QCOMPARE(unknown, QString());
  f.vars.DeleteID(f.vars.GETID(QStringLiteral("Uj")));
  QCOMPARE(f.Eval(text(), unknown), 0.0);
  QCOMPARE(unknown, QStringLiteral("Ismeretlen változó: Uj"));
}

// A formula that never ends, here the text of a variable, fails as an error of its expression;
// the engine is free again for the next one.
void TestCalc::endlessFormulaFailsAndTheNextRuns() {
  TFixture f;
  f.Add(QString(), QStringLiteral("S"), TVarValue(QStringLiteral("WHILE 1 DO 1 WEND")));
  f.Add(QString(), QStringLiteral("A"), TVarValue(2.0));
  QString unknown;
  QCOMPARE(f.Eval(QStringLiteral("S"), unknown), 0.0);
  QVERIFY2(unknown.startsWith(QStringLiteral("Hiba változó kiszámításakor! Evaluation stopped (limit is ")),
           qPrintable(unknown));
  QVERIFY(unknown.endsWith(QStringLiteral(" Obj Prop=S")));
  QCOMPARE(f.host.reported, QStringList{unknown});
  unknown.clear();
  QCOMPARE(f.Eval(QStringLiteral("A * 3"), unknown), 6.0);
  QCOMPARE(unknown, QString());
  // The budget holds for every run of the station's engine, not only for substituted texts.
  QVERIFY_THROWS_EXCEPTION(ECalcError, f.calc.ComputeStr(QStringLiteral("LOOP(1, 1)")));
}

// A handle binds its text again after every change of what its names stand for, and then gives
// what the text itself gives; it never uses what the change freed.
void TestCalc::handleFollowsEveryChange_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("withUj");
  QTest::addColumn<double>("before");
  QTest::addColumn<int>("change");
  QTest::addColumn<double>("after");
  QTest::addColumn<QString>("message");
  const QString unknownUj = QStringLiteral("Ismeretlen változó: Uj");
  QTest::newRow("variable added") << "Uj + 1" << false << 0.0 << 0 << 42.0 << QString();
  QTest::newRow("variable renamed") << "Uj + 1" << true << 42.0 << 1 << 0.0 << unknownUj;
  QTest::newRow("variable deleted") << "Uj + 1" << true << 42.0 << 2 << 0.0 << unknownUj;
  QTest::newRow("variable replaced") << "Uj + 1" << true << 42.0 << 3 << 8.0 << QString();
  QTest::newRow("PLC list rebuilt") << "sv_PlcError.PLC2 * 10 + 1" << false << 1.0 << 4 << 1.0 << QString();
  QTest::newRow("invalidated") << "Uj * 2 + 1" << true << 83.0 << 5 << 83.0 << QString();
  QTest::newRow("engine setting changed") << "Uj - 1" << true << 40.0 << 6 << 40.0 << QString();
}

void TestCalc::handleFollowsEveryChange() {
  QFETCH(QString, text);
  QFETCH(bool, withUj);
  QFETCH(double, before);
  QFETCH(int, change);
  QFETCH(double, after);
  QFETCH(QString, message);
  TFixture f;
  if (withUj)
    f.Add(QString(), QStringLiteral("Uj"), TVarValue(41.0), 7);
  TCalcHandle h{QString(text)};
  QString unknown;
  QCOMPARE(f.cv.CalcValueOf(h, QString(), QString(), unknown), before);
  QCOMPARE(f.cv.CalcValueOf(h, QString(), QString(), unknown), before);
  switch (change) {
  case 0:
    f.Add(QString(), QStringLiteral("Uj"), TVarValue(41.0));
    break;
  case 1: {
    TVarFields row;
    row.ID = 7;
    row.PlcID = 1;
    row.ValueName = QStringLiteral("Regi");
    row.TypeI = 9;
    row.FCode = 3;
    f.vars.UpdateFromValuesSets(row);
    break;
  }
  case 2:
    QVERIFY(f.vars.DeleteID(7));
    break;
  case 3:
    QVERIFY(f.vars.DeleteID(7));
    f.Add(QString(), QStringLiteral("Uj"), TVarValue(7.0), 8);
    break;
  case 4:
    // PLC2 moves to the first place, a PLC in error takes its old one.
    f.plcs.Plcs = {{QStringLiteral("PLC2"), false}, {QStringLiteral("PLC3"), true}};
    f.cv.SetPlcErrors();
    break;
  case 5:
    f.cv.Invalidate();
    break;
  case 6:
    f.calc.SetExternGetVar(true); // evaluation turns it off again
    break;
  }
  unknown.clear();
  QCOMPARE(f.cv.CalcValueOf(h, QString(), QString(), unknown), after);
  QCOMPARE(unknown, message);
  QString byText;
  QCOMPARE(f.Eval(text, byText), after);
  QCOMPARE(f.cv.CalcValueOf(h, QString(), QString(), unknown), after);
}

// A calculated variable is evaluated through the handle it keeps, which follows its expression.
void TestCalc::calculatedVariableKeepsItsHandle() {
  TFixture f;
  TVar *a = f.Add(QString(), QStringLiteral("A"), TVarValue(2.0));
  f.Add(QString(), QStringLiteral("S"), TVarValue(QStringLiteral("WHILE 1 DO 1 WEND")));
  TVar *c = f.Add(QStringLiteral("Blk"), QStringLiteral("C"), TVarValue());
  c->Expression = QStringLiteral("A * 2");
  QString unknown;
  QCOMPARE(f.cv.CalcValueOf(*c, unknown), 4.0);
  a->Value = TVarValue(5.0);
  QCOMPARE(f.cv.CalcValueOf(*c, unknown), 10.0);
  c->Expression = QStringLiteral("A * 3");
  QCOMPARE(f.cv.CalcValueOf(*c, unknown), 15.0);
  QCOMPARE(unknown, QString());
  c->Expression = QStringLiteral("S");
  QCOMPARE(f.cv.CalcValueOf(*c, unknown), 0.0);
  QVERIFY2(unknown.endsWith(QStringLiteral(" Értékadás  Blk.C=S")), qPrintable(unknown));
  c->Expression.clear();
  QCOMPARE(f.cv.CalcValueOf(*c, unknown), 0.0);
}

void TestCalc::quotedNegativeStaysAsItIs() {
  TFixture f;
  f.Add(QString(), QStringLiteral("A"), TVarValue(-5.0));
  QString unknown;
  QCOMPARE(f.Eval(QStringLiteral("'A'"), unknown), -5.0);
  QCOMPARE(f.cv.StrCalcResult(), QStringLiteral("-5"));
}

void TestCalc::varList() {
  TFixture f;
  f.Add(QStringLiteral("Tank"), QStringLiteral("Level"), TVarValue(1.0));
  QStringList exist, unknown, system;
  f.cv.GetVarListFromExp(QStringLiteral("Tank.Level + sv_Hour + SQRT(x) + Tank.Level + y"), exist, unknown,
                         system);
  QCOMPARE(exist, QStringList({QStringLiteral("Tank.Level"), QStringLiteral("Tank.Level")}));
  QCOMPARE(unknown, QStringList({QStringLiteral("x"), QStringLiteral("y")}));
  QCOMPARE(system, QStringList({QStringLiteral("sv_Hour")}));
}

QTEST_GUILESS_MAIN(TestCalc)
#include "tst_calc.moc"
