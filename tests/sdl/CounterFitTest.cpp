// Every number the screens write in a shape, with the real font at 540 x 960: the coin counters
// of the header and the home screen keep theirs between the coin and the plus, the power-ups'
// prices and the undo stock stay on their badges' discs, the header's score stays between the
// skin button and the coin counter and the game-over score on its card, for every value up to
// the largest the game holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <variant>

#include "content/art/ArtAtlas.h"
#include "engine/Canvas.h"
#include "engine/RectTransform.h"
#include "engine/UiText.h"
#include "engine/sdl/SdlText.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/model/GameModel.h"
#include "game/model/SavedGame.h"
#include "game/screens/CounterText.h"
#include "support/GameFixture.h"

namespace {

using engine::GameObject;
using testing_support::Device;
using testing_support::GameRun;

namespace keys = tazzle::model::Keys;

// Screen pixels, origin at the top left.
struct Box {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
}

constexpr float kSlack = 0.5f;

class Screen {
public:
    explicit Screen(GameRun& run) : run_(run) {
        auto* canvas = run.engine().Find("Canvas")->GetComponent<engine::Canvas>();
        k_ = canvas->ScaleFactor(run.backend().ScreenWidth(), run.backend().ScreenHeight());
    }
    bool HasFont() const { return text_.HasFont(); }

    Box Of(const GameObject* o) const {
        const engine::Rect& r = o->GetComponent<engine::RectTransform>()->drawnRect;
        const float h = static_cast<float>(run_.backend().ScreenHeight());
        return {r.x * k_, h - (r.y + r.height) * k_, (r.x + r.width) * k_, h - r.y * k_};
    }

