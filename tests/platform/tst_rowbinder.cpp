// The editors bound to a dataset's row, over an in-memory table: they write only while the row is
// edited, the other editors of a field follow, numbers keep their limits and formats, a colour is
// cleared with Delete, lookups store the key and fixed lists their values.
#include "DataEditors.h"
#include "MemTable.h"
#include "RowBinder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QtTest>

using namespace tarvindo;

namespace {

TTableDef RowDef() {
  TTableDef def;
  def.name = QStringLiteral("RowT");
  def.fields = {TFieldDef::Make(QStringLiteral("ID"), TFieldType::Integer),
                TFieldDef::Make(QStringLiteral("Name"), TFieldType::String, 20),
                TFieldDef::Make(QStringLiteral("Frame"), TFieldType::Float),
                TFieldDef::Make(QStringLiteral("Colour"), TFieldType::Integer),
                TFieldDef::Make(QStringLiteral("MapID"), TFieldType::Integer),
                TFieldDef::Make(QStringLiteral("Kind"), TFieldType::Integer),
                TFieldDef::Make(QStringLiteral("Rotation"), TFieldType::Memo),
                TFieldDef::Make(QStringLiteral("Start"), TFieldType::DateTime)};
  return def;
}

// One row in browse state.
struct TRow {
  TMemTable t{RowDef()};
  TRowBinder binder{t};
  TRow() {
    t.Open();
    t.Append();
    t.FieldByName("ID").SetAsInteger(1);
    t.FieldByName("Name").SetAsString(QStringLiteral("régi"));
    t.FieldByName("Frame").SetAsFloat(7);
    t.FieldByName("Colour").SetAsInteger(0x0000FF);
    t.FieldByName("Kind").SetAsInteger(4);
    t.Post();
  }
};

// Typing over the whole text (an empty text: deleting it).
void Retype(QLineEdit *edit, const QString &text) {
  edit->selectAll();
  if (text.isEmpty())
    QTest::keyClick(edit, Qt::Key_Delete);
  else
    QTest::keyClicks(edit, text);
}

} // namespace

class TestRowBinder : public QObject {
  Q_OBJECT

 private slots:
  void writesOnlyWhileEdited();
  void numbers_data();
  void numbers();
  void colourClearedByDelete();
  void lookupStoresTheKey();
  void fixedListsAndCheckValues();
  void dateTimes();
};

// A row only viewed takes nothing: the editor shows it again. Edited, the editor writes at once
// and the other editor of the field shows the new text; cancel drops it.
void TestRowBinder::writesOnlyWhileEdited() {
  TRow r;
  QLineEdit a, b;
  r.binder.BindText(&a, QStringLiteral("Name"));
  r.binder.BindText(&b, QStringLiteral("Name"));
  r.binder.Load();
  QCOMPARE(a.text(), QStringLiteral("régi"));
  Retype(&a, QStringLiteral("uj"));
  QCOMPARE(a.text(), QStringLiteral("régi"));
  QCOMPARE(r.t.FieldByName("Name").AsString(), QStringLiteral("régi"));

  r.t.Edit();
  Retype(&a, QStringLiteral("uj"));
  QCOMPARE(r.t.FieldByName("Name").AsString(), QStringLiteral("uj"));
  QCOMPARE(b.text(), QStringLiteral("uj"));
  r.t.Cancel();
  r.binder.Load();
  QCOMPARE(b.text(), QStringLiteral("régi"));
}

// Spin and calculator edits: a number outside the limits is brought to the nearer one when the
// editing ends, a text that is no number gives way to the last value, and the display format sets
// the decimals kept.
void TestRowBinder::numbers_data() {
  QTest::addColumn<double>("min");
  QTest::addColumn<double>("max");
  QTest::addColumn<QString>("format");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QVariant>("stored");
  QTest::newRow("#0 within the limits") << 0.0 << 100.0 << "#0"
                                        << "42" << QVariant(42.0);
  QTest::newRow("#0 above the limit") << 0.0 << 100.0 << "#0"
                                      << "150" << QVariant(100.0);
  QTest::newRow("#0 no number") << 0.0 << 100.0 << "#0"
                                << "x4" << QVariant(7.0);
  QTest::newRow("#0 empty clears") << 0.0 << 100.0 << "#0"
                                   << "" << QVariant();
  QTest::newRow("#0.0 below the limit") << 0.1 << 1.0 << "#0.0"
                                        << "0.04" << QVariant(0.1);
  QTest::newRow("#0.0 decimal comma") << 0.1 << 1.0 << "#0.0"
                                      << "0,3" << QVariant(0.3);
  QTest::newRow("#0.0 one decimal kept") << 0.1 << 1.0 << "#0.0"
                                         << "0.73" << QVariant(0.7);
}

