// Undo on the real board: a release records the board and the piece, an undo puts both back
// (the piece sliding in from above) and waits for the next drop; the stock of charges goes down,
// or a video pays; the record survives a restart once; and an undo is a move the saved game
// waits out, then saves again at rest.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/PlayerPrefs.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/pieces/Hex.h"
#include "game/powerups/UndoController.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;
using tazzle::HexGridManager;
using tazzle::UndoController;

// Covers the slide of the returned piece from above to its resting spot. Its position and the
// power-up lock are checked only after this.
constexpr int kFramesOfAnUndo = 40;

class Undo : public ::testing::Test {
protected:
    // The stock is stored before the game starts, so the derived fixture only has to pass another
    // number to begin without charges.
    explicit Undo(int stock = 2) {
        testing_support::Stored(device, [stock](engine::PrefsStore& p) {
            p.SetInt("TipStatus", 3);
            p.SetInt(UndoController::PrefsUndoQty, stock);
        });
        run = std::make_unique<GameRun>(device, 7);
        EXPECT_TRUE(run->Click("PlayButton"));
        for (auto [x, y, n] : {std::tuple{2, 15, 1}, {2, 13, 2}, {4, 15, 5}}) run->Place(x, y, n);
        run->board().Spawn(nullptr);  // deal again, so the board at rest includes them
        // Lets the newly dealt piece and the board come to rest before a test takes its copy of
        // them.
        run->Step(30);
    }
    UndoController& undo() { return *run->engine().Find("Canvas")->GetComponentInChildren<UndoController>(); }
    HexGridManager& board() { return run->board(); }
    // Drags the piece to the middle column, x = 3 * 0.64173 = 1.925, and above the launch line at
    // -0.4, so the release launches it. It returns only when the board is settled, because the
    // texts compared afterwards must not come from a board in motion.
    void Drop() {
        run->DragFingerTo({1.925f, 0.2f});
        run->ReleaseAt({1.925f, 0.2f});
        ASSERT_TRUE(run->StepUntilSettled());
    }
    int Stock() { return engine::PlayerPrefs::GetInt(UndoController::PrefsUndoQty); }

    Device device;
    std::unique_ptr<GameRun> run;
};

TEST_F(Undo, ItPutsBackTheBoardAndThePieceOfTheLastDropOnceUntilTheNextDrop) {
    // Both texts are taken before the drop, as they are exactly what the undo has to bring back.
    const std::string boardBefore = board().HexGridText();
    const std::string pieceBefore = board().HexGroupText();
    Drop();
    // If the drop had changed nothing, the comparison after the undo would pass without any undo.
    ASSERT_NE(board().HexGridText(), boardBefore);
    ASSERT_TRUE(run->Click("UndoButton"));
    run->Step(kFramesOfAnUndo);
    EXPECT_EQ(board().HexGridText(), boardBefore);
    EXPECT_EQ(board().HexGroupText(), pieceBefore) << "the same piece, the same numbers in tile order";
    EXPECT_EQ(Stock(), 1);
    EXPECT_TRUE(UndoController::UndoUsed());
    EXPECT_FALSE(undo().undoButton->interactable) << "no second undo of the same drop";
    EXPECT_TRUE(tazzle::GameManager::Instance->IsPowerUpAble());
    // The piece has dropped back in to where it waits.
    EXPECT_NEAR(board().nextHexGroup->transform().position().y, run->RestingSpot().y, 1e-3);

    // A new drop makes a new record, which clears the used mark and frees the button. One charge
    // of the two is left to pay for it.
    Drop();
    EXPECT_FALSE(UndoController::UndoUsed());
    EXPECT_TRUE(undo().undoButton->interactable);
}

TEST_F(Undo, TheRecordOfABoardIsColumnByColumnWithEveryCell) {
    Drop();
    const std::string text = engine::PlayerPrefs::GetString(UndoController::PrefsSavedHexGrid);
    // Column 0 first; the tiles placed above are in columns 2 and 4.
    EXPECT_EQ(std::count(text.begin(), text.end(), ';'), 6);
    // Seven columns of 16 cells need 15 commas each, 105 in all, and 6 semicolons between the
    // columns. Empty cells are written as 0 and not left out, otherwise these counts would depend
    // on the tiles.
    EXPECT_EQ(std::count(text.begin(), text.end(), ','), 7 * 15);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: column 0 is 16 zeros and then the separator.
    EXPECT_EQ(text.rfind("0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0;", 0), 0u) << text;
}

