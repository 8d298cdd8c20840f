// The property inspector offscreen: the rows it shows for the selected objects' kinds, and its edits
// applied to one or several objects on a page the screens built, without an undo snapshot.
#include <QtTest>

#include "ChildIndex.h"
#include "DataEditors.h"
#include "DesignPanel.h"
#include "DesignRig.h"
#include "InspectorForm.h"

#include <QToolButton>
#include <QTreeWidget>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// The rig in design mode with its design panel; the expression builder's calls recorded, its OK
// writing "= 42" into the field.
struct TInspectRig : TDesignRig {
  QStringList builder;

  TInspectRig() {
    map = AddMap(QStringLiteral("Egy"));
    designer->InstallWidgets();
    tervezoMod.setChecked(true);
    designer->TervezoModClick(true);
  }
  TDesignPanel &Panel() { return *designer->DesignPanel(); }
  TInspectorForm &Form() { return *designer->InspectorForm(); }
  void ShowInspector() {
    Panel().InspectorOnBtn->setChecked(true);
    QVERIFY(Form().isVisible());
  }
  void ClickObjects(const QList<int> &ids) {
    for (int i = 0; i < ids.size(); ++i)
      QTest::mouseClick(View(), Qt::LeftButton, i ? Qt::ShiftModifier : Qt::NoModifier, At(ids.at(i)));
  }
  // Types 'text' into the row's editor as a user does, ending with Return.
  void Type(const QString &field, const QString &text) {
    auto *edit = qobject_cast<QLineEdit *>(Form().Editor(field));
    QVERIFY2(edit, qPrintable(field));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  QStringList Snapshots() {
    QStringList out;
    QSqlQuery q = dm.UndoConnection.Exec(QStringLiteral("SELECT Operation FROM UndoLevel"));
    while (q.next())
      out << q.value(0).toString();
    return out;
  }
  QList<int> Stack() {
    QList<int> ids;
    for (QWidget *w : Box(map)->Page()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
      if (Tag(w))
        ids << Tag(w);
    return ids;
  }

  void EditFieldExpression(TDataSet &data, const QString &field, bool onlyOne) override {
    builder << QStringLiteral("%1 %2").arg(field).arg(onlyOne);
    if (data.State() == TDataSetState::Browse)
      data.Edit();
    data.FieldByName(field).SetAsString(QStringLiteral("= 42"));
  }
};

bool Shown(TInspectorForm &form, const QString &field) {
  QTreeWidgetItem *row = form.Row(field);
  return row && !row->isHidden();
}

} // namespace

class TestInspector : public QObject {
  Q_OBJECT

