// "Importál" on the PLC page: an HVAC point list file becomes a PLC with its variables.
#pragma once

#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace tarvindo {

class TDm;

struct THvacImportHooks {
  // The target of WM_EnterDesign.
  QObject *MessageTarget = nullptr;
  QWidget *DialogParent = nullptr;
  // The open dialog (empty: cancelled); Qt's dialog unless set.
  std::function<QString(const QString &proposed)> AskFileName;
  // The error display of the station: each point line that could not be imported.
  std::function<void(const QString &text)> WErrorInfo;
  // The status bar laid out again for the new PLC.
  std::function<void()> StatusInfoSizeing;
};

void HVACImportBtnClick(TDm &dm, const THvacImportHooks &hooks);

} // namespace tarvindo
