// The designer's parts that other windows and commands supply: the clipboard's commands, the
// variable search window and the chart object's property form.
// Each comes with a stand-in that does nothing until the part is built.
#pragma once

#include <QString>

class QWidget;

namespace tarvindo {

class TDataSet;

// The commands over the selection that go through the clipboard table, duplication and blocks.
class IClipboardUsers {
 public:
  virtual ~IClipboardUsers() = default;
  virtual void Cut() = 0;
  virtual void Copy() = 0;
  // 'copyAlign' -1 keeps the placement of the last paste.
  virtual void Paste(int copyAlign) = 0;
  virtual void Delete() = 0;
  virtual void Duplicate() = 0;
  virtual void BlockSave() = 0;
  virtual void BlockLoad() = 0;
};

// The variable search window of the map objects.
class IVariableSearch {
 public:
  virtual ~IVariableSearch() = default;
  virtual void Show() = 0;
  // Closes and frees the window when it exists.
  virtual void Close() = 0;
};

// The chart object's property form ("Grafikon beállításai") over the current row of ControlsT,
// which the designer holds in insert or edit state; QDialog::Accepted or a cancel, never posting.
class IChartForm {
 public:
  virtual ~IChartForm() = default;
  virtual int Execute(TDataSet &controls, QWidget *parent) = 0;
};

struct TClipboardUsersStandIn : IClipboardUsers {
  void Cut() override {}
  void Copy() override {}
  void Paste(int) override {}
  void Delete() override {}
  void Duplicate() override {}
  void BlockSave() override {}
  void BlockLoad() override {}
};
struct TVariableSearchStandIn : IVariableSearch {
  void Show() override {}
  void Close() override {}
};
// Until the chart form is built every chart form is cancelled.
struct TChartFormStandIn : IChartForm {
  int Execute(TDataSet &, QWidget *) override { return 0; }
};

} // namespace tarvindo