    // The ink of the text `o` shows, as this frame drew it: the pixels its glyphs cover, not the
    // room its line keeps for ascenders and descenders. Empty when it was not drawn.
    Box InkOf(const GameObject* o) {
        const auto* text = o->GetComponent<engine::ui::Text>();
        const Box box = Of(o);
        for (const engine::DrawCommand& c : run_.engine().lastDrawList().commands) {
            const auto* d = std::get_if<engine::DrawText>(&c);
            if (d == nullptr || d->text != text->text) continue;
            const float cx = d->x + d->width * 0.5f, cy = d->y + d->height * 0.5f;
            if (cx < box.left || cx > box.right || cy < box.top || cy > box.bottom) continue;
            Box ink{1e9f, 1e9f, -1e9f, -1e9f};
            for (const auto& line : text_.Layout(*d, 1.0f)) {
                for (int y = 0; y < line.image->height; ++y) {
                    for (int x = 0; x < line.image->width; ++x) {
                        const std::uint32_t px = line.image->pixels[static_cast<size_t>(y * line.image->width + x)];
                        if ((px >> 24) < 64) continue;  // the faint rim of antialiasing
                        ink.left = std::min(ink.left, static_cast<float>(line.x + x));
                        ink.top = std::min(ink.top, static_cast<float>(line.y + y));
                        ink.right = std::max(ink.right, static_cast<float>(line.x + x + 1));
                        ink.bottom = std::max(ink.bottom, static_cast<float>(line.y + y + 1));
                    }
                }
            }
            return ink;
        }
        return {};
    }

private:
    GameRun& run_;
    float k_ = 1.0f;
    engine::sdl::TextRenderer text_;
};

GameObject* Child(GameObject* o, const std::string& path) {
    engine::Transform* t = &o->transform();
    size_t from = 0;
    while (t != nullptr && from <= path.size()) {
        const size_t slash = path.find('/', from);
        t = t->Find(path.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    return t != nullptr ? t->gameObject() : nullptr;
}

// The number lies inside the pill, right of the coin and left of the plus.
void ExpectInsidePill(Screen& screen, GameObject* pill, const char* where) {
    SCOPED_TRACE(where);
    const Box ink = screen.InkOf(Child(pill, "CoinText"));
    ASSERT_LT(ink.left, ink.right) << "the coins are not drawn";
    const Box face = screen.Of(pill);
    const Box coin = screen.Of(Child(pill, "CoinIcon"));
    const Box plus = screen.Of(Child(pill, "Plus"));
    EXPECT_GE(ink.left, coin.right - kSlack) << ink << " runs into the coin " << coin;
    EXPECT_LE(ink.right, plus.left + kSlack) << ink << " runs over the plus " << plus;
    EXPECT_GE(ink.top, face.top - kSlack) << ink << " out of the pill " << face;
    EXPECT_LE(ink.bottom, face.bottom + kSlack) << ink << " out of the pill " << face;
}

// Every corner of the number's ink lies on the badge's disc, as the art paints it.
void ExpectOnBadge(Screen& screen, GameObject* button, const char* where) {
    SCOPED_TRACE(where);
    GameObject* badge = Child(button, "Badge");
    ASSERT_TRUE(badge->activeInHierarchy()) << "the badge is not shown";
    const Box ink = screen.InkOf(Child(badge, "Price"));
    ASSERT_LT(ink.left, ink.right) << "the number is not drawn";
    const Box b = screen.Of(badge);
    const float side = b.right - b.left;
    const float radius = side * (content::art_size::kBadge * 0.5f - 2.0f) / content::art_size::kBadge - 1.0f;
    const float cx = (b.left + b.right) * 0.5f, cy = (b.top + b.bottom) * 0.5f - side / content::art_size::kBadge;
    for (float x : {ink.left, ink.right}) {
        for (float y : {ink.top, ink.bottom}) {
            EXPECT_LE(std::hypot(x - cx, y - cy), radius + kSlack)
                << ink << " spills off the disc at " << x << "," << y;
        }
    }
}

struct Values {
    long long coins;
    int price;
    int undo;
    int score;
};
void PrintTo(const Values& v, std::ostream* os) {
    *os << "coins " << v.coins << ", price " << v.price << ", undo " << v.undo << ", score " << v.score;
}

constexpr int kMaxPrice = tazzle::model::Game::MaxCoin + 1;  // a doubled price stops past every balance

const Values kTable[] = {
    {0, 20, 1, 0},
    {50, 40, 9, 95},
    {999, 640, 12, 1'280},
    {9'999, 1'280, 123, 12'345},
    {12'345, 2'560, 999, 99'999},
    {99'999, 10'240, 1'234, 123'456},
    {123'456, 163'840, 9'999, 999'999},
    {999'999, 1'310'720, 99'999, 1'234'567},
    {1'234'567, 20'971'520, 999'999, 99'999'999},
    {12'345'678, 671'088'640, 1'234'567, 999'999'999},
    {tazzle::model::Game::MaxCoin, kMaxPrice, INT_MAX, tazzle::model::Game::MaxScore},
};

class CounterFit : public ::testing::TestWithParam<Values> {};

TEST_P(CounterFit, EveryNumberStaysInItsShapeInAGameAndOnTheHomeScreen) {
    const Values v = GetParam();
    {
        Device device;
        testing_support::StoredGameInProgress(
            device, testing_support::BoardText({{3, 14, 1}}), "1,2,3", [&](engine::PrefsStore& p) {
                p.SetInt(keys::Coin, static_cast<int>(v.coins));
                p.SetInt(keys::HammerPrice, v.price);
                p.SetInt(keys::TrashPrice, v.price);
                // Their videos are spent, so the badges show the prices whatever the balance.
                p.SetInt(keys::HammerVideo, static_cast<int>(tazzle::model::HammerVideo::Used));
                p.SetInt(keys::TrashVideo, 1);
                p.SetInt(keys::UndoStock, v.undo);
                p.SetInt(keys::LastScore, v.score);
            });
        GameRun run(device, 1, true, 540, 960);
        ASSERT_TRUE(run.Click("ResumeButton"));
        run.Step(30);
        Screen screen(run);
        if (!screen.HasFont()) GTEST_SKIP() << "no font on this machine";
        GameObject* header = run.engine().Find("Header");
        ASSERT_NE(header, nullptr);
        ExpectInsidePill(screen, Child(header, "Coins"), "the header's coins");
        ExpectOnBadge(screen, run.engine().Find("HammerButton"), "the hammer's price");
        ExpectOnBadge(screen, run.engine().Find("TrashButton"), "the trash's price");
        ExpectOnBadge(screen, run.engine().Find("UndoButton"), "the undo stock");

        const Box score = screen.InkOf(Child(header, "ScoreText"));
        ASSERT_LT(score.left, score.right) << "the score is not drawn";
        EXPECT_GE(score.left, screen.Of(run.engine().Find("SkinButton")).right - kSlack) << "the score " << score;
        EXPECT_LE(score.right, screen.Of(Child(header, "Coins")).left + kSlack) << "the score " << score;

        // Lost there, the same score on the game-over card stays on the card's face.
        run.game().GameOver();
        ASSERT_TRUE(run.WaitForGameOverCard());
        GameObject* card = Child(run.engine().Find("GameOverPanel"), "Card");
        ASSERT_NE(card, nullptr);
        const Box onCard = screen.InkOf(Child(card, "Score"));
        ASSERT_LT(onCard.left, onCard.right) << "the game-over score is not drawn";
        const Box c = screen.Of(card);
        const float inset = (c.right - c.left) * content::art_size::kPanelShadowSpread / content::art_size::kCardWidth;
        EXPECT_GE(onCard.left, c.left + inset - kSlack) << "the game-over score " << onCard << " off the card " << c;
        EXPECT_LE(onCard.right, c.right - inset + kSlack) << "the game-over score " << onCard << " off the card " << c;
    }
    {
        Device device;
        testing_support::Stored(device,
                                [&](engine::PrefsStore& p) { p.SetInt(keys::Coin, static_cast<int>(v.coins)); });
        GameRun run(device, 1, true, 540, 960);
        run.Step(10);
        Screen screen(run);
        GameObject* home = run.engine().Find("HomePanel");
        ASSERT_NE(home, nullptr);
        ExpectInsidePill(screen, Child(home, "TopBar/Coins"), "the home screen's coins");
    }
}

INSTANTIATE_TEST_SUITE_P(UpToTheLargest, CounterFit, ::testing::ValuesIn(kTable));

// The numbers change while the player plays: strike after strike the hammer's price doubles
// past what its badge holds whole and the balance falls back under 10K, and each time both
// are written anew inside their shapes.
TEST(CounterFitInPlay, StrikeAfterStrikeThePriceAndTheBalanceStayInTheirShapes) {
    Device device;
    testing_support::StoredGameInProgress(
        device, testing_support::BoardText({{1, 14, 1}, {3, 14, 2}, {5, 14, 1}}), "1,2,3",
        [](engine::PrefsStore& p) {
            p.SetInt(keys::Coin, 12'000);
            p.SetInt(keys::HammerPrice, 640);
        });
    GameRun run(device, 1, true, 540, 960);
    ASSERT_TRUE(run.Click("ResumeButton"));
    run.Step(20);  // the popup has gone
    Screen screen(run);
    if (!screen.HasFont()) GTEST_SKIP() << "no font on this machine";
    GameObject* hammer = run.engine().Find("HammerButton");
    GameObject* pill = Child(run.engine().Find("Header"), "Coins");
    struct After {
        int x;
        const char* price;
        const char* coins;
    } strikes[] = {{1, "1.2K", "11.3K"}, {3, "2.5K", "10K"}, {5, "5.1K", "7520"}};
    for (const After& strike : strikes) {
        SCOPED_TRACE(strike.price);
        ASSERT_TRUE(run.Click("HammerButton"));
        run.TapAt(tazzle::HexGridManager::GetPosition(tazzle::HexGridPos(strike.x, 14)));
        run.Step(120);  // the swing, the rise, the settle
        EXPECT_EQ(Child(Child(hammer, "Badge"), "Price")->GetComponent<engine::ui::Text>()->text, strike.price);
        EXPECT_EQ(Child(pill, "CoinText")->GetComponent<engine::ui::Text>()->text, strike.coins);
        ExpectOnBadge(screen, hammer, "the hammer's price");
        ExpectInsidePill(screen, pill, "the header's coins");
    }
}

// What a counter writes: whole while it has room, then cut (never rounded up) to the room
// there is, with the letter of its thousands.
TEST(CounterText, WritesWholeNumbersWhileThereIsRoomAndCutsTheRest) {
    struct Case {
        long long value;
        int digits;
        const char* text;
    } cases[] = {
        {0, 4, "0"},           {-5, 4, "0"},          {9'999, 4, "9999"},       {10'000, 4, "10K"},
        {12'345, 4, "12.3K"},  {12'399, 4, "12.3K"},  {123'456, 4, "123K"},     {999'999, 4, "999K"},
        {1'000'000, 4, "1M"},  {1'050'000, 4, "1.05M"}, {1'234'567, 4, "1.23M"}, {999'999'999, 4, "999M"},
        {640, 3, "640"},       {1'000, 3, "1K"},      {1'280, 3, "1.2K"},       {10'240, 3, "10K"},
        {163'840, 3, "163K"},  {1'310'720, 3, "1.3M"}, {1'000'000'000, 3, "1B"}, {INT_MAX, 3, "2.1B"},
        {LLONG_MAX, 3, "9223372T"}, {150, 2, "150"},
    };
    for (const Case& c : cases) EXPECT_EQ(tazzle::CounterText(c.value, c.digits), c.text) << c.value;
}

}  // namespace
