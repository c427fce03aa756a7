#include "AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "BoardInvariants.h"
#include "Text.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/UiText.h"
#include "game/board/HexGridManager.h"
#include "game/game/GameManager.h"
#include "game/pieces/Hex.h"
#include "game/pieces/HexGroup.h"
#include "game/pieces/HexGroupControl.h"
#include "game/powerups/HammerController.h"
#include "game/powerups/PowerUpButton.h"
#include "game/powerups/TrashController.h"
#include "game/powerups/UndoController.h"
#include "game/rewards/PrizeCardController.h"
#include "game/rewards/SurpriseBoxController.h"
#include "game/rewards/SurpriseBoxPanel.h"
#include "game/scoring/CoinManager.h"
#include "game/scoring/ScoreManager.h"
#include "game/screens/PanelManager.h"
#include "game/tutorial/TipController.h"

namespace tools {

using engine::GameObject;
using engine::InputEvent;
using engine::Vector2;
using tazzle::GameManager;
using tazzle::Hex;
using tazzle::HexGridManager;
using tazzle::HexGroup;
using tazzle::HexGroupControl;

namespace {

// Frames allowed for things that take a known, short time in the game; generous, so that only
// a game that really hangs runs into them.
constexpr int kTurnFrames = 30;       // a turn takes 3
constexpr int kSlideBackFrames = 40;  // a refused piece slides back in 10
constexpr int kRestFrames = 60 * 90;  // the longest cascades with bombs take a few seconds
constexpr int kEnterFrames = 60 * 20;
constexpr int kHoldFrames = 40;       // extra frames to bring the piece exactly to its release point
constexpr int kAttempts = 48;         // releases tried for one piece: every turn and column
constexpr int kPopupFrames = 60;      // a popup opens at the press and closes in 6
// The trash is for a piece whose best drop sets off nothing and leaves the board worse by more
// than this (a drop that neither merges nor crowds costs about 20).
constexpr double kPoorFit = -40.0;
// The hammer is for a board that has filled up a little.
constexpr int kHammerTiles = 14;
// The popups a power-up's press can open over the game when it cannot be paid for.
constexpr const char* kPowerUpPopups[] = {"ShopPanel", "WarningPanel"};

std::string Key(const PieceModel& turned, int column, int row) {
    std::string key;
    for (const Cell& c : turned.offsets) key += Cat(c.x, ",", c.y, ";");
    return Cat(key, "@", column, ",", row);
}

bool Near(Vector2 a, Vector2 b) { return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f; }

// Where the finger must be for the piece to sit at `piece` after the next frame. The piece
// floats spaceY above the finger, less a pull that grows while the finger is in the zone under
// the middle of the board and shrinks outside it; the finger is put where the two agree.
Vector2 FingerFor(const HexGroupControl& c, Vector2 piece) {
    const float space = c.spaceY;
    auto inZone = [&](Vector2 f, bool& clear) {
        float dx = std::abs(f.x - c.touchTargetX);
        clear = std::abs(dx - 1.4f) > 1e-3f && std::abs(f.y - c.touchTargetY) > 1e-3f;
        return dx < 1.4f && f.y < c.touchTargetY;
    };
    bool clear = false;
    Vector2 f{piece.x, piece.y - space + std::clamp(c.touchDistY - 0.2f, 0.0f, space)};
    if (!inZone(f, clear) && clear) return f;
    f = {piece.x, piece.y - space + std::clamp(c.touchDistY + 0.1f, 0.0f, space)};
    if (inZone(f, clear) && clear) return f;
    // Neither: hold the finger in the zone for the pull to build up; a later frame can hit.
    return {piece.x, c.touchTargetY - 0.05f};
}

}  // namespace

// ---- stats ----------------------------------------------------------------------------------

double AutoplayStats::MeanScore() const {
    if (scores.empty()) return 0.0;
    double sum = 0.0;
    for (int s : scores) sum += s;
    return sum / static_cast<double>(scores.size());
}

int AutoplayStats::MaxScore() const { return scores.empty() ? 0 : *std::max_element(scores.begin(), scores.end()); }

std::string AutoplayStats::Summary() const {
    char line[256];
    std::snprintf(line, sizeof line,
                  "games=%d frames=%lld moves=%lld merges=%lld bombs=%lld mean_score=%.1f max_score=%d "
                  "hammers=%d trashes=%d undos=%d boxes=%d tutorial=%s invariant_failures=%d",
                  games, frames, moves, merges, bombs, MeanScore(), MaxScore(), hammers, trashes, undos, boxes,
                  tutorialDone ? "done" : "stuck", invariantFailures);
    return line;
}

// ---- what the bot sees ----------------------------------------------------------------------

AutoPlayer::AutoPlayer(engine::Engine& engine, Push push, Stepper step, AutoplayStyle style)
    : engine_(engine), push_(std::move(push)), step_(std::move(step)), style_(style), random_(style.seed) {}

HexGridManager* AutoPlayer::Board() {
    if (!board_) {
        bombs_.clear();  // a new scene: whatever was tracked went with the old one
        GameObject* o = engine_.Find("HexGridManager");
        board_ = o != nullptr ? o->GetComponent<HexGridManager>() : nullptr;
    }
    return board_.get();
}

HexGroup* AutoPlayer::WaitingPiece() {
    HexGridManager* board = Board();
    if (board == nullptr || board->IsResolving() || board->Spawnable()) return nullptr;
    GameObject* piece = board->nextHexGroup.get();
    if (piece == nullptr || piece->IsDestroying()) return nullptr;
    auto* group = piece->GetComponent<HexGroup>();
    auto* control = piece->GetComponent<HexGroupControl>();
    if (group == nullptr || control == nullptr || !group->enabled() || !control->enabled()) return nullptr;
    if (group->Action() != HexGroup::Actions::None) return nullptr;
    std::vector<Hex*> tiles = group->Tiles();
    if (tiles.empty() || group->orderedChildren.size() != tiles.size()) return nullptr;  // not started yet
    for (Hex* hex : tiles) {
        if (hex->HexNumber() < 1) return nullptr;  // numbers are drawn at the tiles' first frame
    }
    return group;
}

// Looked up once a scene, as the bot waits for the board every frame: the hint layer is built
// with the scene (hidden until play) and only ever leaves it.
tazzle::TipController* AutoPlayer::Tips() {
    HexGridManager* board = Board();
    if (board == nullptr) return nullptr;
    if (board != tipsScene_.get()) {
        tipsScene_ = board;
        GameObject* canvas = engine_.Find("Canvas");
        tips_ = canvas != nullptr ? canvas->GetComponentInChildren<tazzle::TipController>() : nullptr;
    }
    return tips_.get();
}

bool AutoPlayer::GameOverShown() {
    if (!panels_) {
        GameObject* canvas = engine_.Find("Canvas");
        panels_ = canvas != nullptr ? canvas->GetComponent<tazzle::PanelManager>() : nullptr;
    }
    tazzle::PanelManager* panels = panels_.get();
    return panels != nullptr && panels->IsGameOverPanelShown();
}

bool AutoPlayer::Frame(bool draw) {
    if (stats_.stopped) return false;
    if (!step_(draw)) stats_.stopped = true;
    ++stats_.frames;
    Observe();
    return !stats_.stopped;
}

void AutoPlayer::Observe() {
    HexGridManager* board = Board();
    // Bombs are made and go off only while the board resolves.
    if (board != nullptr && (board->IsResolving() || !bombs_.empty())) {
        // A bomb has gone off once its tile has left the grid.
        for (auto it = bombs_.begin(); it != bombs_.end();) {
            Hex* bomb = it->get();
            bool held = false;
            for (int x = 0; x < HexGridManager::column && bomb != nullptr && !held; ++x) {
                for (int y = 0; y < HexGridManager::row && !held; ++y) held = board->GetHex(x, y) == bomb;
            }
            if (held) {
                ++it;
            } else {
                ++stats_.bombs;
                it = bombs_.erase(it);
            }
        }
        for (int x = 0; x < HexGridManager::column; ++x) {
            for (int y = 0; y < HexGridManager::row; ++y) {
                Hex* hex = board->GetHex(x, y);
                if (hex == nullptr || !hex->IsHexBomb()) continue;
                if (std::find(bombs_.begin(), bombs_.end(), engine::Ref<Hex>(hex)) == bombs_.end()) bombs_.push_back(hex);
            }
        }
    }

    if (!scoreManager_) {
        GameObject* canvas = engine_.Find("Canvas");
        scoreManager_ = canvas != nullptr ? canvas->GetComponent<tazzle::ScoreManager>() : nullptr;
        if (scoreManager_) lastScore_ = scoreManager_->Score();
    }
    if (tazzle::ScoreManager* score = scoreManager_.get()) {
        if (score->Score() < lastScore_ && !undoing_ && GameManager::Instance != nullptr &&
            GameManager::Instance->IsPlay()) {
            Fail(Cat("the score fell from ", lastScore_, " to ", score->Score()));
        }
        lastScore_ = score->Score();
    }
}

// ---- input ----------------------------------------------------------------------------------

Vector2 AutoPlayer::ToScreen(Vector2 world) const {
    engine::Camera* camera = engine_.mainCamera();
    if (camera == nullptr) return {};
    engine::Vector3 s = camera->WorldToScreenPoint({world.x, world.y, 0.0f});
    return {s.x, static_cast<float>(engine_.ScreenHeight()) - s.y};
}

void AutoPlayer::PushAt(InputEvent::Kind kind, Vector2 world) {
    Vector2 p = ToScreen(world);
    push_({kind, p.x, p.y});
}

bool AutoPlayer::Tap(Vector2 world) {
    PushAt(InputEvent::Kind::PointerMove, world);
    PushAt(InputEvent::Kind::PointerDown, world);
    if (!Frame()) return false;
    PushAt(InputEvent::Kind::PointerUp, world);
    return Frame();
}

GameObject* AutoPlayer::Shown(const std::string& panel, const std::string& control) const {
    GameObject* p = engine_.Find(panel);
    if (p == nullptr || !p->activeInHierarchy()) return nullptr;
    if (control.empty()) return p;
    std::vector<GameObject*> stack{p};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (!o->activeSelf()) continue;
        if (o->name == control) return o;
        for (int i = 0; i < o->childCount(); ++i) stack.push_back(o->child(i));
    }
    return nullptr;
}

