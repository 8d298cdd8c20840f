// A renamed variable: the screen expressions of a real project follow it, whole names only, as the
// data layer folds case.
#include "NameChange.h"
#include "VarsProject.h"

#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

// The replacement is tested at two levels. ReplaceVarReferences is called directly with a text,
// the reference to look for and whether that is a bare name. The other tests store a variable and
// a screen object, rename the variable through EditVar and read the object's columns back from the
// database. The object has to be inserted before the rename, since the rewriting happens while the
// edit is stored.
class TestNameChange : public QObject {
  Q_OBJECT

 private slots:
  void replaceInText_data();
  void replaceInText();
  void renameReachesExpressions_data();
  void renameReachesExpressions();
  void everyColumnFollows();
  void caseOnlyRenameRewritesNothing();
  void noMatchLeavesControlsAlone();
};

// The target is the old reference, either Block.Name or the name alone, and bare tells which. Both
// forms are replaced by the full new reference, Tank.Szint in every row.
void TestNameChange::replaceInText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("target");
  QTest::addColumn<bool>("bare");
  QTest::addColumn<QString>("expected");
  const QString n = QStringLiteral("Tank.Szint");
  // The target is in capitals and the text is not: case is ignored in the search, and the
  // replacement brings its own spelling.
  QTest::newRow("qualified twice") << "Tank.Level>5 and Tank.Level<9"
                                   << "TANK.LEVEL" << false << "Tank.Szint>5 and Tank.Szint<9";
  QTest::newRow("qualified in other case") << "tank.level*2"
                                           << "Tank.Level" << false << "Tank.Szint*2";
  QTest::newRow("other block stays") << "Other.Level"
                                     << "Tank.Level" << false << "Other.Level";
  // The character after the match counts as well: s and 1 continue the name, so neither is
  // Tank.Level.
  QTest::newRow("longer name stays") << "Tank.Levels+Tank.Level1"
                                     << "Tank.Level" << false << "Tank.Levels+Tank.Level1";
  QTest::newRow("name char before stays") << "XTank.Level"
                                          << "Tank.Level" << false << "XTank.Level";
  QTest::newRow("bare becomes qualified") << "Level*2"
                                          << "Level" << true << "Tank.Szint*2";
  // A name after a dot belongs to the block before it, so a bare search must skip it; otherwise
  // this would become Other.Tank.Szint.
  QTest::newRow("bare after a dot stays") << "Other.Level+Level"
                                          << "Level" << true << "Other.Level+Tank.Szint";
  QTest::newRow("bare inside names stays") << "Levels+Tank1Level+_Level"
                                           << "Level" << true << "Levels+Tank1Level+_Level";
  // Á before and é after the word continue the name, just as ASCII letters would.
  QTest::newRow("accent is a name char") << "ÁLevel+Levelé"
                                         << "Level" << true << "ÁLevel+Levelé";
  QTest::newRow("accented folded") << "ÁRAMLÁS*2+áramlás"
                                   << "Áramlás" << true << "Tank.Szint*2+Tank.Szint";
  // Folding evens out case only. A and Á remain different letters, so Aramlas is another variable.
  QTest::newRow("accent significant") << "Aramlas"
                                      << "Áramlás" << true << "Aramlas";
  // Quoted text gets no special treatment: the search does not parse the expression, and the word
  // inside the quotes is replaced too.
  QTest::newRow("in a string and call")
      << "IF(Level>1,\"Level\",MAX(Level,2))"
      << "Level" << true << "IF(Tank.Szint>1,\"Tank.Szint\",MAX(Tank.Szint,2))";
  QTest::newRow("whole text") << "Level"
                              << "Level" << true << n;
  // A variable in the empty block is written with a leading dot, and the dot is part of what is
  // replaced.
  QTest::newRow("empty-block reference") << ".Level+1"
                                         << ".Level" << false << "Tank.Szint+1";
  // A character whose full lower case is longer (İ: i and a combining dot): the positions of the
  // stored text stay right.
  QTest::newRow("longer folding before") << "İ+Level"
                                         << "Level" << true << "İ+Tank.Szint";
}

void TestNameChange::replaceInText() {
  QFETCH(QString, text);
  QFETCH(QString, target);
  QFETCH(bool, bare);
  QFETCH(QString, expected);
  QCOMPARE(ReplaceVarReferences(text, target, QStringLiteral("Tank.Szint"), bare), expected);
}

