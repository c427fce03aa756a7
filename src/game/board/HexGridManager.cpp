#include "game/board/HexGridManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "game/game/GameManager.h"
#include "game/pieces/ConnectionManager.h"
#include "game/pieces/Hex.h"
#include "game/pieces/HexGroup.h"
#include "game/powerups/HammerController.h"
#include "game/powerups/TrashController.h"
#include "game/powerups/UndoController.h"
#include "game/rewards/SurpriseBoxController.h"
#include "game/scoring/ComboMananger.h"
#include "game/scoring/ScoreManager.h"
#include "game/tutorial/TipController.h"

namespace tazzle {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

bool HexGridPos::IsValue(const HexGridManager& hexGridManager) const {
    return IsInGridRange() && hexGridManager.GetHex(x, y) != nullptr;
}

void HexGridManager::Awake() {
    if (GameObject* canvas = engine().Find("Canvas")) {
        scoreManager = canvas->GetComponent<ScoreManager>();
        comboManager = canvas->GetComponent<ComboMananger>();
    }
}

void HexGridManager::Start() {
    if (!nextHexGroup) {
        Spawn(nullptr);
    } else {
        RefreshAvailableHexNumbers();
    }
}

// ---- geometry and queries -------------------------------------------------------------------

Vector2 HexGridManager::GetPosition(const HexGridPos& hgp) {
    return {static_cast<float>(hgp.x) * xStep, static_cast<float>(hgp.y) * yStepHalf};
}

HexGridPos HexGridManager::GetHexGridPosition(Vector3 v) {
    return HexGridPos(engine::Mathf::RoundToInt(v.x / xStep), engine::Mathf::RoundToInt(v.y / yStepHalf));
}

Hex* HexGridManager::GetHex(int x, int y) const {
    if (!InsideHexGrid(x, y)) return nullptr;
    return hexGrid[static_cast<size_t>(x)][static_cast<size_t>(y)].get();
}

Hex* HexGridManager::GetTransformByHexGridPos(const HexGridPos& hgp) const { return GetHex(hgp.x, hgp.y); }

float HexGridManager::GetDistance(const HexGridPos& a, const HexGridPos& b) const {
    Hex* ha = GetHex(a.x, a.y);
    Hex* hb = GetHex(b.x, b.y);
    if (ha == nullptr || hb == nullptr) return INFINITY;
    return Vector2::Distance(ha->transform()->position().xy(), hb->transform()->position().xy());
}

bool HexGridManager::IsAdjacent(const HexGridPos& a, const HexGridPos& b) const {
    return GetDistance(a, b) <= adjacentDistance;
}

bool HexGridManager::IsHexGridEmpty() const {
    for (int x = 0; x < column; ++x) {
        for (int y = 0; y < row; ++y) {
            if (GetHex(x, y) != nullptr) return false;
        }
    }
    return true;
}

void HexGridManager::DeleteAllHex() {
    for (int x = 0; x < column; ++x) {
        for (int y = 0; y < row; ++y) {
            Hex* hex = GetHex(x, y);
            if (hex == nullptr) continue;
            if (ConnectionManager* connections = connectionManager.get()) {
                connections->RemoveConnection(hex->gameObject()->GetInstanceID());
            }
            engine().Destroy(hex->gameObject());
            hexGrid[static_cast<size_t>(x)][static_cast<size_t>(y)].reset();
        }
    }
}

void HexGridManager::ResetHexCheck() {
    for (int x = 0; x < column; ++x) {
        for (int y = 0; y < row; ++y) {
            if (Hex* hex = GetHex(x, y)) hex->isChecked = false;
        }
    }
}

std::vector<Hex*> HexGridManager::NextHexGroupTiles() const {
    std::vector<Hex*> tiles;
    GameObject* piece = nextHexGroup.get();
    if (piece == nullptr || piece->childCount() == 0) return tiles;
    GameObject* container = piece->child(0);
    for (int i = 0; i < container->childCount(); ++i) {
        if (Hex* hex = container->child(i)->GetComponent<Hex>()) tiles.push_back(hex);
    }
    return tiles;
}

// ---- saving ---------------------------------------------------------------------------------

std::string HexGridManager::HexGridText() const {
    std::string text;
    text.reserve(256);
    for (int y = 0; y < row; ++y) {
        for (int x = 0; x < column; ++x) {
            Hex* hex = GetHex(x, y);
            text += hex != nullptr ? std::to_string(hex->HexNumber()) : "0";
            if (x < column - 1) text += ',';
        }
        if (y < row - 1) text += ';';
    }
    return text;
}

std::string HexGridManager::HexGroupText() const {
    std::string text;
    std::vector<Hex*> tiles = NextHexGroupTiles();
    for (size_t i = 0; i < tiles.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(tiles[i]->HexNumber());
    }
    return text;
}

bool HexGridManager::IsMoveInProgress() const {
    if (spawnable || IsResolving() || powerUpMoves_ > 0) return true;
    GameObject* piece = nextHexGroup.get();
    auto* group = piece != nullptr ? piece->GetComponent<HexGroup>() : nullptr;
    if (group == nullptr) return false;
    return !group->enabled() || group->Action() == HexGroup::Actions::ToTarget ||
           group->Action() == HexGroup::Actions::Up;
}

void HexGridManager::StoreHexGrid() {
    if (IsMoveInProgress() && rest_.valid) {
        engine::PlayerPrefs::SetString(PrefsHexGridString, rest_.board);
        engine::PlayerPrefs::SetString(PrefsHexGroupString, rest_.piece);
        if (scoreManager != nullptr) scoreManager->LastScore(rest_.score);
        return;
    }
    engine::PlayerPrefs::SetString(PrefsHexGridString, HexGridText());
    engine::PlayerPrefs::SetString(PrefsHexGroupString, HexGroupText());
}

void HexGridManager::TakeRestSnapshot() {
    rest_.board = HexGridText();
    rest_.piece = HexGroupText();
    rest_.score = scoreManager != nullptr ? scoreManager->Score() : 0;
    rest_.valid = true;
}

void HexGridManager::Spawnable(bool value) {
    spawnable = value;
    if (value) HoldSaveUntilRest();
}

void HexGridManager::HoldSaveUntilRest() {
    if (holdingSave_) return;
    holdingSave_ = true;
    engine::PlayerPrefs::Hold();
}

void HexGridManager::ReleaseSave() {
    if (!holdingSave_) return;
    holdingSave_ = false;
    engine::PlayerPrefs::Release();
}

void HexGridManager::BeginPowerUpMove() {
    ++powerUpMoves_;
    HoldSaveUntilRest();
}

void HexGridManager::EndPowerUpMove() {
    if (powerUpMoves_ > 0) --powerUpMoves_;
    // Taken once the board is at rest again, with the waiting piece as it is.
    if (nextHexGroup) snapshotPending_ = true;
}

// A scene left in the middle of a move (retry or home from the pause popup) must not leave
// the next scene's saves held.
void HexGridManager::OnDestroy() { ReleaseSave(); }

// A new piece waits on a board at rest: remember it, and in a running game write it down, so
// that a process killed at any moment comes back to this board.
void HexGridManager::Update() {
    if (IsMoveInProgress()) return;
    if (snapshotPending_) {
        for (Hex* tile : NextHexGroupTiles()) {
            if (tile->HexNumber() == -1) return;  // its numbers come on its first frame
        }
        snapshotPending_ = false;
        TakeRestSnapshot();
        snapshotUnwritten_ = true;
    }
    // Written only in a running game: at home, or paused over a restored game, the stored game
    // is the one to keep. A move that came to rest behind the pause popup is written too.
    GameManager* game = GameManager::Instance;
    if (!snapshotUnwritten_ || game == nullptr || !(game->IsPlay() || (holdingSave_ && game->IsPause()))) return;
    snapshotUnwritten_ = false;
    engine::PlayerPrefs::SetString(PrefsHexGridString, rest_.board);
    engine::PlayerPrefs::SetString(PrefsHexGroupString, rest_.piece);
    if (scoreManager != nullptr) scoreManager->StoreBestAndLastScore();
    ReleaseSave();
}

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

// Decimal digits with an optional minus sign, nothing else; false on anything more.
bool ParseInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last;
}

}  // namespace

