/*
 * Plays the game inside the test process, one frame at a time. GameRun builds an engine on a
 * headless backend, with an offscreen screen or a desktop platform added when the Device asks for
 * them, and loads the scene. The Device's storage holds the saved state, so the functions that
 * write to it have to run before the GameRun that should see it is constructed. The input helpers
 * queue events in the backend and then step the engine so that the game handles them. The
 * remaining helpers wait for a state, set up the board or look up parts of the scene.
 */
#include "support/GameFixture.h"

#include <gtest/gtest.h>


#include "OffscreenSdl.h"
#include "content/GameScene.h"
#include "game/game/GameSave.h"
#include "content/GameSounds.h"
#include "engine/BackendWrapper.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/PngWriter.h"
#include "game/pieces/HexGroup.h"
#include "game/rewards/DailyDate.h"
#include "engine/RectTransform.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/pieces/Hex.h"
#include "game/scoring/ScoreManager.h"
#include "game/screens/GameOverManager.h"
#include "game/screens/PanelManager.h"
#include "game/tutorial/TipController.h"

namespace testing_support {

using tazzle::GameManager;
using tazzle::HexGridManager;

// Loads what is stored before `write` runs, so entries it does not touch survive the flush.
// ASSERT_TRUE needs a void function, and its failure returns from here only: the caller carries on
// unless it checks.
void Stored(Device& device, const std::function<void(engine::PrefsStore&)>& write) {
    engine::PrefsStore prefs(device.storage);
    prefs.Load();
    write(prefs);
    ASSERT_TRUE(prefs.Flush());
}

// With the key already stored, GameRun's constructor does not put its own 3 there. Returning the
// device lets the call stand directly in a GameRun's arguments.
Device& BeforeTheTutorialsEnd(Device& device) {
    Stored(device, [](engine::PrefsStore& p) { p.SetInt(tazzle::TipController::KeyTipStatus, 2); });
    return device;
}

void StoredGameInProgress(Device& device, const std::string& board, const std::string& piece,
                          const std::function<void(engine::PrefsStore&)>& more) {
    // `more` runs last, so it can replace the state, board or piece written before it, and an
    // empty function is allowed.
    Stored(device, [&](engine::PrefsStore& p) {
        p.SetInt(GameManager::PrefGameState, static_cast<int>(GameManager::States::Play));
        p.SetString(HexGridManager::PrefsHexGridString, board);
        p.SetString(HexGridManager::PrefsHexGroupString, piece);
        if (more) more(p);
    });
}

std::string BoardText(std::initializer_list<std::tuple<int, int, int>> tiles) {
    std::string text;
    for (int y = 0; y < HexGridManager::row; ++y) {
        for (int x = 0; x < HexGridManager::column; ++x) {
            int n = 0;
            // Cells not listed stay 0, the last of several entries for one cell wins, and a
            // position outside the grid is ignored. A single tile {1, 0, 5} makes the text begin
            // with 0,5.
            for (auto [tx, ty, tn] : tiles) n = (tx == x && ty == y) ? tn : n;
            text += std::to_string(n);
            if (x < HexGridManager::column - 1) text += ',';
        }
        if (y < HexGridManager::row - 1) text += ';';
    }
    return text;
}

namespace {

// The headless backend's input, clock and sounds, with a real screen's drawing: the frames are
// drawn as the window draws them, and a capture gives their pixels.
class ScreenBackend : public engine::BackendWrapper {
public:
    ScreenBackend(engine::Backend& headless, engine::SdlBackend& screen, int pictureFrames)
        : BackendWrapper(headless), screen_(screen), pictureFrames_(pictureFrames) {}
    void Poll(std::vector<engine::InputEvent>& events) override {
        inner().Poll(events);
        // Each Poll takes one off every waiting picture's count, and a picture is written when its
        // count reaches 0. With a count of 2, the first Poll leaves 1 and the second writes the
        // file.
        for (auto it = pictures_.begin(); it != pictures_.end();) {
            if (--it->framesLeft > 0) {
                ++it;
                continue;
            }
            engine::CaptureResult result;
            result.status = engine::WritePng(it->path, it->image, engine::PngColours::Rgb, result.error)
                                ? engine::CaptureResult::Status::Written
                                : engine::CaptureResult::Status::WriteFailed;
            // Erasing destroys the entry, so the callback is moved out first and called
            // afterwards.
            engine::CaptureDone done = std::move(it->done);
            it = pictures_.erase(it);
            done(result);
        }
    }
    // The pixels are taken now; only the file and the callback wait for a later Poll. On false
    // nothing was queued and `done` is not called, which is also how a pictureFrames of 0 turns
    // captures down.
    bool CapturePngLater(const std::string& path, engine::CaptureDone done) override {
        if (pictureFrames_ <= 0) return false;
        Picture picture{path, {}, std::move(done), pictureFrames_};
        if (!screen_.Capture(picture.image)) return false;
        pictures_.push_back(std::move(picture));
        return true;
    }
    // Textures and draw lists go to both backends, so the headless one receives the same calls as
    // the screen that draws them.
    void UploadTexture(int id, const engine::Atlas& atlas) override {
        inner().UploadTexture(id, atlas);
        screen_.UploadTexture(id, atlas);
    }
    void Present(const engine::DrawList& list) override {
        inner().Present(list);
        screen_.Present(list);
    }
    bool Capture(engine::Image& out) override { return screen_.Capture(out); }

private:
    struct Picture {
        std::string path;
        engine::Image image;
        engine::CaptureDone done;
        int framesLeft = 0;
    };
    // Not owned: GameRun holds the screen, which has to outlive this wrapper.
    engine::SdlBackend& screen_;
    int pictureFrames_ = 0;
    std::vector<Picture> pictures_;
};

}  // namespace

// The order matters: the stored entries, the queued events and the backend settings must be in
// place before the scene loads. The closing Step runs the first frame, so `firstFrame` events are
// waiting when it starts and the scene has already run once when the constructor returns.
GameRun::GameRun(Device& device, std::uint64_t seed, bool coldStart, int width, int height, bool dailyBonusDue,
                 const std::vector<engine::InputEvent>& firstFrame)
    : backend_(width, height), prefs_(device.storage, tazzle::GameSave::EntryCheck()) {
    if (device.screen) {
        std::string error;
        screen_ = tools::CreateOffscreenSdl(width, height, error);
        // A missing screen fails the test without stopping it, and the run goes on headless.
        EXPECT_NE(screen_, nullptr) << "no screen: " << error;
        if (screen_) drawnBackend_ = std::make_unique<ScreenBackend>(backend_, *screen_, device.pictureFrames);
    }
    if (!device.desktopFolder.empty()) {
        desktop_ = std::make_unique<engine::DesktopPlatform>(device.desktopFolder);
        desktop_->SetNetworkOverride(true);
        desktop_->SetOpener(device.opener);
        desktop_->SetGameAddress(device.gameAddress);
    }
    for (const engine::InputEvent& e : firstFrame) backend_.Push(e);
    backend_.audio().available = device.soundDevice;
    platform_.ads = device.ads;
    backend_.keepTextures = device.keepSheets;
    prefs_.Load();
    // Dates the last bonus today so that it is not due, unless the device already has a date. The
    // division turns seconds into days: 172800 gives day 2.
    if (!dailyBonusDue && !prefs_.HasKey(tazzle::DailyDate::PrefsLastDailyBonusDate)) {
        prefs_.SetString(tazzle::DailyDate::PrefsLastDailyBonusDate,
                         tazzle::DailyDate::FormatDate(backend_.clock().UnixSeconds() / 86400));
    }
    // A player who is not new and has no stored tip status gets 3; a new player's key stays
    // absent.
    if (!device.newPlayer && !prefs_.HasKey(tazzle::TipController::KeyTipStatus)) {
        prefs_.SetInt(tazzle::TipController::KeyTipStatus, 3);
    }
    // This is static and keeps its value from the previous run, so each run sets it before loading
    // the scene.
    GameManager::GameStart = coldStart;
    // Every game here starts with the music loop already made, as any game after a process's
    // first does, so what a test hears does not depend on which tests ran before it.
    content::Music();
    // The wrapper passes input through from backend_, so the helpers below push events there
    // whether or not a screen is in use.
    engine::Backend& drawn = drawnBackend_ ? *drawnBackend_ : static_cast<engine::Backend&>(backend_);
    // With a desktop folder the engine gets desktop_ in place of platform_, on which the ads were
    // set above.
    engine::Platform& services = desktop_ ? *desktop_ : static_cast<engine::Platform&>(platform_);
    engine_ = std::make_unique<engine::Engine>(drawn, services, prefs_, seed);
    content::InstallArt(*engine_);
    // LoadScene needs the builder, so it has to be set first.
    engine_->SetSceneBuilder(content::BuildGameScene);
    engine_->LoadScene();
    Step();
}

// The engine was given references to the backend, platform and prefs, so it quits and is destroyed
// while they still exist, whatever the order of the members.
GameRun::~GameRun() {
    engine_->Quit();
    engine_.reset();
}

void GameRun::Step(int frames) {
    for (int i = 0; i < frames; ++i) engine_->Step(true);
}

// The condition is checked before each step and once more after the last. A limit of 3 allows
// three steps and four checks; a limit of 0 checks once without stepping.
bool GameRun::StepUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        Step();
    }
    return done();
}

