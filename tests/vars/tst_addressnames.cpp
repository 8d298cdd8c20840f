// Proposals of addresses and names on a real project: the next address after a space's highest
// variable, a block's lowest address, free positions for bits and for variables of registers, and
// free block and variable names.
#include "AddressNames.h"
#include "CalcItem.h"
#include "VarsProject.h"

#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

// Checks the address and name proposal helpers against a real project database. Each data row
// carries the variables to store, a call written as one line of text and the answer as text. The
// test function starts a fresh project, posts the variables through the table's handlers, decodes
// the call, runs the helper and compares. Addresses and names have separate row formats and
// decoders, so a new row must follow the format its own decoder reads. A last test takes the table
// away to see how the helpers behave when a query fails.
class TestAddressNames : public QObject {
  Q_OBJECT

 private slots:
  // QTest pairs a slot with its _data slot by name and runs it once per row, so both must be
  // renamed together.
  void addresses_data();
  void addresses();
  void names_data();
  void names();
  void unreadableTable();
};

namespace {

// The project starts with one variable of its own: the cases begin without it.
void Empty(TVarsProject &v) {
  TDataSet &vs = v.T("ValuesSetsT");
  // First is called before each Delete, so the loop relies only on IsEmpty to end, not on where
  // Delete leaves the cursor.
  while (!vs.IsEmpty()) {
    vs.First();
    vs.Delete();
  }
}

// Adds the variables of 'specs', each "type@space:word[.bit][/vSize][#plc]" (a Word without a
// type), named V1, V2... in block "B" unless the spec begins with "Block.Name=".
void AddVars(TVarsProject &v, const QStringList &specs) {
  // Emptying here means callers need not do it, but also that a second call would discard the
  // variables of the first.
  Empty(v);
  int n = 0;
  // The spec is taken by value because it is cut down piece by piece. The order matters: the name
  // goes from the front, then #plc and /vSize from the end, so that what is left is
  // type@space:word.bit. "10@3:100/10" gives size 10, type 10, space 3, word 100.
  for (QString spec : specs) {
    // The counter also advances for named specs, so an unnamed one after them is numbered by its
    // place in the list.
    QString block = QStringLiteral("B"), name = QStringLiteral("V%1").arg(++n);
    if (const qsizetype eq = spec.indexOf(QLatin1Char('=')); eq >= 0) {
      const QString full = spec.left(eq);
      block = full.section(QLatin1Char('.'), 0, 0);
      name = full.section(QLatin1Char('.'), 1);
      spec = spec.mid(eq + 1);
    }
    QVariantMap c;
    int plc = 1;
    if (const qsizetype hash = spec.indexOf(QLatin1Char('#')); hash >= 0) {
      plc = spec.mid(hash + 1).toInt();
      spec = spec.left(hash);
    }
    // These columns are written over AddVar's defaults just before the post, which is how a
    // variable gets onto a PLC other than 1.
    c[QStringLiteral("PlcID")] = plc;
    if (const qsizetype slash = spec.indexOf(QLatin1Char('/')); slash >= 0) {
      c[QStringLiteral("VSize")] = spec.mid(slash + 1).toInt();
      spec = spec.left(slash);
    }
    const qsizetype at = spec.indexOf(QLatin1Char('@'));
    c[QStringLiteral("TypeI")] = at >= 0 ? spec.left(at).toInt() : 2;
    // Without an '@' the index is -1, so mid(0) keeps the whole text and the type stays 2.
    spec = spec.mid(at + 1);
    c[QStringLiteral("FCode")] = spec.section(QLatin1Char(':'), 0, 0).toInt();
    const QString address = spec.section(QLatin1Char(':'), 1);
    c[QStringLiteral("WordNo")] = address.section(QLatin1Char('.'), 0, 0).toInt();
    if (address.contains(QLatin1Char('.')))
      c[QStringLiteral("BitNo")] = address.section(QLatin1Char('.'), 1).toInt();
    v.AddVar(block, name, c[QStringLiteral("WordNo")].toInt(), c);
  }
}

} // namespace

