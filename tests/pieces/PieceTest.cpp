// The piece under the finger: grabbing, turning, dragging within limits, the landing preview,
// and the launch that puts its tiles into the board.
#include <gtest/gtest.h>

#include <set>

#include "engine/Time.h"
#include "game/board/HexGridManager.h"
#include "game/pieces/Hex.h"
#include "game/pieces/HexGroup.h"
#include "game/pieces/HexGroupControl.h"
#include "game/pieces/HexShadow.h"
#include "game/pieces/ShadowsController.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;
using tazzle::Hex;
using tazzle::HexGridManager;
using tazzle::HexGridPos;
using tazzle::HexGroup;
using tazzle::HexGroupControl;
using Actions = tazzle::HexGroup::Actions;

class Piece : public ::testing::Test {
protected:
    explicit Piece(std::uint64_t seed = 11) : run(device, seed) {
        EXPECT_TRUE(run.Click("PlayButton"));
        run.Step(30);  // numbers drawn, shadows made
    }
    HexGroup& group() { return *run.board().nextHexGroup->GetComponent<HexGroup>(); }
    HexGroupControl& control() { return *run.board().nextHexGroup->GetComponent<HexGroupControl>(); }
    engine::Vector3 PiecePos() { return run.board().nextHexGroup->transform().position(); }
    std::set<std::pair<int, int>> ShadowCells() {
        std::set<std::pair<int, int>> cells;
        for (const auto& s : run.board().nextHexGroup->GetComponentInChildren<tazzle::ShadowsController>()->hexShadows) {
            if (s && s->gameObject()->activeSelf()) {
                HexGridPos p = HexGridManager::GetHexGridPosition(s->transform()->position());
                cells.insert({p.x, p.y});
            }
        }
        return cells;
    }
    Device device;
    GameRun run;
};

TEST_F(Piece, ATapTurnsItClockwiseBySixtyDegreesInAFewFramesWithASound) {
    float before = run.board().nextHexGroup->transform().rotation().z;
    engine::Vector2 spot = run.RestingSpot();
    run.PressAt({spot.x + 0.3f, spot.y + 0.2f});
    run.ReleaseAt({spot.x + 0.35f, spot.y + 0.2f});
    EXPECT_EQ(group().Action(), Actions::Rotate);
    EXPECT_EQ(run.engine().soundLog().back().clip, "rotate");
    run.Step(3);
    EXPECT_EQ(group().Action(), Actions::None) << "0.05 s";
    EXPECT_NEAR(run.board().nextHexGroup->transform().rotation().z - before, -60.0f, 1e-3);
    for (Hex* tile : group().Tiles()) {
        EXPECT_NEAR(tile->transform()->rotation().z, 0.0f, 1e-3) << "numbers stay upright";
    }
}

TEST_F(Piece, TwoQuickTapsAddUpToOneHundredTwentyDegrees) {
    engine::Vector2 spot = run.RestingSpot();
    run.PressAt(spot);
    run.ReleaseAt(spot);
    run.PressAt(spot);  // the first turn is still running
    run.ReleaseAt(spot);
    run.Step(5);
    EXPECT_NEAR(std::remainder(run.board().nextHexGroup->transform().rotation().z, 360.0f), -120.0f, 1e-3);
}

TEST_F(Piece, AClickQuickerThanAFrameStillTurnsItAndLetsGo) {
    // The press and the release reach the game in one poll; each must get a frame of its own,
    // or the release goes unseen and the piece stays held.
    run.TapAt(run.RestingSpot());
    run.Step(5);
    EXPECT_NEAR(std::remainder(run.board().nextHexGroup->transform().rotation().z, 360.0f), -60.0f, 1e-3);
    EXPECT_FALSE(control().IsGrabed());
}

TEST_F(Piece, APressAwayFromTheRestingSpotIsIgnored) {
    engine::Vector2 spot = run.RestingSpot();
    run.PressAt({spot.x + 0.9f, spot.y});
    run.MoveTo({spot.x + 0.9f, spot.y + 2.0f});
    EXPECT_FALSE(control().IsGrabed());
    EXPECT_EQ(PiecePos().xy(), spot);
}

