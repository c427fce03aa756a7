/*
 * Plays the rules on a plain Game value: drops, hammer strikes, throws, undos and revives change
 * its board, score, coins and waiting piece in place. DropPiece, Strike and Revive feed Resolve,
 * which repeats merging, settling and exploding until the board is at rest, and then calls Deal if
 * a piece is owed. Random choices come from g.random, so the number and order of draws is part of
 * the result, and a draw added or moved changes the game that follows from a seed. A caller that
 * passes a Steps list gets the changes recorded in the order they happened; with null the rules
 * run alike and record nothing.
 */
#include "game/model/GameModel.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace tazzle::model {

// ---- the board ------------------------------------------------------------------------------

bool Board::Empty() const {
    for (std::int8_t v : n) {
        if (v != 0) return false;
    }
    return true;
}

// Bombs count too, since any nonzero cell adds one.
int Board::TileCount() const {
    int count = 0;
    for (std::int8_t v : n) count += v != 0 ? 1 : 0;
    return count;
}

// A column's cells lie two half-rows apart, so the walk goes down by 2. A full even column ends at
// -1 and a full odd one at -2. The column must be on the board: At reads 0 outside it, so a wrong
// x would pass for an empty column. Landing checks this first.
int Board::TopFree(int x) const {
    int r = TopRow(x);
    while (r >= 0 && At(x, r) != 0) r -= 2;
    return r;
}

// ---- the generator --------------------------------------------------------------------------

namespace {

// Moves the caller's x on by a fixed odd step and mixes a copy of it, so calls in a row on the
// same variable give different words. Unsigned arithmetic wraps here by design.
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// k must be 1 to 63, since a shift by 64 is undefined.
std::uint64_t Rotl(std::uint64_t v, int k) { return (v << k) | (v >> (64 - k)); }

}  // namespace

// The parameter is a copy that SplitMix advances between the words. Each step of the mixing can be
// reversed, so four different inputs give four different words, and the state cannot come out all
// zero.
void GameRandom::Seed(std::uint64_t seed) {
    for (auto& s : s_) s = SplitMix(seed);
}

std::uint64_t GameRandom::Next() {
    // The result is read from the state before it moves on.
    const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    // Kept now because s_[1] is changed below before t is used. The order of these xors matters,
    // as later ones read words the earlier ones have changed.
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

int GameRandom::Range(int minInclusive, int maxExclusive) {
    // An empty or reversed range gives its lower end without drawing, so the generator does not
    // move.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Widened to 64 bits first, so that a range as wide as int itself does not overflow the
    // subtraction.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    // The limit is a multiple of span, so below it each remainder comes up equally often. With
    // span 3 it is UINT64_MAX itself, which divides by 3, and just that one value is drawn again.
    std::uint64_t r = 0;
    do {
        r = Next();
    } while (r >= limit);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + static_cast<std::int64_t>(r % span));
}

// Writes the four words in order as 16 lower-case hex digits each, padded with zeros, which gives
// the fixed 64 characters FromText asks for.
std::string GameRandom::Text() const {
    // Room for the 64 digits and the closing zero.
    char text[80];
    std::snprintf(text, sizeof text, "%016llx%016llx%016llx%016llx", static_cast<unsigned long long>(s_[0]),
                  static_cast<unsigned long long>(s_[1]), static_cast<unsigned long long>(s_[2]),
                  static_cast<unsigned long long>(s_[3]));
    return text;
}

bool GameRandom::FromText(const std::string& text) {
    if (text.size() != 64) return false;
    // Filled aside and copied to s_ at the end, so a text that is refused leaves the generator as
    // it was.
    std::array<std::uint64_t, 4> s{};
    for (size_t i = 0; i < 64; ++i) {
        const char c = text[i];
        int v = 0;
        if (c >= '0' && c <= '9') {
            v = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            // Lower case alone is accepted, matching what Text writes.
            v = c - 'a' + 10;
        } else {
            return false;
        }
        // Sixteen digits go to each word, the highest first: digit 0 ends in the top four bits of
        // word 0, digit 16 in the top four of word 1.
        s[i / 16] = (s[i / 16] << 4) | static_cast<std::uint64_t>(v);
    }
    // xoshiro never leaves the all-zero state once in it: that is no state to go on from.
    if ((s[0] | s[1] | s[2] | s[3]) == 0) return false;
    s_ = s;
    return true;
}

// ---- pieces ---------------------------------------------------------------------------------

int TileCount(Shape shape) {
    switch (shape) {
        case Shape::Three:
            return 3;
        case Shape::Four:
            return 4;
        case Shape::Five:
            return 5;
    }
    // Reached by a value that names none of the three shapes, for instance one cast from a number.
    return 3;
}

const char* ShapeName(Shape shape) {
    switch (shape) {
        case Shape::Three:
            return "HexGroup3";
        case Shape::Four:
            return "HexGroup4";
        case Shape::Five:
            return "HexGroup5";
    }
    return "HexGroup3";
}

// Entry i of a list belongs to numbers[i] of the piece, and Landing and DropPiece rely on that
// pairing. Entries 0 and 1 are neighbours in each shape, which GiveReplacementNumbers uses to lay
// two equal tiles side by side.
const std::vector<Cell>& TileOffsets(Shape shape) {
    // A line of three along the rising diagonal; a centre with feet above, down-right and
    // down-left; a centre with its four diagonal neighbours.
    static const std::vector<Cell> three = {{0, 0}, {1, 1}, {-1, -1}};
    static const std::vector<Cell> four = {{0, 0}, {0, 2}, {1, -1}, {-1, -1}};
    static const std::vector<Cell> five = {{0, 0}, {1, 1}, {-1, -1}, {-1, 1}, {1, -1}};
    return shape == Shape::Three ? three : shape == Shape::Four ? four : five;
}

