// Settling, merging, bombs and the coins they pay: the board resolving after a landing.
#include <gtest/gtest.h>

#include "engine/PlayerPrefs.h"
#include "game/board/HexGridManager.h"
#include "game/pieces/Hex.h"
#include "game/scoring/CoinAnimControl.h"
#include "game/scoring/ComboControl.h"
#include "game/scoring/ScoreManager.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;
using tazzle::Hex;
using tazzle::HexGridManager;
using tazzle::HexGridPos;

// A game in play with nothing on the board but what a test places.
class Board : public ::testing::Test {
protected:
    Board() : run(testing_support::BeforeTheTutorialsEnd(device), 3) {
        EXPECT_TRUE(run.Click("PlayButton"));
        // The dealt piece stays on its resting spot; the tests work on the board alone.
    }
    HexGridManager& board() { return run.board(); }
    // Gives 0 for an empty cell, so the tests below compare with 0 to say that a cell is empty.
    int Number(int x, int y) {
        Hex* h = board().GetHex(x, y);
        return h == nullptr ? 0 : h->HexNumber();
    }
    // Each tuple is column, row, number. All tiles are placed before the single step, so they grow
    // in together and a test starts from a finished layout.
    void PlaceAll(std::initializer_list<std::tuple<int, int, int>> tiles) {
        for (auto [x, y, n] : tiles) run.Place(x, y, n);
        run.Step();  // they grow in
    }
    int Score() { return run.score().Score(); }
    int CoinsInFlight() {
        std::vector<tazzle::CoinAnimControl*> coins;
        run.engine().Find("Canvas")->GetComponentsInChildren(coins);
        int n = 0;
        for (auto* c : coins) n += c->isStart ? 1 : 0;
        return n;
    }
    // Must stay above run: members are initialised in declaration order, and the constructor
    // passes device on while building run.
    Device device;
    GameRun run;
};

TEST_F(Board, TheWorkedExampleMergesIntoTheHighestTileWithItsTimings) {
    // Cells touch two rows apart in one column, or one row apart in neighbouring columns. Both
    // outer tiles therefore touch (2,15) but not each other, and only the root joins the three
    // into a group.
    PlaceAll({{2, 15, 2}, {1, 14, 2}, {3, 14, 2}});
    // Taken before the merge starts, because the two outer cells read as null straight after
    // StartDeleteHexs. A Ref follows the tile rather than the cell and turns false once the tile
    // is gone, which is how the flight's end is seen below.
    engine::Ref<Hex> right = board().GetHex(3, 14);
    engine::Ref<Hex> left = board().GetHex(1, 14);
    engine::Ref<Hex> root = board().GetHex(2, 15);
    board().StartDeleteHexs();

    // At once: both outer tiles fly into the root, their cells cleared, 2 + 2 + 2 scored.
    EXPECT_EQ(Score(), 6);
    // One group counts once, however many tiles it holds, and it counts at the start of the
    // flight.
    EXPECT_EQ(board().mergeCount, 1);
    EXPECT_EQ(board().GetHex(1, 14), nullptr);
    EXPECT_EQ(board().GetHex(3, 14), nullptr);
    EXPECT_EQ(root->HexNumber(), 2);
    ASSERT_EQ(root->gameObject()->childCount(), 2) << "the colour visual joins, the number goes at the frame's end";

    // The step counts fit frames of 1/60 s: 8 steps are 0.133 s, 9 are 0.15 s, and the tenth, at
    // 0.167 s, is the first past 0.16 s.
    run.Step(8);
    EXPECT_TRUE(right && left) << "a seventh of a second in flight";
    run.Step();
    EXPECT_FALSE(right);
    EXPECT_FALSE(left);
    EXPECT_EQ(root->HexNumber(), 2) << "raised only after 0.16 s";
    run.Step();
    EXPECT_EQ(root->HexNumber(), 3);
    EXPECT_EQ(run.engine().soundLog().back().clip, "merge");
    EXPECT_EQ(board().availableHexNumbers.back(), 3) << "new pieces may now carry a 3";
    // Starts at 10 for the 8 + 1 + 1 steps already taken. The remaining waits add 6 and 12 frames,
    // giving 28; the limit of 60 turns a board that never settles into a failure instead of a
    // hang.
    int frames = 10;
    while (board().IsResolving() && frames < 60) {
        run.Step();
        ++frames;
    }
    EXPECT_EQ(frames, 28);
    EXPECT_FALSE(board().IsResolving()) << "0.16 + 0.1 + 0.2 s, then a pass that finds nothing";
    EXPECT_FALSE(board().Spawnable());
}

