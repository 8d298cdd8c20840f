// The variable chooser offscreen over a started project: a chart line added and changed through
// it with OK and with Cancel, a bit variable drawn as steps, the chooser's own line defaults, and
// the mode of a chooser opened after a chart-line one.
#include "DmGrafikon.h"
#include "FilterGrid.h"
#include "IniFile.h"
#include "ModalHelper.h"
#include "ProgramDir.h"
#include "RecordEditing.h"
#include "StartedProject.h"
#include "Trends.h"
#include "TrendsHost.h"
#include "VarFindForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QtTest>

using namespace tarvindo;
using namespace tarvindo::test;

namespace {

struct TNoEditor : IRecordEditor {
  bool TorzsNewRecord(TDataSet &) override { return false; }
  bool TorzsModRecord(TDataSet &) override { return false; }
  bool TorzsDelRecord(TDataSet &) override { return false; }
};

struct THost : ITrendsHost {
  QTabBar tabs;
  QStringList errors;
  TNoEditor editor;
  void WErrorInfo(const QString &text) override { errors << text; }
  QTabBar *GrafikonPages() override { return &tabs; }
  QWidget *GrafikonSetPanel() override { return nullptr; }
  QTabWidget *Pages() override { return nullptr; }
  int UserRights() override { return 0; }
  IRecordEditor &RecordEditor() override { return editor; }
};

struct TChooserProject : TStartedProject {
  QList<int> ids;
  TChooserProject() : TStartedProject([](TDm &dm, TStartUpHooks &) { AttachGrafikonHandlers(dm, {}); }) {
    // A word, a bit, and one that is not saved.
    for (const auto &[name, type, save] :
         {std::tuple{"Hőfok", 3, 0}, {"Szivattyú", 1, 0}, {"Rejtett", 3, -1}}) {
      dm->Connection.Exec(
          QStringLiteral(
              "INSERT INTO ValuesSets (Block, ValueName, SaveFlag, PlcID, TypeI) VALUES ('K', ?, ?, 1, ?)"),
          {QString::fromUtf8(name), save, type});
      ids << Scalar(dm->Connection, QStringLiteral("SELECT MAX(ID) FROM ValuesSets")).toInt();
    }
    dm->DataSet(QStringLiteral("SavedFieldsT")).Refresh();
  }
  TDataSet &Lines() { return dm->DataSet(QStringLiteral("GrafikonLinesT")); }
};

QStringList Listed(TVarFindForm &form) {
  QStringList out;
  QAbstractItemModel *m = form.VarView->View->model();
  for (int r = 0; r < m->rowCount(); ++r)
    out << m->index(r, 2).data().toString();
  return out;
}

} // namespace

class TestVarFindForm : public QObject {
  Q_OBJECT

