// The property inspector ("Tulajdonságok"): a tool window over the main window listing the columns
// of the selected objects' row as named rows, each with its editor. It shows the objects table's
// current row for one object, and the common row of MemControlsT for several; only the rows that
// mean something for every selected object's kind are shown.
#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace tarvindo {

class TDataSet;
class TDm;
class TLookupCombo;
class TRowBinder;

class TInspectorForm : public QWidget {
  Q_OBJECT

 public:
  // 'dm' gives the lookup lists; 'parent' is the main window the inspector stays above.
  TInspectorForm(TDm &dm, QWidget *parent = nullptr);
  ~TInspectorForm() override;

  // The vertical grid: a caption and an editor per row.
  QTreeWidget *Inspector;

  // The edited value of 'field' is in the current row of 'data', which is still in edit state.
  std::function<void(TDataSet &data, const QString &field)> OnValueChanged;
  // The expression builder on 'field' of 'data'; on OK it writes the field, in edit state.
  std::function<void(TDataSet &data, const QString &field, bool onlyOne)> OnEditExpression;
  // The close box was used.
  std::function<void()> OnClose;
  // F1.
  std::function<void()> OnHelp;

  // Sets the rows for the kind of the current row of 'controls': with 'first' every row is shown
  // or hidden for the kind; otherwise a row is only ever hidden, so that the rows common to all
  // selected kinds remain. The row "Alignment", the captions and the click operations' list
  // follow the kind at every call.
  void SelectInspectorItem(TDataSet &controls, bool first);
  // The editors show and edit the current row of 'data'.
  void Bind(TDataSet &data);
  // The editors let go of the data and show nothing.
  void Detach();
  // The data the editors show; nullptr while detached.
  TDataSet *Bound() const;

  // The row of 'field' and its editor; nullptr for a field without a row.
  QTreeWidgetItem *Row(const QString &field) const;
  QWidget *Editor(const QString &field) const;
  // The expression buttons and popups, by their row.
  void InspectorEditPropertiesButtonClick(const QString &field);
  void InspectorMinimumEditPropertiesInitPopup();
  void InspectorMaximumEditPropertiesInitPopup();

 protected:
  void closeEvent(QCloseEvent *e) override;
  void hideEvent(QHideEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;

 private:
  struct TRowEditor;
  void FormCreate();
  void BuildRows();
  void BindEditor(TRowEditor &row);
  void ClearEditors();
  // The edit of 'field' is applied (its row posted and its objects rebuilt) now.
  void InspectorEditValueChanged(const QString &field);
  // A text typed into 'field' waits for the end of the editing.
  void Finished(const QString &field);
  void ShowTypeName();

  TDm &dm;
  std::vector<std::unique_ptr<TRowEditor>> rows;
  QHash<QString, TRowEditor *> byField;
  QPointer<TDataSet> bound;
  std::unique_ptr<TRowBinder> binder;
  std::vector<QMetaObject::Connection> dataConnections;
  QString pendingField;
  bool applying = false;
};

} // namespace tarvindo
