// Saving the project database under another name, and importing chosen tables and the trends of
// another project.
#pragma once

#include <QString>

namespace tarvindo {

class TConnection;
class TDataSet;
class TDm;

enum class TSaveAsResult { Saved, SameFile, Failed };

// Copies the project file (DataDir + ProjectDbName) to 'target' (".db" appended when it has no
// extension) and points the ini keys "Path" and "Name" of the section "Database" at the copy. The
// copy is written under a temporary name beside the target and renamed over it, so a failed copy
// leaves the target and the ini as they were ('failure' says why). SameFile: the target is the
// project file itself; nothing happens.
TSaveAsResult SaveProjectAs(const QString &target, QString &failure);

// The other project's data file: "<folder>/<stem>Data.db" of its project file.
QString ImportDataFileOf(const QString &projectFile);

// Appends every row of the same-named table of 'source' to 'dest', each with a new ID, in one
// transaction: a failure leaves 'dest' as it was and is reported as the table name + " import
// hiba. " + message. Whether the table was imported.
bool ImportTables(TDataSet &dest, TConnection &source);

// The forms ("UrLap") and their lists ("UrlapList") of 'source': each list row follows its form to
// the form's new ID; list rows of no form are left out. One transaction, reported as ImportTables.
bool ImportForms(TDm &dm, TConnection &source);

// The trends ("Grafikon") of another project's data file with their lines ("GrafikonLines"), each
// line following its trend's new ID. One transaction; a failure is reported as "Grafikon import
// hiba. " + message.
bool ImportCharts(TDm &dm, TConnection &sourceData);

} // namespace tarvindo
