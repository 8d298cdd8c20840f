// The designer's clipboard and map block files on pages the screens build offscreen over a started
// SQLite project: copy, cut, delete and the paste placements through "ClipBoard.db", and block
// files saved with their variables and event conditions and pasted again.
#include <QtTest>

#include "AlarmHosts.h"
#include "BlockPasteForm.h"
#include "Clipboard.h"
#include "DesignRig.h"
#include "IniFile.h"
#include "ModalHelper.h"
#include "ProgramDir.h"
#include "RecordEditing.h"
#include "Schema.h"
#include "VarTableRules.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

// The design rig with the map pages' menu, so that the commands have their items and shortcuts,
// and design mode entered (the clipboard table open).
struct TClipRig : TDesignRig {
  QMenu *menu = nullptr;
  TClipRig() {
    map = AddMap(QStringLiteral("Egy"));
    menu = new QMenu(&mapPages);
    tervezoMod.setChecked(true);
    designer->InstallWidgets();
    designer->TervezoModClick(true);
  }
  TDesignerWindowParts WindowParts() override {
    TDesignerWindowParts parts;
    parts.TerkepMenu = menu;
    parts.TervezoMod = &tervezoMod;
    return parts;
  }
  TClipboard &Clip() { return designer->Clipboard(); }
  // The objects clicked in this order, the first alone and the others with Shift.
  void Select(const QList<int> &ids) {
    for (int i = 0; i < ids.size(); ++i)
      QTest::mouseClick(View(), Qt::LeftButton, i ? Qt::ShiftModifier : Qt::NoModifier, At(ids.at(i)));
  }
  // The objects on the page that are not 'before', as "x,y" in ID order.
  QStringList NewPlaces(const QList<int> &before) {
    QStringList out;
    QSqlQuery q = dm.Connection.Exec(QStringLiteral("SELECT ID, Xpoz, YPoz FROM Controls ORDER BY ID"));
    while (q.next())
      if (!before.contains(q.value(0).toInt()))
        out << QStringLiteral("%1,%2").arg(q.value(1).toInt()).arg(q.value(2).toInt());
    return out;
  }
  // Whether an object of that row is on the page (its row may be gone).
  bool Built(int id) {
    const QList<QWidget *> all = Box(map)->Page()->findChildren<QWidget *>();
    return std::any_of(all.cbegin(), all.cend(), [id](QWidget *w) { return Tag(w) == id; });
  }
  QList<int> Ids() {
    QList<int> out;
    for (const QString &id :
         project.Texts(dm.Connection, QStringLiteral("SELECT ID FROM Controls ORDER BY ID")))
      out << id.toInt();
    return out;
  }
  int Count(TConnection &c, const QString &table) {
    return project.Scalar(c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
  }
  // The clipboard rows as "Caption x,y parent", in ID order.
  QStringList ClipRows() {
    QStringList out;
    QSqlQuery q = dm.ClipConnection.Exec(
        QStringLiteral("SELECT Caption, Xpoz, YPoz, ParentID FROM ClipBoard ORDER BY ID"));
    while (q.next())
      out << QStringLiteral("%1 %2,%3 %4")
                 .arg(q.value(0).toString())
                 .arg(q.value(1).toInt())
                 .arg(q.value(2).toInt())
                 .arg(q.value(3).isNull() ? QStringLiteral("-") : q.value(3).toString());
    return out;
  }
  QString Folder() { return ProgramPath(QStringLiteral("blokkok")); }
  // The next file dialog answered with 'file' (relative to Folder()), and a question after it
  // answered by Enter, its text kept in 'question'.
  void AnswerFile(const QString &file, QString *question = nullptr) {
    QDir().mkpath(Folder());
    const QString path = Folder() + QLatin1Char('/') + file;
    // A dialog that did not close yet (its folder still loading) is answered again next time.
    fixture::PollModal([path, question](QWidget &w) {
      if (auto *d = qobject_cast<QFileDialog *>(&w)) {
        // selectFile leaves a focused name field as it is: the name is typed there.
        d->selectFile(path);
        if (auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
          name->setText(path);
        static_cast<QDialog *>(d)->accept();
        return !d->isVisible() && question == nullptr;
      }
      if (auto *box = qobject_cast<QMessageBox *>(&w)) {
        if (question)
          *question = box->text();
        QTest::keyClick(box, Qt::Key_Return);
        return !box->isVisible();
      }
      if (auto *other = qobject_cast<QDialog *>(&w))
        other->reject();
      return true;
    });
  }
  // A variable of the project; an event condition, its ID.
  int Event(const QString &on, const QString &off) {
    TDataSet &e = dm.DataSet(QStringLiteral("EventExpT"));
    if (!e.Active())
      e.Open();
    e.Append();
    e.FieldByName("EventGroupID").SetAsInteger(1);
    e.FieldByName("ExpOn").SetAsString(on);
    e.FieldByName("ExpOff").SetAsString(off);
    e.FieldByName("StrOn").SetAsString(QStringLiteral("Esemény ") + on);
    e.Post();
    return e.FieldByName("ID").AsInteger();
  }
  // The texts of one column of a block file's table, in ID order.
  QStringList BlockTexts(const QString &file, const QString &sql) {
    TConnection c(QStringLiteral("BlockCheck"));
    c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + file);
    c.Open();
    return project.Texts(c, sql);
  }
};

// A block paste form that the user cancels.
struct TCancelledPaste : IBlockPaste {
  TBlockPasteOutcome Execute(TDataSet &, TDataSet &, TDataSet &, QWidget *) override { return {}; }
};

// What the block paste form asks of the station, answered without a window.
struct TPasteHosts : IAlarmExpressions, IRecordEditor {
  void EditFieldExpression(TDataSet &, const QString &) override {}
  bool TorzsNewRecord(TDataSet &) override { return false; }
  bool TorzsModRecord(TDataSet &) override { return false; }
  bool TorzsDelRecord(TDataSet &) override { return false; }
};

const QString kLongVisible = QStringLiteral("Tartaly1.Szint>10 and ") + QString(380, QLatin1Char('x'));
const QString kLongMax = QStringLiteral("Tartaly1.Szint*100+") + QString(40, QLatin1Char('9'));

} // namespace

