#pragma once
// The values the XY Accuracy field steps through: 1, 2 and 5 times each power of ten, from the
// field's smallest value to its largest (0.001, 0.002, 0.005, 0.01 ... 0.5, 1), ascending. A wheel
// notch or an arrow key thus changes the accuracy by a factor of 2 to 2.5, never across its range.
// Values outside from .. to are left out; from and to are positive.

#include <vector>

std::vector<float> OneTwoFiveSteps(float from, float to);
