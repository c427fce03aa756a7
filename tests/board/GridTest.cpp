// The board's geometry, its queries, and the choice of the next piece and its numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "engine/PlayerPrefs.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/pieces/Hex.h"
#include "game/scoring/ScoreManager.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;
using tazzle::Hex;
using tazzle::HexGridManager;
using tazzle::HexGridPos;

TEST(Geometry, CellsColumnsRowsAndPositions) {
    // A cell exists when the column is 0 to 6, the row 0 to 15, and their sum odd. (5, 15) fails
    // on the sum of 20; (7, 0), (-1, 2) and (3, 16) have odd sums and fail on the range alone.
    struct Cell {
        int x, y;
        bool exists;
    } cells[] = {{0, 0, false}, {0, 1, true}, {6, 15, true}, {7, 0, false}, {1, 0, true},
                 {5, 14, true}, {5, 15, false}, {-1, 2, false}, {3, 16, false}};
    for (const Cell& c : cells) EXPECT_EQ(HexGridManager::IsHexGridPosCorrect(c.x, c.y), c.exists) << c.x << "," << c.y;

    // Even columns hold the odd rows and odd columns the even ones, so column 6 reaches row 15
    // while column 5 ends at 14. In the same way row 0 begins at column 1.
    EXPECT_EQ(HexGridManager::GetStartRowByColumn(6), 15);
    EXPECT_EQ(HexGridManager::GetStartRowByColumn(5), 14);
    EXPECT_EQ(HexGridManager::GetStartColumnByRow(0), 1);
    EXPECT_EQ(HexGridManager::GetStartColumnByRow(15), 0);

    // 1.3 / 0.64173 is about 2.03 and 2.2 / 0.3705 about 5.94, which round to 2 and 6. That sum is
    // even, so the conversion only rounds and does not promise a cell that exists.
    HexGridPos p = HexGridManager::GetHexGridPosition({1.3f, 2.2f, 0.0f});
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, 6);
    // Halves go to the even neighbour.
    EXPECT_EQ(HexGridManager::GetHexGridPosition({0.5f * HexGridManager::xStep, 2.5f * HexGridManager::yStepHalf}).x, 0);
    EXPECT_EQ(HexGridManager::GetHexGridPosition({1.5f * HexGridManager::xStep, 2.5f * HexGridManager::yStepHalf}).y, 2);

    engine::Vector2 w = HexGridManager::GetPosition(HexGridPos(3, 8));
    EXPECT_FLOAT_EQ(w.x, 3 * 0.64173f);
    EXPECT_FLOAT_EQ(w.y, 8 * 0.3705f);
    int cellsOnBoard = 0;
    for (int x = 0; x < 7; ++x) {
        for (int y = 0; y < 16; ++y) cellsOnBoard += HexGridManager::IsHexGridPosCorrect(x, y) ? 1 : 0;
    }
    // Seven columns of eight cells each: half of the 7 by 16 grid.
    EXPECT_EQ(cellsOnBoard, 56);
}

// Touching cells are about 0.741 apart, both straight up (2 * 0.3705) and diagonally (the root of
// 0.64173 squared plus 0.3705 squared). Two columns over in the same row is 2 * 0.64173, about
// 1.283, and must not count.
TEST(Geometry, NeighboursTouchAndNextNearestDoNot) {
    Device device;
    GameRun run(device);
    run.Place(2, 1, 1);
    run.Place(3, 2, 1);
    run.Place(4, 1, 1);
    run.Place(2, 3, 1);
    HexGridManager& b = run.board();
    EXPECT_TRUE(b.IsAdjacent(HexGridPos(2, 1), HexGridPos(3, 2)));
    EXPECT_TRUE(b.IsAdjacent(HexGridPos(2, 1), HexGridPos(2, 3)));
    EXPECT_FALSE(b.IsAdjacent(HexGridPos(2, 1), HexGridPos(4, 1)));
    EXPECT_NEAR(b.GetDistance(HexGridPos(2, 1), HexGridPos(4, 1)), 1.283f, 0.001f);
    EXPECT_FALSE(b.IsAdjacent(HexGridPos(2, 1), HexGridPos(0, 1))) << "both cells need a tile";
}