// One pattern for each distinct orientation: a three and a five look the same again after three
// turns, a four after two. The offsets start from one of the pattern's cells, not always its
// centre: the first four has its centre at (1,1) with tiles at (0,0), (2,0) and (1,3) around it.
const std::vector<std::vector<Cell>>& FitPatterns(Shape shape) {
    static const std::vector<std::vector<Cell>> three = {
        {{0, 0}, {0, 2}, {0, 4}}, {{0, 2}, {1, 1}, {2, 0}}, {{0, 0}, {1, 1}, {2, 2}}};
    static const std::vector<std::vector<Cell>> four = {{{0, 0}, {1, 1}, {1, 3}, {2, 0}},
                                                        {{0, 0}, {1, -3}, {1, -1}, {2, 0}}};
    static const std::vector<std::vector<Cell>> five = {{{0, 0}, {1, 1}, {-1, -1}, {-1, 1}, {1, -1}},
                                                        {{0, 0}, {-1, -1}, {1, 1}, {0, 2}, {0, -2}},
                                                        {{0, 0}, {-1, 1}, {1, -1}, {0, 2}, {0, -2}}};
    return shape == Shape::Three ? three : shape == Shape::Four ? four : five;
}

// Takes offsets, not board cells: in an offset x + y is even, so both halvings are exact. Turns
// may be negative or above 5; -1 becomes 5. Both new values are worked out from the old c before
// it is replaced.
Cell Turned(Cell c, int turns) {
    // 60 degrees clockwise in doubled coordinates: (1,1) -> (1,-1) -> (0,-2) -> ...
    for (int t = 0; t < ((turns % 6) + 6) % 6; ++t) c = {(c.x + c.y) / 2, (c.y - 3 * c.x) / 2};
    return c;
}

// ---- numbers --------------------------------------------------------------------------------

bool Available::Has(int number) const {
    for (int i = 0; i < size; ++i) {
        if (n[static_cast<size_t>(i)] == number) return true;
    }
    return false;
}

void Available::Add(int number) {
    // Bombs, other numbers outside 1 to 9 and duplicates are dropped quietly, so the list holds at
    // most nine entries and callers need no test of their own.
    if (number < 1 || number > 9 || Has(number)) return;
    n[static_cast<size_t>(size++)] = static_cast<std::int8_t>(number);
}

void Available::Remove(int number) {
    for (int i = 0; i < size; ++i) {
        if (n[static_cast<size_t>(i)] != number) continue;
        // Closes the gap without reordering, because DrawNumber picks by position and another
        // order would give other numbers for the same seed.
        for (int j = i; j + 1 < size; ++j) n[static_cast<size_t>(j)] = n[static_cast<size_t>(j + 1)];
        --size;
        n[static_cast<size_t>(size)] = 0;  // so that equal lists compare equal
        return;
    }
}

// Takes long long so that the caller's sum is made without overflow before it is cut to the range.
int ClampScore(long long value) { return static_cast<int>(std::clamp(value, 0LL, static_cast<long long>(Game::MaxScore))); }
int ClampCoin(long long value) { return static_cast<int>(std::clamp(value, 0LL, static_cast<long long>(Game::MaxCoin))); }
// The top is one more than the most coins ClampCoin lets a player hold, so a price that has grown
// that far can no longer be met. The bottom of 1 keeps a price of 0 from staying free after
// doubling.
int DoubledPrice(int price) {
    return static_cast<int>(std::clamp(2LL * price, 1LL, static_cast<long long>(Game::MaxCoin) + 1));
}

namespace {

void AddScore(Game& g, int points) { g.score = ClampScore(static_cast<long long>(g.score) + points); }
void AddCoins(Game& g, int coins) { g.coins = ClampCoin(static_cast<long long>(g.coins) + coins); }


// While 9 is in play a draw first takes it out with a chance of one in three, and once out it
// stays out until the next deal rebuilds the list.
int DrawNumber(Game& g) {
    Available& a = g.available;
    if (a.size == 0) return 1;
    // The extra draw happens just while 9 is listed, so its presence also shifts the random
    // sequence for what follows.
    if (a.Has(9) && g.random.Range(0, 3) == 0) a.Remove(9);
    return a.At(g.random.Range(0, a.size));
}

}  // namespace

// One coin for every 100 points: one check pays at most one, and a threshold passed by more
// catches up one step at each later check.
bool CheckNextCoinScore(Game& g) {
    // With a score of 250 and a threshold of 100, this check pays one coin and moves to 200, the
    // next pays one and moves to 300, and the one after pays nothing.
    if (g.score < g.nextCoinScore) return false;
    // Near the top of int the threshold stays where it is rather than overflow.
    if (g.nextCoinScore <= INT_MAX - Game::CoinStep) g.nextCoinScore += Game::CoinStep;
    AddCoins(g, 1);
    return true;
}

// Builds the list from nothing: 1 to 3, then what the tutorial and the score open, then the
// numbers on the board. With tipStatus 3 and a score of 600 that is 1 to 6, and an 8 on the board
// is added after them.
void RefreshAvailable(Game& g) {
    g.available = Available{};
    for (int n : {1, 2, 3}) g.available.Add(n);
    if (g.tipStatus > 2) {
        g.available.Add(4);
        g.available.Add(5);
        if (g.score >= 500) g.available.Add(6);
        if (g.score >= 1000) g.available.Add(7);
    }
    // Board::Index runs column by column, as this scan always has: the numbers come in the same order.
    unsigned have = 0;
    // Bit n is set when number n is listed already.
    for (int i = 0; i < g.available.size; ++i) have |= 1u << g.available.At(i);
    for (std::int8_t v : g.board.n) {
        // The range test comes before the shift, so empty cells and bombs are passed over and the
        // shift stays within 1 to 9.
        if (v < 1 || v > 9 || (have & (1u << v)) != 0) continue;
        have |= 1u << v;
        g.available.Add(v);
    }
}

// Fills the tiles still at -1 in index order. Numbers set beforehand stay, which is how Undo and
// GiveReplacementNumbers fix some tiles and leave the rest to chance.
void DrawNumbers(Game& g, Piece& piece) {
    const int size = piece.Size();
    for (int i = 0; i < size; ++i) {
        auto& mine = piece.numbers[static_cast<size_t>(i)];
        if (mine != -1) continue;
        // No piece holds three tiles of one number.
        auto twoOthers = [&](int number) {
            int count = 0;
            for (int j = 0; j < size; ++j) count += j != i && piece.numbers[static_cast<size_t>(j)] == number ? 1 : 0;
            return count >= 2;
        };
        // A tile has at most four others beside it, so at most two numbers can be barred. The list
        // from RefreshAvailable has at least 1, 2 and 3, so a redraw can find one that is allowed.
        int number = DrawNumber(g);
        while (twoOthers(number)) number = DrawNumber(g);
        mine = static_cast<std::int8_t>(number);
    }
}