bool AutoPlayer::Click(const std::string& panel, const std::string& control) {
    // What can be pressed is what was last drawn.
    if (!Frame(true)) return false;
    GameObject* target = Shown(panel, control);
    auto* rect = target != nullptr ? target->GetComponent<engine::RectTransform>() : nullptr;
    auto* canvas = target != nullptr ? target->GetComponentInParent<engine::Canvas>() : nullptr;
    if (rect == nullptr || canvas == nullptr) return Frame();
    float k = canvas->ScaleFactor(engine_.ScreenWidth(), engine_.ScreenHeight());
    Vector2 c = rect->drawnRect.center();
    float x = c.x * k;
    float y = static_cast<float>(engine_.ScreenHeight()) - c.y * k;
    push_({InputEvent::Kind::PointerMove, x, y});
    push_({InputEvent::Kind::PointerDown, x, y});
    if (!Frame(true)) return false;
    push_({InputEvent::Kind::PointerUp, x, y});
    if (!Frame(true)) return false;
    // A press that started a video (with --ads timed) is answered when the video ends: the bot
    // watches it out, as a player must, before it looks at what the press did.
    for (int i = 0; i < kRestFrames && Shown("RewardedVideo", "VideoCard") != nullptr; ++i) {
        if (!Frame()) return false;
    }
    return true;
}

