/*
 * Joins the board on screen with the rules' game in game_: it creates a new game or brings the
 * stored one back, builds tiles and pieces from it, and copies its numbers and thresholds into the
 * fields the display uses. Changes are made to game_ first and stored with Commit, and the tiles
 * then follow, so hexGrid can lag behind game_.board while a move plays out. Awake must run before
 * a restore, because it fills stored_ and storedValid_, and a restore must come before Start,
 * which deals a new game when no piece is waiting. Spawn with no piece deals through the rules,
 * then comes back to itself through SpawnModelPiece with the piece that was made.
 */
#include "game/board/HexGridManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "game/game/GameSave.h"
#include "game/model/SavedGame.h"
#include "game/game/GameManager.h"
#include "game/pieces/ConnectionManager.h"
#include "game/pieces/Hex.h"
#include "game/pieces/HexGroup.h"
#include "game/powerups/HammerController.h"
#include "game/powerups/TrashController.h"
#include "game/powerups/UndoController.h"
#include "game/rewards/SurpriseBoxController.h"
#include "game/scoring/CoinManager.h"
#include "game/scoring/ComboMananger.h"
#include "game/scoring/ScoreManager.h"
#include "game/services/AdManager.h"
#include "game/tutorial/TipController.h"

namespace tazzle {

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

// The range test runs first, so a cell off the board is answered without a lookup.
bool HexGridPos::IsValue(const HexGridManager& hexGridManager) const {
    return IsInGridRange() && hexGridManager.GetHex(x, y) != nullptr;
}

// Searches by object name at each call and gives null when the scene has no board, so callers must
// check the result.
HexGridManager* HexGridManager::Current() {
    engine::GameObject* board = engine::Engine::Current().Find("HexGridManager");
    return board != nullptr ? board->GetComponent<HexGridManager>() : nullptr;
}

void HexGridManager::Awake() {
    if (GameObject* canvas = engine().Find("Canvas")) {
        scoreManager = canvas->GetComponent<ScoreManager>();
        comboManager = canvas->GetComponent<ComboMananger>();
    }
    // The profile and the shape mask go into game_ before it is copied to stored_, so the stored
    // game is loaded on top of them. storedValid_ alone tells whether stored_ may be resumed.
    GameSave::LoadProfile(game_);
    KnowShapes();
    // The game stored when the scene was made: what a resume brings back, whatever is written
    // before it.
    stored_ = game_;
    storedValid_ = GameSave::LoadGameInProgress(stored_);
    // The callback holds this board's address, so the handle is kept for OnDestroy to end the
    // watch before the board goes.
    videoWatch_ = AdManager::WatchRewardReady([this] { RefreshPowerUps(); });
}

void HexGridManager::OnDestroy() { AdManager::StopWatching(videoWatch_); }

// Only shapes with a piece of their own are dealt: a template is known by its name.
void HexGridManager::KnowShapes() {
    game_.shapes = 0;
    for (const engine::Template& t : hexGroupTemplates) {
        for (int s = 0; s < model::kShapes; ++s) {
            // One bit for each shape that has a template: the shape with value 2 sets 1 << 2,
            // which is 4. Templates sharing a name set the same bit, and an unknown name sets
            // none.
            if (t.name == model::ShapeName(static_cast<model::Shape>(s))) game_.shapes |= static_cast<std::uint8_t>(1 << s);
        }
    }
}

// A scene starts on a new game, unless a restore has already brought the stored one back. It is
// not stored until it is played: at home the stored game is the one to keep.
void HexGridManager::Start() {
    // A waiting piece here means RestoreHexGrid has already run, and a new game would overwrite
    // what it brought back.
    if (!nextHexGroup) {
        NewGame();
        Spawn(nullptr);
    } else {
        RefreshAvailableHexNumbers();
    }
}

void HexGridManager::OnScreenResized() {
    const GameObject* spot = rotator.get();
    if (spot == nullptr) return;
    const engine::Vector3 at = spot->transform().position();
    // Moves the templates only. A piece already made keeps its place.
    for (engine::Template& t : hexGroupTemplates) t.position = at;
}

void HexGridManager::NewGame() {
    // Two draws of the run's generator make the game's seed, so a run's seed repeats its games.
    const auto high = static_cast<std::uint64_t>(engine::Random::Range(0, INT_MAX));
    // Drawn in its own statement so that the order of the two draws is fixed; inside one
    // expression it could vary and the same run seed could give another game.
    const auto low = static_cast<std::uint64_t>(engine::Random::Range(0, INT_MAX));
    // Each draw fits in 31 bits, so the shifted high part and the low part never overlap and the
    // seed keeps both whole.
    model::NewGame(game_, (high << 31) ^ low);
    nextCoinScore = game_.nextCoinScore;
}

void HexGridManager::Commit() { GameSave::Commit(game_, inPlay_); }

void HexGridManager::InPlay(bool fresh) {
    inPlay_ = true;
    // A resumed game leaves the start state and the move list as they are, since its earlier moves
    // are not known here.
    if (!fresh) return;
    // Must be taken before the first move of the game, because the recorded moves are counted from
    // this state.
    start_ = game_;
    moves_.clear();
    movesKept_ = true;
}

void HexGridManager::RecordMove(const model::Move& move) {
    // Nothing is recorded until InPlay has begun a fresh game, and the list holds at most
    // kMaxMoves.
    if (movesKept_ && moves_.size() < model::kMaxMoves) moves_.push_back(move);
}

// ---- geometry and queries -------------------------------------------------------------------

Vector2 HexGridManager::GetPosition(const HexGridPos& hgp) {
    // Rows count half a tile's height, so column 2, row 3 lies at x = 2 * 0.64173 = 1.28346 and y
    // = 3 * 0.3705 = 1.1115.
    return {static_cast<float>(hgp.x) * xStep, static_cast<float>(hgp.y) * yStepHalf};
}

HexGridPos HexGridManager::GetHexGridPosition(Vector3 v) {
    // The inverse of GetPosition, to the nearest column and half-row: (1.3, 1.1) gives 2.03 and
    // 2.97, so column 2, row 3. Each axis is rounded alone and nothing is clamped, so the result
    // may lie off the board or name a position where no cell exists.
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
    // An empty cell is infinitely far from everything, which makes IsAdjacent false for it.
    if (ha == nullptr || hb == nullptr) return INFINITY;
    // Measured between the tiles as they stand on screen, even in mid-slide. At rest, neighbours
    // in one column are 0.741 apart and those in the next column sqrt(0.64173² + 0.3705²), also
    // about 0.741, both within the 0.841 limit; two columns apart is already 1.283.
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
                // Connectors are looked up by the tile's instance ID, so they are removed while
                // the tile can still be asked for it.
                connections->RemoveConnection(hex->gameObject()->GetInstanceID());
            }
            engine().Destroy(hex->gameObject());
            // Only the screen's grid is emptied; game_.board keeps its numbers, which is what lets
            // RestoreHexGrid rebuild from them.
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
    // The tiles hang under the piece's first child, not under the piece itself.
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
            // Written from the tiles on screen, row 0 first: commas between columns, semicolons
            // between rows, 0 for an empty cell. A row holding a single 4 in column 1 reads
            // 0,4,0,0,0,0,0.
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
    // Covers the time from launch to the next deal, a running pass or blast, and a power-up still
    // playing out.
    if (spawnable || IsResolving() || powerUpMoves_ > 0) return true;
    GameObject* piece = nextHexGroup.get();
    auto* group = piece != nullptr ? piece->GetComponent<HexGroup>() : nullptr;
    if (group == nullptr) return false;
    // With the board idle, the piece itself can still be busy: switched off, or on its way to a
    // target or upwards.
    return !group->enabled() || group->Action() == HexGroup::Actions::ToTarget ||
           group->Action() == HexGroup::Actions::Up;
}

