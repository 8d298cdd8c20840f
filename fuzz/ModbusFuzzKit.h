// What the Modbus fuzz targets share: a request of each function picked by the input, and the
// checks on every event of a Modbus client.
#pragma once

#include "FuzzKit.h"
#include "raModbusClient.h"
#include "raModbusConsts.h"

namespace fuzzkit {

using namespace tarvindo;

// Bytes handed to the client so far, and the events it raised.
struct TModbusWatch {
  qsizetype Received = 0;
  int Events = 0;
};

// No event delivers more bits or registers than arrived, nor more than a block holds; error and
// mismatch events carry a whole response record of 'recordSize' bytes.
inline void Watch(TraModBusClient &client, TModbusWatch &watch, int recordSize) {
  const auto data = [&watch](bool bits) {
    return [&watch, bits](QObject *, const QList<quint16> &buffer, int count) {
      ++watch.Events;
      Check(buffer.size() == ResponseBlockWords);
      Check(count >= 0);
      if (bits)
        Check(count <= MaxReadBits && count <= watch.Received * 8);
      else
        Check(count <= MaxReadRegisters && count * 2 <= watch.Received);
    };
  };
  QObject::connect(&client, &TraModBusClient::OnReadCoils, data(true));
  QObject::connect(&client, &TraModBusClient::OnReadInputBits, data(true));
  QObject::connect(&client, &TraModBusClient::OnReadHoldingRegisters, data(false));
  QObject::connect(&client, &TraModBusClient::OnReadInputRegisters, data(false));
  QObject::connect(&client, &TraModBusClient::OnWriteResult, [&watch](QObject *, const QList<quint16> &b, int n) {
    ++watch.Events;
    Check(b.size() == ResponseBlockWords && n == 0);
  });
  const auto failure = [&watch, recordSize](quint8, quint8, const QByteArray &record) {
    ++watch.Events;
    Check(record.size() == recordSize);
  };
  QObject::connect(&client, &TraModBusClient::OnResponseError, failure);
  QObject::connect(&client, &TraModBusClient::OnResponseMismatch, failure);
}

// One request of the function 'which' picks. Writes stay within one frame: longer ones are
// refused before anything is built, through the error channel.
inline void Ask(TraModBusClient &client, int which, quint16 regNo, quint16 count) {
  switch (which % 8) {
  case 0:
    client.ReadCoils(regNo, count);
    break;
  case 1:
    client.ReadInputBits(regNo, count);
    break;
  case 2:
    client.ReadHoldingRegisters(regNo, count);
    break;
  case 3:
    client.ReadInputRegisters(regNo, count);
    break;
  case 4:
    client.WriteCoil(regNo, count & 1);
    break;
  case 5:
    client.WriteRegister(regNo, count);
    break;
  case 6:
    client.WriteCoils(regNo, 0, QList<bool>(count % (MaxWriteCoils + 1), true));
    break;
  default:
    client.WriteRegisters(regNo, QList<quint16>(count % (MaxWriteRegisters + 1), 0x5555));
    break;
  }
}

} // namespace fuzzkit
