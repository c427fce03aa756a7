// The trash on the real board: the waiting piece shrinks into the button and a new one comes,
// numbered to merge where it would land; the price doubles per throw; a video pays one throw
// a game, and the other power-ups wait for it as they do for a paid one; and at every frame of a
// throw the saved game is one moment.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/PlayerPrefs.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/pieces/Hex.h"
#include "game/powerups/TrashController.h"
#include "game/scoring/CoinManager.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;
using tazzle::HexGridManager;
using tazzle::HexGridPos;
using tazzle::TrashController;

// Long enough for the piece to shrink away, the new one to arrive and the result to be saved. The
// tests read coins, price and piece only after it.
constexpr int kFramesOfAThrow = 90;

// As the storage must be filled before the game reads it, the run is created in the constructor
// body. Member order makes the device outlive it.
class Trash : public ::testing::Test {
protected:
    explicit Trash(int coins = 50) {
        testing_support::Stored(device, [coins](engine::PrefsStore& p) {
            p.SetInt("TipStatus", 3);
            p.SetInt(tazzle::CoinManager::CoinKey, coins);
        });
        run = std::make_unique<GameRun>(device, 6);
        EXPECT_TRUE(run->Click("PlayButton"));
        run->Step(2);
        // Brings the button in line with the stored coins before a test presses it.
        trash().Refresh();
    }
    TrashController& trash() { return *run->engine().Find("Canvas")->GetComponentInChildren<TrashController>(); }
    HexGridManager& board() { return run->board(); }
    int Coins() { return engine::PlayerPrefs::GetInt(tazzle::CoinManager::CoinKey); }

    Device device;
    std::unique_ptr<GameRun> run;
};

TEST_F(Trash, ThePieceShrinksIntoTheButtonAndANewOneTakesItsPlace) {
    // This reference does not keep the piece alive: it turns false once the piece is destroyed,
    // which is how the test sees that the old piece is really gone and not just hidden.
    engine::Ref<engine::GameObject> old = board().nextHexGroup;
    ASSERT_TRUE(run->Click("TrashButton"));
    EXPECT_TRUE(trash().Throwing());
    EXPECT_FALSE(tazzle::GameManager::Instance->IsPowerUpAble()) << "the other power-ups wait";
    run->Step(kFramesOfAThrow);
    EXPECT_FALSE(old) << "the thrown piece is gone";
    ASSERT_TRUE(board().nextHexGroup);
    EXPECT_FALSE(trash().Throwing());
    EXPECT_TRUE(tazzle::GameManager::Instance->IsPowerUpAble());
    EXPECT_EQ(Coins(), 30);
    EXPECT_EQ(trash().Price(), 40);
}

TEST_F(Trash, TheNewPieceCarriesTheNumberTheTilesAroundItsLandingCellOffer) {
    // Two connected 3s under the top row of the first columns, where every piece fits first.
    run->Place(1, 14, 3);
    // Cells (1, 14) and (2, 15) touch: neighbouring columns have their cells one row apart, even
    // columns on odd rows and odd columns on even ones. Each 3 therefore has a partner, so a
    // landing cell beside just one of them is still offered a 3.
    run->Place(2, 15, 3);
    run->Step();
    ASSERT_TRUE(run->Click("TrashButton"));
    run->Step(kFramesOfAThrow);
    engine::GameObject* piece = board().nextHexGroup.get();
    ASSERT_NE(piece, nullptr);
    // The piece does not say which template it came from, so the template is found by name: an
    // instance is called after its template with "(Clone)" added.
    const engine::Template* shape = nullptr;
    for (const engine::Template& t : board().hexGroupTemplates) {
        if (piece->name == t.name + "(Clone)") shape = &t;
    }
    ASSERT_NE(shape, nullptr) << piece->name;
    // The expected number is worked out again from the board after the throw. That is valid
    // because a throw changes the waiting piece, not the tiles. The steps are: the column where
    // this shape fits, the landing cell in it, the cells around that, and the number they offer.
    const auto place = board().GetAvialableSpacePosition(*shape);
    ASSERT_TRUE(place);
    const HexGridPos landing = TrashController::GetHexPlacePos(board(), place->column);
    // Mind the argument order: the neighbours are asked for by row first and column second, the
    // reverse of a grid position.
    const int offered =
        TrashController::GetMatchNumber(board(), TrashController::GetNearestHexs(board(), landing.y, landing.x));
    // -1 means nothing is offered. Without this check the comparison below would have no real
    // number to test against.
    ASSERT_NE(offered, -1) << "column " << place->column;
    EXPECT_EQ(board().NextHexGroupTiles()[1]->HexNumber(), offered);
}

