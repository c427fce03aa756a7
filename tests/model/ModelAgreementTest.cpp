// What the scene shows against what the rules decide, over thousands of seeded random boards:
// once the screen has played a move out (the merges, the settling, the bombs, the coins and
// combos, where a released piece lands, the hammer, the trash, the undo and the revive's sweep),
// the board, the score, the coins and the rest on screen must be what a separate copy of the
// rules, started from what the screen showed before, comes to. Left out on purpose: what the
// game's generator draws, which that copy does not share (the next piece's numbers, the shape a
// deal or a throw picks).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/PlayerPrefs.h"
#include "game/board/HexGridManager.h"
#include "game/model/GameModel.h"
#include "game/pieces/Hex.h"
#include "game/pieces/HexGroup.h"
#include "game/powerups/HammerController.h"
#include "game/powerups/TrashController.h"
#include "game/powerups/UndoController.h"
#include "game/scoring/CoinAnimControl.h"
#include "game/scoring/CoinManager.h"
#include "game/scoring/ComboMananger.h"
#include "game/scoring/ScoreManager.h"
#include "game/screens/PanelManager.h"
#include "support/GameFixture.h"

namespace {

namespace model = tazzle::model;
using testing_support::Device;
using testing_support::GameRun;
using tazzle::Hex;
using tazzle::HexGridManager;
using tazzle::HexGridPos;
using tazzle::HexGroup;

// ---- boards ---------------------------------------------------------------------------------

// One line per row, row 15 first, "." for an empty cell: what a failure prints.
std::string Picture(const model::Board& b) {
    std::ostringstream out;
    for (int y = model::kRows - 1; y >= 0; --y) {
        char head[8];
        std::snprintf(head, sizeof head, "%2d |", y);
        out << head;
        for (int x = 0; x < model::kColumns; ++x) {
            if (!model::Board::Exists(x, y)) {
                out << "   ";
            } else if (b.At(x, y) == 0) {
                out << "  .";
            } else {
                char v[8];
                std::snprintf(v, sizeof v, "%3d", b.At(x, y));
                out << v;
            }
        }
        out << '\n';
    }
    return out.str();
}

// The tiles as a list a test can place again: {x,y,n} ...
std::string Tiles(const model::Board& b) {
    std::ostringstream out;
    for (int x = 0; x < model::kColumns; ++x) {
        for (int y = 0; y < model::kRows; ++y) {
            if (b.At(x, y) != 0) out << "{" << x << "," << y << "," << b.At(x, y) << "} ";
        }
    }
    return out.str();
}

// Random boards of the shape the rules keep (each column one run of tiles down from its top
// cell), drawn from a few numbers at a time and copying neighbours often, so that groups, runs of
// 9s and bombs turn up far more often than in play.
class BoardMaker {
public:
    explicit BoardMaker(std::uint64_t seed) : rng_(seed) {}

    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }

    // Columns of `minHeight` to `maxHeight` tiles, a tile a bomb with `bombChance`, from `numbers`
    // numbers (2 to 4 when 0).
    model::Board Make(int minHeight, int maxHeight, double bombChance, int numbers = 0) {
        std::vector<int> palette;
        const int size = numbers > 0 ? numbers : Uniform(2, 4);
        for (int i = 0; i < size; ++i) palette.push_back(Chance(0.35) ? Uniform(7, 9) : Uniform(1, 9));
        if (Chance(0.4)) palette.push_back(9);
        model::Board b;
        for (int x = 0; x < model::kColumns; ++x) {
            const int height = Uniform(minHeight, maxHeight);
            int y = model::Board::TopRow(x);
            for (int k = 0; k < height && y >= 0; ++k, y -= 2) {
                int n = palette[static_cast<size_t>(Uniform(0, static_cast<int>(palette.size()) - 1))];
                if (Chance(0.35)) {
                    // A neighbour already placed: above, or up-left.
                    const int ux = Chance(0.5) ? x : x - 1;
                    const int uy = ux == x ? y + 2 : y + 1;
                    if (b.At(ux, uy) != 0 && b.At(ux, uy) <= 9) n = b.At(ux, uy);
                }
                if (Chance(bombChance)) n = model::kBomb;
                b.Set(x, y, n);
            }
        }
        if (Chance(0.15)) {
            // A full odd column whose lowest tile is a bomb: the bomb search skips row 0, so a
            // bomb there waits for the tiles above it to go.
            const int x = 2 * Uniform(0, 2) + 1;
            for (int y = model::Board::TopRow(x); y >= 0; y -= 2) {
                if (b.At(x, y) == 0) b.Set(x, y, Uniform(1, 9));
            }
            b.Set(x, 0, model::kBomb);
        }
        return b;
    }

    // Columns of `minHeight` tiles or more in which no two neighbours share a number: a board at
    // rest with little room left.
    model::Board Crowded(int minHeight) {
        int colours[3];
        colours[0] = Uniform(1, 8);
        do colours[1] = Uniform(1, 8); while (colours[1] == colours[0]);
        do colours[2] = Uniform(1, 8); while (colours[2] == colours[0] || colours[2] == colours[1]);
        model::Board b;
        for (int x = 0; x < model::kColumns; ++x) {
            const int height = Uniform(minHeight, 8);
            int y = model::Board::TopRow(x);
            for (int k = 0; k < height && y >= 0; ++k, y -= 2) {
                // Axial coordinates three-colour the cells.
                const int r = (y - x - 1) / 2;
                b.Set(x, y, colours[(((x - r) % 3) + 3) % 3]);
            }
        }
        return b;
    }