 private slots:
  void rowsByKind_data();
  void rowsByKind();
  void severalObjectsTakeOnlyTheEditedColumn();
  void onePositionKeepsTheDepth();
  void expressionButtons_data();
  void expressionButtons();
  void colourDeleteClears();
  void closeBoxReleasesTheButton();
};

void TestInspector::rowsByKind_data() {
  QTest::addColumn<QStringList>("kinds");
  QTest::addColumn<QStringList>("shown");
  QTest::addColumn<QStringList>("hidden");
  QTest::addColumn<QString>("alignment");
  QTest::addColumn<QString>("increment");
  QTest::addColumn<QString>("clicks");

  QTest::newRow("value") << QStringList{"4"}
                         << QStringList{"EloTag",       "UtoTag",      "Decimals",  "Minimum",  "Maximum",
                                        "Font2Size",    "NoFrame",     "Alignment", "Rotation", "Caption",
                                        "CaptionValue", "ControlType", "Xpoz"}
                         << QStringList{"HorizontalDim", "YMaximum",      "Sectors",        "SectorLoLo",
                                        "PointerType",   "PointerLength", "DisplayContent", "ID",
                                        "MapID",         "XIncrement"}
                         << "Igazítás"
                         << "Skála szélesség"
                         << "ClickOperationT";
  QTest::newRow("shape") << QStringList{"2"}
                         << QStringList{"DisplayContent", "Sebesseg", "Reverse", "Alignment"}
                         << QStringList{"FontName", "EloTag", "ClickOperation", "Files"} << "Gradiens mód"
                         << "Skála szélesség"
                         << "ClickOperationT";
  QTest::newRow("label and bar graph")
      << QStringList{"1", "5"} << QStringList{"FontName", "FontSize", "Bold", "Italic", "ClickOperation"}
      << QStringList{"Sectors", "NoFrame", "ScaleTicks", "XIncrement", "EloTag"} << "Igazítás"
      << "Skála szélesség"
      << "ClickOperationT";
  // The alignment row follows the last object whatever the others are.
  QTest::newRow("label, then shape") << QStringList{"1", "2"} << QStringList{"Alignment", "NoFrame"}
                                     << QStringList{"FontName", "DisplayContent", "ClickOperation"}
                                     << "Gradiens mód"
                                     << "Skála szélesség"
                                     << "ClickOperationT";
  QTest::newRow("bar graph, then value") << QStringList{"5", "4"} << QStringList{"Alignment", "FontName"}
                                         << QStringList{"Sectors", "XIncrement", "EloTag"} << "Igazítás"
                                         << "Skála szélesség"
                                         << "ClickOperationT";
  // The alignment row comes back for the shape though the chart before it hid it.
  QTest::newRow("chart, then shape") << QStringList{"8", "2"} << QStringList{"Alignment", "Caption"}
                                     << QStringList{"FontName", "YMaximum", "DisplayContent"}
                                     << "Gradiens mód"
                                     << "Skála szélesség"
                                     << "ClickOperationT";
  QTest::newRow("chart") << QStringList{"8"}
                         << QStringList{"YMaximum", "YMinimum", "XIncrement", "FixToresPont", "Fejlec"}
                         << QStringList{"Alignment", "ClickOperation", "Rotation"} << "Igazítás"
                         << "X növekmény"
                         << "ClickOperationT";
  QTest::newRow("button") << QStringList{"3"} << QStringList{"Files", "Fejlec", "ClickOperation", "Font2Size"}
                          << QStringList{"NoFrame", "EloTag"} << "Igazítás"
                          << "Skála szélesség"
                          << "BtnClickOperationT";
  QTest::newRow("gauge") << QStringList{"7"} << QStringList{"StartAngle", "EndAngle",    "CenterVisible",
                                                            "Karima",     "PointerType", "PointerLength",
                                                            "Sectors",    "MajorTicks",  "XIncrement"}
                         << QStringList{"Alignment", "FontName", "Rotating"} << "Igazítás"
                         << "Skála szélesség"
                         << "ClickOperationT";
}

// The first object sets every row for its kind, each further one only hides; the alignment row,
// the captions and the click operations' list follow each object in turn.
void TestInspector::rowsByKind() {
  QFETCH(QStringList, kinds);
  QFETCH(QStringList, shown);
  QFETCH(QStringList, hidden);
  QFETCH(QString, alignment);
  QFETCH(QString, increment);
  QFETCH(QString, clicks);
  TDesignRig r;
  const int map = r.AddMap(QStringLiteral("Egy"));
  QList<int> ids;
  for (const QString &kind : kinds)
    ids << r.AddControl(map, {{"ControlType", kind}});
  TInspectorForm form(r.dm);
  TDataSet &controls = r.Controls();
  if (controls.Active())
    controls.Refresh();
  else
    controls.Open();
  // A chart first hides most rows: the next selection starts again from the first object.
  QVERIFY(controls.Locate(QStringLiteral("ID"), ids.first()));
  form.SelectInspectorItem(controls, true);
  controls.Append();
  controls.FieldByName("ControlType").SetAsString(QStringLiteral("8"));
  form.SelectInspectorItem(controls, true);
  controls.Cancel();
  for (int i = 0; i < ids.size(); ++i) {
    QVERIFY(controls.Locate(QStringLiteral("ID"), ids.at(i)));
    form.SelectInspectorItem(controls, i == 0);
  }
  for (const QString &field : shown)
    QVERIFY2(Shown(form, field), qPrintable(field + QStringLiteral(" hidden")));
  for (const QString &field : hidden)
    QVERIFY2(!Shown(form, field), qPrintable(field + QStringLiteral(" shown")));
  QCOMPARE(form.Row(QStringLiteral("Alignment"))->text(0), alignment);
  QCOMPARE(form.Row(QStringLiteral("XIncrement"))->text(0), increment);
  QCOMPARE(form.Row(QStringLiteral("ClickOperation"))->text(0), QStringLiteral("Művelet kattintáskor"));
  auto *list = qobject_cast<TLookupCombo *>(form.Editor(QStringLiteral("ClickOperation")));
  QVERIFY(list);
  QCOMPARE(list->Source(), &r.dm.DataSet(clicks));
  // The value shown under the caption is the caption row's child.
  QCOMPARE(form.Row(QStringLiteral("CaptionValue"))->parent(), form.Row(QStringLiteral("Caption")));
}

// A width typed with three objects selected goes into each one's row and object; their other
// columns stay as they were, the three stay selected, and no undo snapshot is taken.
void TestInspector::severalObjectsTakeOnlyTheEditedColumn() {
  TInspectRig r;
  const int a = r.AddControl(r.map, {{"Xpoz", 10}, {"Caption", "A"}, {"Width", 20}});
  const int b = r.AddControl(r.map, {{"Xpoz", 60}, {"Caption", "B"}, {"Width", 30}});
  const int c = r.AddControl(r.map, {{"Xpoz", 110}, {"Caption", "C"}, {"Width", 40}});
  r.BuildPage();
  r.ShowInspector();
  r.ClickObjects({a, b, c});
  QCOMPARE(r.Form().Bound(), &r.dm.DataSet(QStringLiteral("MemControlsT")));
  r.Type(QStringLiteral("Width"), QStringLiteral("55"));
  const QList<int> ids{a, b, c};
  const QStringList captions{"A", "B", "C"};
  const QList<int> lefts{10, 60, 110};
  for (int i = 0; i < 3; ++i) {
    QCOMPARE(r.Column(ids.at(i), "Width").toInt(), 55);
    QCOMPARE(r.Obj(ids.at(i))->width(), 55);
    QCOMPARE(r.Column(ids.at(i), "Xpoz").toInt(), lefts.at(i));
    QCOMPARE(r.Column(ids.at(i), "Caption").toString(), captions.at(i));
    QCOMPARE(r.Column(ids.at(i), "Height").toInt(), 10);
  }
  const QList<QWidget *> selection = r.Selection();
  QCOMPARE(QSet<QWidget *>(selection.begin(), selection.end()),
           (QSet<QWidget *>{r.Obj(a), r.Obj(b), r.Obj(c)}));
  QVERIFY(r.Snapshots().isEmpty());
}

// A position typed for one object moves it at once and keeps it between the objects it lay between.
void TestInspector::onePositionKeepsTheDepth() {
  TInspectRig r;
  const int a = r.AddControl(r.map, {{"Xpoz", 10}, {"Zorder", 0}});
  const int b = r.AddControl(r.map, {{"Xpoz", 20}, {"Zorder", 1}});
  const int c = r.AddControl(r.map, {{"Xpoz", 30}, {"Zorder", 2}});
  r.BuildPage();
  QCOMPARE(r.Stack(), (QList<int>{a, b, c}));
  r.ShowInspector();
  // Where b is clicked only a lies under it.
  r.ClickObjects({b});
  QCOMPARE(r.Form().Bound(), &r.Controls());
  r.Type(QStringLiteral("Xpoz"), QStringLiteral("25"));
  QCOMPARE(r.Column(b, "Xpoz").toInt(), 25);
  QCOMPARE(r.Obj(b)->x(), 25);
  QCOMPARE(r.Stack(), (QList<int>{a, b, c}));
  QCOMPARE(r.Selection(), QList<QWidget *>{r.Obj(b)});
  QVERIFY(r.Snapshots().isEmpty());
}

void TestInspector::expressionButtons_data() {
  QTest::addColumn<QString>("field");
  QTest::addColumn<bool>("onlyOne");
  QTest::newRow("YMaximum") << "YMaximum" << false;
  QTest::newRow("Caption") << "Caption" << true;
  QTest::newRow("CaptionValue") << "CaptionValue" << true;
  QTest::newRow("Minimum popup") << "Minimum" << false;
  QTest::newRow("Maximum popup") << "Maximum" << false;
  QTest::newRow("Visible") << "Visible" << false;
}

// Each expression button opens the builder on its own column with its flag; the text of its OK
// is stored in that column.
void TestInspector::expressionButtons() {
  QFETCH(QString, field);
  QFETCH(bool, onlyOne);
  TInspectRig r;
  const int a = r.AddControl(r.map);
  r.BuildPage();
  r.ShowInspector();
  r.ClickObjects({a});
  auto *edit = qobject_cast<TExpressionEdit *>(r.Form().Editor(field));
  QVERIFY(edit);
  edit->EllipsisAction->trigger();
  QCOMPARE(r.builder, QStringList{QStringLiteral("%1 %2").arg(field).arg(onlyOne)});
  QCOMPARE(r.Column(a, field).toString(), QStringLiteral("= 42"));
  QCOMPARE(edit->text(), QStringLiteral("= 42"));
  QCOMPARE(r.Controls().State(), TDataSetState::Browse);
}

// Delete on a colour row clears the colour of the object's row.
void TestInspector::colourDeleteClears() {
  TInspectRig r;
  const int a = r.AddControl(r.map, {{"Color1", 0x00FF00}});
  r.BuildPage();
  r.ShowInspector();
  r.ClickObjects({a});
  QWidget *colour = r.Form().Editor(QStringLiteral("Color1"));
  QVERIFY(colour);
  QTest::keyClick(colour, Qt::Key_Delete);
  QVERIFY(r.Column(a, "Color1").isNull());
  QCOMPARE(r.Form().Row(QStringLiteral("Color1"))->toolTip(0),
           QStringLiteral("Háttérszín 1., ha nincs megadva színséma"));
}

// The close box hides the window and releases the toolbar button; the button shows it again.
void TestInspector::closeBoxReleasesTheButton() {
  TInspectRig r;
  r.BuildPage();
  r.ShowInspector();
  r.Form().close();
  QVERIFY(!r.Panel().InspectorOnBtn->isChecked());
  QVERIFY(!r.Form().isVisible());
  r.Panel().InspectorOnBtn->setChecked(true);
  QVERIFY(r.Form().isVisible());
  QCOMPARE(r.Form().windowTitle(), QStringLiteral("Tulajdonságok"));
}

QTEST_MAIN(TestInspector)
#include "tst_inspector.moc"
