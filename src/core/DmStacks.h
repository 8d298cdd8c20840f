// The data module's handler of the record-stack definitions: a posted stack gets its data table.
#pragma once

namespace tarvindo {

class TDataSet;
class TDm;

// StackTAfterPost: creates the table "stackt" + the ID of the current row of 'stackT' on the data
// store, in its dialect. A failure, also the one of a table that exists already when a stack is
// edited, is reported through the error channel with the statement.
void StackTAfterPost(TDm &dm, TDataSet &stackT);
// Sets StackTAfterPost as the AfterPost handler of StackT.
void AttachStackHandlers(TDm &dm);

} // namespace tarvindo