void HexGridManager::StoreHexGrid() { Commit(); }

void HexGridManager::Spawnable(bool value) { spawnable = value; }

void HexGridManager::BeginPowerUpMove() { ++powerUpMoves_; }

void HexGridManager::EndPowerUpMove() {
    // Stops at zero, so an end without a begin cannot cancel out a later power-up.
    if (powerUpMoves_ > 0) --powerUpMoves_;
}

// The saved texts as the save reads them.
bool HexGridManager::ParseHexGridText(const std::string& text, std::array<std::array<int, row>, column>& cells) {
    model::Board board;
    // Parsed into a local board first, so the caller's cells stay untouched when the text is
    // refused.
    if (!model::ParseBoardText(text, board)) return false;
    for (int x = 0; x < column; ++x) {
        for (int y = 0; y < row; ++y) cells[static_cast<size_t>(x)][static_cast<size_t>(y)] = board.At(x, y);
    }
    return true;
}

bool HexGridManager::ParseHexGroupText(const std::string& text, std::vector<int>& numbers) {
    model::Piece piece;
    if (!model::ParsePieceText(text, piece)) return false;
    // A piece has room for more numbers than its shape may use; only the first Size() belong to
    // it.
    numbers.assign(piece.numbers.begin(), piece.numbers.begin() + piece.Size());
    return true;
}

