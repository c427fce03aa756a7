// What happens on the board after a landing: holes close, groups of equal tiles merge one at a
// time, merged 9s become bombs that blast a band across the board, and coins are paid; then
// the next piece is dealt.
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
    if (scoreManager != nullptr) scoreManager->Score(scoreManager->Score() + points);
}

// Gives the place where the tile is drawn now, or the cell's centre if the tile has gone, so that
// an absorbed tile always has somewhere to move to.
Vector2 HexGridManager::TilePosition(const HexGridPos& p) const {
    Hex* hex = GetHex(p.x, p.y);
    return hex != nullptr ? hex->transform()->position().xy() : GetPosition(p);
}

// ---- landing and settling -------------------------------------------------------------------

void HexGridManager::UpdateBackHexGrid(const Grid& grid, GameObject* piece) {
    if (UndoController* undo = undoController.get()) undo->UpdateHexGrid(grid, piece);
}

// Closes holes upwards. Each column is walked from its top cell, counting the empty ones, and a
// tile rises by as many cells as were counted above it: with row 13 empty, tiles at 11 and 9 go to
// 13 and 11. Going from the top down ensures that the target cell is already free.
bool HexGridManager::DecreaseRow() {
    bool moved = false;
    for (int x = column - 1; x >= 0; --x) {
        int gap = 0;
        for (int y = GetStartRowByColumn(x); y >= 0; y -= 2) {
            Hex* hex = GetHex(x, y);
            if (hex == nullptr) {
                ++gap;
                continue;
            }
            if (gap == 0) continue;
            hexGrid[static_cast<size_t>(x)][static_cast<size_t>(y + 2 * gap)] = hex;
            hexGrid[static_cast<size_t>(x)][static_cast<size_t>(y)].reset();
            // The grid changes at once and the picture follows. The target is reckoned from where
            // the tile stands now, so a slide should be over before the next one starts;
            // DeleteHexs waits in AfterSettle for that.
            hex->StartToTargetPos(hex->transform()->position() + Vector3(0.0f, static_cast<float>(gap) * yStep, 0.0f));
            if (ConnectionManager* connections = connectionManager.get()) {
                connections->RemoveConnection(hex->gameObject()->GetInstanceID());
            }
            moved = true;
        }
    }
    return moved;
}

// ---- merging --------------------------------------------------------------------------------

void HexGridManager::StartDeleteHexs() {
    if (ConnectionManager* connections = connectionManager.get()) connections->MakeConnections();
    StartSequence(DeleteHexs());
}

// Flood fill over equal neighbours, collecting them with the highest row first and, within a row,
// the leftmost first. The first entry is therefore the root that the group merges into.
void HexGridManager::GetSameColorHexPos(int hexNumber, HexGridPos p, std::vector<HexGridPos>& list) {
    if (!InsideHexGrid(p)) return;
    Hex* hex = GetHex(p.x, p.y);
    if (hex == nullptr || hex->isChecked) return;
    // Marked before the numbers are compared, so that the recursion ends. Tiles with another
    // number are marked too, and ResetHexCheck must run before a search starts elsewhere.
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
    // The root comes in with flag 0 and so finds itself first: it takes label 1, and its
    // neighbours then take 2. A line of three below the root ends up as 1, 2, 3.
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
    // Done after the loop, so that all tiles touching this one have its label plus one before the
    // walk goes deeper.
    for (size_t q : found) SetDistances(q, list);
}

// Sorts by label, but ties do not keep their order: the middle entry goes ahead of its equals, so
// two tiles with the same label swap places. The merge below follows this order, and another sort
// could change which tile goes where.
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