    // Bombs standing on a board at rest, as a restored game may hold them.
    model::Board WithBombs(model::Board b, double chance) {
        for (int x = 0; x < model::kColumns; ++x) {
            for (int y = 0; y < model::kRows; ++y) {
                if (b.At(x, y) != 0 && Chance(chance)) b.Set(x, y, model::kBomb);
            }
        }
        return b;
    }

    // A board the rules have left at rest: what a drop, a strike or a throw starts from.
    model::Board MakeAtRest(int minHeight, int maxHeight, double bombChance, int numbers = 0) {
        model::Game g;
        g.board = Make(minHeight, maxHeight, bombChance, numbers);
        model::Resolve(g, /*deal=*/false);
        return g.board;
    }

private:
    std::mt19937_64 rng_;
};

// ---- the real game --------------------------------------------------------------------------

// One game in play whose board each case empties and fills again: starting the scene costs far
// more than a case.
class RealGame {
public:
    RealGame() { Start(); }

    void Start() {
        run.reset();
        device_ = std::make_unique<Device>();
        testing_support::Stored(*device_, [](engine::PrefsStore& p) { p.SetInt("TipStatus", 3); });
        run = std::make_unique<GameRun>(*device_, ++starts_);
        EXPECT_TRUE(run->Click("PlayButton"));
        run->Step(2);
    }

    HexGridManager& board() { return run->board(); }
    tazzle::ComboMananger& combo() { return *board().comboManager; }
    tazzle::CoinManager& coins() { return *board().coinManager; }
    tazzle::HammerController& hammer() { return *board().hammerController; }
    tazzle::TrashController& trash() { return *board().trashController; }
    HexGroup* group() {
        engine::GameObject* piece = board().nextHexGroup.get();
        return piece != nullptr ? piece->GetComponent<HexGroup>() : nullptr;
    }
    bool Lost() { return run->panels().IsGameOverPanelShown(); }

    model::Board Board() {
        model::Board b;
        for (int x = 0; x < model::kColumns; ++x) {
            for (int y = 0; y < model::kRows; ++y) {
                if (Hex* h = board().GetHex(x, y)) b.Set(x, y, h->HexNumber());
            }
        }
        return b;
    }

    // The waiting piece: its shape by the template it was made from, its numbers in tile order.
    bool Piece(model::Piece& out) {
        engine::GameObject* piece = board().nextHexGroup.get();
        if (piece == nullptr) return false;
        bool named = false;
        for (model::Shape shape : {model::Shape::Three, model::Shape::Four, model::Shape::Five}) {
            if (piece->name == std::string(model::ShapeName(shape)) + "(Clone)") {
                out.shape = shape;
                named = true;
            }
        }
        std::vector<Hex*> tiles = board().NextHexGroupTiles();
        if (!named || static_cast<int>(tiles.size()) != out.Size()) return false;
        for (size_t i = 0; i < tiles.size(); ++i) out.numbers[i] = static_cast<std::int8_t>(tiles[i]->HexNumber());
        return true;
    }

    // The game's own board emptied, and the screen with it.
    void Clear() {
        board().DeleteAllHex();
        board().Model().board = model::Board{};
        run->Step();
    }

    void Put(const model::Board& b) {
        for (int x = 0; x < model::kColumns; ++x) {
            for (int y = 0; y < model::kRows; ++y) {
                if (b.At(x, y) != 0) run->Place(x, y, b.At(x, y));
            }
        }
        run->Step();  // they grow in
    }

    // The combo counters as a run of merges since the last deal leaves them.
    void SetCombo(int merges) {
        combo().Reset();
        for (int i = 0; i < merges; ++i) combo().MakeCombo({0.0f, 0.0f, 0.0f});
        board().Model().comboMerges = combo().mergeCount;
        board().Model().comboNumber = combo().ComboNumber();
    }

    int CoinsInFlight() {
        std::vector<tazzle::CoinAnimControl*> flying;
        run->engine().Find("Canvas")->GetComponentsInChildren(flying);
        int n = 0;
        for (auto* c : flying) n += c->isStart ? 1 : 0;
        return n;
    }

    // Combo coins leave one after another, a few frames apart: the balance is final once no
    // coin has been in the air for a while.
    void WaitForCoins() {
        int quiet = 0;
        for (int i = 0; i < 600 && quiet < 12; ++i) {
            quiet = CoinsInFlight() == 0 ? quiet + 1 : 0;
            run->Step();
        }
    }

    // The waiting piece idle with its numbers drawn, and nothing moving on the board.
    bool Resting() {
        if (board().IsMoveInProgress() || board().IsResolving()) return false;
        HexGroup* g = group();
        if (g == nullptr || g->Action() != HexGroup::Actions::None) return false;
        for (Hex* tile : board().NextHexGroupTiles()) {
            if (tile->HexNumber() < 1) return false;
        }
        return g->orderedChildren.size() == board().NextHexGroupTiles().size();
    }
    bool AtRest() { return run->StepUntil([&] { return Resting(); }, 60 * 60); }
    // At rest, or lost.
    bool Settled() { return run->StepUntil([&] { return Lost() || Resting(); }, 60 * 60); }

