// The block paste dialog as the map block loader shows it: a block file written by the test (its
// variables, one object and two event conditions) opened as the loader opens it, over a started
// SQLite project whose variable table has its rules, the dialog driven offscreen.
#include <QtTest>

#include "AlarmHosts.h"
#include "BlockPasteForm.h"
#include "ModalHelper.h"
#include "ProgramDir.h"
#include "RecordEditing.h"
#include "Schema.h"
#include "VarsProject.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableView>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

struct TDeletingEditor : IRecordEditor {
  bool TorzsNewRecord(TDataSet &) override { return false; }
  bool TorzsModRecord(TDataSet &) override { return false; }
  bool TorzsDelRecord(TDataSet &t) override {
    t.Delete();
    return true;
  }
};

struct TNoBuilder : IAlarmExpressions {
  void EditFieldExpression(TDataSet &, const QString &) override {}
};

// The expression columns the object of the file carries, with their texts.
const QList<QPair<const char *, QString>> kExpressions{
    {"CaptionValue", QStringLiteral("Tank1.Level>50")},
    {"Visible", QStringLiteral("Level+1")},
    {"Blink", QStringLiteral("MyTank1.Level and Tank1.Level")},
    {"ColorValue", QStringLiteral("Other.Level")},
    {"CaptionValueMax", QStringLiteral("Hőfok+1")},
    {"CaptionValueMin", QStringLiteral("fok+1")},
    {"Rotation", QStringLiteral("Tank2.Level")},
};

struct TPasteRig : TVarsProject {
  TDm &dm = *p.dm;
  TDeletingEditor editor;
  TNoBuilder builder;
  int plc = 0;
  int map = 7;
  TBlockPasteOutcome outcome;

