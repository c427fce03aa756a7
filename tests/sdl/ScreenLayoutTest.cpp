// Every screen and popup as the player sees it at phone sizes, with the real font's measures:
// buttons inside their cards, ribbon titles inside their ribbons, and nothing to read or press
// under a tall-notch phone's status bar.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "content/art/ArtAtlas.h"
#include "engine/Canvas.h"
#include "engine/UiImage.h"
#include "engine/UiButton.h"
#include "engine/UiText.h"
#include "engine/sdl/SdlText.h"
#include "game/game/GameManager.h"
#include "game/scoring/ScoreManager.h"
#include "game/screens/PanelManager.h"
#include "game/screens/WarningPanel.h"
#include "support/GameFixture.h"

namespace {

using testing_support::Device;
using testing_support::GameRun;

// Screen pixels, origin at the top left.
struct Box {
    float left, top, right, bottom;
    // Each edge may overshoot by slack, so rounding from the canvas scale does not fail a check.
    // With the default half pixel, a left edge at 99.6 passes against one at 100, and 99.4 does
    // not.
    bool Inside(const Box& o, float slack = 0.5f) const {
        return left >= o.left - slack && right <= o.right + slack && top >= o.top - slack && bottom <= o.bottom + slack;
    }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "(" << b.left << "," << b.top << ")-(" << b.right << "," << b.bottom << ")";
}

// Measures the last drawn frame in screen pixels. It keeps a reference to the run, so the run must
// outlive it, and it reads the canvas scale once, so build it after the view has been opened and
// stepped.
class Screen {
public:
    explicit Screen(GameRun& run) : run_(run) {
        auto* canvas = run.engine().Find("Canvas")->GetComponent<engine::Canvas>();
        k_ = canvas->ScaleFactor(run.backend().ScreenWidth(), run.backend().ScreenHeight());
    }