    // Everything of the game the rules decide, as the model holds it.
    model::Game State() {
        model::Game g;
        g.board = Board();
        g.score = run->score().Score();
        g.coins = coins().Coin();
        g.nextCoinScore = board().nextCoinScore;
        g.comboMerges = combo().mergeCount;
        g.comboNumber = combo().ComboNumber();
        g.tipStatus = 3;
        g.hammerPrice = hammer().Price();
        g.trashPrice = trash().Price();
        for (int n : board().availableHexNumbers) g.available.Add(n);
        g.hasPiece = Piece(g.piece);
        return g;
    }

    // A score, its coin threshold (now and then one the score has run past), a balance and a
    // combo under way, drawn at random.
    void RandomTally(BoardMaker& maker, int minCoins) {
        // Now and then a score and a balance at the top of what they may hold.
        const bool top = maker.Chance(0.03);
        const int score = top ? model::Game::MaxScore - maker.Uniform(0, 300) : maker.Chance(0.2) ? 0 : maker.Uniform(0, 1500);
        const int lag = maker.Chance(0.8) ? 0 : maker.Uniform(1, 3);
        run->score().Score(score);
        board().nextCoinScore = std::max(100, (score / 100 + 1 - lag) * 100);
        board().Model().nextCoinScore = board().nextCoinScore;
        coins().Coin(top ? model::Game::MaxCoin - maker.Uniform(0, 30) : maker.Uniform(minCoins, minCoins + 300));
        SetCombo(maker.Chance(0.5) ? 0 : maker.Uniform(1, 6));
    }

    std::unique_ptr<Device> device_;
    std::unique_ptr<GameRun> run;

private:
    std::uint64_t starts_ = 16;
};

// ---- comparing ------------------------------------------------------------------------------

struct Tally {
    const char* what;
    int cases = 0;
    int disagreements = 0;
    int merges = 0;
    int bombs = 0;
    int combos = 0;
    int skipped = 0;
    int lost = 0;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

    // Every disagreement fails the test; past a few, only the count goes on.
    void Disagree(const std::string& text) {
        ++disagreements;
        if (disagreements <= 12) ADD_FAILURE() << text;
    }
    void Add(const model::Steps& steps) {
        for (const model::Step& s : steps) {
            merges += s.kind == model::Step::Kind::Merge ? 1 : 0;
            bombs += s.kind == model::Step::Kind::Bomb ? 1 : 0;
            combos += s.kind == model::Step::Kind::Merge && s.combo ? 1 : 0;
        }
    }
    ~Tally() {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("%s: %d cases (%d skipped), %d merges, %d combos, %d bombs, %d lost; %d disagreements; %.1f s\n", what,
                    cases, skipped, merges, combos, bombs, lost, disagreements, seconds);
    }
};

struct Compare {
    bool board = true;
    bool tally = true;  // score, coins, the coin threshold
    bool combo = true;
    // The numbers new tiles may take. A piece's draws take the 9 out of them by chance, each side
    // by its own generator: after a deal they are compared without it.
    enum class Numbers { All, ButNine, None } available = Numbers::All;
    bool prices = false;
};

// The numbers in their order; the slots past the end hold whatever a removal left there.
std::vector<int> Numbers(const model::Available& a, bool withNine) {
    std::vector<int> out;
    for (int i = 0; i < a.size; ++i) {
        if (withNine || a.At(i) != 9) out.push_back(a.At(i));
    }
    return out;
}

// The parts of a game both sides decide, and where they differ.
std::string Differences(const model::Game& want, const model::Game& got, Compare what = {}) {
    std::ostringstream out;
    if (what.board && want.board != got.board) {
        out << "board, model:\n" << Picture(want.board) << "game:\n" << Picture(got.board);
    }
    if (what.tally) {
        if (want.score != got.score) out << "score: model " << want.score << ", game " << got.score << "\n";
        if (want.coins != got.coins) out << "coins: model " << want.coins << ", game " << got.coins << "\n";
        if (want.nextCoinScore != got.nextCoinScore) {
            out << "next coin score: model " << want.nextCoinScore << ", game " << got.nextCoinScore << "\n";
        }
    }
    if (what.combo && (want.comboMerges != got.comboMerges || want.comboNumber != got.comboNumber)) {
        out << "combo merges/number: model " << want.comboMerges << "/" << want.comboNumber << ", game "
            << got.comboMerges << "/" << got.comboNumber << "\n";
    }
    const bool nine = what.available == Compare::Numbers::All;
    if (what.available != Compare::Numbers::None && Numbers(want.available, nine) != Numbers(got.available, nine)) {
        auto list = [](const model::Available& a) {
            std::string t;
            for (int i = 0; i < a.size; ++i) t += std::to_string(a.At(i)) + " ";
            return t;
        };
        out << "numbers new tiles may take: model " << list(want.available) << ", game " << list(got.available) << "\n";
    }
    if (what.prices && (want.hammerPrice != got.hammerPrice || want.trashPrice != got.trashPrice)) {
        out << "hammer/trash price: model " << want.hammerPrice << "/" << want.trashPrice << ", game " << got.hammerPrice
            << "/" << got.trashPrice << "\n";
    }
    return out.str();
}

// The moment a case starts from, as a failure prints it.
std::string Described(const model::Game& g) {
    std::ostringstream out;
    out << "score " << g.score << ", next coin score " << g.nextCoinScore << ", coins " << g.coins << ", combo "
        << g.comboMerges << "/" << g.comboNumber << "\n"
        << Picture(g.board) << Tiles(g.board) << "\n";
    return out.str();
}

