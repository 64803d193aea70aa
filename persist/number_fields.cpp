/*
 * Makes doubles from decimal text and from special values, whose sign copysign sets even on a NaN.
 */
#include "persist/number_fields.h"

#include <math.h>
#include <stdlib.h>

namespace persist {

double decimalValue(const char *text) {
  return strtod(text, nullptr);
}

double specialValue(bool infinity, bool negative) {
  double magnitude = infinity ? HUGE_VAL : NAN;
  return copysign(magnitude, negative ? -1.0 : 1.0);
}

}  // namespace persist
