// The hammer on the real board: arming marks every tile, a tap on one knocks it out and the
// tiles below rise; the price doubles per strike and comes back to 20 with a new game; short of
// coins a video wins one free strike, then the shop opens; a second strike on the same cell
// costs nothing; and at every frame of a strike the saved game is one moment.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/PlayerPrefs.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/pieces/Hex.h"
#include "game/powerups/HammerController.h"
#include "game/scoring/CoinManager.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;
using tazzle::HammerController;
using tazzle::Hex;
using tazzle::HexGridManager;
using tazzle::HexGridPos;

// Tests wait this many frames before they look at the result. A shorter wait would read the board
// while tiles are still moving.
constexpr int kFramesOfAStrike = 120;  // the swing's half second, the rise, the settle

// The device is declared before the run, so it is built first and destroyed last: the running game
// never outlives its storage. The run sits behind a pointer because it may start only after the
// constructor body has filled that storage.
class Hammer : public ::testing::Test {
protected:
    // The preferences are written before the game starts, so it reads them as a saved game. The
    // tip status of 3 is needed because the button stays unusable at 1, as the last test here
    // shows.
    explicit Hammer(int coins = 50) {
        testing_support::Stored(device, [coins](engine::PrefsStore& p) {
            p.SetInt("TipStatus", 3);
            p.SetInt(tazzle::CoinManager::CoinKey, coins);
        });
        run = std::make_unique<GameRun>(device, 5);
        EXPECT_TRUE(run->Click("PlayButton"));
        // A column of three hanging from the top, and one tile beside it.
        for (auto [x, y, n] : {std::tuple{2, 15, 1}, {2, 13, 2}, {2, 11, 3}, {4, 15, 4}}) run->Place(x, y, n);
        run->Step();
        // The button needs a tile on the board, so its state is read again once the tiles are
        // placed.
        hammer().Refresh();
    }
    HammerController& hammer() {
        return *run->engine().Find("Canvas")->GetComponentInChildren<HammerController>();
    }
    HexGridManager& board() { return run->board(); }
    // An empty cell reads as 0, the same value the saved grid text uses for one, so holes and
    // tiles can be checked alike.
    int Number(int x, int y) {
        Hex* h = board().GetHex(x, y);
        return h == nullptr ? 0 : h->HexNumber();
    }
    int Coins() { return engine::PlayerPrefs::GetInt(tazzle::CoinManager::CoinKey); }
    void Arm() { ASSERT_TRUE(run->Click("HammerButton")); }
    void TapCell(int x, int y) { run->TapAt(HexGridManager::GetPosition(HexGridPos(x, y))); }
    void Strike(int x, int y) {
        Arm();
        TapCell(x, y);
        run->Step(kFramesOfAStrike);
    }

    Device device;
    std::unique_ptr<GameRun> run;
};

TEST_F(Hammer, ArmedItMarksEveryTileAndATapKnocksOneOutWhileTheWaitingPieceStays) {
    // Kept to compare identity at the end: an equal-looking new piece would still be a different
    // object.
    engine::Ref<engine::GameObject> piece = board().nextHexGroup;
    Arm();
    EXPECT_TRUE(hammer().clicked);
    EXPECT_EQ(hammer().xList.size(), 4u);
    EXPECT_FALSE(tazzle::GameManager::Instance->IsPowerUpAble()) << "the other power-ups wait";
    EXPECT_EQ(Coins(), 50) << "arming costs nothing";

    TapCell(2, 13);
    EXPECT_TRUE(hammer().xList.empty());
    // Twenty frames end before the half second is up, so the struck cell must still hold its own
    // number.
    run->Step(20);
    EXPECT_EQ(Number(2, 13), 2) << "the tile stays for the swing's half second";
    run->Step(kFramesOfAStrike);
    EXPECT_EQ(Number(2, 15), 1);
    // The column held 1, 2, 3 in rows 15, 13, 11. With the 2 gone, the 3 moves up one place, which
    // is two rows, from 11 to 13.
    EXPECT_EQ(Number(2, 13), 3) << "the tile below rose into the hole";
    EXPECT_EQ(Number(2, 11), 0);
    EXPECT_EQ(Coins(), 30);
    EXPECT_EQ(hammer().Price(), 40);
    EXPECT_EQ(board().nextHexGroup.get(), piece.get()) << "no new piece for a strike";
    EXPECT_TRUE(tazzle::GameManager::Instance->IsPowerUpAble());
}

