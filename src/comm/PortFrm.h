// The port object: one per serial line or TCP target. It owns the protocol client, the settings
// rows of the PLCs it serves and the operation rows it runs one after another each scan, and
// keeps the state the scan driver reads. Its window lives in the shell and shows these tables.
#pragma once

#include "CommContext.h"
#include "MemTable.h"
#include "PortState.h"
#include "PortTables.h"
#include "raFinsTCPClient.h"
#include "raModbusRTUClient.h"
#include "raModbusRTUxTCPClient.h"
#include "raModbusTCPClient.h"
#include "raPComTCP.h"
#include "raPcom.h"

#include <QAbstractSocket>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace tarvindo {

class TPlcForm;
class TPlcLists;

class TPortForm : public QObject, public TScanPort {
  Q_OBJECT

 public:
  TPortForm(TCommContext &context, TPlcLists &lists, QObject *parent = nullptr);
  ~TPortForm() override;

  // The client of the port's communication type (all its PLCs share one), made when the first
  // PLC is added; nullptr for simulated PLCs and for a type without a client.
  TraPlcClient *Client() const { return client.get(); }
  // The client as its protocol's class; nullptr when it is another one.
  template <class C> C *ClientAs() const { return dynamic_cast<C *>(client.get()); }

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
  // Configures and opens the client of the current row's type; nothing here waits. A Modbus or
  // PCOM TCP connect enters plc_Connecting and ends in plc_Done when the socket connects, or in
  // plc_NoConnection when the address or port is wrong, the peer refuses or nothing answers
  // within ConnectTimeOutMs. A FINS connect enters plc_Connecting too; once the socket connects
  // it asks for the node addresses and enters plc_WaitForNode, and the answer ends in plc_Done;
  // a socket not connected within FinsConnectWaitMs, or a node request not answered within as
  // long again, ends in plc_NoConnection with the socket closed. A serial port is
  // open at once or not at all. A port without connection tries again at most every
  // ReconnectIntervalMs, and each such episode is reported once.
  void Connect();
  // True when 'text' is not a dotted IPv4 address of four decimal numbers up to 255, the first
  // without a leading zero, the others with one only when they are 0.
  static bool IsWrongIP(const QString &text);
  // True when 'text' is not a TCP port number, 1 to 65535 in decimal digits.
  static bool IsWrongPort(const QString &text);
  // On a line whose replies name no request (Modbus RTU, serial or over TCP, and PCOM on a serial
  // line) a row that timed out is followed by a wait for the line to fall quiet, so that its late
  // reply is dropped and not taken for the next row's: this many ms, or, when 0, the client's
  // QuietTimeOuts times the time the row waited (its time-out). A reply later than that is taken
  // for the next row's.
  int LineQuietMs = 0;
  // The ini section whose entries, keyed by the line (the serial port, or the address of an RTU
  // over TCP line), set LineQuietMs.
  static constexpr const char *LineQuietSection = "LineQuiet";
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

  // Connection handlers of the socket clients (Modbus TCP and PCOM TCP; errors of FINS and RTU
  // over TCP too), and of the serial Modbus client, whose open state the panel shows.
  void TCP_PLCChangeState(QAbstractSocket::SocketState newState);
  void RTUxPLCChangeState(QAbstractSocket::SocketState newState);
  void RTU_PLCAfterOpen();
  void RTU_PLCAfterClose();
  void TCP_PLCError(QAbstractSocket::SocketError error);
  void Fins_TCPChangeState(QAbstractSocket::SocketState newState);
  // The node exchange's answer: the PLC's node number and the one given to this station.
  void Fins_TCPGetNode(QObject *sender, quint8 adna, quint8 asa1);

