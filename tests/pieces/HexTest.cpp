// The tile: its number, its visuals and its timed animations.
#include <gtest/gtest.h>

#include "content/art/SkinPalette.h"
#include "engine/SpriteRenderer.h"
#include "game/board/HexGridManager.h"
#include "game/pieces/Hex.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;
using tazzle::Hex;

// The visuals are children of the tile, with the newest at the highest index.
engine::SpriteRenderer* VisualRenderer(Hex* hex, int index) {
    return hex->gameObject()->child(index)->GetComponent<engine::SpriteRenderer>();
}

TEST(Tile, ANumberWrittenBeforeTheFirstFrameGrowsInFromNothingDrawnOnTop) {
    Device device;
    GameRun run(device);
    Hex* hex = run.Place(3, 8, 4);
    // Placing a tile only sets its number; the visual does not exist until the tile has had a
    // frame.
    EXPECT_EQ(hex->gameObject()->childCount(), 0);
    run.Step();  // first frame: the visual is made and starts growing
    ASSERT_EQ(hex->gameObject()->childCount(), 1);
    EXPECT_EQ(hex->HexNumber(), 4) << "no number is drawn over a written one";
    engine::GameObject* visual = hex->gameObject()->child(0);
    EXPECT_EQ(visual->GetComponent<engine::SpriteRenderer>()->sprite, run.engine().GetSprite("tile_4"));
    float last = visual->transform().localScale.x;
    EXPECT_GT(last, 0.0f);
    EXPECT_LT(last, 0.5f);
    EXPECT_EQ(VisualRenderer(hex, 0)->sortingOrder, 1);
    // Starts at 1 because the step that made the visual has already grown it once. The cap of 60
    // ends the loop if the growth ever stalls short of 0.5.
    int frames = 1;
    while (visual->transform().localScale.x < 0.5f && frames < 60) {
        run.Step();
        ++frames;
        EXPECT_GE(visual->transform().localScale.x, last);
        last = visual->transform().localScale.x;
    }
    EXPECT_EQ(frames, 10) << "rate 6 per second: ten frames to full size";
    EXPECT_FLOAT_EQ(visual->transform().localScale.y, 0.5f);
    EXPECT_EQ(visual->transform().localScale.z, 0.0f);
    EXPECT_EQ(VisualRenderer(hex, 0)->sortingOrder, 1) << "still growing on the frame it arrives";
    // The drawing order drops back one frame after full size is reached, so it takes this extra
    // step to see it.
    run.Step();
    EXPECT_EQ(VisualRenderer(hex, 0)->sortingOrder, 0);
}

TEST(Tile, DestroyHexKeepsOnlyTheNewestVisual) {
    Device device;
    GameRun run(device);
    Hex* hex = run.Place(3, 8, 2);
    // Fifteen frames outlast the ten of growing in, so the tile is at rest with one finished
    // visual.
    run.Step(15);
    ASSERT_EQ(hex->gameObject()->childCount(), 1);
    hex->DestroyHex();
    run.Step();
    EXPECT_EQ(hex->gameObject()->childCount(), 1) << "a single visual stays";

    // Each refresh adds a visual and leaves the older ones in place. With the one already there
    // that makes three, so the newest is child 2; it is remembered now because the indexes shift
    // once the others go.
    hex->RefreshHexColor();
    hex->RefreshHexColor();
    engine::GameObject* newest = hex->gameObject()->child(2);
    hex->DestroyHex();
    run.Step();
    ASSERT_EQ(hex->gameObject()->childCount(), 1);
    EXPECT_EQ(hex->gameObject()->child(0), newest);
}

TEST(Tile, MovesEndExactlyOnTheirGoalAndKnockOutsShowTheColourThenVanish) {
    Device device;
    GameRun run(device);
    Hex* hex = run.Place(3, 8, 5);
    run.Step(15);
    engine::Vector3 goal{1.0f, 4.0f, 0.0f};
    hex->StartToTargetPos(goal);
    // Three frames are 0.05 s, enough for the whole move.
    run.Step(3);
    EXPECT_EQ(hex->transform()->position(), goal);

    // A Ref turns false once its object is destroyed, so the tile's end can be checked without
    // touching a dead pointer. The hex pointer must not be used after that.
    engine::Ref<engine::GameObject> tile = hex->gameObject();
    hex->StartDisappear({2.0f, 2.0f, 0.0f});
    run.Step();
    ASSERT_TRUE(tile);
    // The colour visual takes the place of the numbered one, hence still a single child.
    ASSERT_EQ(tile->childCount(), 1);
    // The colour visual: the flat face in the number's colour.
    const auto* colour = tile->child(0)->GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(colour->sprite, run.engine().GetSprite("hex_flat"));
    EXPECT_EQ(colour->color, content::Skin(0).TileColor(5));
    // One step has already run, so this makes fourteen: the tile has reached its goal but still
    // exists. The fifteenth step, a quarter second in all, removes it.
    run.Step(13);
    ASSERT_TRUE(tile) << "a quarter second, plus the step that ends it";
    EXPECT_EQ(tile->transform().position(), (engine::Vector3{2.0f, 2.0f, 0.0f}));
    run.Step();
    EXPECT_FALSE(tile);
}

TEST(Tile, RaisingANumberPlaysTheRightSoundAndANineBecomesABomb) {
    Device device;
    GameRun run(device);
    Hex* eight = run.Place(3, 8, 8);
    Hex* nine = run.Place(3, 10, 9);
    run.Step(15);
    size_t before = run.engine().soundLog().size();
    // Raising 8 gives 9, the highest plain number, which has a sound of its own. Raising 9 gives
    // the bomb and plays the ordinary merge sound.
    eight->IncreaseHexNumber();
    // The size is checked as well as the clip, so a second sound played by the same raise would
    // fail here.
    ASSERT_EQ(run.engine().soundLog().size(), before + 1);
    EXPECT_EQ(run.engine().soundLog().back().clip, "max_hex");
    nine->IncreaseHexNumber();
    EXPECT_EQ(run.engine().soundLog().back().clip, "merge");
    EXPECT_TRUE(nine->IsHexBomb());
    // The number changes at once, but the new face needs frames to be made and to replace the old
    // one as the first child.
    run.Step(15);
    EXPECT_EQ(nine->gameObject()->child(0)->GetComponent<engine::SpriteRenderer>()->sprite,
              run.engine().GetSprite("tile_bomb"));
}

}  // namespace
