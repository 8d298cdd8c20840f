// The colour schemas of the project as the objects take their colours from them
// (ColorSchemaList): one entry per row of the ColorSchema table. Widget-free.
#pragma once

#include "AbrakColors.h"

#include <array>
#include <vector>

namespace tarvindo {

class TDataSet;

// The no-colour value an unknown schema answers.
constexpr TColor kNoSchemaColor = 0x1FFFFFFF;

// The four colours of one position on a schema: back, back-two, font and fore-two.
using TMyColorArray = std::array<TColor, 4>;

// One schema: twelve colour stops in four colour families, spread over a value range by its
// change-over points.
struct TColorSchema {
  TColorSchema() = default;
  // Create: the schema of the current row of 'ColorSchemaT' (its ID, then Update).
  explicit TColorSchema(TDataSet &ColorSchemaT);

  // Reloads the colours, MaxColor and Exchange from the current row of 'ColorSchemaT' by column
  // name; an empty column gives 0.
  void Update(TDataSet &ColorSchemaT);

  // The four colours of 'Value' placed between 'Min' and 'Max'.
  TMyColorArray GetColorArray(float Min, float Max, float Value) const;
  // One family of them: 'Index' 1 back, 2 back-two, 3 font, 4 fore-two; kNoSchemaColor for any
  // other index.
  TColor GetColor(float Min, float Max, float Value, int Index) const;

  int ID = 0;
  // The families Back, BackTwo, Font and ForeTwo, each with its stops 0 (below the range) to 11
  // (above it).
  std::array<std::array<TColor, 12>, 4> Colors{};
  // The number of base colours in use (MaxColors).
  int MaxColor = 0;
  // Change-over points in percent: [0] is 0, [1] to [8] Exchange1 to Exchange8, [9] is 100.
  std::array<float, 12> Exchange{};

 private:
  TColor ColorOf(int family, float Min, float Max, float Value) const;
};

class TColorSchemaList {
 public:
  // The first schema whose ID is 'id'; nullptr when none has it.
  const TColorSchema *Find(int id) const {
    for (const TColorSchema &s : items_)
      if (s.ID == id)
        return &s;
    return nullptr;
  }
  void Append(const TColorSchema &schema) { items_.push_back(schema); }
  void Clear() { items_.clear(); }
  int Count() const { return int(items_.size()); }
  const std::vector<TColorSchema> &Items() const { return items_; }

  // The schema of the current row of 'ColorSchemaT' takes the row's values; a row no schema has
  // yet is appended.
  void Update(TDataSet &ColorSchemaT);

  // The colours of schema 'ID' (four times kNoSchemaColor when none has it).
  TMyColorArray GetColorArray(int ID, float Min, float Max, float Value) const;
  TColor GetColor(int ID, float Min, float Max, float Value, int Index) const;

 private:
  std::vector<TColorSchema> items_;
};

} // namespace tarvindo