  TPasteRig() {
    TDataSet &plcs = T("PlcT");
    if (!plcs.Active())
      plcs.Open();
    plcs.First();
    plc = plcs.FieldByName("ID").AsInteger();
  }
  // A project variable on the project's PLC: "Block.Name" of type 'typeI' in 'fCode' at word.bit.
  void Var(const QString &full, int typeI, int fCode, int wordNo, int bitNo = 0) {
    TDataSet &vs = dm.DataSet(QStringLiteral("ValuesSetsT"));
    if (!vs.Active())
      vs.Open();
    vs.Append();
    vs.FieldByName("PlcID").SetAsInteger(plc);
    vs.FieldByName("Block").SetAsString(full.section(QLatin1Char('.'), 0, 0));
    vs.FieldByName("ValueName").SetAsString(full.section(QLatin1Char('.'), 1));
    vs.FieldByName("TypeI").SetAsInteger(typeI);
    vs.FieldByName("FCode").SetAsInteger(fCode);
    vs.FieldByName("WordNo").SetAsInteger(wordNo);
    vs.FieldByName("BitNo").SetAsInteger(bitNo);
    vs.FieldByName("Scale").SetAsFloat(1);
    vs.FieldByName("SaveFlag").SetAsInteger(-1);
    vs.Post();
  }
  QString File() { return ProgramPath(QStringLiteral("tartaly.tvblk")); }
  // The block file: the tables in the project's layout, five variables of three blocks on a PLC
  // the project does not have, one object and two event conditions.
  void WriteFile() {
    QFile::remove(File());
    TConnection c(QStringLiteral("BlockWrite"));
    c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + File());
    c.Open();
    for (const auto &[from, to] :
         {QPair<QString, QString>{"ValuesSets", "ValuesSets"}, {"Controls", "ClipBoard"}}) {
      QString sql = p.Scalar(dm.Connection,
                             QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table' "
                                            "AND name=?"),
                             {from})
                        .toString();
      sql.replace(QRegularExpression(QStringLiteral("^CREATE TABLE \"?") + from + QStringLiteral("\"?")),
                  QStringLiteral("CREATE TABLE ") + to);
      c.Exec(sql);
    }
    c.Exec(QStringLiteral(
        "CREATE TABLE BlockExpression (Id INTEGER PRIMARY KEY, EventGroupID INTEGER, ExpOn TEXT, StrOn TEXT, "
        "AlarmOn INTEGER, AlarmOnPhone INTEGER, AlarmOnScan INTEGER, ExpOff TEXT, StrOff TEXT, AlarmOff "
        "INTEGER, "
        "AlarmOffPhone INTEGER, EventOff INTEGER, AlarmOffScan INTEGER, MapID INTEGER)"));
    const QList<QVariantList> vars{
        {"Tank1", "Level", 2, 3, 10, 0}, {"Tank1", "fok", 2, 3, 11, 0},    {"Tank1", "Flag", 1, 1, 12, 3},
        {"Tank2", "Level", 2, 3, 14, 0}, {"Szabad", "Motor", 2, 3, 15, 0},
    };
    for (const QVariantList &v : vars)
      c.Exec(QStringLiteral(
                 "INSERT INTO ValuesSets (PlcID, Block, ValueName, TypeI, FCode, WordNo, BitNo, Scale, "
                 "SaveFlag) VALUES (99, ?, ?, ?, ?, ?, ?, 1, -1)"),
             v);
    QStringList columns{"MapID", "ControlType", "Xpoz", "YPoz", "Width", "Height", "Zorder"};
    QVariantList values{map, "2", 10, 20, 20, 10, 0};
    for (const auto &[column, text] : kExpressions) {
      columns << QString::fromLatin1(column);
      values << text;
    }
    c.Exec(
        QStringLiteral("INSERT INTO ClipBoard (%1) VALUES (%2)")
            .arg(columns.join(QLatin1Char(',')), QStringList(columns.size(), QStringLiteral("?")).join(',')),
        values);
    c.Exec(QStringLiteral("INSERT INTO BlockExpression (EventGroupID, ExpOn, StrOn, ExpOff, EventOff) "
                          "VALUES (1, 'Tank1.Level>5', 'Tank1.Level magas', 'MyTank1.x>1', 1)"));
    c.Exec(QStringLiteral("INSERT INTO BlockExpression (EventGroupID, ExpOn, EventOff) "
                          "VALUES (1, 'Szabad.Motor=1', 1)"));
  }
  // Opens the block file as the map block loader does and shows the dialog through the loader's
  // interface, 'act' working it; the clipboard table goes back to the clipboard afterwards.
  void Load(std::function<void(TBlockPaste &)> act) {
    TConnection &block = dm.BlockConnection;
    TSqlTable &clip = dm.Table(QStringLiteral("ClipBoardT"));
    TSqlTable &values = dm.Table(QStringLiteral("BlockValuesT"));
    TSqlTable &expression = dm.Table(QStringLiteral("BlockExpressionT"));
    block.Close();
    clip.Close();
    block.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + File());
    block.Open();
    clip.SetConnection(&block);
    QVERIFY(OpenTable(clip) && OpenTable(values) && OpenTable(expression));
    fixture::PollModal([act](QWidget &w) {
      if (auto *form = qobject_cast<TBlockPaste *>(&w)) {
        act(*form);
        return true;
      }
      if (auto *other = qobject_cast<QDialog *>(&w))
        other->reject();
      return false;
    });
    TBlockPasteCommand command([this] { return &dm; }, builder, editor);
    outcome = command.Execute(values, expression, clip, nullptr);
    expression.Close();
    values.Close();
    clip.Close();
    block.Close();
    clip.SetConnection(&dm.ClipConnection);
  }
  QStringList ProjectVars() {
    return p.Texts(dm.Connection, QStringLiteral("SELECT Block || '.' || ValueName || '@' || FCode || ':' || "
                                                 "WordNo || '.' || BitNo || '#' || PlcID FROM ValuesSets "
                                                 "WHERE PlcID = %1 ORDER BY ID")
                                      .arg(plc));
  }
  // A column of the object as the loader would paste it.
  QVariant Pasted(const char *column) {
    TConnection c(QStringLiteral("BlockRead"));
    c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + File());
    c.Open();
    return p.Scalar(c, QStringLiteral("SELECT %1 FROM ClipBoard").arg(QString::fromLatin1(column)));
  }
  // The event conditions the loader is handed, "ExpOn / ExpOff".
  QStringList Events() {
    QStringList out;
    for (const QVariantMap &e : outcome.EventExp)
      out << e.value(QStringLiteral("ExpOn")).toString() + QStringLiteral(" / ") +
                 e.value(QStringLiteral("ExpOff")).toString();
    return out;
  }
};