// Every number above 9 is a bomb, and is read as the one bomb there is. What no rule can
// produce is refused: a wrong count of entries, a tile where no cell exists, a column that is
// not one run of tiles down from its top cell.
bool HexGridManager::ParseHexGridText(const std::string& text, std::array<std::array<int, row>, column>& cells) {
    std::vector<std::string> rows = Split(text, ';');
    if (rows.size() != static_cast<size_t>(row)) return false;
    for (int y = 0; y < row; ++y) {
        std::vector<std::string> entries = Split(rows[static_cast<size_t>(y)], ',');
        if (entries.size() != static_cast<size_t>(column)) return false;
        for (int x = 0; x < column; ++x) {
            int n = 0;
            if (!ParseInt(entries[static_cast<size_t>(x)], n) || n < 0) return false;
            if (n != 0 && !IsHexGridPosCorrect(x, y)) return false;
            cells[static_cast<size_t>(x)][static_cast<size_t>(y)] = std::min(n, 10);
        }
    }
    for (int x = 0; x < column; ++x) {
        bool ended = false;
        for (int y = GetStartRowByColumn(x); y >= 0; y -= 2) {
            bool tile = cells[static_cast<size_t>(x)][static_cast<size_t>(y)] != 0;
            if (tile && ended) return false;
            ended = ended || !tile;
        }
    }
    return true;
}

