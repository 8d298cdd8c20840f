// Objects placed with the placement tools and edited by a double click through the real property
// forms, and the Z order of the selection, on a page the screens built offscreen: the rows stored
// and the one undo snapshot each change takes.
#include <QtTest>

#include "ChildIndex.h"
#include "Construction.h"
#include "ControlKey.h"
#include "DesignPanel.h"
#include "DesignRig.h"
#include "ExpressionCheck.h"
#include "ModalHelper.h"
#include "PropertyDialog.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// What the property forms ask of the station, answered without a main window.
struct TFormsHost : IPropertyDialogHost, IExpressionCheck {
  TDesignRig &rig;
  explicit TFormsHost(TDesignRig &rig) : rig(rig) {}
  void EditFieldExpression(TDataSet &, const QString &, bool) override {}
  IExpressionCheck &ExpressionCheck() override { return *this; }
  void UjValueBtnClick(QObject *) override {}
  void HH(const QString &) override {}
  bool ShowColorSchemaForm(QWidget *) override { return false; }
  QPoint MapTabOrigin() override { return {}; }
  double Zoom() override { return rig.screens.Zoom(); }
  bool GetLastSizeValues(const QString &, const QString &) override { return false; }
  const TVars &Vars() override { return rig.vars; }
  double CalcValueOf(const QString &, const QString &, const QString &) override { return 0; }
  std::array<quint32, 4> ColorArray(int, float, float, float) override { return {}; }
  double CalcValueOf(const QString &, QString &) override { return 0; }
  bool CalcError() const override { return false; }
  QString VarInfoOf(const QString &) override { return {}; }
};

// The rig with its design panel and the forms host.
struct TPlaceRig : TDesignRig {
  TFormsHost forms{*this};
  QStringList formsShown;

  TPlaceRig() {
    dialogs = &forms;
    map = AddMap(QStringLiteral("Egy"));
    designer->InstallWidgets();
    designer->DesignPanel()->show();
  }
  TDesignPanel &Panel() { return *designer->DesignPanel(); }
  QToolButton *Tool(int kind) {
    for (QToolButton *tool : Panel().PlacementTools)
      if (tool->property("tag").toInt() == kind)
        return tool;
    return nullptr;
  }
  void PressTool(int kind, bool shift) {
    QTest::mouseClick(Tool(kind), Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier);
  }
  // The next property form closed with OK or cancel; its window title is kept.
  void AnswerForm(bool ok) {
    fixture::WhenModal<TPropertyDialog>([this, ok](TPropertyDialog &d) {
      formsShown << d.windowTitle();
      (ok ? d.OkBtn : d.CancelBtn)->click();
    });
  }
  int Rows() {
    return project.Scalar(dm.Connection, QStringLiteral("SELECT COUNT(*) FROM Controls")).toInt();
  }
  int NewestID() {
    return project.Scalar(dm.Connection, QStringLiteral("SELECT MAX(ID) FROM Controls")).toInt();
  }
  QStringList Snapshots() {
    QStringList out;
    QSqlQuery q =
        dm.UndoConnection.Exec(QStringLiteral("SELECT Operation FROM UndoLevel ORDER BY UndoLevel"));
    while (q.next())
      out << q.value(0).toString();
    return out;
  }
  // The stacking of the page's objects, bottom first, by their rows' IDs.
  QList<int> Stack() {
    QList<int> ids;
    for (QWidget *w : Box(map)->Page()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
      if (Tag(w))
        ids << Tag(w);
    return ids;
  }
};

} // namespace

class TestPlacement : public QObject {
  Q_OBJECT

 private slots:
  void placement_data();
  void placement();
  void underZoomAndScroll();
  void insideATab();
  void doubleClick_data();
  void doubleClick();
  void sendToBack();
  void bringToFrontKeepsSelectionOrder();
};

void TestPlacement::placement_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<bool>("shift");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<QString>("title");
  QTest::newRow("pipe") << 2 << false << true << QStringLiteral("Alakzat tulajdonságok");
  QTest::newRow("value, Shift") << 4 << true << true << QStringLiteral("Érték kijelző");
  QTest::newRow("cancelled") << 5 << false << false << QStringLiteral("Szint jelző");
  QTest::newRow("cancelled, Shift") << 1 << true << false << QStringLiteral("Szöveges változó adatai");
}

