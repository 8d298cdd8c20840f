// The folder and file-name edits over a SQLite table: typing puts a browsed row into edit at the
// first keystroke, picking the name the field holds leaves it browsed, moving to another row
// shows that row's path (without editing it) and the chooser opens there; without a dataset the
// edit only edits its text. The file filter helper turns the "Text|*.a;*.b" form into Qt's.
#include "PathEdits.h"
#include "SqlDataSet.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace tarvindo;

namespace {

TTableDef PathsDef() {
  TTableDef def;
  def.name = QStringLiteral("Paths");
  def.fields = {TFieldDef::Make(QStringLiteral("ID"), TFieldType::AutoInc),
                TFieldDef::Make(QStringLiteral("Folder"), TFieldType::String, 100),
                TFieldDef::Make(QStringLiteral("Sound"), TFieldType::String, 100)};
  return def;
}

// Two rows in a SQLite file, browsed on the first.
struct TPaths {
  QTemporaryDir dir;
  TConnection connection{QStringLiteral("Connection")};
  std::unique_ptr<TSqlTable> table;
  TPaths() {
    connection.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + dir.filePath("paths.db"));
    connection.Open();
    connection.Exec(QStringLiteral(
        "CREATE TABLE Paths (ID INTEGER PRIMARY KEY, Folder VARCHAR(100), Sound VARCHAR(100))"));
    connection.Exec(
        QStringLiteral("INSERT INTO Paths (Folder, Sound) VALUES ('/srv/a', '/srv/a/alarm.wav')"));
    connection.Exec(
        QStringLiteral("INSERT INTO Paths (Folder, Sound) VALUES ('/srv/b', '/srv/b/event.ogg')"));
    table = std::make_unique<TSqlTable>(PathsDef(), &connection);
    table->SetName(QStringLiteral("PathsT"));
    table->Open();
  }
  QString Stored(const char *column, int id) {
    QSqlQuery q =
        connection.Exec(QStringLiteral("SELECT %1 FROM Paths WHERE ID = ?").arg(QLatin1String(column)), {id});
    return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
  }
};

} // namespace

class TestPathEdits : public QObject {
  Q_OBJECT

 private slots:
  void typingEditsAtFirstKey();
  void pickingSameNameLeavesBrowsed();
  void movingShowsPath();
  void withoutDataSet();
  void filter_data();
  void filter();
};

void TestPathEdits::typingEditsAtFirstKey() {
  TPaths p;
  TDbDirectoryEdit edit;
  edit.SetDataField(QStringLiteral("Folder"));
  edit.SetDataSource(p.table.get());
  QCOMPARE(edit.Text(), QStringLiteral("/srv/a"));
  QCOMPARE(p.table->State(), TDataSetState::Browse);
  edit.Edit->end(false);
  QTest::keyClick(edit.Edit, Qt::Key_2);
  QCOMPARE(p.table->State(), TDataSetState::Edit);
  QCOMPARE(p.table->FieldByName("Folder").AsString(), QStringLiteral("/srv/a2"));
  QTest::keyClick(edit.Edit, Qt::Key_3);
  QCOMPARE(p.table->FieldByName("Folder").AsString(), QStringLiteral("/srv/a23"));
  p.table->Post();
  QCOMPARE(p.Stored("Folder", 1), QStringLiteral("/srv/a23"));
}

void TestPathEdits::pickingSameNameLeavesBrowsed() {
  TPaths p;
  TDbFilenameEdit edit;
  edit.SetFilter(QStringLiteral("Hangok(*.wav;*.mp3;*.ogg)|*.wav;*.mp3;*.ogg|Minden fájl (*.*)|*.*"));
  edit.SetDataField(QStringLiteral("Sound"));
  edit.SetDataSource(p.table.get());
  QString offered, offeredFilter;
  QString pick = QStringLiteral("/srv/a/alarm.wav");
  edit.ChooseFile = [&](const QString &current, const QString &filter) {
    offered = current;
    offeredFilter = filter;
    return pick;
  };
  edit.Button->click();
  QCOMPARE(offered, QStringLiteral("/srv/a/alarm.wav"));
  QCOMPARE(offeredFilter, QStringLiteral("Hangok (*.wav *.mp3 *.ogg);;Minden fájl (*)"));
  QCOMPARE(p.table->State(), TDataSetState::Browse);
  // Another file goes into the row.
  pick = QStringLiteral("/srv/a/siren.mp3");
  edit.Button->click();
  QCOMPARE(p.table->State(), TDataSetState::Edit);
  QCOMPARE(p.table->FieldByName("Sound").AsString(), pick);
  // Cancelling the row shows its stored name again.
  p.table->Cancel();
  QTRY_COMPARE_WITH_TIMEOUT(edit.FileName(), QStringLiteral("/srv/a/alarm.wav"), 10000);
}

void TestPathEdits::movingShowsPath() {
  TPaths p;
  TDbDirectoryEdit edit;
  edit.SetDataField(QStringLiteral("Folder"));
  edit.SetDataSource(p.table.get());
  p.table->Next();
  QCOMPARE(edit.Text(), QStringLiteral("/srv/b"));
  QCOMPARE(edit.InitialDir(), QStringLiteral("/srv/b"));
  // Showing a row is no edit of it.
  QCOMPARE(p.table->State(), TDataSetState::Browse);
  QString start;
  edit.ChooseDirectory = [&start](const QString &from) {
    start = from;
    return QString(); // nothing chosen
  };
  edit.Button->click();
  QCOMPARE(start, QStringLiteral("/srv/b"));
  QCOMPARE(p.table->State(), TDataSetState::Browse);
  QCOMPARE(edit.Text(), QStringLiteral("/srv/b"));
}

void TestPathEdits::withoutDataSet() {
  TDbFilenameEdit file;
  QTest::keyClicks(file.Edit, QStringLiteral("/tmp/x.wav"));
  QCOMPARE(file.FileName(), QStringLiteral("/tmp/x.wav"));
  // A field name without a dataset, or a dataset without that field.
  TPaths p;
  TDbDirectoryEdit folder;
  folder.SetDataField(QStringLiteral("Nincs"));
  folder.SetDataSource(p.table.get());
  QTest::keyClicks(folder.Edit, QStringLiteral("/x"));
  QCOMPARE(folder.Text(), QStringLiteral("/x"));
  QCOMPARE(p.table->State(), TDataSetState::Browse);
}

void TestPathEdits::filter_data() {
  QTest::addColumn<QString>("filter");
  QTest::addColumn<QString>("qt");
  QTest::newRow("sounds") << QStringLiteral(
                                 "Hangok(*.wav;*.mp3;*.ogg)|*.wav;*.mp3;*.ogg|Minden fájl (*.*)|*.*")
                          << QStringLiteral("Hangok (*.wav *.mp3 *.ogg);;Minden fájl (*)");
  QTest::newRow("several groups")
      << QStringLiteral("Képek|*.bmp; *.jpg;*.png|Szöveg (*.txt)|*.txt|Táblázat|*.xlsx;*.csv")
      << QStringLiteral("Képek (*.bmp *.jpg *.png);;Szöveg (*.txt);;Táblázat (*.xlsx *.csv)");
  QTest::newRow("description only") << QStringLiteral("Minden") << QStringLiteral("Minden (*)");
  QTest::newRow("empty") << QString() << QString();
}

void TestPathEdits::filter() {
  QFETCH(QString, filter);
  QFETCH(QString, qt);
  QCOMPARE(QtFileFilter(filter), qt);
}

QTEST_MAIN(TestPathEdits)
#include "tst_pathedits.moc"
