// Popups opening and closing over a game in play, through the real scene and the SDL backend,
// frame by frame: the picture kept for the window, repaired only where something changed and
// copied back from the backdrop under the popup, must be the one a full redraw gives, on every
// frame of every animation, whichever pixel loops the processor takes; and a card caught
// mid-animation must look like the same card drawn at its exact size.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "InputScript.h"
#include "OffscreenSdl.h"
#include "SdlTestSupport.h"
#include "content/GameScene.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/headless/MemoryStorage.h"
#include "engine/headless/ScriptedPlatform.h"
#include "engine/sdl/Cpu.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/sdl/SdlText.h"
#include "game/game/GameManager.h"
#include "game/tutorial/TipController.h"

namespace {

using engine::DrawList;
using engine::DrawRect;
using engine::DrawSprite;
using engine::DrawText;
using engine::Image;
using engine::sdl::PixelRect;

using sdltest::BaselineScope;
using sdltest::HasAvx2;

// ---- the popups a player chains ---------------------------------------------------------------

struct Step {
    int gap;  // frames after the step before
    const char* command;
};

// Every popup opens and closes all the way, with frames at rest between, so the backdrop has
// grown under each one before the next change.
const std::vector<Step> kUnhurried = {
    {24, "click PauseButton"}, {24, "click ResumeButton"},        {24, "click Coins"}, {24, "click CloseButton"},
    {24, "click PauseButton"}, {24, "click PauseSettingsButton"}, {24, "key escape"},  {24, "key escape"},
};

// Taps close together: a popup closed while it still opens, another opened the moment one has
// gone, one opened over another still opening, and Back pressed again while a popup closes.
const std::vector<Step> kHurried = {
    {24, "click PauseButton"},
    {6, "click ResumeButton"},  // while the pause card still grows
    {8, "click Coins"},         // the moment it has gone
    {9, "click CloseButton"},   // the shop still overshooting
    {2, "key escape"},          // while it closes
    {12, "click PauseButton"},
    {4, "click PauseSettingsButton"},  // the settings over a pause card still opening
    {5, "key escape"},                 // settings still opening
    {2, "key escape"},                 // and closing
    {14, "key escape"},
    {3, "key escape"},
};

// Past the day's bonus and into a game; the chains start here.
constexpr int kFirstChainFrame = 100;

struct Timed {
    int frame;
    std::string command;
};

std::vector<Timed> Chain(const std::vector<std::vector<Step>>& parts) {
    std::vector<Timed> script = {{20, "click CloseButton"}, {40, "click PlayButton"}};
    int frame = kFirstChainFrame - kUnhurried.front().gap;
    for (const auto& part : parts) {
        for (const Step& s : part) {
            frame += s.gap;
            script.push_back({frame, s.command});
        }
    }
    return script;
}

int LastFrame(const std::vector<Timed>& script) { return script.back().frame + 30; }

// Passes everything through, keeping a copy of every sheet, so the same frame can be drawn
// again in another backend.
class SheetKeeper final : public engine::Backend {
public:
    explicit SheetKeeper(engine::SdlBackend& inner) : inner_(inner) {}
    int ScreenWidth() const override { return inner_.ScreenWidth(); }
    int ScreenHeight() const override { return inner_.ScreenHeight(); }
    void Poll(std::vector<engine::InputEvent>& events) override { inner_.Poll(events); }
    void UploadTexture(int id, const engine::Atlas& atlas) override {
        sheets[id] = atlas;
        inner_.UploadTexture(id, atlas);
    }
    void Present(const DrawList& list) override { inner_.Present(list); }
    bool Capture(Image& out) override { return inner_.Capture(out); }
    engine::AudioOut& Audio() override { return inner_.Audio(); }
    engine::Clock& GetClock() override { return inner_.GetClock(); }

