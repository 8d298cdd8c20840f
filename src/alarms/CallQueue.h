// The call and SMS queue: the memory table HivasT of the data module, rebuilt from the phone
// numbers and the current alarm state at every new alarm and alarm release, and worked off one
// item at a time after the scan cycles through the modem or the SMS gateway. Every attempt is
// logged in the data store's CallDone. The queue is worked in the order of its IDs whatever index
// the table shows, and an ID is never given twice within a run.
#pragma once

#include "AlarmHosts.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace tarvindo {

class TMemTable;
struct TRuntimeContext;

// What the queue reaches outside it.
struct TCallQueueLinks {
  // The time stamp of the engine run that rebuilds the queue.
  std::function<QDateTime()> RunTime;
  // Now, against which the due times are compared.
  std::function<QDateTime()> Now;
  // ExpandAlarmText.
  std::function<QString(const QString &)> Expand;
  // Starts sending one item through the modem: an SMS piece ('sms') or a call speaking 'text' to
  // 'number'; 'done' gets true on success, once the modem's dialogue has ended (or at once).
  std::function<void(bool sms, const QString &text, const QString &number, std::function<void(bool)> done)>
      Send;
  // Whether SMS pieces go out through the SMS gateway (SendLater) instead of the modem; unset: no.
  std::function<bool()> Gateway;
  // Starts sending an SMS piece through the gateway; 'done' gets the outcome later, from the
  // event loop (or at once when the request cannot start).
  std::function<void(const QString &text, const QString &number, std::function<void(bool)> done)> SendLater;
};

class TCallQueue : public ICallQueue {
 public:
  // How far a failed item moves behind the last queued item of its group.
  static constexpr qint64 RetryMs = 30000;
  // A release is announced for this long after the alarm's time.
  static constexpr qint64 ReleaseAnnouncedMs = 10 * 60 * 1000;
  // The length of an SMS piece when the setting SmsLength is below 1.
  static constexpr int DefaultSmsLength = 70;

  TCallQueue(TRuntimeContext &context, IAlarmPhone &phone, TCallQueueLinks links);

  // Throws the queue away and queues the texts of the current alarm state per phone number.
  void RebuildCallQueue() override;
  // Appends one call, or the SMS pieces of 'text', all due at 'due'.
  void QueueCall(const QDateTime &due, const QVariant &telefonID, const QVariant &telefonGroupID, bool sms,
                 const QString &number, const QString &text, bool clearIfDone);
  // Works at most one due item; nothing without a modem or the SMS gateway. The modem's items
  // wait until the modem has been free for five cycles; an SMS piece for the gateway waits only
  // for the gateway's request before it, so neither route holds the other up.
  void HandlePhone();
  // A gateway request is under way.
  bool GatewayBusy() const { return gatewayItem != 0; }
  // A modem dialogue the queue started is under way.
  bool ModemBusy() const { return modemItem != 0; }

  // The pieces an SMS of 'text' is cut into: at most 'length' characters each (below 1: the
  // default), ending at the piece's last blank or full stop where there is one.
  static QStringList SmsPieces(QString text, int length);

  // HivasT, opened; nullptr without a data module.
  TMemTable *Table();

 private:
  // One queued item as HandlePhone reads it.
  struct TItem {
    int ID = 0;
    QDateTime Idopont;
    QVariant TelefonID;
    QVariant TelefonGroupID;
    QString Szam;
    bool SMS = false;
    bool ClearIfDone = false;
    QString Alarm;
  };
  // The items in the order of their IDs.
  std::vector<TItem> Items(TMemTable &table);
  void Log(const TItem &item, bool done);
  void Done(TMemTable &table, int id, bool success);
  // The outcome of 'item', logged and applied to the queue.
  void ItemDone(const TItem &item, bool success);

  TRuntimeContext &context;
  IAlarmPhone &phone;
  TCallQueueLinks links;
  // The ID of the item the gateway is sending; 0 when none.
  int gatewayItem = 0;
  // The ID of the item the modem is sending; 0 when none.
  int modemItem = 0;
  // Expires with the queue: a gateway answer that finds it gone is dropped.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace tarvindo