// The rows of the dialog's variable grid as "Block.Name mark".
QStringList Marks(TBlockPaste &form, TDataSet &values) {
  QStringList out;
  for (int r = 0; r < values.VisibleRowCount(); ++r) {
    TRecord rec;
    values.VisibleRow(r, rec);
    out << rec.value(values.TableDef().IndexOf(QStringLiteral("Block"))).toString() + QLatin1Char('.') +
               rec.value(values.TableDef().IndexOf(QStringLiteral("ValueName"))).toString() +
               QLatin1Char(' ') + QString::number(form.Collision(rec));
  }
  return out;
}

QStringList Column(TDataSet &t, const char *field) {
  QStringList out;
  for (int r = 0; r < t.VisibleRowCount(); ++r) {
    TRecord rec;
    t.VisibleRow(r, rec);
    out << rec.value(t.TableDef().IndexOf(QString::fromLatin1(field))).toString();
  }
  return out;
}

// Types 'name' into the "Új blokk név" cell of block row 'row'; the message box it raised, if any.
QString TypeBlockName(TBlockPaste &form, int row, const QString &name) {
  auto shown = std::make_shared<QString>();
  fixture::PollModal([shown](QWidget &w) {
    if (auto *box = qobject_cast<QMessageBox *>(&w)) {
      *shown = box->text();
      box->accept();
      return true;
    }
    return false;
  });
  QAbstractItemModel *model = form.BlockGrid->model();
  model->setData(model->index(row, 1), name);
  return *shown;
}

} // namespace

class TestBlockPaste : public QObject {
  Q_OBJECT

 private slots:
  void pasteWithNewNames();
  void withoutVariablesOrCancelled_data();
  void withoutVariablesOrCancelled();
};

