// The window of a popup map, or of one variable's trend (a trend popup): it stays on top of the
// other windows, shows the map's objects in its page container, and remembers where the operator
// put it.
#pragma once

#include "History.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QToolButton;

namespace tarvindo {

class TDataSet;
class TMemTable;
class TRaScrollBox;
class TScreens;
class TVar;

class TPopupMapForm : public QWidget {
  Q_OBJECT

 public:
  // A bare window with its page container only (the lookups and the refresh see no more of it).
  explicit TPopupMapForm(QWidget *parent = nullptr);
  // A window of the screens, made as PopupMap makes it: FormCreate has run on the MapsT row under
  // the cursor.
  explicit TPopupMapForm(TScreens &screens);
  ~TPopupMapForm() override;

  // The page container named "Box", filling the window.
  TRaScrollBox *Box;
  // Stores the place and size of a map popup (23 × 22, top right, on the page container).
  QToolButton *SavePosBtn;
  // The one Controls row of a trend popup's chart; none before AddGrafikon.
  std::unique_ptr<TMemTable> ControlsT;
  // The window itself, as the list of open popups keeps it.
  TPopupMapForm *Selfi = nullptr;
  // The window refuses to close (a map that can never be closed).
  bool NoClose = false;
  // A trend popup; MapOrVarID is then its variable's ID.
  bool Grafikon = false;
  int MapOrVarID = 0;
  // The chart of a trend popup.
  QPointer<QWidget> Chart;
  // The variable of a trend popup, as it was at the opening (the close looks it up again by ID).
  TVar *V = nullptr;
  // The map ID of a map popup, the variable ID of a trend popup.
  int Tag = 0;

  // The save button shows for a user of rights exactly 100 on a map that can be closed; a map
  // that can never be closed makes the window borderless and NoClose.
  void FormCreate();
  void FormShow();
  void FormActivate();
  void FormDeactivate() {}
  // NoClose refuses; otherwise the window leaves the list of popups, its objects leave the
  // registries, a trend popup gives back its chart link and remembers its place and interval.
  // 'allow' tells whether the window closes.
  void FormClose(bool &allow);
  // The help topic of the popup windows.
  void FormHelp();
  // Makes a fresh window the trend popup of variable 'VarID' showing 'Interval' days.
  void AddGrafikon(int VarID, double Interval);
  // Stores the window's place and inner size in the map's row, for the logged-in user of rights
  // 100 only; the button shows it was taken by growing for a moment.
  void SavePosBtnClick();

  // The font size of a trend popup's chart on a screen 'width' pixels wide.
  static int TrendFontSize(int width);

  // The wait of the save button's confirmation; SleepWithoutEvents unless replaced (tests).
  std::function<void(int ms)> SleepHook;

 protected:
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  bool event(QEvent *event) override;

 private:
  void PlaceSavePosBtn();
  // The save button in its corner and a trend popup's chart over the whole window.
  void FitContent();
  // PopupPos as a trend popup remembers itself; nullptr when the data store has none.
  TDataSet *PopupPosTable();

  QPointer<TScreens> screens_;
};

// The open popup windows in the order they were opened (PopupMapList); a closed window drops out
// of the pointers by itself.
using TPopupMapList = QList<QPointer<TPopupMapForm>>;

// The open trend popups of 'popups' with their variable's ID and chart, as the history saving
// moves them.
QList<IHistoryCharts::TPopupTrend> PopupTrends(const TPopupMapList &popups);

} // namespace tarvindo
