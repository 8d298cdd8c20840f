// The text rules of pasting a map block: the name characters, the block names of event conditions,
// the references of object expressions following the variables' new names, and free block names
// on a real project.
#include "BlockPasteRules.h"
#include "VarsProject.h"

#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

// The tests feed short expressions and name lists to the paste rules and compare the returned text
// or names. Each test runs once for every row its _data() partner adds, so a new case is a new row
// and no new code. Characters, block names and references are pure text work and need no project.
// Only newBlockNames opens a TVarsProject, fresh for each row, because a free name depends on the
// variables already stored.
class TestBlockPasteRules : public QObject {
  Q_OBJECT

 private slots:
  void characters_data();
  void characters();
  void blockNames_data();
  void blockNames();
  void references_data();
  void references();
  void newBlockNames_data();
  void newBlockNames();
};

// The three classes overlap without one holding another. A digit may continue a name but not start
// a block; the underscore may start a block but is no prefix letter; code 127 is a prefix letter
// but neither of the other two.
void TestBlockPasteRules::characters_data() {
  QTest::addColumn<QString>("c");
  QTest::addColumn<bool>("ident");
  QTest::addColumn<bool>("blockFirst");
  QTest::addColumn<bool>("prefix");
  QTest::newRow("letter") << "q" << true << true << true;
  QTest::newRow("underscore") << "_" << true << true << false;
  QTest::newRow("digit") << "7" << true << false << false;
  QTest::newRow("dot") << "." << false << false << false;
  QTest::newRow("operator") << "+" << false << false << false;
  QTest::newRow("code 127") << "\x7f" << false << false << true;
  // é is U+00E9 and fits in one Latin-1 byte, ő (U+0151) and Ű (U+0170) do not. A class test that
  // narrows the character to Latin-1 first would pass the first row and fail the next two.
  QTest::newRow("é, inside Latin-1") << "é" << true << true << true;
  QTest::newRow("ő, outside Latin-1") << "ő" << true << true << true;
  QTest::newRow("Ű, outside Latin-1") << "Ű" << true << true << true;
}

// Every character outside ASCII is a name character in each class.
void TestBlockPasteRules::characters() {
  QFETCH(QString, c);
  QFETCH(bool, ident);
  QFETCH(bool, blockFirst);
  QFETCH(bool, prefix);
  QCOMPARE(IsIdentChar(c.at(0)), ident);
  QCOMPARE(IsBlockFirstChar(c.at(0)), blockFirst);
  QCOMPARE(IsBlockPrefixLetter(c.at(0)), prefix);
  // The added x makes a two-character name whose second character is valid, so a refusal can only
  // come from the first: "7x" is refused, "_x" is not.
  QCOMPARE(BlockNameRefusal(c + QStringLiteral("x")).isEmpty(), blockFirst);
}

void TestBlockPasteRules::blockNames_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("renames"); // "old>new" pairs, ";" between; one pair: ReplaceBlockNames
  QTest::addColumn<QString>("expected");
  QTest::newRow("renamed") << "Tank1.x>5"
                           << "Tank1>Tank3"
                           << "Tank3.x>5";
  QTest::newRow("each reference") << "a+Tank1.x*Tank1.y"
                                  << "Tank1>Tank3"
                                  << "a+Tank3.x*Tank3.y";
  // The match must begin at a name boundary: Tank1 inside MyTank1 has the name character y before
  // it.
  QTest::newRow("MyTank1.x is another block") << "MyTank1.x+Tank1.x"
                                              << "Tank1>Tank3"
                                              << "MyTank1.x+Tank3.x";
  QTest::newRow("accented prefix") << "ŐTank1.x"
                                   << "Tank1>Tank3"
                                   << "ŐTank1.x";
  // A block reference needs the dot right after the name. The first Tank1 is followed by +, the
  // second by x, so both stay.
  QTest::newRow("the block without a dot") << "Tank1+Tank1x.y"
                                           << "Tank1>Tank3"
                                           << "Tank1+Tank1x.y";
  // Each replacement makes the text five characters longer: the second reference starts at
  // position 8 before the first replacement and at 13 after it. A position kept from the old text
  // would miss it.
  QTest::newRow("new name holding the old") << "Tank1.x+Tank1.y"
                                            << "Tank1>Tank1Tank1"
                                            << "Tank1Tank1.x+Tank1Tank1.y";
  // An empty old name must match nothing; taken literally it would be found before the dot of 3.5.
  QTest::newRow("empty block leaves numbers") << "3.5+x"
                                              << ">Block"
                                              << "3.5+x";
  // The pairs act on the text at once. One after the other, Tank1.x would become Tank2.x and then
  // Tank3.x.
  QTest::newRow("a name given is not renamed again") << "Tank1.x+Tank2.x"
                                                     << "Tank1>Tank2;Tank2>Tank3"
                                                     << "Tank2.x+Tank3.x";
}