// ---- playing --------------------------------------------------------------------------------

bool AutoPlayer::EnterGame() {
    // What a player taps to get from each screen into a new game, the first that shows first.
    struct Way {
        const char* panel;
        const char* control;
    };
    static constexpr Way kWays[] = {
        {"GameOverPanel", "RetryButton"},
        {"GameOverPanel", "TapText"},         // declines the revive offer
        {"WelcomeBack", "ReplayButton"},      // a game saved before the run: start afresh
        {"DailyBonusPanel", "CollectButton"},
        {"WarningPanel", "CloseButton"},
        {"ShopPanel", "CloseButton"},
        {"SettingsPanel", "CloseButton"},
        {"LeaveGamePanel", "LeaveYesButton"},  // the pause popup's replay asks first
        {"PausePanel", "ReplayButton"},
        {"HomePanel", "PlayButton"},
    };
    auto popupShown = [this] {
        for (const Way& way : kWays) {
            if (std::string(way.panel) != "HomePanel" && Shown(way.panel) != nullptr) return true;
        }
        return false;
    };
    for (int i = 0; i < kEnterFrames && !stats_.stopped; ++i) {
        GameManager* game = GameManager::Instance;
        if (game != nullptr && game->IsPlay() && !GameOverShown() && WaitingPiece() != nullptr) {
            if (!popupShown()) {
                scoreManager_.reset();
                Observe();
                movesInGame_ = 0;
                inGame_ = true;
                undoable_ = false;
                undoneKey_.clear();
                return true;
            }
        }
        bool clicked = false;
        for (const Way& way : kWays) {
            if (Shown(way.panel, way.control) == nullptr) continue;
            Click(way.panel, way.control);
            clicked = true;
            break;
        }
        if (!clicked) Frame();
    }
    return false;
}

AutoPlayer::Turn AutoPlayer::WaitForRest(const GameObject* previous) {
    for (int i = 0; i < kRestFrames; ++i) {
        HexGridManager* board = Board();
        if (board != nullptr && !board->IsResolving()) {
            if (GameOverShown()) return Turn::GameOver;
            HexGroup* piece = WaitingPiece();
            if (piece != nullptr && piece->gameObject() != previous) return Turn::Dropped;
            // The tutorial's tap-stage piece waits to be tapped, not grabbed.
            tazzle::TipController* tips = Tips();
            if (tips != nullptr && tips->tip2HexGroup && board->nextHexGroup == tips->tip2HexGroup) {
                auto* given = tips->tip2HexGroup->GetComponent<HexGroup>();
                std::vector<Hex*> tiles = given != nullptr ? given->Tiles() : std::vector<Hex*>{};
                const bool numbered = !tiles.empty() && std::all_of(tiles.begin(), tiles.end(), [](Hex* h) {
                    return h->HexNumber() >= 1;
                });
                if (numbered) return Turn::Dropped;
            }
        }
        if (!Frame()) return Turn::Stopped;
    }
    Fail(Cat("the board did not come to rest within ", kRestFrames, " frames of the drop"));
    return Turn::Stuck;
}

AutoPlayer::Release AutoPlayer::Perform(const Placement& placement) {
    engine::Ref<HexGroup> group = WaitingPiece();
    if (!group) return Release::Replan;
    PieceModel expected = PieceModel::From(*group).Turned(placement.taps);

    for (int t = 0; t < placement.taps; ++t) {
        if (!Tap(group->DefaultPos().xy())) return Release::Stopped;
        for (int i = 0; i < kTurnFrames && group && group->Action() != HexGroup::Actions::None; ++i) {
            if (!Frame()) return Release::Stopped;
        }
        if (!group || WaitingPiece() != group.get()) return Release::Replan;
    }
    if (PieceModel::From(*group).offsets != expected.offsets) return Release::Replan;

    auto* control = group->GetComponent<HexGroupControl>();
    const Vector2 rest = group->DefaultPos().xy();
    const Vector2 target{static_cast<float>(placement.column) * HexGridManager::xStep,
                         static_cast<float>(placement.releaseRow) * HexGridManager::yStepHalf};
    PushAt(InputEvent::Kind::PointerMove, rest);
    PushAt(InputEvent::Kind::PointerDown, rest);
    if (!Frame()) return Release::Stopped;
    // The piece may have gone from under the finger (the tutorial gives its own): the finger
    // comes up before the next try, or no later press would be a press.
    auto letGo = [&](Vector2 at) {
        PushAt(InputEvent::Kind::PointerUp, at);
        return Frame() ? Release::Replan : Release::Stopped;
    };
    if (!group || !control->isGrabed) return letGo(rest);

    // The piece follows the finger only once it has left the tap radius; until then a release
    // would be a tap, and turn the piece instead.
    const Vector2 start = control->touchStartPosition;
    const float slop = 2.0f * HexGroupControl::tapSlop;
    bool left = false;
    Vector2 finger = rest;
    const int steps = std::max(1, style_.dragFrames);
    for (int i = 1; i <= steps + kHoldFrames; ++i) {
        float t = std::min(1.0f, static_cast<float>(i) / static_cast<float>(steps));
        finger = FingerFor(*control, Vector2::Lerp(rest, target, t));
        if (!left && Vector2::Distance(finger, start) <= slop) finger = {start.x, start.y + 2.0f * slop};
        left = left || Vector2::Distance(finger, start) > slop;
        PushAt(InputEvent::Kind::PointerMove, finger);
        if (!Frame()) return Release::Stopped;
        if (!group) return letGo(finger);
        if (t >= 1.0f && left && Near(group->transform()->position().xy(), target)) break;
    }
    if (!Near(group->transform()->position().xy(), target)) ++stats_.modelMisses;

    PushAt(InputEvent::Kind::PointerUp, finger);
    if (!Frame()) return Release::Stopped;
    if (!group) return Release::Replan;
    HexGroup::Actions action = group->Action();
    if (action == HexGroup::Actions::ToTarget) return Release::Taken;
    for (int i = 0; i < kSlideBackFrames && group && group->Action() != HexGroup::Actions::None; ++i) {
        if (!Frame()) return Release::Stopped;
    }
    return action == HexGroup::Actions::ToDefault ? Release::Refused : Release::Replan;
}