// A click with a tool opens the kind's form on a new row at the pointer; OK posts it after one
// "Új objektum" snapshot and builds it as the selection, a cancel leaves nothing. The selection
// tool comes back unless the tool was pressed with Shift, whatever the form's answer.
void TestPlacement::placement() {
  QFETCH(int, kind);
  QFETCH(bool, shift);
  QFETCH(bool, ok);
  QFETCH(QString, title);
  TPlaceRig r;
  r.AddControl(r.map, {{"Xpoz", 200}, {"YPoz", 200}, {"Zorder", 7}});
  r.BuildPage();
  r.PressTool(kind, shift);
  QCOMPARE(r.designer->ControlType, kind);
  r.AnswerForm(ok);
  QTest::mouseClick(r.View(), Qt::LeftButton, {}, QPoint(33, 47));
  QCOMPARE(r.formsShown, QStringList{title});
  QCOMPARE(r.Panel().toolSelectBtn->isChecked(), !shift);
  QCOMPARE(r.Tool(kind)->isChecked(), shift);
  QCOMPARE(r.designer->ControlType, shift ? kind : 0);
  if (!ok) {
    QCOMPARE(r.Rows(), 1);
    QVERIFY(r.Snapshots().isEmpty());
    QCOMPARE(r.dm.DataSet(QStringLiteral("ControlsT")).State(), TDataSetState::Browse);
    return;
  }
  QCOMPARE(r.Snapshots(), QStringList{QStringLiteral("Új objektum")});
  const int id = r.NewestID();
  QCOMPARE(r.Column(id, "ControlType").toString(), QString::number(kind));
  QCOMPARE(r.Column(id, "Xpoz").toInt(), 33);
  QCOMPARE(r.Column(id, "YPoz").toInt(), 47);
  QCOMPARE(r.Column(id, "Zorder").toInt(), 8);
  QCOMPARE(r.Column(id, "MapID").toInt(), r.map);
  QVERIFY(r.Column(id, "ParentID").isNull());
  if (kind == 2) {
    // A new shape is a pipe, with the colours of a new shape.
    QCOMPARE(r.Column(id, "DisplayContent").toInt(), 101);
    QVERIFY(r.Key(id).Name.startsWith(QLatin1String("Cso")));
    QCOMPARE(r.Column(id, "Color1").toInt(), 0x008000);
    QCOMPARE(r.Column(id, "Color3").toInt(), 0x00FFFF);
    QCOMPARE(r.Selection(), QList<QWidget *>{r.Obj(id)});
  } else {
    QCOMPARE(r.Column(id, "Width").toInt(), 80);
    QCOMPARE(r.Column(id, "Decimals").toInt(), 1);
  }
}

// Under zoom and scrolling the row takes the page position the status bar shows at the click.
void TestPlacement::underZoomAndScroll() {
  TPlaceRig r;
  r.AddControl(r.map, {{"Xpoz", 900}, {"YPoz", 900}});
  r.screens.SetZoom(150);
  r.BuildPage();
  r.Box(r.map)->horizontalScrollBar()->setValue(40);
  r.Box(r.map)->verticalScrollBar()->setValue(25);
  QTRY_COMPARE(r.Box(r.map)->horizontalScrollBar()->value(), 40);
  r.PressTool(2, false);
  r.AnswerForm(true);
  QTest::mouseMove(r.View(), QPoint(61, 50));
  const QString shown = r.statusText;
  QTest::mouseClick(r.View(), Qt::LeftButton, {}, QPoint(61, 50));
  const int id = r.NewestID();
  // (61 + 40) / 1.5 and (50 + 25) / 1.5
  QCOMPARE(shown, QStringLiteral("X:67  Y:50"));
  QCOMPARE(r.Column(id, "Xpoz").toInt(), 67);
  QCOMPARE(r.Column(id, "YPoz").toInt(), 50);
}