bool HexGridManager::RestoreHexGrid() {
    // Checked before anything is altered, so a refusal leaves the current game and its tiles in
    // place.
    if (hexGroupTemplates.size() < 2 || !storedValid_) return false;
    game_ = stored_;
    KnowShapes();
    // Marks the game as played without starting a new move list; Commit passes this mark on to the
    // save.
    InPlay(false);
    DeleteAllHex();
    for (int y = 0; y < row; ++y) {
        for (int x = 0; x < column; ++x) {
            const int n = game_.board.At(x, y);
            if (n == 0) continue;
            GameObject* tile = engine().Instantiate(hexagonTemplate, transform());
            Vector2 p = GetPosition(HexGridPos(x, y));
            tile->transform().SetPosition(Vector3(p.x, p.y, 0.0f));
            Hex* hex = tile->GetComponent<Hex>();
            hex->HexNumber(n);
            hexGrid[static_cast<size_t>(x)][static_cast<size_t>(y)] = hex;
        }
    }
    // The old piece goes before Spawn replaces the reference, which would otherwise leave it on
    // screen with nothing pointing to it.
    if (GameObject* old = nextHexGroup.get()) engine().Destroy(old);
    Spawn(MakePiece(game_.piece));
    // Connectors are made only now, when every restored tile is in hexGrid with its number set.
    if (ConnectionManager* connections = connectionManager.get()) connections->MakeConnections();
    if (scoreManager != nullptr) scoreManager->Show(game_.score);
    ShowAtRest();
    return true;
}

// ---- spawning -------------------------------------------------------------------------------

void HexGridManager::Spawn(GameObject* piece) {
    spawnable = false;
    if (piece == nullptr) {
        KnowShapes();
        model::Deal(game_);
        // Stored before anything is built on screen, so leaving at this moment does not win a
        // different piece.
        Commit();
        SyncNumbers();
        // Calls Spawn again with the finished piece, which takes the path below and deals nothing
        // more.
        SpawnModelPiece();
        return;
    }
    nextHexGroup = piece;
    piece->transform().SetParent(transform());
    if (ConnectionManager* connections = connectionManager.get()) connections->MakeNextHexGroupConnection(piece);
    RefreshPowerUps();
}

GameObject* HexGridManager::MakePiece(const model::Piece& piece) {
    const engine::Template* shape = nullptr;
    for (const engine::Template& t : hexGroupTemplates) {
        // If several templates share the shape's name, the last one is used.
        if (t.name == model::ShapeName(piece.shape)) shape = &t;
    }
    if (shape == nullptr) return nullptr;
    GameObject* made = engine().Instantiate(*shape);
    made->transform().SetParent(transform());
    GameObject* container = made->childCount() > 0 ? made->child(0) : nullptr;
    // Numbers go to the container's children in order, stopping at whichever runs out first, tiles
    // or numbers.
    for (int i = 0; container != nullptr && i < container->childCount() && i < piece.Size(); ++i) {
        if (Hex* hex = container->child(i)->GetComponent<Hex>()) hex->HexNumber(piece.numbers[static_cast<size_t>(i)]);
    }
    return made;
}

void HexGridManager::SpawnModelPiece() {
    SyncNumbers();
    // A deal that finds no place for a piece is read here from the rules' state; the screen is not
    // asked.
    if (game_.lost || !game_.hasPiece) {
        // The game is lost: the game flow shows it, and the stored game says so.
        RefreshPowerUps();
        if (GameManager::Instance != nullptr) GameManager::Instance->GameOver();
        return;
    }
    GameObject* made = MakePiece(game_.piece);
    if (made == nullptr) return;
    Spawn(made);
    // Placed after Spawn has set the parent, and on the rotate control's current spot instead of
    // the template's stored one.
    if (GameObject* spot = rotator.get()) made->transform().SetPosition(spot->transform().position());
}