bool AutoPlayer::ResumePlay() {
    // Back from a long time away (the window minimised) the game pauses behind a welcome back.
    for (int i = 0; i < kEnterFrames && !stats_.stopped; ++i) {
        GameManager* game = GameManager::Instance;
        if (game == nullptr || game->IsPlay() || GameOverShown()) return true;
        if (Shown("WelcomeBack", "ResumeButton") != nullptr) {
            Click("WelcomeBack", "ResumeButton");
        } else if (Shown("PausePanel", "ResumeButton") != nullptr) {
            Click("PausePanel", "ResumeButton");
        } else {
            Frame();
        }
    }
    return false;
}

namespace {

int Coins() { return engine::PlayerPrefs::GetInt(tazzle::CoinManager::PrefsCoin, tazzle::CoinManager::DefaultCoin); }

// The amount on a prize card, or -1 when it is not the one shown.
int CardAmount(const engine::Ref<GameObject>& card) {
    GameObject* c = card.get();
    if (c == nullptr || !c->activeSelf() || c->childCount() == 0) return -1;
    auto* text = c->child(0)->GetComponent<engine::ui::Text>();
    return text != nullptr ? std::atoi(text->text.c_str()) : -1;
}

AutoPlayer::Turn TurnAfter(AutoPlayer::Use use) {
    switch (use) {
        case AutoPlayer::Use::GameOver:
            return AutoPlayer::Turn::GameOver;
        case AutoPlayer::Use::Stopped:
            return AutoPlayer::Turn::Stopped;
        case AutoPlayer::Use::Stuck:
            return AutoPlayer::Turn::Stuck;
        default:
            return AutoPlayer::Turn::Dropped;
    }
}

// A use after which the turn cannot go on to its drop.
bool EndsTurn(AutoPlayer::Use use) { return TurnAfter(use) != AutoPlayer::Turn::Dropped; }

}  // namespace

AutoPlayer::Turn AutoPlayer::PlayMove() {
    if (!ResumePlay()) return stats_.stopped ? Turn::Stopped : Turn::Stuck;
    if (Use use = FollowTutorial(); EndsTurn(use)) return TurnAfter(use);
    if (WaitingPiece() == nullptr) {
        Turn t = WaitForRest(nullptr);
        if (t != Turn::Dropped) return t;
    }
    if (Use use = MaybeBox(); EndsTurn(use)) return TurnAfter(use);
    if (Use use = MaybeHammer(); EndsTurn(use)) return TurnAfter(use);
    // A drop just taken back is made some other way, when there is one.
    const std::string avoid = std::move(undoneKey_);
    undoneKey_.clear();
    std::vector<std::string> refused;
    bool candidatesLeft = true;
    bool anyLanding = false;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        HexGroup* group = WaitingPiece();
        HexGridManager* board = Board();
        if (group == nullptr || board == nullptr) {
            Turn t = WaitForRest(nullptr);
            if (t != Turn::Dropped) return t;
            continue;
        }
        PieceModel piece = PieceModel::From(*group);
        BoardCells cells = BoardCells::From(*board);
        std::vector<Placement> plans = PlanMoves(cells, piece, true);
        anyLanding = anyLanding || !plans.empty();
        if (attempt == 0) {
            Use use = MaybeTrash(cells, plans);
            if (EndsTurn(use)) return TurnAfter(use);
            if (use != Use::Unused) continue;  // another piece, or a popup came and went: look again
        }
        const Placement* choice = nullptr;
        const Placement* avoided = nullptr;
        for (const Placement& p : plans) {
            const std::string key = Key(piece.Turned(p.taps), p.column, p.releaseRow);
            if (std::find(refused.begin(), refused.end(), key) != refused.end()) continue;
            if (key == avoid) {
                avoided = &p;
                continue;
            }
            choice = &p;
            break;
        }
        if (choice == nullptr) choice = avoided;
        if (choice == nullptr) {
            candidatesLeft = false;
            break;
        }
        lastBoard_ = cells;
        lastMove_ = Describe(*choice, piece);
        const std::string key = Key(piece.Turned(choice->taps), choice->column, choice->releaseRow);
        const GameObject* dropped = group->gameObject();
        const int scoreBefore = GameManager::CurrentScore();
        switch (Perform(*choice)) {
            case Release::Taken: {
                ++stats_.moves;
                ++movesInGame_;
                Turn t = WaitForRest(dropped);
                if (t == Turn::Stopped) return t;
                CheckNow("after the drop");
                // The game recorded the board and the piece at the release: what an undo brings back.
                undoable_ = t == Turn::Dropped;
                undoBoard_ = cells;
                undoNumbers_ = piece.numbers;
                undoScore_ = scoreBefore;
                lastKey_ = key;
                for (int i = 0; i < style_.restFrames; ++i) {
                    if (!Frame()) return Turn::Stopped;
                }
                if (t != Turn::Dropped) return t;
                return TurnAfter(MaybeUndo());
            }
            case Release::Refused:
                ++stats_.refusedReleases;
                if (choice->checked) ++stats_.modelMisses;
                refused.push_back(key);
                break;
            case Release::Replan:
                ++stats_.modelMisses;
                break;
            case Release::Stopped:
                return Turn::Stopped;
        }
    }
    ++stats_.stuckGames;
    if (!anyLanding) {
        Fail("stuck: the game dealt a piece that cannot land without a tile leaving the board");
    } else if (!candidatesLeft) {
        Fail("stuck: the game refused every release of the piece it dealt");
    } else {
        std::fprintf(stderr, "autoplay: gave up on a piece after %d tries (game %d, move %d)\n", kAttempts,
                     stats_.games + 1, movesInGame_ + 1);
    }
    return Turn::Stuck;
}