  // --- Scan (PortScan.cpp) -----------------------------------------------------------------------
  // One scan of the operation rows, one request at a time: online it connects when needed, drops
  // the confirmed writes and starts the first row; a simulator scan ends at once. A FINS port
  // waiting for its node answer only drops the confirmed writes: it sends nothing and stays
  // waiting.
  void StartScan() override;
  // Sends the request of the current operation row and arms the time-out with the TimeOut of the
  // row's PLC; 'plcForm' is that PLC's object (may be null).
  void StartOperation(TPlcForm *plcForm);
  // Sends one read of 'blocks' words from 'regNo' of the address space 'fCode'. Nothing is sent
  // without a connection, nor for words past the space (the client's base register added), which
  // are reported once. Online always false: the reply comes as an event. Not online the
  // simulated values of those registers go into the PLC object's images at once (true).
  bool ReadRegisters(int plcId, int fCode, int regNo, int blocks);
  // The response time-out of the request under way.
  void TimerTimer();
  // The timer fired: the time-out of the request under way, or, when that request has not been
  // out for its time-out yet, the timer is set for the rest of it.
  void TimerFired();
  // The upload steps of an online scan, for every PLC of the port: the clock step, then the
  // alarm-word step; each may put a row at the head of the operation rows.
  void UploadSteps();
  // WM_NextBlock: 'lParam' must be this port's handle; 'wParam' is 1 after a failure.
  void wmNextBlock(qintptr wParam, qintptr lParam);
  // The step to the next row: the end of the PLC whose rows are over, then the next row's request,
  // or the end of the scan (plc_Done, WM_ScanDone).
  void NextBlock();

  // Reply handlers of the clients. Each answers the request under way, whatever row is current:
  // it stores the image and the result text of that request's row, counts the reply and moves the
  // scan on, the next request leaving from the reply's own event. What arrives when no request is
  // under way (after its time-out) belongs to no row, is dropped and moves nothing.
  void TCP_PLCReadCoils(QObject *sender, const QList<quint16> &buffer, int count);
  void TCP_PLCReadInputBits(QObject *sender, const QList<quint16> &buffer, int count);
  void TCP_PLCReadHoldingRegisters(QObject *sender, const QList<quint16> &buffer, int count);
  void TCP_PLCReadInputRegisters(QObject *sender, const QList<quint16> &buffer, int count);
  void TCP_PLCWriteResult(QObject *sender, const QList<quint16> &buffer, int count);
  void TCP_PLCResponseError(quint8 functionCode, quint8 errorCode, const QByteArray &responseBuffer);
  void RTU_PLCResponseError(quint8 functionCode, quint8 errorCode, const QByteArray &responseBuffer);
  void TCP_PLCResponseMismatch(quint8 requestFunctionCode, quint8 responseFunctionCode,
                               const QByteArray &responseBuffer);
  void RTU_PLCResponseMismatch(quint8 requestFunctionCode, quint8 responseFunctionCode,
                               const QByteArray &responseBuffer);
  // A FINS end code other than 0 shows its text from the end-code table; a reply the client could
  // not take (fnsMalformedReply) a text of its own.
  void Fins_TCPResponseError(quint16 commandCode, quint16 responseCode, const QByteArray &responseBuffer);
  // A FINS reply to another command.
  void Fins_TCPResponseMismatch(quint16 requestCommandCode, quint16 responseCommandCode,
                                const QByteArray &responseBuffer);
  // The texts of an exception code as the TCP and the serial handlers word them.
  static QString TcpErrorCodeText(int errorCode);
  static QString RtuErrorCodeText(int errorCode);
  // Replies that came when no request was under way.
  int DroppedReplies() const { return droppedReplies; }

