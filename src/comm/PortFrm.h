// The port object: one per serial line or TCP target. It owns the protocol clients, the settings
// rows of the PLCs it serves and the operation rows it runs one after another each scan, and
// keeps the state the scan driver reads. Its window lives in the shell and shows these tables.
#pragma once

#include "CommContext.h"
#include "MemTable.h"
#include "PortState.h"
#include "raFinsTCPClient.h"
#include "raModbusTCPClient.h"
#include "raPComTCP.h"
#include "raPcom.h"

#include <QAbstractSocket>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace tarvindo {

class TPlcForm;
class TPlcLists;

class TPortForm : public QObject, public TScanPort {
  Q_OBJECT

 public:
  TPortForm(TCommContext &context, TPlcLists &lists, QObject *parent = nullptr);
  ~TPortForm() override;

  // The clients, one per communication type; CommTypeI of the current PLC row selects one.
  TraModBusTCPClient TCP_PLC; // 3
  TraFinsTCPClient Fins_TCP;  // 4
  TraPCom PCOM_PLC;           // 5
  TraPComTCP PCom_Tcp;        // 6

  // The operation rows and the settings rows of the PLCs served, in PLC-list order.
  TMemTable PlcT;
  TMemTable DmPlcT;
  // Connection messages of this port, and the socket state text ("Connected", "Closed", ...).
  QStringList Memo1;
  QString Panel1;
  // The response time-out of the operation under way; 50 ms until a request arms it.
  QTimer Timer;
  // When the current scan began and the last one ended.
  QDateTime StartTime;
  QDateTime DoneTime;

  TPortState State() const override { return state; }
  void SetState(TPortState value);

  // Appends the PLC's settings row and all its operation rows.
  void AddPlc(TPlcForm &plc);
  // Whether a settings row has that PLC id (the current row stays).
  bool HasPlc(int plcId);
  // The communication type of the current settings row; -1 without one.
  int CommTypeI();

  // --- Connection --------------------------------------------------------------------------------
  // Whether the client of the current row's type is connected; the simulator always is.
  bool Connected();
  // Configures and opens the client of the current row's type. A Modbus or PCOM TCP connect
  // enters plc_Connecting and ends in plc_Done when the socket connects, or in plc_NoConnection
  // when the address is wrong, the peer refuses or nothing answers within ConnectTimeOutMs. A
  // FINS connect waits FinsConnectWaitMs for the socket, then asks for the node addresses and
  // enters plc_WaitForNode. A serial port is open at once or not at all. A port without
  // connection tries again at most every ReconnectIntervalMs, and each such episode is reported
  // once.
  void Connect();
  // True when 'text' is not a dotted IPv4 address of four decimal numbers up to 255, the first
  // without a leading zero, the others with one only when they are 0.
  static bool IsWrongIP(const QString &text);
  int ConnectTimeOutMs = 3000;
  int ReconnectIntervalMs = 5000;
  int FinsConnectWaitMs = 500;
  // The clock of the reconnect pause and of the memo's time stamps; the system clock unless set.
  void SetClock(std::function<QDateTime()> clock);
  // The connect time-out: a connect still not done is abandoned.
  void ConnectTimerTimer();
  // Ends a connect attempt without connection: plc_NoConnection, a memo line, and the first
  // failure of an episode on the error channel. The serial and the other socket clients call it
  // when they cannot open.
  void ConnectFailed(const QString &reason);

  // Connection handlers of the socket clients (Modbus TCP and PCOM TCP; errors of FINS too).
  void TCP_PLCChangeState(QAbstractSocket::SocketState newState);
  void TCP_PLCError(QAbstractSocket::SocketError error);
  void Fins_TCPChangeState(QAbstractSocket::SocketState newState);
  // The node exchange's answer: the PLC's node number and the one given to this station.
  void Fins_TCPGetNode(QObject *sender, quint8 adna, quint8 asa1);

  // --- Scan (the scan, its replies and the writes) ---------------------------------------------
  void StartScan() override;
  bool ReadRegisters(int plcId, int fCode, int regNo, int blocks);
  bool WriteCoil(int plcId, quint16 fCode, quint16 regNo, quint16 value);
  bool WriteRegister(int plcId, quint16 fCode, quint16 regNo, quint16 value);
  bool WriteRegisters(int plcId, quint16 fCode, quint16 regNo, const QList<quint16> &value);
  void TimerTimer();
  // WM_NextBlock: 'lParam' must be this port's handle.
  void wmNextBlock(qintptr wParam, qintptr lParam);

  void AddMemoLine(const QString &line);

 signals:
  void MemoChanged();
  void Panel1Changed();
  void StateChanged();

 protected:
  void customEvent(QEvent *e) override;

 private:
  // Binds the events of every client to the port's handlers.
  void BindClients();
  void SetPanel1(const QString &text);
  // The socket of the current row's client; nullptr for a serial or simulated PLC.
  QTcpSocket *CurrentSocket();
  // Address, port and base register of the current row into a socket client; false, and no
  // connection, when the address is wrong.
  template <class Client> bool TakeSocketSettings(Client &client);
  // Types 3 and 6: closes the client, checks the address and starts connecting.
  template <class Client> void ConnectSocket(Client &client);
  void ConnectFins();
  void ConnectPcomSerial();
  // Name and connection text of the current row, for messages.
  QString PlcText();
  // The PLC object of the current settings row, for its memo.
  TPlcForm *CurrentPlcForm();
  QDateTime Now() const;

  TCommContext &context;
  TPlcLists &lists;
  TPortState state = plc_Done;
  std::function<QDateTime()> clock;
  QTimer connectTimer;
  QDateTime lastConnectAttempt;
  bool connectFailureReported = false;
};

} // namespace tarvindo