// Nothing here resets the slot in the grid; only the tile's object is destroyed, so the queries
// have to notice that the tile itself has gone. The step after Destroy gives the removal its
// frame.
TEST(Geometry, ADestroyedTileLeavesItsCellEmptyWithoutClearingTheSlot) {
    Device device;
    GameRun run(device);
    Hex* hex = run.Place(3, 8, 4);
    run.Step();
    EXPECT_FALSE(run.board().IsHexGridEmpty());
    EXPECT_TRUE(HexGridPos(3, 8).IsValue(run.board()));
    run.engine().Destroy(hex->gameObject());
    run.Step();
    EXPECT_TRUE(run.board().IsHexGridEmpty());
    EXPECT_FALSE(HexGridPos(3, 8).IsValue(run.board()));
}

TEST(Spawning, OnAnEmptyBoardEveryPieceFitsAndTheLineFitsFirstAtColumnZero) {
    Device device;
    GameRun run(device);
    HexGridManager& b = run.board();
    EXPECT_EQ(b.GetAvialableHexGroups().size(), b.hexGroupTemplates.size());
    auto fit = b.GetAvialableSpacePosition(b.hexGroupTemplates[0]);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->column, 0);
    ASSERT_EQ(fit->pattern.size(), 3u);
    // The pattern holds offsets, not board cells: (0, 0) does not exist on the board. Rows go up
    // by 2 because cells stacked in one column are two rows apart.
    EXPECT_TRUE(fit->pattern[0].Equals(0, 0) && fit->pattern[1].Equals(0, 2) && fit->pattern[2].Equals(0, 4));
}

TEST(Spawning, ABoardWithOneFreeCellEndsTheGameInsteadOfDealing) {
    Device device;
    GameRun run(device);
    ASSERT_TRUE(run.Click("PlayButton"));
    // Taken before the board is filled, so the last checks can tell that Spawn left the very same
    // piece waiting.
    engine::GameObject* waiting = run.board().nextHexGroup.get();
    run.score().Score(40);  // worth a revive offer, so the screen waits on it
    // One free cell has room for neither a line of three nor a four, so the Spawn below finds
    // nothing to deal.
    run.FillBoardExcept({{3, 8}});
    run.board().Spawn(nullptr);
    run.Step();
    EXPECT_TRUE(run.Shown("GameOverPanel"));
    EXPECT_EQ(run.game().GameState(), tazzle::GameManager::States::Play) << "only the first phase";
    EXPECT_EQ(run.board().nextHexGroup.get(), waiting) << "no new piece was made";
    EXPECT_FALSE(run.board().Spawnable());
}

TEST(Spawning, OnlyPiecesThatFitSomewhereAreDealt) {
    Device device;
    GameRun run(device);
    HexGridManager& b = run.board();
    // Two free cells on top of each other in column 0 (and nothing else): no line of three,
    // no four, fits.
    run.FillBoardExcept({{0, 1}, {0, 3}});
    EXPECT_TRUE(b.GetAvialableHexGroups().empty());
    // Rows 1, 3 and 5 of column 0 are now free, just enough for the upright line of three. The
    // slot and the model's cell are emptied together so that the two agree.
    run.board().hexGrid[0][5].reset();
    run.board().Model().board.Set(0, 5, 0);  // the game's board, which the screen shows
    auto fitting = b.GetAvialableHexGroups();
    ASSERT_EQ(fitting.size(), 1u);
    EXPECT_EQ(fitting[0]->name, "HexGroup3");
}

TEST(Spawning, ATemplateWithAnUnknownNameIsNeverOffered) {
    Device device;
    GameRun run(device);
    HexGridManager& b = run.board();
    engine::Template odd = b.hexGroupTemplates[1];
    odd.name = "HexGroup4b";
    // The renamed copy goes first, so a choice that merely took the first template would be
    // caught.
    b.hexGroupTemplates = {odd, b.hexGroupTemplates[0]};
    EXPECT_FALSE(b.GetAvialableSpacePosition(odd));
    // Repeated because the choice may be random: if both templates were drawn evenly, thirty deals
    // would miss the odd one only about once in a billion runs.
    for (int i = 0; i < 30; ++i) {
        if (engine::GameObject* piece = b.nextHexGroup.get()) run.engine().Destroy(piece);
        b.Spawn(nullptr);
        EXPECT_EQ(b.nextHexGroup->name, "HexGroup3(Clone)");
        run.Step();
    }
}

