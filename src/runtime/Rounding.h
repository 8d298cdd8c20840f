// Rounding of values to whole numbers as the whole program does it: nearest, a half to even.
#pragma once

#include <cmath>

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

} // namespace tarvindo