class TestClipboard : public QObject {
  Q_OBJECT

 private slots:
  void placements_data();
  void placements();
  void containers();
  void anotherPage();
  void cutUndoAndDelete();
  void copyFailures();
  void longTextsAndOlderLayout();
  void itemsAndShortcuts();
  void blockSave_data();
  void blockSave();
  void blockSaveDialogs();
  void blockLoad();
  void blockLoadRefusals_data();
  void blockLoadRefusals();
  void blockLoadWithPasteForm();
};

void TestClipboard::placements_data() {
  QTest::addColumn<QList<int>>("aligns"); // the paste commands in turn; -1 "Mint az előbb"
  QTest::addColumn<QStringList>("places");
  // A at 10,20 20 x 10 and B at 50,40 20 x 10: the group is 60 wide and 30 high.
  QTest::newRow("right of the group") << QList<int>{1} << QStringList{"70,20", "110,40"};
  QTest::newRow("left of the group") << QList<int>{2} << QStringList{"-50,20", "-10,40"};
  QTest::newRow("below the group") << QList<int>{3} << QStringList{"10,50", "50,70"};
  QTest::newRow("above the group") << QList<int>{4} << QStringList{"10,-10", "50,10"};
  QTest::newRow("+4, then like before twice")
      << QList<int>{0, -1, -1} << QStringList{"14,24", "54,44", "18,28", "58,48", "22,32", "62,52"};
  QTest::newRow("in place") << QList<int>{5} << QStringList{"10,20", "50,40"};
}

// The copies land by the placement, each paste one step further; they are stacked above every
// object of the page and become the selection. Copy takes no snapshot; each paste takes one.
void TestClipboard::placements() {
  QFETCH(QList<int>, aligns);
  QFETCH(QStringList, places);
  TClipRig r;
  const int a = r.AddControl(r.map, {{"Caption", "A"}, {"Xpoz", 10}, {"YPoz", 20}, {"Zorder", 3}});
  const int b = r.AddControl(r.map, {{"Caption", "B"}, {"Xpoz", 50}, {"YPoz", 40}, {"Zorder", 7}});
  r.BuildPage();
  r.Select({b, a});
  r.Clip().Copy();
  QCOMPARE(r.UndoRows(), 0);
  // Stored last selected first.
  QCOMPARE(r.ClipRows(), (QStringList{"A 10,20 -", "B 50,40 -"}));
  for (int align : aligns)
    r.Clip().Paste(align);
  QCOMPARE(r.NewPlaces({a, b}), places);
  QCOMPARE(r.UndoRows(), aligns.size());
  QCOMPARE(r.run.FCopyAlign, aligns.first());
  const QList<int> ids = r.Ids();
  QCOMPARE(r.Column(ids.at(ids.size() - 2), "Zorder").toInt(), 8 + 2 * (int(aligns.size()) - 1));
  QCOMPARE(r.Column(ids.last(), "Zorder").toInt(), 9 + 2 * (int(aligns.size()) - 1));
  QCOMPARE(r.Selection(), (QList<QWidget *>{r.Obj(ids.at(ids.size() - 2)), r.Obj(ids.last())}));
  // Above the copied objects in the stacking of the page.
  const QList<QWidget *> stack = r.Box(r.map)->Page()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
  QVERIFY(stack.indexOf(r.Obj(ids.last())) > stack.indexOf(r.Obj(a)));
  QVERIFY(r.project.errors.isEmpty());
}

