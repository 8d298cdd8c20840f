// PCOM client over TCP: the ASCII lines behind a PCOM/TCP prefix, over a QTcpSocket.
#pragma once

#include "raPcomClient.h"
#include "raPlcTcpClient.h"

#include <deque>

namespace tarvindo {

// Sends each PCOM ASCII line behind the 6-byte PCOM/TCP prefix. A reply is taken with the
// prefix (framed by its length; a reply to an earlier transaction is dropped) and without it
// (the bare line, cut at WaitLength characters). A stream that lost its frame boundaries (a
// prefix announcing a longer line than the request of its transaction can get, bytes that are
// neither prefix nor line, or part of a reply left when the next request starts) is dropped
// with its connection, which the next request opens again.
class TraPComTCP : public TPlcTcpClient<TraPComClient> {
  Q_OBJECT

 public:
  // The port is "502" unless set.
  explicit TraPComTCP(QObject *parent = nullptr);

  // Not sent (the line's unit is always "00"); it goes into the response record of
  // OnResponseError.
  quint8 UnitID = 255;
  void SetUnitAddress(int address) override { UnitID = quint8(address & 0xFF); }

  quint16 LastTransactionID() const { return lastTransactionID_; }

  void ReceiveBytes(QByteArrayView bytes) override;
  bool HasUnjudgedBytes() const override { return !received_.isEmpty(); }

 protected:
  bool PrepareTransport(bool &openedHere) override;
  void ResetStream() override;
  QByteArray WrapLine(const QByteArray &line) override;
  void RequestStarted() override;
  QByteArray ErrorRecord(const QByteArray &received) const override;

 private:
  void JudgePrefixed(const QByteArray &frame);
  // The longest line a prefix with transaction number 'tid' may announce.
  int LineLimit(quint16 tid) const;
  // Drops what was received and the connection with it; the request outstanding fails.
  void FramingFault();

  quint16 lastTransactionID_ = 0;
  QByteArray received_;
  bool receiving_ = false;
  // The reply length of the requests sent on this connection, newest last.
  struct TSent {
    quint16 Tid = 0;
    int WaitLength = 0;
  };
  std::deque<TSent> sent_;
};

} // namespace tarvindo