void TestAddressNames::addresses_data() {
  QTest::addColumn<QStringList>("vars");
  // "new 3": GetNewAddress of space 3; "min Tank 3": GetMinAddress; "free 3 20.15 0": FindFreeAddress
  // of space 3 from word 20 bit 15 for size 0. All in PLC 1.
  QTest::addColumn<QString>("call");
  QTest::addColumn<QString>("expected");
  // The only variable belongs to PLC 2, so space 3 of PLC 1 counts as empty.
  QTest::newRow("empty space: next is 1") << QStringList{"3:900#2"} << "new 3"
                                          << "1";
  QTest::newRow("empty space: no lowest") << QStringList() << "min Tank 3"
                                          << "-1";
  // A DWord takes two words, 100 and 101, so the next address is 102.
  QTest::newRow("DWord at the top") << QStringList{"3:50", "4@3:100"} << "new 3"
                                    << "102";
  // The next address adds the size as stored, 100 + 10 = 110. The free position search further
  // down counts the same String as five words.
  QTest::newRow("String of 10 at the top") << QStringList{"3:50", "10@3:100/10"} << "new 3"
                                           << "110";
  // Three variables start at word 100. The type 6 one is four words wide and decides the answer,
  // 100 + 4, though it is neither first nor last in the list.
  QTest::newRow("widest of those sharing the top")
      << QStringList{"1@3:100.3", "6@3:100", "4@3:100"} << "new 3"
      << "104";
  QTest::newRow("other PLC and space not counted") << QStringList{"3:10", "3:900#2", "4:950"} << "new 3"
                                                   << "11";
  QTest::newRow("lowest of the block, case folded")
      << QStringList{"TANK.A=3:105", "TANK.B=3:103", "Other.C=3:50", "tank.D=3:7#2"} << "min Tank 3"
      << "103";
  QTest::newRow("bit steps into the next word") << QStringList{"1@3:21.0"} << "free 3 20.15 0"
                                                << "21.1";
  QTest::newRow("bit given position is never the answer") << QStringList() << "free 3 20.4 0"
                                                          << "20.5";
  // With size -1 a bit runs from 0 to 31 over two words. After 40.31 both 40 and 41 are used up,
  // so the search goes on at 42.0.
  QTest::newRow("Bit32 after its last bit skips a word pair") << QStringList() << "free 3 40.31 -1"
                                                              << "42.0";
  // 41.4 is the same bit as 40.20, since 16 + 4 = 20. The search from 40.19 must pass it and stop
  // at 40.21.
  QTest::newRow("Bit32 high bit seen in the next word") << QStringList{"1@3:41.4"} << "free 3 40.19 -1"
                                                        << "40.21";
  QTest::newRow("word after a free word") << QStringList() << "free 3 10.0 1"
                                          << "11.0";
  QTest::newRow("word skips starts") << QStringList{"3:11", "3:12"} << "free 3 10.0 1"
                                     << "13.0";
  // Starts 99, 100 and 101 would each overlap words 100 to 101, so a two-word variable first fits
  // at 102.
  QTest::newRow("DWord after 98 skips 99 to 101 over a DWord at 100")
      << QStringList{"4@3:100"} << "free 3 98.0 2"
      << "102.0";
  QTest::newRow("word not on the high word of a DWord") << QStringList{"4@3:100"} << "free 3 99.0 1"
                                                        << "102.0";
  // Four words are needed: starts 105 to 108 all touch 105 or 108, and the free words 106 and 107
  // are too few. 109 is the first that fits.
  QTest::newRow("QWord passes a gap of two") << QStringList{"3:105", "3:108"} << "free 3 104.0 4"
                                             << "109.0";
  // Ten characters fill five words, 200 to 204, which leaves 205 as the first free one.
  QTest::newRow("String covers half its characters") << QStringList{"10@3:200/10"} << "free 3 199.0 1"
                                                     << "205.0";
  // Bit 20 lies in the second word of the pair, so both 50 and 51 are taken and the answer is 52.
  QTest::newRow("Bit32 from bit 16 covers the next word") << QStringList{"11@3:50.20"} << "free 3 49.0 1"
                                                          << "52.0";
  // For a size in words only the word moves; bit 7 is handed back as given.
  QTest::newRow("bit keeps its number for registers") << QStringList{"3:11"} << "free 3 10.7 1"
                                                      << "12.7";
  QTest::newRow("other PLC does not block") << QStringList{"4@3:100#2"} << "free 3 98.0 2"
                                            << "99.0";
}