// One tab object selected: the copies go on the tab in front, and stay there in the clipboard;
// nothing selected: to the page, the clipboard rows losing their container; another object
// selected: the containers as copied.
void TestClipboard::containers() {
  TClipRig r;
  const int tab = r.AddControl(r.map, {{"ControlType", "1"},
                                       {"ControlType2", 2},
                                       {"Caption", "Első\nMásodik"},
                                       {"Xpoz", 100},
                                       {"YPoz", 100},
                                       {"Width", 200},
                                       {"Height", 150}});
  const int a = r.AddControl(r.map, {{"Caption", "A"}, {"Xpoz", 10}, {"YPoz", 20}});
  r.BuildPage();
  r.Select({a});
  r.Clip().Copy();
  auto *tabs = qobject_cast<QTabWidget *>(r.Obj(tab));
  QVERIFY(tabs);
  tabs->setCurrentIndex(1);
  r.designer->ResizerClear();
  r.designer->ResizerInsertControl(tabs);
  r.Clip().Paste(5);
  const int inTab = r.Ids().last();
  QCOMPARE(r.Column(inTab, "ParentID").toInt(), tab);
  QCOMPARE(r.Column(inTab, "ParentPageIndex").toInt(), 1);
  QCOMPARE(r.Obj(inTab)->parentWidget(), tabs->widget(1));
  QCOMPARE(r.ClipRows(), QStringList{QStringLiteral("A 10,20 %1").arg(tab)});

  // A selected object that is no container: the rows keep their container.
  r.designer->ResizerClear();
  r.designer->ResizerInsertControl(r.Obj(a));
  r.Clip().Paste(5);
  QCOMPARE(r.Column(r.Ids().last(), "ParentID").toInt(), tab);

  r.designer->ResizerClear();
  r.Clip().Paste(5);
  const int onPage = r.Ids().last();
  QVERIFY(r.Column(onPage, "ParentID").isNull());
  QCOMPARE(r.Obj(onPage)->parentWidget(), r.Box(r.map)->Page());
  QCOMPARE(r.ClipRows(), QStringList{"A 10,20 -"});
  QVERIFY(r.project.errors.isEmpty());
}

// A copy pasted on another map page belongs to that page's map.
void TestClipboard::anotherPage() {
  TClipRig r;
  const int first = r.map;
  const int a = r.AddControl(first, {{"Caption", "A"}});
  const int second = r.AddMap(QStringLiteral("Kettő"));
  r.BuildPage();
  r.Select({a});
  r.Clip().Copy();
  r.map = second;
  r.BuildPage();
  r.Clip().Paste(-1);
  const int copy = r.Ids().last();
  QVERIFY(copy != a);
  QCOMPARE(r.Column(copy, "MapID").toInt(), second);
  QVERIFY(r.Obj(copy));
  QCOMPARE(r.Column(a, "MapID").toInt(), first);
}

// Cut takes the objects off the page into the clipboard, and undo brings them back while the
// clipboard keeps them. Deleting a tab object leaves what was on it in the table, and a page built
// again shows those objects on the page.
void TestClipboard::cutUndoAndDelete() {
  TClipRig r;
  const int a = r.AddControl(r.map, {{"Caption", "A"}, {"Xpoz", 10}});
  const int b = r.AddControl(r.map, {{"Caption", "B"}, {"Xpoz", 60}});
  r.BuildPage();
  r.Select({a, b});
  r.Clip().Cut();
  QCOMPARE(r.Ids(), QList<int>());
  QVERIFY(!r.Built(a) && !r.Built(b));
  QVERIFY(r.Selection().isEmpty());
  QVERIFY(!r.mapControls.FindID(a));
  QCOMPARE(r.ClipRows(), (QStringList{"B 60,20 -", "A 10,20 -"}));
  r.designer->UndoBtnClick();
  QCOMPARE(r.Ids(), (QList<int>{a, b}));
  QVERIFY(r.Obj(a) && r.Obj(b));
  QCOMPARE(r.ClipRows(), (QStringList{"B 60,20 -", "A 10,20 -"}));

  const int tab = r.AddControl(r.map, {{"ControlType", "1"},
                                       {"ControlType2", 2},
                                       {"Caption", "Első"},
                                       {"Xpoz", 100},
                                       {"YPoz", 100},
                                       {"Width", 200},
                                       {"Height", 150}});
  const int inner = r.AddControl(r.map, {{"Caption", "C"}, {"ParentID", tab}, {"ParentPageIndex", 0}});
  r.designer->ReDrawBtnClick();
  QCOMPARE(r.Obj(inner)->parentWidget(), qobject_cast<QTabWidget *>(r.Obj(tab))->widget(0));
  r.designer->ResizerClear();
  r.designer->ResizerInsertControl(r.Obj(tab));
  const int levels = r.UndoRows();
  r.Clip().Delete();
  QCOMPARE(r.UndoRows(), levels + 1);
  QCOMPARE(r.Ids(), (QList<int>{a, b, inner}));
  QVERIFY(!r.Built(tab));
  r.designer->ReDrawBtnClick();
  QCOMPARE(r.Obj(inner)->parentWidget(), r.Box(r.map)->Page());
  QVERIFY(r.Column(inner, "ParentID").isNull());
}

