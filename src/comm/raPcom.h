// PCOM client on a serial line, over the serial transport.
#pragma once

#include "raPcomClient.h"
#include "raPlcSerialLink.h"

namespace tarvindo {

// Speaks PCOM ASCII lines on a serial line (DTR and RTS raised). The unit on the wire is always
// "00". Replies are found by their "/" (noise before it is dropped) and cut at WaitLength
// characters however the bytes arrive; a line cannot say which request it answers, so what arrives while no
// request is outstanding is dropped, and a request given up lets the line fall quiet (GiveUpRequest).
class TraPCom : public TPlcSerialClient<TraPComClient> {
  Q_OBJECT

 public:
  explicit TraPCom(QObject *parent = nullptr);

  // Not sent; its low byte goes into the response record of OnResponseError.
  int SlaveAddress = 0;
  void SetUnitAddress(int address) override { SlaveAddress = address; }
  // A serial PCOM line writes coils (space 1) and registers (space 3) only.
  bool WriteValue(int fCode, quint16 regNo, int value) override;

  // Takes bytes the line delivered and judges the reply once WaitLength characters are in.
  void ReceiveBytes(QByteArrayView bytes) override;

 protected:
  bool AbandonRequest() override;
  void RequestStarted() override;
  void ResetStream() override;
  QByteArray ErrorRecord(const QByteArray &received) const override;

 private:
  QByteArray receive_;
  bool receiving_ = false;
};

} // namespace tarvindo
