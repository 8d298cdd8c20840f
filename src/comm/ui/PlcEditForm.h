// The PLC editor ("Plc adatai"): edits the current row of the PLC table in place, showing only the
// settings of the row's kind of connection, and presets the register base addresses by
// manufacturer. The caller puts the row into edit or insert state and posts or cancels it.
#pragma once

#include <QDialog>
#include <QHash>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace tarvindo {

class TDataSet;
class TDm;
class TRowBinder;

// The serial ports present on the computer, by name.
class ISerialPortList {
 public:
  virtual ~ISerialPortList() = default;
  virtual QStringList SerialPortNames() const = 0;
};

// The ports the operating system lists.
class TSystemSerialPorts : public ISerialPortList {
 public:
  QStringList SerialPortNames() const override;
};

// The first IPv4 address of this computer that is not a loopback one; empty without one.
QString LocalIPv4Address();

class TPlcEditForm : public QDialog {
  Q_OBJECT

 public:
  // The pages of the kinds of connection, by page index.
  enum TPage { pgEmpty, pgSerial, pgEthernet, pgFins, pgPcom, pgPcomTcp };
  // The page of a communication type (0 to 6; any other shows the empty page).
  static TPage PageOf(int commType);

  // 'dm' gives the PLC table and the communication-type and manufacturer tables; 'ports' the
  // serial ports offered.
  TPlcEditForm(TDm &dm, const ISerialPortList &ports, QWidget *parent = nullptr);

  QLineEdit *NameEdit;      // "Plc neve"
  QComboBox *CommTypeCombo; // "Kommunikáció"
  QStackedWidget *Pages;    // no tabs: the row's kind chooses
  QPushButton *OkBtn;       // "OKÉ"
  QPushButton *CancelBtn;   // "Mégse"
  std::function<void(const QString &keyword)> Help;

  // The editor of 'field' on 'page' (nullptr when the page has none).
  QWidget *Editor(TPage page, const QString &field) const;
  // The "0x.." label beside a FINS byte.
  QLabel *HexLabel(const QString &field) const;

  // Closing with OK refuses a number outside its editor's limits, with a message.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;

 private:
  void BuildPage(TPage page, const QStringList &captions);
  QWidget *MakeEditor(QWidget *page, const QString &caption, QString &field);
  // The page of the row's kind and the FINS bytes' labels, after the editors show the row.
  void ShowKind();
  void ManufacturerChanged();
  void FillSerialPorts();

  TDataSet &plc;
  TDataSet &commTypes;
  TDataSet &manufacturers;
  const ISerialPortList &ports;
  TRowBinder *binder;
  QList<QComboBox *> serialCombos;
  QList<QLineEdit *> numberEdits;
  QHash<int, QHash<QString, QWidget *>> editors; // page -> field -> editor
  QHash<QString, QLabel *> hexLabels;
};

} // namespace tarvindo