    Box Of(const engine::GameObject* o) const {
        // drawnRect is in canvas units with y growing upward, so the box is scaled by k_ and then
        // flipped. On a 1920-pixel screen with k_ at 2, y 100 and height 50 give top 1920 - 300 =
        // 1620 and bottom 1920 - 200 = 1720.
        const engine::Rect& r = o->GetComponent<engine::RectTransform>()->drawnRect;
        float h = static_cast<float>(run_.backend().ScreenHeight());
        return {r.x * k_, h - (r.y + r.height) * k_, (r.x + r.width) * k_, h - r.y * k_};
    }
    // The card art's face lies inside its box, behind a soft shadow; the art is stretched
    // to the box.
    Box FaceOf(const engine::GameObject* card) const {
        namespace size = content::art_size;
        Box b = Of(card);
        const engine::Sprite* sprite = card->GetComponent<engine::ui::Image>()->sprite;
        // Any other sprite, or none, is measured by the card art's size.
        bool panel = sprite != nullptr && sprite->name == "ui_panel";
        float artW = panel ? size::kPanelWidth : size::kCardWidth;
        float artH = panel ? size::kPanelHeight : size::kCardHeight;
        // The two axes are scaled separately because the art may be stretched unevenly, and the
        // shadow's margins stretch with it.
        float sx = (b.right - b.left) / artW;
        float sy = (b.bottom - b.top) / artH;
        // The shadow is shifted down by the drop, so the face loses less at the top than at the
        // bottom. If the spread were 10, the drop 4 and the scale 2, the margins would be 20 at
        // the sides, 12 above and 28 below.
        float spread = size::kPanelShadowSpread, drop = size::kPanelShadowDrop;
        return {b.left + spread * sx, b.top + (spread - drop) * sy, b.right - spread * sx,
                b.bottom - (spread + drop) * sy};
    }
    // Where the text's ink lands, drawn as this frame drew it.
    Box InkOf(const engine::DrawText& d) {
        // Text bounds are used without k_ or a flip: draw commands are already in the pixel space
        // that Of converts to.
        engine::sdl::PixelRect p = text_.Bounds(d, 1.0f);
        return {static_cast<float>(p.x0), static_cast<float>(p.y0), static_cast<float>(p.x1), static_cast<float>(p.y1)};
    }
    bool Empty(const engine::DrawText& d) {
        engine::sdl::PixelRect p = text_.Bounds(d, 1.0f);
        return p.x1 <= p.x0;
    }
    // Finds the first label whose text matches exactly, or null if the frame drew none. The
    // pointer leads into the engine's last draw list, so use it before the run steps again.
    const engine::DrawText* Drawn(const std::string& text) const {
        for (const engine::DrawCommand& c : run_.engine().lastDrawList().commands) {
            if (const auto* d = std::get_if<engine::DrawText>(&c); d != nullptr && d->text == text) return d;
        }
        return nullptr;
    }
    bool HasFont() const { return text_.HasFont(); }

private:
    GameRun& run_;
    float k_ = 1.0f;
    engine::sdl::TextRenderer text_;
};

// What is on screen: shown, and not faded out whole (a popup under another is).
void Collect(engine::GameObject* o, const std::string& name, std::vector<engine::GameObject*>& out) {
    // Returning here drops the whole subtree, as nothing under an inactive object is shown.
    if (!o->activeInHierarchy()) return;
    // A group's alpha covers its children too, so they are skipped with it. A group that is only
    // partly faded still counts.
    if (auto* group = o->GetComponent<engine::ui::CanvasGroup>(); group != nullptr && group->alpha <= 0.0f) return;
    if (o->name == name) out.push_back(o);
    for (int i = 0; i < o->childCount(); ++i) Collect(o->child(i), name, out);
}

// Unlike Collect, this filters on active state alone: a button under a group faded to nothing is
// still returned.
template <typename T>
std::vector<engine::GameObject*> WithComponent(engine::GameObject* root) {
    std::vector<T*> found;
    root->GetComponentsInChildren(found);
    std::vector<engine::GameObject*> out;
    for (T* c : found) {
        if (c->gameObject()->activeInHierarchy()) out.push_back(c->gameObject());
    }
    return out;
}

struct View {
    const char* what;
    // Starts from a freshly started game. A failed ASSERT inside leaves only this function, so the
    // test still goes on to measure whatever is on screen.
    std::function<void(GameRun&)> open;
};

// Both tests below walk this table, with a new device and run for each entry, so no view depends
// on the one before it.
const View kViews[] = {
    {"home", [](GameRun&) {}},
    {"daily bonus", [](GameRun& run) { run.panels().ShowDailyBonusPanel(); }},
    {"settings", [](GameRun& run) { ASSERT_TRUE(run.Click("SettingsButton")); }},
    {"in play", [](GameRun& run) { ASSERT_TRUE(run.Click("PlayButton")); }},
    {"pause",
     [](GameRun& run) {
         ASSERT_TRUE(run.Click("PlayButton"));
         ASSERT_TRUE(run.Click("PauseButton"));
     }},
    {"shop",
     [](GameRun& run) {
         ASSERT_TRUE(run.Click("PlayButton"));
         ASSERT_TRUE(run.Click("Coins"));
     }},
    {"warning",
     [](GameRun& run) {
         ASSERT_TRUE(run.Click("PlayButton"));
         run.panels().ShowWarningPanel(tazzle::WarningTypes::NoInternet);
     }},
    {"welcome back",
     [](GameRun& run) {
         ASSERT_TRUE(run.Click("PlayButton"));
         run.Background();
         run.Foreground(300.0);
     }},
    {"leave this game?",
     [](GameRun& run) {
         ASSERT_TRUE(run.Click("PlayButton"));
         ASSERT_TRUE(run.Click("PauseButton"));
         // Lets the pause card open before its HomeButton is pressed.
         run.Step(20);
         ASSERT_TRUE(run.Click("HomeButton"));
     }},
    {"game over, revive offer",
     [](GameRun& run) {
         ASSERT_TRUE(run.Click("PlayButton"));
         run.score().Score(4321);
         run.game().GameOver();
         ASSERT_TRUE(run.WaitForGameOverCard());
     }},
    {"game over, settled",
     [](GameRun& run) {
         ASSERT_TRUE(run.Click("PlayButton"));
         run.score().Score(4321);
         run.game().GameOver();
         ASSERT_TRUE(run.WaitForGameOverCard());
         // Goes one tap further than the view above, past the revive offer.
         ASSERT_TRUE(run.Click("TapToContinueButton"));
     }},
};

struct Size {
    int width, height;
};
// GoogleTest finds this by argument lookup and shows the size as 540x960 in its messages instead
// of raw bytes.
void PrintTo(const Size& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class ScreenLayout : public ::testing::TestWithParam<Size> {};

TEST_P(ScreenLayout, ButtonsSitInTheirCardsAndTitlesInTheirRibbons) {
    const Size size = GetParam();
    for (const View& view : kViews) {
        SCOPED_TRACE(view.what);
        Device device;
        GameRun run(device, 1, true, size.width, size.height);
        view.open(run);
        run.Step(40);  // every opening animation has played
        Screen screen(run);
        // The skip returns from the whole test, leaving the remaining views unchecked too, since
        // ink cannot be measured without the font.
        if (!screen.HasFont()) GTEST_SKIP() << "no font on this machine";
        engine::GameObject* canvas = run.engine().Find("Canvas");

        std::vector<engine::GameObject*> cards;
        Collect(canvas, "Card", cards);
        for (engine::GameObject* card : cards) {
            std::vector<engine::GameObject*> buttons = WithComponent<engine::ui::Button>(card);
            // The game-over bar belongs to its card, though it is placed from the screen's bottom.
            if (card->transform().parent()->gameObject()->name == "GameOverPanel") {
                engine::GameObject* bar = run.engine().Find("ButtonBottom");
                if (bar != nullptr) {
                    for (engine::GameObject* b : WithComponent<engine::ui::Button>(bar)) buttons.push_back(b);
                }
            }
            Box face = screen.FaceOf(card);
            for (engine::GameObject* b : buttons) {
                EXPECT_TRUE(screen.Of(b).Inside(face)) << b->name << " " << screen.Of(b) << " outside its card " << face;
            }
        }

        std::vector<engine::GameObject*> ribbons;
        Collect(canvas, "Ribbon", ribbons);
        for (engine::GameObject* ribbon : ribbons) {
            engine::GameObject* title = ribbon->transform().Find("Title")->gameObject();
            // The title is matched to its draw command by its text, which gives the position and
            // size it was really drawn with.
            const engine::DrawText* drawn = screen.Drawn(title->GetComponent<engine::ui::Text>()->text);
            ASSERT_NE(drawn, nullptr) << title->GetComponent<engine::ui::Text>()->text;
            // The band's face: the folded tails at either end are no place for letters.
            Box r = screen.Of(ribbon);
            // Each tail takes 100 parts in 820 of the ribbon's width: a ribbon 410 pixels wide
            // loses 50 at either end and leaves a band of 310.
            float tail = (r.right - r.left) * (100.0f / 820.0f);
            Box band{r.left + tail, r.top, r.right - tail, r.bottom};
            EXPECT_TRUE(screen.InkOf(*drawn).Inside(band))
                << "\"" << drawn->text << "\" " << screen.InkOf(*drawn) << " spills out of " << band;
        }
    }
}

// Two sizes share the 9:16 shape at different scales, and the third is much taller for its width.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, ScreenLayout,
                         ::testing::Values(Size{540, 960}, Size{1080, 1920}, Size{1125, 2436}),
                         [](const ::testing::TestParamInfo<Size>& param) {
                             return std::to_string(param.param.width) + "x" + std::to_string(param.param.height);
                         });

// A 1125 x 2436 phone keeps its top 132 pixels for the status bar.
TEST(TallNotchScreen, NoControlOrTextSitsUnderTheStatusBar) {
    constexpr float kStatusBar = 132.0f;
    for (const View& view : kViews) {
        SCOPED_TRACE(view.what);
        Device device;
        GameRun run(device, 1, true, 1125, 2436);
        view.open(run);
        run.Step(40);
        Screen screen(run);
        if (!screen.HasFont()) GTEST_SKIP() << "no font on this machine";
        for (engine::GameObject* b : WithComponent<engine::ui::Button>(run.engine().Find("Canvas"))) {
            Box box = screen.Of(b);
            // Only the vertical extent is tested, with half a pixel of slack at the top and at
            // 2436.
            bool wholeScreen = box.top <= 0.5f && box.bottom >= 2435.5f;  // tap anywhere to go on
            if (wholeScreen) continue;
            EXPECT_GE(box.top, kStatusBar) << b->name << " " << box;
        }
        // Goes through the draw list rather than the objects, so text outside any button is
        // covered as well.
        for (const engine::DrawCommand& c : run.engine().lastDrawList().commands) {
            const auto* d = std::get_if<engine::DrawText>(&c);
            // A label with no ink has no meaningful top edge to compare.
            if (d == nullptr || screen.Empty(*d)) continue;
            // The ink is what counts, so a label's box may reach under the bar as long as its
            // letters do not.
            EXPECT_GE(screen.InkOf(*d).top, kStatusBar) << "\"" << d->text << "\" " << screen.InkOf(*d);
        }
    }
}

}  // namespace
