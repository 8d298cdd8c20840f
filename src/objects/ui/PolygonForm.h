// The polygon point editor ("Polygon"): a window that the shape dialog shows over the map while the
// polygon kind is chosen, where the corners of the polygon are markers moved with the mouse and the
// arrow keys. Its "Rendben" hands the points to the shape dialog's point table and the size to the
// row; the dialog writes Files on its own OK. "Átlátszó" cuts the window down to the polygon and the
// markers, so the map shows around them.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QPoint>

#include <functional>

class QLabel;
class QMenu;
class QToolButton;

namespace tarvindo {

class IPropertyDialogHost;
class TBlinkShape;
class TDataSet;
class TShapeForm;

class TPolygonForm : public QMainWindow {
  Q_OBJECT

 public:
  // FormCreate. 'controlsT': the row being edited; 'parent': the shape dialog (the editor is used
  // while that dialog is modal, so it is its window's child).
  TPolygonForm(IPropertyDialogHost &host, TDataSet &controlsT, QWidget *parent);
  ~TPolygonForm() override;

  // The first activation is still to come.
  bool FirstStart = true;
  // The drawn polygon, or none.
  TBlinkShape *Polygon = nullptr;
  // The shape dialog that shows this editor.
  TShapeForm *ShapeForm = nullptr;
  // The points in Box pixels at the current zoom; point i is drawn at its marker's centre, the
  // marker's top left being the point.
  QList<QPoint> EditorPoints;

  QWidget *Box;                // the panel of the polygon and the markers
  QToolButton *ToolButton1;    // "Rendben"
  QToolButton *ToolButton2;    // "Mégse"
  QToolButton *ToolButton3;    // "Új pont", with the regular polygons in its menu
  QToolButton *ToolButton4;    // "Törlés"
  QToolButton *TransparentBtn; // "Átlátszó"
  QMenu *PolygonMenu;
  QList<QLabel *> StatusPanels; // three
  std::function<void(const QString &keyword)> Help;

  // Loads the points of the row's Files, spread over the row's Width and Height and zoomed, and
  // places them (every showing, resize and "Mégse").
  void LoadPolygon();
  // Builds the polygon and the markers of EditorPoints.
  void PlacePoints();
  void ToolButton1Click();
  void ToolButton2Click();
  void ToolButton3Click();
  void ToolButton4Click();
  void TransparentBtnClick();
  // A regular polygon of 'corners' corners (2 to 9), standing on its first corner at the top.
  void Hromszg1Click(int corners);

  // The markers, by their Tag (1 to n).
  QList<TBlinkShape *> Markers() const;
  QList<TBlinkShape *> Selection() const { return selection; }
  // Selects 'markers' alone (only markers are taken).
  void Select(const QList<TBlinkShape *> &markers);
  // The markers move and settle: the selection moves by (dx, dy), a step down cut so that no top
  // passes the bottom of Box; then every marker is kept in Box and its point follows.
  void ResizerMoveSelection(int dx, int dy);
  void ResizerAfterMoveSelection();
  // The pointer at 'at' in Box: the status bar tells the place.
  void ResizerMouseMove(const QPoint &at);
  // The markers take the mouse and the keys.
  bool ResizerActive() const { return resizerActive; }

 protected:
  void showEvent(QShowEvent *e) override;     // FormShow
  void changeEvent(QEvent *e) override;       // FormActivate
  void resizeEvent(QResizeEvent *e) override; // FormResize
  void hideEvent(QHideEvent *e) override;     // FormClose: hidden, the placement kept
  void keyPressEvent(QKeyEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *e) override;

 private:
  // Frees the polygon and the markers and stops taking the mouse.
  void ClearDisplay();
  // The polygon takes EditorPoints shifted to the markers' centres.
  void ShowPoints();
  TBlinkShape *AddMarker(const QPoint &at, int tag);
  void MarkSelection();
  // Only the polygon and the markers of Box belong to the window while "Átlátszó" is down.
  void UpdateMask();
  double ZoomFactor() const;

  IPropertyDialogHost &host;
  TDataSet &controlsT;
  QList<TBlinkShape *> selection;
  bool resizerActive = false;
  bool loading = false;
  bool dragging = false;
  QPoint dragFrom;
};

} // namespace tarvindo