void TestNameChange::renameReachesExpressions_data() {
  QTest::addColumn<QString>("oldBlock");
  QTest::addColumn<QString>("oldName");
  QTest::addColumn<QString>("newBlock");
  QTest::addColumn<QString>("newName");
  QTest::addColumn<QString>("visible");
  QTest::addColumn<QString>("expected");
  // One text holds both forms next to near misses. Tank.Level and the bare Level are rewritten;
  // Other.Level, Levels and Tank1Level must come through unchanged.
  QTest::newRow("Level to Szint")
      << "Tank"
      << "Level"
      << "Tank"
      << "Szint"
      << "Tank.Level>5 and Tank.Level<9 or Level*2>Other.Level+Levels+Tank1Level"
      << "Tank.Szint>5 and Tank.Szint<9 or Tank.Szint*2>Other.Level+Levels+Tank1Level";
  // The new reference still ends in Level. When the bare form is looked for, the name just written
  // after "Tartaly." must not match again, or the result would be Tartaly.Tartaly.Level.
  QTest::newRow("moved to another block") << "Tank"
                                          << "Level"
                                          << "Tartaly"
                                          << "Level"
                                          << "Tank.Level+Level"
                                          << "Tartaly.Level+Tartaly.Level";
  QTest::newRow("accented") << "Tank"
                            << "Áramlás"
                            << "Tank"
                            << "Átfolyás"
                            << "TANK.ÁRAMLÁS*2+Aramlas+áramlás"
                            << "Tank.Átfolyás*2+Aramlas+Tank.Átfolyás";
  // The dot stays although the block is empty, so the reference is still a qualified one.
  QTest::newRow("to the empty block") << "Tank"
                                      << "Level"
                                      << ""
                                      << "Level"
                                      << "Tank.Level"
                                      << ".Level";
  // Both .Level and Level mean the variable of the empty block here, and both end up with the new
  // block.
  QTest::newRow("from the empty block") << ""
                                        << "Level"
                                        << "Tank"
                                        << "Level"
                                        << ".Level+Level"
                                        << "Tank.Level+Tank.Level";
}

void TestNameChange::renameReachesExpressions() {
  QFETCH(QString, oldBlock);
  QFETCH(QString, oldName);
  QFETCH(QString, newBlock);
  QFETCH(QString, newName);
  QFETCH(QString, visible);
  QFETCH(QString, expected);
  TVarsProject v;
  const int id = v.AddVar(oldBlock, oldName, 1);
  // A second variable carries the same name in another block. Its qualified references must stay,
  // while the bare name still follows the renamed variable.
  v.AddVar(QStringLiteral("Other"), oldName, 2);
  const int control = v.p.InsertControl({{QStringLiteral("MapID"), 1},
                                         {QStringLiteral("ControlType"), QStringLiteral("4")},
                                         {QStringLiteral("Visible"), visible}});
  TDataSet &controls = v.T("ControlsT");
  QVERIFY(controls.Active());
  // The dataset is read here so that it holds the object with its old text. The check after the
  // rename then proves a new read and not a first one.
  controls.Refresh();
  // Block and name are set in one edit, so a move and a rename reach the expressions as a single
  // change.
  v.EditVar(id, {{QStringLiteral("Block"), newBlock}, {QStringLiteral("ValueName"), newName}});
  // The database is asked directly first: the stored row must be right whatever the open dataset
  // shows.
  QCOMPARE(
      v.p.Scalar(v.p.dm->Connection, QStringLiteral("SELECT Visible FROM Controls WHERE ID = ?"), {control})
          .toString(),
      expected);
  // The objects' dataset was read again.
  QVERIFY(controls.Locate(QStringLiteral("ID"), control));
  QCOMPARE(controls.FieldByName("Visible").AsString(), expected);
  QVERIFY2(v.errors.isEmpty(), qPrintable(v.errors.join(QLatin1Char('\n'))));
}