// A selected object whose row has gone is reported by its ID and the others are copied; nothing
// happens without a selection or outside design mode.
void TestClipboard::copyFailures() {
  TClipRig r;
  const int a = r.AddControl(r.map, {{"Caption", "A"}});
  const int b = r.AddControl(r.map, {{"Caption", "B"}, {"Xpoz", 60}});
  r.BuildPage();
  r.Select({a, b});
  r.dm.Connection.Exec(QStringLiteral("DELETE FROM Controls WHERE ID = ?"), {b});
  r.dm.DataSet(QStringLiteral("ControlsT")).Refresh();
  r.Clip().Copy();
  QCOMPARE(r.ClipRows(), QStringList{"A 10,20 -"});
  QCOMPARE(
      r.project.errors,
      QStringList{QStringLiteral("Hiba a Clipboard tábla feltöltésekor. Elem nem található. ID:%1").arg(b)});
  r.designer->ResizerClear();
  r.Clip().Copy();
  r.Clip().Cut();
  r.Clip().Delete();
  QCOMPARE(r.ClipRows(), QStringList{"A 10,20 -"});
  QCOMPARE(r.UndoRows(), 0);
  r.tervezoMod.setChecked(false);
  r.Clip().Paste(1);
  QCOMPARE(r.Ids(), QList<int>{a});
  QCOMPARE(r.UndoRows(), 0);
}