int Count(const model::Steps& steps, model::Step::Kind kind) {
    int n = 0;
    for (const model::Step& s : steps) n += s.kind == kind ? 1 : 0;
    return n;
}

std::string CellsText(const std::vector<model::Cell>& cells) {
    std::ostringstream out;
    for (const model::Cell& c : cells) out << "(" << c.x << "," << c.y << ") ";
    return out.str();
}

// The first group the model merges, in the order the game's own labelling and sort give it on
// the real tiles.
std::vector<model::Cell> GameMergeOrder(HexGridManager& board, const std::vector<model::Cell>& group) {
    // The game starts its search from the group's first cell in scan order.
    model::Cell first = group.front();
    for (const model::Cell& c : group) {
        if (c.y < first.y || (c.y == first.y && c.x < first.x)) first = c;
    }
    std::vector<HexGridPos> list;
    board.GetSameColorHexPos(board.GetHex(first.x, first.y)->HexNumber(), HexGridPos(first.x, first.y), list);
    board.ResetHexCheck();
    HexGridManager::ResetFlag(list);
    board.SetDistances(0, list);
    std::vector<model::Cell> order;
    for (const HexGridPos& p : HexGridManager::Quicksort(list)) order.push_back({p.x, p.y});
    return order;
}

// The tiles of the first merging group, watched as they leave: the frame each starts to fly and
// the neighbour it flies towards, read off the direction it moves in.
class FlightWatch {
public:
    FlightWatch(HexGridManager& board, const model::Step& merge) : merge_(merge) {
        for (const model::Absorb& a : merge.absorbs) {
            Hex* hex = board.GetHex(a.from.x, a.from.y);
            flights_.push_back({a.from, {-1, -1}, -1, engine::Ref<Hex>(hex),
                                hex != nullptr ? hex->transform()->position().xy() : engine::Vector2{}});
        }
    }

    void Look(int frame) {
        for (Flight& f : flights_) {
            Hex* hex = f.hex.get();
            if (f.frame >= 0 || hex == nullptr) continue;
            const engine::Vector2 moved = hex->transform()->position().xy() - f.start;
            if (moved.Magnitude() < 1e-4f) continue;
            f.frame = frame;
            float best = 0.9f;
            for (const model::Cell& c : merge_.group) {
                const engine::Vector2 to =
                    HexGridManager::GetPosition(HexGridPos(c.x, c.y)) - HexGridManager::GetPosition(HexGridPos(f.from.x, f.from.y));
                if (to.Magnitude() < 1e-4f || to.Magnitude() > HexGridManager::adjacentDistance) continue;
                const float cosine = (moved.x * to.x + moved.y * to.y) / (moved.Magnitude() * to.Magnitude());
                if (cosine > best) {
                    best = cosine;
                    f.into = c;
                }
            }
        }
    }

    // Where the game's flights differ from the model's absorbs: their targets, and the pauses
    // between the runs of equal labels.
    std::string Differences() const {
        std::ostringstream out;
        for (size_t i = 0; i < flights_.size(); ++i) {
            const model::Absorb& a = merge_.absorbs[i];
            const Flight& f = flights_[i];
            if (f.frame < 0) {
                out << "the tile at (" << a.from.x << "," << a.from.y << ") was never seen to fly\n";
                continue;
            }
            if (!(f.into == a.into)) {
                out << "the tile at (" << a.from.x << "," << a.from.y << ") flies into (" << f.into.x << "," << f.into.y
                    << ") in the game, (" << a.into.x << "," << a.into.y << ") in the model\n";
            }
            if (i > 0) {
                const bool paused = f.frame > flights_[i - 1].frame;
                if (paused != a.pauseBefore) {
                    out << "the tile at (" << a.from.x << "," << a.from.y << ") leaves " << (paused ? "after" : "without")
                        << " a pause in the game, " << (a.pauseBefore ? "after" : "without") << " one in the model\n";
                }
            }
        }
        return out.str();
    }

private:
    struct Flight {
        model::Cell from;
        model::Cell into;
        int frame;
        engine::Ref<Hex> hex;
        engine::Vector2 start;
    };
    const model::Step& merge_;
    std::vector<Flight> flights_;
};

// ---- a) a board resolving, no piece owed ----------------------------------------------------

TEST(ModelAgreement, ARandomBoardResolvesAsTheRealBoardResolvesIt) {
    RealGame real;
    BoardMaker maker(0x7a221e5eedull);
    Tally tally{"resolve"};
    for (int i = 0; i < 3000; ++i) {
        const model::Board start = maker.Make(0, maker.Uniform(1, 8), maker.Chance(0.3) ? 0.06 : 0.0);
        real.Clear();
        real.Put(start);
        real.RandomTally(maker, 0);

        model::Game g = real.State();
        const model::Game before = g;
        const int mergesBefore = real.board().mergeCount;
        model::Steps steps;
        model::Resolve(g, /*deal=*/false, &steps);
        std::string diff;
        std::optional<FlightWatch> flights;
        if (!steps.empty() && steps[0].kind == model::Step::Kind::Merge) {
            const std::vector<model::Cell> order = GameMergeOrder(real.board(), steps[0].group);
            if (order != steps[0].group) {
                diff += "first merge order: model " + CellsText(steps[0].group) + ", game " + CellsText(order) + "\n";
            }
            flights.emplace(real.board(), steps[0]);
        }

        // As the hammer's cascade: the game's own resolve, with no piece to deal at its end.
        real.board().StartDeleteHexs();
        int frame = 0;
        ASSERT_TRUE(real.run->StepUntil(
            [&] {
                if (flights) flights->Look(frame++);
                return !real.board().IsResolving();
            },
            60 * 60))
            << Described(before);
        if (flights) diff += flights->Differences();
        real.WaitForCoins();
        // The best score is the model's own bookkeeping; the game keeps it in storage at rest.
        diff += Differences(g, real.State());
        const int merges = real.board().mergeCount - mergesBefore;
        if (merges != Count(steps, model::Step::Kind::Merge)) {
            diff += "merges: model " + std::to_string(Count(steps, model::Step::Kind::Merge)) + ", game " +
                    std::to_string(merges) + "\n";
        }
        ++tally.cases;
        tally.Add(steps);
        if (!diff.empty()) tally.Disagree("resolve case " + std::to_string(i) + " from " + Described(before) + diff);
    }
}

