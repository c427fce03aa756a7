// The synthesised sounds: the cheap oscillator must sound like the formula it stands for, and
// the music must loop without a click and never clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "content/GameSounds.h"

namespace {

constexpr double kRate = engine::kAudioSampleRate;

// The merge bell, straight from its formula with sin and exp at every sample.
double MergeBell(size_t i) {
    const double t = static_cast<double>(i) / kRate;
    const double env = std::min(1.0, t * 200.0) * std::exp(-t * 7.0);
    const double w = 2.0 * std::numbers::pi * 880.0 * t;
    return 0.35 * env * (std::sin(w) + 0.35 * std::sin(2.0 * w) + 0.12 * std::sin(3.0 * w));
}

TEST(GameSounds, ABellMatchesItsFormulaToAHairOverItsWholeLength) {
    const std::vector<float>& merge = *content::Sounds().merge.samples;
    ASSERT_EQ(merge.size(), static_cast<size_t>(0.35f * static_cast<float>(kRate)));
    double worst = 0.0;
    for (size_t i = 0; i < merge.size(); ++i) worst = std::max(worst, std::abs(merge[i] - MergeBell(i)));
    EXPECT_LT(worst, 1e-4) << "about -80 dB: nothing anyone hears";
}

TEST(GameSounds, TheMusicLoopsWithoutAClickAndNeverClips) {
    const std::vector<float>& music = *content::Music().samples;
    ASSERT_GT(music.size(), static_cast<size_t>(10.0 * kRate));
    float peak = 0.0f;
    for (float v : music) {
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, std::abs(v));
    }
    EXPECT_LT(peak, 1.0f);
    EXPECT_GT(peak, 0.05f) << "and it is heard";
    // Every note has ended before the loop comes round: the seam is silent on both sides.
    EXPECT_LT(std::abs(music.front()), 1e-3f);
    EXPECT_LT(std::abs(music.back()), 1e-2f);
}

}  // namespace