// Expressions longer than the older clipboard's columns go through copy and paste whole; a
// clipboard file of the older layout, with its short columns, opens and pastes.
void TestClipboard::longTextsAndOlderLayout() {
  TClipRig r;
  const int a =
      r.AddControl(r.map, {{"Caption", "A"}, {"Visible", kLongVisible}, {"CaptionValueMax", kLongMax}});
  r.BuildPage();
  r.Select({a});
  r.Clip().Copy();
  r.Clip().Paste(5);
  const int copy = r.Ids().last();
  QCOMPARE(r.Column(copy, "Visible").toString(), kLongVisible);
  QCOMPARE(r.Column(copy, "CaptionValueMax").toString(), kLongMax);

  // The older layout: the same columns, several of them short strings.
  TSqlTable &clip = r.dm.Table(QStringLiteral("ClipBoardT"));
  clip.Close();
  TTableDef older = clip.TableDef();
  for (TFieldDef &f : older.fields)
    if (f.name == QLatin1String("Visible") || f.name == QLatin1String("CaptionValueMax")) {
      f.type = TFieldType::String;
      f.size = f.name == QLatin1String("Visible") ? 100 : 20;
    }
  r.dm.ClipConnection.Exec(QStringLiteral("DROP TABLE ClipBoard"));
  r.dm.ClipConnection.Exec(CreateTableSql(older, TSqlDialect::SQLite));
  QVERIFY(r.project
              .Scalar(r.dm.ClipConnection,
                      QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'ClipBoard'"))
              .toString()
              .contains(QLatin1String("VARCHAR(20)"), Qt::CaseInsensitive));
  r.dm.ClipConnection.Exec(
      QStringLiteral("INSERT INTO ClipBoard (MapID, ControlType, Caption, Xpoz, YPoz, Width, "
                     "Height, Visible, CaptionValueMax) VALUES (?, '2', 'Régi', 30, 40, 20, "
                     "10, 'B.X>1', '100')"),
      {r.map});
  r.designer->TervezoModClick(false);
  r.designer->TervezoModClick(true);
  QVERIFY(clip.Active());
  r.designer->ResizerClear();
  r.Clip().Paste(5);
  const int old = r.Ids().last();
  QCOMPARE(r.Column(old, "Caption").toString(), QStringLiteral("Régi"));
  QCOMPARE(r.Column(old, "Visible").toString(), QStringLiteral("B.X>1"));
  QCOMPARE(r.Place(old), QStringLiteral("30,40 20x10"));
  QVERIFY(r.Obj(old));
}

// The paste items sit in "Beilleszt" with their shortcuts; "Alá" (Ctrl+A) only on the map pages.
// A paste's items are enabled again afterwards.
void TestClipboard::itemsAndShortcuts() {
  TClipRig r;
  const QList<std::tuple<const char *, const char *, const char *>> items{
      {"Mintazelbb1", "Mint az előbb", "Ctrl+V"},
      {"Mell1", "Tőle jobbra", "Ctrl+J"},
      {"lebalra1", "Tőle balra", "Ctrl+B"},
      {"Al1", "Alá", "Ctrl+A"},
      {"Fl1", "Fölé", "Ctrl+F"},
      {"x10y101", "x+4, y+4", "Ctrl+Y"},
      {"Nincselhzva1", "Nincs elhúzva", "Shift+Ins"}};
  QCOMPARE(int(r.designer->BeillesztMenu()->actions().size()), int(items.size()));
  for (const auto &[name, caption, keys] : items) {
    QAction *a = r.designer->MenuItem(QLatin1String(name));
    QVERIFY2(a, name);
    QCOMPARE(a->text(), QString::fromUtf8(caption));
    QCOMPARE(a->shortcut(), QKeySequence(QLatin1String(keys)));
    QCOMPARE(r.designer->BeillesztMenu()->actions().contains(a), true);
  }
  QAction *below = r.designer->MenuItem(QStringLiteral("Al1"));
  QCOMPARE(below->shortcutContext(), Qt::WidgetWithChildrenShortcut);
  QVERIFY(r.mapPages.actions().contains(below));
  QCOMPARE(r.designer->MenuItem(QStringLiteral("Mell1"))->shortcutContext(), Qt::WindowShortcut);

  const int a = r.AddControl(r.map, {{"Caption", "A"}, {"Xpoz", 10}, {"YPoz", 20}});
  r.BuildPage();
  r.mapPages.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&r.mapPages));
  r.Select({a});
  QTest::keyClick(r.View(), Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(r.ClipRows(), QStringList{"A 10,20 -"});
  QTest::keyClick(r.View(), Qt::Key_J, Qt::ControlModifier);
  QTest::keyClick(r.View(), Qt::Key_A, Qt::ControlModifier);
  QCOMPARE(r.NewPlaces({a}), (QStringList{"30,20", "30,30"}));
  for (const char *name :
       {"KivagMenu", "DuplikacioMenu", "MasolMenu", "BeillesztMenu", "TorolMenu", "MasolMenu2"})
    QVERIFY2(r.designer->MenuItem(QLatin1String(name))->isEnabled(), name);
}

void TestClipboard::blockSave_data() {
  QTest::addColumn<QString>("first");  // the CaptionValue of the object selected first
  QTest::addColumn<QString>("second"); // ... and second
  QTest::addColumn<QStringList>("variables");
  QTest::addColumn<QStringList>("events"); // their ExpOn
  QTest::newRow("Tartaly1.Szint and Szivattyu")
      << "Tartaly1.Szint*2+sv_Hour"
      << "Szivattyu" << QStringList{"X.Szivattyu", "Tartaly1.Szint"} << QStringList{"TARTALY1.SZINT>90"};
  QTest::newRow("system and function words skipped")
      << "True+Igaz+ROUND(Tartaly1.Szint,1)+3.5+Nincs.Ilyen"
      << "tartaly1.szint+tartaly1.Szint" << QStringList{"Tartaly1.Szint"} << QStringList{"TARTALY1.SZINT>90"};
  QTest::newRow("T1 matching T10 and t1") << "B.T1"
                                          << "" << QStringList{"B.T1"} << QStringList{"T10>5", "Q>1"};
  QTest::newRow("accented names") << "Kazán.Hőfok*2"
                                  << "Hőfok>Tartály" << QStringList{"Kazán.Hőfok"} << QStringList();
}