void TestAddressNames::addresses() {
  QFETCH(QStringList, vars);
  QFETCH(QString, call);
  QFETCH(QString, expected);
  TVarsProject v;
  AddVars(v, vars);
  const QStringList a = call.split(QLatin1Char(' '));
  TDm &dm = *v.p.dm;
  QString got;
  if (a[0] == QLatin1String("new")) {
    got = QString::number(GetNewAddress(dm, 1, a[1].toInt()));
  } else if (a[0] == QLatin1String("min")) {
    got = QString::number(GetMinAddress(dm, 1, a[1], a[2].toInt()));
  } else {
    // The word and bit are both the start of the search and the place where the answer comes back.
    int word = a[2].section(QLatin1Char('.'), 0, 0).toInt();
    int bit = a[2].section(QLatin1Char('.'), 1).toInt();
    FindFreeAddress(dm, 1, a[1].toInt(), word, bit, a[3].toInt());
    got = QStringLiteral("%1.%2").arg(word).arg(bit);
  }
  QCOMPARE(got, expected);
  // The fixture collects message boxes instead of showing them, so an empty list shows that
  // posting the variables raised none.
  QVERIFY2(v.messages.isEmpty(), qPrintable(v.messages.join(QLatin1Char('\n'))));
}

void TestAddressNames::names_data() {
  QTest::addColumn<QStringList>("vars"); // "Block.Name" of Words
  // "newBlock Tank [taken,...]", "uniqueBlock base start", "newValue Block Name [inc]",
  // "uniqueValue Block Base start", "next Name [unique]", "long Text"; "-" stands for an empty text.
  QTest::addColumn<QString>("call");
  QTest::addColumn<QString>("expected"); // "!convert": EConvertError
  const QStringList tank{"Tank.A", "Tank.B"};
  QTest::newRow("unused block unchanged") << tank << "newBlock Pump"
                                          << "Pump";
  QTest::newRow("used block numbered from 2") << tank << "newBlock Tank"
                                              << "Tank2";
  QTest::newRow("used block in another case") << QStringList{"TANK.A"} << "newBlock Tank"
                                              << "Tank2";
  QTest::newRow("numbers taken go on") << QStringList{"Tank.A", "Tank2.A", "tank3.A"} << "newBlock Tank"
                                       << "Tank4";
  // TANK2 matches in any case and Tank3 is taken too, so counting from 2 ends at 4.
  QTest::newRow("taken list goes on counting") << tank << "newBlock Tank TANK2,Tank3"
                                               << "Tank4";
  QTest::newRow("taken list alone") << QStringList() << "newBlock Pump pump"
                                    << "Pump2";
  QTest::newRow("trailing number free") << tank << "newBlock Tank2 Tank2"
                                        << "Tank3";
  // Tank5 is in use here, so counting continues from its own number instead of from 2.
  QTest::newRow("trailing number kept when free") << QStringList{"Tank5.A"} << "newBlock Tank5"
                                                  << "Tank6";
  // The digits are read as the number 7 and written back without zeros. Tank7 differs from Tank007
  // and is free, so no step up is needed.
  QTest::newRow("leading zeros lost") << QStringList{"Tank007.A"} << "newBlock Tank007"
                                      << "Tank7";
  QTest::newRow("digits only") << QStringList{"12.A"} << "newBlock 12"
                               << "Block12";
  QTest::newRow("empty block used") << QStringList{".A"} << "newBlock -"
                                    << "Block";
  QTest::newRow("empty block and Block used") << QStringList{".A", "Block.A"} << "newBlock -"
                                              << "Block1";
  QTest::newRow("empty block unused") << tank << "newBlock -"
                                      << "-";
  // The number is converted only when the block is in use. The next row has the same name unused
  // and gets it back unchanged.
  QTest::newRow("block number over 32 bits") << QStringList{"T99999999999.A"} << "newBlock T99999999999"
                                             << "!convert";
  QTest::newRow("block number over 32 bits unused") << tank << "newBlock T99999999999"
                                                    << "T99999999999";
  // The largest signed 32-bit number still converts, and counting on from it must not wrap to a
  // negative one.
  QTest::newRow("block top of 32 bits counts on") << QStringList{"T2147483647.A"} << "newBlock T2147483647"
                                                  << "T2147483648";
  QTest::newRow("unique block empty base") << QStringList() << "uniqueBlock - 0"
                                           << "Block";
  QTest::newRow("unique block with Block used") << QStringList{"Block.A", "block1.A"} << "uniqueBlock - 0"
                                                << "Block2";
  QTest::newRow("value empty name") << tank << "newValue Tank -"
                                    << "Value0";
  QTest::newRow("value Value0 used") << QStringList{"Tank.value0"} << "newValue Tank -"
                                     << "Value1";
  QTest::newRow("value no number") << QStringList{"Tank.Motor"} << "newValue Tank Motor"
                                   << "Motor2";
  QTest::newRow("value numbered used") << QStringList{"Tank.MOTOR5"} << "newValue Tank Motor5"
                                       << "Motor6";
  QTest::newRow("value numbered free") << QStringList{"Tank.Motor"} << "newValue Tank Motor5"
                                       << "Motor5";
  // The third word asks for a step up even though Motor5 is free.
  QTest::newRow("value increment") << QStringList() << "newValue Tank Motor5 inc"
                                   << "Motor6";
  // A name without a number gets 2 at once: Tank has no Motor, yet the bare name is not proposed.
  QTest::newRow("value of another block") << QStringList{"Other.Motor"} << "newValue Tank Motor"
                                          << "Motor2";
  QTest::newRow("value in the block of another case") << QStringList{"TANK.Motor2"} << "newValue Tank Motor"
                                                      << "Motor3";
  QTest::newRow("value accented case") << QStringList{"Tank.ÁRAMLÁS2"} << "newValue Tank Áramlás2"
                                       << "Áramlás3";
  // Unlike a block name, a value name has its number converted even when nothing in the table uses
  // it.
  QTest::newRow("value number over 32 bits") << QStringList() << "newValue Tank M99999999999"
                                             << "!convert";
  // Start -1 tries the bare base first; the next row shows that 0 follows when it is taken.
  QTest::newRow("unique value bare base first") << QStringList() << "uniqueValue Tank Motor -1"
                                                << "Motor";
  QTest::newRow("unique value bare base used") << QStringList{"Tank.Motor"} << "uniqueValue Tank Motor -1"
                                               << "Motor0";
  QTest::newRow("next name") << tank << "next Tank.Level"
                             << "Tank.Level_2";
  QTest::newRow("next name numbered") << tank << "next Tank.Level3"
                                      << "Tank.Level4";
  // Without a block in the text, the block comes from the project's variable of that name. The
  // next row finds none and keeps the block empty.
  QTest::newRow("next name block of the variable") << QStringList{"Tank.Level"} << "next Level"
                                                   << "Tank.Level_2";
  QTest::newRow("next name without block") << QStringList() << "next Motor"
                                           << ".Motor_2";
  QTest::newRow("next name empty name") << QStringList() << "next Tank."
                                        << "Tank.";
  QTest::newRow("next name unique") << QStringList{"Tank.Level", "Tank.Level2"} << "next Tank.Level unique"
                                    << "Tank.Level3";
  // Level3 is free but is still stepped up; Level4 is taken, so the answer is 5.
  QTest::newRow("next name unique numbered") << QStringList{"Tank.Level4"} << "next Tank.Level3 unique"
                                             << "Tank.Level5";
  QTest::newRow("next name over 32 bits") << QStringList() << "next Tank.L99999999999"
                                          << "!convert";
  QTest::newRow("long name counted up") << QStringList() << "long Szivattyú 9"
                                        << "Szivattyú 10";
  QTest::newRow("long name without number") << QStringList() << "long Szivattyú"
                                            << "Szivattyú_2";
  QTest::newRow("long name empty") << QStringList() << "long -"
                                   << "-";
  // A long name whose number is too large loses its digits and raises nothing; the space before
  // them stays.
  QTest::newRow("long name over 32 bits drops it") << QStringList() << "long Szivattyú 99999999999"
                                                   << "Szivattyú ";
}