TEST_F(Trash, AtEveryFrameOfAThrowTheSavedGameIsTheMomentBeforeOrTheOneAfter) {
    run->Step(30);  // the game and its first piece are on the disk
    auto stored = [this] { return nlohmann::json::parse(device.storage.primary.value_or("{}"), nullptr, false); };
    const std::string pieceBefore = stored()["strings"].value(HexGridManager::PrefsHexGroupString, "");
    ASSERT_TRUE(run->Click("TrashButton"));
    // The documents are collected first and judged later, because the record of the new piece is
    // known only once the throw is over.
    std::vector<nlohmann::json> docs;
    for (int frame = 0; frame < kFramesOfAThrow; ++frame) {
        docs.push_back(stored());
        run->Step();
    }
    const nlohmann::json last = stored();
    ASSERT_EQ(last["ints"].value(tazzle::CoinManager::CoinKey, -1), 30);
    const std::string pieceAfter = last["strings"].value(HexGridManager::PrefsHexGroupString, "");
    // Two equal records would make the piece check below unable to tell the moments apart.
    ASSERT_NE(pieceAfter, pieceBefore);
    for (size_t frame = 0; frame < docs.size(); ++frame) {
        const nlohmann::json& doc = docs[frame];
        const int coins = doc["ints"].value(tazzle::CoinManager::CoinKey, -1);
        const int price = doc["ints"].value(TrashController::PrefsTrashPrice, TrashController::DefaultPrice);
        // 30 coins mark the moment after: 50 less the first price of 20. Price and piece must
        // change in the same saved document as the coins.
        const bool after = coins == 30;
        EXPECT_TRUE(coins == 50 || after) << "frame " << frame << ": coins " << coins;
        EXPECT_EQ(price, after ? 40 : 20) << "frame " << frame;
        EXPECT_EQ(doc["strings"].value(HexGridManager::PrefsHexGroupString, ""), after ? pieceAfter : pieceBefore)
            << "frame " << frame << ": the piece goes with the coins";
    }
}

class TrashShortOfCoins : public Trash {
protected:
    // 10 coins cannot pay the first price of 20, so the first throw has to be won by a video.
    TrashShortOfCoins() : Trash(10) {}
};

TEST_F(TrashShortOfCoins, AVideoPaysOneThrowThatBlocksTheOtherPowerUpsThenTheShopOpens) {
    EXPECT_TRUE(run->Shown("VideoBadge"));
    ASSERT_TRUE(run->Click("TrashButton"));  // the video succeeds at once on a desktop
    // Unlike the hammer, which keeps a won strike for the next press, the trash throws at once
    // when the video succeeds.
    EXPECT_TRUE(trash().Throwing());
    EXPECT_FALSE(tazzle::GameManager::Instance->IsPowerUpAble()) << "an undo must never take the flying piece";
    run->Step(kFramesOfAThrow);
    EXPECT_EQ(Coins(), 10) << "the video paid";
    // A throw paid by video doubles the price too. With 10 coins against 40 and the video used up,
    // the next press can only lead to the shop.
    EXPECT_EQ(trash().Price(), 40);
    EXPECT_FALSE(trash().TrashForRV());
    ASSERT_TRUE(run->Click("TrashButton"));
    EXPECT_FALSE(trash().Throwing());
    EXPECT_TRUE(run->Shown("ShopPanel"));
}

// Where the replacement lands and what the tiles around it offer.
TEST(TrashNumbers, TheLandingCellItsNeighboursAndTheNumberTheyOffer) {
    // Landing is the expected free cell and matched the number offered there, with -1 for none.
    struct Case {
        const char* name;
        std::vector<std::tuple<int, int, int>> tiles;  // column, row, number
        int column;
        HexGridPos landing;
        int matched;
    };
    // Landing is two rows below the lowest tile of the column: with tiles in rows 15 and 13 it is
    // row 11. A number that occurs twice around the cell is offered; failing that, one whose tile
    // touches an equal tile elsewhere, as the 6 at (3, 14) does with the 6 at (4, 15). The last
    // case shows that the row is not clamped: 1 - 2 gives -1, so a caller must expect a cell
    // outside the grid.
    const std::vector<Case> cases = {
        {"an empty column lands in the top row", {}, 3, HexGridPos(3, 15), -1},
        {"below the lowest tile", {{2, 15, 1}, {2, 13, 4}}, 2, HexGridPos(2, 11), -1},
        {"a pair around the cell: 3, 5, 3", {{2, 15, 7}, {1, 14, 3}, {3, 14, 3}, {1, 12, 5}}, 2, HexGridPos(2, 13), 3},
        {"no pair, but a neighbour with a partner of its own",
         {{2, 15, 7}, {1, 14, 4}, {3, 14, 6}, {4, 15, 6}},
         2,
         HexGridPos(2, 13),
         6},
        {"a single neighbour offers nothing to match", {{2, 15, 2}}, 2, HexGridPos(2, 13), -1},
        {"a bomb is no number to merge with", {{2, 15, 7}, {1, 14, 10}, {3, 14, 10}}, 2, HexGridPos(2, 13), -1},
        {"the lowest tile in row 1 lands below the grid", {{2, 1, 5}}, 2, HexGridPos(2, -1), -1},
    };
    for (const Case& c : cases) {
        Device device;
        GameRun run(device, 6);
        ASSERT_TRUE(run.Click("PlayButton"));
        // No frame is stepped after placing, so the helpers are tested on exactly these tiles.
        // Each case gets its own device and game, so nothing carries over.
        for (auto [x, y, n] : c.tiles) run.Place(x, y, n);
        const HexGridManager& board = run.board();
        const HexGridPos landing = TrashController::GetHexPlacePos(board, c.column);
        EXPECT_EQ(landing.x, c.landing.x) << c.name;
        EXPECT_EQ(landing.y, c.landing.y) << c.name;
        const std::vector<HexGridPos> near = TrashController::GetNearestHexs(board, landing.y, landing.x);
        EXPECT_EQ(TrashController::GetMatchNumber(board, near), c.matched) << c.name;
    }
}

}  // namespace
