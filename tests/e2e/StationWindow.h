// The whole station in one window: the main form over a started SQLite project, its own PLC and
// port lists, runtime engine, screens and scan-cycle driver, with the cycle's clock stepped by
// hand. The objects of a map page are the rows a test adds before the first activation.
#pragma once

#include "ChildIndex.h"
#include "DmData.h"
#include "FormParts.h"
#include "MainForm.h"
#include "PasswordHash.h"
#include "ProgramDir.h"
#include "RaScrollBox.h"
#include "StartedProject.h"
#include "Wait.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace fixture {

using namespace tarvindo;
using namespace tarvindo::test;

struct TStationWindow {
  // The form reads the program's ini file as it is made: a folder of its own until the project's.
  QTemporaryDir formDir;
  bool formDirSet = [this] {
    SetProgramDir(formDir.path());
    return true;
  }();
  TMainForm form;
  // The form's handlers are attached before the start-up, as the program attaches them.
  TStartedProject project{[this](TDm &dm, TStartUpHooks &hooks) { form.ConnectDataModule(dm, hooks); }};
  TDm &dm = *project.dm;
  TDmData data{dm};
  QDateTime now = QDateTime::currentDateTime();

  TStationWindow() {
    form.Arguments.clear();
    form.SetData(&data);
  }
  ~TStationWindow() { form.SetData(nullptr); }

  TDataSet &T(const char *component) { return dm.DataSet(QString::fromLatin1(component)); }

  // The window shown and its first activation: the map pages built, the start page shown. The
  // main timer is stopped; the cycles are the test's own (CycleUntil).
  void Activate() {
    form.show();
    form.FormActivate();
    form.Timer1()->stop();
    form.ScanCycle()->SetClock([this] { return now; });
  }

  // The operator opens the map tab (the start page is the about tab while no start map is
  // chosen), on the first map page.
  void ShowMapTab() {
    Part<QTabWidget>(form, "Pages")->setCurrentWidget(Part<QWidget>(form, "TerkepTab"));
    Part<QTabWidget>(form, "MapPages")->setCurrentIndex(0);
  }

  // An operator's click on a map object: its handler runs once the click's event is done.
  static void Click(QWidget *object) {
    QTest::mouseClick(object, Qt::LeftButton);
    QCoreApplication::processEvents();
  }

  // A user of the project; its ID.
  int AddUser(const QString &name, const QString &password, int rights) {
    TDataSet &users = *data.UserT();
    users.Append();
    users.FieldByName("UserNev").SetAsString(name);
    users.FieldByName("PassNev").SetAsString(HashPassword(password, 1000));
    users.FieldByName("Rights").SetAsInteger(rights);
    users.FieldByName("AccessDenied").SetAsBoolean(false);
    users.Post();
    return users.FieldByName("ID").AsInteger();
  }

  // A Modbus TCP PLC on 127.0.0.1 at 'port'; its ID.
  int AddTcpPlc(const QString &name, quint16 port) {
    TDataSet &plc = T("PlcT");
    plc.Append();
    plc.FieldByName("Name").SetAsString(name);
    plc.FieldByName("CommTypeI").SetAsInteger(3);
    plc.FieldByName("IP").SetAsString(QStringLiteral("127.0.0.1"));
    plc.FieldByName("Port").SetAsString(QString::number(port));
    plc.FieldByName("TimeOut").SetAsInteger(60000);
    plc.Post();
    return plc.FieldByName("ID").AsInteger();
  }

  // A word variable "B.<name>" of 'plcId' at holding register 'wordNo'; its ID.
  int AddWord(int plcId, const QString &name, int wordNo) {
    TDataSet &vs = T("ValuesSetsT");
    vs.Append();
    vs.FieldByName("PlcID").SetAsInteger(plcId);
    vs.FieldByName("Block").SetAsString(QStringLiteral("B"));
    vs.FieldByName("ValueName").SetAsString(name);
    vs.FieldByName("TypeI").SetAsInteger(2);
    vs.FieldByName("FCode").SetAsInteger(3);
    vs.FieldByName("WordNo").SetAsInteger(wordNo);
    vs.FieldByName("Scale").SetAsFloat(1);
    vs.FieldByName("SaveFlag").SetAsInteger(-1);
    vs.Post();
    return vs.FieldByName("ID").AsInteger();
  }

  // The map a new project starts with.
  int FirstMap() { return project.Scalar(dm.Connection, QStringLiteral("SELECT min(ID) FROM Maps")).toInt(); }

  // A row of Controls on 'mapId' with 'columns' over an 80 × 30 object at 10, 20; its ID.
  int AddControl(int mapId, const QVariantMap &columns) {
    QVariantMap all{{"MapID", mapId}, {"Xpoz", 10},   {"YPoz", 20},
                    {"Width", 80},    {"Height", 30}, {"Zorder", 0}};
    for (auto c = columns.begin(); c != columns.end(); ++c)
      all.insert(c.key(), c.value());
    return project.InsertControl(all);
  }

  // The object of a Controls row on the page shown, taken as T; nullptr when there is none.
  template <class T> T *Object(int id) {
    QWidget *sheet = Part<QTabWidget>(form, "MapPages")->currentWidget();
    TRaScrollBox *box = sheet ? TScreens::PageBox(sheet) : nullptr;
    if (!box)
      return nullptr;
    for (T *w : box->Page()->findChildren<T *>())
      if (Tag(w) == id)
        return w;
    return nullptr;
  }

  // Scan cycles, each a scan period after the last, until 'done' holds (the ports' replies are
  // waited for); false when it does not within 'cycles' of them.
  bool CycleUntil(const std::function<bool()> &done, int cycles = 20) {
    for (int i = 0; i < cycles; ++i) {
      now = now.addMSecs(form.Run().ScanPeriod);
      form.Timer1Timer();
      if (WaitUntil(done, 250))
        return true;
    }
    return false;
  }

  // 'n' scan cycles, each given the time its ports' replies take.
  void Cycles(int n) {
    CycleUntil([] { return false; }, n);
  }

  // The UserEvent rows, oldest first.
  QStringList UserEvents() {
    return project.Texts(dm.ConnectData, QStringLiteral("SELECT UserEvent FROM UserEvent ORDER BY ID"));
  }
};

} // namespace fixture