void TestAddressNames::names() {
  QFETCH(QStringList, vars);
  QFETCH(QString, call);
  QFETCH(QString, expected);
  TVarsProject v;
  Empty(v);
  int word = 0;
  // Each variable gets its own word, so that the rows differ in names without sharing an address.
  for (const QString &full : vars)
    v.AddVar(full.section(QLatin1Char('.'), 0, 0), full.section(QLatin1Char('.'), 1), ++word);
  QVERIFY2(v.messages.isEmpty(), qPrintable(v.messages.join(QLatin1Char('\n'))));
  const QString kind = call.section(QLatin1Char(' '), 0, 0);
  // The text after the kind is also kept whole, because a long name may contain spaces that the
  // split below would cut.
  const QString rest = call.section(QLatin1Char(' '), 1);
  QStringList a = rest.split(QLatin1Char(' '));
  for (QString &s : a)
    if (s == QLatin1String("-"))
      s.clear();
  TDm &dm = *v.p.dm;
  QString got;
  try {
    if (kind == QLatin1String("newBlock")) {
      // Without a second argument the helper gets a null pointer, not an empty list.
      const QStringList taken = a.size() > 1 ? a[1].split(QLatin1Char(',')) : QStringList();
      got = NewBlockName(dm, a[0], a.size() > 1 ? &taken : nullptr);
    } else if (kind == QLatin1String("uniqueBlock")) {
      got = UniqueBlockName(dm, a[0], a[1].toInt());
    } else if (kind == QLatin1String("newValue")) {
      // Only the presence of the extra word sets the flag; its text is not read.
      got = NewValueName(dm, a[0], a[1], a.size() > 2);
    } else if (kind == QLatin1String("uniqueValue")) {
      got = UniqueValueName(dm, a[0], a[1], a[2].toInt());
    } else if (kind == QLatin1String("next")) {
      got = NextVarName(dm, v.vars, a[0], a.size() > 1);
    } else {
      got = NextLongName(rest == QLatin1String("-") ? QString() : rest);
    }
  } catch (const EConvertError &) {
    // Only a conversion error becomes a comparable result. Any other exception leaves the function
    // and fails the test.
    got = QStringLiteral("!convert");
  }
  if (got.isEmpty())
    got = QStringLiteral("-");
  QCOMPARE(got, expected);
}