// A click on the tab sheet of a tab object places the new object on that sheet.
void TestPlacement::insideATab() {
  TPlaceRig r;
  const int tabs = r.AddControl(r.map, {{"ControlType", "1"},
                                        {"ControlType2", 2},
                                        {"Caption", "A\nB"},
                                        {"Xpoz", 20},
                                        {"YPoz", 30},
                                        {"Width", 200},
                                        {"Height", 150}});
  r.BuildPage();
  auto *pc = qobject_cast<QTabWidget *>(r.Obj(tabs));
  QVERIFY(pc);
  pc->setCurrentIndex(1);
  r.PressTool(2, false);
  r.AnswerForm(true);
  const QPoint inSheet(15, 12);
  const QPoint at = r.View()->mapFrom(r.Box(r.map)->viewport(),
                                      pc->currentWidget()->mapTo(r.Box(r.map)->viewport(), inSheet));
  QTest::mouseClick(r.View(), Qt::LeftButton, {}, at);
  const int id = r.NewestID();
  QVERIFY(id != tabs);
  QCOMPARE(r.Column(id, "ParentID").toInt(), tabs);
  QCOMPARE(r.Column(id, "ParentPageIndex").toInt(), 1);
  QCOMPARE(r.Column(id, "Xpoz").toInt(), inSheet.x());
  QCOMPARE(r.Column(id, "YPoz").toInt(), inSheet.y());
  QCOMPARE(r.Snapshots(), QStringList{QStringLiteral("Új objektum")});
}

void TestPlacement::doubleClick_data() {
  QTest::addColumn<QString>("kind"); // ControlType of the object
  QTest::addColumn<bool>("ok");
  QTest::addColumn<QString>("snapshot"); // empty: none
  QTest::newRow("shape edited") << "2" << true << QStringLiteral("Objektum módosítása: Ala");
  QTest::newRow("shape cancelled") << "2" << false << QString();
  QTest::newRow("tab object rebuilt with its children")
      << "1" << true << QStringLiteral("Objektum módosítása: Pag");
  QTest::newRow("chart form not built yet") << "8" << true << QString();
  QTest::newRow("unknown prefix") << "unknown" << true << QString();
}

// A double click opens the form of the object's kind on its row. OK takes one "Objektum
// módosítása: " + prefix snapshot, posts and rebuilds the object (a tab object with its children);
// a cancel or a prefix without a form changes nothing. The page is restacked and the resizer
// activated again in every case.
void TestPlacement::doubleClick() {
  QFETCH(QString, kind);
  QFETCH(bool, ok);
  QFETCH(QString, snapshot);
  TPlaceRig r;
  r.screens.SetBuilder('8', [&r](TConstruction &c) { return r.BuildShape(c); });
  const bool unknown = kind == QLatin1String("unknown");
  if (unknown)
    kind = QStringLiteral("2");
  const bool tabs = kind == QLatin1String("1");
  const int id = tabs ? r.AddControl(r.map, {{"ControlType", "1"},
                                             {"ControlType2", 2},
                                             {"Caption", "A\nB"},
                                             {"Xpoz", 20},
                                             {"YPoz", 30},
                                             {"Width", 200},
                                             {"Height", 150}})
                      : r.AddControl(r.map, {{"ControlType", kind},
                                             {"Xpoz", 20},
                                             {"YPoz", 30},
                                             {"Width", 40},
                                             {"Height", 30},
                                             {"Caption", "régi"}});
  const int child = tabs ? r.AddControl(r.map, {{"ParentID", id}, {"ParentPageIndex", 0}, {"Xpoz", 5}}) : 0;
  const int other = r.AddControl(r.map, {{"Xpoz", 150}, {"YPoz", 200}, {"Zorder", -1}});
  const int third = r.AddControl(r.map, {{"Xpoz", 250}, {"YPoz", 200}, {"Zorder", -2}});
  r.BuildPage();
  QPointer<QWidget> before = r.Obj(id);
  QVERIFY(before);
  QCOMPARE(r.Stack(), (QList<int>{third, other, id}));
  r.Obj(third)->raise();
  const QPoint at = r.At(id);
  // A name of no kind of form; the restack does not find it either.
  if (unknown)
    before->setObjectName(QStringLiteral("Xyz_1"));
  QTest::mouseClick(r.View(), Qt::LeftButton, {}, at);
  const int activations = r.designer->Resizer().Activations();
  const bool hasForm = !unknown && (kind == QLatin1String("1") || kind == QLatin1String("2"));
  if (hasForm)
    r.AnswerForm(ok);
  QTest::mouseDClick(r.View(), Qt::LeftButton, {}, at);
  QCOMPARE(r.formsShown.size(), hasForm ? 1 : 0);
  QVERIFY(r.designer->Resizer().Activations() > activations);
  QVERIFY(r.View());
  QCOMPARE(r.Stack(), unknown ? (QList<int>{id, third, other}) : (QList<int>{third, other, id}));
  QCOMPARE(r.dm.DataSet(QStringLiteral("ControlsT")).State(), TDataSetState::Browse);
  QCOMPARE(r.Snapshots(), snapshot.isEmpty() ? QStringList() : QStringList{snapshot});
  QCOMPARE(before.isNull(), !snapshot.isEmpty());
  QVERIFY(unknown || r.Obj(id));
  if (tabs)
    QVERIFY(r.screens.FindControl(r.Box(r.map), r.Key(child)));
}

