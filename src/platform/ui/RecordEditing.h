// The record editor as the pages of every subsystem reach it: a new, changed or deleted row of one
// of their tables, each through the user. The shell implements it.
#pragma once

namespace tarvindo {

class TDataSet;

class IRecordEditor {
 public:
  virtual ~IRecordEditor() = default;
  // TorzsNewRecord: a new record of 'dataSet' in the editor; true when it was stored with OK.
  virtual bool TorzsNewRecord(TDataSet &dataSet) = 0;
  // TorzsModRecord: the current record of 'dataSet' in the editor; true when it was stored with OK.
  virtual bool TorzsModRecord(TDataSet &dataSet) = 0;
  // TorzsDelRecord: asks, then deletes the current record (or marks it void when the dataset has
  // a field "Rontott"); true when the user answered Yes.
  virtual bool TorzsDelRecord(TDataSet &dataSet) = 0;
};

} // namespace tarvindo
