#include "DmScreenTables.h"

#include "Dm.h"

#include <cmath>

namespace tarvindo {

namespace {

int WholeNumber(const QString &text, const QString &whole) {
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  if (!ok)
    throw EDatabaseError(QStringLiteral("'%1' nem érvényes egész szám (%2)").arg(text, whole));
  return n;
}

} // namespace

void FelbontasFelbontasChange(TDataSet &felbontas, const TFrameMetrics &metrics) {
  const QString text = felbontas.FieldByName("Felbontas").AsString();
  const qsizetype x = text.indexOf(QLatin1Char('x'));
  if (x < 0)
    return;
  const int w = WholeNumber(text.left(x), text);
  const int h = WholeNumber(text.mid(x + 1), text);
  felbontas.FieldByName("Width").SetAsInteger(w - 2 * metrics.SizingFrame);
  felbontas.FieldByName("Height").SetAsInteger(h - metrics.CaptionHeight - 91);
}

void ColorSchemaMaxColorsChange(TDataSet &colorSchema) {
  if (colorSchema.State() != TDataSetState::Edit && colorSchema.State() != TDataSetState::Insert)
    return;
  const int n = colorSchema.FieldByName("MaxColors").AsInteger();
  // Fewer than two base colours have no change-over point to spread.
  if (n < 2)
    return;
  for (int k = 1; k <= n - 1 && k <= 8; ++k)
    colorSchema.FieldByName(QStringLiteral("Exchange%1").arg(k))
        .SetAsFloat(std::round(k * 1000.0 / (n - 1)) / 10.0);
}

void AttachScreenTableHandlers(TDm &dm, std::function<TFrameMetrics()> metrics) {
  if (dm.HasDataSet(QStringLiteral("FelbontasT")))
    dm.DataSet(QStringLiteral("FelbontasT"))
        .SetOnChange(QStringLiteral("Felbontas"), [metrics = std::move(metrics)](TDataSet &d) {
          FelbontasFelbontasChange(d, metrics ? metrics() : TFrameMetrics());
        });
  if (dm.HasDataSet(QStringLiteral("ColorSchemaT")))
    dm.DataSet(QStringLiteral("ColorSchemaT")).SetOnChange(QStringLiteral("MaxColors"), [](TDataSet &d) {
      ColorSchemaMaxColorsChange(d);
    });
}

} // namespace tarvindo
