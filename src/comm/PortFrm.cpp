#include "PortFrm.h"

#include "Dm.h"
#include "MemoLines.h"
#include "Messages.h"
#include "PlcFrm.h"
#include "PlcLists.h"
#include "PortTables.h"
#include "Schema.h"
#include "SerialSettings.h"

#include <utility>

namespace tarvindo {

TPortForm::TPortForm(TCommContext &context, TPlcLists &lists, QObject *parent)
    : QObject(parent), TCP_PLC(this), RTU_PLC(this), RTUxPLC(this), Fins_TCP(this), PCOM_PLC(this),
      PCom_Tcp(this), PlcT(PortPlcTDef()), DmPlcT(DmPlcTDef()), fields{PlcT.FieldByName("RowOrder"),
                                                                       PlcT.FieldByName("PLCID"),
                                                                       PlcT.FieldByName("Operation"),
                                                                       PlcT.FieldByName("FCode"),
                                                                       PlcT.FieldByName("BaseAddr"),
                                                                       PlcT.FieldByName("WordCount"),
                                                                       DmPlcT.FieldByName("ID"),
                                                                       DmPlcT.FieldByName("CommTypeI"),
                                                                       DmPlcT.FieldByName("Address"),
                                                                       DmPlcT.FieldByName("TimeOut"),
                                                                       ResultFields(PlcT)},
      context(context), lists(lists) {
  setObjectName(QStringLiteral("PortForm"));
  PlcT.SetName(QStringLiteral("PlcT"));
  DmPlcT.SetName(QStringLiteral("DmPlcT"));
  if (context.Dm.HasDataSet(QStringLiteral("CommTypeT")))
    DmPlcT.SetLookupDataSet(QStringLiteral("CommTypeStr"), &context.Dm.DataSet(QStringLiteral("CommTypeT")));
  DmPlcT.Open();
  // Writes stand before the reads in the order they were queued.
  PlcT.SetIndexFieldNames(QStringLiteral("RowOrder"));
  PlcT.Open();
  TCP_PLC.Port = QStringLiteral("502");
  TCP_PLC.TimeOut = 500;
  RTU_PLC.TimeOut = 50;
  RTUxPLC.Port = QStringLiteral("502");
  RTUxPLC.TimeOut = 500;
  Fins_TCP.Port = QStringLiteral("9600");
  Fins_TCP.TimeOut = 500;
  PCom_Tcp.Port = QStringLiteral("502");
  PCom_Tcp.TimeOut = 500;
  Timer.setInterval(50);
  connect(&Timer, &QTimer::timeout, this, &TPortForm::TimerFired);
  connectTimer.setSingleShot(true);
  connect(&connectTimer, &QTimer::timeout, this, &TPortForm::ConnectTimerTimer);
  BindClients();
}

TPortForm::~TPortForm() {
  state = plc_Quit;
  Timer.stop();
  connectTimer.stop();
  // Closing the clients below reports state changes; this object is half gone by then.
  TCP_PLC.Socket().disconnect(this);
  TCP_PLC.disconnect(this);
  RTU_PLC.disconnect(this);
  RTUxPLC.Socket().disconnect(this);
  RTUxPLC.disconnect(this);
  Fins_TCP.Socket().disconnect(this);
  Fins_TCP.disconnect(this);
  PCOM_PLC.disconnect(this);
  PCom_Tcp.Socket().disconnect(this);
  PCom_Tcp.disconnect(this);
}

void TPortForm::BindClients() {
  QTcpSocket &tcp = TCP_PLC.Socket();
  connect(&tcp, &QAbstractSocket::stateChanged, this, &TPortForm::TCP_PLCChangeState);
  connect(&tcp, &QAbstractSocket::errorOccurred, this, &TPortForm::TCP_PLCError);
  QTcpSocket &fins = Fins_TCP.Socket();
  connect(&fins, &QAbstractSocket::stateChanged, this, &TPortForm::Fins_TCPChangeState);
  connect(&fins, &QAbstractSocket::errorOccurred, this, &TPortForm::TCP_PLCError);
  connect(&Fins_TCP, &TraFinsTCPClient::OnGetNode, this, &TPortForm::Fins_TCPGetNode);
  QTcpSocket &pcomTcp = PCom_Tcp.Socket();
  connect(&pcomTcp, &QAbstractSocket::stateChanged, this, &TPortForm::TCP_PLCChangeState);
  connect(&pcomTcp, &QAbstractSocket::errorOccurred, this, &TPortForm::TCP_PLCError);
  QTcpSocket &rtux = RTUxPLC.Socket();
  connect(&rtux, &QAbstractSocket::stateChanged, this, &TPortForm::RTUxPLCChangeState);
  connect(&rtux, &QAbstractSocket::errorOccurred, this, &TPortForm::TCP_PLCError);
  for (TraPlcClient *line : {static_cast<TraPlcClient *>(&RTU_PLC), static_cast<TraPlcClient *>(&RTUxPLC),
                             static_cast<TraPlcClient *>(&PCOM_PLC)})
    connect(line, &TraPlcClient::LateReplyDropped, this, &TPortForm::ReportLateReply);
  connect(&RTU_PLC, &TraModBusRTUClient::OnAfterOpen, this, &TPortForm::RTU_PLCAfterOpen);
  connect(&RTU_PLC, &TraModBusRTUClient::OnAfterClose, this, &TPortForm::RTU_PLCAfterClose);
  // Every client's good replies reach the same handlers.
  TraPlcClient *const clients[] = {&TCP_PLC, &RTU_PLC, &RTUxPLC, &Fins_TCP, &PCOM_PLC, &PCom_Tcp};
  for (TraPlcClient *client : clients) {
    connect(client, &TraPlcClient::OnReadCoils, this, &TPortForm::TCP_PLCReadCoils);
    connect(client, &TraPlcClient::OnReadInputBits, this, &TPortForm::TCP_PLCReadInputBits);
    connect(client, &TraPlcClient::OnReadHoldingRegisters, this, &TPortForm::TCP_PLCReadHoldingRegisters);
    connect(client, &TraPlcClient::OnReadInputRegisters, this, &TPortForm::TCP_PLCReadInputRegisters);
    connect(client, &TraPlcClient::OnWriteResult, this, &TPortForm::TCP_PLCWriteResult);
  }
  connect(&TCP_PLC, &TraModBusClient::OnResponseError, this, &TPortForm::TCP_PLCResponseError);
  connect(&TCP_PLC, &TraModBusClient::OnResponseMismatch, this, &TPortForm::TCP_PLCResponseMismatch);
  for (TraModBusClient *rtu :
       {static_cast<TraModBusClient *>(&RTU_PLC), static_cast<TraModBusClient *>(&RTUxPLC)}) {
    connect(rtu, &TraModBusClient::OnResponseError, this, &TPortForm::RTU_PLCResponseError);
    connect(rtu, &TraModBusClient::OnResponseMismatch, this, &TPortForm::RTU_PLCResponseMismatch);
  }
  connect(&Fins_TCP, &TraFinsTCPClient::OnResponseError, this, &TPortForm::Fins_TCPResponseError);
  connect(&Fins_TCP, &TraFinsTCPClient::OnResponseMismatch, this, &TPortForm::Fins_TCPResponseMismatch);
  // A PCOM reply that fails its checks is error 7, worded as the line's kind words it.
  connect(&PCOM_PLC, &TraPComClient::OnResponseError, this, &TPortForm::RTU_PLCResponseError);
  connect(&PCom_Tcp, &TraPComClient::OnResponseError, this, &TPortForm::TCP_PLCResponseError);
}

void TPortForm::SetState(TPortState value) {
  if (state == value)
    return;
  state = value;
  emit StateChanged();
}

void TPortForm::SetClock(std::function<QDateTime()> c) {
  clock = std::move(c);
}

QDateTime TPortForm::Now() const {
  return clock ? clock() : QDateTime::currentDateTime();
}

void TPortForm::AddPlc(TPlcForm &plc) {
  if (plc.DmPlcT.Active() && !plc.DmPlcT.IsEmpty()) {
    DmPlcT.Append();
    CopyRecordFields(DmPlcT, plc.DmPlcT);
    DmPlcT.Post();
  }
  if (!plc.PlcT.Active())
    return;
  for (plc.PlcT.First(); !plc.PlcT.Eof(); plc.PlcT.Next()) {
    PlcT.Append();
    CopyRecordFields(PlcT, plc.PlcT);
    PlcT.FieldByName("RowOrder").SetAsInteger(nextReadOrder++);
    PlcT.Post();
  }
  plc.PlcT.First();
  DmPlcT.First();
  PlcT.First();
}

bool TPortForm::HasPlc(int plcId) {
  return !DmPlcT.Lookup(QStringLiteral("ID"), {plcId}, QStringLiteral("ID")).isNull();
}

int TPortForm::CommTypeI() {
  // A current row answers at once; only without one is the table looked at.
  if (DmPlcT.RecNo() < 0 && DmPlcT.IsEmpty())
    return -1;
  // A row without a type reads as 0, the simulator.
  return fields.CommType.AsInteger();
}

bool TPortForm::Connected() {
  switch (CommTypeI()) {
  case 0:
    return true;
  case 1:
    return RTU_PLC.Connected();
  case 2:
    return RTUxPLC.Connected();
  case 3:
    return TCP_PLC.Connected();
  case 4:
    return Fins_TCP.Connected();
  case 5:
    return PCOM_PLC.Connected();
  case 6:
    return PCom_Tcp.Connected();
  default:
    return false;
  }
}

QTcpSocket *TPortForm::CurrentSocket() {
  switch (CommTypeI()) {
  case 2:
    return &RTUxPLC.Socket();
  case 3:
    return &TCP_PLC.Socket();
  case 4:
    return &Fins_TCP.Socket();
  case 6:
    return &PCom_Tcp.Socket();
  default:
    return nullptr;
  }
}

bool TPortForm::SocketConnecting() {
  const QTcpSocket *socket = CurrentSocket();
  if (!socket)
    return false;
  const auto socketState = socket->state();
  return socketState == QAbstractSocket::HostLookupState || socketState == QAbstractSocket::ConnectingState;
}

void TPortForm::PeerAnswered() {
  lastConnectAttempt = QDateTime();
  scanReconnected = false;
}

QString TPortForm::PlcText() {
  if (DmPlcT.IsEmpty())
    return QString();
  return DmPlcT.FieldByName("Name").AsString() + QLatin1Char(' ') + CommStringOf(DmPlcT, true);
}

void TPortForm::Connect() {
  if (state == plc_Quit)
    return;
  const int type = CommTypeI();
  if (type <= 0)
    return;
  // A line that failed a moment ago is not tried again at every scan.
  const QDateTime now = Now();
  if (lastConnectAttempt.isValid() && lastConnectAttempt.msecsTo(now) >= 0 &&
      lastConnectAttempt.msecsTo(now) < ReconnectIntervalMs) {
    SetState(plc_NoConnection);
    return;
  }
  lastConnectAttempt = now;
  switch (type) {
  case 1:
    RTU_PLC.Close();
    RTU_PLC.SetSlaveAddress(DmPlcT.FieldByName("Address").AsInteger());
    ConnectSerial(RTU_PLC, [this](const TSerialSettings &settings, QStringList &messages) {
      return RTU_PLC.Open(settings, messages);
    });
    return;
  case 2:
    ConnectSocket(RTUxPLC);
    return;
  case 3:
    ConnectSocket(TCP_PLC);
    return;
  case 4:
    ConnectFins();
    return;
  case 5:
    // PCOM lines are always ASCII here.
    PCOM_PLC.Close();
    PCOM_PLC.SlaveAddress = DmPlcT.FieldByName("Address").AsInteger();
    ConnectSerial(PCOM_PLC, [this](const TSerialSettings &settings, QStringList &messages) {
      return PCOM_PLC.Open(settings, messages);
    });
    return;
  case 6:
    ConnectSocket(PCom_Tcp);
    return;
  default:
    // The clients of the other communication types are not part of this station yet.
    ConnectFailed(QStringLiteral("ehhez a kommunikáció típushoz (%1) nincs kliens").arg(type));
    return;
  }
}

template <class Client> bool TPortForm::TakeSocketSettings(Client &client) {
  const QString ip = DmPlcT.FieldByName("IP").AsString().trimmed();
  if (IsWrongIP(ip)) {
    ConnectFailed(QStringLiteral("hibás IP cím: \"%1\"").arg(ip));
    return false;
  }
  const QString port = DmPlcT.FieldByName("Port").AsString().trimmed();
  if (IsWrongPort(port)) {
    ConnectFailed(QStringLiteral("hibás port: \"%1\" (1 és 65535 közötti szám kell)").arg(port));
    return false;
  }
  client.Addr = ip;
  client.Port = port;
  client.BaseRegister = quint16(DmPlcT.FieldByName("RegOffs").AsInteger());
  return true;
}

template <class Client> void TPortForm::ConnectSocket(Client &client) {
  connectTimer.stop();
  try {
    client.Close();
  } catch (const std::exception &e) {
    AddMemoLine(QString::fromUtf8(e.what()));
  }
  SetState(plc_Connecting);
  if (!TakeSocketSettings(client))
    return;
  connectTimer.start(ConnectTimeOutMs);
  try {
    client.Connect();
  } catch (const std::exception &e) {
    AddMemoLine(QString::fromUtf8(e.what()));
  }
}

// The node exchange must follow the connect before any FINS command: it is sent when the socket
// reports the connection (Fins_TCPChangeState).
void TPortForm::ConnectFins() {
  connectTimer.stop();
  Fins_TCP.Close();
  if (!TakeSocketSettings(Fins_TCP))
    return;
  const auto routing = [this](const char *name) { return quint8(DmPlcT.FieldByName(name).AsInteger()); };
  Fins_TCP.GCT = routing("GCT");
  Fins_TCP.DNA = routing("DNA");
  Fins_TCP.DA1 = routing("DA1");
  Fins_TCP.DA2 = routing("DA2");
  Fins_TCP.SNA = routing("SNA");
  Fins_TCP.SA1 = routing("SA1");
  Fins_TCP.SA2 = routing("SA2");
  SetState(plc_Connecting);
  connectTimer.start(FinsConnectWaitMs);
  Fins_TCP.Connect();
}

void TPortForm::ConnectSerial(TraPlcClient &client,
                              const std::function<bool(const TSerialSettings &, QStringList &)> &open) {
  client.BaseRegister = quint16(DmPlcT.FieldByName("RegOffs").AsInteger());
  // A serial line answers within this, whatever the PLC row says.
  client.TimeOut = 100;
  QStringList messages;
  const bool isOpen = open(SerialSettingsOf(DmPlcT), messages);
  for (const QString &m : std::as_const(messages))
    AddMemoLine(m);
  if (!isOpen)
    ConnectFailed(messages.isEmpty() ? QStringLiteral("a soros port nem nyílt meg") : messages.last());
  else
    connectFailureReported = false;
}

void TPortForm::ConnectTimerTimer() {
  connectTimer.stop();
  const int type = CommTypeI();
  if (state == plc_WaitForNode && type == 4) {
    // A PLC that takes the connection but never answers the node request gets no frame: the
    // connection is given up and made again as any connect that failed.
    Fins_TCP.Close();
    ConnectFailed(QStringLiteral("a FINS csomópont kérésre %1 mp alatt nem jött válasz")
                      .arg(FinsConnectWaitMs / 1000.0));
    return;
  }
  if (state != plc_Connecting || Connected())
    return;
  if (type == 2)
    RTUxPLC.Close();
  else if (type == 3)
    TCP_PLC.Close();
  else if (type == 4)
    Fins_TCP.Close();
  else if (type == 6)
    PCom_Tcp.Close();
  const int waitMs = type == 4 ? FinsConnectWaitMs : ConnectTimeOutMs;
  ConnectFailed(QStringLiteral("a kapcsolat %1 mp alatt nem jött létre").arg(waitMs / 1000.0));
}

void TPortForm::ConnectFailed(const QString &reason) {
  if (state == plc_Quit)
    return;
  connectTimer.stop();
  SetState(plc_NoConnection);
  AddMemoLine(Now().toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral("  Nincs kapcsolat: ") +
              reason);
  if (connectFailureReported)
    return;
  connectFailureReported = true;
  context.Host.WErrorInfo(QStringLiteral("Hiba PortForm Connect: ") + PlcText() + QStringLiteral(" - ") +
                          reason);
}

void TPortForm::RTUxPLCChangeState(QAbstractSocket::SocketState newState) {
  if (state == plc_Quit)
    return;
  FollowSocketState(newState);
}

void TPortForm::RTU_PLCAfterOpen() {
  if (state != plc_Quit)
    SetPanel1(QStringLiteral("Connected"));
}

void TPortForm::RTU_PLCAfterClose() {
  if (state != plc_Quit)
    SetPanel1(QStringLiteral("Closed"));
}

void TPortForm::TCP_PLCChangeState(QAbstractSocket::SocketState newState) {
  if (state == plc_Quit)
    return;
  FollowSocketState(newState);
  switch (newState) {
  case QAbstractSocket::UnconnectedState:
    SetPanel1(QStringLiteral("Closed"));
    break;
  case QAbstractSocket::ConnectingState:
    SetPanel1(QStringLiteral("Connecting..."));
    break;
  case QAbstractSocket::ConnectedState:
    SetPanel1(QStringLiteral("Connected"));
    break;
  case QAbstractSocket::BoundState:
    SetPanel1(QStringLiteral("Bound"));
    break;
  case QAbstractSocket::ListeningState:
    SetPanel1(QStringLiteral("Listening"));
    break;
  default:
    break;
  }
}

void TPortForm::FollowSocketState(QAbstractSocket::SocketState newState) {
  if (newState == QAbstractSocket::ConnectedState) {
    connectTimer.stop();
    connectFailureReported = false;
    // The attempt's time stays until the PLC answers: a peer that takes each connection and
    // drops it at once is tried again only after the reconnect pause.
    scanReconnect = false;
    // A connection made again inside a scan (by a request, after its client gave the old one up)
    // leaves the scan running: its rows still have to reach WM_ScanDone.
    if (state != plc_Scan)
      SetState(plc_Done);
  } else if (newState == QAbstractSocket::UnconnectedState && state == plc_Connecting &&
             connectTimer.isActive()) {
    ConnectFailed(CurrentSocket() ? CurrentSocket()->errorString() : QString());
  }
}

void TPortForm::TCP_PLCError(QAbstractSocket::SocketError) {
  if (state == plc_Quit)
    return;
  // Refused or unreachable while connecting.
  if (state == plc_Connecting && connectTimer.isActive())
    ConnectFailed(CurrentSocket() ? CurrentSocket()->errorString() : QString());
  if (state == plc_Scan) {
    // A connect made again in this scan failed, or the connection it made was lost before the
    // PLC answered on it: the connection is known to be lost, and the rows left end at once.
    if (std::exchange(scanReconnect, false) || scanReconnected)
      scanReconnectFailed = true;
    // No reply can come on a connection that is gone: the row under way ends now rather than by
    // its time-out. Looked at once the socket's own handlers have run, as the error comes before
    // the socket is closed.
    if (request.Active)
      QTimer::singleShot(0, this, [this, row = request.Row] {
        if (state == plc_Scan && request.Active && request.Row == row && !Connected() && !SocketConnecting())
          EndRowWithoutConnection();
      });
  }
  if (TPlcForm *plc = CurrentPlcForm())
    plc->AddMemoLine(Now().toString(QStringLiteral("HH:mm:ss.zzz")) + QStringLiteral("  Error?"));
}

void TPortForm::Fins_TCPChangeState(QAbstractSocket::SocketState newState) {
  if (state == plc_Quit)
    return;
  if (newState == QAbstractSocket::UnconnectedState &&
      (state == plc_Connecting || state == plc_WaitForNode) && connectTimer.isActive()) {
    ConnectFailed(Fins_TCP.Socket().errorString());
    return;
  }
  if (newState != QAbstractSocket::ConnectedState)
    return;
  connectTimer.stop();
  // Only the port's own connect goes on with the node exchange; one made again inside a scan
  // exchanges the nodes in the client.
  if (state == plc_Scan)
    scanReconnect = false;
  if (state != plc_Connecting)
    return;
  if (!Fins_TCP.SendNode())
    AddMemoLine(Now().toString(QStringLiteral("HH:mm:ss.zzz")) +
                QStringLiteral("  A FINS csomópont kérés nem ment el"));
  SetState(plc_WaitForNode);
  // The connection is made once the node answer came: until then it may still fail.
  connectTimer.start(FinsConnectWaitMs);
}

void TPortForm::Fins_TCPGetNode(QObject *, quint8 adna, quint8 asa1) {
  if (state == plc_Quit)
    return;
  Fins_TCP.DA1 = adna;
  Fins_TCP.SA1 = asa1;
  // A late answer must not end a scan that is running.
  if (state == plc_WaitForNode) {
    connectTimer.stop();
    connectFailureReported = false;
    PeerAnswered();
    SetState(plc_Done);
  }
}

TPlcForm *TPortForm::CurrentPlcForm() {
  if (DmPlcT.IsEmpty())
    return nullptr;
  return lists.GetPLCForm(DmPlcT.FieldByName("ID").AsInteger());
}

void TPortForm::SetPanel1(const QString &text) {
  Panel1 = text;
  emit Panel1Changed();
}

void TPortForm::AddMemoLine(const QString &line) {
  AppendMemoLine(Memo1, line);
  emit MemoLineAdded(line);
}

void TPortForm::customEvent(QEvent *e) {
  if (const TMessageEvent *m = AsMessage(e); m && m->Msg == WM_NextBlock) {
    wmNextBlock(m->WParam, m->LParam);
    return;
  }
  QObject::customEvent(e);
}

bool TPortForm::IsWrongPort(const QString &text) {
  if (text.isEmpty() || text.size() > 5)
    return true;
  for (const QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return true;
  const int value = text.toInt();
  return value < 1 || value > 65535;
}

bool TPortForm::IsWrongIP(const QString &text) {
  int dots = 0;
  int positions[3] = {0, 0, 0};
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('.')) {
      if (dots < 3)
        positions[dots] = i + 1;
      ++dots;
    } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
      return true;
    }
  }
  if (dots != 3 || text.startsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('.')))
    return true;
  const int p1 = positions[0], p2 = positions[1], p3 = positions[2];
  if (p2 < p1 + 2 || p3 < p2 + 2 || p1 > 4 || p2 > p1 + 4 || p3 > p2 + 4)
    return true;
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts[0].startsWith(QLatin1Char('0')))
    return true;
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    // A number too long to convert is no address part either.
    const qlonglong value = parts[i].toLongLong(&ok);
    if (!ok || value > 255)
      return true;
    if (i > 0 && parts[i].startsWith(QLatin1Char('0')) && value != 0)
      return true;
  }
  return false;
}

} // namespace tarvindo
