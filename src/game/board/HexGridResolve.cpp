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
    explicit Busy(int& counter) : n(counter) { ++n; }
    ~Busy() { --n; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    int& n;
};

}  // namespace

void HexGridManager::AddScore(int points) {
    if (scoreManager != nullptr) scoreManager->Score(scoreManager->Score() + points);
}

Vector2 HexGridManager::TilePosition(const HexGridPos& p) const {
    Hex* hex = GetHex(p.x, p.y);
    return hex != nullptr ? hex->transform()->position().xy() : GetPosition(p);
}

// ---- landing and settling -------------------------------------------------------------------

void HexGridManager::UpdateBackHexGrid(const Grid& grid, GameObject* piece) {
    if (UndoController* undo = undoController.get()) undo->UpdateHexGrid(grid, piece);
}

bool HexGridManager::DecreaseRow() {
    model::Game game = ModelOfBoard();
    model::Steps steps;
    if (!model::Settle(game, &steps)) return false;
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

// The board as the rules see it: the numbers in the cells, the score, the coin threshold and
// the merges counted towards a combo.
model::Game HexGridManager::ModelOfBoard() const {
    model::Game game;
    for (int x = 0; x < column; ++x) {
        for (int y = 0; y < row; ++y) {
            if (Hex* hex = GetHex(x, y)) game.board.Set(x, y, std::clamp(hex->HexNumber(), 1, model::kBomb));
        }
    }
    game.score = scoreManager != nullptr ? scoreManager->Score() : 0;
    game.nextCoinScore = nextCoinScore;
    if (comboManager != nullptr) {
        game.comboMerges = comboManager->mergeCount;
        game.comboNumber = comboManager->ComboNumber();
    }
    for (int n : availableHexNumbers) game.available.Add(n);
    return game;
}

// ---- merging --------------------------------------------------------------------------------

void HexGridManager::StartDeleteHexs() {
    if (ConnectionManager* connections = connectionManager.get()) connections->MakeConnections();
    StartSequence(DeleteHexs());
}

void HexGridManager::GetSameColorHexPos(int hexNumber, HexGridPos p, std::vector<HexGridPos>& list) {
    if (!InsideHexGrid(p)) return;
    Hex* hex = GetHex(p.x, p.y);
    if (hex == nullptr || hex->isChecked) return;
    hex->isChecked = true;
    if (hex->HexNumber() != hexNumber) return;
    auto at = list.begin();
    while (at != list.end() && !(at->y < p.y || (at->y == p.y && at->x > p.x))) ++at;
    list.insert(at, HexGridPos(p.x, p.y));
    static constexpr int kNeighbours[6][2] = {{0, -2}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, 2}};
    for (const auto& d : kNeighbours) GetSameColorHexPos(hexNumber, HexGridPos(p.x + d[0], p.y + d[1]), list);
}

void HexGridManager::ResetFlag(std::vector<HexGridPos>& list) {
    for (HexGridPos& p : list) {
        p.flag = 0;
        p.distance = 0;
    }
}

// Depth-first labels from the root: every tile gets one more than the tile that reached it
// first. The merge order depends on this exact walk, not on shortest distances.
void HexGridManager::SetDistances(size_t p, std::vector<HexGridPos>& list) {
    if (list[p].flag == 2) return;
    if (list[p].flag == 1) list[p].flag = 2;
    std::vector<size_t> found;
    for (size_t q = 0; q < list.size(); ++q) {
        if (list[q].flag < 1 && GetDistance(list[p], list[q]) <= adjacentDistance) {
            list[q].distance = list[p].distance + 1;
            list[q].flag = 1;
            found.push_back(q);
        }
    }
    for (size_t q : found) SetDistances(q, list);
}

std::vector<HexGridPos> HexGridManager::Quicksort(std::vector<HexGridPos> list) {
    if (list.size() <= 1) return list;
    size_t middle = list.size() / 2;
    HexGridPos pivot = list[middle];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(middle));
    std::vector<HexGridPos> left;
    std::vector<HexGridPos> right;
    for (const HexGridPos& p : list) (p.distance < pivot.distance ? left : right).push_back(p);
    std::vector<HexGridPos> sorted = Quicksort(std::move(left));
    sorted.push_back(pivot);
    for (const HexGridPos& p : Quicksort(std::move(right))) sorted.push_back(p);
    return sorted;
}

// The tiles slide into the holes; the connectors follow once they are there.
Sequence HexGridManager::AfterSettle() {
    co_await Seconds(0.05);
    if (ConnectionManager* connections = connectionManager.get()) connections->MakeConnections();
    co_await Seconds(0.25);
}

void HexGridManager::PayCoin(Vector2 pos) {
    if (nextCoinScore <= INT_MAX - NextCoinScoreStep) nextCoinScore += NextCoinScoreStep;
    StartSequence(CallEarnHex(pos, 1));
}

// What the rules decided for the whole cascade, played out one pass at a time with the board's
// own timings: a merge, the settle after it, a bomb and the wait for its blast.
Sequence HexGridManager::DeleteHexs() {
    Busy busy(resolving_);
    model::Game game = ModelOfBoard();
    model::Steps steps;
    model::Resolve(game, false, &steps);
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
            StartSequence(CallEarnHex(at, step.comboNumber));
            AddScore(ComboMananger::ComboScore);
            if (step.comboCoin) PayCoin(at);
        }
        co_await Seconds(0.1);
        if (connections != nullptr) connections->MakeConnections();
        co_await Seconds(0.2);
        ResetHexCheck();
    }

    // At rest: a launched piece is followed by the next; a strike's cascade just ends.
    if (spawnable) {
        if (comboManager != nullptr) comboManager->Reset();
        Spawn(nullptr);
    }
}

// ---- bombs and the revive sweep -------------------------------------------------------------

std::optional<HexGridPos> HexGridManager::GetBoomPos() const {
    for (int y = row - 1; y >= 1; --y) {
        for (int x = 0; x < column; ++x) {
            if (Hex* hex = GetHex(x, y); hex != nullptr && hex->HexNumber() > 9) return HexGridPos(x, y);
        }
    }
    return std::nullopt;
}

Sequence HexGridManager::BoomAndDelete(HexGridPos hexGridPos, int boomRowNumber, bool isScoreAble) {
    Busy busy(resolving_);
    model::Game game = ModelOfBoard();
    model::Steps steps;
    model::Explode(game, {hexGridPos.x, hexGridPos.y}, boomRowNumber, isScoreAble, &steps);
    StartSequence(Boom(steps.front()));
    co_await Seconds(1.5);
    StartSequence(DeleteHexs());
}

void HexGridManager::BlastCell(int x, int y) {
    GameObject* blast = engine().Instantiate(hex9Bomb, transform());
    Vector2 p = GetPosition(HexGridPos(x, y));
    blast->transform().SetPosition(Vector3(p.x, p.y, 0.0f));
    blast->transform().localScale = Vector3::zero();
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

void HexGridManager::Revive() {
    StartSequence(BoomAndDelete(HexGridPos(2, 2), 6, false));
    Spawnable(true);
}

// ---- coins ----------------------------------------------------------------------------------

void HexGridManager::CheckNextCoinScore(Vector2 pos) {
    const int score = scoreManager != nullptr ? scoreManager->Score() : 0;
    if (score >= nextCoinScore) PayCoin(pos);
}

Sequence HexGridManager::CallEarnHex(Vector2 pos, int coinCount) {
    for (int i = 0; i < coinCount; ++i) {
        if (CoinManager* coins = coinManager.get()) coins->EarnHex(pos);
        co_await Seconds(0.05);
    }
}

}  // namespace tazzle