void TestRowBinder::numbers() {
  QFETCH(double, min);
  QFETCH(double, max);
  QFETCH(QString, format);
  QFETCH(QString, typed);
  QFETCH(QVariant, stored);
  TRow r;
  TNumberEdit edit;
  edit.SetLimits(min, max);
  edit.SetDisplayFormat(format);
  r.binder.BindNumber(&edit, QStringLiteral("Frame"));
  r.t.Edit();
  r.binder.Load();
  Retype(&edit, typed);
  QTest::keyClick(&edit, Qt::Key_Return); // the editing ends
  const QVariant value = r.t.FieldByName("Frame").AsVariant();
  if (stored.isNull())
    QVERIFY(value.isNull());
  else
    QCOMPARE(value.toDouble(), stored.toDouble());
  QCOMPARE(edit.Value().isNull(), stored.isNull());
}

void TestRowBinder::colourClearedByDelete() {
  TRow r;
  TColorCombo combo;
  r.binder.BindColor(&combo, QStringLiteral("Colour"));
  r.t.Edit();
  r.binder.Load();
  QCOMPARE(combo.currentText(), QStringLiteral("Piros"));
  QTest::keyClick(&combo, Qt::Key_Delete);
  QVERIFY(r.t.FieldByName("Colour").IsNull());
  QVERIFY(combo.ColorValue().isNull());
}

// The list shows the rows of another table and stores the ID of the row chosen; a key no row has
// shows no choice.
void TestRowBinder::lookupStoresTheKey() {
  TTableDef def;
  def.name = QStringLiteral("MapsT");
  def.fields = {TFieldDef::Make(QStringLiteral("ID"), TFieldType::Integer),
                TFieldDef::Make(QStringLiteral("MapName"), TFieldType::String, 20)};
  TMemTable maps(def);
  maps.Open();
  for (const auto &[id, name] : {std::pair{11, "Kazán"}, std::pair{12, "Tartály"}}) {
    maps.Append();
    maps.FieldByName("ID").SetAsInteger(id);
    maps.FieldByName("MapName").SetAsString(QString::fromUtf8(name));
    maps.Post();
  }
  TRow r;
  TLookupCombo combo;
  combo.SetSource(&maps, {QStringLiteral("MapName")});
  r.binder.BindLookup(&combo, QStringLiteral("MapID"));
  r.t.Edit();
  r.t.FieldByName("MapID").SetAsInteger(99);
  r.binder.Load();
  QCOMPARE(combo.currentIndex(), -1);
  combo.setCurrentIndex(1);
  emit combo.activated(1);
  QCOMPARE(r.t.FieldByName("MapID").AsInteger(), 12);
  QCOMPARE(combo.currentText(), QStringLiteral("Tartály"));
  // Listing the rows anew from a source keeps the choice (the list it replaces is gone once).
  combo.SetSource(&maps, {QStringLiteral("MapName")});
  QCOMPARE(combo.currentText(), QStringLiteral("Tartály"));
  QCOMPARE(combo.count(), 2);
}

// A fixed list stores the value of its item (a value no item has shows none); a check box may
// store two given values.
void TestRowBinder::fixedListsAndCheckValues() {
  TRow r;
  QComboBox list;
  r.binder.BindChoice(&list, QStringLiteral("Kind"),
                      {{QStringLiteral("Nincs ugrás"), 0},
                       {QStringLiteral("Térkép oldalra"), 1},
                       {QStringLiteral("Felugró grafikon"), 4},
                       {QStringLiteral("URL megnyitása"), 3}});
  QCheckBox vertical;
  r.binder.BindCheck(&vertical, QStringLiteral("Rotation"), QStringLiteral("90"), QStringLiteral("0"));
  r.t.Edit();
  r.binder.Load();
  QCOMPARE(list.currentIndex(), 2);
  list.setCurrentIndex(3);
  QCOMPARE(r.t.FieldByName("Kind").AsInteger(), 3);
  r.t.FieldByName("Kind").SetAsInteger(5);
  r.binder.Load();
  QCOMPARE(list.currentIndex(), -1);

  QVERIFY(!vertical.isChecked());
  vertical.click();
  QCOMPARE(r.t.FieldByName("Rotation").AsString(), QStringLiteral("90"));
  vertical.click();
  QCOMPARE(r.t.FieldByName("Rotation").AsString(), QStringLiteral("0"));
}

// An empty date leaves the editor as it was and writes nothing; a viewed row takes no change; an
// edited one takes the editor's time.
void TestRowBinder::dateTimes() {
  TRow r;
  QDateTimeEdit edit;
  const QDateTime shown(QDate(2026, 1, 2), QTime(3, 4));
  edit.setDateTime(shown);
  r.binder.BindDateTime(&edit, QStringLiteral("Start"));
  r.binder.Load();
  QCOMPARE(edit.dateTime(), shown);
  QVERIFY(r.t.FieldByName("Start").IsNull());
  edit.setDateTime(shown.addDays(1));
  QVERIFY(r.t.FieldByName("Start").IsNull());
  QCOMPARE(edit.dateTime(), shown.addDays(1));

  r.t.Edit();
  edit.setDateTime(shown.addSecs(60));
  QCOMPARE(r.t.FieldByName("Start").AsDateTime(), shown.addSecs(60));
  r.t.Post();
  edit.setDateTime(shown);
  r.binder.Load();
  QCOMPARE(edit.dateTime(), shown.addSecs(60));
}

QTEST_MAIN(TestRowBinder)
#include "tst_rowbinder.moc"
