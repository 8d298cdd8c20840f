#include "MapControls.h"

#include "BlinkText.h"
#include "ExceptionText.h"

#include <stdexcept>

namespace tarvindo {

void TMapControls::ReplaceInfo(int VarID, const QString &Info) {
  if (TMapControl *c = FindID(VarID))
    c->Info = Info;
}

TClockControl::TClockControl(TBlinkText *AClock, int AControlID, int AMapID, QString AFormat)
    : Format(std::move(AFormat)), ControlID(AControlID), MapID(AMapID), Clock(AClock) {}

TClockControl::~TClockControl() = default;

void TClockControls::RefresClocks(const QDateTime &now, const TClockText &text,
                                  const std::function<void(const QString &)> &report) {
  for (const std::unique_ptr<TClockControl> &c : Items()) {
    try {
      if (!c->Clock)
        throw std::runtime_error("az óra objektuma már nem létezik (ID:" + std::to_string(c->ControlID) +
                                 ")");
      c->Clock->SetCaption(text(c->Format, now));
    } catch (...) {
      if (report)
        report(QStringLiteral("Hiba óra frissítésekor. ") + CurrentExceptionText());
    }
  }
}

} // namespace tarvindo