void TestNameChange::everyColumnFollows() {
  TVarsProject v;
  const int id = v.AddVar(QStringLiteral("Tank"), QStringLiteral("Level"), 1);
  QVariantMap columns{{QStringLiteral("MapID"), 1}, {QStringLiteral("ControlType"), QStringLiteral("2")}};
  // Each column gets its own name as a suffix, as in "Level+Visible", so a value written to the
  // wrong column would show up. Going through NameChangeColumns makes the test cover a column
  // added to that list later.
  for (const char *c : NameChangeColumns)
    columns.insert(QString::fromLatin1(c), QStringLiteral("Level+%1").arg(QString::fromLatin1(c)));
  // A column that is not rewritten.
  columns.insert(QStringLiteral("Caption"), QStringLiteral("Level"));
  const int control = v.p.InsertControl(columns);
  v.EditVar(id, {{QStringLiteral("ValueName"), QStringLiteral("Szint")}});
  for (const char *c : NameChangeColumns) {
    const QString column = QString::fromLatin1(c);
    // A column name cannot be a bound parameter, so it is put into the statement; the ID is bound.
    QCOMPARE(v.p.Scalar(v.p.dm->Connection,
                        QStringLiteral("SELECT %1 FROM Controls WHERE ID = ?").arg(column), {control})
                 .toString(),
             QStringLiteral("Tank.Szint+%1").arg(column));
  }
  QCOMPARE(
      v.p.Scalar(v.p.dm->Connection, QStringLiteral("SELECT Caption FROM Controls WHERE ID = ?"), {control})
          .toString(),
      QStringLiteral("Level"));
}

void TestNameChange::caseOnlyRenameRewritesNothing() {
  TVarsProject v;
  const int id = v.AddVar(QStringLiteral("Tank"), QStringLiteral("level"), 1);
  // The bare reference in the expression is spelled like the old name, so any rewriting would be
  // visible in it.
  const int control = v.p.InsertControl({{QStringLiteral("MapID"), 1},
                                         {QStringLiteral("ControlType"), QStringLiteral("4")},
                                         {QStringLiteral("Visible"), QStringLiteral("level*2")}});
  v.EditVar(id, {{QStringLiteral("ValueName"), QStringLiteral("Level")}});
  // A rename would have qualified the bare reference.
  QCOMPARE(
      v.p.Scalar(v.p.dm->Connection, QStringLiteral("SELECT Visible FROM Controls WHERE ID = ?"), {control})
          .toString(),
      QStringLiteral("level*2"));
  // The edit itself did take place, so the unchanged expression is not the result of a refused
  // rename.
  QCOMPARE(v.vars.GetVarByID(id)->ValueName, QStringLiteral("Level"));
}

void TestNameChange::noMatchLeavesControlsAlone() {
  TVarsProject v;
  // "Levels+Other.Level" contains the letters of the old name twice, but once inside a longer name
  // and once under another block, so the replacement gives back the same text.
  const int id = v.AddVar(QStringLiteral("Tank"), QStringLiteral("Level"), 1);
  // Rows the filter lets through but that name no variable Level.
  const int control = v.p.InsertControl({{QStringLiteral("MapID"), 1},
                                         {QStringLiteral("ControlType"), QStringLiteral("4")},
                                         {QStringLiteral("Visible"), QStringLiteral("Levels+Other.Level")}});
  TDataSet &controls = v.T("ControlsT");
  controls.Refresh();
  QVERIFY(controls.Locate(QStringLiteral("ID"), control));
  // The open edit is what the rename could disturb: reading the dataset again would lose the typed
  // text, and posting it would store the text unasked.
  controls.Edit();
  controls.FieldByName("Visible").SetAsString(QStringLiteral("pending"));
  // An edit of the objects' dataset is not posted behind the user's back.
  v.EditVar(id, {{QStringLiteral("ValueName"), QStringLiteral("Szint")}});
  // Still in Edit state, the dataset was neither posted nor cancelled by the rename.
  QCOMPARE(controls.State(), TDataSetState::Edit);
  controls.Cancel();
  // The stored text is the original one: neither "pending" nor a rewritten expression reached the
  // database.
  QCOMPARE(
      v.p.Scalar(v.p.dm->Connection, QStringLiteral("SELECT Visible FROM Controls WHERE ID = ?"), {control})
          .toString(),
      QStringLiteral("Levels+Other.Level"));
}

// This main creates a QCoreApplication only, so the tests run without a display.
QTEST_GUILESS_MAIN(TestNameChange)
#include "tst_namechange.moc"
