// Skin switches through the real scene and the SDL backend, some of them while a popup opens
// or closes: a switch draws a new sheet under the same names, so every picture the backend
// made from the old one (resampled sprites, the backdrop under a popup, the frame it keeps)
// must go with it. Each frame after a switch must be what a backend that never saw the old
// sheet draws from the same commands, and the kept picture a full redraw.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "InputScript.h"
#include "OffscreenSdl.h"
#include "SdlTestSupport.h"
#include "content/GameScene.h"
#include "engine/BackendWrapper.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/headless/MemoryStorage.h"
#include "engine/headless/ScriptedPlatform.h"
#include "engine/sdl/SdlBackend.h"
#include "game/game/GameManager.h"
#include "game/skins/SkinManager.h"
#include "game/tutorial/TipController.h"

namespace {

using engine::DrawList;
using engine::Image;
using sdltest::Compare;
using sdltest::Describe;

// Every sheet the game hands over, in order, so that any frame can be drawn again later with
// the sheet it was drawn with.
class SheetLog final : public engine::BackendWrapper {
public:
    explicit SheetLog(engine::SdlBackend& inner) : BackendWrapper(inner) {}
    void UploadTexture(int id, const engine::Atlas& atlas) override {
        sheets.push_back({id, atlas});
        inner().UploadTexture(id, atlas);
    }

    std::vector<std::pair<int, engine::Atlas>> sheets;
};

// The presses of the chain, and the frames on which the skin switches without one: while a
// popup's card is on its way in or out, when the header's button is under the popup's dim.
const char* kScript =
    "20 click CloseButton\n"
    "40 click PlayButton\n"
    "80 click PauseButton\n"
    "110 click ResumeButton\n"
    "140 click SkinButton\n"
    "141 click Coins\n"
    "170 click CloseButton\n"
    "200 click PauseButton\n"
    "203 click PauseSettingsButton\n"
    "230 key escape\n"
    "250 key escape\n";
const int kSwitches[] = {83, 112, 145, 172, 206, 232};
constexpr int kLastFrame = 280;

struct Caught {
    int frame;
    std::size_t sheets;  // how many sheets had come by then
    DrawList list;
    Image shown;
};

TEST(SkinSwitchPixels, EveryFrameAfterASwitchIsDrawnFromTheNewSheetOnly) {
    for (auto [width, height] : {std::pair{360, 640}, std::pair{720, 1280}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        std::string error;
        std::vector<Caught> caught;
        std::vector<std::pair<int, engine::Atlas>> sheets;
        int failures = 0;
        {
            std::unique_ptr<engine::SdlBackend> device = tools::CreateOffscreenSdl(width, height, error);
            ASSERT_NE(device, nullptr) << error;
            std::vector<app::ScriptCommand> commands;
            ASSERT_TRUE(app::ParseScript(kScript, commands, error)) << error;
            SheetLog log(*device);
            app::ScriptedBackend scripted(log, std::move(commands));
            engine::SetLogQuiet(true);
            engine::MemoryStorage storage;
            engine::PrefsStore prefs(storage);
            prefs.Load();
            prefs.SetInt(tazzle::TipController::KeyTipStatus, 3);
            engine::ScriptedPlatform platform;
            tazzle::GameManager::GameStart = true;
            engine::Engine game(scripted, platform, prefs, 7);
            scripted.Attach(game);
            content::InstallArt(game);
            game.SetSceneBuilder(content::BuildGameScene);
            game.LoadScene();
            int lastSwitch = -1000;
            while (game.time().frameCount < kLastFrame) {
                const int next = static_cast<int>(game.time().frameCount) + 1;
                for (int f : kSwitches) {
                    if (f != next) continue;
                    tazzle::SkinManager::Instance->ChangeSkin();
                    lastSwitch = f;
                }
                if (next == 140) lastSwitch = next;  // the press on the header's button
                game.Step(true);
                Image kept, full;
                ASSERT_TRUE(device->CaptureKeptFrame(kept));
                ASSERT_TRUE(device->Capture(full));
                if (const auto d = Compare(kept, full); d.count != 0 && failures++ < 3) {
                    ADD_FAILURE() << "frame " << next << ": the kept picture is not a full redraw: " << Describe(d);
                }
                // The frames right after each switch, and a few once the screen has settled.
                if (next - lastSwitch <= 12 || next % 20 == 0) {
                    caught.push_back({next, log.sheets.size(), game.lastDrawList(), std::move(kept)});
                }
            }
            EXPECT_EQ(tazzle::SkinManager::Instance->selectedSkinIndex, 1) << "seven switches in all";
            game.Quit();
            sheets = log.sheets;
        }
        engine::SetLogQuiet(false);
        EXPECT_EQ(failures, 0);
        ASSERT_EQ(sheets.size(), 1u + std::size(kSwitches) + 1u) << "one sheet at start and one per switch";

        // A backend that only ever had the sheet of each frame's moment.
        std::unique_ptr<engine::SdlBackend> fresh;
        std::size_t installed = 0;
        int differing = 0;
        for (const Caught& c : caught) {
            if (c.sheets != installed) {
                fresh.reset();
                fresh = tools::CreateOffscreenSdl(width, height, error);
                ASSERT_NE(fresh, nullptr) << error;
                fresh->UploadTexture(sheets[c.sheets - 1].first, sheets[c.sheets - 1].second);
                installed = c.sheets;
            }
            fresh->Present(c.list);
            Image drawn;
            ASSERT_TRUE(fresh->Capture(drawn));
            if (const auto d = Compare(drawn, c.shown); d.count != 0 && differing++ < 3) {
                ADD_FAILURE() << "frame " << c.frame << " shows what the new sheet does not: " << Describe(d);
            }
        }
        EXPECT_EQ(differing, 0);
        EXPECT_GT(caught.size(), 80u);
    }
}

}  // namespace
