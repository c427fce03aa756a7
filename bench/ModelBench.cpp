// The rules alone, as fast as one core plays them: what a server replaying submitted games, or a
// bot searching ahead, can count on. Each iteration is one random legal drop (a new game when the
// last one is lost), so items_per_second reads as moves a second.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "game/model/GameModel.h"

namespace {

namespace model = tazzle::model;

// Cheaper than the game's own generator, and kept apart from it so that the choices do not
// change the deals.
struct Pick {
    std::uint64_t s = 0x9E3779B97F4A7C15ull;
    std::uint32_t Below(std::uint32_t n) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<std::uint32_t>(((s >> 32) * n) >> 32);
    }
};

// A drop that lands: guesses while they are cheap, then every (turns, column), so that a board
// with one way in left still plays it. False only when the piece lands nowhere.
bool LegalDrop(const model::Game& g, Pick& pick, model::Drop& drop) {
    std::array<model::Cell, 5> cells{};
    for (int tries = 0; tries < 6; ++tries) {
        const model::Drop d{static_cast<int>(pick.Below(6)), static_cast<int>(pick.Below(model::kColumns))};
        if (model::Landing(g.board, g.piece, d, cells)) {
            drop = d;
            return true;
        }
    }
    std::array<model::Drop, 6 * model::kColumns> legal{};
    int count = 0;
    for (int turns = 0; turns < 6; ++turns) {
        for (int column = 0; column < model::kColumns; ++column) {
            if (model::Landing(g.board, g.piece, {turns, column}, cells)) legal[static_cast<size_t>(count++)] = {turns, column};
        }
    }
    if (count == 0) return false;
    drop = legal[pick.Below(static_cast<std::uint32_t>(count))];
    return true;
}

void BM_ModelRandomMoves(benchmark::State& state) {
    model::Game g;
    g.tipStatus = 3;
    std::uint64_t seed = 1;
    model::NewGame(g, seed);
    model::Deal(g);
    Pick pick;
    std::int64_t moves = 0;
    std::int64_t games = 1;
    for (auto _ : state) {
        model::Drop drop;
        if (g.lost || !LegalDrop(g, pick, drop)) {
            model::NewGame(g, ++seed);
            model::Deal(g);
            ++games;
            LegalDrop(g, pick, drop);
        }
        moves += model::DropPiece(g, drop) ? 1 : 0;
        benchmark::DoNotOptimize(g.score);
    }
    state.SetItemsProcessed(moves);
    state.counters["moves_per_game"] = benchmark::Counter(static_cast<double>(moves) / static_cast<double>(games));
}
BENCHMARK(BM_ModelRandomMoves);

}  // namespace
