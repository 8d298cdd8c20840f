#include "ColorSchema.h"

#include "DataSet.h"

#include <algorithm>
#include <cmath>

namespace tarvindo {

namespace {

const char *const kFamilies[4] = {"Back", "BackTwo", "Font", "ForeTwo"};

// Where a value falls on a schema: one stop, or a mix of two neighbouring stops by 't'.
struct TPlace {
  int lower = 0;
  int upper = 0;
  float t = 0;
};

} // namespace

TColorSchema::TColorSchema(TDataSet &ColorSchemaT) {
  ID = ColorSchemaT.FieldByName("ID").AsInteger();
  Update(ColorSchemaT);
}

void TColorSchema::Update(TDataSet &ColorSchemaT) {
  for (int family = 0; family < 4; ++family)
    for (int stop = 0; stop < 12; ++stop)
      Colors[std::size_t(family)][std::size_t(stop)] =
          TColor(ColorSchemaT.FieldByName(QString::fromLatin1(kFamilies[family]) + QString::number(stop))
                     .AsInteger());
  MaxColor = ColorSchemaT.FieldByName("MaxColors").AsInteger();
  Exchange.fill(0);
  for (int k = 1; k <= 8; ++k)
    Exchange[std::size_t(k)] =
        float(ColorSchemaT.FieldByName(QStringLiteral("Exchange") + QString::number(k)).AsFloat());
  Exchange[9] = 100;
}

TColor TColorSchema::ColorOf(int family, float Min, float Max, float Value) const {
  const auto &row = Colors[std::size_t(family)];
  // An empty range has no percentage: a value above it takes the stop above, any other the one
  // below, and nothing is divided by 0.
  if (Max == Min)
    return Value > Max ? row[11] : row[0];
  const float p = float((double(Value) - double(Min)) * 100.0 / (double(Max) - double(Min)));
  if (std::isnan(p) || p < 0)
    return row[0];
  if (p > 100)
    return row[11];
  // A schema whose points end below 100 (or that has too few colours) keeps its last base colour
  // above its last point.
  const int last = std::clamp(MaxColor, 1, 10);
  TPlace place{last, last, 0};
  for (int i = 2; i <= last; ++i)
    if (p <= Exchange[std::size_t(i - 1)]) {
      place = {i - 1, i, 0};
      break;
    }
  const float from = Exchange[std::size_t(place.lower - 1)];
  const float d = Exchange[std::size_t(place.upper - 1)] - from;
  if (d == 0)
    return row[std::size_t(place.lower)];
  const float t = (p - from) / d;
  return GradientColor(row[std::size_t(place.lower)], row[std::size_t(place.upper)], t);
}

TMyColorArray TColorSchema::GetColorArray(float Min, float Max, float Value) const {
  TMyColorArray colors{};
  for (int family = 0; family < 4; ++family)
    colors[std::size_t(family)] = ColorOf(family, Min, Max, Value);
  return colors;
}

TColor TColorSchema::GetColor(float Min, float Max, float Value, int Index) const {
  if (Index < 1 || Index > 4)
    return kNoSchemaColor;
  return ColorOf(Index - 1, Min, Max, Value);
}

void TColorSchemaList::Update(TDataSet &ColorSchemaT) {
  const int id = ColorSchemaT.FieldByName("ID").AsInteger();
  for (TColorSchema &s : items_)
    if (s.ID == id) {
      s.Update(ColorSchemaT);
      return;
    }
  items_.emplace_back(ColorSchemaT);
}

TMyColorArray TColorSchemaList::GetColorArray(int ID, float Min, float Max, float Value) const {
  if (const TColorSchema *s = Find(ID))
    return s->GetColorArray(Min, Max, Value);
  return {kNoSchemaColor, kNoSchemaColor, kNoSchemaColor, kNoSchemaColor};
}

TColor TColorSchemaList::GetColor(int ID, float Min, float Max, float Value, int Index) const {
  if (const TColorSchema *s = Find(ID))
    return s->GetColor(Min, Max, Value, Index);
  return kNoSchemaColor;
}

} // namespace tarvindo
