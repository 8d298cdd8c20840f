// The database name label's menu commands "Mentés más néven" and "Táblázat import": the questions
// and dialogs around the copy and import routines of the data module.
#pragma once

#include "MemTable.h"

#include <QString>

#include <functional>

class QWidget;

namespace tarvindo {

class TDm;

// What the commands ask of the user; each has a dialog of its own unless replaced (tests).
struct TDbMenuUi {
  // The save dialog SaveDb in 'dir' with 'name' filled in; empty when cancelled.
  std::function<QString(const QString &dir, const QString &name)> SaveDb;
  // The open dialog OpenDb in 'dir' for an existing file; empty when cancelled.
  std::function<QString(const QString &dir)> OpenDb;
  // A warning with Yes and No, No by default; true for Yes.
  std::function<bool(const QString &caption, const QString &text)> AskYesNo;
  // The record editor on a new record of 'dataSet'; true when confirmed (TorzsNewRecord).
  std::function<bool(TDataSet &dataSet)> TorzsNewRecord;
  // A message the user acknowledges.
  std::function<void(const QString &text)> ShowMessage;
};

// The file dialogs and questions over 'parent'; the choices of the import in the record editor
// 'torzsNewRecord'.
TDbMenuUi DefaultDbMenuUi(QWidget *parent, std::function<bool(TDataSet &)> torzsNewRecord);

// The field list of ImportDataT: one truth value per kind of table to import.
TTableDef ImportDataTDef();

// SaveAsDbClick for a user of 'rights': asks for the file and the confirmations, copies the project
// database there and points the ini at it. True when the program is to restart on the copy.
bool SaveAsDb(const TDbMenuUi &ui, int rights);

// blzatimport1Click for a user of 'rights': asks for the other project and the choices in
// 'importDataT', then imports the chosen tables of its project file and the trends of its data
// file. Failures are reported table by table.
void ImportFromProject(TDm &dm, const TDbMenuUi &ui, int rights, TMemTable &importDataT);

} // namespace tarvindo
