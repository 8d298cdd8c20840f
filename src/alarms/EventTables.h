// The data module's handlers of the event conditions and event groups: every posted condition,
// from the condition dialog or from the grid, reaches the engine's run-time table EventXT at once,
// a deleted one leaves it, and a posted event group gets its links to the phone groups.
#pragma once

namespace tarvindo {

class TDataSet;
class TDm;

// TDm.EventExpTAfterPost: the EventXT row of the condition's ID takes the condition's columns
// (appended when there is none); the columns the engine keeps there (the counts, the started
// alarm and event) keep their values. Nothing while EventXT is closed (the start-up copies every
// condition). A failure reaches the caller with EventXT left as it was.
void EventExpTAfterPost(TDm &dm, TDataSet &eventExp);
// TDm.EventExpTBeforeDelete: the EventXT row of the condition goes; an event active on it ends
// without an end row.
void EventExpTBeforeDelete(TDm &dm, TDataSet &eventExp);
// TDm.EventGroupTAfterPost: the group gets a link to every phone group it had none to, active;
// a failure is ignored (the next post adds them).
void EventGroupTAfterPost(TDm &dm, TDataSet &eventGroup);

// Whether the Events table of the data store holds a row of the event group 'eventGroupId'.
// Throws EDatabaseError when the data store cannot be read.
bool EventGroupHasEvents(TDm &dm, int eventGroupId);

// Sets the handlers above on EventExpT and EventGroupT.
void AttachEventHandlers(TDm &dm);

} // namespace tarvindo