TEST_F(Undo, AtEveryFrameOfAnUndoTheSavedGameIsTheMomentBeforeOrTheOneAfter) {
    Drop();
    // Gives the state after the drop time to be saved, so that the document read next is the true
    // moment before the undo.
    run->Step(30);
    auto stored = [this] { return nlohmann::json::parse(device.storage.primary.value_or("{}"), nullptr, false); };
    const nlohmann::json before = stored();
    ASSERT_EQ(before["ints"].value(UndoController::PrefsUndoQty, -1), 2);
    ASSERT_TRUE(run->Click("UndoButton"));
    std::vector<nlohmann::json> docs;
    // The 30 extra frames reach past the undo itself, to the save made when the board is at rest
    // again.
    for (int frame = 0; frame < kFramesOfAnUndo + 30; ++frame) {
        docs.push_back(stored());
        run->Step();
    }
    const nlohmann::json after = stored();
    ASSERT_EQ(after["ints"].value(UndoController::PrefsUndoQty, -1), 1) << "saved again once at rest";
    // The two boards must differ, or the loop below could not tell which moment a document holds.
    ASSERT_NE(after["strings"].value(HexGridManager::PrefsHexGridString, ""),
              before["strings"].value(HexGridManager::PrefsHexGridString, ""));
    for (size_t frame = 0; frame < docs.size(); ++frame) {
        const nlohmann::json& doc = docs[frame];
        // The stock tells the moments apart: 2 before, 1 after. Board, piece and used mark must
        // all belong to the same side, so a charge is never saved as spent with the old board
        // still in place.
        const bool undone = doc["ints"].value(UndoController::PrefsUndoQty, -1) == 1;
        const nlohmann::json& expected = undone ? after : before;
        for (const char* key : {HexGridManager::PrefsHexGridString, HexGridManager::PrefsHexGroupString}) {
            EXPECT_EQ(doc["strings"].value(key, ""), expected["strings"].value(key, "")) << "frame " << frame << " " << key;
        }
        EXPECT_EQ(doc["ints"].value(UndoController::PrefsUndoUsed, 0), undone ? 1 : 0) << "frame " << frame;
    }
}

class UndoWithoutStock : public Undo {
protected:
    // With a stock of 0 the button offers a video instead of taking a charge.
    UndoWithoutStock() : Undo(0) {}
};

TEST_F(UndoWithoutStock, AVideoPaysForOneUndoOnTheSpot) {
    const std::string boardBefore = board().HexGridText();
    Drop();
    EXPECT_TRUE(run->Shown("VideoBadge"));
    ASSERT_TRUE(run->Click("UndoButton"));  // the video succeeds at once on a desktop
    run->Step(kFramesOfAnUndo);
    EXPECT_EQ(board().HexGridText(), boardBefore);
    // The video pays for this undo directly: the stock is neither raised by it nor taken below 0.
    EXPECT_EQ(Stock(), 0);
}

TEST(UndoRecord, IsReadBackOnceAfterARestartAndCopesWithARecordThatDoesNotFit) {
    struct Case {
        const char* name;
        std::string piece;  // the stored record of the piece
        std::vector<int> expectedFirst;  // the numbers the new piece's first tiles must carry
    };
    // A record is the piece's name, a semicolon and its numbers in tile order. Neither an unknown
    // name nor a short list of numbers may stop the undo: the numbers given go to the first tiles,
    // whichever shape is used.
    const std::vector<Case> cases = {
        {"the record as written", "HexGroup3(Clone);3,1,2", {3, 1, 2}},
        {"fewer numbers than tiles: the rest draw their own", "HexGroup4(Clone);6", {6}},
        {"a piece no template names: a random one with the numbers", "Nothing(Clone);4,4", {4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Device device;
        // Builds the grid in the recorded format, column by column, with a single 7 at column 2,
        // row 15. The separators are left out after the last row and the last column.
        std::string grid;
        for (int col = 0; col < 7; ++col) {
            for (int r = 0; r < 16; ++r) {
                grid += col == 2 && r == 15 ? '7' : '0';
                if (r < 15) grid += ',';
            }
            if (col < 6) grid += ";";
        }
        // The record is in storage before the game starts, so no drop of this run has made it: the
        // undo can only use what was read back.
        testing_support::Stored(device, [&](engine::PrefsStore& p) {
            p.SetInt("TipStatus", 3);
            p.SetInt(UndoController::PrefsUndoQty, 1);
            p.SetString(UndoController::PrefsSavedHexGrid, grid);
            p.SetString(UndoController::PrefsSavedHexGroup, c.piece);
        });
        GameRun run(device, 8);
        ASSERT_TRUE(run.Click("PlayButton"));
        run.Place(4, 15, 1);  // something on the board, so the button can be pressed
        run.Step();
        auto* undo = run.engine().Find("Canvas")->GetComponentInChildren<UndoController>();
        undo->Refresh();
        ASSERT_TRUE(run.Click("UndoButton"));
        run.Step(kFramesOfAnUndo);
        // Stops the test here if the cell is empty, because the next line reads the number through
        // this pointer.
        ASSERT_NE(run.board().GetHex(2, 15), nullptr);
        EXPECT_EQ(run.board().GetHex(2, 15)->HexNumber(), 7);
        EXPECT_EQ(run.board().GetHex(4, 15), nullptr) << "the recorded board, not the one before the undo";
        std::vector<tazzle::Hex*> tiles = run.board().NextHexGroupTiles();
        ASSERT_GE(tiles.size(), c.expectedFirst.size());
        for (size_t i = 0; i < tiles.size(); ++i) {
            if (i < c.expectedFirst.size()) {
                EXPECT_EQ(tiles[i]->HexNumber(), c.expectedFirst[i]) << "tile " << i;
            } else {
                // The drawn number is random, so only its lower bound is checked: 0 would stand
                // for an empty cell.
                EXPECT_GE(tiles[i]->HexNumber(), 1) << "tile " << i << " drew its own";
            }
        }
    }
}

}  // namespace