// ---- power-ups ------------------------------------------------------------------------------

bool AutoPlayer::Chance(double p) {
    // Drawn every time, whatever p is, and from the 53 high bits the same way everywhere: the
    // standard distributions may differ between libraries, and the bot's choices must not.
    const double u = static_cast<double>(random_() >> 11) * 0x1.0p-53;
    return u < p;
}

bool AutoPlayer::AtRest() {
    GameManager* game = GameManager::Instance;
    HexGridManager* board = Board();
    return game != nullptr && board != nullptr && game->IsPlay() && game->IsPowerUpAble() && !GameOverShown() &&
           !board->IsMoveInProgress() && WaitingPiece() != nullptr;
}

bool AutoPlayer::WaitFor(const std::function<bool()>& done, const std::string& what) {
    for (int i = 0; i < kRestFrames; ++i) {
        if (GameOverShown() || done()) return true;
        if (!Frame()) return false;
    }
    Fail(Cat("the board did not come to rest within ", kRestFrames, " frames of ", what));
    return false;
}

bool AutoPlayer::Affordable(const std::string& button) {
    // What the button shows: the video badge, or a price against the coins on the counter.
    GameObject* o = Shown("HudPanel", button);
    if (o == nullptr) return false;
    auto showsVideo = [](const engine::Ref<GameObject>& badge) { return badge && badge->activeSelf(); };
    if (auto* hammer = o->GetComponent<tazzle::HammerController>()) {
        tazzle::CoinManager* coins = hammer->coinManager.get();
        // A strike won by a video and not taken yet is one the player knows of.
        return showsVideo(hammer->rvPrice) || hammer->HammerBalance() > 0 ||
               (coins != nullptr && coins->Coin() >= hammer->Price());
    }
    if (auto* trash = o->GetComponent<tazzle::TrashController>()) {
        tazzle::CoinManager* coins = trash->coinManager.get();
        return showsVideo(trash->rvPrice) || (coins != nullptr && coins->Coin() >= trash->Price());
    }
    return false;
}

bool AutoPlayer::ClosePopup() {
    for (const char* panel : kPowerUpPopups) {
        if (Shown(panel) == nullptr) continue;
        Click(panel, "CloseButton");
        for (int i = 0; i < kPopupFrames && Shown(panel) != nullptr; ++i) {
            if (!Frame()) return true;
        }
        if (Shown(panel) != nullptr) Fail(Cat("the ", panel, " stayed open after a press on its close button"));
        ++stats_.popupsClosed;
        return true;
    }
    return false;
}

AutoPlayer::Use AutoPlayer::MaybeHammer() {
    if (!Chance(style_.hammerChance)) return Use::Unused;
    HexGridManager* board = Board();
    if (board == nullptr || !AtRest()) return Use::Unused;
    BoardCells cells = BoardCells::From(*board);
    if (cells.TileCount() < kHammerTiles) return Use::Unused;
    if (!Affordable("HammerButton") && !Chance(style_.unaffordableChance)) return Use::Unused;
    return UseHammer(PlanStrikes(cells).front().cell);
}

AutoPlayer::Use AutoPlayer::MaybeTrash(const BoardCells& cells, const std::vector<Placement>& plans) {
    // A piece with nowhere to land is the game's fault, not one for the trash to hide.
    if (plans.empty() || !Chance(style_.trashChance)) return Use::Unused;
    const Placement& best = plans.front();
    if (best.merges > 0 || best.score - BoardValue(cells) > kPoorFit) return Use::Unused;
    if (!Affordable("TrashButton") && !Chance(style_.unaffordableChance)) return Use::Unused;
    return UseTrash();
}

AutoPlayer::Use AutoPlayer::MaybeUndo() {
    if (!undoable_ || !Chance(style_.undoChance)) return Use::Unused;
    return UseUndo();
}

namespace {

bool HeldByBoard(const HexGridManager& board, const Hex* hex) {
    for (int x = 0; x < HexGridManager::column; ++x) {
        for (int y = 0; y < HexGridManager::row; ++y) {
            if (board.GetHex(x, y) == hex) return true;
        }
    }
    return false;
}

std::string Numbers(const std::vector<int>& numbers) {
    std::string text;
    for (int n : numbers) text += Cat(text.empty() ? "" : ",", n);
    return text;
}

}  // namespace