  // --- Writes (PortWrite.cpp) ----------------------------------------------------------------------
  // Queue a write as a "write" row, sent by the next scan before the reads. Writes keep the order
  // they were asked in. A write to an address that already waits with as many words takes the
  // waiting row's place with its new value, so a PLC off line gathers one row per address; one
  // whose request is under way is not changed. False when the port is closing, and for an
  // address outside the space of 'fCode', which is reported once. Not online the simulator takes
  // the write: the words go into the PLC object's images and every simulated variable that reads
  // them takes its new value; a single write that no variable reads is reported (false).
  bool WriteCoil(int plcId, int fCode, int regNo, quint16 value);
  bool WriteRegister(int plcId, int fCode, int regNo, quint16 value);
  // Consecutive registers from 'regNo', every word taken once the whole range fits; a row carries
  // at most MaxWriteRegisters of them (one request), so longer writes become consecutive rows.
  bool WriteRegisters(int plcId, int fCode, int regNo, const QList<quint16> &value);
  // A "write" row that timed out or was refused this many times more is given up and reported.
  static constexpr int MaxRefusedWrites = 20;
  // The senders of the "write", clock and alarm-word rows. Without a connection nothing is sent,
  // nor to addresses past the space (the client's base register added), which are reported once.
  void WritePlcRegisters(int plcId, int fCode, int regNo, const QList<quint16> &values);
  // 'values' holds the coil values as bits, coil i at bit i % 16 of word i / 16.
  void WritePlcCoils(int plcId, int fCode, int regNo, int count, const QList<quint16> &values);
  void WritePlcRegister(int plcId, int fCode, int regNo, int value);
  void WritePlcCoil(int plcId, int fCode, int regNo, int value);

  // Adds a line to Memo1, which keeps the last MaxMemoLines.
  void AddMemoLine(const QString &line);

 signals:
  // A line was added to Memo1.
  void MemoLineAdded(const QString &line);
  void Panel1Changed();
  void StateChanged();

 protected:
  void customEvent(QEvent *e) override;

 private:
  // The request under way: its row (by RowOrder) and what it asked. Replies and the time-out act
  // on this row, never on the current one, which a write queued meanwhile may have moved.
  struct TRequest {
    bool Active = false;
    int Row = -1;
    int PlcId = -1;
    int FCode = 0;
    int BaseAddr = 0;
    int WordCount = 0;
    QString Operation;
    // The alarm word a "writebell" row sent; it counts as sent when the PLC confirms it.
    quint16 Word = 0;
  };

  // Binds the events of the client to the port's handlers.
  void BindClient();
  void SetPanel1(const QString &text);
  // The socket of the current row's client; nullptr for a serial or simulated PLC.
  QTcpSocket *CurrentSocket();
  // Whether that socket is looking the address up or connecting.
  bool SocketConnecting();
  // The PLC answered (a reply, an error reply, the node answer): the connection it came on is
  // good, so a later loss is tried again at once and a connect made in the scan is proven.
  void PeerAnswered();
  // Ends the row under way with "nincs kapcsolat!": nothing can be sent, or no reply can come.
  void EndRowWithoutConnection();
  // Address, port and base register of the current row into a socket client; false, and no
  // connection, when the address is wrong.
  template <class C> bool TakeSocketSettings(C &tcp);
  // Types 2, 3 and 6: closes the client, checks the address and starts connecting.
  template <class C> void ConnectSocket(C &tcp);
  // What a socket's new state means for a connect under way.
  void FollowSocketState(QAbstractSocket::SocketState newState);
  // Type 4: closes the client, takes the row's address and routing and starts connecting; the
  // socket's state change goes on with the node exchange.
  void ConnectFins();
  // Whether a request of the current row can be handed to its client: connected, or, inside a
  // scan, a TCP connection given up by its client (a resync, the peer's close) is being made
  // again at once, and the request goes out on it (a FINS client exchanges the nodes on it
  // first). Not after such a connect failed in this scan, or the connection it made was lost
  // before the PLC answered: the connection is known to be lost.
  bool CanSend();
  // Types 1 and 5: 'open' sets the line up from the current row and opens it; a serial port is
  // open at once or not at all.
  void ConnectSerial(TraPlcClient &line,
                     const std::function<bool(const TSerialSettings &, QStringList &)> &open);
  // Name and connection text of the current row, for messages.
  QString PlcText();
  // The PLC object of the current settings row, for its memo.
  TPlcForm *CurrentPlcForm();
  QDateTime Now() const;

