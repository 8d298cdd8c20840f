// The designer's parts that other windows and commands supply: the property inspector, the
// clipboard's commands, the variable search window and the remaining tools of the design panel.
// Each comes with a stand-in that does nothing until the part is built.
#pragma once

#include <QString>

namespace tarvindo {

class TDataSet;

// The property inspector window ("Tulajdonságok").
class IInspector {
 public:
  virtual ~IInspector() = default;
  // Creates the window unless it exists.
  virtual void Create() = 0;
  // The grid lets go of its data (the selection is about to change or design mode ends).
  virtual void Detach() = 0;
  virtual void SetShown(bool shown) = 0;
  // Chooses the rows of the kind of the object whose row is current in 'controls' (the first of a
  // selection sets them up), and binds the grid to 'data': the objects table for one object, the
  // common row and the copies for several.
  virtual void SelectInspectorItem(TDataSet &controls, bool first) = 0;
  virtual void Bind(TDataSet &data) = 0;
};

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

// The design panel's other tools by their button's name: the Z order, the information texts, the
// selected object's variable and the alignment buttons.
class IDesignTools {
 public:
  virtual ~IDesignTools() = default;
  virtual void Click(const QString &button) = 0;
};

struct TInspectorStandIn : IInspector {
  void Create() override {}
  void Detach() override {}
  void SetShown(bool) override {}
  void SelectInspectorItem(TDataSet &, bool) override {}
  void Bind(TDataSet &) override {}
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
struct TDesignToolsStandIn : IDesignTools {
  void Click(const QString &) override {}
};

} // namespace tarvindo