// Tank1 and Tank2 of the file are used in the project: they become Tank3 and Tank4, and Szabad
// becomes Szabad3 until the user names it back to Szabad, whose Motor the project has: that
// variable is marked and left out, the others are stored.
void TestBlockPaste::pasteWithNewNames() {
  TPasteRig r;
  r.Var(QStringLiteral("Tank1.Level"), 2, 3, 100);
  r.Var(QStringLiteral("Tank2.Level"), 2, 3, 14);
  r.Var(QStringLiteral("Bitek.B5"), 1, 1, 12, 5);
  r.Var(QStringLiteral("Szabad2.Kazan"), 2, 3, 300);
  r.Var(QStringLiteral("SZABAD.motor"), 2, 3, 15);
  r.WriteFile();
  const QStringList before = r.ProjectVars();
  QStringList seen;
  r.Load([&](TBlockPaste &form) {
    TDataSet &values = r.dm.DataSet(QStringLiteral("BlockValuesT"));
    seen << Column(form.BlockT, "Block").join(',') << Column(form.BlockT, "NewBlock").join(',');
    seen << Column(form.EventExpT, "ExpOn").join(',') << Column(form.EventExpT, "ExpOff").join(',');
    seen << Column(form.EventExpT, "StrOn").join(',');
    // The bit of another bit number is free; the word at a used word is not.
    seen << Marks(form, values).join(',');
    form.StartEdits[1]->setValue(200);
    // A deleted condition comes back when a block is renamed: the list is built again.
    form.EventExpT.First();
    form.DelEventBtn->click();
    seen << Column(form.EventExpT, "ExpOn").join(',');
    seen << TypeBlockName(form, 2, QStringLiteral("1")) << TypeBlockName(form, 2, QStringLiteral("1A"));
    seen << TypeBlockName(form, 2, QString()) + QStringLiteral("(empty accepted)");
    seen << TypeBlockName(form, 2, QStringLiteral("Szabad"));
    seen << Column(form.EventExpT, "ExpOn").join(',');
    seen << Marks(form, values).join(',');
    form.OkBtn->click();
  });
  QVERIFY2(r.messages.isEmpty() && r.errors.isEmpty(), qPrintable((r.messages + r.errors).join('\n')));
  QCOMPARE(r.outcome.Result, TBlockPasteResult::Ok);
  QVERIFY(r.outcome.WithEventExpression);
  const QString refusal = QStringLiteral("A blokk nevek csak betűvel kezdődhetnek. a..z, A..Z, _");
  QCOMPARE(seen, (QStringList{"Tank1,Tank2,Szabad", "Tank3,Tank4,Szabad3", "Tank3.Level>5,Szabad3.Motor=1",
                              "MyTank1.x>1,", "Tank3.Level magas,",
                              "Tank3.Level 0,Tank3.fok 0,Tank3.Flag 0,Tank4.Level 1,Szabad3.Motor 1",
                              "Szabad3.Motor=1", refusal, refusal, "(empty accepted)", "",
                              "Tank3.Level>5,Szabad.Motor=1",
                              "Tank3.Level 0,Tank3.fok 0,Tank4.Level 1,Szabad.Motor 2,Tank3.Flag 0"}));
  // Every variable on the project's PLC, in address order; the M bit moved to 200 + (12 - 10).
  const QString p = QString::number(r.plc);
  QCOMPARE(r.ProjectVars().mid(before.size()),
           (QStringList{"Tank3.Level@3:10.0#" + p, "Tank3.fok@3:11.0#" + p, "Tank4.Level@3:14.0#" + p,
                        "Tank3.Flag@1:202.3#" + p}));
  const QStringList expected{"Tank3.Level>50", "Tank3.Level+1", "MyTank1.Level and Tank3.Level",
                             "Other.Level",    "Hőfok+1",       "Tank3.fok+1",
                             "Tank4.Level"};
  for (int i = 0; i < kExpressions.size(); ++i)
    QCOMPARE(r.Pasted(kExpressions.at(i).first).toString(), expected.at(i));
  QCOMPARE(r.Events().mid(r.Events().size() - 2),
           (QStringList{"Tank3.Level>5 / MyTank1.x>1", "Szabad.Motor=1 / "}));
}

void TestBlockPaste::withoutVariablesOrCancelled_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<int>("result");
  QTest::newRow("without variables") << "Új változók nélkül" << int(TBlockPasteResult::WithoutVariables);
  QTest::newRow("cancelled") << "Mégse" << int(TBlockPasteResult::Cancel);
}

// "Új változók nélkül" leaves the object's texts as the file has them and adds no variable, the
// renamed event conditions still handed over with the box unticked; "Mégse" changes nothing.
void TestBlockPaste::withoutVariablesOrCancelled() {
  QFETCH(QString, button);
  QFETCH(int, result);
  TPasteRig r;
  r.Var(QStringLiteral("Tank1.Level"), 2, 3, 100);
  r.WriteFile();
  const QStringList vars = r.ProjectVars();
  r.Load([&](TBlockPaste &form) {
    form.EventsCheck->setChecked(false);
    for (QPushButton *b : form.findChildren<QPushButton *>())
      if (b->text() == button)
        b->click();
  });
  QCOMPARE(int(r.outcome.Result), result);
  QVERIFY(!r.outcome.WithEventExpression);
  QCOMPARE(r.ProjectVars(), vars);
  for (const auto &[column, text] : kExpressions)
    QCOMPARE(r.Pasted(column).toString(), text);
  if (result == int(TBlockPasteResult::WithoutVariables))
    QCOMPARE(r.Events(), (QStringList{"Tank2.Level>5 / MyTank1.x>1", "Szabad.Motor=1 / "}));
}

QTEST_MAIN(TestBlockPaste)
#include "tst_blockpaste.moc"
