#include "PlcClients.h"

#include "raFinsTCPClient.h"
#include "raModbusRTUClient.h"
#include "raModbusRTUxTCPClient.h"
#include "raModbusTCPClient.h"
#include "raPComTCP.h"
#include "raPcom.h"

namespace tarvindo {

namespace {

template <class Client> std::unique_ptr<TraPlcClient> TcpClient(const char *port, QObject *parent) {
  auto client = std::make_unique<Client>(parent);
  client->Port = QString::fromLatin1(port);
  client->TimeOut = 500;
  return client;
}

} // namespace

std::unique_ptr<TraPlcClient> MakePlcClient(int commType, QObject *parent) {
  switch (commType) {
  case 1: {
    auto client = std::make_unique<TraModBusRTUClient>(parent);
    client->TimeOut = 50;
    return client;
  }
  case 2:
    return TcpClient<TraModBusRTUxTCPClient>("502", parent);
  case 3:
    return TcpClient<TraModBusTCPClient>("502", parent);
  case 4:
    return TcpClient<TraFinsTCPClient>("9600", parent);
  case 5:
    return std::make_unique<TraPCom>(parent);
  case 6:
    return TcpClient<TraPComTCP>("502", parent);
  default:
    return nullptr;
  }
}

} // namespace tarvindo