  // The client of the current row's communication type; nullptr for a type without one here.
  TraPlcClient *ScanClient();
  // Makes the settings row of 'plcId' current; false when the port has none.
  bool LocatePlc(int plcId);
  // Sets the client's slave address or unit id from the current settings row.
  void SetClientAddress();
  // The PLC object of 'plcId'; null when the lists have none.
  TPlcForm *PlcFormOf(int plcId);
  // ReadRegisters; 'checkAddresses' false where the caller has made sure the words lie within the
  // space.
  bool SendRead(int plcId, int fCode, int regNo, int blocks, bool checkAddresses);
  // The response time-out of 'plcId' in ms.
  int TimeOutOf(int plcId);
  // Ends the request under way and hands it over; false when none was under way.
  bool TakeRequest(TRequest &request);
  // Makes the operation row with that RowOrder current.
  bool LocateRow(int rowOrder);
  // Whether 'rows' stands on a row that nothing is editing.
  static bool IsCurrentRow(const TDataSet &rows);
  // Makes the row of the request's address current among the PLC object's rows.
  static bool LocatePlcRow(TDataSet &rows, const TPlcRowFields &fields, const TRequest &r);
  // Writes 'text' into the request's row and into the PLC object's row of the same address; a
  // read row tells the PLC object whether its block holds values of a 'good' reply.
  void StoreResult(const TRequest &r, TPlcForm *plc, const QString &text, bool good);
  // The result text into the current row of 'rows', unless the row shows it. 'seen' (may be null)
  // holds the row's result columns as they were when it last showed the same text: columns that
  // are still those very strings show it without a comparison; it is brought up to date.
  static void PutResultText(TDataSet &rows, const std::array<TField *, 3> &columns, const QString &text,
                            std::optional<std::array<QString, 3>> *seen);
  // The text of a good read reply of 'words' (and 'count' words or bits): the one made for the
  // row's last good reply when it read the same, else 'make'().
  template <class Make> QString ReadResultText(int row, std::span<const quint16> words, int count, Make make);
  // Counts a good reply, or a failure once a good reply has been counted.
  static void CountReply(TPlcForm *plc, bool good);
  // Arms the time-out of the request just sent, 'ms' from now.
  void ArmTimeOut(int ms);
  // Posts WM_NextBlock while scanning.
  void PostNextBlock(int failed);
  // A reply ended the request under way: the next row starts now, or by WM_NextBlock where it
  // cannot start from inside the reply's event.
  void NextBlockAfterReply(int failed);
  // The frame of every reply handler around 'body', which returns the result text and whether
  // the reply was good; an exception is reported with 'prefix' and the scan goes on.
  template <class Body> void HandleReply(const QString &prefix, Body body);
  // A failure text for the request under way (error replies, mismatches).
  void FailRequest(const QString &prefix, const QString &text, bool countReplies);
  void RegisterReply(const QList<quint16> &buffer, int count, bool input, const QString &prefix);
  void BitReply(const QList<quint16> &buffer, int count, bool input, const QString &prefix);
  // Why 'count' addresses of 'fCode' from 'first' cannot be asked of the current row's client,
  // its base register added; empty when they can. 'words': a read row's words, which in a bit
  // space hold 16 coils each. A code that names no space is taken as holding registers (the
  // alarm word's row has none).
  QString AddressRefusal(int fCode, qint64 first, qint64 count, bool words);
  // Ends the request under way at once with the failure text "Hibás cím: " and 'why', reported
  // once with the PLC's name; a write, clock or alarm-word row is given up.
  void RefuseRequest(const QString &why);
  // Reports a refused read of the request under way once, with the PLC and the words, while the
  // PLC refuses it: 'reason' is the PLC's error text.
  void ReportRefusedRead(const QString &reason);
  // Gives a "write" row up: it is removed with the next scan; reported with the PLC's name.
  void GiveUpWrite(int row, const QString &why);
  // Reports 'text' once for 'key' until ForgetReport(key).
  void ReportOnce(const QString &key, const QString &text);
  void ForgetReport(const QString &key) { reported.remove(key); }
  // The name of the PLC of 'plcId' for a report.
  QString PlcName(int plcId);
  // The end of a PLC's rows in this scan: its status text, and its time-out counter reset when no
  // row failed.
  void FinishPlc(int plcId);
  // No connection at the start of a scan: the first rows and the status panels say so, and the
  // port is without connection.
  void ShowNoConnection();
  // The rows for a scan that read nothing; with 'panels' the status panels too. A scan that only
  // began a connect (or waits for the FINS node answer) marks the rows alone and keeps the
  // port's state: the panels say what the connect comes to.
  void MarkNoConnection(bool panels);
  // Deletes the "write-ok" rows; the current row is then undefined.
  void DropConfirmedWrites();
  // Sends the words of the current "write" row.
  void SendWriteRow();
  // A RowOrder for a new write row: after every write queued before, before every read.
  int NextWriteOrder() { return nextWriteOrder++; }
  // Whether writes are queued (online); the simulator takes them otherwise.
  bool WritesOnline();
  // Queues a write, in place of a waiting one to the same address with as many words.
  void QueueWrite(int plcId, int fCode, int regNo, const QString &text, bool showValues);
  // Whether 'count' addresses of 'fCode' from 'regNo' may be queued; else reported once.
  bool WriteFits(int plcId, int fCode, qint64 regNo, qint64 count);
  // The same for WriteCoil and WriteRegister: false when closing or not online, and a failure
  // reported with 'prefix'.
  bool QueueSingleWrite(const QString &prefix, int plcId, int fCode, int regNo, const QString &text);
  // Appends one "write" row.
  void AppendWriteRow(int plcId, int fCode, int regNo, const QString &valuesText, bool showValues);
  // Whether 'count' addresses of 'fCode' from 'regNo' can go to the current client; else
  // reported once.
  bool SendFits(int plcId, int fCode, int regNo, qint64 count);
  // Sends the alarm word of the row under way, when its register fits.
  void SendBellRow(TRequest &r);

