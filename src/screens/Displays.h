// The displays of the system, as the windows of the further displays are placed on them.
#pragma once

#include <QRect>

namespace tarvindo {

class IDisplays {
 public:
  virtual ~IDisplays() = default;
  // The number of displays.
  virtual int Count() const = 0;
  // The bounds of display 'n' (1: the first) on the desktop; empty for one that is not there.
  virtual QRect Bounds(int n) const = 0;
};

// The displays of QGuiApplication::screens(), in their order.
class TSystemDisplays : public IDisplays {
 public:
  int Count() const override;
  QRect Bounds(int n) const override;
};

} // namespace tarvindo
