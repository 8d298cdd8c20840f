// The data module's handlers of the phone tables: the phone groups, their numbers in priority order
// and the links that say which event groups each phone group hears of. Telefon2T and TelefonGroup2T,
// which the call queue reads, follow every change, and every pair of a phone group and an event
// group has its link.
#pragma once

#include <QString>

namespace tarvindo {

class TDataSet;
class TDm;

// TelefonTAfterInsert: a new number is tried 3 times, 30 s apart, and belongs to the group current
// in TelefonGroupT (the one selected in the group grid).
void TelefonTAfterInsert(TDm &dm, TDataSet &telefon);
// TelefonTBeforePost: a number without a priority comes after the last number of its group (of the
// numbers without group when it has none): 1 in an empty group.
void TelefonTBeforePost(TDm &dm, TDataSet &telefon);

// TelefonPrioritas: the numbers of each group numbered 1, 2, 3 ... in the order of TelefonT (group,
// then priority); only the numbers whose priority changes are posted. TelefonT comes back to the
// number that was current.
void TelefonPrioritas(TDm &dm);

// "Feljebb" and "Lejjebb": the current number of TelefonT changes places with the number one
// priority before (after) it in its group, in one transaction, and TelefonT opens again on it.
// False, with nothing changed, for the first (last) number of its group or without a current one.
// A failed update reaches the caller, with nothing changed.
bool TelefonUp(TDm &dm);
bool TelefonDown(TDm &dm);

// TelefonGroupTAfterPost: the queue's tables and TelefonT read the group anew, and the group gets a
// link to every event group it had none to, active; failures of these steps are ignored.
void TelefonGroupTAfterPost(TDm &dm, TDataSet &group);
// TelefonGroupTBeforeDelete: the numbers of the group go with it (its links stay: no number is found
// for them). A failure reaches the caller and the group stays.
void TelefonGroupTBeforeDelete(TDm &dm, TDataSet &group);

// The SMS boxes of a phone group being edited, after 'field' ("SMS" or "SMSAll") changed: sending to
// every number needs sending at all, so ticking SMSAll ticks SMS and unticking SMS unticks SMSAll.
void TelefonGroupSmsChanged(TDataSet &group, const QString &field);

// Adds the missing links, active, between the phone group 'telefonGroupId' and every event group
// (with 'eventGroupId' < 0), or between the event group 'eventGroupId' and every phone group (with
// 'telefonGroupId' < 0); TelEventLinkT shows them. Throws when the database refuses.
void AddMissingLinks(TDm &dm, int telefonGroupId, int eventGroupId);

// Sets the handlers above and those that keep Telefon2T and TelefonGroup2T in step on TelefonT and
// TelefonGroupT, and Telefon2T's order.
void AttachPhoneHandlers(TDm &dm);

} // namespace tarvindo
