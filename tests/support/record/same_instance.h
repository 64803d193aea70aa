// Field-by-field comparison of motion instances, naming every field that differs.
#pragma once

#include <gtest/gtest.h>

#include "model/motion_instance.h"

namespace testing_support {

// Success when every field of the two instances holds the same bits; otherwise
// a failure listing each differing field with both values.
::testing::AssertionResult sameInstance(const MotionInstance &actual,
                                        const MotionInstance &expected);

}  // namespace testing_support