    std::map<int, engine::Atlas> sheets;

private:
    engine::SdlBackend& inner_;
};

// The real game on the SDL backend, fed the script as a person would tap, one frame a Step.
class Session {
public:
    Session(int width, int height, const std::vector<Timed>& script) : script_(script) {
        device_ = tools::CreateOffscreenSdl(width, height, error_);
        if (!device_) return;
        std::string text;
        for (const Timed& t : script) text += std::to_string(t.frame) + " " + t.command + "\n";
        std::vector<app::ScriptCommand> commands;
        if (!app::ParseScript(text, commands, error_)) {
            device_.reset();
            return;
        }
        keeper_ = std::make_unique<SheetKeeper>(*device_);
        scripted_ = std::make_unique<app::ScriptedBackend>(*keeper_, std::move(commands));
        engine::SetLogQuiet(true);
        prefs_.Load();
        prefs_.SetInt(tazzle::TipController::KeyTipStatus, 3);
        tazzle::GameManager::GameStart = true;
        engine_ = std::make_unique<engine::Engine>(*scripted_, platform_, prefs_, 7);
        scripted_->Attach(*engine_);
        content::InstallArt(*engine_);
        engine_->SetSceneBuilder(content::BuildGameScene);
        engine_->LoadScene();
    }
    ~Session() {
        if (engine_) engine_->Quit();
        engine_.reset();
        scripted_.reset();
        keeper_.reset();
        device_.reset();
        engine::SetLogQuiet(false);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool Ready() const { return engine_ != nullptr; }
    const std::string& Error() const { return error_; }

    // One frame drawn. A tap the script makes on this frame must find its control, or the
    // chain has left the path it was written for.
    void Step() {
        const long long frame = engine_->time().frameCount + 1;
        for (const Timed& t : script_) {
            if (t.frame != frame || t.command.rfind("click ", 0) != 0) continue;
            const std::string name = t.command.substr(6);
            EXPECT_NE(engine_->Find(name), nullptr) << "frame " << frame << ": nothing to press for " << name;
        }
        engine_->Step(true);
    }
    int Frame() const { return static_cast<int>(engine_->time().frameCount); }

    engine::SdlBackend& Device() { return *device_; }
    engine::Engine& Game() { return *engine_; }
    const std::map<int, engine::Atlas>& Sheets() const { return keeper_->sheets; }

private:
    std::vector<Timed> script_;
    std::string error_;
    std::unique_ptr<engine::SdlBackend> device_;
    std::unique_ptr<SheetKeeper> keeper_;
    std::unique_ptr<app::ScriptedBackend> scripted_;
    engine::MemoryStorage storage_;
    engine::PrefsStore prefs_{storage_};
    engine::ScriptedPlatform platform_;
    std::unique_ptr<engine::Engine> engine_;
};

// A popup card scaling open or shut: the engine hands its labels over with their scale.
float CardScale(const DrawList& list) {
    for (const auto& c : list.commands) {
        if (const auto* t = std::get_if<DrawText>(&c); t != nullptr && t->scale != 1.0f) return t->scale;
    }
    return 1.0f;
}

using sdltest::Compare;
using sdltest::Describe;
using sdltest::Difference;

// ---- the kept picture through the chains --------------------------------------------------------

struct ChainRun {
    const char* name;
    int width, height;
    bool baseline;
    std::vector<std::vector<Step>> parts;
};

class PopupChainPixels : public ::testing::TestWithParam<ChainRun> {};

TEST_P(PopupChainPixels, TheKeptPictureIsAFullRedrawOnEveryFrame) {
    const ChainRun& run = GetParam();
    BaselineScope paths(run.baseline);
    const std::vector<Timed> script = Chain(run.parts);
    Session s(run.width, run.height, script);
    ASSERT_TRUE(s.Ready()) << s.Error();

    int compared = 0;
    int animating = 0;
    int failures = 0;
    const int last = LastFrame(script);
    while (s.Frame() < last) {
        s.Step();
        Image kept, full;
        if (!s.Device().CaptureKeptFrame(kept) || !s.Device().Capture(full)) continue;
        ++compared;
        const float scale = CardScale(s.Game().lastDrawList());
        if (scale != 1.0f) ++animating;
        const Difference d = Compare(kept, full);
        if (d.count != 0 && failures++ < 3) {
            ADD_FAILURE() << "frame " << s.Frame() << " (card at scale " << scale << "): " << Describe(d);
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GE(compared, last - 5);
    // The chains really ran: every opening and closing shows frames of a card on its way.
    int steps = 0;
    for (const auto& part : run.parts) steps += static_cast<int>(part.size());
    EXPECT_GE(animating, steps * 4);
    EXPECT_EQ(tazzle::GameManager::Instance->GameState(), tazzle::GameManager::States::Play)
        << "every popup is closed again at the end";
    const engine::SdlStats stats = s.Device().Stats();
    // Most frames are repairs: the backdrop is what is tested, not a full redraw each frame.
    EXPECT_GT(stats.partialRedraws, 2 * stats.fullRedraws);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, PopupChainPixels,
    ::testing::Values(ChainRun{"phone", 360, 640, false, {kUnhurried, kHurried, kUnhurried, kHurried, kUnhurried}},
                      ChainRun{"phoneBaseline", 360, 640, true, {kUnhurried, kHurried, kUnhurried, kHurried}},
                      ChainRun{"largePhone", 720, 1280, false, {kUnhurried, kHurried}}),
    [](const ::testing::TestParamInfo<ChainRun>& run) { return std::string(run.param.name); });

// ---- both pixel paths --------------------------------------------------------------------------

TEST(PopupPixelPaths, BaselineAndWideLoopsDrawTheSameFramesMidAnimation) {
    if (!HasAvx2()) GTEST_SKIP() << "this processor has only the baseline paths";
    for (const auto& [width, height] : {std::pair{360, 640}, std::pair{720, 1280}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        BaselineScope wide(false);
        const std::vector<Timed> script = Chain({kUnhurried});
        Session s(width, height, script);
        ASSERT_TRUE(s.Ready()) << s.Error();
        int compared = 0;
        while (s.Frame() < LastFrame(script)) {
            s.Step();
            if (CardScale(s.Game().lastDrawList()) == 1.0f) continue;
            Image wideFrame, baselineFrame;
            ASSERT_TRUE(s.Device().Capture(wideFrame));
            {
                BaselineScope baseline(true);
                ASSERT_TRUE(s.Device().Capture(baselineFrame));
            }
            const Difference d = Compare(wideFrame, baselineFrame);
            EXPECT_EQ(d.count, 0) << "frame " << s.Frame() << ": " << Describe(d);
            ++compared;
        }
        EXPECT_GE(compared, 30);
    }
}

// ---- a card mid-animation against the same card at its exact size ----------------------------

// The frame as if nothing scaled its labels: each set by the font at the size it is shown.
DrawList ExactSize(const DrawList& list) {
    DrawList out = list;
    for (auto& c : out.commands) {
        if (auto* t = std::get_if<DrawText>(&c)) {
            t->sizePx *= t->scale;
            t->outlinePx *= t->scale;
            t->scale = 1.0f;
        }
    }
    return out;
}

DrawList WithoutText(const DrawList& list) {
    DrawList out;
    out.clearColor = list.clearColor;
    for (const auto& c : list.commands) {
        if (!std::holds_alternative<DrawText>(c)) out.commands.push_back(c);
    }
    return out;
}

// Presented as the only frame on screen until the backend has made (and keeps) a picture of
// every sprite in it, then drawn whole: each sprite is then a copy of the picture
// SpriteResampler::Render made at its exact key.
Image FromMadePictures(engine::SdlBackend& device, const DrawList& list) {
    std::size_t made = 0;
    int still = 0;
    for (int i = 0; i < 50 && still < 2; ++i) {
        device.Present(list);
        const std::size_t now = device.Stats().cachedSprites;
        still = now == made ? still + 1 : 0;
        made = now;
    }
    Image out;
    EXPECT_TRUE(device.Capture(out));
    return out;
}

Image FirstDrawing(engine::SdlBackend& device, const DrawList& list) {
    device.Present(list);
    Image out;
    EXPECT_TRUE(device.Capture(out));
    return out;
}

PixelRect Around(float cx, float cy, float w, float h) {
    return {static_cast<int>(std::floor(cx - w * 0.5f)), static_cast<int>(std::floor(cy - h * 0.5f)),
            static_cast<int>(std::ceil(cx + w * 0.5f)), static_cast<int>(std::ceil(cy + h * 0.5f))};
}

// The popup on top: everything drawn over the last see-through dim that covers the screen.
PixelRect CardBounds(const DrawList& list, int width, int height) {
    std::size_t dim = list.commands.size();
    for (std::size_t i = 0; i < list.commands.size(); ++i) {
        const auto* r = std::get_if<DrawRect>(&list.commands[i]);
        if (r != nullptr && r->color.a < 1.0f && r->width >= static_cast<float>(width) &&
            r->height >= static_cast<float>(height)) {
            dim = i;
        }
    }
    PixelRect card;
    for (std::size_t i = dim + 1; i < list.commands.size(); ++i) {
        if (const auto* sp = std::get_if<DrawSprite>(&list.commands[i])) {
            card = card.Union(Around(sp->centerX, sp->centerY, sp->width, sp->height));
        }
    }
    return card.Intersection(PixelRect{0, 0, width, height});
}

bool Inside(const std::vector<PixelRect>& rects, int x, int y) {
    for (const PixelRect& r : rects) {
        if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) return true;
    }
    return false;
}

struct Likeness {
    double meanLevels = 0.0;  // per channel, over the card
    double shareApart = 0.0;  // of the card's pixels, any channel more than kApart levels off
    int offTheText = 0;       // pixels that differ outside every label
};

constexpr int kApart = 8;

Likeness Liken(const Image& a, const Image& b, const PixelRect& card, const std::vector<PixelRect>& text) {
    Likeness l;
    std::int64_t sum = 0;
    std::int64_t apart = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const std::size_t i =
                (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) + static_cast<std::size_t>(x)) * 4u;
            int most = 0;
            int all = 0;
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(static_cast<int>(a.rgba[i + c]) - static_cast<int>(b.rgba[i + c]));
                most = std::max(most, d);
                all += d;
            }
            if (most > 0 && !Inside(text, x, y)) ++l.offTheText;
            if (x < card.x0 || x >= card.x1 || y < card.y0 || y >= card.y1) continue;
            sum += all;
            if (most > kApart) ++apart;
        }
    }
    const double pixels = static_cast<double>(card.Area());
    l.meanLevels = static_cast<double>(sum) / (3.0 * pixels);
    l.shareApart = static_cast<double>(apart) / pixels;
    return l;
}