// Until the status is 3 the numbers stop at 3 whatever the score, as the case with 2000 shows.
// After that they reach 5, then 6 from a score of 500 and 7 from 1000; 499 and 999 pin the edges.
// A number lying on the board is added if missing, so 8 joins the list while 2 is not listed
// twice.
TEST(Numbers, TheAvailableNumbersFollowTheTutorialTheScoreAndTheBoard) {
    struct Case {
        int tipStatus;
        int score;
        int onBoard;  // 0: nothing
        std::vector<int> expected;
    } cases[] = {
        {0, 0, 0, {1, 2, 3}},
        {2, 2000, 0, {1, 2, 3}},
        {3, 0, 0, {1, 2, 3, 4, 5}},
        {3, 499, 0, {1, 2, 3, 4, 5}},
        {3, 500, 0, {1, 2, 3, 4, 5, 6}},
        {3, 999, 0, {1, 2, 3, 4, 5, 6}},
        {3, 1000, 0, {1, 2, 3, 4, 5, 6, 7}},
        {0, 0, 8, {1, 2, 3, 8}},
        {3, 1000, 9, {1, 2, 3, 4, 5, 6, 7, 9}},
        {0, 0, 2, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        // A new device and run for each case, so neither score nor stored status carries over into
        // the next.
        Device device;
        GameRun run(device);
        run.board().Model().tipStatus = c.tipStatus;
        run.score().Score(c.score);
        if (c.onBoard != 0) run.Place(4, 15, c.onBoard);
        run.board().RefreshAvailableHexNumbers();
        EXPECT_EQ(run.board().availableHexNumbers, c.expected)
            << "tip " << c.tipStatus << " score " << c.score << " board " << c.onBoard;
    }
}

TEST(Numbers, ANineIsDrawnLessOftenAndNeverAgainOnceTakenOut) {
    Device device;
    GameRun run(device, 12345);
    Hex* hex = run.Place(0, 15, 1);
    std::map<int, int> counts;
    const int draws = 30000;
    for (int i = 0; i < draws; ++i) {
        // Filled again before each draw, because a draw may take the nine out of the list and the
        // odds would change for the rest.
        run.board().availableHexNumbers = {1, 2, 3, 9};
        counts[hex->GetRandomAvailableHexNumber()]++;
    }
    // Nine: kept with 2/3, then 1 in 4: 1/6. Others: 5/18.
    EXPECT_NEAR(counts[9] / double(draws), 1.0 / 6.0, 0.012);
    // The three others share what the nine leaves: (1 - 1/6) / 3 = 5/18. Over 30000 draws the
    // spread is below 0.003, so the margin of 0.012 is more than four times that.
    EXPECT_NEAR(counts[1] / double(draws), 5.0 / 18.0, 0.012);

    run.board().availableHexNumbers = {1, 2, 3, 9};
    // The draws themselves remove the nine, after an unknown number of them, so this repeats until
    // it has left the list. The 500 draws that follow show that it does not come back.
    while (std::find(run.board().availableHexNumbers.begin(), run.board().availableHexNumbers.end(), 9) !=
           run.board().availableHexNumbers.end()) {
        hex->GetRandomAvailableHexNumber();
    }
    for (int i = 0; i < 500; ++i) EXPECT_NE(hex->GetRandomAvailableHexNumber(), 9);
}

TEST(Numbers, APieceNeverHoldsThreeTilesOfOneNumber) {
    Device device;
    // Before the tutorial's end only 1, 2 and 3 are dealt: the fewest numbers to share out.
    GameRun run(testing_support::BeforeTheTutorialsEnd(device), 99);
    HexGridManager& b = run.board();
    int pieces = 0;
    for (int i = 0; i < 400; ++i) {
        if (engine::GameObject* piece = b.nextHexGroup.get()) run.engine().Destroy(piece);
        b.Spawn(nullptr);
        run.Step();  // the tiles draw on their first frame
        std::map<int, int> seen;
        for (Hex* tile : b.NextHexGroupTiles()) {
            EXPECT_GE(tile->HexNumber(), 1);
            EXPECT_LE(tile->HexNumber(), 3);
            // Counts before comparing: a first and a second tile of a number give 1 and 2 and
            // pass, a third gives 3 and fails. Pairs must be allowed, since four tiles sharing
            // three numbers always repeat one.
            EXPECT_LT(++seen[tile->HexNumber()], 3);
        }
        ++pieces;
    }
    EXPECT_EQ(pieces, 400);
}

TEST(SavedBoard, StoreAndRestoreGiveTheSameCellsAndPiece) {
    Device device;
    std::string board;
    std::string piece;
    {
        // This run lives in its own block so that it is over before the next one starts on the
        // same device and reads what was stored.
        GameRun run(device, 5);
        ASSERT_TRUE(run.Click("PlayButton"));
        run.Place(0, 15, 3);
        run.Place(1, 14, 9);
        run.Place(1, 12, 10);
        run.Place(6, 15, 7);
        run.Step(30);
        run.board().StoreHexGrid();
        board = run.prefs().GetString("HexGridString");
        piece = run.prefs().GetString("HexGroupString");
        // Sixteen rows need 15 semicolons, and seven columns need 6 commas in each row, 96 in all.
        EXPECT_EQ(std::count(board.begin(), board.end(), ';'), 15);
        EXPECT_EQ(std::count(board.begin(), board.end(), ','), 96);
        // The last 14 characters are a semicolon, seven digits and six commas: the whole of row
        // 15, with the 3 of column 0 first and the 7 of column 6 last.
        EXPECT_EQ(board.substr(board.size() - 14), ";3,0,0,0,0,0,7") << "row 15 comes last";
    }
    GameRun again(device, 6);
    again.Step(30);
    again.board().StoreHexGrid();
    EXPECT_EQ(again.prefs().GetString("HexGridString"), board);
    EXPECT_EQ(again.prefs().GetString("HexGroupString"), piece);
    // The tile placed as 10 is stored like any other number, and it must come back as a bomb.
    EXPECT_TRUE(again.board().GetHex(1, 12)->IsHexBomb());
}

// Each row is written with all seven columns, so the text has 112 entries though the board has 56
// cells; places without a cell are zeros too.
TEST(SavedBoard, AnEmptyBoardIsSixteenRowsOfZeros) {
    Device device;
    GameRun run(device);
    std::string row = "0,0,0,0,0,0,0";
    std::string expected = row;
    for (int i = 1; i < 16; ++i) expected += ";" + row;
    EXPECT_EQ(run.board().HexGridText(), expected);
}

TEST(SavedBoard, APieceStoredBeforeItsNumbersWereDrawnDrawsFreshOnes) {
    // Here -1 marks a tile whose number was not drawn yet, and the count of entries gives the size
    // of the piece. The last case mixes drawn and undrawn tiles.
    for (const char* stored : {"-1,-1,-1", "-1,-1,-1,-1", "2,-1,2,-1"}) {
        Device device;
        {
            // The save is written straight to the device's storage and flushed, and this store is
            // gone before the run below loads it.
            engine::PrefsStore p(device.storage);
            p.Load();
            p.SetInt("GameState", 1);
            std::string empty = "0,0,0,0,0,0,0";
            for (int i = 1; i < 16; ++i) empty += ";0,0,0,0,0,0,0";
            p.SetString("HexGridString", empty);
            p.SetString("HexGroupString", stored);
            ASSERT_TRUE(p.Flush());
        }
        GameRun run(device);
        run.Step();  // tiles made during the first frame draw on the next
        std::vector<Hex*> tiles = run.board().NextHexGroupTiles();
        // One more entry than commas: "-1,-1,-1" has two commas and so three tiles.
        size_t entries = static_cast<size_t>(std::count(stored, stored + std::strlen(stored), ',')) + 1;
        ASSERT_EQ(tiles.size(), entries) << stored;
        for (Hex* t : tiles) EXPECT_GE(t->HexNumber(), 1) << stored;
        // Tiles 0 and 2 already hold a 2, so the drawn tile between them must avoid it, while the
        // stored numbers themselves stay as they were.
        if (std::string(stored) == "2,-1,2,-1") {
            EXPECT_EQ(tiles[0]->HexNumber(), 2);
            EXPECT_NE(tiles[1]->HexNumber(), 2) << "no third 2 in one piece";
        }
    }
}

}  // namespace