// The block holds the selected objects last first, each variable their expressions name once,
// and the event conditions whose expressions contain a variable's bare name.
void TestClipboard::blockSave() {
  QFETCH(QString, first);
  QFETCH(QString, second);
  QFETCH(QStringList, variables);
  QFETCH(QStringList, events);
  TClipRig r;
  r.AddVar(QStringLiteral("Tartaly1"), QStringLiteral("Szint"));
  r.AddVar(QStringLiteral("X"), QStringLiteral("Szivattyu"));
  r.AddVar(QStringLiteral("Y"), QStringLiteral("Szivattyu"));
  r.AddVar(QStringLiteral("B"), QStringLiteral("T1"));
  r.AddVar(QStringLiteral("B"), QStringLiteral("T10"));
  r.AddVar(QStringLiteral("Kazán"), QStringLiteral("Hőfok"));
  r.Event(QStringLiteral("T10>5"), QString());
  r.Event(QStringLiteral("Q>1"), QStringLiteral("t1<2"));
  r.Event(QStringLiteral("TARTALY1.SZINT>90"), QString());
  r.Event(QStringLiteral("Z>1"), QStringLiteral("Z<1"));
  const int a = r.AddControl(r.map, {{"Caption", "A"}, {"CaptionValue", first}});
  const int b = r.AddControl(r.map, {{"Caption", "B"}, {"CaptionValue", second}, {"Xpoz", 60}});
  r.BuildPage();
  r.Select({a, b});
  r.dm.ClipConnection.Exec(QStringLiteral("DELETE FROM ClipBoard"));
  // Names that are no variable were reported as the page was built.
  r.project.errors.clear();
  r.AnswerFile(QStringLiteral("blokk.tvblk"));
  r.Clip().BlockSave();
  const QString file = r.Folder() + QStringLiteral("/blokk.tvblk");
  QCOMPARE(r.BlockTexts(file, QStringLiteral("SELECT Caption FROM ClipBoard ORDER BY ID")),
           (QStringList{"B", "A"}));
  QStringList stored =
      r.BlockTexts(file, QStringLiteral("SELECT Block || '.' || ValueName FROM ValuesSets ORDER BY ID"));
  stored.sort();
  variables.sort();
  QCOMPARE(stored, variables);
  QCOMPARE(r.BlockTexts(file, QStringLiteral("SELECT ExpOn FROM BlockExpression ORDER BY rowid")), events);
  QVERIFY2(r.project.errors.isEmpty(), qPrintable(r.project.Errors()));
  // The user's clipboard is back on its own file, as it was.
  QVERIFY(r.dm.Table(QStringLiteral("ClipBoardT")).Active());
  QCOMPARE(r.dm.Table(QStringLiteral("ClipBoardT")).Connection(), &r.dm.ClipConnection);
  QCOMPARE(r.ClipRows(), QStringList());
}

// Nothing selected: no dialog. A name without an extension gets ".tvblk"; the folder chosen is
// kept in the ini file; an existing file is overwritten only on Yes, and Enter answers No.
void TestClipboard::blockSaveDialogs() {
  TClipRig r;
  const int a = r.AddControl(r.map, {{"Caption", "A"}});
  r.BuildPage();
  bool shown = false;
  auto scope = std::make_unique<QObject>();
  fixture::PollModal(
      [&shown](QWidget &w) {
        shown = true;
        if (auto *d = qobject_cast<QDialog *>(&w))
          d->reject();
        return true;
      },
      scope.get());
  r.Clip().BlockSave();
  QTest::qWait(50);
  QVERIFY(!shown);
  scope.reset();

  r.Select({a});
  r.AnswerFile(QStringLiteral("elso"));
  r.Clip().BlockSave();
  const QString file = r.Folder() + QStringLiteral("/elso.tvblk");
  QVERIFY(QFile::exists(file));
  QCOMPARE(r.run.BlockDir, r.Folder() + QLatin1Char('/'));
  QCOMPARE(TIniFile(ProgramIniPath()).ReadString(QStringLiteral("BLOCK"), QStringLiteral("dir"), QString()),
           r.Folder() + QLatin1Char('/'));

  QFile f(file);
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QByteArray before = f.readAll();
  f.close();
  r.Clip().Copy();
  r.dm.Connection.Exec(QStringLiteral("UPDATE Controls SET Caption = 'Más'"));
  QString question;
  r.AnswerFile(QStringLiteral("elso.tvblk"), &question);
  r.Clip().BlockSave();
  QCOMPARE(question, QStringLiteral("A block már létezik. Felülírható?\n") + file);
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), before);
  QCOMPARE(r.ClipRows(), QStringList{"A 10,20 -"});
  QVERIFY(r.dm.Table(QStringLiteral("ClipBoardT")).Active());
}