AutoPlayer::Use AutoPlayer::UseHammer(Cell cell) {
    HexGridManager* board = Board();
    GameObject* button = Shown("HudPanel", "HammerButton");
    if (board == nullptr || button == nullptr || !AtRest()) return Use::Unused;
    engine::Ref<tazzle::HammerController> hammer = button->GetComponent<tazzle::HammerController>();
    engine::Ref<Hex> aimed = board->GetHex(cell.x, cell.y);
    engine::Ref<HexGroup> piece = WaitingPiece();
    if (!hammer || !aimed) return Use::Unused;
    const PieceModel pieceBefore = PieceModel::From(*piece);
    const int price = hammer->Price();
    lastBoard_ = BoardCells::From(*board);
    lastMove_ = Cat("the hammer on the ", aimed->HexNumber(), " in (", cell.x, ",", cell.y, ")");

    // A press that paid with a video leaves the hammer unarmed: the next press arms it.
    for (int press = 0; press < 2 && hammer && !hammer->clicked; ++press) {
        if (!Click("HudPanel", "HammerButton")) return Use::Stopped;
        if (ClosePopup()) return stats_.stopped ? Use::Stopped : Use::PopupClosed;
    }
    if (!hammer || !hammer->clicked) {
        ++stats_.unusedPresses;
        return Use::Unused;
    }
    // Long enough, in a window, for a person watching to see the marks before the strike.
    for (int i = 0; i < style_.restFrames; ++i) {
        if (!Frame()) return Use::Stopped;
    }
    if (!aimed) return Use::Unused;
    if (!Tap(aimed->transform()->position().xy())) return Use::Stopped;
    // At rest once the struck tile has also faded out: left in the grid, or gone from the scene.
    auto settled = [&] {
        HexGridManager* b = Board();
        bool faded = !aimed || aimed->gameObject()->IsDestroying() || (b != nullptr && HeldByBoard(*b, aimed.get()));
        return hammer && !hammer->clicked && faded && AtRest();
    };
    if (!WaitFor(settled, lastMove_)) {
        return stats_.stopped ? Use::Stopped : Use::Stuck;
    }
    if (GameOverShown()) return Use::GameOver;
    board = Board();
    if (aimed && !aimed->gameObject()->IsDestroying() && HeldByBoard(*board, aimed.get())) {
        if (hammer && hammer->Price() != price) Fail(Cat(lastMove_, " raised its price, yet the tile stayed"));
        ++stats_.modelMisses;  // the tap did not strike
        return Use::Unused;
    }
    ++stats_.hammers;
    if (hammer && hammer->Price() != tazzle::PowerUpButton::DoubledPrice(price)) {
        Fail(Cat(lastMove_, " cost ", price, " and now asks ", hammer->Price(), ", not twice that"));
    }
    HexGroup* waiting = WaitingPiece();
    if (waiting != piece.get() || PieceModel::From(*waiting).numbers != pieceBefore.numbers) {
        Fail(Cat(lastMove_, " changed the waiting piece ", Numbers(pieceBefore.numbers)));
    }
    CheckNow(Cat("after ", lastMove_));
    return Use::Took;
}

AutoPlayer::Use AutoPlayer::UseTrash() {
    HexGridManager* board = Board();
    GameObject* button = Shown("HudPanel", "TrashButton");
    if (board == nullptr || button == nullptr || !AtRest()) return Use::Unused;
    engine::Ref<tazzle::TrashController> trash = button->GetComponent<tazzle::TrashController>();
    engine::Ref<GameObject> thrown = WaitingPiece()->gameObject();
    if (!trash) return Use::Unused;
    const int price = trash->Price();
    const BoardCells before = BoardCells::From(*board);
    lastBoard_ = before;
    lastMove_ = Cat("the trash on the piece ", Numbers(PieceModel::From(*WaitingPiece()).numbers));

    if (!Click("HudPanel", "TrashButton")) return Use::Stopped;
    if (ClosePopup()) return stats_.stopped ? Use::Stopped : Use::PopupClosed;
    HexGroup* waiting = WaitingPiece();
    if (trash && !trash->Throwing() && waiting != nullptr && waiting->gameObject() == thrown.get()) {
        ++stats_.unusedPresses;
        return Use::Unused;
    }
    if (Use waited = WaitForAnotherPiece(thrown); waited != Use::Took) return waited;
    ++stats_.trashes;
    board = Board();
    if (BoardCells::From(*board).n != before.n) Fail(Cat(lastMove_, " changed the board"));
    if (trash && trash->Price() != tazzle::PowerUpButton::DoubledPrice(price)) {
        Fail(Cat(lastMove_, " cost ", price, " and now asks ", trash->Price(), ", not twice that"));
    }
    CheckNow(Cat("after ", lastMove_));
    return Use::Took;
}

AutoPlayer::Use AutoPlayer::WaitForAnotherPiece(const engine::Ref<GameObject>& before) {
    auto another = [&] {
        HexGroup* next = WaitingPiece();
        return next != nullptr && next->gameObject() != before.get() && AtRest();
    };
    if (!WaitFor(another, lastMove_)) return stats_.stopped ? Use::Stopped : Use::Stuck;
    return GameOverShown() ? Use::GameOver : Use::Took;
}

