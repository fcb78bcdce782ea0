// How the sound-server tests count the bursts a monitor heard when the server ran dry in the
// middle of one: its pieces make one burst, a shortened burst stays one of its own.
#include "platform/media/tests/MediaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using pellix::media::testing::HeardBurstStarts;

namespace {

constexpr uint32_t kRate = 22050;
constexpr size_t kBurst = kRate / 10;

// Silence with a 1 kHz tone at half of full scale over each (first sample, length).
std::vector<int16_t> Heard(const std::vector<std::pair<size_t, size_t>>& pieces)
{
    std::vector<int16_t> samples(kRate * 3);
    for (const auto& [first, length] : pieces)
        for (size_t i = first; i < first + length; ++i)
            samples[i] = static_cast<int16_t>(16384 * std::sin(2 * M_PI * 1000.0 * double(i) / kRate));
    return samples;
}

TEST(HeardBursts, PiecesOfOneBurstCountOnceAndShortenedBurstsStayApart)
{
    const size_t gap = kRate * 3 / 10; // between bursts, and as long as a stall's hole
    const struct {
        const char* what;
        std::vector<std::pair<size_t, size_t>> pieces;
        std::vector<size_t> starts;
    } cases[] = {
        {"whole bursts", {{1000, kBurst}, {9820, kBurst}}, {1000, 9820}},
        {"one cut by a hole", {{1000, kBurst}, {9820, 1000}, {9820 + 1000 + gap, kBurst - 1000}, {30000, kBurst}},
         {1000, 9820, 30000}},
        {"cut, some lost at the cut", {{1000, 402}, {1402 + gap, 1164}, {20000, kBurst}}, {1000, 20000}},
        {"the first shortened", {{1000, 1630}, {1000 + 1630 + gap, kBurst}}, {1000, 1000 + 1630 + gap}},
        {"two shortened", {{1000, 1630}, {2630 + gap, 1630}}, {1000, 2630 + gap}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto starts = HeardBurstStarts(Heard(c.pieces), kRate, kBurst);
        ASSERT_EQ(starts.size(), c.starts.size());
        for (size_t i = 0; i < starts.size(); ++i)
            EXPECT_NEAR(double(starts[i]), double(c.starts[i]), 12.0) << "burst " << i;
    }
}

} // namespace