// Sending three selected objects back from a lowest Z order of 0 gives -3, -2, -1, the first
// selected lowest, behind every other object; one "Hátraküldés" snapshot.
void TestPlacement::sendToBack() {
  TPlaceRig r;
  const int a = r.AddControl(r.map, {{"Xpoz", 10}, {"Zorder", 2}});
  const int b = r.AddControl(r.map, {{"Xpoz", 60}, {"Zorder", 1}});
  const int c = r.AddControl(r.map, {{"Xpoz", 110}, {"Zorder", 3}});
  const int d = r.AddControl(r.map, {{"Xpoz", 160}, {"Zorder", 0}});
  r.BuildPage();
  QTest::mouseClick(r.View(), Qt::LeftButton, {}, r.At(b));
  QTest::mouseClick(r.View(), Qt::LeftButton, Qt::ShiftModifier, r.At(a));
  QTest::mouseClick(r.View(), Qt::LeftButton, Qt::ShiftModifier, r.At(c));
  r.Panel().toolSendToBackBtn->click();
  QCOMPARE(r.Column(b, "Zorder").toInt(), -3);
  QCOMPARE(r.Column(a, "Zorder").toInt(), -2);
  QCOMPARE(r.Column(c, "Zorder").toInt(), -1);
  QCOMPARE(r.Column(d, "Zorder").toInt(), 0);
  QCOMPARE(r.Stack(), (QList<int>{b, a, c, d}));
  QCOMPARE(r.Snapshots(), QStringList{QStringLiteral("Hátraküldés")});
  // The stacking the table now holds is the one a restack restores.
  r.Obj(d)->lower();
  r.designer->ReZorder();
  QCOMPARE(r.Stack(), (QList<int>{b, a, c, d}));
}

// Bringing the selection to the front numbers it from the page's highest Z order in selection
// order: the first selected ends behind the later ones, all in front of the rest.
void TestPlacement::bringToFrontKeepsSelectionOrder() {
  TPlaceRig r;
  const int a = r.AddControl(r.map, {{"Xpoz", 10}, {"Zorder", 4}});
  const int b = r.AddControl(r.map, {{"Xpoz", 60}, {"Zorder", 1}});
  const int c = r.AddControl(r.map, {{"Xpoz", 110}, {"Zorder", 5}});
  r.BuildPage();
  QTest::mouseClick(r.View(), Qt::LeftButton, {}, r.At(c));
  QTest::mouseClick(r.View(), Qt::LeftButton, Qt::ShiftModifier, r.At(b));
  r.Panel().toolBringToFrontBtn->click();
  QCOMPARE(r.Column(c, "Zorder").toInt(), 6);
  QCOMPARE(r.Column(b, "Zorder").toInt(), 7);
  QCOMPARE(r.Column(a, "Zorder").toInt(), 4);
  QCOMPARE(r.Stack(), (QList<int>{a, c, b}));
  QCOMPARE(r.Snapshots(), QStringList{QStringLiteral("Előrehoz")});
}

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