// ---- b) a drop, and the undo of it ----------------------------------------------------------

constexpr float kAboveEverything = 8.0f;

// The waiting piece's tiles as offsets from its first tile, in cells.
std::vector<model::Cell> PieceOffsets(HexGroup& group) {
    std::vector<Hex*> tiles = group.Tiles();
    const engine::Vector3 first = tiles[0]->transform()->position();
    std::vector<model::Cell> offsets;
    for (Hex* tile : tiles) {
        const engine::Vector3 p = tile->transform()->position();
        offsets.push_back({engine::Mathf::RoundToInt((p.x - first.x) / HexGridManager::xStep),
                           engine::Mathf::RoundToInt((p.y - first.y) / HexGridManager::yStepHalf)});
    }
    return offsets;
}

std::vector<model::Cell> TurnedOffsets(model::Shape shape, int turns) {
    std::vector<model::Cell> turned;
    for (const model::Cell& o : model::TileOffsets(shape)) turned.push_back(model::Turned(o, turns));
    return turned;
}

// The turns the piece has made so far (a piece sent back keeps its turns); -1 if its tiles sit
// as no number of turns puts them.
int TurnsMade(HexGroup& group, model::Shape shape) {
    const std::vector<model::Cell> offsets = PieceOffsets(group);
    for (int turns = 0; turns < 6; ++turns) {
        if (TurnedOffsets(shape, turns) == offsets) return turns;
    }
    return -1;
}

// Taps the piece `taps` times and lets it go with its first tile over `column`: the offsets of
// its tiles after the turns, and the cells they are sent to once it has left for them.
bool Launch(RealGame& real, int taps, int column, std::vector<model::Cell>& offsets, std::vector<model::Cell>& landed,
            bool& taken) {
    engine::Ref<HexGroup> group = real.group();
    const engine::Vector2 spot = real.run->RestingSpot();
    for (int t = 0; t < taps; ++t) {
        real.run->PressAt(spot);
        real.run->ReleaseAt(spot);
        if (!real.run->StepUntil([&] { return group && group->Action() == HexGroup::Actions::None; }, 30)) return false;
    }
    offsets = PieceOffsets(*group);
    // The finger far above: the piece follows it across and stops at its height limit, its first
    // tile over the column's centre.
    const float firstX = group->Tiles()[0]->transform()->position().x;
    const float fingerX = static_cast<float>(column) * HexGridManager::xStep + (group->transform()->position().x - firstX);
    real.run->DragFingerTo({fingerX, kAboveEverything});
    real.run->MoveTo({fingerX, kAboveEverything});
    real.run->ReleaseAt({fingerX, kAboveEverything});
    taken = group->Action() == HexGroup::Actions::ToTarget;
    if (!taken) return real.AtRest();
    if (!real.run->StepUntil([&] { return group->Action() == HexGroup::Actions::Up; }, 30)) return false;
    landed.clear();
    for (Hex* tile : group->Tiles()) {
        const HexGridPos cell = HexGridManager::GetHexGridPosition(tile->targetPos);
        landed.push_back({cell.x, cell.y});
    }
    return true;
}

// The waiting piece made to carry numbers of the board (never three of one), so that drops merge
// far more often than the deal's numbers make them.
void GiveNumbersFromTheBoard(RealGame& real, const model::Board& board, BoardMaker& maker) {
    std::vector<int> numbers;
    for (int x = 0; x < model::kColumns; ++x) {
        for (int y = 0; y < model::kRows; ++y) {
            if (board.At(x, y) >= 1 && board.At(x, y) <= 9) numbers.push_back(board.At(x, y));
        }
    }
    if (numbers.empty()) return;
    std::vector<Hex*> tiles = real.board().NextHexGroupTiles();
    for (size_t i = 0; i < tiles.size(); ++i) {
        const int n = numbers[static_cast<size_t>(maker.Uniform(0, static_cast<int>(numbers.size()) - 1))];
        int same = 0;
        for (Hex* tile : tiles) same += tile != tiles[i] && tile->HexNumber() == n ? 1 : 0;
        if (same < 2) {
            tiles[i]->HexNumber(n);
            real.board().Model().piece.numbers[i] = static_cast<std::int8_t>(n);  // the game's piece
        }
    }
}