// Asks whether there is room for the shape in some orientation, not whether a drop could reach it.
// The scan goes column by column from the left, upwards, and the first fit is reported. Either
// pointer may be null, and neither target is written when nothing fits.
bool FitsSomewhere(const Board& board, Shape shape, int* column, int* index) {
    const auto& patterns = FitPatterns(shape);
    for (int c = 0; c < kColumns; ++c) {
        for (int r = Board::BottomRow(c); r < kRows; r += 2) {
            for (size_t p = 0; p < patterns.size(); ++p) {
                const auto& pattern = patterns[p];
                bool fits = true;
                for (const Cell& d : pattern) {
                    const int x = c + d.x;
                    const int y = r + d.y;
                    // At reads 0 off the board, so without the Inside test a pattern hanging over
                    // the edge would seem to fit.
                    if (!Board::Inside(x, y) || board.At(x, y) != 0) {
                        fits = false;
                        break;
                    }
                }
                if (fits) {
                    if (column != nullptr) *column = c;
                    if (index != nullptr) *index = static_cast<int>(p);
                    return true;
                }
            }
        }
    }
    return false;
}

namespace {

// The shapes the game has pieces for that fit now, in their order; how many.
int FittingShapes(const Game& g, std::array<Shape, kShapes>& out) {
    int count = 0;
    for (int s = 0; s < kShapes; ++s) {
        // Bit s of g.shapes allows shape s: a value of 5 allows shapes 0 and 2 and leaves out 1.
        if ((g.shapes >> s & 1) != 0 && FitsSomewhere(g.board, static_cast<Shape>(s))) {
            out[static_cast<size_t>(count++)] = static_cast<Shape>(s);
        }
    }
    return count;
}

// Ends the game by its flags alone; g.piece keeps its old content, so hasPiece must be read before
// the piece is used.
void Lose(Game& g, Steps* steps) {
    g.hasPiece = false;
    g.lost = true;
    if (steps != nullptr) {
        Step& s = steps->emplace_back();
        s.kind = Step::Kind::Lost;
        s.scoreAfter = g.score;
    }
}

// Call it once the numbers are drawn, as the step records g.piece as it stands.
void Dealt(Game& g, Steps* steps) {
    g.hasPiece = true;
    g.lost = false;
    if (steps != nullptr) {
        Step& s = steps->emplace_back();
        s.kind = Step::Kind::Deal;
        s.piece = g.piece;
        s.scoreAfter = g.score;
    }
}

}  // namespace

// The list is rebuilt before the numbers are drawn from it, and the shape is drawn before the
// numbers. A lost game returns before any draw.
void Deal(Game& g, Steps* steps) {
    RefreshAvailable(g);
    std::array<Shape, kShapes> fitting{};
    const int count = FittingShapes(g, fitting);
    if (count == 0) {
        Lose(g, steps);
        return;
    }
    // A fresh piece is needed because DrawNumbers keeps whatever is not -1, so the old numbers
    // would carry over.
    g.piece = Piece{};
    g.piece.shape = fitting[static_cast<size_t>(g.random.Range(0, count))];
    DrawNumbers(g, g.piece);
    Dealt(g, steps);
}

// Hands out the shape asked for without testing that it fits, rebuilding the list of numbers or
// recording a step.
void DealGiven(Game& g, Shape shape) {
    g.piece = Piece{};
    g.piece.shape = shape;
    DrawNumbers(g, g.piece);
    g.hasPiece = true;
    g.lost = false;
}

// ---- landing --------------------------------------------------------------------------------

bool Landing(const Board& board, const Piece& piece, Drop drop, std::array<Cell, 5>& cells) {
    // The board hangs from its top, so each tile goes to the highest free cell of its column, and
    // tiles of this piece sharing a column queue below one another. The board is not changed. On
    // false some of cells may already be written, so a caller should use them on true alone.
    const auto& offsets = TileOffsets(piece.shape);
    const int size = piece.Size();
    std::array<Cell, 5> at{};
    std::array<int, 5> order{};
    // Every shape's offsets after each number of turns, worked out once.
    static const auto turned = [] {
        // Indexed by shape, turns and tile. The slots past a shape's size stay at (0,0) and are
        // not read, as the loops stop at piece.Size().
        std::array<std::array<std::array<Cell, 5>, 6>, 3> t{};
        for (int s = 0; s < 3; ++s) {
            const auto& o = TileOffsets(static_cast<Shape>(s));
            for (int r = 0; r < 6; ++r) {
                for (size_t i = 0; i < o.size(); ++i) t[static_cast<size_t>(s)][static_cast<size_t>(r)][i] = Turned(o[i], r);
            }
        }
        return t;
    }();
    (void)offsets;
    // Brings any count of turns into 0 to 5, the same way as Turned, since a negative one would
    // index outside the table.
    const auto& mine = turned[static_cast<size_t>(piece.shape)][static_cast<size_t>(((drop.turns % 6) + 6) % 6)];
    for (int i = 0; i < size; ++i) {
        const Cell o = mine[static_cast<size_t>(i)];
        // Here y is just the tile's height within the piece, used for ordering; the board row is
        // found further down.
        at[static_cast<size_t>(i)] = {drop.column + o.x, o.y};
        if (at[static_cast<size_t>(i)].x < 0 || at[static_cast<size_t>(i)].x >= kColumns) return false;
        order[static_cast<size_t>(i)] = i;
    }
    // Highest first; tiles in one row keep their order.
    for (int k = 1; k < size; ++k) {
        const int i = order[static_cast<size_t>(k)];
        int j = k;
        // The strict comparison is what leaves tiles of equal height in index order.
        while (j > 0 && at[static_cast<size_t>(order[static_cast<size_t>(j - 1)])].y < at[static_cast<size_t>(i)].y) {
            order[static_cast<size_t>(j)] = order[static_cast<size_t>(j - 1)];
            --j;
        }
        order[static_cast<size_t>(j)] = i;
    }
    for (int k = 0; k < size; ++k) {
        const int i = order[static_cast<size_t>(k)];
        const int x = at[static_cast<size_t>(i)].x;
        int above = 0;
        for (int j = 0; j < k; ++j) above += at[static_cast<size_t>(order[static_cast<size_t>(j)])].x == x ? 1 : 0;
        // Tiles of this piece placed earlier in the same column are not on the board yet, so each
        // takes one cell off. If the top free row of column 3 is 10, an upright three lands on
        // rows 10, 8 and 6.
        const int y = board.TopFree(x) - 2 * above;
        // One tile without room refuses the whole drop.
        if (y < 0) return false;
        cells[static_cast<size_t>(i)] = {x, y};
    }
    return true;
}