// A block saved on one page and loaded on another: the objects in their stored places with their
// long expressions whole, the event conditions appended, one undo step, the user's clipboard and
// the block file untouched and no working copy left.
void TestClipboard::blockLoad() {
  TClipRig r;
  r.AddVar(QStringLiteral("Tartaly1"), QStringLiteral("Szint"));
  r.Event(QStringLiteral("Tartaly1.Szint>5"), QString());
  const int a = r.AddControl(r.map, {{"Caption", "A"},
                                     {"Xpoz", 30},
                                     {"YPoz", 40},
                                     {"Visible", kLongVisible},
                                     {"CaptionValueMax", kLongMax}});
  const int b = r.AddControl(r.map, {{"Caption", "B"}, {"Xpoz", 90}, {"YPoz", 40}});
  r.BuildPage();
  r.Select({a, b});
  r.AnswerFile(QStringLiteral("tartaly"));
  r.Clip().BlockSave();
  const QString file = r.Folder() + QStringLiteral("/tartaly.tvblk");
  QFile f(file);
  QVERIFY(f.open(QIODevice::ReadOnly));
  const QByteArray saved = f.readAll();
  f.close();
  r.designer->ResizerClear();
  r.Select({b});
  r.Clip().Copy();

  const int second = r.AddMap(QStringLiteral("Kettő"));
  r.map = second;
  r.BuildPage();
  const int levels = r.UndoRows();
  r.run.FCopyAlign = 1;
  r.AnswerFile(QStringLiteral("tartaly.tvblk"));
  r.Clip().BlockLoad();
  QVERIFY2(r.project.errors.isEmpty(), qPrintable(r.project.Errors()));
  QCOMPARE(r.UndoRows(), levels + 1);
  QCOMPARE(r.project
               .Scalar(r.dm.UndoConnection,
                       QStringLiteral("SELECT Operation FROM UndoLevel ORDER BY ID DESC LIMIT 1"))
               .toString(),
           QStringLiteral("Térképblokk betöltése ") + file);
  QCOMPARE(r.run.FCopyAlign, 5);
  QCOMPARE(r.project.Texts(
               r.dm.Connection,
               QStringLiteral("SELECT Caption || ' ' || Xpoz || ',' || YPoz FROM Controls WHERE MapID = %1 "
                              "ORDER BY ID")
                   .arg(second)),
           (QStringList{"B 90,40", "A 30,40"}));
  const int loaded = r.Ids().last();
  QCOMPARE(r.Column(loaded, "Visible").toString(), kLongVisible);
  QCOMPARE(r.Column(loaded, "CaptionValueMax").toString(), kLongMax);
  QCOMPARE(r.Selection().size(), 2);
  QCOMPARE(r.project.Texts(r.dm.Connection, QStringLiteral("SELECT ExpOn FROM EventExp ORDER BY ID")),
           (QStringList{"Tartaly1.Szint>5", "Tartaly1.Szint>5"}));
  QCOMPARE(r.ClipRows(), QStringList{"B 90,40 -"});
  QCOMPARE(r.dm.Table(QStringLiteral("ClipBoardT")).Connection(), &r.dm.ClipConnection);
  QVERIFY(!QFile::exists(ProgramPath(QStringLiteral("TempBlock.db"))));
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), saved);
  QVERIFY(!r.dm.BlockConnection.Connected());
}

void TestClipboard::blockLoadRefusals_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("message"); // its start; the path follows "%1"
  QTest::addColumn<int>("pasted");
  QTest::addColumn<int>("events");
  QTest::newRow("no BlockExpression table") << "noevents"
                                            << "" << 1 << 1;
  QTest::newRow("a cancel pastes nothing") << "cancel"
                                           << "" << 0 << 1;
  QTest::newRow("missing file") << "missing"
                                << "A block fájl nem létezik. %1" << 0 << 1;
  QTest::newRow("Access format refused")
      << "access"
      << "Hiba block betöltésekor! %1 A fájl a régi Access formátumú block fájl" << 0 << 1;
  QTest::newRow("no database at all") << "text"
                                      << "Hiba block betöltésekor! %1 " << 0 << 1;
}