  // --- Simulator (PortSimulator.cpp) ---------------------------------------------------------------
  // Simulated words of one variable as a read row's text shows them.
  struct TSimWords {
    int Space = 0;
    int Address = 0;
    QString Text;
  };
  // One scan of simulated PLCs: the simulator table's values into the images, each read row's
  // text, no communication error; it ends at once.
  void SimulatorScan();
  // The simulated values of 'plcId' into its images, where the decoding reads each variable; a
  // value that does not convert leaves 0 in its first register.
  std::vector<TSimWords> ApplySimulator(TPlcForm &plc, int plcId);
  // The layout of a simulator row's variable: as the run-time variable has it, else the row's own.
  TRawLayout SimulatorLayout(TDataSet &row);
  bool SimulatorRead(int plcId, int fCode, int regNo, int blocks);
  // Not-online writes; 'values' holds the one coil value for a coil (its number in 'regNo').
  bool SimulatorWrite(int plcId, int fCode, int regNo, const QList<quint16> &values, bool coil);
  // The write into the images and the simulator rows that read it; how many rows took it.
  int SimulatorTakeWrite(TPlcForm &plc, int plcId, int fCode, int regNo, const QList<quint16> &values,
                         bool coil);
  // A simulator row copied from the variable at that place (any bit with 'bitNo' -1), made current;
  // false when there is no such variable.
  bool AppendSimulatorRow(int plcId, int fCode, int wordNo, int bitNo);

  // --- Clock and alarm-word uploads (PortClock.cpp) -------------------------------------------------
  void ClockStep(TPlcForm &plc, int plcId, int clockRegister);
  void BellStep(TPlcForm &plc, int plcId, int bellRegister);
  // Whether a row of 'operation' waits, of 'plcId' or, with -1, of any PLC.
  bool HasRow(const QString &operation, int plcId);
  // A row before every other, also before those put at the head earlier.
  void InsertHeadRow(const QString &operation, int plcId, const QVariant &fCode, int baseAddr);
  // Sends the clock block of the request's PLC, built now.
  void SendClockRow(const TRequest &r);