// A turn and a column for the first tile that keeps the piece across the board: most often one
// that loses the game when `toLose` and there is one, else the one that sets off the most merges,
// else any.
model::Drop ChooseDrop(const model::Game& g, BoardMaker& maker, bool toLose) {
    std::vector<model::Drop> all;
    std::vector<model::Drop> losing;
    std::vector<model::Drop> best;
    int most = 0;
    for (int taps = 0; taps < 6; ++taps) {
        for (int c = 0; c < model::kColumns; ++c) {
            bool inside = true;
            for (const model::Cell& o : model::TileOffsets(g.piece.shape)) {
                const int x = c + model::Turned(o, taps).x;
                inside = inside && x >= 0 && x < model::kColumns;
            }
            if (!inside) continue;
            all.push_back({taps, c});
            model::Game after = g;
            model::Steps steps;
            if (!model::DropPiece(after, {taps, c}, &steps)) continue;
            if (after.lost) losing.push_back({taps, c});
            const int merges = Count(steps, model::Step::Kind::Merge);
            if (merges > most) best.clear();
            if (merges >= most && merges > 0) best.push_back({taps, c});
            most = std::max(most, merges);
        }
    }
    const std::vector<model::Drop>& from = toLose && !losing.empty() && maker.Chance(0.8) ? losing
                                           : !best.empty() && maker.Chance(0.7)              ? best
                                                                                              : all;
    return from[static_cast<size_t>(maker.Uniform(0, static_cast<int>(from.size()) - 1))];
}

TEST(ModelAgreement, ADropLandsAndResolvesAsTheRealPieceDoesAndAnUndoTakesItBack) {
    RealGame real;
    BoardMaker maker(0xd209a11dull);
    Tally drops{"drops"};
    Tally undos{"undos"};
    for (int i = 0; i < 1500; ++i) {
        if (real.Lost()) real.Start();
        real.Clear();
        // Now and then a crowded board, where a release may be refused or the game lost.
        const bool crowded = maker.Chance(0.2);
        const model::Board rest = crowded ? maker.Crowded(maker.Uniform(5, 7))
                                          : maker.MakeAtRest(0, maker.Uniform(0, 6), maker.Chance(0.3) ? 0.08 : 0.0);
        real.Put(rest);
        real.RandomTally(maker, 0);
        ASSERT_TRUE(real.AtRest());
        if (maker.Chance(0.7)) GiveNumbersFromTheBoard(real, rest, maker);
        model::Game g = real.State();
        ASSERT_TRUE(g.hasPiece);
        const model::Game before = g;
        const std::string pieceName = model::ShapeName(g.piece.shape);

        const int made = TurnsMade(*real.group(), g.piece.shape);
        if (made < 0) {
            drops.Disagree("the waiting " + pieceName + "'s tiles sit at " + CellsText(PieceOffsets(*real.group())) +
                           ", which no turn of the model's offsets gives");
            continue;
        }
        const model::Drop drop = ChooseDrop(g, maker, crowded);
        const int taps = (drop.turns - made + 6) % 6;
        const int turns = drop.turns;
        const int column = drop.column;
        const std::vector<model::Cell> turned = TurnedOffsets(g.piece.shape, turns);
        std::vector<model::Cell> offsets;
        std::vector<model::Cell> landed;
        bool taken = false;
        ASSERT_TRUE(Launch(real, taps, column, offsets, landed, taken)) << Described(before);
        const std::string where = "drop case " + std::to_string(i) + ": " + pieceName + " turned " + std::to_string(turns) +
                                  " times, first tile over column " + std::to_string(column) + ", from " + Described(before);
        if (offsets != turned) {
            drops.Disagree(where + "tile offsets after the turns: model " + CellsText(turned) + ", game " + CellsText(offsets));
            real.Settled();
            continue;
        }
        std::array<model::Cell, 5> cells{};
        const bool lands = model::Landing(g.board, g.piece, drop, cells);
        if (!taken) {
            // A piece that cannot land must be sent back. One that can is sent back too when let
            // go too low to reach the board: the model has no such height, so that is no case.
            if (lands) {
                ++drops.skipped;
            } else {
                ++drops.cases;
            }
            continue;
        }
        const std::vector<model::Cell> want(cells.begin(), cells.begin() + (lands ? g.piece.Size() : 0));
        ++drops.cases;
        if (want != landed) {
            drops.Disagree(where + "landing: model " + (lands ? CellsText(want) : std::string("none")) + ", game " +
                           CellsText(landed));
            real.Settled();
            continue;
        }

        model::Steps steps;
        const int mergesBefore = real.board().mergeCount;
        ASSERT_TRUE(model::DropPiece(g, drop, &steps));
        drops.Add(steps);
        ASSERT_TRUE(real.Settled()) << where;
        real.WaitForCoins();
        model::Game got = real.State();
        // The deal's numbers come from two different generators: the next piece is compared only
        // for whether there is one.
        std::string diff = Differences(g, got, {.available = Compare::Numbers::ButNine});
        const int merges = real.board().mergeCount - mergesBefore;
        if (merges != Count(steps, model::Step::Kind::Merge)) {
            diff += "merges: model " + std::to_string(Count(steps, model::Step::Kind::Merge)) + ", game " +
                    std::to_string(merges) + "\n";
        }
        drops.lost += real.Lost() ? 1 : 0;
        if (g.lost != real.Lost()) {
            diff += std::string("lost: model ") + (g.lost ? "yes" : "no") + ", game " + (real.Lost() ? "yes" : "no") + "\n";
        }
        if (!diff.empty()) {
            drops.Disagree(where + "landed " + CellsText(landed) + "\n" + diff);
            continue;
        }
        if (g.lost || !maker.Chance(0.4)) continue;

        // The undo: the board and the piece it puts back, and the stock it leaves.
        const int stock = maker.Uniform(1, 3);
        real.run->board().Model().undoStock = stock;
        real.board().undoController->Refresh();
        g.undoStock = stock;
        const model::Board droppedOn = got.board;
        const bool undone = model::Undo(g, /*byVideo=*/false);
        ASSERT_TRUE(real.run->Click("UndoButton"));
        ASSERT_TRUE(real.AtRest());
        got = real.State();
        ++undos.cases;
        std::string undoDiff = Differences(g, got, {.tally = false, .combo = false, .available = Compare::Numbers::None});
        if (undone && g.piece != got.piece) {
            undoDiff += std::string("piece: model ") + model::ShapeName(g.piece.shape) + ", game " +
                        model::ShapeName(got.piece.shape) + " (or their numbers)\n";
        }
        const int stockLeft = real.run->board().Model().undoStock;
        if (stockLeft != g.undoStock) {
            undoDiff += "undo stock: model " + std::to_string(g.undoStock) + ", game " + std::to_string(stockLeft) + "\n";
        }
        if (!undoDiff.empty()) {
            undos.Disagree(where + "undone " + (undone ? "by the model" : "by neither, per the model") +
                           ", from the board after the drop:\n" + Picture(droppedOn) + undoDiff);
        }
    }
}