TEST_F(Hammer, ATapOffTheTilesDisarmsItForNothing) {
    Arm();
    // This point lies below row 0, while the lowest tile hangs in row 11, so the tap can hit no
    // tile.
    run->TapAt({1.925f, -1.0f});
    run->Step(8);
    EXPECT_FALSE(hammer().clicked);
    EXPECT_TRUE(hammer().xList.empty());
    EXPECT_EQ(Coins(), 50);
    EXPECT_EQ(hammer().Price(), 20);
    EXPECT_TRUE(tazzle::GameManager::Instance->IsPowerUpAble());
}

TEST_F(Hammer, ThePriceDoublesEveryStrikeIsStoredAndANewGameStartsAt20Again) {
    // The balance is set in the board's model while Coins() reads the stored value, so the checks
    // below also show that charges reach the preferences. 200 covers all three strikes: 20 + 40 +
    // 80 = 140.
    board().Model().coins = 200;
    Strike(2, 15);
    // The same cell can be struck again because the column has closed up: after the 1 is knocked
    // out, the 2 hangs in row 15.
    Strike(2, 15);
    EXPECT_EQ(Coins(), 200 - 20 - 40);
    EXPECT_EQ(hammer().Price(), 80);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(HammerController::PrefsHammerPrice), 80);
    Strike(4, 15);
    EXPECT_EQ(Coins(), 200 - 20 - 40 - 80);
    EXPECT_EQ(hammer().Price(), 160);
    tazzle::GameManager::Instance->Play();  // a new game
    EXPECT_EQ(hammer().Price(), 20);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(HammerController::PrefsHammerPrice), 20);
}

TEST_F(Hammer, ASecondStrikeOnTheSameCellWithinTheSwingCostsNothingAndLeavesTheRisenTile) {
    Arm();
    TapCell(2, 13);
    run->Step(5);
    Arm();  // the first swing is still in the air
    TapCell(2, 13);
    // Twice the usual wait lets both swings run out. Had the second one hit, the risen 3 would be
    // gone and the cell would read 0.
    run->Step(kFramesOfAStrike * 2);
    EXPECT_EQ(Number(2, 13), 3) << "the tile that rose in is not the one the second strike aimed at";
    EXPECT_EQ(Coins(), 30) << "charged once";
    EXPECT_EQ(hammer().Price(), 40) << "doubled once";
    EXPECT_TRUE(tazzle::GameManager::Instance->IsPowerUpAble());
}

TEST_F(Hammer, AtEveryFrameOfAStrikeTheSavedGameIsTheMomentBeforeOrTheOneAfter) {
    // Parses what has been written to the device rather than the live preferences, because only
    // the written text shows what was saved at a given frame.
    auto stored = [this] {
        return nlohmann::json::parse(device.storage.primary.value_or("{}"), nullptr, false);
    };
    Arm();
    TapCell(2, 13);
    // Each pass reads before it steps, so frame 0 is the state right after the tap. The state
    // after the last step is checked below the loop.
    for (int frame = 0; frame < kFramesOfAStrike; ++frame) {
        const nlohmann::json doc = stored();
        const int coins = doc["ints"].value(tazzle::CoinManager::CoinKey, -1);
        // A game saved before its first strike may hold no price yet: that reads as the first.
        const int price = doc["ints"].value(HammerController::PrefsHammerPrice, HammerController::DefaultPrice);
        // The coins decide which moment a document belongs to, and the price and the board must
        // then agree with it. 30 coins with a price of 20, or with the 2 still in row 13, would be
        // a mix of two moments.
        const bool after = coins == 30;
        EXPECT_TRUE(coins == 50 || coins == 30) << "frame " << frame << ": coins " << coins;
        EXPECT_EQ(price, after ? 40 : 20) << "frame " << frame << ": the price goes with the coins";
        std::array<std::array<int, HexGridManager::row>, HexGridManager::column> cells{};
        HexGridManager::ParseHexGridText(doc["strings"].value(HexGridManager::PrefsHexGridString, ""), cells);
        const bool boardAfter = cells[2][13] == 3 && cells[2][11] == 0;
        EXPECT_EQ(boardAfter, after) << "frame " << frame << ": the board goes with the coins";
        run->Step();
    }
    // Without this check the loop would also pass if the strike were never saved at all.
    EXPECT_EQ(stored()["ints"].value(tazzle::CoinManager::CoinKey, -1), 30) << "the moment after, once at rest";
}

