// What happens on the board after a landing: holes close, groups of equal tiles merge one at a
// time, merged 9s become bombs that blast a band across the board, and coins are paid; then
// the next piece is dealt.
#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/Camera.h"
#include "game/board/HexGridManager.h"
#include "game/pieces/ConnectionManager.h"
#include "game/pieces/Hex.h"
#include "game/pieces/HexBomb.h"
#include "game/game/GameManager.h"
#include "game/pieces/HexGroup.h"
#include "game/powerups/UndoController.h"
#include "game/scoring/CoinManager.h"
#include "game/scoring/ComboMananger.h"
#include "game/scoring/ScoreManager.h"

namespace tazzle {

using engine::GameObject;
using engine::Sequence;
using engine::Seconds;
using engine::Vector2;
using engine::Vector3;

namespace {

// Counts a running pass, explosion or sweep for as long as its frame lives, killed or not.
struct Busy {
    // A count and not a flag, because the holders overlap: BoomAndDelete and the Boom it starts
    // are both counted. A copy would count down twice for one count up, hence the deleted copies.
    explicit Busy(int& counter) : n(counter) { ++n; }
    ~Busy() { --n; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    int& n;
};

}  // namespace

void HexGridManager::AddScore(int points) {
    if (scoreManager != nullptr) scoreManager->Show(scoreManager->Score() + points);
}

// Gives the place where the tile is drawn now, or the cell's centre if the tile has gone, so that
// an absorbed tile always has somewhere to move to.
Vector2 HexGridManager::TilePosition(const HexGridPos& p) const {
    Hex* hex = GetHex(p.x, p.y);
    return hex != nullptr ? hex->transform()->position().xy() : GetPosition(p);
}

// ---- landing and settling -------------------------------------------------------------------

bool HexGridManager::Launch(HexGroup& piece, Vector3 target) {
    // The turns asked of the piece (a release in the middle of a turn means the turn), the column
    // from where the first tile, the one the piece turns about, goes.
    std::vector<Hex*> tiles = piece.Tiles();
    if (static_cast<int>(tiles.size()) != game_.piece.Size() || !game_.hasPiece) return false;
    const model::Drop drop{piece.Turns(), engine::Mathf::RoundToInt(target.x / xStep)};
    std::array<model::Cell, 5> cells{};
    pending_.clear();
    if (!model::DropPiece(game_, drop, &pending_, &cells)) return false;
    RecordMove(model::Move::MakeDrop(drop.turns, drop.column));
    std::vector<HexGridPos> landing;
    for (size_t i = 0; i < tiles.size(); ++i) landing.emplace_back(cells[i].x, cells[i].y);
    piece.Landing(std::move(landing));
    WithholdCoinsOf(pending_);
    Spawnable(true);
    Commit();
    return true;
}

void HexGridManager::UpdateBackHexGrid(const Grid& grid, GameObject* piece) {
    if (UndoController* undo = undoController.get()) undo->UpdateHexGrid(grid, piece);
}

bool HexGridManager::DecreaseRow() {
    model::Steps steps;
    if (!model::Settle(game_, &steps)) return false;
    ShowRises(steps.front());
    return true;
}

// The settle the model decided, on screen: each tile takes its new cell at once and slides up
// into it in about 1/20 s; its connectors go until the board redraws them.
void HexGridManager::ShowRises(const model::Step& step) {
    for (const model::Step::Rise& rise : step.rises) {
        Hex* hex = GetHex(rise.from.x, rise.from.y);
        if (hex == nullptr) continue;
        const int gap = (rise.to.y - rise.from.y) / 2;
        hexGrid[static_cast<size_t>(rise.to.x)][static_cast<size_t>(rise.to.y)] = hex;
        hexGrid[static_cast<size_t>(rise.from.x)][static_cast<size_t>(rise.from.y)].reset();
        hex->StartToTargetPos(hex->transform()->position() + Vector3(0.0f, static_cast<float>(gap) * yStep, 0.0f));
        if (ConnectionManager* connections = connectionManager.get()) {
            connections->RemoveConnection(hex->gameObject()->GetInstanceID());
        }
    }
}

// ---- merging --------------------------------------------------------------------------------

void HexGridManager::StartDeleteHexs() {
    if (ConnectionManager* connections = connectionManager.get()) connections->MakeConnections();
    StartSequence(DeleteHexs());
}

namespace {

std::vector<model::Labelled> Labelled(const std::vector<HexGridPos>& list) {
    std::vector<model::Labelled> out;
    for (const HexGridPos& p : list) out.push_back({{p.x, p.y}, p.flag, p.distance});
    return out;
}

std::vector<HexGridPos> Positions(const std::vector<model::Labelled>& list) {
    std::vector<HexGridPos> out;
    for (const model::Labelled& l : list) {
        HexGridPos& p = out.emplace_back(l.cell.x, l.cell.y);
        p.flag = l.flag;
        p.distance = l.distance;
    }
    return out;
}

}  // namespace

// The merge's working steps, asked of the rules on the game's board.
void HexGridManager::GetSameColorHexPos(int hexNumber, HexGridPos p, std::vector<HexGridPos>& list) {
    for (const HexGridPos& q : Positions(model::SameNumberGroup(game_.board, hexNumber, {p.x, p.y}))) {
        list.push_back(q);
    }
}

void HexGridManager::ResetFlag(std::vector<HexGridPos>& list) {
    for (HexGridPos& p : list) {
        p.flag = 0;
        p.distance = 0;
    }
}

void HexGridManager::SetDistances(size_t p, std::vector<HexGridPos>& list) {
    std::vector<model::Labelled> labelled = Labelled(list);
    model::LabelGroup(labelled, p);
    list = Positions(labelled);
}

std::vector<HexGridPos> HexGridManager::Quicksort(std::vector<HexGridPos> list) {
    return Positions(model::SortByLabel(Labelled(list)));
}

// The tiles slide into the holes; the connectors follow once they are there.
Sequence HexGridManager::AfterSettle() {
    co_await Seconds(0.05);
    if (ConnectionManager* connections = connectionManager.get()) connections->MakeConnections();
    co_await Seconds(0.25);
}

// A coin the rules paid on the way, on screen: the threshold shown moves on, and it flies.
void HexGridManager::PayCoin(Vector2 pos) {
    if (nextCoinScore <= INT_MAX - NextCoinScoreStep) nextCoinScore += NextCoinScoreStep;
    StartSequence(ShowCoins(pos, 1));
}

// What the rules decided for the whole cascade, played out one pass at a time with the board's
// own timings: a merge, the settle after it, a bomb and the wait for its blast.
void HexGridManager::WithholdCoinsOf(const model::Steps& steps) {
    if (CoinManager* coins = coinManager.get()) coins->Withhold(model::CoinsPaid(steps));
}

void HexGridManager::PlaySteps(model::Steps steps) {
    WithholdCoinsOf(steps);
    pending_ = std::move(steps);
    StartDeleteHexs();
}

Sequence HexGridManager::DeleteHexs() {
    Busy busy(resolving_);
    // The steps of the move in progress; with none, what the board as it stands sets off.
    model::Steps steps = std::move(pending_);
    pending_.clear();
    if (steps.empty()) {
        model::Resolve(game_, spawnable, &steps);
        WithholdCoinsOf(steps);
        Commit();
    }
    ConnectionManager* connections = connectionManager.get();

    for (size_t s = 0; s < steps.size(); ++s) {
        const model::Step& step = steps[s];
        if (step.kind == model::Step::Kind::Settle) {
            ShowRises(step);
            co_await AfterSettle();
            continue;
        }
        if (step.kind == model::Step::Kind::Bomb) {
            StartSequence(Boom(step));
            co_await Seconds(1.5);
            continue;
        }
        if (step.kind == model::Step::Kind::Deal || step.kind == model::Step::Kind::Lost) {
            // At rest: the next piece the rules dealt, or the end of the game.
            if (comboManager != nullptr) comboManager->Reset();
            ShowAtRest();
            spawnable = false;
            SpawnModelPiece();
            co_return;
        }
        if (step.kind != model::Step::Kind::Merge) continue;

        // A merge: the group turns to its colours, then flies into its root, the furthest
        // tiles first, with a pause before each nearer ring.
        ++mergeCount;
        for (auto it = step.group.rbegin(); it != step.group.rend(); ++it) {
            if (Hex* hex = GetHex(it->x, it->y)) hex->EnableHexColor();
        }
        for (const model::Absorb& absorb : step.absorbs) {
            if (absorb.pauseBefore) co_await Seconds(0.13);
            Hex* absorbed = GetHex(absorb.from.x, absorb.from.y);
            AddScore(absorb.points);
            if (absorbed != nullptr) {
                if (absorb.coin) PayCoin(absorbed->transform()->position().xy());
                absorbed->StartDisappear2(Vector3(TilePosition(HexGridPos(absorb.into.x, absorb.into.y))));
                if (connections != nullptr) connections->RemoveConnection(absorbed->gameObject()->GetInstanceID());
            } else if (absorb.coin) {
                PayCoin(GetPosition(HexGridPos(absorb.from.x, absorb.from.y)));
            }
            hexGrid[static_cast<size_t>(absorb.from.x)][static_cast<size_t>(absorb.from.y)].reset();
        }
        const HexGridPos rootCell(step.root.x, step.root.y);
        AddScore(step.rootPoints);
        if (step.rootCoin) PayCoin(TilePosition(rootCell));
        co_await Seconds(0.16);
        Hex* root = GetHex(rootCell.x, rootCell.y);
        const Vector2 at = TilePosition(rootCell);
        if (root != nullptr) {
            root->IncreaseHexNumber();
            AddAvailableHexNumber(root->HexNumber());
        }
        // The combo's text and count are the combo manager's; whether it is one, the rules'.
        if (comboManager != nullptr) comboManager->MakeCombo(Vector3(at));
        if (step.combo) {
            StartSequence(ShowCoins(at, step.comboNumber));
            AddScore(ComboMananger::ComboScore);
            if (step.comboCoin) PayCoin(at);
        }
        co_await Seconds(0.1);
        if (connections != nullptr) connections->MakeConnections();
        co_await Seconds(0.2);
        ResetHexCheck();
    }

    // At rest with no piece owed: a strike's cascade just ends.
    ShowAtRest();
}

// ---- bombs and the revive sweep -------------------------------------------------------------

std::optional<HexGridPos> HexGridManager::GetBoomPos() const {
    // With several bombs, the highest goes first and the leftmost within a row; the others wait
    // for a later pass.
    for (int y = row - 1; y >= 1; --y) {
        for (int x = 0; x < column; ++x) {
            if (Hex* hex = GetHex(x, y); hex != nullptr && hex->HexNumber() > 9) return HexGridPos(x, y);
        }
    }
    return std::nullopt;
}

Sequence HexGridManager::BoomAndDelete(HexGridPos hexGridPos, int boomRowNumber, bool isScoreAble) {
    Busy busy(resolving_);
    model::Steps steps;
    model::Explode(game_, {hexGridPos.x, hexGridPos.y}, boomRowNumber, isScoreAble, &steps);
    WithholdCoinsOf(steps);
    Commit();
    StartSequence(Boom(steps.front()));
    co_await Seconds(1.5);
    StartSequence(DeleteHexs());
}

void HexGridManager::BlastCell(int x, int y) {
    GameObject* blast = engine().Instantiate(hex9Bomb, transform());
    Vector2 p = GetPosition(HexGridPos(x, y));
    blast->transform().SetPosition(Vector3(p.x, p.y, 0.0f));
    blast->transform().localScale = Vector3::zero();
    // An empty cell gets a blast as well, with no tile handed to it.
    if (auto* bomb = blast->GetComponent<HexBomb>()) bomb->StartBoom(GetHex(x, y));
}

// The band the rules cleared, blasted on screen outward from the centre's column, a row every
// 0.02 s and a pair of columns every 0.05 s more; the points and the coin come at its end.
Sequence HexGridManager::Boom(model::Step step) {
    Busy busy(resolving_);
    const HexGridPos start(step.centre.x, step.centre.y);
    if (Hex* bombTile = GetHex(start.x, start.y)) {
        if (HexBomb* visual = bombTile->gameObject()->GetComponentInChildren<HexBomb>()) visual->StartBoom(nullptr);
        hexGrid[static_cast<size_t>(start.x)][static_cast<size_t>(start.y)].reset();
        co_await Seconds(0.02);
    }
    int leftC = start.x;
    int rightC = start.x + 1;
    int startR = start.y - step.rowNumber / 2;
    int endR = start.y + step.rowNumber / 2;
    if (start.y == 15) {
        startR = 13;
        endR = 15;
    }
    while (leftC >= 0 || rightC <= column - 1) {
        for (int r = startR; r <= endR; ++r) {
            if (!start.Equals(leftC, r) && IsHexGridPosCorrect(leftC, r)) BlastCell(leftC, r);
            if (IsHexGridPosCorrect(rightC, r)) BlastCell(rightC, r);
            co_await Seconds(0.02);
        }
        --leftC;
        ++rightC;
        co_await Seconds(0.05);
    }
    AddScore(step.points);
    if (step.coin) PayCoin(GetPosition(start));
}

// The lowest rows swept away, the board settled and the next piece dealt, all decided now and
// stored; the sweep and what follows it play out as a cascade does.
void HexGridManager::Revive() {
    model::Steps steps;
    model::Revive(game_, &steps);
    RecordMove(model::Move::MakeRevive());
    Commit();
    Spawnable(true);
    PlaySteps(std::move(steps));
}

// ---- coins ----------------------------------------------------------------------------------

void HexGridManager::CheckNextCoinScore(Vector2 pos) {
    if (!model::CheckNextCoinScore(game_)) return;
    Commit();
    if (CoinManager* coins = coinManager.get()) coins->Withhold(1);
    PayCoin(pos);
}

Sequence HexGridManager::CallEarnHex(Vector2 pos, int coinCount) {
    for (int i = 0; i < coinCount; ++i) {
        if (CoinManager* coins = coinManager.get()) coins->EarnHex(pos);
        co_await Seconds(0.05);
    }
}

Sequence HexGridManager::ShowCoins(Vector2 pos, int coinCount) {
    for (int i = 0; i < coinCount; ++i) {
        if (CoinManager* coins = coinManager.get()) coins->ShowEarned(pos);
        co_await Seconds(0.05);
    }
}

}  // namespace tazzle