TEST(Labels, TheRootIsLabelledFirstAndTheWalkIsDepthFirst) {
    Device device;
    GameRun run(device);
    // A bent line: (0,15) (1,14) (2,13) (2,11): labels 1, 2, 3, 4 along it.
    for (auto [x, y] : {std::pair{0, 15}, {1, 14}, {2, 13}, {2, 11}}) run.Place(x, y, 4);
    std::vector<HexGridPos> group;
    // The search starts from the lowest tile on purpose: the group must still come back with the
    // highest one first, wherever the search began.
    run.board().GetSameColorHexPos(4, HexGridPos(2, 11), group);
    ASSERT_EQ(group.size(), 4u);
    EXPECT_TRUE(group[0].Equals(0, 15)) << "ordered by row descending: the root is the highest tile";
    HexGridManager::ResetFlag(group);
    // Index 0 names the root within the group, so this relies on the order checked just above. The
    // distances it writes are what Quicksort then sorts by, nearest first.
    run.board().SetDistances(0, group);
    std::vector<HexGridPos> sorted = HexGridManager::Quicksort(group);
    std::vector<int> labels;
    for (const auto& p : sorted) labels.push_back(p.distance);
    EXPECT_EQ(labels, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(sorted.back().Equals(2, 11));
}

TEST_F(Board, FourFivesInAColumnBecomeOneSixInTheHighestCell) {
    PlaceAll({{0, 15, 5}, {0, 13, 5}, {0, 11, 5}, {0, 9, 5}});
    board().StartDeleteHexs();
    ASSERT_TRUE(run.StepUntil([&] { return !board().IsResolving(); }));
    // The number goes up by one whatever the group's size: four 5s give a 6, while the score takes
    // their sum, 4 x 5 = 20.
    EXPECT_EQ(Number(0, 15), 6);
    for (int y : {13, 11, 9}) EXPECT_EQ(Number(0, y), 0);
    EXPECT_EQ(Score(), 20);
}

TEST_F(Board, TwoTilesDoNotMergeAndGroupsMergeInScanOrder) {
    PlaceAll({{3, 14, 7}, {3, 12, 7}});
    board().StartDeleteHexs();
    run.StepUntil([&] { return !board().IsResolving(); });
    EXPECT_EQ(Number(3, 14), 7);
    EXPECT_EQ(Number(3, 12), 7);
    // Still 0 here, so the counts of 1 and 2 further down belong to the second cascade alone. The
    // two 7s stay on the board, but column 3 touches neither column 0 nor column 6.
    EXPECT_EQ(board().mergeCount, 0);

    // The 2s reach lower, so they go first; then the 1s.
    PlaceAll({{0, 15, 1}, {0, 13, 1}, {0, 11, 1}, {6, 15, 2}, {6, 13, 2}, {6, 11, 2}, {6, 9, 2}});
    board().StartDeleteHexs();
    run.Step();
    EXPECT_EQ(board().mergeCount, 1);
    EXPECT_EQ(Number(6, 9), 0) << "the furthest 2 goes first";
    EXPECT_EQ(Number(0, 13), 1) << "the 1s wait for the next pass";
    run.StepUntil([&] { return !board().IsResolving(); });
    EXPECT_EQ(board().mergeCount, 2);
    EXPECT_EQ(Number(6, 15), 3);
    EXPECT_EQ(Number(0, 15), 2);
}

TEST_F(Board, AMergedNumberCompletesTheNextGroupAfterTheSettle) {
    // Three 1s make a 2 at (2,15) that then joins the 2s beside it.
    PlaceAll({{2, 15, 1}, {2, 13, 1}, {2, 11, 1}, {1, 14, 2}, {3, 14, 2}});
    board().StartDeleteHexs();
    run.StepUntil([&] { return !board().IsResolving(); });
    // The outer 2s do not touch each other, so nothing joins them until the new 2 appears between
    // them. The score is 1 + 1 + 1 for the first merge and 2 + 2 + 2 for the second.
    EXPECT_EQ(board().mergeCount, 2);
    EXPECT_EQ(Number(2, 15), 3);
    EXPECT_EQ(Number(1, 14), 0);
    EXPECT_EQ(Number(3, 14), 0);
    EXPECT_EQ(Score(), 3 + 6);
}

TEST_F(Board, ThreeNinesMakeABombThatWaitsForTheBoardToSettle) {
    // The 4 under the left 9 must rise into the hole before the bomb may go off.
    PlaceAll({{2, 15, 9}, {1, 14, 9}, {3, 14, 9}, {1, 12, 4}});
    board().StartDeleteHexs();
    // A bomb is the number 10, reached by the same raise by one that turns 2s into a 3.
    ASSERT_TRUE(run.StepUntil([&] { return Number(2, 15) == 10; }, 30));
    Hex* bomb = board().GetHex(2, 15);
    EXPECT_TRUE(bomb->IsHexBomb());
    run.Step(12);
    EXPECT_EQ(run.engine().soundLog().back().clip, "merge");

    bool settledFirst = false;
    ASSERT_TRUE(run.StepUntil([&] {
        if (board().GetHex(2, 15) != nullptr) return false;
        // Recorded in the very frame the bomb's cell empties. The blast goes on to remove the 4 as
        // well, so a look after the cascade would find (1,14) empty and prove nothing about the
        // order.
        settledFirst = Number(1, 14) == 4 && Number(1, 12) == 0;
        return true;
    }));
    EXPECT_TRUE(settledFirst) << "the hole closed before the bomb went off";
    run.StepUntil([&] { return !board().IsResolving(); });
    EXPECT_TRUE(board().IsHexGridEmpty()) << "the 4 sat in the band and went with it";
}

TEST_F(Board, ABombAtThreeEightBlastsTenCellsAndScoresOneHundredTen) {
    // Column 3 above the bomb is full, so nothing rises before it goes off.
    PlaceAll({{3, 14, 1}, {3, 12, 2}, {3, 10, 1}, {3, 8, 10}, {0, 9, 4}, {4, 7, 4}});
    int blasts = 0;
    board().StartDeleteHexs();
    ASSERT_TRUE(run.StepUntil([&] {
        blasts = std::max(blasts, static_cast<int>(run.engine().Find("HexGridManager")->childCount()));
        return !board().IsResolving();
    }));
    // The score does not depend on what the blast hits: two 4s are caught here, a single 5 in the
    // top-row test and no other tile in the coin test, and each blast adds 110.
    EXPECT_EQ(Score(), 110);
    EXPECT_EQ(Number(0, 9), 0);
    EXPECT_EQ(Number(4, 7), 0);
    EXPECT_EQ(Number(3, 8), 0);
    EXPECT_EQ(Number(3, 14), 1) << "outside the band";
    EXPECT_EQ(Number(3, 10), 1);
}

TEST_F(Board, ABombInTheTopRowBlastsTheCellRightBelowIt) {
    PlaceAll({{2, 15, 10}, {2, 13, 5}, {2, 11, 6}});
    // Watches the tile itself, since its cell would also read as empty if the tile had merely
    // risen into the bomb's place.
    engine::Ref<Hex> below = board().GetHex(2, 13);
    board().StartDeleteHexs();
    run.StepUntil([&] { return !board().IsResolving(); });
    EXPECT_FALSE(below);
    EXPECT_EQ(Score(), 110);
    EXPECT_EQ(Number(2, 15), 6) << "the 6 under the band rose to the top";
}

TEST_F(Board, ABigBombPaysOneCoinAndTheThresholdLagsBehind) {
    // Starting from 90, the blast's 110 brings the score to exactly 200, which is where the
    // threshold stands after one coin.
    run.score().Score(90);
    int before = run.prefs().GetInt("coin", -1);
    // The 1, 2, 1 above the bomb fills the column up to the top row without forming a group of
    // three, so the bomb is the only thing that scores.
    PlaceAll({{3, 14, 1}, {3, 12, 2}, {3, 10, 1}, {3, 8, 10}});
    board().StartDeleteHexs();
    run.StepUntil([&] { return !board().IsResolving(); });
    EXPECT_EQ(Score(), 200);
    EXPECT_EQ(board().nextCoinScore, 200);
    run.Step(60);
    EXPECT_EQ(run.prefs().GetInt("coin", -1), before + 1) << "credited when it arrives";
    // The blast paid one coin although the score ran on to 200. This second check finds 200
    // meeting the threshold of 200, pays another coin and moves the threshold on to 300.
    board().CheckNextCoinScore({0.0f, 0.0f});
    EXPECT_EQ(board().nextCoinScore, 300);
    run.Step(60);
    EXPECT_EQ(run.prefs().GetInt("coin", -1), before + 2);
}

TEST_F(Board, TheThirdAndFourthMergeAfterASpawnAreCombos) {
    board().Spawnable(true);  // as after a launch
    // Columns 0, 2, 4 and 6 never touch, so these are four separate groups. The four 2s they leave
    // in row 15 do not touch either, which ends the cascade at exactly four merges.
    PlaceAll({{0, 15, 1}, {0, 13, 1}, {0, 11, 1}, {2, 15, 1}, {2, 13, 1}, {2, 11, 1},
              {4, 15, 1}, {4, 13, 1}, {4, 11, 1}, {6, 15, 1}, {6, 13, 1}, {6, 11, 1}});
    int before = run.prefs().GetInt("coin", -1);
    board().StartDeleteHexs();
    std::vector<std::string> texts;
    engine::GameObject* canvas = run.engine().Find("Canvas");
    ASSERT_TRUE(run.StepUntil(
        [&] {
            // The labels are collected on every step while the cascade runs, and each text is kept
            // once, in order of first appearance, so the list also proves which combo came first.
            std::vector<tazzle::ComboControl*> combos;
            canvas->GetComponentsInChildren(combos);
            for (auto* c : combos) {
                std::string t = c->comboText->text;
                if (std::find(texts.begin(), texts.end(), t) == texts.end()) texts.push_back(t);
            }
            // Waits for Spawnable to drop too, because the next piece comes only after the board
            // has finished resolving.
            return !board().IsResolving() && !board().Spawnable();
        },
        1200))
        << "resolving " << board().IsResolving() << " spawnable " << board().Spawnable() << " merges "
        << board().mergeCount;
    EXPECT_EQ(board().mergeCount, 4);
    EXPECT_EQ(texts, (std::vector<std::string>{"COMBO!", "COMBO X2"}));
    // Four merges of three 1s give 12, and the two combos add 10 each, 32 in all.
    EXPECT_EQ(Score(), 4 * 3 + 2 * 10);
    run.Step(90);
    EXPECT_EQ(run.prefs().GetInt("coin", -1), before + 1 + 2) << "one coin, then two";
    EXPECT_FALSE(board().Spawnable()) << "and the next piece came";
}

TEST_F(Board, ACascadeStartedWithoutALaunchEndsWithoutANewPiece) {
    engine::GameObject* waiting = board().nextHexGroup.get();
    PlaceAll({{5, 14, 3}, {5, 12, 3}, {5, 10, 3}});
    board().StartDeleteHexs();
    run.StepUntil([&] { return !board().IsResolving(); });
    // Leaves time after the cascade for a late piece to appear before the waiting one is compared
    // by identity.
    run.Step(30);
    EXPECT_EQ(Number(5, 14), 4);
    EXPECT_EQ(board().nextHexGroup.get(), waiting);
}

TEST(Settling, DecreaseRowClosesHolesUpwards) {
    struct Case {
        const char* why;
        std::vector<std::pair<int, int>> tiles;  // cells of column-contiguous setups
        // Cells that must be occupied once the holes have closed; moved is the value DecreaseRow
        // must return.
        std::vector<std::pair<int, int>> after;
        bool moved;
    } cases[] = {
        {"rows 15, 11 and 9 with 13 empty", {{0, 15}, {0, 11}, {0, 9}}, {{0, 15}, {0, 13}, {0, 11}}, true},
        {"already hanging from the top", {{1, 14}, {1, 12}, {4, 15}}, {{1, 14}, {1, 12}, {4, 15}}, false},
        {"two empty cells above", {{3, 10}}, {{3, 14}}, true},
        {"an empty board", {}, {}, false},
    };
    for (const Case& c : cases) {
        // A fresh device and game for each case, so no tile carries over into the next layout.
        Device device;
        GameRun run(device);
        std::vector<engine::Ref<Hex>> placed;
        // Three equal tiles would be a group, but only DecreaseRow is called here, so nothing
        // merges and the tiles can be followed one by one.
        for (auto [x, y] : c.tiles) placed.emplace_back(run.Place(x, y, 5));
        run.Step();
        std::vector<engine::Vector3> before;
        for (auto& h : placed) before.push_back(h->transform()->position());
        // The grid holds the new cells as soon as the call returns, while the tiles on screen
        // still need the steps below to slide there.
        EXPECT_EQ(run.board().DecreaseRow(), c.moved) << c.why;
        for (auto [x, y] : c.after) EXPECT_NE(run.board().GetHex(x, y), nullptr) << c.why << " " << x << "," << y;
        run.Step(4);
        for (size_t i = 0; i < placed.size(); ++i) {
            // Turns the tile's place on screen back into a cell and looks that cell up, so picture
            // and grid must agree for every tile, moved or not.
            HexGridPos cell = HexGridManager::GetHexGridPosition(placed[i]->transform()->position());
            EXPECT_EQ(run.board().GetHex(cell.x, cell.y), placed[i].get()) << c.why << ": it slid to its new cell";
        }
        if (std::string(c.why) == "two empty cells above") {
            // From row 10 to row 14 is two cells, since rows within a column go in twos; at 0.741
            // units a cell the tile rises 1.482.
            EXPECT_NEAR(placed[0]->transform()->position().y - before[0].y, 2 * 0.741f, 1e-4);
        }
    }
}

}  // namespace
