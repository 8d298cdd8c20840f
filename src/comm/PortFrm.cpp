#include "PortFrm.h"

#include "Dm.h"
#include "MemoLines.h"
#include "Messages.h"
#include "PlcClients.h"
#include "PlcFrm.h"
#include "PlcLists.h"
#include "PortTables.h"
#include "Schema.h"
#include "SerialSettings.h"

#include <utility>

namespace tarvindo {

TPortForm::TPortForm(TCommContext &context, TPlcLists &lists, QObject *parent)
    : QObject(parent), PlcT(PortPlcTDef()), DmPlcT(DmPlcTDef()), fields{PlcT.FieldByName("RowOrder"),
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
  Timer.setInterval(50);
  connect(&Timer, &QTimer::timeout, this, &TPortForm::TimerFired);
  connectTimer.setSingleShot(true);
  connect(&connectTimer, &QTimer::timeout, this, &TPortForm::ConnectTimerTimer);
}

TPortForm::~TPortForm() {
  state = plc_Quit;
  Timer.stop();
  connectTimer.stop();
  // Closing the client below reports state changes; this object is half gone by then.
  if (client) {
    if (QTcpSocket *socket = client->TcpSocket())
      socket->disconnect(this);
    client->disconnect(this);
  }
}

void TPortForm::BindClient() {
  TraPlcClient *c = client.get();
  if (!c)
    return;
  const int type = CommTypeI();
  if (QTcpSocket *socket = c->TcpSocket()) {
    if (type == 4)
      connect(socket, &QAbstractSocket::stateChanged, this, &TPortForm::Fins_TCPChangeState);
    else if (type == 2)
      connect(socket, &QAbstractSocket::stateChanged, this, &TPortForm::RTUxPLCChangeState);
    else
      connect(socket, &QAbstractSocket::stateChanged, this, &TPortForm::TCP_PLCChangeState);
    connect(socket, &QAbstractSocket::errorOccurred, this, &TPortForm::TCP_PLCError);
  }
  // Every client's good replies reach the same handlers.
  connect(c, &TraPlcClient::OnReadCoils, this, &TPortForm::TCP_PLCReadCoils);
  connect(c, &TraPlcClient::OnReadInputBits, this, &TPortForm::TCP_PLCReadInputBits);
  connect(c, &TraPlcClient::OnReadHoldingRegisters, this, &TPortForm::TCP_PLCReadHoldingRegisters);
  connect(c, &TraPlcClient::OnReadInputRegisters, this, &TPortForm::TCP_PLCReadInputRegisters);
  connect(c, &TraPlcClient::OnWriteResult, this, &TPortForm::TCP_PLCWriteResult);
  // Only lines whose replies name no request wait for quiet and drop late replies.
  connect(c, &TraPlcClient::LateReplyDropped, this, &TPortForm::ReportLateReply);
  if (auto *rtu = ClientAs<TraModBusRTUClient>()) {
    connect(rtu, &TraModBusRTUClient::OnAfterOpen, this, &TPortForm::RTU_PLCAfterOpen);
    connect(rtu, &TraModBusRTUClient::OnAfterClose, this, &TPortForm::RTU_PLCAfterClose);
  }
  if (auto *modbus = qobject_cast<TraModBusClient *>(c)) {
    // The serial and the RTU over TCP client word their errors as a serial line does.
    if (type == 3) {
      connect(modbus, &TraModBusClient::OnResponseError, this, &TPortForm::TCP_PLCResponseError);
      connect(modbus, &TraModBusClient::OnResponseMismatch, this, &TPortForm::TCP_PLCResponseMismatch);
    } else {
      connect(modbus, &TraModBusClient::OnResponseError, this, &TPortForm::RTU_PLCResponseError);
      connect(modbus, &TraModBusClient::OnResponseMismatch, this, &TPortForm::RTU_PLCResponseMismatch);
    }
  }
  if (auto *fins = ClientAs<TraFinsTCPClient>()) {
    connect(fins, &TraFinsTCPClient::OnGetNode, this, &TPortForm::Fins_TCPGetNode);
    connect(fins, &TraFinsTCPClient::OnResponseError, this, &TPortForm::Fins_TCPResponseError);
    connect(fins, &TraFinsTCPClient::OnResponseMismatch, this, &TPortForm::Fins_TCPResponseMismatch);
  }
  // A PCOM reply that fails its checks is error 7, worded as the line's kind words it.
  if (auto *pcom = qobject_cast<TraPComClient *>(c))
    connect(pcom, &TraPComClient::OnResponseError, this,
            type == 5 ? &TPortForm::RTU_PLCResponseError : &TPortForm::TCP_PLCResponseError);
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
    const bool first = DmPlcT.IsEmpty();
    DmPlcT.Append();
    CopyRecordFields(DmPlcT, plc.DmPlcT);
    DmPlcT.Post();
    // The PLCs of a port share its line, and so its type and client.
    if (first) {
      client = MakePlcClient(CommTypeI(), this);
      BindClient();
    }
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
  if (CommTypeI() == 0)
    return true;
  return client && client->Connected();
}

QTcpSocket *TPortForm::CurrentSocket() {
  return client ? client->TcpSocket() : nullptr;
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
  if (auto *rtu = ClientAs<TraModBusRTUClient>()) {
    rtu->Close();
    rtu->SetSlaveAddress(DmPlcT.FieldByName("Address").AsInteger());
    ConnectSerial(*rtu, [rtu](const TSerialSettings &settings, QStringList &messages) {
      return rtu->Open(settings, messages);
    });
    return;
  }
  if (auto *pcom = ClientAs<TraPCom>()) {
    // PCOM lines are always ASCII here.
    pcom->Close();
    pcom->SlaveAddress = DmPlcT.FieldByName("Address").AsInteger();
    ConnectSerial(*pcom, [pcom](const TSerialSettings &settings, QStringList &messages) {
      return pcom->Open(settings, messages);
    });
    return;
  }
  if (ClientAs<TraFinsTCPClient>()) {
    ConnectFins();
    return;
  }
  if (auto *rtux = ClientAs<TraModBusRTUxTCPClient>()) {
    ConnectSocket(*rtux);
    return;
  }
  if (auto *modbus = ClientAs<TraModBusTCPClient>()) {
    ConnectSocket(*modbus);
    return;
  }
  if (auto *pcomTcp = ClientAs<TraPComTCP>()) {
    ConnectSocket(*pcomTcp);
    return;
  }
  // The clients of the other communication types are not part of this station yet.
  ConnectFailed(QStringLiteral("ehhez a kommunikáció típushoz (%1) nincs kliens").arg(type));
}

template <class C> bool TPortForm::TakeSocketSettings(C &tcp) {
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
  tcp.Addr = ip;
  tcp.Port = port;
  tcp.BaseRegister = quint16(DmPlcT.FieldByName("RegOffs").AsInteger());
  return true;
}

template <class C> void TPortForm::ConnectSocket(C &tcp) {
  connectTimer.stop();
  try {
    tcp.Close();
  } catch (const std::exception &e) {
    AddMemoLine(QString::fromUtf8(e.what()));
  }
  SetState(plc_Connecting);
  if (!TakeSocketSettings(tcp))
    return;
  connectTimer.start(ConnectTimeOutMs);
  try {
    tcp.Connect();
  } catch (const std::exception &e) {
    AddMemoLine(QString::fromUtf8(e.what()));
  }
}

// The node exchange must follow the connect before any FINS command: it is sent when the socket
// reports the connection (Fins_TCPChangeState).
void TPortForm::ConnectFins() {
  TraFinsTCPClient &fins = *ClientAs<TraFinsTCPClient>();
  connectTimer.stop();
  fins.Close();
  if (!TakeSocketSettings(fins))
    return;
  const auto routing = [this](const char *name) { return quint8(DmPlcT.FieldByName(name).AsInteger()); };
  fins.GCT = routing("GCT");
  fins.DNA = routing("DNA");
  fins.DA1 = routing("DA1");
  fins.DA2 = routing("DA2");
  fins.SNA = routing("SNA");
  fins.SA1 = routing("SA1");
  fins.SA2 = routing("SA2");
  SetState(plc_Connecting);
  connectTimer.start(FinsConnectWaitMs);
  fins.Connect();
}

void TPortForm::ConnectSerial(TraPlcClient &line,
                              const std::function<bool(const TSerialSettings &, QStringList &)> &open) {
  line.BaseRegister = quint16(DmPlcT.FieldByName("RegOffs").AsInteger());
  // A serial line answers within this, whatever the PLC row says.
  line.TimeOut = 100;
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
    client->Close();
    ConnectFailed(QStringLiteral("a FINS csomópont kérésre %1 mp alatt nem jött válasz")
                      .arg(FinsConnectWaitMs / 1000.0));
    return;
  }
  if (state != plc_Connecting || Connected())
    return;
  if (CurrentSocket())
    client->Close();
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
    ConnectFailed(CurrentSocket() ? CurrentSocket()->errorString() : QString());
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
  auto *fins = ClientAs<TraFinsTCPClient>();
  if (!fins || !fins->SendNode())
    AddMemoLine(Now().toString(QStringLiteral("HH:mm:ss.zzz")) +
                QStringLiteral("  A FINS csomópont kérés nem ment el"));
  SetState(plc_WaitForNode);
  // The connection is made once the node answer came: until then it may still fail.
  connectTimer.start(FinsConnectWaitMs);
}

void TPortForm::Fins_TCPGetNode(QObject *, quint8 adna, quint8 asa1) {
  if (state == plc_Quit)
    return;
  if (auto *fins = ClientAs<TraFinsTCPClient>()) {
    fins->DA1 = adna;
    fins->SA1 = asa1;
  }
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