// False means that the object, its RectTransform or a parent Canvas was not found, and nothing was
// sent. True says only that the tap was sent, not that the control reacted.
bool GameRun::Click(const std::string& controlName) {
    engine::GameObject* target = engine_->Find(controlName);
    auto* rect = target != nullptr ? target->GetComponent<engine::RectTransform>() : nullptr;
    auto* canvas = target != nullptr ? target->GetComponentInParent<engine::Canvas>() : nullptr;
    if (rect == nullptr || canvas == nullptr) return false;
    // Canvas units grow upwards from the bottom and window pixels downwards from the top. With a
    // height of 800 and a factor of 2, a centre at (100, 50) is tapped at (200, 700).
    float k = canvas->ScaleFactor(backend_.ScreenWidth(), backend_.ScreenHeight());
    engine::Vector2 c = rect->drawnRect.center();
    float x = c.x * k;
    float y = static_cast<float>(backend_.ScreenHeight()) - c.y * k;
    backend_.PointerDown(x, y);
    // Press and release fall in separate frames, unlike in TapAt.
    Step();
    backend_.PointerUp(x, y);
    Step();
    return true;
}

bool GameRun::WaitForGameOverCard(int limit) {
    return StepUntil(
        [this] {
            // A missing panel or component counts as not ready yet, so the wait continues until
            // the limit.
            engine::GameObject* panel = engine_->Find("GameOverPanel");
            auto* screen = panel != nullptr ? panel->GetComponent<tazzle::GameOverManager>() : nullptr;
            return screen != nullptr && screen->TakesTaps();
        },
        limit);
}