void TestAddressNames::unreadableTable() {
  TVarsProject v;
  v.AddVar(QStringLiteral("Tank"), QStringLiteral("A"), 1);
  // Renaming the table makes queries on ValuesSets fail while the connection stays open.
  v.p.dm->Connection.Exec(QStringLiteral("ALTER TABLE ValuesSets RENAME TO ValuesSetsAway"));
  // A block that cannot be looked up is taken for used; the other helpers raise the failure.
  QVERIFY(BlockExists(*v.p.dm, QStringLiteral("Pump")));
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, GetNewAddress(*v.p.dm, 1, 3));
  QVERIFY_THROWS_EXCEPTION(EDatabaseError, NewBlockName(*v.p.dm, QStringLiteral("Pump")));
  v.p.dm->Connection.Exec(QStringLiteral("ALTER TABLE ValuesSetsAway RENAME TO ValuesSets"));
  // With the table back, Pump is reported as unused, so the earlier answer came from the failed
  // query and not from a stored block.
  QVERIFY(!BlockExists(*v.p.dm, QStringLiteral("Pump")));
  QVERIFY(BlockExists(*v.p.dm, QStringLiteral("TANK")));
}

// Runs with a QCoreApplication, so code reached from these tests must not create widgets.
QTEST_GUILESS_MAIN(TestAddressNames)
#include "tst_addressnames.moc"
