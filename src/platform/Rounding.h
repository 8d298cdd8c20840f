// Rounding of values to whole numbers as the whole program does it: nearest, a half to even.
#pragma once

#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

namespace tarvindo {

// 'x' rounded to the nearest whole number, a half to the even neighbour (2.5 -> 2, 3.5 -> 4,
// -2.5 -> -2). NaN and infinities come back unchanged.
inline double RoundHalfEven(double x) {
  if (!std::isfinite(x))
    return x;
  // std::round takes a half away from zero; halves alone need the even neighbour instead.
  if (std::fabs(x - std::trunc(x)) == 0.5)
    return 2.0 * std::round(x / 2.0);
  return std::round(x);
}

// 'x' rounded as RoundHalfEven and taken as an int; nothing when no int holds the result (NaN and
// infinities included). Converting such a double to int is undefined behaviour in C++.
inline std::optional<int> TryRoundToInt(double x) {
  const double r = RoundHalfEven(x);
  // Both bounds are exact doubles; NaN fails the comparison.
  if (!(r >= -2147483648.0 && r <= 2147483647.0))
    return std::nullopt;
  return static_cast<int>(r);
}

// The rounding of screen code: TryRoundToInt, or a std::range_error whose text names the value,
// for the caller's exception guard to report.
inline int RoundToInt(double x) {
  if (const std::optional<int> r = TryRoundToInt(x))
    return *r;
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", x);
  throw std::range_error(std::string("A(z) ") + text + " érték nem kerekíthető egész számra");
}

} // namespace tarvindo