// ---- resolving ------------------------------------------------------------------------------

namespace {

// A cell also counts as adjacent to itself, and SetDistances depends on that for its root.
bool Adjacent(Cell a, Cell b) {
    const int dx = a.x - b.x;
    const int dy = a.y - b.y;
    return (dx == 0 && (dy == 0 || dy == 2 || dy == -2)) || ((dx == 1 || dx == -1) && (dy == 1 || dy == -1));
}

// Plain and trivially made, so the work arrays of a merge cost nothing to set up.
struct Pos {
    int x;
    int y;
    operator Cell() const { return {x, y}; }  // NOLINT: the rules read it as a cell
};

// The flag is SetDistances' mark: 0 not reached, 1 labelled, 2 expanded. The distance is the label
// that sets the merge order.
struct Entry {
    Pos c;
    int flag;
    int distance;
};

// The first size entries are meaningful; the rest of the array is left unset.
struct Group {
    std::array<Entry, kCells> e;
    int size = 0;
};

// The group of equal tiles around a cell, kept in order of row descending, then column
// ascending: its first entry, the root, is its highest tile, the leftmost of those.
void Collect(const Board& b, int number, int x, int y, std::array<bool, kCells>& seen, Group& g) {
    if (!Board::Inside(x, y)) return;
    const int index = Board::Index(x, y);
    // A seed that does not hold the number leaves the group empty.
    if (b.n[static_cast<size_t>(index)] != number || seen[static_cast<size_t>(index)]) return;
    // Marked before going on to the neighbours, or two touching tiles would call each other
    // without end.
    seen[static_cast<size_t>(index)] = true;
    int at = 0;
    // Stops at the first entry that lies lower, or further right in the same row; the new tile
    // goes in before it.
    while (at < g.size && !(g.e[static_cast<size_t>(at)].c.y < y ||
                            (g.e[static_cast<size_t>(at)].c.y == y && g.e[static_cast<size_t>(at)].c.x > x))) {
        ++at;
    }
    for (int k = g.size; k > at; --k) g.e[static_cast<size_t>(k)] = g.e[static_cast<size_t>(k - 1)];
    g.e[static_cast<size_t>(at)] = Entry{{x, y}, 0, 0};
    ++g.size;
    for (const auto& d : kNeighbours) {
        const int nx = x + d[0];
        const int ny = y + d[1];
        if (!Board::Inside(nx, ny)) continue;
        const auto ni = static_cast<size_t>(Board::Index(nx, ny));
        if (b.n[ni] == number && !seen[ni]) Collect(b, number, nx, ny, seen, g);
    }
}

// The first group of three or more, scanning rows from the bottom, columns from the left.
bool FirstGroup(const Board& b, Group& g) {
    // Kept across the whole scan, so a pair that was too small is not filled again from its other
    // tile.
    std::array<bool, kCells> seen{};
    // A cell is marked when pushed and so goes in at most once: the stack cannot outgrow kCells,
    // and the 112 indexes fit in eight bits.
    std::array<std::uint8_t, kCells> stack{};
    for (int y = 0; y < kRows; ++y) {
        for (int x = Board::FirstColumn(y); x < kColumns; x += 2) {
            const int number = b.At(x, y);
            // Bombs are not skipped, so three touching tiles of 10 are a group like any other.
            if (number == 0 || seen[static_cast<size_t>(Board::Index(x, y))]) continue;
            // The whole group of equal tiles, in whatever order the fill reaches them.
            g.size = 0;
            int top = 0;
            stack[static_cast<size_t>(top++)] = static_cast<std::uint8_t>(Board::Index(x, y));
            seen[static_cast<size_t>(Board::Index(x, y))] = true;
            while (top > 0) {
                const int index = stack[static_cast<size_t>(--top)];
                // Undoes Board::Index: 37 is column 2, row 5, since 2 * 16 + 5 = 37.
                const int cx = index / kRows;
                const int cy = index % kRows;
                g.e[static_cast<size_t>(g.size++)] = Entry{{cx, cy}, 0, 0};
                for (const auto& d : kNeighbours) {
                    const int nx = cx + d[0];
                    const int ny = cy + d[1];
                    if (!Board::Inside(nx, ny)) continue;
                    const auto ni = static_cast<size_t>(Board::Index(nx, ny));
                    if (b.n[ni] != number || seen[ni]) continue;
                    seen[ni] = true;
                    stack[static_cast<size_t>(top++)] = static_cast<std::uint8_t>(ni);
                }
            }
            if (g.size < 3) continue;
            // Highest row first, the leftmost first within a row: the root is the first entry.
            std::sort(g.e.begin(), g.e.begin() + g.size, [](const Entry& a, const Entry& c) {
                return a.c.y != c.c.y ? a.c.y > c.c.y : a.c.x < c.c.x;
            });
            return true;
        }
    }
    return false;
}

// Depth-first labels from the root: every tile gets one more than the tile that reached it
// first. The merge order depends on this exact walk, not on shortest distances.
void SetDistances(int p, Group& g) {
    // A reference into the group, so a change to this entry's own label within the loop below is
    // seen by the entries after it.
    Entry& ep = g.e[static_cast<size_t>(p)];
    if (ep.flag == 2) return;
    if (ep.flag == 1) ep.flag = 2;
    std::array<int, kCells> found;
    int count = 0;
    for (int q = 0; q < g.size; ++q) {
        Entry& eq = g.e[static_cast<size_t>(q)];
        // The root comes in from Merge with flag 0 and is adjacent to itself, so it is labelled
        // first: its 0 becomes 1 and its neighbours then get 2. An upright line of three is
        // labelled 1, 2, 3 from the top.
        if (eq.flag < 1 && Adjacent(ep.c, eq.c)) {
            eq.distance = ep.distance + 1;
            eq.flag = 1;
            found[static_cast<size_t>(count++)] = q;
        }
    }
    // All neighbours are labelled before any is followed; then the first one's branch is finished
    // before the second's begins, so a tile can get a label above its shortest distance.
    for (int k = 0; k < count; ++k) SetDistances(found[static_cast<size_t>(k)], g);
}

// By label, taking the middle entry as the pivot: the order among equal labels is this sort's.
void Quicksort(const Entry* in, int n, Entry* out) {
    if (n <= 1) {
        if (n == 1) out[0] = in[0];
        return;
    }
    // Equal labels do not keep their order: of two equal entries, entry 1 is the pivot and entry 0
    // goes to its right, so they swap. Another sort would change which tile flies where.
    const int middle = n / 2;
    const Entry pivot = in[middle];
    std::array<Entry, kCells> left;
    std::array<Entry, kCells> right;
    int nl = 0;
    int nr = 0;
    for (int i = 0; i < n; ++i) {
        if (i == middle) continue;
        if (in[i].distance < pivot.distance) {
            left[static_cast<size_t>(nl++)] = in[i];
        } else {
            right[static_cast<size_t>(nr++)] = in[i];
        }
    }
    Quicksort(left.data(), nl, out);
    // Exactly nl entries are smaller, so this is the pivot's final place, and the right part
    // starts just after it.
    out[nl] = pivot;
    Quicksort(right.data(), nr, out + nl + 1);
}

// Expects the group as FirstGroup leaves it, with the root in entry 0. The other tiles are scored
// and cleared one by one, then the root goes up by one; the holes are left for Settle. Three 2s
// give 6 points and a 3.
void Merge(Game& g, Group& group, Steps* steps) {
    // SetDistances reads old flags as tiles already reached, so both marks must start at 0.
    for (int i = 0; i < group.size; ++i) group.e[static_cast<size_t>(i)].flag = group.e[static_cast<size_t>(i)].distance = 0;
    SetDistances(0, group);
    std::array<Entry, kCells> sorted;
    Quicksort(group.e.data(), group.size, sorted.data());
    const int n = group.size;

    Step* step = nullptr;
    if (steps != nullptr) {
        // The pointer stays good to the end because no other step is added during the merge.
        step = &steps->emplace_back();
        step->kind = Step::Kind::Merge;
        for (int i = 0; i < n; ++i) step->group.push_back(sorted[static_cast<size_t>(i)].c);
    }
    // The tiles fly in from the highest label down, each into its neighbour with the smallest
    // label below its own (among equals, the one latest in the order).
    int dist = sorted[static_cast<size_t>(n - 1)].distance;
    // Stops at 1, as entry 0 is the root and stays on the board.
    for (int i = n - 1; i >= 1; --i) {
        const Entry& from = sorted[static_cast<size_t>(i)];
        // True for the first tile of each lower label, so that the tiles of one label go together
        // and the next ones wait.
        bool pause = false;
        if (from.distance != dist) {
            dist = from.distance;
            pause = true;
        }
        int to = i;
        // Looking at earlier entries is enough, since the list is sorted and a smaller label
        // cannot come later.
        for (int k = i - 1; k >= 0; --k) {
            const Entry& e = sorted[static_cast<size_t>(k)];
            if (Adjacent(e.c, from.c) && e.distance < sorted[static_cast<size_t>(to)].distance) to = k;
        }
        // Read before the cell is cleared below, as a tile is worth its own number.
        const int points = g.board.At(from.c);
        AddScore(g, points);
        // Checked for each tile, so the coin belongs to the tile that crosses the threshold. From
        // 97 points with the threshold at 100, three 2s reach 99, then 101, and the second tile
        // pays.
        const bool coin = CheckNextCoinScore(g);
        g.board.Set(from.c, 0);
        if (step != nullptr) step->absorbs.push_back({from.c, sorted[static_cast<size_t>(to)].c, pause, points, coin});
    }
    const Cell root = sorted[0].c;
    const int rootPoints = g.board.At(root);
    AddScore(g, rootPoints);
    const bool rootCoin = CheckNextCoinScore(g);
    // Three 9s make a 10, a bomb, which Resolve sets off once the board has no groups or holes.
    const int number = rootPoints + 1;
    g.board.Set(root, number);
    // Add ignores a bomb. A new number is listed at once because Throw draws from this list
    // without rebuilding it.
    g.available.Add(number);
    // From the third merge after a deal, every merge is a combo: its number in coins and a bonus.
    ++g.comboMerges;
    bool combo = false;
    bool comboCoin = false;
    if (g.comboMerges >= Game::ComboMergeCount) {
        combo = true;
        // The first combo pays 1 coin, the second 2, the third 3, so five merges after one deal
        // pay 6 coins in combos.
        ++g.comboNumber;
        AddCoins(g, g.comboNumber);
        AddScore(g, Game::ComboScore);
        comboCoin = CheckNextCoinScore(g);
    }
    if (step != nullptr) {
        step->root = root;
        step->rootPoints = rootPoints;
        step->rootCoin = rootCoin;
        step->number = number;
        step->combo = combo;
        // Zero without a combo, so CoinsPaid can add it up without looking at the combo flag.
        step->comboNumber = combo ? g.comboNumber : 0;
        step->comboCoin = comboCoin;
        step->scoreAfter = g.score;
    }
}

}  // namespace