void GameRun::PressKey(engine::KeyCode key) {
    backend_.Key(key);
    Step();
}

void GameRun::Background() {
    backend_.Push({engine::InputEvent::Kind::Background});
    Step();
}

void GameRun::Foreground(double secondsAway) {
    // The clock moves before the event is queued, so the game already sees the time away when it
    // handles its return.
    backend_.clock().Advance(secondsAway);
    backend_.Push({engine::InputEvent::Kind::Foreground});
    Step();
}

namespace {
// The camera measures y from the bottom and pointer events from the top, hence the flip. The scene
// must have a main camera.
engine::Vector2 ToWindow(engine::Engine& e, engine::Vector2 world) {
    engine::Camera* camera = e.mainCamera();
    engine::Vector3 s = camera->WorldToScreenPoint({world.x, world.y, 0.0f});
    return {s.x, static_cast<float>(e.ScreenHeight()) - s.y};
}
}  // namespace

// Moves the pointer there before pressing, and leaves it down until ReleaseAt.
void GameRun::PressAt(engine::Vector2 world) {
    engine::Vector2 p = ToWindow(*engine_, world);
    backend_.PointerMove(p.x, p.y);
    backend_.PointerDown(p.x, p.y);
    Step();
}

// All three events are queued before a single step, so the game gets press and release in the same
// frame.
void GameRun::TapAt(engine::Vector2 world) {
    engine::Vector2 p = ToWindow(*engine_, world);
    backend_.PointerMove(p.x, p.y);
    backend_.PointerDown(p.x, p.y);
    backend_.PointerUp(p.x, p.y);
    Step();
}

void GameRun::MoveTo(engine::Vector2 world) {
    engine::Vector2 p = ToWindow(*engine_, world);
    backend_.PointerMove(p.x, p.y);
    Step();
}

void GameRun::ReleaseAt(engine::Vector2 world) {
    engine::Vector2 p = ToWindow(*engine_, world);
    backend_.PointerUp(p.x, p.y);
    Step();
}