TEST_F(Hammer, QuitInTheMiddleOfAStrikeFinishesItAndSavesTheMomentAfter) {
    Arm();
    TapCell(2, 13);
    // Ten frames is still within the swing, so the tile has not been removed when the game is told
    // to quit.
    run->Step(10);
    run->engine().Quit();
    const nlohmann::json doc = nlohmann::json::parse(device.storage.primary.value_or("{}"), nullptr, false);
    EXPECT_EQ(doc["ints"].value(tazzle::CoinManager::CoinKey, -1), 30);
    // Here a missing price reads as -1 and fails, unlike in the frame-by-frame test: after a
    // strike the doubled price must have been written.
    EXPECT_EQ(doc["ints"].value(HammerController::PrefsHammerPrice, -1), 40);
    std::array<std::array<int, HexGridManager::row>, HexGridManager::column> cells{};
    ASSERT_TRUE(HexGridManager::ParseHexGridText(doc["strings"].value(HexGridManager::PrefsHexGridString, ""), cells));
    EXPECT_EQ(cells[2][13], 3) << "the board the strike ended on";
    EXPECT_EQ(cells[2][11], 0);
}

TEST_F(Hammer, AHammerSwitchedOffInTheMiddleOfASwingLeavesTheBoardFreeToComeToRest) {
    Arm();
    TapCell(2, 13);
    run->Step(5);
    // From here the swing can no longer finish itself, so the board must let go of the move
    // without it, and neither coins nor tiles may be touched.
    hammer().gameObject()->SetActive(false);  // its sequence dies with it
    run->Step(kFramesOfAStrike);
    EXPECT_FALSE(board().IsMoveInProgress());
    EXPECT_FALSE(board().WantsFramesBeforeQuit()) << "the saved game is not held for a move that never ends";
    EXPECT_EQ(Coins(), 50) << "nothing was struck";
}

class HammerShortOfCoins : public Hammer {
protected:
    // 10 coins are less than the first price of 20, so coins can pay for no strike in this
    // fixture.
    HammerShortOfCoins() : Hammer(10) {}
};

TEST_F(HammerShortOfCoins, AVideoWinsOneFreeStrikeThenTheShopOpens) {
    EXPECT_TRUE(run->Shown("VideoBadge")) << "the badge says a video pays";
    Arm();  // the video plays and succeeds at once on a desktop
    EXPECT_FALSE(hammer().clicked) << "a won strike is taken with the next press";
    EXPECT_EQ(hammer().HammerBalance(), 1);
    EXPECT_FALSE(hammer().HammerForRV());
    // This strike uses up the won balance. The price still doubles from 20 to 40 although no coins
    // were taken, so the next press finds no balance, no further video and too few coins.
    Strike(2, 15);
    EXPECT_EQ(Number(2, 15), 2);
    EXPECT_EQ(Coins(), 10) << "free";
    EXPECT_EQ(hammer().HammerBalance(), 0);
    EXPECT_EQ(hammer().Price(), 40);
    Arm();
    EXPECT_FALSE(hammer().clicked);
    EXPECT_TRUE(run->Shown("ShopPanel"));
}

TEST(HammerButton, WaitsForTheSecondTutorialTipAndForATileOnTheBoard) {
    struct Case {
        int tipStatus;
        bool tile;
        bool usable;
    };
    // The first two cases each break one condition and keep the other, so neither a tile nor the
    // tip status is enough alone. Only the third meets both.
    for (const Case c : {Case{1, true, false}, Case{3, false, false}, Case{3, true, true}}) {
        Device device;
        testing_support::Stored(device, [&c](engine::PrefsStore& p) { p.SetInt("TipStatus", c.tipStatus); });
        GameRun run(device, 5);
        ASSERT_TRUE(run.Click("PlayButton"));
        if (c.tile) run.Place(2, 15, 1);
        run.Step();
        auto* hammer = run.engine().Find("Canvas")->GetComponentInChildren<HammerController>();
        hammer->Refresh();
        EXPECT_EQ(hammer->hammerButton->interactable, c.usable) << c.tipStatus << " " << c.tile;
    }
}

}  // namespace