struct Caught {
    int frame;
    float scale;
    DrawList list;
    Image shown;  // the picture kept for the window
};

struct CardRun {
    int width, height;
    std::vector<Step> steps;
};

// The card as the backend draws it while it scales, against the same frame drawn exactly:
// every sprite a copy of the picture SpriteResampler::Render makes at its key, and every
// label set by the font at the size it is shown (sizePx and outlinePx times the scale, at
// scale 1). That is all that makes the second drawing exact: sprites are resampled from the
// sheet once, straight to the pixel size they land at, either way; only text goes through a
// picture of another size. The exact frame is presented in a fresh backend until it has made
// a picture of every sprite, so none is drawn from the sheet row by row.
TEST(PopupMidAnimation, LooksLikeTheSameCardDrawnAtItsExactSize) {
    const CardRun runs[] = {
        {360, 640, kUnhurried},
        // Sprites are drawn larger than their sheet regions here.
        {720, 1280, {kUnhurried.begin(), kUnhurried.begin() + 2}},
    };
    for (const CardRun& run : runs) {
        SCOPED_TRACE(std::to_string(run.width) + "x" + std::to_string(run.height));
        std::vector<Caught> caught;
        std::map<int, engine::Atlas> sheets;
        {
            const std::vector<Timed> script = Chain({run.steps});
            Session s(run.width, run.height, script);
            ASSERT_TRUE(s.Ready()) << s.Error();
            while (s.Frame() < LastFrame(script)) {
                s.Step();
                const float scale = CardScale(s.Game().lastDrawList());
                if (scale == 1.0f) continue;
                Caught c{s.Frame(), scale, s.Game().lastDrawList(), {}};
                ASSERT_TRUE(s.Device().CaptureKeptFrame(c.shown));
                caught.push_back(std::move(c));
            }
            sheets = s.Sheets();
        }
        // The day's bonus and each popup of the chain, caught on several frames each way.
        ASSERT_GE(caught.size(), 4u * (run.steps.size() + 1));

        std::string error;
        auto fresh = tools::CreateOffscreenSdl(run.width, run.height, error);
        ASSERT_NE(fresh, nullptr) << error;
        for (const auto& [id, atlas] : sheets) fresh->UploadTexture(id, atlas);
        engine::sdl::TextRenderer text;
        for (const Caught& c : caught) {
            SCOPED_TRACE("frame " + std::to_string(c.frame) + ", card at scale " + std::to_string(c.scale));
            // Nothing in the picture depends on what the backend showed before.
            const Image shown = FirstDrawing(*fresh, c.list);
            EXPECT_EQ(Compare(shown, c.shown).count, 0) << Describe(Compare(shown, c.shown));

            // While they pass through sizes the card's sprites are drawn straight from the
            // sheet: the very pixels of the pictures made for the same keys.
            const DrawList sprites = WithoutText(c.list);
            const Image straight = FirstDrawing(*fresh, sprites);
            const Image made = FromMadePictures(*fresh, sprites);
            EXPECT_EQ(Compare(straight, made).count, 0) << Describe(Compare(straight, made));

            // A label is set once at the card's final size and its picture stretched for the
            // dozen frames the card takes to open or close. Set at the size it is shown, the
            // font hints its edges for that size and a whole pixel size makes a glyph a shade
            // wider or narrower, while the strokes land in the same places: glyph edges
            // differ, by a level or two on average and by much at one pixel in fifty.
            const DrawList exactList = ExactSize(c.list);
            const Image exact = FromMadePictures(*fresh, exactList);
            std::vector<PixelRect> labels;
            for (const DrawList* l : {&c.list, &exactList}) {
                for (const auto& command : l->commands) {
                    if (const auto* t = std::get_if<DrawText>(&command)) labels.push_back(text.Bounds(*t, 1.0f));
                }
            }
            const PixelRect card = CardBounds(c.list, run.width, run.height);
            ASSERT_GT(card.Area(), run.width * run.height / 8);
            const Likeness l = Liken(c.shown, exact, card, labels);
            EXPECT_EQ(l.offTheText, 0) << "pixels away from every label differ";
            // Measured: at most 1.7 levels on average and 2.6% of the card's pixels more than
            // eight levels apart, at both sizes.
            EXPECT_LE(l.meanLevels, 3.0);
            EXPECT_LE(l.shareApart, 0.05);
        }
    }
}

}  // namespace
