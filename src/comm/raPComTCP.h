// PCOM client over TCP: the ASCII lines behind a PCOM/TCP prefix, over a QTcpSocket.
#pragma once

#include "raPcomClient.h"
#include "raPlcTcpLink.h"

#include <deque>

namespace tarvindo {

// Sends each PCOM ASCII line behind the 6-byte PCOM/TCP prefix. A reply is taken with the
// prefix (framed by its length; a reply to an earlier transaction is dropped) and without it
// (the bare line, cut at WaitLength characters). A stream that lost its frame boundaries (a
// prefix announcing a longer line than the request of its transaction can get, bytes that are
// neither prefix nor line, or part of a reply left when the next request starts) is dropped
// with its connection, which the next request opens again.
class TraPComTCP : public TraPComClient {
  Q_OBJECT

 public:
  explicit TraPComTCP(QObject *parent = nullptr);
  ~TraPComTCP() override;

  // PLC address and port ("502" unless set).
  QString Addr;
  QString Port = QStringLiteral("502");
  // A request on a closed socket starts connecting and goes out once connected; a connect not
  // made within TimeOut ms is given up with it.
  bool AutoConnect = true;
  // Not sent (the line's unit is always "00"); it goes into the response record of
  // OnResponseError.
  quint8 UnitID = 255;

  quint16 LastTransactionID() const { return lastTransactionID_; }

  // Starts connecting to Addr:Port; the first request afterwards carries transaction number 1.
  void Connect();
  void Close();
  bool Connected() const { return link_.Connected(); }
  QTcpSocket &Socket() { return link_.Socket(); }

  // Takes bytes the transport received: gathers them into replies and judges each once.
  void ReceiveBytes(QByteArrayView bytes);

 public slots:
  void DataAvailable();

 protected:
  bool PrepareTransport(bool &openedHere) override;
  qint64 WriteFrame(const QByteArray &frame) override;
  void AfterSend(bool openedHere, bool sentAll) override;
  void RequestFinished() override;
  QByteArray WrapLine(const QByteArray &line) override;
  void RequestStarted() override;
  QByteArray ErrorRecord(const QByteArray &received) const override;

 private:
  void JudgePrefixed(const QByteArray &frame);
  // The longest line a prefix with transaction number 'tid' may announce.
  int LineLimit(quint16 tid) const;
  // Drops what was received and the connection with it; the request outstanding fails.
  void FramingFault();
  void Resync();
  void ResetStream();

  TPlcTcpLink link_;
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