// ---- c) the hammer and the trash ------------------------------------------------------------

// The tiles of a board whose knock-out sets off a merge, by the model.
std::vector<model::Cell> MergingStrikes(const model::Board& board) {
    std::vector<model::Cell> cells;
    for (int x = 0; x < model::kColumns; ++x) {
        for (int y = 0; y < model::kRows; ++y) {
            if (board.At(x, y) == 0) continue;
            model::Game g;
            g.board = board;
            g.board.Set(x, y, 0);
            model::Steps steps;
            model::Resolve(g, /*deal=*/false, &steps);
            if (Count(steps, model::Step::Kind::Merge) > 0) cells.push_back({x, y});
        }
    }
    return cells;
}

TEST(ModelAgreement, AStrikeKnocksOutTheTileAndResolvesAsTheRealHammerDoes) {
    RealGame real;
    BoardMaker maker(0x4a33e2ull);
    Tally tally{"strikes"};
    for (int i = 0; i < 1500; ++i) {
        // Most often a board with a tile whose knock-out sets off a merge: few numbers, so that
        // the board at rest holds pairs for a rising tile to join.
        const bool wantMerge = maker.Chance(0.7);
        model::Board start;
        for (int tries = 0; tries < 30; ++tries) {
            start = maker.MakeAtRest(0, maker.Uniform(1, 8), maker.Chance(0.3) ? 0.08 : 0.0, maker.Uniform(2, 3));
            if (!wantMerge || !MergingStrikes(start).empty()) break;
        }
        if (start.Empty()) continue;
        real.Clear();
        real.Put(start);
        const int price = 20 << maker.Uniform(0, 3);
        real.run->board().Model().hammerPrice = price;
        real.RandomTally(maker, price);
        real.hammer().Refresh();
        ASSERT_TRUE(real.AtRest());
        model::Game g = real.State();
        const model::Game before = g;
        std::vector<model::Cell> tiles;
        for (int x = 0; x < model::kColumns; ++x) {
            for (int y = 0; y < model::kRows; ++y) {
                if (start.At(x, y) != 0) tiles.push_back({x, y});
            }
        }
        const std::vector<model::Cell> merging = MergingStrikes(start);
        const std::vector<model::Cell>& from = !merging.empty() && wantMerge ? merging : tiles;
        const model::Cell cell = from[static_cast<size_t>(maker.Uniform(0, static_cast<int>(from.size()) - 1))];

        model::Steps steps;
        const bool struck = model::Strike(g, cell, &steps);
        const int mergesBefore = real.board().mergeCount;
        ASSERT_TRUE(real.run->Click("HammerButton"));
        real.run->TapAt(HexGridManager::GetPosition(HexGridPos(cell.x, cell.y)));
        ASSERT_TRUE(real.AtRest()) << Described(before);
        real.WaitForCoins();
        std::string diff = Differences(g, real.State(), {.prices = true});
        if (!struck) diff += "the model refused the strike\n";
        const int merges = real.board().mergeCount - mergesBefore;
        if (merges != Count(steps, model::Step::Kind::Merge)) {
            diff += "merges: model " + std::to_string(Count(steps, model::Step::Kind::Merge)) + ", game " +
                    std::to_string(merges) + "\n";
        }
        ++tally.cases;
        tally.Add(steps);
        if (!diff.empty()) {
            tally.Disagree("strike case " + std::to_string(i) + " at (" + std::to_string(cell.x) + "," +
                           std::to_string(cell.y) + "), price " + std::to_string(price) + ", from " + Described(before) + diff);
        }
    }
}