  // The columns of the operation and settings rows that every request reads, found once: the
  // tables keep their columns for the port's life.
  struct TScanFields {
    TField &RowOrder;
    TField &PlcId;
    TField &Operation;
    TField &FCode;
    TField &BaseAddr;
    TField &WordCount;
    TField &Id;
    TField &CommType;
    TField &Address;
    TField &TimeOut;
    std::array<TField *, 3> Values;
  };
  TScanFields fields;
  std::unique_ptr<TraPlcClient> client;
  // Changes to PlcT as its views are told of them.
  TRowChanges plcTChanges{PlcT};
  TCommContext &context;
  TPlcLists &lists;
  TPortState state = plc_Done;
  std::function<QDateTime()> clock;
  QTimer connectTimer;
  QDateTime lastConnectAttempt;
  bool connectFailureReported = false;
  // A connection made again inside the scan is under way; one such connect failed in this scan,
  // and the rows after it are not sent.
  bool scanReconnect = false;
  bool scanReconnectFailed = false;
  // A connection was made again in this scan and the PLC has not answered on it yet.
  bool scanReconnected = false;
  // The PLC whose row's late reply the line's quiet wait is for.
  int quietPlcId = -1;
  // A late reply was dropped while the line fell quiet: reported with the PLC's name.
  void ReportLateReply();
  TRequest request;
  // What a read row showed last: the words and count of its last good reply and the text made of
  // them, and the text the row was last given with the result columns of the port's row and of
  // the PLC object's row as they held it. A reply that reads as the last one did needs no new
  // text, and a row whose columns still are the very strings seen needs no comparison: most
  // blocks read the same scan after scan.
  struct TShownResult {
    QList<quint16> Words;
    int Count = -1;
    QString WordsText;
    QString Text;
    std::optional<std::array<QString, 3>> PortColumns;
    std::optional<std::array<QString, 3>> PlcColumns;
    // The changes counted of the port's rows and of the PLC object's rows when the columns were
    // seen: while nothing has changed since, the rows still show the text.
    quint64 PortChanges = 0;
    const TDataSet *PlcRows = nullptr;
    quint64 PlcChanges = 0;
  };
  // By the RowOrder of read rows, counted from ReadOrderBase.
  std::vector<TShownResult> shownResults;
  // What the read row of 'rowOrder' showed; null for a row that is not one of the port's reads.
  TShownResult *ShownResultOf(int rowOrder);
  // A row is being started or the scan moved on: a row that ends meanwhile moves the scan on by
  // WM_NextBlock.
  bool stepping = false;
  // When the request under way was sent and its time-out, and when the timer is due, in ms of
  // the port's own clock.
  QElapsedTimer portClock;
  qint64 requestSentMs = 0;
  int requestTimeOutMs = 0;
  qint64 timerDueMs = 0;
  // What the rows of each PLC object showed at the PLC's last end: its first failure text (empty
  // when none), and the changes counted of its rows then.
  struct TPlcEnd {
    const TDataSet *Rows = nullptr;
    bool Seen = false;
    quint64 Changes = 0;
    QString Failure;
  };
  std::vector<TPlcEnd> plcEnds;
  // The PLC object PlcFormOf found last.
  int lastPlcId = -1;
  TPlcForm *lastPlc = nullptr;
  int droppedReplies = 0;
  QSet<QString> reported;
  // Read rows are numbered from ReadOrderBase on, writes below it in the order they come.
  static constexpr int ReadOrderBase = 1 << 30;
  int nextReadOrder = ReadOrderBase;
  int nextWriteOrder = 1;
  // Clock and alarm-word rows are numbered down from here, each before the one put there earlier.
  int nextHeadOrder = 0;
};

} // namespace tarvindo