AutoPlayer::Use AutoPlayer::UseUndo() {
    HexGridManager* board = Board();
    GameObject* button = Shown("HudPanel", "UndoButton");
    auto* control = button != nullptr ? button->GetComponent<engine::ui::Button>() : nullptr;
    if (!undoable_ || board == nullptr || control == nullptr || !AtRest()) return Use::Unused;
    // A faded button (the board just put back, or a video needed and no network) is not pressed.
    if (!control->interactable) return Use::Unused;
    engine::Ref<GameObject> replaced = WaitingPiece()->gameObject();
    lastBoard_ = BoardCells::From(*board);
    lastMove_ = Cat("the undo of the drop of ", Numbers(undoNumbers_));

    struct Undoing {
        bool& flag;
        explicit Undoing(bool& f) : flag(f) { flag = true; }
        ~Undoing() { flag = false; }
    } undoing{undoing_};
    if (!Click("HudPanel", "UndoButton")) return Use::Stopped;
    if (ClosePopup()) return stats_.stopped ? Use::Stopped : Use::PopupClosed;
    board = Board();
    HexGroup* waiting = WaitingPiece();
    if (!board->IsMoveInProgress() && waiting != nullptr && waiting->gameObject() == replaced.get()) {
        ++stats_.unusedPresses;
        return Use::Unused;
    }
    if (Use waited = WaitForAnotherPiece(replaced); waited != Use::Took) return waited;
    undoable_ = false;
    undoneKey_ = lastKey_;
    board = Board();
    const BoardCells now = BoardCells::From(*board);
    if (now.n != undoBoard_.n) {
        Fail(Cat(lastMove_, " put back another board than the one it was let go over:\n", undoBoard_.Picture()));
        return Use::Unused;
    }
    ++stats_.undos;
    const std::vector<int> numbers = PieceModel::From(*WaitingPiece()).numbers;
    if (numbers != undoNumbers_) Fail(Cat(lastMove_, " gave back the piece ", Numbers(numbers)));
    // The drop is taken back whole, its points with it.
    const int score = GameManager::CurrentScore();
    if (score != undoScore_) Fail(Cat(lastMove_, " left the score at ", score, ", not ", undoScore_, " as before the drop"));
    lastScore_ = score;
    CheckNow(Cat("after ", lastMove_));
    return Use::Took;
}

AutoPlayer::Use AutoPlayer::FollowTutorial() {
    engine::Ref<tazzle::TipController> tips = Tips();
    if (!tips) return Use::Unused;
    // A drag-stage drop is checked over a few frames, and the tap stage's piece takes the place
    // of the one dealt: a piece grabbed meanwhile would be taken away from under the finger.
    for (int i = 0; i < kRestFrames && tips && tips->CheckingDrop() && !GameOverShown(); ++i) {
        if (!Frame()) return Use::Stopped;
    }
    if (!tips || !tips->tip2HexGroup) return Use::Unused;
    engine::Ref<HexGroup> group = tips->tip2HexGroup->GetComponent<HexGroup>();
    lastMove_ = "the tutorial's tap";
    auto hinting = [&] { return tips && tips->animator && tips->animator->IsInState("TipThumb"); };
    for (int i = 0; i < kEnterFrames && !hinting(); ++i) {
        if (!Frame()) return Use::Stopped;
    }
    if (!hinting() || !group) {
        Fail("the tutorial's tap stage never showed its hint");
        return Use::Stuck;
    }
    if (!Tap(group->DefaultPos().xy())) return Use::Stopped;
    for (int i = 0; i < kTurnFrames && tips && tips->tip2HexGroup; ++i) {
        if (!Frame()) return Use::Stopped;
    }
    if (tips && tips->tip2HexGroup) {
        Fail("a tap on the tutorial's piece did not hand it over");
        return Use::Stuck;
    }
    // The turn it started plays out before the piece can be grabbed.
    for (int i = 0; i < kTurnFrames && WaitingPiece() == nullptr; ++i) {
        if (!Frame()) return Use::Stopped;
    }
    return Use::Took;
}

AutoPlayer::Use AutoPlayer::MaybeBox() {
    GameObject* o = Shown("HudPanel", "SurpriseBox");
    auto* box = o != nullptr ? o->GetComponent<tazzle::SurpriseBoxController>() : nullptr;
    if (box == nullptr || !box->IsFull(GameManager::CurrentScore()) || !Chance(style_.boxChance)) return Use::Unused;
    return UseBox();
}

AutoPlayer::Use AutoPlayer::UseBox() {
    GameObject* o = Shown("HudPanel", "SurpriseBox");
    HexGridManager* board = Board();
    if (o == nullptr || board == nullptr || !AtRest()) return Use::Unused;
    engine::Ref<tazzle::SurpriseBoxController> box = o->GetComponent<tazzle::SurpriseBoxController>();
    if (!box || !box->surpriseBoxPanel) return Use::Unused;
    engine::Ref<tazzle::SurpriseBoxPanel> panel = box->surpriseBoxPanel->GetComponent<tazzle::SurpriseBoxPanel>();
    // Coins still flying to the counter from the last merges land first, so that the balance
    // moves by the prize alone.
    if (!WaitFor([this] { return engine_.Find("CoinAnim(Clone)") == nullptr; }, "the coins' flights")) {
        return stats_.stopped ? Use::Stopped : Use::Stuck;
    }
    if (GameOverShown() || !AtRest()) return Use::Unused;
    const BoardCells before = BoardCells::From(*board);
    const int coins = Coins();
    const int stock = tazzle::UndoController::UndoQty();
    lastBoard_ = before;
    lastMove_ = Cat("the surprise box at ", GameManager::CurrentScore(), " points");

    if (!Click("HudPanel", "SurpriseBox")) return Use::Stopped;
    if (Shown("SurpriseBoxPanel") == nullptr) {
        ++stats_.unusedPresses;
        return Use::Unused;
    }
    // Pressed once the popup has popped in, as a person would.
    for (int i = 0; i < 20; ++i) {
        if (!Frame()) return Use::Stopped;
    }
    if (!Click("SurpriseBoxPanel", "RVideoButton")) return Use::Stopped;
    const bool won = Shown("SurpriseBoxPanel", "PrizePanel") != nullptr;
    const int coinCard = won && panel ? CardAmount(panel->cardCoin) : -1;
    const int undoCard = won && panel ? CardAmount(panel->cardUndo) : -1;
    if (!Click("SurpriseBoxPanel", won ? "GetButton" : "CloseButton")) return Use::Stopped;
    auto closed = [&] {
        tazzle::PrizeCardController* card = panel ? panel->prizeCardController.get() : nullptr;
        return Shown("SurpriseBoxPanel") == nullptr && (card == nullptr || !card->Flying()) && AtRest();
    };
    if (!WaitFor(closed, lastMove_)) return stats_.stopped ? Use::Stopped : Use::Stuck;
    if (GameOverShown()) return Use::GameOver;
    if (!won) {
        ++stats_.popupsClosed;
        return Use::PopupClosed;
    }
    ++stats_.boxes;
    // Exactly one prize, the card's: coins in steps of 20 up to 100, or 1 to 5 undo charges.
    const int moreCoins = Coins() - coins;
    const int moreUndos = tazzle::UndoController::UndoQty() - stock;
    const bool coinPrize = undoCard < 0 && coinCard >= 20 && coinCard <= 100 && coinCard % 20 == 0 &&
                           moreCoins == coinCard && moreUndos == 0;
    const bool undoPrize = coinCard < 0 && undoCard >= 1 && undoCard <= 5 && moreUndos == undoCard;
    if (!coinPrize && !undoPrize) {
        Fail(Cat(lastMove_, " showed cards of ", coinCard, " coins and ", undoCard, " undo charges and paid ",
                 moreCoins, " coins and ", moreUndos, " undo charges"));
    }
    if (box && box->IsFull(GameManager::CurrentScore())) Fail(Cat(lastMove_, " is still full once opened"));
    if (BoardCells::From(*Board()).n != before.n) Fail(Cat(lastMove_, " changed the board"));
    CheckNow(Cat("after ", lastMove_));
    return Use::Took;
}

