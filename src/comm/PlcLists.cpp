/*
 * Builds the station's PLC objects from the Plc table and groups them into ports by connection
 * line, then takes both down again. A rebuild first clears the old set, loads every PLC, and only
 * then assigns ports, because grouping compares the loaded settings of different PLCs. The lists
 * own the PLCs and ports, while the views hold plain pointers to the same objects and serve the
 * lookups. Such a pointer is good only until the next rebuild or the destructor, since both
 * destroy the objects behind it.
 */
#include "PlcLists.h"

#include "Dm.h"
#include "ErrorLog.h"
#include "ExceptionText.h"
#include "IniFile.h"
#include "PlcFrm.h"
#include "PortFrm.h"
#include "ProgramDir.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace tarvindo {

namespace {

QString AddressOf(TPlcForm &plc) {
  return plc.DmPlcT.Active() && !plc.DmPlcT.IsEmpty() ? plc.DmPlcT.FieldByName("Address").AsString()
                                                      : QString();
}

// Gives -1 without a settings row, which matches none of the types tested here, so such a PLC
// shares no serial line and takes no quiet time.
int CommTypeOf(TPlcForm &plc) {
  if (!plc.DmPlcT.Active() || plc.DmPlcT.IsEmpty())
    return -1;
  return plc.DmPlcT.FieldByName("CommTypeI").AsInteger();
}

} // namespace

TPlcLists::TPlcLists(TCommContext &context) : context(context) {}

TPlcLists::~TPlcLists() {
  ClearPortPlcList();
}

void TPlcLists::CreatePLCList() {
  if (built)
    ClearPortPlcList();
  built = true;

  // The ids are collected first so that the query is finished before SetPLCID loads each PLC.
  QList<int> ids;
  {
    QSqlQuery q = context.Dm.Connection.Exec(QStringLiteral("SELECT ID FROM Plc ORDER BY ID"));
    while (q.next())
      ids.append(q.value(0).toInt());
  }
  for (int id : ids) {
    plcs.push_back(std::make_unique<TPlcForm>(context));
    plcView.push_back(plcs.back().get());
    plcs.back()->SetPLCID(id);
  }

  for (std::size_t i = 0; i < plcs.size(); ++i) {
    TPlcForm &p = *plcs[i];
    // An earlier PLC on the same line has already taken this one into its port.
    if (p.PortForm)
      continue;
    ports.push_back(std::make_unique<TPortForm>(context, *this));
    TPortForm *port = ports.back().get();
    portView.push_back(port);
    scanView.push_back(port);
    p.PortForm = port;
    port->AddPlc(p);

    const QString line = p.CommString(false);
    // The first PLC of a line sets the quiet time for the whole port; PLCs that join later do not
    // read it again.
    TakeLineQuiet(*port, p, line);
    for (std::size_t j = i + 1; j < plcs.size(); ++j) {
      TPlcForm &q = *plcs[j];
      if (q.PortForm || q.CommString(false) != line)
        continue;
      const bool bothRtu = p.RTU() && q.RTU();
      if (p.TCP() || CommTypeOf(p) == 1) {
        if (!p.TCP() && !q.RTU())
          continue; // another kind on the same serial line gets a port of its own
        // Sharing needs RTU framing on both sides and different slave addresses: 1 and 2 on one
        // line share a port, while 1 and 1 are reported. A refused PLC keeps a null PortForm, so
        // the outer loop gives it a port of its own when its turn comes.
        if (bothRtu && AddressOf(p) != AddressOf(q)) {
          q.PortForm = port;
          port->AddPlc(q);
        } else {
          context.Host.WErrorInfo(
              p.PlcString() + QStringLiteral(" és ") + q.PlcString() +
              (bothRtu ? QStringLiteral(" azonos slave cím!") : QStringLiteral(" azonos IP cím!")));
        }
      }
    }
  }
}

// Only lines whose replies name no request wait for quiet; the entry is read at every build, so
// an edited ini counts from the next rebuild of the lists.
void TPlcLists::TakeLineQuiet(TPortForm &port, TPlcForm &plc, const QString &line) {
  const int type = CommTypeOf(plc);
  if (type != 1 && type != 2 && type != 5)
    return;
  const TIniFile ini(ProgramIniPath());
  const QString section = QString::fromLatin1(TPortForm::LineQuietSection);
  const QString text = ini.ReadString(section, line, QString()).trimmed();
  if (text.isEmpty())
    return;
  bool ok = false;
  const int ms = text.toInt(&ok);
  // A missing or blank entry has already returned silently; text that is no number, 0 or a value
  // above MaxLineQuietMs is reported and leaves the port's LineQuietMs untouched.
  if (ok && ms >= 1 && ms <= MaxLineQuietMs) {
    port.LineQuietMs = ms;
    return;
  }
  context.Host.WErrorInfo(QStringLiteral("Hibás érték: %1 [%2] %3=%4 (1 és %5 közötti ms kell); a vonal a "
                                         "time-out %6-szorosáig vár csendre")
                              .arg(QFileInfo(ini.FileName()).fileName(), section, line, text)
                              .arg(MaxLineQuietMs)
                              .arg(TraPlcClient::QuietTimeOuts));
}

// Ports go before PLCs, because a port works on the PLCs added to it. Each object leaves its list
// and view before it is torn down, so a lookup made meanwhile cannot return it.
void TPlcLists::ClearPortPlcList() {
  while (!ports.empty()) {
    std::unique_ptr<TPortForm> port = std::move(ports.back());
    ports.pop_back();
    portView.pop_back();
    scanView.pop_back();
    port->SetState(plc_Quit);
    port->Timer.stop();
    try {
      if (TraPlcClient *client = port->Client()) {
        // What waits to go out on a serial line is dropped with it.
        if (auto *rtu = port->ClientAs<TraModBusRTUClient>(); rtu && rtu->Connected())
          rtu->SerialPort().clear();
        if (auto *pcom = port->ClientAs<TraPCom>(); pcom && pcom->Connected())
          pcom->SerialPort().clear();
        const QTcpSocket *socket = client->TcpSocket();
        // A socket still connecting is not yet connected but must be closed too, so its state is
        // tested rather than Connected().
        if (socket ? socket->state() != QAbstractSocket::UnconnectedState : client->Connected())
          client->Close();
      }
    } catch (...) {
      // A failed close is logged and the loop goes on, so one port cannot keep the others from
      // being released.
      WriteLog(QStringLiteral("Hiba a port lista törlésekor:") + CurrentExceptionText());
    }
    port->Timer.stop();
    port.reset();
  }
  while (!plcs.empty()) {
    std::unique_ptr<TPlcForm> plc = std::move(plcs.back());
    plcs.pop_back();
    plcView.pop_back();
    try {
      plc->AlarmTimer.stop();
      plc.reset(); // saves its simulator images
    } catch (...) {
      WriteLog(QStringLiteral("Hiba a plc lista törlésekor:") + CurrentExceptionText());
    }
  }
}

// Returns nullptr for an unknown id, so callers must test the result.
TPlcForm *TPlcLists::GetPLCForm(int plcId) const {
  for (TPlcForm *plc : plcView)
    if (plc->PLCID() == plcId)
      return plc;
  return nullptr;
}

TPortForm *TPlcLists::GetPortForm(int plcId) const {
  for (TPortForm *port : portView)
    if (port->HasPlc(plcId))
      return port;
  return nullptr;
}

int TPlcLists::IndexOf(const TPlcForm *plc) const {
  for (std::size_t i = 0; i < plcView.size(); ++i)
    if (plcView[i] == plc)
      return int(i);
  return -1;
}

} // namespace tarvindo
