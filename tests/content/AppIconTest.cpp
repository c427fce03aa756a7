// The app icon the build installs for desktops: a tile centred on a clear background, in
// straight alpha as a PNG wants it, with its number only where there are pixels enough for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "content/art/AppIcon.h"

namespace {

struct Px {
    int r = 0, g = 0, b = 0, a = 0;
};

Px At(const engine::Image& image, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
}

TEST(AppIcon, EverySizeIsACentredTileOnAClearBackground) {
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        SCOPED_TRACE("size " + std::to_string(size));
        const engine::Image icon = content::PaintAppIcon(size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        ASSERT_EQ(icon.rgba.size(), static_cast<std::size_t>(size) * size * 4);
        for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}}) {
            EXPECT_EQ(At(icon, x, y).a, 0) << "corner " << x << "," << y;
        }
        EXPECT_EQ(At(icon, size / 2, size / 2).a, 255);

        int darkInk = 0, darkenedEdges = 0;
        double weight = 0.0, sumX = 0.0, sumY = 0.0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const Px p = At(icon, x, y);
                // Premultiplied colour left in the file would darken every soft edge toward black.
                if (p.a > 0 && p.a < 128 && std::max({p.r, p.g, p.b}) <= 100) ++darkenedEdges;
                if (p.a == 255 && p.r + p.g + p.b < 240) ++darkInk;
                weight += p.a;
                sumX += p.a * x;
                sumY += p.a * y;
            }
        }
        EXPECT_EQ(darkenedEdges, 0);
        // The outline is symmetric both ways, so its weight lies at the middle of the square;
        // a tile a pixel off to one side moves it by a pixel.
        const double middle = (size - 1) * 0.5;
        EXPECT_NEAR(sumX / weight, middle, 0.2) << "not centred across";
        EXPECT_NEAR(sumY / weight, middle, 0.2) << "not centred down";
        if (size >= 32) {
            EXPECT_GT(darkInk, size * size / 100) << "the number is missing";
        } else {
            EXPECT_EQ(darkInk, 0) << "a digit a few pixels tall is only a smudge";
        }
    }
}

TEST(AppIcon, ASizeOutOfRangeGivesAnEmptyPicture) {
    for (int size : {0, -16, content::kAppIconMaxSize + 1}) {
        const engine::Image icon = content::PaintAppIcon(size);
        EXPECT_EQ(icon.width, 0) << size;
        EXPECT_TRUE(icon.rgba.empty()) << size;
    }
}

}  // namespace
