// The screens over a started SQLite project without a main window: the runtime context and the
// run-time lists a form would own, a page control standing for the main window's map pages, the
// host's answers and calls and the objects' handlers recorded, and builders standing for the
// kinds' own (a shape for ControlType "2" and a page control for "1" with ControlType2 2) unless a
// test takes the kinds' own (OwnBuilders).
#pragma once

#include "ArtFormula.h"
#include "Builders.h"
#include "CalcValue.h"
#include "ChildIndex.h"
#include "Dm.h"
#include "DmData.h"
#include "ErrorLog.h"
#include "ModalHelper.h"
#include "RaScrollBox.h"
#include "RunState.h"
#include "Screens.h"
#include "StartedProject.h"
#include "Vars.h"
#include "VarsFromDm.h"

#include "BlinkShape.h"

#include <QApplication>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <stdexcept>

namespace tarvindo::test {

// The screens with the handlers of the operator's clicks and writes recorded, each as its name, a
// blank and the sender's name ("JumpClick Image_1_5").
struct TRecordingScreens : TScreens {
  using TScreens::TScreens;

  QStringList handled;
  // The handlers run as well as being recorded (the clicks' own tests).
  bool runHandlers = false;

  void JumpClick(QWidget *sender) override {
    Record("JumpClick", sender);
    if (runHandlers)
      TScreens::JumpClick(sender);
  }
  void BitBtnClickClick(QWidget *sender) override {
    Record("BitBtnClickClick", sender);
    if (runHandlers)
      TScreens::BitBtnClickClick(sender);
  }
  void BitBtnReadOnlyClick(QWidget *sender) override {
    Record("BitBtnReadOnlyClick", sender);
    if (runHandlers)
      TScreens::BitBtnReadOnlyClick(sender);
  }
  void ValueClick(QWidget *sender) override {
    Record("ValueClick", sender);
    if (runHandlers)
      TScreens::ValueClick(sender);
  }
  void ValueDblClickDblClick(QWidget *sender) override {
    Record("ValueDblClickDblClick", sender);
    if (runHandlers)
      TScreens::ValueDblClickDblClick(sender);
  }
  void CheckBox1Click(QWidget *sender) override {
    Record("CheckBox1Click", sender);
    if (runHandlers)
      TScreens::CheckBox1Click(sender);
  }
  void RadioGroup1Click(QWidget *sender) override {
    Record("RadioGroup1Click", sender);
    if (runHandlers)
      TScreens::RadioGroup1Click(sender);
  }
  void BarGraphChange(QWidget *sender) override {
    Record("BarGraphChange", sender);
    if (runHandlers)
      TScreens::BarGraphChange(sender);
  }
  // The popups asked for, as "PopupMap 0 7" (a map) or "PopupMap 1 3" (a variable's trend).
  void PopupMap(bool grafikon, int id) override {
    handled << QStringLiteral("PopupMap %1 %2").arg(int(grafikon)).arg(id);
  }

 private:
  void Record(const char *handler, QWidget *sender) {
    handled << QString::fromLatin1(handler) + QLatin1Char(' ') + sender->objectName();
  }
};

struct TScreensRig : IScreensHost, IVarsHost {
  TStartedProject project;
  TDm &dm = *project.dm;
  TRunState run;
  TErrorChannel errors;
  TDmData data{dm};
  TVars vars;
  TArtFormula formula;
  TCalcValue calc{vars, formula};
  TRuntimeContext runtime{{run, errors, nullptr, &data}, vars, calc};

  QTabWidget mapPages;
  bool terkepTabShown = true;
  bool snapButtonDown = true;
  // The host's calls in order ("SetSnapToGrid 0", "ResizerInsertControl Alakzat_1_5", ...).
  QStringList hostCalls;
  // The ID of the row whose object the designer's resizer refuses (0: none).
  int throwAtInsert = 0;
  // What the error line showed, every report.
  QStringList reports;

  TRecordingScreens screens{runtime, std::make_unique<TScreenLists>(), *this};
  // The screens' lists, as the code below names them.
  TMapControls &mapControls = screens.Lists().MapControls;
  TClockControls &clockControls = screens.Lists().ClockControls;
  TPictureList &pictures = screens.Lists().PictureList;
  TColorSchemaList &schemas = screens.Lists().ColorSchemaList;
  TMapTables &mapTables = screens.Lists().MapTables;
  std::unique_ptr<TSqlQuery> &trendControls = screens.Lists().TrendControlsT;
  TPopupMapList &popups = screens.Lists().PopupMaps;