Sequence HexGridManager::DeleteHexs() {
    Busy busy(resolving_);
    ConnectionManager* connections = connectionManager.get();

    // 1. The first group of three or more, scanning rows from the bottom, columns from the left.
    std::vector<HexGridPos> group;
    for (int y = 0; y < row && group.empty(); ++y) {
        for (int x = GetStartColumnByRow(y); x < column; x += 2) {
            Hex* hex = GetHex(x, y);
            if (hex == nullptr) continue;
            std::vector<HexGridPos> found;
            GetSameColorHexPos(hex->HexNumber(), HexGridPos(x, y), found);
            if (static_cast<int>(found.size()) >= destroyCount) {
                group = std::move(found);
                break;
            }
            // Without this, tiles marked as unequal neighbours would be passed over when their own
            // turn as a starting point comes.
            ResetHexCheck();
        }
    }

    if (!group.empty()) {
        // 2. Merge it into its root, the highest tile, from the furthest tiles inwards.
        ++mergeCount;
        ResetFlag(group);
        SetDistances(0, group);
        group = Quicksort(std::move(group));
        for (auto it = group.rbegin(); it != group.rend(); ++it) {
            if (Hex* hex = GetHex(it->x, it->y)) hex->EnableHexColor();
        }
        int dist = group.back().distance;
        // The list has at least three entries, so the unsigned index starts at 2 or more and stops
        // before the root at 0. Tiles with the same label leave together, and a pause comes
        // between labels: with 1, 2, 2, 3 the 3 goes first, then both 2s.
        for (size_t i = group.size() - 1; i >= 1; --i) {
            const HexGridPos* toMergePos = &group[i];
            if (toMergePos->distance != dist) {
                dist = toMergePos->distance;
                co_await Seconds(0.13);
            }
            // Picks the touching tile with the smallest label: one labelled 4 that touches a 3 and
            // a 2 moves to the 2. Candidates come earlier in the list, so they have not been
            // absorbed yet.
            for (size_t k = i; k-- > 0;) {
                if (GetDistance(group[k], group[i]) <= adjacentDistance && group[k].distance < toMergePos->distance) {
                    toMergePos = &group[k];
                }
            }
            Hex* absorbed = GetHex(group[i].x, group[i].y);
            if (absorbed != nullptr) {
                // Each tile pays its own number, and the root pays its old one before it rises, so
                // three 4s bring 12 points.
                AddScore(absorbed->HexNumber());
                CheckNextCoinScore(absorbed->transform()->position().xy());
                absorbed->StartDisappear2(Vector3(TilePosition(*toMergePos)));
                if (connections != nullptr) connections->RemoveConnection(absorbed->gameObject()->GetInstanceID());
            }
            // Cleared last, because the distance test and the lookup above still need the tile in
            // its cell.
            hexGrid[static_cast<size_t>(group[i].x)][static_cast<size_t>(group[i].y)].reset();
        }
        const HexGridPos rootCell = group[0];
        Hex* root = GetHex(rootCell.x, rootCell.y);
        if (root != nullptr) {
            AddScore(root->HexNumber());
            CheckNextCoinScore(root->transform()->position().xy());
        }
        co_await Seconds(0.16);
        // Looked up again because the board may have changed during the wait, and the earlier
        // pointer could be stale.
        root = GetHex(rootCell.x, rootCell.y);
        if (root != nullptr) {
            root->IncreaseHexNumber();
            AddAvailableHexNumber(root->HexNumber());
            Vector2 at = root->transform()->position().xy();
            if (comboManager != nullptr && comboManager->MakeCombo(Vector3(at))) {
                // The coins run in a sequence of their own, so the merge does not wait for them.
                StartSequence(CallEarnHex(at, comboManager->ComboNumber()));
                AddScore(ComboMananger::ComboScore);
                CheckNextCoinScore(at);
            }
        }
        co_await Seconds(0.1);
        if (connections != nullptr) connections->MakeConnections();
        co_await Seconds(0.2);
        ResetHexCheck();
        if (DecreaseRow()) co_await AfterSettle();
        StartSequence(DeleteHexs());
        co_return;
    }

    // 3. Nothing to merge: close the holes, else explode a bomb, else deal the next piece.
    if (DecreaseRow()) {
        co_await AfterSettle();
        // Tiles that moved have new neighbours, so groups are sought again before any bomb goes
        // off.
        StartSequence(DeleteHexs());
        co_return;
    }
    if (std::optional<HexGridPos> bomb = GetBoomPos()) {
        StartSequence(BoomAndDelete(*bomb, 3, true));
        co_return;
    }
    // Set by a launch or a revive. A pass started otherwise leaves the waiting piece as it is. The
    // combo ends here, after the whole cascade, not after a single merge.
    if (spawnable) {
        if (comboManager != nullptr) comboManager->Reset();
        Spawn(nullptr);
    }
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
    StartSequence(Boom(hexGridPos, boomRowNumber, isScoreAble));
    // Must outlast Boom, or merging would start under the blast. A bomb in column 6 takes seven
    // rounds of 3 × 0.02 + 0.05 seconds, about 0.8 in all. The count held here also bridges the
    // time between the end of the blast and the next pass.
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

Sequence HexGridManager::Boom(HexGridPos start, int rowNumber, bool isScoreAble) {
    Busy busy(resolving_);
    if (Hex* bombTile = GetHex(start.x, start.y)) {
        if (HexBomb* visual = bombTile->gameObject()->GetComponentInChildren<HexBomb>()) visual->StartBoom(nullptr);
        hexGrid[static_cast<size_t>(start.x)][static_cast<size_t>(start.y)].reset();
        co_await Seconds(0.02);
    }
    int leftC = start.x;
    int rightC = start.x + 1;
    // Integer division: a bomb at row 8 with three rows covers 7 to 9.
    int startR = start.y - rowNumber / 2;
    int endR = start.y + rowNumber / 2;
    // At the top row the band is shifted down to keep its three rows on the board.
    if (start.y == 15) {
        startR = 13;
        endR = 15;
    }
    // Starts at one share for the bomb's own cell, which the loop leaves out. Empty cells count as
    // well: a bomb at (3, 8) reaches ten other cells and pays eleven shares.
    int totalBombScore = HexBomb::bombScore;
    // Two columns move outwards, from column 3 as 3 and 4, then 2 and 5, 1 and 6, 0 and 7. It runs
    // until both have left the board; the cell test skips the side that has left earlier.
    while (leftC >= 0 || rightC <= column - 1) {
        for (int r = startR; r <= endR; ++r) {
            if (!start.Equals(leftC, r) && IsHexGridPosCorrect(leftC, r)) {
                BlastCell(leftC, r);
                totalBombScore += HexBomb::bombScore;
            }
            if (IsHexGridPosCorrect(rightC, r)) {
                BlastCell(rightC, r);
                totalBombScore += HexBomb::bombScore;
            }
            co_await Seconds(0.02);
        }
        --leftC;
        ++rightC;
        co_await Seconds(0.05);
    }
    if (isScoreAble) AddScore(totalBombScore);
    CheckNextCoinScore(GetPosition(start));
}

void HexGridManager::Revive() {
    // No cell exists at (2, 2), so no tile is taken for the bomb. The band runs from row -1 to 5,
    // and row -1 is skipped, which clears rows 0 to 5 without points.
    StartSequence(BoomAndDelete(HexGridPos(2, 2), 6, false));
    // Makes the pass after the sweep deal a new piece, and holds the saved game until then.
    Spawnable(true);
}

// ---- coins ----------------------------------------------------------------------------------

void HexGridManager::CheckNextCoinScore(Vector2 pos) {
    int score = scoreManager != nullptr ? scoreManager->Score() : 0;
    // One call pays at most one coin and raises the limit by one step: with the limit at 200 and a
    // score of 430, the limit goes to 300 and the next call pays again.
    if (score < nextCoinScore) return;
    if (nextCoinScore <= INT_MAX - NextCoinScoreStep) nextCoinScore += NextCoinScoreStep;
    StartSequence(CallEarnHex(pos, 1));
}

Sequence HexGridManager::CallEarnHex(Vector2 pos, int coinCount) {
    for (int i = 0; i < coinCount; ++i) {
        if (CoinManager* coins = coinManager.get()) coins->EarnHex(pos);
        co_await Seconds(0.05);
    }
}

}  // namespace tazzle
