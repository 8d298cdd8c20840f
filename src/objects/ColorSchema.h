// The colour schemas of the project as the objects take their colours from them
// (ColorSchemaList): one entry per row of the ColorSchema table. Widget-free.
#pragma once

#include "AbrakColors.h"

#include <array>
#include <vector>

namespace tarvindo {

// One schema: twelve colour stops in four colour families, spread over a value range by its
// change-over points.
struct TColorSchema {
  int ID = 0;
  // The families Back, BackTwo, Font and ForeTwo, each with its stops 0 (below the range) to 11
  // (above it).
  std::array<std::array<TColor, 12>, 4> Colors{};
  // The number of base colours in use (MaxColors).
  int MaxColor = 0;
  // Change-over points in percent: [0] is 0, [1] to [8] Exchange1 to Exchange8, [9] is 100.
  std::array<float, 12> Exchange{};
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

 private:
  std::vector<TColorSchema> items_;
};

} // namespace tarvindo