// Files that load without conditions, a cancelled paste form, and refused files: the clipboard is
// always back, with its rows, and no working copy stays.
void TestClipboard::blockLoadRefusals() {
  QFETCH(QString, kind);
  QFETCH(QString, message);
  QFETCH(int, pasted);
  QFETCH(int, events);
  TClipRig r;
  r.AddVar(QStringLiteral("Tartaly1"), QStringLiteral("Szint"));
  r.Event(QStringLiteral("Tartaly1.Szint>5"), QString());
  const int a = r.AddControl(r.map, {{"Caption", "A"}, {"CaptionValue", "Tartaly1.Szint"}});
  r.BuildPage();
  r.Select({a});
  r.AnswerFile(QStringLiteral("b.tvblk"));
  r.Clip().BlockSave();
  r.Clip().Copy();
  const QString file = r.Folder() + QStringLiteral("/b.tvblk");
  if (kind == QLatin1String("noevents")) {
    TConnection c(QStringLiteral("BlockEdit"));
    c.SetConnectionString(QStringLiteral("Driver=QSQLITE;Data Source=") + file);
    c.Open();
    c.Exec(QStringLiteral("DROP TABLE BlockExpression"));
  } else if (kind == QLatin1String("missing")) {
    QFile::remove(file);
  } else if (kind == QLatin1String("access") || kind == QLatin1String("text")) {
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(kind == QLatin1String("access")
                ? QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2000, 'j')
                : QByteArray("ez nem adatbázis, csak szöveg\n").repeated(100));
  }
  TCancelledPaste cancelled;
  if (kind == QLatin1String("cancel"))
    r.Clip().Attach(&cancelled);
  const int levels = r.UndoRows();
  const QList<int> before = r.Ids();
  r.project.errors.clear();
  r.AnswerFile(QStringLiteral("b.tvblk"));
  r.Clip().BlockLoad();
  QCOMPARE(r.Ids().size() - before.size(), pasted);
  QCOMPARE(r.UndoRows(), levels + (pasted ? 1 : 0));
  QCOMPARE(r.Count(r.dm.Connection, QStringLiteral("EventExp")), events);
  if (message.isEmpty()) {
    QVERIFY2(r.project.errors.isEmpty(), qPrintable(r.project.Errors()));
  } else {
    QCOMPARE(r.project.errors.size(), 1);
    QVERIFY2(r.project.errors.first().startsWith(message.arg(file)), qPrintable(r.project.errors.first()));
  }
  QCOMPARE(r.ClipRows(), QStringList{"A 10,20 -"});
  QCOMPARE(r.dm.Table(QStringLiteral("ClipBoardT")).Connection(), &r.dm.ClipConnection);
  QVERIFY(r.dm.Table(QStringLiteral("ClipBoardT")).Active());
  QVERIFY(!QFile::exists(ProgramPath(QStringLiteral("TempBlock.db"))));
}

// The block paste form behind the loader: the block Tank1, used in the project, comes back as
// Tank2, with its variable, the pasted object's expression and the event condition following it.
void TestClipboard::blockLoadWithPasteForm() {
  TClipRig r;
  r.AddVar(QStringLiteral("Tank1"), QStringLiteral("Level"));
  r.Event(QStringLiteral("Tank1.Level>5"), QString());
  const int a = r.AddControl(r.map, {{"Caption", "A"}, {"CaptionValue", "Tank1.Level>50"}});
  r.BuildPage();
  r.Select({a});
  r.AnswerFile(QStringLiteral("tank.tvblk"));
  r.Clip().BlockSave();
  const QString file = r.Folder() + QStringLiteral("/tank.tvblk");
  QVERIFY(QFile::exists(file));

  // The variable table's rules, as in the station: an appended variable joins the run-time list
  // before the pasted object asks for it.
  QStringList messages;
  TValuesSetsHooks rules;
  rules.ShowMessage = [&messages](const QString &t) { messages << t; };
  rules.WErrorInfo = [&messages](const QString &t) { messages << t; };
  AttachValuesSetsHandlers(r.vars, r.dm, rules);
  TPasteHosts hosts;
  TBlockPasteCommand form([&r] { return &r.dm; }, hosts, hosts);
  r.Clip().Attach(&form);
  bool shown = false;
  fixture::PollModal([file, &shown](QWidget &w) {
    if (auto *d = qobject_cast<QFileDialog *>(&w)) {
      d->selectFile(file);
      if (auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->setText(file);
      static_cast<QDialog *>(d)->accept();
      return false;
    }
    if (auto *paste = qobject_cast<TBlockPaste *>(&w)) {
      shown = true;
      paste->OkBtn->click();
      return true;
    }
    if (auto *other = qobject_cast<QDialog *>(&w))
      other->reject();
    return false;
  });
  r.Clip().BlockLoad();
  r.Clip().Attach(nullptr);
  QVERIFY(shown);
  QVERIFY2(messages.isEmpty(), qPrintable(messages.join('\n')));
  QVERIFY2(r.project.errors.isEmpty(), qPrintable(r.project.Errors()));
  QCOMPARE(r.Column(r.Ids().last(), "CaptionValue").toString(), QStringLiteral("Tank2.Level>50"));
  QCOMPARE(r.project.Texts(r.dm.Connection,
                           QStringLiteral("SELECT Block || '.' || ValueName FROM ValuesSets WHERE Block LIKE "
                                          "'Tank%' ORDER BY ID")),
           (QStringList{"Tank1.Level", "Tank2.Level"}));
  QCOMPARE(r.project.Texts(r.dm.Connection, QStringLiteral("SELECT ExpOn FROM EventExp ORDER BY ID")),
           (QStringList{"Tank1.Level>5", "Tank2.Level>5"}));
}

QTEST_MAIN(TestClipboard)
#include "tst_clipboard.moc"