// Every tile below a hole rises to close it, columns from the right, tiles from the top down.
bool Settle(Game& g, Steps* steps) {
    // The step is made at the first rise, so a board already at rest records none.
    Step* step = nullptr;
    bool moved = false;
    for (int x = kColumns - 1; x >= 0; --x) {
        int gap = 0;
        for (int y = Board::TopRow(x); y >= 0; y -= 2) {
            const int v = g.board.At(x, y);
            if (v == 0) {
                ++gap;
                continue;
            }
            if (gap == 0) continue;
            // The gap counts the holes passed so far in this column. With rows 14 and 12 empty,
            // the tile on row 10 rises to 14. Going from the top down, the target has been emptied
            // or was empty already.
            g.board.Set(x, y + 2 * gap, v);
            g.board.Set(x, y, 0);
            moved = true;
            if (steps != nullptr) {
                if (step == nullptr) {
                    step = &steps->emplace_back();
                    step->kind = Step::Kind::Settle;
                }
                step->rises.push_back({{x, y}, {x, y + 2 * gap}});
            }
        }
    }
    if (step != nullptr) step->scoreAfter = g.score;
    return moved;
}

namespace {

// The highest bomb, the leftmost of equally high ones; row 0 is not searched.
bool BombCell(const Board& b, Cell& at) {
    for (int y = kRows - 1; y >= 1; --y) {
        for (int x = 0; x < kColumns; ++x) {
            if (b.At(x, y) > 9) {
                at = {x, y};
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// A band of half-rows around the centre, swept across the whole board; every existing cell of it
// counts, empty or not.
void Explode(Game& g, Cell start, int rowNumber, bool scored, Steps* steps) {
    const bool hasBomb = Board::Inside(start.x, start.y) && g.board.At(start) != 0;
    if (hasBomb) g.board.Set(start, 0);
    int leftC = start.x;
    int rightC = start.x + 1;
    // The halving rounds down: 3 rows give one on either side of the centre, and 6 give three on
    // either side.
    int startR = start.y - rowNumber / 2;
    int endR = start.y + rowNumber / 2;
    // At the top edge the band moves down by one, so it still covers three rows of the board.
    if (start.y == 15) {
        startR = 13;
        endR = 15;
    }
    // Starts with the centre's own share, which is why the sweep skips that cell. Around (3,8) the
    // band holds 11 cells, so the blast is worth 11 times BombScore.
    int total = Game::BombScore;
    // The two columns start side by side and move apart until both have left the board, so each
    // column is swept once, wherever the centre is.
    while (leftC >= 0 || rightC <= kColumns - 1) {
        for (int r = startR; r <= endR; ++r) {
            if (!(leftC == start.x && r == start.y) && Board::Exists(leftC, r)) {
                g.board.Set(leftC, r, 0);
                total += Game::BombScore;
            }
            if (Board::Exists(rightC, r)) {
                g.board.Set(rightC, r, 0);
                total += Game::BombScore;
            }
        }
        --leftC;
        ++rightC;
    }
    if (scored) AddScore(g, total);
    // Runs for an unscored blast too, where it can still pay a coin owed from earlier points.
    const bool coin = CheckNextCoinScore(g);
    if (steps != nullptr) {
        Step& s = steps->emplace_back();
        s.kind = Step::Kind::Bomb;
        s.centre = start;
        s.hasBomb = hasBomb;
        s.rowNumber = rowNumber;
        s.scored = scored;
        s.points = scored ? total : 0;
        s.coin = coin;
        s.scoreAfter = g.score;
    }
}

namespace {

Group ToGroup(const std::vector<Labelled>& list) {
    Group g;
    // Entries beyond the size of the board are cut off rather than written past the array.
    g.size = static_cast<int>(std::min<size_t>(list.size(), kCells));
    for (int i = 0; i < g.size; ++i) {
        const Labelled& l = list[static_cast<size_t>(i)];
        g.e[static_cast<size_t>(i)] = Entry{{l.cell.x, l.cell.y}, l.flag, l.distance};
    }
    return g;
}

std::vector<Labelled> FromEntries(const Entry* e, int n) {
    std::vector<Labelled> list;
    for (int i = 0; i < n; ++i) list.push_back({e[i].c, e[i].flag, e[i].distance});
    return list;
}

}  // namespace

// Gives the group at any size, even a single tile, in Collect's order; it is empty when the seed
// does not hold the number.
std::vector<Labelled> SameNumberGroup(const Board& board, int number, Cell seed) {
    std::array<bool, kCells> seen{};
    Group g;
    g.size = 0;
    Collect(board, number, seed.x, seed.y, seen, g);
    return FromEntries(g.e.data(), g.size);
}

// Goes on from the flags and labels already in the list and, unlike Merge, does not clear them.
// Tiles not connected to the one at from keep theirs.
void LabelGroup(std::vector<Labelled>& group, size_t from) {
    if (from >= group.size()) return;
    Group g = ToGroup(group);
    SetDistances(static_cast<int>(from), g);
    group = FromEntries(g.e.data(), g.size);
}

// Uses the same sort as Merge, so equal labels come out in the same order as in the game.
std::vector<Labelled> SortByLabel(const std::vector<Labelled>& group) {
    const Group g = ToGroup(group);
    std::array<Entry, kCells> sorted;
    Quicksort(g.e.data(), g.size, sorted.data());
    return FromEntries(sorted.data(), g.size);
}

// Adds up the coins the recorded steps earned. A merge with one paying tile, combo number 2 and a
// paying combo bonus gives 1 + 2 + 1 = 4.
int CoinsPaid(const Steps& steps) {
    int coins = 0;
    for (const Step& s : steps) {
        for (const Absorb& a : s.absorbs) coins += a.coin ? 1 : 0;
        coins += (s.rootCoin ? 1 : 0) + s.comboNumber + (s.comboCoin ? 1 : 0) + (s.coin ? 1 : 0);
    }
    return coins;
}

// Groups go first, then holes, then one bomb at a time, and each change starts the search again.
// It comes to an end because merges and blasts remove tiles and settling just moves them up.
void Resolve(Game& g, bool deal, Steps* steps) {
    Group group;
    while (true) {
        if (FirstGroup(g.board, group)) {
            Merge(g, group, steps);
            Settle(g, steps);
            continue;
        }
        if (Settle(g, steps)) continue;
        Cell bomb;
        if (BombCell(g.board, bomb)) {
            Explode(g, bomb, 3, true, steps);
            continue;
        }
        break;
    }
    // Before the deal, so the best score is right even if the deal ends the game.
    g.best = std::max(g.best, g.score);
    // The combo counters restart with a new piece; without a deal they run on.
    if (deal) {
        g.comboMerges = 0;
        g.comboNumber = 0;
        Deal(g, steps);
    }
}

// A refused drop changes nothing. True means the piece landed, and the game may still have been
// lost by the deal that follows, so callers must look at g.lost.
bool DropPiece(Game& g, Drop drop, Steps* steps, std::array<Cell, 5>* landed) {
    if (!g.hasPiece || g.lost) return false;
    std::array<Cell, 5> cells{};
    if (!Landing(g.board, g.piece, drop, cells)) return false;
    if (landed != nullptr) *landed = cells;
    // Taken before the first tile is placed, since Resolve changes the board, the score and the
    // piece.
    UndoRecord& r = g.undo;
    r.valid = true;
    r.board = g.board;
    r.piece = g.piece;
    r.pieceKnown = true;
    r.numbers.assign(g.piece.numbers.begin(), g.piece.numbers.begin() + g.piece.Size());
    r.scores = true;
    r.score = g.score;
    r.best = g.best;
    r.nextCoinScore = g.nextCoinScore;
    r.comboMerges = g.comboMerges;
    r.comboNumber = g.comboNumber;
    // Each drop opens one undo of its own.
    g.undoUsed = false;
    const int coinsBefore = g.coins;

    for (int i = 0; i < g.piece.Size(); ++i) g.board.Set(cells[static_cast<size_t>(i)], g.piece.numbers[static_cast<size_t>(i)]);
    g.hasPiece = false;
    Resolve(g, true, steps);
    // Known just now, after the merges have paid. Undo takes back this amount rather than restore
    // the old purse.
    r.coinsEarned = g.coins - coinsBefore;
    return true;
}

// ---- the hammer -----------------------------------------------------------------------------

bool CanStrike(const Game& g) {
    return g.hasPiece && !g.lost && g.tipStatus > 1 && !g.board.Empty() &&
           (g.coins >= g.hammerPrice || g.hammerVideo == HammerVideo::Won);
}

// An empty cell or one off the board is refused before anything is paid.
bool Strike(Game& g, Cell cell, Steps* steps) {
    if (!CanStrike(g) || g.board.At(cell) == 0) return false;
    // Coins go first, so a video already won is kept while the player can pay.
    if (g.coins >= g.hammerPrice) {
        g.coins -= g.hammerPrice;
    } else {
        g.hammerVideo = HammerVideo::Used;
    }
    // The price doubles however the strike was paid for.
    g.hammerPrice = DoubledPrice(g.hammerPrice);
    g.board.Set(cell, 0);
    // No piece is owed: the waiting piece stays, and the merges count on towards the next combo.
    Resolve(g, false, steps);
    return true;
}

// The video goes from Open to Won to Used, and NewGamePowerUps opens it again, so it helps once a
// game and just when the coins fall short.
bool WinHammerVideo(Game& g) {
    if (g.hammerVideo != HammerVideo::Open || g.coins >= g.hammerPrice) return false;
    g.hammerVideo = HammerVideo::Won;
    return true;
}

// ---- the trash ------------------------------------------------------------------------------

bool CanThrow(const Game& g, bool byVideo) {
    if (!g.hasPiece || g.lost || g.tipStatus <= 1) return false;
    // The two ways exclude each other: the video is for a player who cannot pay, and it counts
    // once a game.
    return byVideo ? !g.trashVideoUsed && g.coins < g.trashPrice : g.coins >= g.trashPrice;
}

// Tiles hang from the top, so going up from row 0 the first one met is the lowest of the column,
// and a new tile would hang one cell under it: below row 8, that is row 6.
Cell ReplacementLanding(const Board& b, int column) {
    for (int r = 0; r < kRows; ++r) {
        if (b.At(column, r) != 0) return {column, r - 2};
    }
    return {column, kRows - 1};
}

// Leaves out the cell below and skips bombs. The order of the list matters, as MatchNumber takes
// the first match it finds.
int NumbersAround(const Board& b, Cell at, std::array<Cell, 5>& out) {
    const Cell cells[] = {{at.x - 1, at.y - 1}, {at.x - 1, at.y + 1}, {at.x, at.y + 2}, {at.x + 1, at.y + 1},
                          {at.x + 1, at.y - 1}};
    int count = 0;
    for (const Cell& c : cells) {
        const int v = b.At(c);
        if (v != 0 && v <= 9) out[static_cast<size_t>(count++)] = c;
    }
    return count;
}

// Looks first for two equal numbers around the landing cell, then for one of them that has an
// equal tile next to it. Either way one more tile could make three. Gives -1 if there is neither.
int MatchNumber(const Board& b, const std::array<Cell, 5>& near, int count) {
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (b.At(near[static_cast<size_t>(i)]) == b.At(near[static_cast<size_t>(j)])) return b.At(near[static_cast<size_t>(i)]);
        }
    }
    for (int i = 0; i < count; ++i) {
        std::array<Cell, 5> second{};
        const int n = NumbersAround(b, near[static_cast<size_t>(i)], second);
        for (int k = 0; k < n; ++k) {
            if (b.At(second[static_cast<size_t>(k)]) == b.At(near[static_cast<size_t>(i)])) return b.At(near[static_cast<size_t>(i)]);
        }
    }
    return -1;
}

void GiveReplacementNumbers(const Board& b, Piece& piece, int column) {
    std::array<Cell, 5> near{};
    const int nearCount = NumbersAround(b, ReplacementLanding(b, column), near);
    const int matched = MatchNumber(b, near, nearCount);
    // With nothing nearby, all tiles stay open for DrawNumbers.
    if (matched == -1 && nearCount == 0) return;
    // One tile to join a pair already there; two side by side to make a three with a single one.
    const int n = matched != -1 ? matched : b.At(near[0]);
    // With 4 and 7 nearby and no match, tiles 0 and 1 both become 4; with two 4s nearby, tile 1
    // alone does.
    piece.numbers[1] = static_cast<std::int8_t>(n);
    if (matched == -1) piece.numbers[0] = static_cast<std::int8_t>(n);
}

bool Throw(Game& g, bool byVideo, Steps* steps) {
    if (!CanThrow(g, byVideo)) return false;
    if (byVideo) {
        g.trashVideoUsed = true;
    } else {
        g.coins -= g.trashPrice;
    }
    // Doubled for a throw paid by video too.
    g.trashPrice = DoubledPrice(g.trashPrice);
    g.hasPiece = false;

    std::array<Shape, kShapes> fitting{};
    const int count = FittingShapes(g, fitting);
    if (count == 0) {
        Deal(g, steps);  // which finds nothing to deal either: the game is lost
        return true;
    }
    g.piece = Piece{};
    g.piece.shape = fitting[static_cast<size_t>(g.random.Range(0, count))];
    int column = 0;
    // Gives the column of the first fit, and the helpful numbers are chosen for that place.
    FitsSomewhere(g.board, g.piece.shape, &column);
    GiveReplacementNumbers(g.board, g.piece, column);
    // The others draw from the numbers as the board keeps them, not rebuilt for this piece.
    DrawNumbers(g, g.piece);
    Dealt(g, steps);
    return true;
}

// ---- the undo -------------------------------------------------------------------------------

void AddUndoCharges(Game& g, int charges) {
    // A negative stock counts as none: -3 with 2 charges added gives 2. The sum is made in long
    // long and cut to int afterwards.
    const long long stock = static_cast<long long>(std::max(0, g.undoStock)) + charges;
    g.undoStock = static_cast<int>(std::clamp<long long>(stock, 0, INT_MAX));
}

bool CanUndo(const Game& g) {
    // The stock is not asked here, since a video can pay in its place; Undo checks it.
    return g.undo.valid && !g.undoUsed && g.hasPiece && !g.lost && g.tipStatus > 1 && !g.board.Empty();
}

bool Undo(Game& g, bool byVideo) {
    if (!CanUndo(g) || (!byVideo && g.undoStock <= 0)) return false;
    // The charge from the video is taken off again on the next line, so the stock ends as it was.
    if (byVideo) AddUndoCharges(g, 1);
    g.undoStock = std::max(0, g.undoStock - 1);
    g.undoUsed = true;
    const UndoRecord& r = g.undo;
    g.board = r.board;
    if (r.scores) {
        // The drop is taken back whole: its points, its coins, its best score.
        g.score = r.score;
        g.best = r.best;
        g.nextCoinScore = r.nextCoinScore;
        g.comboMerges = r.comboMerges;
        g.comboNumber = r.comboNumber;
        // Takes off what the drop earned instead of restoring the old amount, so coins spent since
        // stay spent. If less is left than was earned, the purse stops at 0.
        g.coins = ClampCoin(static_cast<long long>(g.coins) - r.coinsEarned);
    }
    if (r.pieceKnown) {
        g.piece = Piece{};
        g.piece.shape = r.piece.shape;
    } else {
        // A record that names no piece gives a dealt one, which still takes the recorded numbers.
        Deal(g);
        // The undo still counts: the charge is used and the board is back, though no allowed shape
        // fits on it.
        if (g.lost) return true;
    }
    for (int i = 0; i < g.piece.Size(); ++i) {
        // A number missing from the record, or outside 1 to 9, leaves the tile as it is, to be
        // drawn below if it is still open.
        const int n = static_cast<size_t>(i) < r.numbers.size() ? r.numbers[static_cast<size_t>(i)] : -1;
        if (n >= 1 && n <= 9) g.piece.numbers[static_cast<size_t>(i)] = static_cast<std::int8_t>(n);
    }
    DrawNumbers(g, g.piece);
    g.hasPiece = true;
    g.lost = false;
    return true;
}

// ---- the revive -----------------------------------------------------------------------------

void Revive(Game& g, Steps* steps) {
    // Does not test whether a revive was used before; that is for the caller to ask.
    g.reviveUsed = true;
    g.lost = false;
    g.hasPiece = false;
    // Centred on a cell that does not exist, so there is no bomb: rows -1 to 5, every cell of the
    // lowest six half-rows, for no points.
    Explode(g, {2, 2}, 6, false, steps);
    // A lost game has no piece waiting, so one is dealt here, and the combo counters restart with
    // it.
    Resolve(g, true, steps);
}

// ---- the surprise box -----------------------------------------------------------------------

int BoxPercent(const Game& g) {
    const float progress = std::min(static_cast<float>(static_cast<long long>(g.score) - g.boxScore),
                                    static_cast<float>(Game::BoxFillScore));
    const int percent = static_cast<int>(progress / static_cast<float>(Game::BoxFillScore) * 100.0f);
    // Rounds down to a full ten: a quarter filled is 25 and gives 20. An undo after the box was
    // opened can put the score below boxScore, and the result is then 0.
    return std::max(0, percent / 10 * 10);
}

bool BoxFull(const Game& g) { return static_cast<long long>(g.score) - g.boxScore >= Game::BoxFillScore; }

// Does not check BoxFull itself. The three draws are made whatever is won, so the generator moves
// on alike, and the prize carries both amounts though one is paid: 1 to 5 undos, or 20 to 100
// coins in steps of 20.
Prize OpenBox(Game& g) {
    Prize p;
    p.undo = g.random.Range(1, 6);
    p.coins = g.random.Range(1, 6) * 20;
    p.coinWon = g.random.Range(0, 2) == 0;
    if (p.coinWon) {
        AddCoins(g, p.coins);
    } else {
        AddUndoCharges(g, p.undo);
    }
    // Paid and emptied in one: the box fills again from here, whenever the popup closes.
    g.boxScore = g.score;
    return p;
}

// ---- a new game -----------------------------------------------------------------------------

void NewGamePowerUps(Game& g) {
    // Shared by NewGame and GameManager::Play, so both start from the same prices and with both
    // videos open.
    g.hammerPrice = Game::DefaultPrice;
    g.hammerVideo = HammerVideo::Open;
    g.trashPrice = Game::DefaultPrice;
    g.trashVideoUsed = false;
}

// Clears what belongs to a single game and leaves coins, best score and undo stock alone. No piece
// is dealt: hasPiece is false, and DropPiece refuses until a deal has followed.
void NewGame(Game& g, std::uint64_t seed) {
    g.board = Board{};
    g.piece = Piece{};
    g.hasPiece = false;
    g.score = 0;
    g.nextCoinScore = Game::CoinStep;
    g.comboMerges = 0;
    g.comboNumber = 0;
    NewGamePowerUps(g);
    g.boxScore = 0;
    g.reviveUsed = false;
    g.lost = false;
    g.available = Available{};
    g.random.Seed(seed);
}

}  // namespace tazzle::model