  // 'kind' "pg": the data store on the PostgreSQL test server (the caller checks that one runs).
  explicit TScreensRig(const QString &kind = QStringLiteral("sqlite")) : project({}, kind) {
    formula.SetVarNameLiterals(formula.VarNameLiterals() + QLatin1Char('.'));
    vars.SetHost(this);
    errors.SetErrorLineHook([this](const QString &t) { reports << t; });
    // A started project has one map with one value display: the tests make their own.
    dm.Connection.Exec(QStringLiteral("DELETE FROM Controls"));
    dm.Connection.Exec(QStringLiteral("DELETE FROM Maps"));
    Maps().Refresh();
    screens.SetBuilder('2', [this](TConstruction &c) { return BuildShape(c); });
    screens.SetBuilder('1', [](TConstruction &c) { return BuildPageControl(c); });
    mapPages.resize(400, 300);
    // Zoom 100 %, with no map to build yet.
    screens.SetZoom(100);
    hostCalls.clear();
  }

  TDataSet &Maps() { return *data.MapsT(); }
  TDataSet &Controls() { return dm.DataSet(QStringLiteral("ControlsT")); }

  // A map with the given columns; its ID.
  int AddMap(const QString &name, const QVariantMap &columns = {}) {
    TDataSet &maps = Maps();
    maps.Append();
    maps.FieldByName("MapName").SetAsString(name);
    for (auto c = columns.begin(); c != columns.end(); ++c)
      maps.FieldByName(c.key()).SetValue(c.value());
    maps.Post();
    return maps.FieldByName("ID").AsInteger();
  }
  // A row of Controls: a shape (ControlType "2") 20 × 10 at 10, 20 unless 'columns' says else;
  // its ID.
  int AddControl(int mapId, const QVariantMap &columns = {}) {
    QVariantMap all{{"MapID", mapId}, {"ControlType", "2"}, {"Xpoz", 10}, {"YPoz", 20},
                    {"Width", 20},    {"Height", 10},       {"Zorder", 0}};
    for (auto c = columns.begin(); c != columns.end(); ++c)
      all.insert(c.key(), c.value());
    return project.InsertControl(all);
  }
  // A variable of the project, in the run-time list too; its ID.
  int AddVar(const QString &block, const QString &name, int wordNo = 100) {
    TDataSet &vs = dm.DataSet(QStringLiteral("ValuesSetsT"));
    vs.Append();
    vs.FieldByName("Block").SetAsString(block);
    vs.FieldByName("ValueName").SetAsString(name);
    vs.FieldByName("FCode").SetAsInteger(3);
    vs.FieldByName("WordNo").SetAsInteger(wordNo);
    vs.FieldByName("TypeI").SetAsInteger(2);
    vs.FieldByName("Scale").SetAsFloat(1);
    vs.FieldByName("SaveFlag").SetAsInteger(-1);
    vs.Post();
    const int id = vs.FieldByName("ID").AsInteger();
    SyncVarsWithValuesSets(vars, dm);
    return id;
  }
  QVariant Column(int id, const QString &column) {
    return project.Scalar(dm.Connection, QStringLiteral("SELECT %1 FROM Controls WHERE ID=?").arg(column),
                          {id});
  }
  // The key of a row as the lookups take it.
  TControlKey Key(int id) {
    TControlRows rows(&dm.Connection);
    rows.Load(QStringLiteral("select * from controls where id=?"), {id});
    return ControlKeyOf(rows);
  }
  // MapsT on the map with that id.
  void OnMap(int mapId) { QVERIFY(Maps().Locate(QStringLiteral("ID"), mapId)); }
  // The tab sheet and the container of a map's page on the main window.
  QWidget *Sheet(int mapId) { return screens.FindMapPage(1, mapId); }
  TRaScrollBox *Box(int mapId) { return TScreens::PageBox(Sheet(mapId)); }
  // The objects on a map's page, in the order they were built.
  QStringList Objects(int mapId) {
    QStringList names;
    if (TRaScrollBox *box = Box(mapId))
      for (QWidget *w : box->Page()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        names << w->objectName();
    return names;
  }

  // The kinds' own builders in place of the stand-ins.
  void OwnBuilders() { RegisterBuilders(screens); }
  // The object of a row on its map's page, as the lookup finds it, taken as T; nullptr when there
  // is none or it is no T.
  template <class T> T *Object(int mapId, int id) {
    return qobject_cast<T *>(screens.FindControl(Box(mapId), Key(id)));
  }

  // The stand-in of the shape builder. A row whose Caption is "throw" fails.
  QWidget *BuildShape(TConstruction &c) {
    if (c.ControlsT.FieldByName("Caption").AsString() == QLatin1String("throw"))
      throw std::runtime_error("a hibás sor");
    auto *shape = CreateControl<TBlinkShape>(c);
    // A size of its own, as a kind's default size.
    shape->SetBounds(0, 0, 64, 46);
    PlaceControl(c, shape);
    SetJumpClick(c, shape);
    SetInfoAndVar(c);
    return shape;
  }
  // The stand-in of the page control: one tab per Caption line.
  static QWidget *BuildPageControl(TConstruction &c) {
    if (c.ControlsT.FieldByName("ControlType2").AsInteger() != 2)
      return nullptr;
    auto *pc = CreateControl<QTabWidget>(c);
    for (const QString &line : c.ControlsT.FieldByName("Caption").AsString().split(QLatin1Char('\n'))) {
      auto *tab = new QWidget;
      SetTag(tab, c.ControlsT.FieldByName("ID").AsInteger());
      pc->addTab(tab, line);
    }
    PlaceControl(c, pc);
    return pc;
  }

  // IScreensHost
  QTabWidget *MapPages() override { return &mapPages; }
  bool TerkepTabShown() const override { return terkepTabShown; }
  void ResizerActivate(TRaScrollBox *) override { hostCalls << QStringLiteral("ResizerActivate"); }
  void ResizerDeactivate() override { hostCalls << QStringLiteral("ResizerDeactivate"); }
  void ResizerBringToFront() override { hostCalls << QStringLiteral("ResizerBringToFront"); }
  void ResizerClear() override { hostCalls << QStringLiteral("ResizerClear"); }
  void ResizerInsertControl(QWidget *control) override {
    hostCalls << QStringLiteral("ResizerInsertControl ") + control->objectName();
    if (throwAtInsert && Tag(control) == throwAtInsert)
      throw std::runtime_error("a kijelölő nem vette fel");
  }
  void SetSnapToGrid(bool on) override { hostCalls << QStringLiteral("SetSnapToGrid %1").arg(on); }
  bool SnapToGridBtnDown() const override { return snapButtonDown; }
  void SetMaxDim() override { hostCalls << QStringLiteral("SetMaxDim"); }
  void HH(const QString &) override {}
  // The alarm texts of the event views: what 'eventText' gives, none without it.
  std::function<QStringList(int)> eventText;
  QStringList GetEventText(int eventGroupID) override {
    return eventText ? eventText(eventGroupID) : QStringList();
  }
  // The chart objects' handlers; none unless a test gives them.
  IChartHandlers *chartHandlers = nullptr;
  IChartHandlers *ChartHandlers() override { return chartHandlers; }

  // The operator's clicks: the rights check answers 'userOk' (true without it); every host call
  // and every variable write is recorded in 'clicks' in order.
  std::function<bool(QWidget *, int)> userOk;
  QStringList clicks;
  bool plcConnected = true;
  bool UserOkForComp(QWidget *object, int rights) override {
    clicks << QStringLiteral("UserOkForComp %1").arg(rights);
    return userOk ? userOk(object, rights) : true;
  }
  void Nyugtazas() override { clicks << QStringLiteral("Nyugtazas"); }
  void ShowInfoForm(int id, const QString &title, const QString &caption, bool readOnly) override {
    clicks << QStringLiteral("ShowInfoForm %1 %2 %3 %4").arg(id).arg(title, caption).arg(int(readOnly));
  }
  void ShowGrafikon(int grafikonId) override { clicks << QStringLiteral("ShowGrafikon %1").arg(grafikonId); }
  void Recept(int operation, int receptId, const QVariant &saveReceptId) override {
    clicks << QStringLiteral("Recept %1 %2 %3").arg(operation).arg(receptId).arg(saveReceptId.toString());
  }
  bool PlcConnected(int) override { return plcConnected; }
  bool WritePLC(int plcId, int fCode, int wordNo, int bitNo, int value) override {
    clicks
        << QStringLiteral("WritePLC %1 %2 %3 %4 %5").arg(plcId).arg(fCode).arg(wordNo).arg(bitNo).arg(value);
    return true;
  }
  bool WriteRegisters(int plcId, int fCode, int wordNo, const QList<quint16> &values) override {
    QStringList words;
    for (quint16 w : values)
      words << QString::number(w);
    clicks << QStringLiteral("WriteRegisters %1 %2 %3 ").arg(plcId).arg(fCode).arg(wordNo) + words.join(',');
    return true;
  }
  // The UserEvent rows, oldest first.
  QStringList UserEvents() {
    QStringList rows;
    QSqlQuery q = dm.ConnectData.Exec(QStringLiteral("SELECT UserEvent FROM UserEvent ORDER BY ID"));
    while (q.next())
      rows << q.value(0).toString();
    return rows;
  }

  // IVarsHost
  TPlcRow PlcRow(int) override { return {}; }
  std::vector<TPlcObject> PlcObjects() override { return {}; }
  double CalcValueOf(const QString &oName, const QString &vName, const QString &s,
                     QString &unknown) override {
    return calc.CalcValueOf(oName, vName, s, unknown);
  }
  QStringList GetVarListFromExp(const QString &exp) override {
    QStringList exist, unknown, system;
    calc.GetVarListFromExp(exp, exist, unknown, system);
    return exist;
  }
  // A write as "Write Block.Name value", after the user-event rows stored by then ("rows 2").
  void WriteVarToPlc(TVar &v, double newValue) override {
    clicks << QStringLiteral("Write %1 %2 rows %3").arg(v.VarName()).arg(newValue).arg(UserEventCount());
  }
  int UserEventCount() {
    if (!dm.ConnectData.Connected())
      return -1;
    QSqlQuery q = dm.ConnectData.Exec(QStringLiteral("SELECT count(*) FROM UserEvent"));
    return q.next() ? q.value(0).toInt() : -1;
  }

  // --- Popup windows -------------------------------------------------------------------------------
  // The login offered for a popup: counted, and 'login' run for it (nobody logs in without it).
  int loginsShown = 0;
  std::function<void()> login;
  void ShowLogin() override {
    ++loginsShown;
    if (login)
      login();
  }
  int screenWidth = 1280;
  int ScreenWidth() override { return screenWidth; }
  // UserNowT holds a user of 'rights' in 'group'; LogOut leaves nobody.
  void LogIn(int rights, const QString &group = QString()) {
    TDataSet &now = *data.UserNowT();
    if (now.IsEmpty()) {
      now.Append();
    } else {
      now.First();
      now.Edit();
    }
    now.FieldByName("ID").SetAsInteger(1);
    now.FieldByName("UserNev").SetAsString(QStringLiteral("Kovács"));
    now.FieldByName("Rights").SetAsInteger(rights);
    now.FieldByName("UserGroup").SetAsString(group);
    now.Post();
  }
  void LogOut() {
    TDataSet &now = *data.UserNowT();
    if (now.IsEmpty())
      return;
    now.First();
    now.Edit();
    for (int i = 0; i < now.FieldCount(); ++i)
      now.Fields(i).Clear();
    now.Post();
  }
};

// A started rig whose handlers run, with one map and the variable "B.X" (a word at 100): the
// operator's clicks and value entries.
struct TClickRig : TScreensRig {
  int map = 0;
  TClickRig() {
    OwnBuilders();
    screens.runHandlers = true;
    map = AddMap(QStringLiteral("Egy"));
    AddVar(QStringLiteral("B"), QStringLiteral("X"));
    dm.ConnectData.Exec(QStringLiteral("DELETE FROM UserEvent"));
  }
  TVar &X() { return *vars.GetVarByName(QStringLiteral("B.X")); }
  // A row of kind 'type' with 'columns'; its object, built on the map's page.
  QWidget *Build(const QString &type, const QVariantMap &columns) {
    QVariantMap all{{"ControlType", type}, {"Width", 80}, {"Height", 30}};
    for (auto c = columns.begin(); c != columns.end(); ++c)
      all.insert(c.key(), c.value());
    const int id = AddControl(map, all);
    OnMap(map);
    screens.InsertMapControls(1, false);
    return screens.FindControl(Box(map), Key(id));
  }
  // The Write lines of 'clicks'.
  QStringList Writes() { return clicks.filter(QStringLiteral("Write")); }
};

// Closes the next message box, keeping its text. The poll ends as fixture::PollModal's does.
inline void CloseMessageBox(QString &text) {
  fixture::PollModal([&text](QWidget &w) {
    auto *box = qobject_cast<QMessageBox *>(&w);
    if (!box)
      return false;
    text = box->text();
    box->accept();
    return true;
  });
}

} // namespace tarvindo::test
