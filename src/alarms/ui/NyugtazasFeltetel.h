// The acknowledgement condition of the settings (the Settings column AcknoledgeEvent) as the
// settings page edits it: a text edit with an ellipsis button. A double click on the text and the
// button open the expression builder on the column through the host.
#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QToolButton;

namespace tarvindo {

class IAlarmExpressions;
class TDataSet;

class TNyugtazasFeltetel : public QWidget {
  Q_OBJECT

 public:
  // 'settings' is the settings table (SettingsT); neither it nor 'host' is owned.
  TNyugtazasFeltetel(TDataSet &settings, IAlarmExpressions &host, QWidget *parent = nullptr);

  // The expression builder on the column, then the text it left, posted.
  void EditExpression();
  // Shows the column's text of the current settings row.
  void Refresh();

  QLineEdit *Edit() const { return edit; }
  QToolButton *Button() const { return button; }

 protected:
  bool eventFilter(QObject *watched, QEvent *e) override;

 private:
  void Typed(const QString &text);
  // Posts the settings row while it is being edited; a failure is shown and the edit undone.
  void Save();

  QPointer<TDataSet> settings;
  IAlarmExpressions &host;
  QLineEdit *edit;
  QToolButton *button;
  bool refreshing = false;
  // Text typed since the last save: leaving the edit posts it.
  bool typed = false;
};

} // namespace tarvindo