TEST_F(Piece, TheDragKeepsEveryTileInsideTheBoardAndBelowTheStacks) {
    run.FillBoardExcept({{0, 1}, {0, 3}, {0, 5}, {1, 0}, {1, 2}, {2, 1}, {2, 3}, {3, 0}, {3, 2}, {4, 1}, {4, 3},
                         {5, 0}, {5, 2}, {6, 1}, {6, 3}, {6, 5}, {0, 7}, {2, 5}, {4, 5}, {1, 4}, {3, 4}, {5, 4}});
    run.Step();
    for (float fingerX : {-5.0f, 0.0f, 1.9f, 3.0f, 9.0f}) {
        run.DragFingerTo({fingerX, 8.0f});
        run.MoveTo({fingerX, 8.0f});  // the limit is measured where the piece was a frame ago
        for (Hex* tile : group().Tiles()) {
            engine::Vector3 p = tile->transform()->position();
            EXPECT_GE(p.x, -1e-3f);
            EXPECT_LE(p.x, 3.85038f + 1e-3f);
            HexGridPos cell = HexGroup::GetNearestHexGridPosition(p.xy());
            EXPECT_EQ(run.board().GetHex(cell.x, cell.y), nullptr) << "finger x " << fingerX;
        }
        EXPECT_NEAR(PiecePos().y, control().GetMaxY(), 1e-4) << "stopped at the height limit";
        run.ReleaseAt({fingerX, 8.0f});
        run.StepUntilSettled();
        run.Step(2);
        run.FillBoardExcept({});  // back to the same board for the next drag
    }
}

TEST_F(Piece, ALowReleaseReturnsTheSlideTakesTenFramesAtAnyTimeScale) {
    for (float scale : {1.0f, 0.25f}) {
        engine::Time::SetTimeScale(scale);
        engine::Vector2 spot = run.RestingSpot();
        float space = control().GetSpaceY();
        // The piece floats `space` above the finger: this keeps it just below the launch line.
        run.DragFingerTo({spot.x, -0.45f - space});
        ASSERT_LE(PiecePos().y, -0.4f);
        run.ReleaseAt({spot.x, -0.45f - space});
        EXPECT_EQ(group().Action(), Actions::ToDefault);
        int frames = 0;
        while (group().Action() == Actions::ToDefault && frames < 100) {
            run.Step();
            ++frames;
        }
        EXPECT_EQ(frames, 10) << "scale " << scale;
        EXPECT_EQ(PiecePos().xy(), spot);
        EXPECT_FALSE(run.board().Spawnable());
    }
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(Piece, TheLiftPutsTheLowestTileOnTheBottomRow) {
    struct Case {
        float x, y;  // world point of the lowest tile
        int lift;
    } cases[] = {{0.0f, -3.0f * 0.3705f, 4}, {0.64173f, -2.0f * 0.3705f, 2}, {2 * 0.64173f, 3 * 0.3705f, 0}};
    for (const Case& c : cases) {
        // Move the whole piece so that its lowest tile sits on the point.
        Hex* lowest = group().orderedChildren.back().get();
        engine::Vector3 offset = run.board().nextHexGroup->transform().position() - lowest->transform()->position();
        run.board().nextHexGroup->transform().SetPosition(engine::Vector3(c.x, c.y, 0.0f) + offset);
        EXPECT_EQ(group().GetDistY(), c.lift) << c.x << "," << c.y;
    }
}

TEST(NearestCell, AWrongParityRowGoesUpOrDownByTheExactRow) {
    struct Case {
        float x, y;
        int cellX, cellY;
    } cases[] = {
        {0.0f, 2.2f * 0.3705f, 0, 3},   // row 2 is wrong in column 0; 2.2 lies above 2
        {0.0f, 1.8f * 0.3705f, 0, 1},   // 1.8 rounds to 2, lies below it
        {0.0f, 2.0f * 0.3705f, 0, 1},   // an exact tie goes down
        {0.64173f, 3.0f * 0.3705f, 1, 2},
        {-0.64173f, 0.0f, -1, 0},       // no clamping: outside the board stays outside
    };
    for (const Case& c : cases) {
        HexGridPos p = HexGroup::GetNearestHexGridPosition({c.x, c.y});
        EXPECT_EQ(p.x, c.cellX) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.cellY) << c.x << "," << c.y;
    }
}

// The preview and the landing agree cell for cell, whatever the board and the turn.
class Preview : public Piece, public ::testing::WithParamInterface<std::tuple<int, float>> {};