// A tile number the rules never store in a piece (above 9) is not worth the whole game: that
// tile draws a fresh number, as one stored before it drew does.
bool HexGridManager::ParseHexGroupText(const std::string& text, std::vector<int>& numbers) {
    numbers.clear();
    for (const std::string& entry : Split(text, ',')) {
        int n = 0;
        if (!ParseInt(entry, n) || n == 0 || n < -1) return false;
        numbers.push_back(n > 9 ? -1 : n);
    }
    return numbers.size() == 3 || numbers.size() == 4;
}

bool HexGridManager::RestoreHexGrid() {
    std::array<std::array<int, row>, column> cells{};
    std::vector<int> pieceNumbers;
    if (!ParseHexGridText(engine::PlayerPrefs::GetString(PrefsHexGridString), cells) ||
        !ParseHexGroupText(engine::PlayerPrefs::GetString(PrefsHexGroupString), pieceNumbers) ||
        hexGroupTemplates.size() < 2) {
        return false;
    }

    for (int y = 0; y < row; ++y) {
        for (int x = 0; x < column; ++x) {
            int n = cells[static_cast<size_t>(x)][static_cast<size_t>(y)];
            if (n == 0) continue;
            GameObject* tile = engine().Instantiate(hexagonTemplate, transform());
            Vector2 p = GetPosition(HexGridPos(x, y));
            tile->transform().SetPosition(Vector3(p.x, p.y, 0.0f));
            Hex* hex = tile->GetComponent<Hex>();
            hex->HexNumber(n);
            hexGrid[static_cast<size_t>(x)][static_cast<size_t>(y)] = hex;
        }
    }

    if (GameObject* old = nextHexGroup.get()) engine().Destroy(old);
    const engine::Template& shape = hexGroupTemplates[pieceNumbers.size() >= 4 ? 1 : 0];
    GameObject* piece = engine().Instantiate(shape);
    piece->transform().SetParent(transform());
    Spawn(piece);
    std::vector<Hex*> tiles = NextHexGroupTiles();
    for (size_t i = 0; i < tiles.size() && i < pieceNumbers.size(); ++i) tiles[i]->HexNumber(pieceNumbers[i]);

    if (ConnectionManager* connections = connectionManager.get()) connections->MakeConnections();
    // The score is held to what a game can reach, so the step cannot overflow.
    nextCoinScore = (scoreManager != nullptr ? scoreManager->Score() : 0) + NextCoinScoreStep;
    return true;
}

// ---- spawning -------------------------------------------------------------------------------