 private slots:
  // "Új változó": the chooser starts after the last line's variable, a bit variable as steps; OK
  // appends a line with the chooser's settings, Cancel none.
  void addLine() {
    TChooserProject p;
    THost host;
    TTrends trends(*p.dm, host);
    QStringList listed;
    QString caption;
    bool stair = false, invertEnabled = false;
    int color = 0;
    fixture::WhenModal<TVarFindForm>([&](TVarFindForm &form) {
      listed = Listed(form);
      caption = form.windowTitle();
      color = form.GrafikonLinesT().FieldByName("Color").AsInteger();
      form.CancelBtn->click();
    });
    trends.GrafikonAddLineBtnClick();
    QCOMPARE(listed, (QStringList{"Hőfok", "Szivattyú"}));
    QCOMPARE(caption, QStringLiteral("Válozó hozzáadása"));
    QCOMPARE(color, 255);
    QVERIFY(p.Lines().IsEmpty());
    QVERIFY(!VarFindChartMode);

    fixture::WhenModal<TVarFindForm>([&](TVarFindForm &form) {
      QVERIFY(form.LocateVar(p.ids[0]));
      form.GrafikonLinesT().FieldByName("LeftAxis").SetAsBoolean(true);
      form.OkBtn->click();
    });
    trends.GrafikonAddLineBtnClick();
    TDataSet &l = p.Lines();
    QCOMPARE(l.RecordCount(), 1);
    QCOMPARE(l.FieldByName("ValueID").AsInteger(), p.ids[0]);
    QCOMPARE(l.FieldByName("LeftAxis").AsBoolean(), true);
    QCOMPARE(l.FieldByName("Smooth").AsBoolean(), true);
    QCOMPARE(l.FieldByName("LIndex").AsInteger(), 1);
    QCOMPARE(l.FieldByName("Visible").AsBoolean(), true);
    QCOMPARE(l.FieldByName("ValueName").AsString(), QStringLiteral("K.Hőfok"));

    // The next one opens on the variable after it: a bit, so as steps, and "Inverz" may be set.
    QVariant positioned;
    fixture::WhenModal<TVarFindForm>([&](TVarFindForm &form) {
      positioned = form.ChosenID();
      stair = form.StairCheck->isChecked();
      invertEnabled = form.InvertCheck->isEnabled();
      color = form.GrafikonLinesT().FieldByName("Color").AsInteger();
      form.OkBtn->click();
    });
    trends.GrafikonAddLineBtnClick();
    QCOMPARE(positioned.toInt(), p.ids[1]);
    QVERIFY(stair);
    QVERIFY(invertEnabled);
    QCOMPARE(color, 16711680);
    QCOMPARE(l.RecordCount(), 2);
    QCOMPARE(l.FieldByName("Stair").AsBoolean(), true);
    QVERIFY2(host.errors.isEmpty(), qPrintable(host.errors.join('\n')));
  }

  // "Módosít": the chooser shows the line's settings; OK writes them back, Cancel leaves the line.
  void modifyLine() {
    TChooserProject p;
    THost host;
    TTrends trends(*p.dm, host);
    TDataSet &l = p.Lines();
    l.Append();
    l.FieldByName("ValueID").SetAsInteger(p.ids[0]);
    l.FieldByName("Offset").SetAsFloat(2.5);
    l.Post();
    double shown = 0;
    fixture::WhenModal<TVarFindForm>([&](TVarFindForm &form) {
      shown = form.GrafikonLinesT().FieldByName("Offset").AsFloat();
      form.GrafikonLinesT().FieldByName("Offset").SetAsFloat(7);
      form.CancelBtn->click();
    });
    trends.GrafikonModLineBtnClick();
    QCOMPARE(shown, 2.5);
    QCOMPARE(l.FieldByName("Offset").AsFloat(), 2.5);

    fixture::WhenModal<TVarFindForm>([&](TVarFindForm &form) {
      QVERIFY(form.LocateVar(p.ids[1]));
      form.GrafikonLinesT().FieldByName("Offset").SetAsFloat(7);
      form.OkBtn->click();
    });
    trends.GrafikonModLineBtnClick();
    QCOMPARE(l.RecordCount(), 1);
    QCOMPARE(l.FieldByName("Offset").AsFloat(), 7.0);
    QCOMPARE(l.FieldByName("ValueID").AsInteger(), p.ids[1]);
    QCOMPARE(p.Scalar(p.dm->ConnectData, QStringLiteral("SELECT Offset FROM GrafikonLines")).toDouble(), 7.0);
  }

