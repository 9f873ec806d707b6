#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "graph_walk.h"

// The accumulator's shortcut through long runs of steps against the sum
// taken one addition at a time, checked at many points along the way.
TEST(Walk, AdvanceSumEqualsStepByStepSums)
{
    std::vector<float> slopes = {0.3f, 1.0f / 3.0f, 0.1f, 1.0f, 0.5f, 0.75f, 1.5f, 2.5f, 3.0f, 100.0f, 1e-3f,
                                 // exactly halfway between two multiples of the spacing in some binade
                                 0.375f, 3.0f / 1024.0f, 1.5f / (1 << 20), 5.0f / (1 << 22), 1e-45f, 3e-45f,
                                 1e-38f, 1.17549435e-38f, 3e38f, 2e-10f, std::numeric_limits<float>::infinity()};
    std::mt19937 random(11);
    std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
    std::uniform_int_distribution<int> exponent(-40, 4);
    for (int n = 0; n < 6; n++)
        slopes.push_back(std::ldexp(mantissa(random), exponent(random)));

    const int64_t total = 1 << 23;
    std::uniform_int_distribution<int64_t> point(0, total);
    for (float magnitude : slopes) {
        for (float slope : {magnitude, -magnitude}) {
            std::vector<int64_t> checks;
            for (int n = 0; n < 40; n++)
                checks.push_back(point(random));
            for (int64_t n = 0; n < 64; n++)
                checks.push_back(n);
            std::sort(checks.begin(), checks.end());

            float a = slope;
            int64_t done = 0;
            for (int64_t check : checks) {
                for (; done < check; done++) {
                    const float next = a + slope;
                    if (next == a) // the same addition gives the same sum forever
                        break;
                    a = next;
                }
                const float fast = advance_sum(slope, slope, check);
                ASSERT_TRUE(fast == a || (std::isnan(fast) && std::isnan(a)))
                    << "slope " << slope << " after " << check << ": " << fast << " instead of " << a;
            }
        }
    }
}
