// The screens' rig with a designer on it, offscreen: the designer's window host over the rig's
// map pages, whose resizer calls reach the designer.
#pragma once

#include <QtTest>

#include "ScreenDesigner.h"
#include "ScreensRig.h"
#include "Undo.h"

#include <QAction>
#include <QTimer>

namespace tarvindo::test {

// The screens' rig whose resizer calls reach the designer, and the designer's window host.
struct TDesignRig : TScreensRig, IDesignerHost {
  QAction tervezoMod;
  QTimer watchdog;
  int map = 0;
  QString statusText;
  std::unique_ptr<TDesigner> designer;

  TDesignRig() {
    tervezoMod.setCheckable(true);
    designer = std::make_unique<TDesigner>(runtime, static_cast<IDesignerHost &>(*this));
    OpenUndos(dm, run);
  }
  ~TDesignRig() override { designer.reset(); }

  // A page of 'map' built in design mode and shown, the resizer on its box.
  void BuildPage() {
    run.DesignerMode = true;
    OnMap(map);
    // A zoom change has built the pages already.
    if (!Sheet(map))
      screens.InsertMapControls(1, false);
    mapPages.setCurrentWidget(Sheet(map));
    mapPages.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mapPages));
    designer->ResizerActivate(Box(map));
    QVERIFY(designer->Resizer().View());
  }
  QWidget *View() { return designer->Resizer().View(); }
  // The object of a row, and a point of it in the overlay.
  QWidget *Obj(int id) { return screens.FindControl(Box(map), Key(id)); }
  QPoint At(int id, QPoint inside = QPoint(3, 3)) {
    return View()->mapFrom(Box(map)->viewport(), Obj(id)->mapTo(Box(map)->viewport(), inside));
  }
  QList<QWidget *> Selection() {
    QList<QWidget *> out;
    for (const QPointer<QWidget> &w : designer->Resizer().Controls())
      out << w.data();
    return out;
  }
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
    QTest::mousePress(View(), Qt::LeftButton, {}, from);
    QTest::mouseMove(View(), from + (to - from) / 2);
    QTest::mouseMove(View(), to);
    QTest::mouseRelease(View(), Qt::LeftButton, keys, to);
  }
  void SendKey(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent e(type, key, modifiers);
    QCoreApplication::sendEvent(View(), &e);
  }
  int UndoRows() {
    return project.Scalar(dm.UndoConnection, QStringLiteral("SELECT COUNT(*) FROM UndoLevel")).toInt();
  }
  QString Place(int id) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(Column(id, "Xpoz").toInt())
        .arg(Column(id, "YPoz").toInt())
        .arg(Column(id, "Width").toInt())
        .arg(Column(id, "Height").toInt());
  }

  // The screens' resizer seams reach the designer.
  void ResizerActivate(TRaScrollBox *box) override {
    TScreensRig::ResizerActivate(box);
    designer->ResizerActivate(box);
  }
  void ResizerDeactivate() override {
    TScreensRig::ResizerDeactivate();
    designer->ResizerDeactivate();
  }
  void ResizerClear() override {
    TScreensRig::ResizerClear();
    designer->ResizerClear();
  }
  void ResizerInsertControl(QWidget *control) override {
    TScreensRig::ResizerInsertControl(control);
    designer->ResizerInsertControl(control);
  }

  // IDesignerHost
  bool TervezoModChecked() const override { return tervezoMod.isChecked(); }
  void SetTervezoModChecked(bool on) override { tervezoMod.setChecked(on); }
  QTimer *HandleEventTimer() override { return &watchdog; }
  TRaScrollBox *ActivePageBox() override { return Box(map); }
  int ActiveMapID() override { return map; }
  bool TerkepTabShown() const override { return terkepTabShown; }
  bool AlarmWindowShowing() override { return false; }
  void CloseAlarmWindow() override {}
  void ShowAlarmWindow() override {}
  QString ProjectFile() override { return {}; }
  bool BackupFile(const QString &, QString &) override { return false; }
  void FreeActivePageObjects() override { screens.FreeActivePageObjects(); }
  void InsertActiveMapControls() override { screens.InsertActiveMapControls(); }
  TDesignerWindowParts WindowParts() override { return {}; }
  void PlaceDesignPanel(QToolBar *) override {}
  void ErrorPanelAtBottom(bool) override {}
  void SetTerkepHelpKeyword(const QString &) override {}
  void ScreensTervezoModClick() override {}
  void MakeTrendControls() override {}
  void SetPlcErrors() override {}
  void PopupMap(int) override {}
  double Zoom() override { return screens.Zoom(); }
  double CalcValueOf(const QString &objectName, const QString &title, const QString &expression) override {
    QString unknown;
    return calc.CalcValueOf(objectName, title, expression, unknown);
  }
  TPictureSources PictureSources() override { return screens.PictureSources(); }
  TMapControls *MapControls() override { return &mapControls; }
  TScreens *Screens() override { return &screens; }
  IPropertyDialogHost *PropertyDialogHost() override { return dialogs; }
  const TVars *Vars() override { return &vars; }
  // What the property forms ask of the station; nullptr: none (no form opens).
  IPropertyDialogHost *dialogs = nullptr;
  void ShowStatusText(const QString &text) override { statusText = text; }
};

} // namespace tarvindo::test
