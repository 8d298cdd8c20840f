// The grid-to-workbook writer at Excel's limits: a grid of more rows than a sheet holds writes
// nothing and says so; a text longer than a cell holds makes the file reported as incomplete, its
// other cells written all the same (read back by openpyxl).
#include "GridXlsx.h"

#include <QAbstractTableModel>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tarvindo;

namespace {

// 'rows' rows of two columns: the row's number and a text of 'textLength' characters in row 1.
class TRows : public QAbstractTableModel {
 public:
  TRows(int rows, int textLength) : rows(rows), textLength(textLength) {}
  int rowCount(const QModelIndex & = QModelIndex()) const override { return rows; }
  int columnCount(const QModelIndex & = QModelIndex()) const override { return 2; }
  QVariant data(const QModelIndex &index, int role) const override {
    if (role != Qt::DisplayRole)
      return QVariant();
    if (index.column() == 0)
      return index.row();
    return index.row() == 1 ? QString(textLength, u'x') : QStringLiteral("sor %1").arg(index.row());
  }
  QVariant headerData(int section, Qt::Orientation, int role) const override {
    return role == Qt::DisplayRole ? QVariant(QStringLiteral("Oszlop %1").arg(section)) : QVariant();
  }

 private:
  int rows;
  int textLength;
};

// openpyxl's reading: the number of rows and the length of each cell of column 2.
QString Read(const QString &file) {
  QProcess p;
  p.start(QStringLiteral("/usr/bin/python3"),
          {QStringLiteral("-c"),
           QStringLiteral("import openpyxl, sys\n"
                          "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                          "print(' '.join(str(len(str(r[1] or ''))) for r in "
                          "ws.iter_rows(values_only=True)))\n"),
           file});
  if (!p.waitForFinished(60000) || p.exitCode() != 0)
    return QStringLiteral("openpyxl failed: ") + QString::fromUtf8(p.readAllStandardError());
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

class TestGridXlsx : public QObject {
  Q_OBJECT

 private slots:
  void limits_data();
  void limits();
};

void TestGridXlsx::limits_data() {
  QTest::addColumn<int>("rows");
  QTest::addColumn<int>("textLength");
  QTest::addColumn<QString>("error"); // the start of the message, empty for none
  QTest::addColumn<QString>("read");  // what openpyxl reads, empty when no file is there
  QTest::newRow("ordinary") << 3 << 10 << QString() << "8 5 10 5";
  QTest::newRow("longest text a cell holds") << 3 << 32767 << QString() << "8 5 32767 5";
  QTest::newRow("text too long") << 3 << 32768 << "Az Excel fájl nem teljes"
                                 << "8 5 0 5";
  QTest::newRow("every row a sheet holds") << 1048575 << 1 << QString() << QString("-");
  QTest::newRow("a row too many") << 1048576 << 1 << "Egy Excel munkalapra legfeljebb 1048575 sor fér"
                                  << QString();
}

void TestGridXlsx::limits() {
  QFETCH(int, rows);
  QFETCH(int, textLength);
  QFETCH(QString, error);
  QFETCH(QString, read);
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("sorok.xlsx"));
  TRows grid(rows, textLength);
  // The big sheets only count their rows: reading a million back would take minutes.
  const QList<int> columns = rows > 1000 ? QList<int>{0} : QList<int>{0, 1};
  const QString message = WriteGridXlsx(file, grid, columns);
  QVERIFY2(error.isEmpty() ? message.isEmpty() : message.startsWith(error), qPrintable(message));
  if (read.isEmpty()) {
    QVERIFY(!QFile::exists(file));
    return;
  }
  QVERIFY(QFile::exists(file));
  if (read != QLatin1String("-"))
    QCOMPARE(Read(file), read);
}

QTEST_MAIN(TestGridXlsx)
#include "tst_gridxlsx.moc"