GameObject* HexGridManager::SpawnGiven(model::Shape shape) {
    model::DealGiven(game_, shape);
    // The given piece replaces the rules' waiting piece, so it is stored like a dealt one before
    // it is shown.
    Commit();
    GameObject* made = MakePiece(game_.piece);
    if (made != nullptr) Spawn(made);
    return made;
}

// The numbers new tiles may take, as the rules keep them, for what is shown and asked here.
void HexGridManager::SyncNumbers() {
    availableHexNumbers.clear();
    for (int i = 0; i < game_.available.size; ++i) availableHexNumbers.push_back(game_.available.At(i));
}

void HexGridManager::ShowAtRest() {
    // Brings back in line what the display counted up on its own while the cascade played, such as
    // the threshold PayCoin moves.
    nextCoinScore = game_.nextCoinScore;
    SyncNumbers();
    if (scoreManager != nullptr) scoreManager->Show(game_.score);
    if (CoinManager* coins = coinManager.get()) coins->Refresh();
}

void HexGridManager::RefreshPowerUps() {
    if (TrashController* trash = trashController.get()) trash->Refresh();
    if (HammerController* hammer = hammerController.get()) hammer->Refresh();
    if (UndoController* undo = undoController.get()) undo->Refresh();
    if (SurpriseBoxController* box = surpriseBoxController.get()) {
        // Without a score display the box is refreshed as for a score of 0.
        box->Refresh(scoreManager != nullptr ? scoreManager->Score() : 0);
    }
}

void HexGridManager::RefreshAvailableHexNumbers() {
    // The rules work out the list and SyncNumbers copies it, so numbers added to the copy alone
    // are lost here.
    model::RefreshAvailable(game_);
    SyncNumbers();
}

// Only plain numbers are dealt: a bomb left at rest (or a merged 9 between two rebuilds) must
// never put a bomb into a piece, whoever makes the piece.
void HexGridManager::AddAvailableHexNumber(int number) {
    if (number < 1 || number > 9) return;
    if (std::find(availableHexNumbers.begin(), availableHexNumbers.end(), number) == availableHexNumbers.end()) {
        // Changes only the list on this side, not game_.available; the next SyncNumbers replaces
        // it.
        availableHexNumbers.push_back(number);
    }
}

std::vector<const engine::Template*> HexGridManager::GetAvialableHexGroups() const {
    std::vector<const engine::Template*> fitting;
    for (const engine::Template& t : hexGroupTemplates) {
        // The pointers lead into hexGroupTemplates and hold only while that vector is not resized.
        if (GetAvialableSpacePosition(t)) fitting.push_back(&t);
    }
    return fitting;
}

std::optional<HexGridManager::PatternAndColumn> HexGridManager::GetAvialableSpacePosition(
    const engine::Template& piece) const {
    for (int s = 0; s < model::kShapes; ++s) {
        const auto shape = static_cast<model::Shape>(s);
        if (piece.name != model::ShapeName(shape)) continue;
        int anchor = 0;
        int pattern = 0;
        // On success the rules fill in the anchor's column and the index of the footprint that
        // fits, which picks the cells copied below.
        if (!model::FitsSomewhere(game_.board, shape, &anchor, &pattern)) return std::nullopt;
        PatternAndColumn fit;
        fit.column = anchor;
        for (const model::Cell& c : model::FitPatterns(shape)[static_cast<size_t>(pattern)]) fit.pattern.emplace_back(c.x, c.y);
        return fit;
    }
    return std::nullopt;  // a template of no known shape never fits
}

std::vector<std::vector<HexGridPos>>& HexGridManager::GetPatterns(const engine::Template& piece,
                                                                  std::vector<std::vector<HexGridPos>>& patterns) {
    // A template is known by its name; one that names no shape never fits.
    for (int s = 0; s <= static_cast<int>(model::Shape::Five); ++s) {
        const auto shape = static_cast<model::Shape>(s);
        if (piece.name != model::ShapeName(shape)) continue;
        for (const std::vector<model::Cell>& footprint : model::FitPatterns(shape)) {
            // Footprints are added after whatever the caller's list already holds, and the same
            // list is returned.
            std::vector<HexGridPos>& out = patterns.emplace_back();
            for (const model::Cell& c : footprint) out.emplace_back(c.x, c.y);
        }
    }
    return patterns;
}

}  // namespace tazzle