void TestBlockPasteRules::blockNames() {
  QFETCH(QString, text);
  QFETCH(QString, renames);
  QFETCH(QString, expected);
  QList<QPair<QString, QString>> pairs;
  // The second section runs to the end of the pair and the first may be empty: ">Block" gives an
  // empty old name and the new name Block.
  for (const QString &pair : renames.split(QLatin1Char(';')))
    pairs.append({pair.section(QLatin1Char('>'), 0, 0), pair.section(QLatin1Char('>'), 1)});
  // With one pair both functions must agree; rows of several pairs reach ReplaceAllBlockNames
  // only.
  if (pairs.size() == 1)
    QCOMPARE(ReplaceBlockNames(text, pairs.first().first, pairs.first().second), expected);
  QCOMPARE(ReplaceAllBlockNames(text, pairs), expected);
}

void TestBlockPasteRules::references_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("expected");
  QTest::newRow("full reference") << "Tank1.Level>50"
                                  << "Tank3.Level>50";
  // A bare name comes back qualified with the new block, so the result no longer depends on which
  // block the reader assumes.
  QTest::newRow("bare, the whole text") << "Level"
                                        << "Tank3.Level";
  QTest::newRow("bare in a sum") << "Level+1"
                                 << "Tank3.Level+1";
  QTest::newRow("each place") << "(Level>Tank1.Level)"
                              << "(Tank3.Level>Tank3.Level)";
  QTest::newRow("another block") << "Other.Level"
                                 << "Other.Level";
  QTest::newRow("MyTank1.Level is another block") << "MyTank1.Level+Tank1.Level"
                                                  << "MyTank1.Level+Tank3.Level";
  QTest::newRow("part of a longer name") << "Tank1.Levels+xLevel+Level2+Tank2Level"
                                         << "Tank1.Levels+xLevel+Level2+Tank2Level";
  // If ő did not count as a name character, fok would be found as a whole word here and the text
  // would become HőTank3.fok+1.
  QTest::newRow("Hőfok is no reference to fok") << "Hőfok+1"
                                                << "Hőfok+1";
  QTest::newRow("fok alone is") << "fok+1"
                                << "Tank3.fok+1";
  // Block and name change together, and the qualified and the bare form both end as the same full
  // reference.
  QTest::newRow("the name edited in the grid") << "Pump.Speed*2+Speed"
                                               << "Pump2.Sebesseg*2+Pump2.Sebesseg";
  QTest::newRow("a name given is not rewritten again") << "Tartaly1.Szint+Tartaly2.Szint"
                                                       << "Tartaly2.Szint+Tartaly3.Szint";
  QTest::newRow("empty") << ""
                         << "";
}

void TestBlockPasteRules::references() {
  QFETCH(QString, text);
  QFETCH(QString, expected);
  // The order in each entry is old name, old block, new block, new name; the Speed entry, where
  // all four differ, shows it. Szint is in two blocks, and the second one's old block is the first
  // one's new block, which is the chain the "not rewritten again" row relies on.
  const QList<TLoadedVar> vars{
      {QStringLiteral("Level"), QStringLiteral("Tank1"), QStringLiteral("Tank3"), QStringLiteral("Level")},
      {QStringLiteral("fok"), QStringLiteral("Tank1"), QStringLiteral("Tank3"), QStringLiteral("fok")},
      {QStringLiteral("Speed"), QStringLiteral("Pump"), QStringLiteral("Pump2"), QStringLiteral("Sebesseg")},
      {QStringLiteral("Szint"), QStringLiteral("Tartaly1"), QStringLiteral("Tartaly2"),
       QStringLiteral("Szint")},
      {QStringLiteral("Szint"), QStringLiteral("Tartaly2"), QStringLiteral("Tartaly3"),
       QStringLiteral("Szint")},
  };
  QCOMPARE(RewriteReferences(text, vars), expected);
}

void TestBlockPasteRules::newBlockNames_data() {
  QTest::addColumn<QStringList>("blocks");
  QTest::addColumn<QStringList>("expected");
  QTest::newRow("free names kept") << QStringList{"Szivattyu", "Kazan"} << QStringList{"Szivattyu", "Kazan"};
  QTest::newRow("a used name goes on from its number") << QStringList{"Tank2"} << QStringList{"Tank3"};
  QTest::newRow("case does not make a name free") << QStringList{"TANK2"} << QStringList{"TANK3"};
  // Names given earlier in the list count as used. Tank1 moves past the stored Tank2 to Tank3;
  // Tank2 finds Tank3 given and takes Tank4; Tank3 is not in the project but is given too, so it
  // gets Tank5.
  QTest::newRow("two blocks on one free name")
      << QStringList{"Tank1", "Tank2", "Tank3"} << QStringList{"Tank3", "Tank4", "Tank5"};
}

void TestBlockPasteRules::newBlockNames() {
  QFETCH(QStringList, blocks);
  QFETCH(QStringList, expected);
  // Tank1 and Tank2 are the names the rows collide with; changing them changes the expected
  // numbers.
  TVarsProject v;
  v.AddVar(QStringLiteral("Tank1"), QStringLiteral("Level"), 10);
  v.AddVar(QStringLiteral("Tank2"), QStringLiteral("Level"), 11);
  QCOMPARE(NewBlockNames(*v.p.dm, blocks), expected);
}

// The class is declared in a .cpp, so the moc output has to be included below it; without that the
// Q_OBJECT members have no definitions and linking fails.
QTEST_MAIN(TestBlockPasteRules)
#include "tst_blockpasterules.moc"