engine::Vector2 GameRun::RestingSpot() const { return board().rotator->transform().position().xy(); }

// Presses at the resting spot and moves in equal parts: 4 steps stop at 0.25, 0.5, 0.75 and 1 of
// the way. The finger stays down, so the caller decides where to release, and 0 steps only press.
void GameRun::DragFingerTo(engine::Vector2 finger, int steps) {
    engine::Vector2 from = RestingSpot();
    PressAt(from);
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        MoveTo({from.x + (finger.x - from.x) * t, from.y + (finger.y - from.y) * t});
    }
}

bool GameRun::StepUntilSettled(int limit) {
    return StepUntil(
        [this] {
            HexGridManager& b = board();
            engine::GameObject* piece = b.nextHexGroup.get();
            auto* group = piece != nullptr ? piece->GetComponent<tazzle::HexGroup>() : nullptr;
            // A missing piece, or one whose HexGroup is missing or disabled, counts as idle;
            // otherwise a piece still in an action keeps the wait going.
            bool pieceIdle = group == nullptr || !group->enabled() || group->Action() == tazzle::HexGroup::Actions::None;
            return !b.IsResolving() && !b.Spawnable() && pieceIdle;
        },
        limit);
}

// Puts a tile into both the scene's grid and the model's board, which have to agree. The cell
// should be empty, since a tile already there is replaced in the grid but its object is not
// destroyed.
tazzle::Hex* GameRun::Place(int x, int y, int number) {
    HexGridManager& b = board();
    engine::GameObject* tile = engine_->Instantiate(b.hexagonTemplate, b.transform());
    engine::Vector2 p = HexGridManager::GetPosition(tazzle::HexGridPos(x, y));
    tile->transform().SetPosition({p.x, p.y, 0.0f});
    auto* hex = tile->GetComponent<tazzle::Hex>();
    hex->HexNumber(number);
    b.hexGrid[static_cast<size_t>(x)][static_cast<size_t>(y)] = hex;
    b.Model().board.Set(x, y, number);  // the game's board, which the screen shows
    return hex;
}

void GameRun::FillBoardExcept(std::initializer_list<std::pair<int, int>> freeCells) {
    for (int x = 0; x < HexGridManager::column; ++x) {
        // Only cells whose x + y is odd are used: column 0 takes rows 1, 3, 5 and column 1 takes
        // rows 0, 2, 4.
        for (int y = x % 2 == 0 ? 1 : 0; y < HexGridManager::row; y += 2) {
            bool skip = false;
            for (auto [fx, fy] : freeCells) skip = skip || (fx == x && fy == y);
            if (skip) continue;
            // Axial coordinates three-colour the grid, so no two neighbours share a number.
            int q = x;
            // y - x - 1 is even for these cells, so the division is exact.
            int r = (y - x - 1) / 2;
            // Adding 3 and taking the remainder again brings negative values into 0 to 2, giving
            // numbers 6 to 8. Cell (0, 3) has q - r = -1, which becomes 2 and gives 8.
            int number = 6 + (((q - r) % 3) + 3) % 3;
            Place(x, y, number);
        }
    }
}

// This and the three lookups below dereference without checking, so they need a loaded scene.
GameManager& GameRun::game() const { return *GameManager::Instance; }

HexGridManager& GameRun::board() const {
    return *engine_->Find("HexGridManager")->GetComponent<HexGridManager>();
}

tazzle::PanelManager& GameRun::panels() const { return *engine_->Find("Canvas")->GetComponent<tazzle::PanelManager>(); }

tazzle::ScoreManager& GameRun::score() const { return *engine_->Find("Canvas")->GetComponent<tazzle::ScoreManager>(); }

// A name that is not found gives the same false as an inactive object.
bool GameRun::Shown(const std::string& objectName) const {
    engine::GameObject* o = engine_->Find(objectName);
    return o != nullptr && o->activeInHierarchy();
}

// The callbacks hold `run` by reference, so it must outlive the returned player. Events go into
// the run's own backend, and the step callback always answers true.
tools::AutoPlayer BotFor(GameRun& run, tools::AutoplayStyle style) {
    return tools::AutoPlayer(
        run.engine(), [&run](const engine::InputEvent& e) { run.backend().Push(e); },
        [&run](bool draw) {
            run.engine().Step(draw);
            return true;
        },
        style);
}

}  // namespace testing_support
