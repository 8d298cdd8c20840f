// The data module's handler of the record-stack definitions: a posted stack gets its data table,
// whose key values are unique.
#pragma once

#include <QString>

namespace tarvindo {

class TConnection;
class TDataSet;
class TDm;

// StackTAfterPost: creates the table "stackt" + the ID of the current row of 'stackT' on the data
// store, in its dialect, with its unique key index. A failure to create the table, also the one of
// a table that exists already when a stack is edited, is reported through the error channel with
// the statement.
void StackTAfterPost(TDm &dm, TDataSet &stackT);
// Sets StackTAfterPost as the AfterPost handler of StackT.
void AttachStackHandlers(TDm &dm);

// The unique index on "keyvalue" of the table "stackt" + 'stackId', so that two stations saving in
// the same hour cannot both write a key. Made when missing; empty when it exists afterwards, else
// why not. A table that already holds a key twice keeps its rows and stays without the index.
QString CreateStackKeyIndex(TConnection &data, int stackId);

} // namespace tarvindo
