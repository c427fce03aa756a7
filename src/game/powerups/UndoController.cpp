/*
 * Keeps a snapshot of the board and its waiting piece, and puts it back on request. UpdateHexGrid
 * takes the snapshot into memory and into PlayerPrefs, and RestoreSavedHexGrid reads it from there
 * after a restart. UndoClick pays from the stock or with a video, then Undo rebuilds the board and
 * the piece, and MoveFirstPosition drops the piece in. Undo sets a stored used flag that the next
 * UpdateHexGrid clears, and Refresh keeps the button off while it is set. The board's power-up
 * move opens in Undo and closes when MoveFirstPosition ends.
 */
#include "game/powerups/UndoController.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "engine/Canvas.h"
#include "game/game/GameManager.h"
#include "game/pieces/ConnectionManager.h"
#include "game/pieces/Hex.h"
#include "game/pieces/HexGroup.h"
#include "game/screens/InternetChecker.h"
#include "game/services/AdManager.h"
#include "game/tutorial/TipController.h"

namespace tazzle {

using engine::GameObject;
using engine::PlayerPrefs;
using engine::Sequence;
using engine::Vector3;

namespace {

constexpr size_t kCloneSuffix = 7;  // "(Clone)"
constexpr float kDropInHeight = 3.0f;

// Empty parts are kept, so the result has at least one entry: "3,,5" gives 3, an empty part and 5,
// and an empty text gives one empty part. RestoreSavedHexGrid relies on this when it reads
// piece[0].
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The whole text must be a number: an empty text, "12a" or " 5" fails. On failure out may still
// have been written, so it counts only when the result is true.
bool ParseInt(const std::string& text, int& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

int UndoController::UndoQty() { return PlayerPrefs::GetInt(PrefsUndoQty, 0); }

void UndoController::Credit(int charges) {
    // A negative stored stock counts as zero, and the sum is made in 64 bits so that a credit on a
    // full stock stops at INT_MAX rather than overflowing.
    const long long stock = static_cast<long long>(std::max(0, UndoQty())) + charges;
    PlayerPrefs::SetInt(PrefsUndoQty, static_cast<int>(std::clamp<long long>(stock, 0, INT_MAX)));
}

bool UndoController::UndoUsed() { return PlayerPrefs::GetInt(PrefsUndoUsed, 0) == 1; }
void UndoController::UndoUsed(bool value) { PlayerPrefs::SetInt(PrefsUndoUsed, value ? 1 : 0); }

void UndoController::Awake() { RestoreSavedHexGrid(); }
void UndoController::OnEnable() { Refresh(); }
void UndoController::OnApplicationPause(bool /*paused*/) { Refresh(); }

// With an empty stock the button waits for a network to offer its video. Asking the device
// is a system call, so it is asked about once a second, not every frame.
void UndoController::Update() {
    const double now = engine::Time::realtimeSinceStartup();
    if (now - networkCheckedAt_ < NetworkCheckSeconds && networkChecked_) return;
    networkCheckedAt_ = now;
    const bool reachable = InternetChecker::Status();
    // The first answer is only recorded, as there is none to compare it with. After that Refresh
    // runs on a change alone: yes, yes, no refreshes once, at the third.
    if (networkChecked_ && reachable != networkReachable_) {
        networkReachable_ = reachable;
        Refresh();
        return;
    }
    networkChecked_ = true;
    networkReachable_ = reachable;
}

// Read once a run: a scene made again later (a new game) waits for its own first drop.
void UndoController::RestoreSavedHexGrid() {
    const std::string board = PlayerPrefs::GetString(PrefsSavedHexGrid);
    if (Restored || board.empty()) return;
    Restored = true;
    const std::vector<std::string> columns = Split(board, ';');
    for (size_t c = 0; c < columns.size() && c < static_cast<size_t>(HexGridManager::column); ++c) {
        const std::vector<std::string> rows = Split(columns[c], ',');
        for (size_t r = 0; r < rows.size() && r < static_cast<size_t>(HexGridManager::row); ++r) {
            int n = 0;
            // What the rules cannot have stored (a tile where no cell is, a number out of range)
            // is left out rather than rebuilt.
            if (!ParseInt(rows[r], n) || n <= 0 || n > 10) continue;
            if (!HexGridManager::IsHexGridPosCorrect(static_cast<int>(c), static_cast<int>(r))) continue;
            savedHexGrid[c][r] = n;
        }
    }
    const std::vector<std::string> piece = Split(PlayerPrefs::GetString(PrefsSavedHexGroup), ';');
    savedNextHexGroup.gameObjectName = piece[0];
    if (piece.size() > 1) {
        for (const std::string& entry : Split(piece[1], ',')) {
            int n = 0;
            if (ParseInt(entry, n)) savedNextHexGroup.numbers.push_back(n);
        }
    }
}

// Rows are joined by commas and columns by semicolons, with 0 for an empty cell, so a cell's place
// in the text is its position: two columns of three rows could read 0,3,0;5,0,0.
// RestoreSavedHexGrid splits by the same signs, and the two must change together. The argument
// gives only the piece's name; the numbers come from the grid's NextHexGroupTiles, so it must be
// the grid's own waiting piece.
void UndoController::UpdateHexGrid(const HexGridManager::Grid& hexGrid, GameObject* nextHexGroup) {
    std::string board;
    for (int c = 0; c < HexGridManager::column; ++c) {
        for (int r = 0; r < HexGridManager::row; ++r) {
            const Hex* hex = hexGrid[static_cast<size_t>(c)][static_cast<size_t>(r)].get();
            const int n = hex != nullptr ? hex->HexNumber() : 0;
            savedHexGrid[static_cast<size_t>(c)][static_cast<size_t>(r)] = n;
            board += std::to_string(n);
            if (r < HexGridManager::row - 1) board += ',';
        }
        if (c < HexGridManager::column - 1) board += ';';
    }
    PlayerPrefs::SetString(PrefsSavedHexGrid, board);
    std::string piece = nextHexGroup != nullptr ? nextHexGroup->name : std::string();
    savedNextHexGroup.gameObjectName = piece;
    savedNextHexGroup.numbers.clear();
    piece += ';';
    if (HexGridManager* grid = hexGridManager.get()) {
        std::vector<Hex*> tiles = grid->NextHexGroupTiles();
        for (size_t i = 0; i < tiles.size(); ++i) {
            savedNextHexGroup.numbers.push_back(tiles[i]->HexNumber());
            if (i > 0) piece += ',';
            piece += std::to_string(tiles[i]->HexNumber());
        }
    }
    PlayerPrefs::SetString(PrefsSavedHexGroup, piece);
    UndoUsed(false);
}

void UndoController::SetAlpha(float alpha) {
    if (auto* group = GetComponent<engine::ui::CanvasGroup>()) group->alpha = alpha;
}

void UndoController::Refresh() {
    if (!gameObject()->activeInHierarchy()) return;
    HexGridManager* board = hexGridManager.get();
    // With no stock a video pays, and a video needs the network.
    if (!TipController::IsTip2Completed() || UndoUsed() || board == nullptr || board->IsHexGridEmpty() ||
        (UndoQty() <= 0 && !InternetChecker::Status())) {
        // The network is asked about last, and only with an empty stock, because the conditions
        // stop at the first that decides.
        Disable();
        return;
    }
    SetAlpha(1.0f);
    ShowStock();
    if (engine::ui::Button* button = undoButton.get()) button->interactable = true;
}

void UndoController::Disable() {
    if (engine::ui::Button* button = undoButton.get()) button->interactable = false;
    SetAlpha(0.5f);
    ShowStock();
}

// The stock in its badge, or the video in its place when there is none.
void UndoController::ShowStock() {
    const int stock = UndoQty();
    if (engine::ui::Image* icon = undoIcon.get()) icon->SetEnabled(true);
    if (GameObject* bg = hexBtnBg.get()) bg->SetActive(stock > 0);
    if (GameObject* v = video.get()) v->SetActive(stock <= 0);
    if (engine::ui::Text* text = number.get()) text->text = stock > 0 ? std::to_string(stock) : std::string();
}

void UndoController::UndoClick() {
    GameManager* game = GameManager::Instance;
    HexGridManager* board = hexGridManager.get();
    if (game == nullptr || !game->IsPowerUpAble() || board == nullptr || board->Spawnable()) return;
    // A strike or a throw still running would go on over the board the undo puts back.
    if (board->IsMoveInProgress()) return;
    if (UndoQty() > 0) {
        Undo();
        return;
    }
    engine::ui::Button* button = undoButton.get();
    // Switched off while the video is up, so that a second tap cannot ask for another.
    if (button != nullptr) button->interactable = false;
    if (AdManager::Instance == nullptr || !AdManager::Instance->IsRewardLoaded()) {
        if (button != nullptr) button->interactable = true;
        return;
    }
    engine::Ref<UndoController> self(this);
    AdManager::Instance->ShowReward([self](bool success) {
        UndoController* undo = self.get();
        if (undo == nullptr) return;
        if (engine::ui::Button* b = undo->undoButton.get()) b->interactable = true;
        if (!success) return;
        // Undo takes one charge from the stock, so the video's charge goes in first: 0 becomes 1,
        // then 0 again. If the board is gone, Undo returns before taking it and the charge stays.
        Credit(1);
        undo->Undo();
        undo->Refresh();
    });
}

void UndoController::Undo() {
    HexGridManager* board = hexGridManager.get();
    if (board == nullptr) return;
    // From here the saved game stays the moment before the undo, until the piece is back.
    board->BeginPowerUpMove();
    if (GameManager::Instance != nullptr) GameManager::Instance->IsPowerUpAble(false);
    UndoUsed(true);
    PlayerPrefs::SetInt(PrefsUndoQty, std::max(0, UndoQty() - 1));
    if (auto* sound = GetComponent<engine::AudioSource>()) sound->Play();

    board->DeleteAllHex();
    GameObject* oldPiece = board->nextHexGroup.get();
    // The board's children include the waiting piece, which is destroyed on its own further down.
    // Counting down keeps the remaining indexes right even if a child leaves the list at once.
    for (int i = board->gameObject()->childCount() - 1; i >= 0; --i) {
        GameObject* child = board->gameObject()->child(i);
        if (child != oldPiece) engine().Destroy(child);
    }
    for (int c = 0; c < HexGridManager::column; ++c) {
        for (int r = 0; r < HexGridManager::row; ++r) {
            const int n = savedHexGrid[static_cast<size_t>(c)][static_cast<size_t>(r)];
            if (n <= 0) continue;
            GameObject* tile = engine().Instantiate(hexagon, board->transform());
            const engine::Vector2 p = HexGridManager::GetPosition(HexGridPos(c, r));
            tile->transform().SetPosition({p.x, p.y, 0.0f});
            Hex* hex = tile->GetComponent<Hex>();
            hex->HexNumber(n);
            board->hexGrid[static_cast<size_t>(c)][static_cast<size_t>(r)] = hex;
        }
    }
    if (ConnectionManager* links = board->connectionManager.get()) links->MakeConnections();
    if (oldPiece != nullptr) engine().Destroy(oldPiece);
    board->nextHexGroup.reset();

    GameObject* piece = nullptr;
    const std::string& name = savedNextHexGroup.gameObjectName;
    for (const engine::Template& t : board->hexGroupTemplates) {
        // Instances carry a suffix that their templates lack: "Pair(Clone)" has 11 characters, and
        // its first 4 match a template named "Pair". The length test comes first, as a shorter
        // name would make the unsigned subtraction wrap.
        if (name.size() > kCloneSuffix && t.name == name.substr(0, name.size() - kCloneSuffix)) {
            piece = engine().Instantiate(t, board->transform());
        }
    }
    // A record that names no piece gives a random one, which still takes the recorded numbers.
    board->Spawn(piece);
    std::vector<Hex*> tiles = board->NextHexGroupTiles();
    // Tiles beyond what was recorded draw their own numbers.
    for (size_t i = 0; i < tiles.size() && i < savedNextHexGroup.numbers.size(); ++i) {
        const int n = savedNextHexGroup.numbers[i];
        // The piece's numbers are not range-checked when the record is read, so one outside 1 to
        // maxHexNumber is dropped here and the tile keeps its own.
        if (n >= 1 && n <= Hex::maxHexNumber) tiles[i]->HexNumber(n);
    }
    Disable();
    StartSequence(MoveFirstPosition());
}

Sequence UndoController::MoveFirstPosition() {
    // The destructor runs however the sequence ends, by the early return below or by being
    // destroyed in mid-drop, so the power-ups come back and the board's move is closed. It must
    // stay ahead of the first co_return.
    struct EndMove {
        engine::Ref<HexGridManager> board;
        ~EndMove() {
            if (GameManager::Instance != nullptr) GameManager::Instance->IsPowerUpAble(true);
            if (HexGridManager* b = board.get()) b->EndPowerUpMove();
        }
    } end{hexGridManager};
    HexGridManager* board = hexGridManager.get();
    GameObject* piece = board != nullptr ? board->nextHexGroup.get() : nullptr;
    if (piece == nullptr) co_return;
    engine::Ref<GameObject> held(piece);
    const Vector3 start = piece->transform().position() + Vector3{0.0f, kDropInHeight, 0.0f};
    const Vector3 finish = start - Vector3{0.0f, kDropInHeight, 0.0f};
    piece->transform().SetPosition(start);
    float t = 0.0f;
    while (t < 1.0f) {
        // The drop takes a third of a second: frames of 0.1 s give t as 0.3, 0.6, 0.9 and then 1,
        // with the piece 2.1, 1.2, 0.3 and 0 units above its place. The cap at 1 keeps the last
        // step from going past finish.
        t = std::min(1.0f, t + engine::Time::deltaTime() * 3.0f);
        // The piece may be destroyed between frames; the loop then runs out without moving
        // anything.
        if (GameObject* p = held.get()) p->transform().SetPosition(Vector3::Lerp(start, finish, t));
        co_await engine::NextFrame();
    }
    if (GameObject* p = held.get()) {
        // Set after the drop, since until then the piece is above its place.
        if (auto* group = p->GetComponent<HexGroup>()) group->DefaultPos(p->transform().position());
    }
}

}  // namespace tazzle