void AutoPlayer::RecordGameOver() {
    inGame_ = false;
    ++stats_.games;
    HexGridManager* board = Board();
    if (board != nullptr) stats_.merges += board->mergeCount;
    stats_.scores.push_back(scoreManager_ ? scoreManager_->Score() : 0);
}

int AutoPlayer::CheckNow(const std::string& when) {
    HexGridManager* board = Board();
    if (board == nullptr) return 0;
    HexGroup* waiting = WaitingPiece();
    const GameObject* piece = waiting != nullptr ? waiting->gameObject() : nullptr;
    // The tutorial's tap-stage piece waits too, though it cannot be grabbed yet.
    if (piece == nullptr) {
        tazzle::TipController* tips = Tips();
        if (tips != nullptr && tips->tip2HexGroup && board->nextHexGroup == tips->tip2HexGroup) {
            piece = board->nextHexGroup.get();
        }
    }
    std::vector<std::string> failures = CheckBoardAtRest(*board, piece);
    for (const std::string& f : failures) Fail(Cat(when, ": ", f));
    return static_cast<int>(failures.size());
}

const AutoplayStats& AutoPlayer::Play(int games) {
    const int target = stats_.games + games;
    while (stats_.games < target && !stats_.stopped) {
        if (!EnterGame()) {
            if (!stats_.stopped) Fail("could not start a game from the screen shown");
            break;
        }
        while (!stats_.stopped) {
            Turn t = PlayMove();
            if (t == Turn::Dropped) continue;
            if (t == Turn::GameOver) {
                RecordGameOver();
                break;
            }
            if (t == Turn::Stuck) {
                // The developer key ends a game that cannot go on; without it the run ends here.
                if (!GameManager::DeveloperShortcuts) {
                    std::fprintf(stderr, "autoplay: a stuck game cannot be ended without the developer key\n");
                    RecordGameOver();
                    stats_.stopped = true;
                    break;
                }
                push_({InputEvent::Kind::Key, 0.0f, 0.0f, engine::KeyCode::A});
                for (int i = 0; i < 10 && !GameOverShown() && Frame(); ++i) {
                }
                RecordGameOver();
                break;
            }
            break;  // stopped
        }
    }
    // A game cut short still counts the merges it made.
    if (inGame_ && stats_.stopped) {
        if (HexGridManager* board = Board()) stats_.merges += board->mergeCount;
        inGame_ = false;
    }
    stats_.tutorialDone = tazzle::TipController::IsTipCompleted();
    return stats_;
}

// ---- reports --------------------------------------------------------------------------------

std::string AutoPlayer::Describe(const Placement& p, const PieceModel& piece) const {
    std::string numbers;
    for (int n : piece.numbers) numbers += Cat(numbers.empty() ? "" : ",", n);
    std::string text = Cat("piece ", numbers, " turned ", p.taps, " times, origin in column ", p.column,
                           ", let go at row ", p.releaseRow, p.checked ? "" : " (unconfirmed)", "; expected to land at");
    for (const Cell& c : p.landing) {
        char cell[32];
        std::snprintf(cell, sizeof cell, " (%d,%d)", c.x, c.y);
        text += cell;
    }
    return text;
}

void AutoPlayer::Fail(const std::string& what) {
    ++stats_.invariantFailures;
    if (reported_ >= style_.reportLimit) return;
    ++reported_;
    std::string report = Cat("autoplay: game ", stats_.games + 1, ", move ", movesInGame_, ", frame ",
                             engine_.time().frameCount, ": ", what, "\n");
    if (!lastMove_.empty()) report += Cat("  last move: ", lastMove_, "\n  board before it:\n", lastBoard_.Picture());
    if (HexGridManager* board = Board()) {
        report += Cat("  board now:\n", BoardCells::From(*board).Picture(), "  as saved: ", board->HexGridText(), "\n");
    }
    std::fputs(report.c_str(), stderr);
    if (onFailure_) onFailure_(report);
}

}  // namespace tools