TEST_P(Preview, ShadowsShowExactlyWhereTheTilesLand) {
    auto [turns, fingerX] = GetParam();
    // Uneven stacks to land under.
    run.Place(0, 15, 7);
    run.Place(1, 14, 8);
    run.Place(1, 12, 7);
    run.Place(3, 14, 8);
    run.Place(4, 15, 7);
    run.Place(4, 13, 8);
    run.Place(4, 11, 7);
    run.Place(6, 15, 8);
    run.Step();
    engine::Vector2 spot = run.RestingSpot();
    for (int i = 0; i < turns; ++i) {
        run.PressAt(spot);
        run.ReleaseAt(spot);
        run.Step(4);
    }
    run.DragFingerTo({fingerX, 0.6f});
    std::set<std::pair<int, int>> shadows = ShadowCells();
    bool valid = group().IsValidNearestHexGridPosByGroup() && PiecePos().y > -0.4f;
    EXPECT_EQ(!shadows.empty(), valid);
    std::vector<engine::Ref<Hex>> tiles;
    for (Hex* t : group().Tiles()) tiles.emplace_back(t);
    engine::Ref<HexGroup> launched = &group();
    run.ReleaseAt({fingerX, 0.6f});
    EXPECT_TRUE(ShadowCells().empty()) << "hidden at every release";
    if (!valid) return;
    EXPECT_TRUE(run.board().Spawnable());
    // Let it land; nothing on this board can merge with it.
    ASSERT_TRUE(run.StepUntil([&] { return !launched->enabled(); }, 120));
    std::set<std::pair<int, int>> landed;
    for (auto& t : tiles) {
        HexGridPos p = HexGridManager::GetHexGridPosition(t->transform()->position());
        landed.insert({p.x, p.y});
        EXPECT_EQ(run.board().GetHex(p.x, p.y), t.get());
    }
    EXPECT_EQ(landed, shadows) << turns << " turns, finger at " << fingerX;
}

INSTANTIATE_TEST_SUITE_P(TurnsAndPlaces, Preview,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3), ::testing::Values(0.3f, 1.3f, 1.925f, 2.9f, 3.6f)));

TEST_F(Piece, ALaunchHandsTheBoardToTheUndoRecordAndTheLandingPlaysItsSound) {
    engine::Vector2 spot = run.RestingSpot();
    run.DragFingerTo({spot.x, 0.5f});
    run.ReleaseAt({spot.x, 0.5f});
    EXPECT_EQ(group().Action(), Actions::ToTarget);
    EXPECT_FALSE(control().enabled()) << "no more input for this piece";
    EXPECT_TRUE(run.board().Spawnable());
    engine::Ref<HexGroup> launched = &group();
    ASSERT_TRUE(run.StepUntil([&] { return !launched->enabled(); }, 120));
    bool landSound = false;
    for (const auto& s : run.engine().soundLog()) landSound = landSound || s.clip == "land";
    EXPECT_TRUE(landSound);
    run.StepUntilSettled();
    EXPECT_FALSE(run.board().Spawnable()) << "the next piece came";
}

// A release while a turn still plays is taken as the piece turned: the turn asked for is the one
// that counts, and the tiles land where the rules put them for it.
TEST_F(Piece, AReleaseInTheMiddleOfATurnDropsThePieceTurned) {
    engine::Vector2 spot = run.RestingSpot();
    run.PressAt(spot);
    run.ReleaseAt(spot);
    ASSERT_EQ(group().Action(), Actions::Rotate);
    run.PressAt(spot);  // grabbed again at once, the turn still running
    run.MoveTo({spot.x, 0.3f});
    run.ReleaseAt({spot.x, 0.5f});
    ASSERT_EQ(group().Action(), Actions::ToTarget) << "the release is taken, not sent back";
    ASSERT_FALSE(run.board().Moves().empty());
    EXPECT_EQ(run.board().Moves().back().drop.turns, 1);
    ASSERT_TRUE(run.StepUntilSettled());
    for (int x = 0; x < HexGridManager::column; ++x) {
        for (int y = 0; y < HexGridManager::row; ++y) {
            Hex* hex = run.board().GetHex(x, y);
            EXPECT_EQ(hex != nullptr ? hex->HexNumber() : 0, run.board().Model().board.At(x, y)) << x << "," << y;
        }
    }
}

}  // namespace
