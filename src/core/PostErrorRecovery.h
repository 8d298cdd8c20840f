// The answer to several computers editing one project: a post that finds its row changed by
// another computer is applied again to the row as that computer left it.
#pragma once

namespace tarvindo {

class EDatabaseError;
class TDataSet;
class TDm;
enum class TDataAction;

// The post-error handler (TDm.EventsTPostError). For a row that another computer changed or
// deleted since it was read: the pending values are kept aside, the dataset is read again, and
// the values are posted to the same row once more; a row deleted meanwhile, or a second
// conflict, is reported with the component's name. 'action' becomes Abort then, so the failed
// post ends silently. Any other error is left to the caller.
void EventsTPostError(TDataSet &dataSet, const EDatabaseError &error, TDataAction &action);

// Attaches EventsTPostError to the data module's tables that several computers edit.
void AttachPostErrorRecovery(TDm &dm);

} // namespace tarvindo
