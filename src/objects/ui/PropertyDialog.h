// The pattern every property dialog of a map object follows: a modal form over the current row of
// ControlsT, whose editors write their columns at once while the designer holds the row in edit or
// insert state; expression editors with the expression builder and the live check; "OKÉ" and
// "Mégse" (the close box counts as cancel); the close sequence with the new-variable offers; the
// placement in the ini file; help; the hint editor and the colour schema button. The dialog never
// posts the row: the designer posts it with its undo step after OK and cancels it otherwise, so a
// cancel drops every edit made in the dialog.
#pragma once

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace tarvindo {

class IExpressionCheck;
class TDataSet;
class TDm;
class TExpressionEdit;
class TFormPlacement;
class TRowBinder;
class TVars;

// What the property dialogs ask of the station; the main form implements it.
class IPropertyDialogHost {
 public:
  virtual ~IPropertyDialogHost() = default;
  // The expression builder on the text of 'fieldName' of 'dataSet': on its OK the field takes the
  // text, the dataset put into edit state first when it is in neither edit nor insert state. With
  // 'onlyOne' the builder offers a single variable and no operators or functions.
  virtual void EditFieldExpression(TDataSet &dataSet, const QString &fieldName, bool onlyOne = false) = 0;
  // What the expression editors check their text with.
  virtual IExpressionCheck &ExpressionCheck() = 0;
  // Offers the new-variable dialog for the name 'sender' (an expression editor) holds.
  virtual void UjValueBtnClick(QObject *sender) = 0;
  // The help topic of 'keyword'.
  virtual void HH(const QString &keyword) = 0;
  // The colour schema editor ("Színséma adatai"), modal over 'parent'; true when closed with OK,
  // the chosen schema then being the current row of ColorSchemaT.
  virtual bool ShowColorSchemaForm(QWidget *parent) = 0;
  // The screen position of the top left of the main window's map tab sheet.
  virtual QPoint MapTabOrigin() = 0;
  // The zoom of the map pages (1.0 = 100 %).
  virtual double Zoom() = 0;
  // Copies Width and Height of the newest Controls row of 'controlType' (and 'displayContent' when
  // not empty) into the current row of ControlsT; false when there is none.
  virtual bool GetLastSizeValues(const QString &controlType, const QString &displayContent) = 0;
  // The run-time variables.
  virtual const TVars &Vars() = 0;

  // The gauge dialog's preview
  // Evaluates 's' as the property 'vName' of the object 'oName'; an expression that does not
  // evaluate gives what the evaluator gives with its error.
  virtual double CalcValueOf(const QString &oName, const QString &vName, const QString &s) = 0;
  // The colours of the colour schema 'id' for 'value' between 'min' and 'max'.
  virtual std::array<quint32, 4> ColorArray(int id, float min, float max, float value) = 0;
};

class TPropertyDialog : public QDialog {
  Q_OBJECT

 public:
  ~TPropertyDialog() override;

  TDataSet &ControlsT;
  QPushButton *OkBtn;     // "OKÉ"
  QPushButton *CancelBtn; // "Mégse"
  // Help by keyword; the host's help unless the opener sets another.
  std::function<void(const QString &keyword)> Help;

  TRowBinder &Binder() { return *binder; }
  IPropertyDialogHost &Host() { return host; }
  const QString &HelpKeyword() const { return helpKeyword; }

  // An expression editor bound to 'field': a double click or its ellipsis opens the expression
  // builder on the column, and every change of its text checks it.
  TExpressionEdit *MakeExpressionEdit(const QString &field, QWidget *parent);
  // The expression builder on the column of 'edit'; the editors show what it wrote.
  void ExpressionBuilder(TExpressionEdit *edit);
  // Checks 'editor' and, while it fails, offers the new variable its text names.
  void ControlUjValues(QWidget *editor);
  // The hint editor on Hint (a double click on the hint memo); the memos show what it left.
  void SugoDblClick();
  // "Színséma": the colour schema editor, positioned on the row's schema; on OK the row takes the
  // schema chosen.
  void SzinsemaBtnClick();
  // A double click on 'memo' opens the hint editor.
  void WatchHintMemo(QPlainTextEdit *memo);

  // FormClose: the focus forward and back so that the edit in progress is written (on every close
  // where the dialog asks so, otherwise on OK only); on OK the refusal, the new-variable offers in
  // list order and the columns no editor writes; the placement is kept.
  void done(int result) override;

 protected:
  // 'section' of the ini file keeps the placement, with the size where 'keepSize'.
  TPropertyDialog(TDm &dm, IPropertyDialogHost &host, const QString &section, const QString &helpKeyword,
                  bool keepSize, QWidget *parent);

  // The tab widget whose active tab is kept with the placement, then the stored placement applied;
  // the dialog calls it once its widgets are built.
  void RestorePlacement(QTabWidget *pages = nullptr);
  // The row of buttons at the foot: "OKÉ" and "Mégse".
  QWidget *ButtonRow();

  // The dialog's own steps of showing, after the editors show the row.
  virtual void FormShow() {}
  // The expression editors that go through ControlUjValues on OK, in order.
  virtual QList<QWidget *> NewVariableList() { return {}; }
  // On OK: true keeps the dialog open (after telling why).
  virtual bool CloseRefused() { return false; }
  // On OK: the columns that no editor writes.
  virtual void WriteUnboundColumns() {}
  // On every close, last.
  virtual void FormClosed() {}
  // The focus moves on every close, not only on OK.
  bool focusOnEveryClose = false;

  void showEvent(QShowEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  bool event(QEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *e) override;

  TDm &dm;
  IPropertyDialogHost &host;

 private:
  TRowBinder *binder;
  QString helpKeyword;
  QString section;
  bool keepSize;
  std::unique_ptr<TFormPlacement> placement;
  QList<QObject *> hintMemos;
};

// A polygon's points text read for an editor: the points of 'text', or, when a pair's numbers are
// no integers, a message naming the text and the default points. The text itself stays as it is.
QList<QPoint> ReadPolygonPoints(const QString &text);

} // namespace tarvindo