  // The chooser's own palette: the sixth line is 42495; the eleventh red and dashed again.
  void ownDefaults_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("style");
    QTest::newRow("first") << 0 << 255 << 0;
    QTest::newRow("sixth") << 5 << 42495 << 0;
    QTest::newRow("eleventh") << 10 << 255 << 1;
    QTest::newRow("thirty-first") << 30 << 255 << 0;
  }
  void ownDefaults() {
    QFETCH(int, lines);
    QFETCH(int, color);
    QFETCH(int, style);
    TChooserProject p;
    for (int i = 0; i < lines; ++i) {
      p.Lines().Append();
      p.Lines().Post();
    }
    VarFindChartMode = true;
    TVarFindForm form(*p.dm);
    VarFindChartMode = false;
    TDataSet &r = form.GrafikonLinesT();
    QCOMPARE(r.State(), TDataSetState::Insert);
    QCOMPARE(r.FieldByName("Color").AsInteger(), color);
    QCOMPARE(r.FieldByName("LineStyle").AsInteger(), style);
    QCOMPARE(r.FieldByName("Smooth").AsBoolean(), true);
    QCOMPARE(r.FieldByName("Average").AsInteger(), 0);
    QVERIFY(!form.LinePanel->isHidden());
    // The style shows as its picture, named by its tool tip.
    auto *styles = form.findChild<QComboBox *>(QStringLiteral("LineStyleCombo"));
    QVERIFY(styles);
    QCOMPARE(styles->currentData().toInt(), style);
    QVERIFY(!styles->itemIcon(styles->currentIndex()).isNull());
    QCOMPARE(styles->itemData(1, Qt::ToolTipRole).toString(), QStringLiteral("szaggatott"));
    QCOMPARE(form.property("helpKeyword").toString(), QStringLiteral("változóhozzáadásaagrafikonhoz"));
  }

  void variableList_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("current");
    QTest::newRow("empty list") << QStringList{} << QStringList{} << "";
    QTest::newRow("block and name") << QStringList{"k.szivattyú"} << QStringList{"Szivattyú"} << "Szivattyú";
    QTest::newRow("plain name, any block")
        << QStringList{"hőfok"} << QStringList{"Hőfok", "Hőfok"} << "Hőfok";
    QTest::newRow("not saved, mixed")
        << QStringList{"Rejtett", "K.Hőfok"} << QStringList{"Hőfok", "Rejtett"} << "Rejtett";
  }
  // The variable-list mode shows the variables named, saved or not, and writes an edited row back
  // into the project's variable table.
  void variableList() {
    QFETCH(QStringList, names);
    QFETCH(QStringList, shown);
    QFETCH(QString, current);
    TChooserProject p;
    // A second "Hőfok" in another block.
    p.dm->Connection.Exec(QStringLiteral(
        "INSERT INTO ValuesSets (Block, ValueName, SaveFlag, PlcID, TypeI) VALUES ('B2', 'Hőfok', 0, 1, 3)"));
    p.dm->DataSet(QStringLiteral("ValuesSetsT")).Refresh();
    TVarFindForm form(*p.dm);
    QCOMPARE(form.windowTitle(), QStringLiteral("Változó adatok"));
    QVERIFY(form.LinePanel->isHidden());
    QCOMPARE(Listed(form), QStringList{});
    form.SetExistLst(names);
    QCOMPARE(Listed(form), shown);
    TDataSet &copy = form.ValuesSetsT();
    if (current.isEmpty())
      return;
    QCOMPARE(copy.FieldByName("ValueName").AsString(), current);
    const int id = copy.FieldByName("ID").AsInteger();
    copy.Edit();
    copy.FieldByName("LongName").SetAsString(QStringLiteral("Új hosszú név"));
    copy.Post();
    QCOMPARE(p.Scalar(p.dm->Connection, QStringLiteral("SELECT LongName FROM ValuesSets WHERE ID = ?"), {id})
                 .toString(),
             QStringLiteral("Új hosszú név"));
    // The recipe caller sees every variable.
    copy.SetFiltered(false);
    QCOMPARE(Listed(form).size(),
             p.Scalar(p.dm->Connection, QStringLiteral("SELECT COUNT(*) FROM ValuesSets")).toInt());
    QVERIFY(p.errors.isEmpty());
  }

  void columnWidths_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("kept");
    QTest::newRow("as stored") << "" << true;
    QTest::newRow("letters") << "80,x,80,80,80,80,80,80,80,80,80" << false;
    QTest::newRow("too few") << "80,80" << false;
    QTest::newRow("negative") << "80,-5,80,80,80,80,80,80,80,80,80" << false;
    QTest::newRow("huge") << "80,80,80,80,80,80,80,80,80,80,99999999" << false;
  }
  // The grid's column widths come back at the next opening; a stored list that is not one sensible
  // width per column is left alone.
  void columnWidths() {
    QFETCH(QString, stored);
    QFETCH(bool, kept);
    TChooserProject p;
    VarFindMonitorMode = true;
    QList<int> defaults;
    {
      TVarFindForm form(*p.dm);
      QTableView *grid = form.VarView->View;
      for (int i = 0; i < grid->model()->columnCount(); ++i)
        defaults << grid->columnWidth(i);
      grid->setColumnWidth(2, defaults[2] + 57);
    }
    if (!stored.isEmpty())
      TIniFile(ProgramIniPath())
          .WriteString(QStringLiteral("VarFindForm"), QStringLiteral("VarViewGrid.Widths"), stored);
    TVarFindForm again(*p.dm);
    VarFindMonitorMode = false;
    QTableView *grid = again.VarView->View;
    QCOMPARE(grid->columnWidth(2), kept ? defaults[2] + 57 : defaults[2]);
    QCOMPARE(grid->columnWidth(0), defaults[0]);
  }

  // A monitor chooser made after a chart-line dialog is in the monitor mode.
  void monitorAfterChart() {
    TChooserProject p;
    THost host;
    TTrends trends(*p.dm, host);
    fixture::WhenModal<TVarFindForm>([](TVarFindForm &form) { form.CancelBtn->click(); });
    trends.GrafikonAddLineBtnClick();
    VarFindMonitorMode = true;
    TVarFindForm form(*p.dm);
    VarFindMonitorMode = false;
    QCOMPARE(form.windowTitle(), QStringLiteral("Monitorozott változó hozzáadása"));
    QVERIFY(form.LinePanel->isHidden());
    TVarFindForm list(*p.dm);
    QCOMPARE(list.windowTitle(), QStringLiteral("Változó adatok"));

    // The data monitors' chooser: several saved variables at once, in the grid's order.
    QString caption;
    fixture::WhenModal<TVarFindForm>([&caption](TVarFindForm &f) {
      caption = f.windowTitle();
      f.VarView->View->selectAll();
      f.OkBtn->click();
    });
    TVarFindChooser chooser;
    const std::optional<QList<int>> ids = chooser.ChooseSavedVars(*p.dm, nullptr);
    QCOMPARE(caption, QStringLiteral("Monitorozott változó hozzáadása"));
    QVERIFY(ids);
    QCOMPARE(*ids, (QList<int>{p.ids[0], p.ids[1]}));
    QVERIFY(!VarFindMonitorMode);
  }

  // The recipe's chooser: every variable, the one not saved too, with OK and Cancel shown and
  // Enter confirming nothing; Cancel chooses none.
  void recipeVars() {
    TChooserProject p;
    TVarFindChooser chooser;
    QStringList listed;
    bool enterConfirms = true;
    bool buttonsShown = false;
    fixture::WhenModal<TVarFindForm>([&](TVarFindForm &f) {
      listed = Listed(f);
      enterConfirms = f.OkBtn->isDefault();
      buttonsShown = !f.ButtonPanel->isHidden();
      f.VarView->View->selectAll();
      f.OkBtn->click();
    });
    const std::optional<QList<int>> ids = chooser.ChooseRecipeVars(*p.dm, nullptr);
    QVERIFY(listed.contains(QStringLiteral("Rejtett")));
    QVERIFY(!enterConfirms);
    QVERIFY(buttonsShown);
    QVERIFY(ids);
    QVERIFY(ids->contains(p.ids[2]));
    QCOMPARE(ids->size(), listed.size());
    fixture::WhenModal<TVarFindForm>([](TVarFindForm &f) {
      f.VarView->View->selectAll();
      f.CancelBtn->click();
    });
    QVERIFY(!chooser.ChooseRecipeVars(*p.dm, nullptr));
  }
};

QTEST_MAIN(TestVarFindForm)
#include "tst_varfindform.moc"