void HexGridManager::Spawn(GameObject* piece) {
    spawnable = false;
    if (piece != nullptr) {
        nextHexGroup = piece;
        piece->transform().SetParent(transform());
        if (ConnectionManager* connections = connectionManager.get()) connections->MakeNextHexGroupConnection(piece);
    } else {
        RefreshAvailableHexNumbers();
        std::vector<const engine::Template*> fitting = GetAvialableHexGroups();
        if (fitting.empty()) {
            // The game is lost: that is the moment to keep (the game flow marks it lost).
            if (GameManager::Instance != nullptr) GameManager::Instance->GameOver();
            ReleaseSave();
        } else {
            int index = engine::Random::Range(0, static_cast<int>(fitting.size()));
            GameObject* made = engine().Instantiate(*fitting[static_cast<size_t>(index)]);
            nextHexGroup = made;
            made->transform().SetParent(transform());
            if (ConnectionManager* connections = connectionManager.get()) {
                connections->MakeNextHexGroupConnection(made);
            }
            if (GameObject* spot = rotator.get()) made->transform().SetPosition(spot->transform().position());
        }
    }
    RefreshPowerUps();
    if (nextHexGroup && !spawnable) snapshotPending_ = true;
}

void HexGridManager::RefreshPowerUps() {
    if (TrashController* trash = trashController.get()) trash->Refresh();
    if (HammerController* hammer = hammerController.get()) hammer->Refresh();
    if (UndoController* undo = undoController.get()) undo->Refresh();
    if (SurpriseBoxController* box = surpriseBoxController.get()) {
        box->Refresh(scoreManager != nullptr ? scoreManager->Score() : 0);
    }
}

void HexGridManager::RefreshAvailableHexNumbers() {
    availableHexNumbers.clear();
    for (int n : {1, 2, 3}) AddAvailableHexNumber(n);
    if (TipController::IsTipCompleted()) {
        AddAvailableHexNumber(4);
        AddAvailableHexNumber(5);
        int score = scoreManager != nullptr ? scoreManager->Score() : 0;
        if (score >= 500) AddAvailableHexNumber(6);
        if (score >= 1000) AddAvailableHexNumber(7);
    }
    for (int x = 0; x < column; ++x) {
        for (int y = 0; y < row; ++y) {
            if (Hex* hex = GetHex(x, y)) AddAvailableHexNumber(hex->HexNumber());
        }
    }
}

// Only plain numbers are dealt: a bomb left at rest (or a merged 9 between two rebuilds) must
// never put a bomb into a piece, whoever makes the piece.
void HexGridManager::AddAvailableHexNumber(int number) {
    if (number < 1 || number > 9) return;
    if (std::find(availableHexNumbers.begin(), availableHexNumbers.end(), number) == availableHexNumbers.end()) {
        availableHexNumbers.push_back(number);
    }
}

std::vector<const engine::Template*> HexGridManager::GetAvialableHexGroups() const {
    std::vector<const engine::Template*> fitting;
    for (const engine::Template& t : hexGroupTemplates) {
        if (GetAvialableSpacePosition(t)) fitting.push_back(&t);
    }
    return fitting;
}

std::optional<HexGridManager::PatternAndColumn> HexGridManager::GetAvialableSpacePosition(
    const engine::Template& piece) const {
    std::vector<std::vector<HexGridPos>> shapes;
    GetPatterns(piece, shapes);
    for (int c = 0; c < column; ++c) {
        for (int r = (c % 2 == 0 ? 1 : 0); r < row; r += 2) {
            for (const auto& shape : shapes) {
                bool fits = true;
                for (const HexGridPos& d : shape) {
                    int x = c + d.x;
                    int y = r + d.y;
                    if (!InsideHexGrid(x, y) || GetHex(x, y) != nullptr) {
                        fits = false;
                        break;
                    }
                }
                if (fits) return PatternAndColumn{shape, c};
            }
        }
    }
    return std::nullopt;
}

std::vector<std::vector<HexGridPos>>& HexGridManager::GetPatterns(const engine::Template& piece,
                                                                  std::vector<std::vector<HexGridPos>>& patterns) {
    // A template is known by its name; one that names no shape never fits.
    for (int s = 0; s <= static_cast<int>(model::Shape::Five); ++s) {
        const auto shape = static_cast<model::Shape>(s);
        if (piece.name != model::ShapeName(shape)) continue;
        for (const std::vector<model::Cell>& footprint : model::FitPatterns(shape)) {
            std::vector<HexGridPos>& out = patterns.emplace_back();
            for (const model::Cell& c : footprint) out.emplace_back(c.x, c.y);
        }
    }
    return patterns;
}

}  // namespace tazzle