TEST(ModelAgreement, AThrowGivesTheReplacementTheNumbersTheRealTrashGives) {
    RealGame real;
    BoardMaker maker(0x7ea5full);
    Tally tally{"throws"};
    int fixedTiles = 0;
    for (int i = 0; i < 2000; ++i) {
        // Fuller boards too, where the first place a shape fits is well into the board.
        model::Board start = maker.Chance(0.3) ? maker.Crowded(maker.Uniform(1, 5)) : maker.MakeAtRest(0, maker.Uniform(0, 7), 0.0);
        if (maker.Chance(0.3)) start = maker.WithBombs(start, 0.15);
        real.Clear();
        real.Put(start);
        const int price = 20 << maker.Uniform(0, 3);
        real.run->board().Model().trashPrice = price;
        real.RandomTally(maker, price);
        real.trash().Refresh();
        ASSERT_TRUE(real.AtRest());
        const model::Game before = real.State();

        ASSERT_TRUE(real.run->Click("TrashButton"));
        ASSERT_TRUE(real.Settled()) << Described(before);
        const model::Game got = real.State();
        if (real.Lost()) {
            // No shape fits: the throw ends the game.
            ++tally.cases;
            ++tally.lost;
            model::Game g = before;
            const bool thrown = model::Throw(g, /*byVideo=*/false);
            std::string diff = Differences(g, got, {.available = Compare::Numbers::ButNine, .prices = true});
            if (!thrown || !g.lost) diff += "the model has the game go on\n";
            if (!diff.empty()) tally.Disagree("throw case " + std::to_string(i) + ", lost, from " + Described(before) + diff);
            real.Start();
            continue;
        }
        ASSERT_TRUE(got.hasPiece);

        // Which tiles the game fixed, by its own reading of the board it threw on.
        std::vector<size_t> fixed;
        const engine::Template* chosen = nullptr;
        for (const engine::Template& t : real.board().hexGroupTemplates) {
            if (t.name == model::ShapeName(got.piece.shape)) chosen = &t;
        }
        ASSERT_NE(chosen, nullptr);
        if (auto place = real.board().GetAvialableSpacePosition(*chosen)) {
            const HexGridPos landing = tazzle::TrashController::GetHexPlacePos(real.board(), place->column);
            const auto nearest = tazzle::TrashController::GetNearestHexs(real.board(), landing.y, landing.x);
            const int matched = tazzle::TrashController::GetMatchNumber(real.board(), nearest);
            if (matched != -1 || !nearest.empty()) fixed.push_back(1);
            if (matched == -1 && !nearest.empty()) fixed.push_back(0);
        }
        fixedTiles += static_cast<int>(fixed.size());

        // The shape is the game's generator's pick: the model is asked with seeds that make it pick
        // the same one, twice, so that a number it only drew by chance shows.
        std::string diff;
        int asked = 0;
        for (std::uint64_t seed = 1; seed < 200 && asked < 2; ++seed) {
            model::Game g = before;
            g.random.Seed(seed);
            if (!model::Throw(g, /*byVideo=*/false)) {
                diff += "the model refused the throw\n";
                break;
            }
            if (g.lost || g.piece.shape != got.piece.shape) continue;
            ++asked;
            for (size_t k : fixed) {
                if (g.piece.numbers[k] != got.piece.numbers[k]) {
                    diff += "tile " + std::to_string(k) + ": model " + std::to_string(g.piece.numbers[k]) + ", game " +
                            std::to_string(got.piece.numbers[k]) + " (seed " + std::to_string(seed) + ")\n";
                }
            }
            diff += Differences(g, got, {.available = Compare::Numbers::ButNine, .prices = true});
        }
        if (asked == 0 && diff.empty()) diff += std::string("the model never deals a ") + model::ShapeName(got.piece.shape) + "\n";
        ++tally.cases;
        if (!diff.empty()) {
            tally.Disagree("throw case " + std::to_string(i) + ", price " + std::to_string(price) + ", the game's " +
                           model::ShapeName(got.piece.shape) + " with numbers " + std::to_string(got.piece.numbers[0]) +
                           "," + std::to_string(got.piece.numbers[1]) + "," + std::to_string(got.piece.numbers[2]) +
                           ", from " + Described(before) + diff);
        }
    }
    std::printf("throws: %d tiles carried a number chosen for the board\n", fixedTiles);
}

// ---- the revive -----------------------------------------------------------------------------

TEST(ModelAgreement, TheRevivesSweepClearsTheLowestRowsAsTheRealSweepDoes) {
    RealGame real;
    BoardMaker maker(0x4e71e5ull);
    Tally tally{"revives"};
    for (int i = 0; i < 600; ++i) {
        if (real.Lost()) real.Start();
        real.Clear();
        // A revive comes when nothing fits, so most boards are crowded.
        const model::Board start = maker.Chance(0.7) ? maker.Crowded(maker.Uniform(3, 8))
                                                     : maker.MakeAtRest(0, 8, maker.Chance(0.3) ? 0.08 : 0.0);
        real.Put(start);
        real.RandomTally(maker, 0);
        ASSERT_TRUE(real.AtRest());
        // As in a lost game, no piece waits.
        real.run->engine().Destroy(real.board().nextHexGroup.get());
        real.board().nextHexGroup.reset();
        real.run->Step();
        model::Game g = real.State();
        const model::Game before = g;
        g.lost = true;

        model::Steps steps;
        model::Revive(g, &steps);
        real.board().Revive();
        ASSERT_TRUE(real.Settled()) << Described(before);
        real.WaitForCoins();
        // The next piece's numbers are each side's own generator's: only whether one came counts.
        std::string diff = Differences(g, real.State(), {.available = Compare::Numbers::ButNine});
        if (g.lost != real.Lost()) {
            diff += std::string("lost: model ") + (g.lost ? "yes" : "no") + ", game " + (real.Lost() ? "yes" : "no") + "\n";
        }
        ++tally.cases;
        tally.lost += g.lost ? 1 : 0;
        tally.Add(steps);
        if (!diff.empty()) tally.Disagree("revive case " + std::to_string(i) + " from " + Described(before) + diff);
    }
}

}  // namespace
