#include "DmSettings.h"

#include "Dm.h"

#include <cmath>

namespace tarvindo {

void SettingsTAfterPost(TDm &dm, const TSettingsHooks &hooks) {
  if (!hooks.Zoom || !hooks.SetZoom || !dm.HasDataSet(QStringLiteral("SettingsT")))
    return;
  TDataSet &settings = dm.DataSet(QStringLiteral("SettingsT"));
  if (!settings.Active() || settings.IsEmpty())
    return;
  const TField &zoom = settings.FieldByName("Zoom");
  if (zoom.IsNull() || zoom.AsInteger() <= 0)
    return;
  if (zoom.AsInteger() != std::lround(hooks.Zoom() * 100.0))
    hooks.SetZoom(zoom.AsInteger());
}

void AttachSettingsHandlers(TDm &dm, TSettingsHooks hooks) {
  const auto afterPost = [&dm, hooks](TDataSet &) { SettingsTAfterPost(dm, hooks); };
  for (const QString &name : {QStringLiteral("SettingsT"), QStringLiteral("SetByPCT")})
    if (dm.HasDataSet(name))
      dm.DataSet(name).AfterPost = afterPost;
}

} // namespace tarvindo
