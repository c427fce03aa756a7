#include "game/model/SavedGame.h"

#include <algorithm>
#include <climits>
#include <string_view>
#include <vector>

namespace tazzle::model {

// ---- the store in memory --------------------------------------------------------------------

bool MemoryKeyValues::Has(const std::string& key) const { return values_.count(key) > 0; }

int MemoryKeyValues::GetInt(const std::string& key, int defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* value = std::get_if<int>(&it->second);
    return value != nullptr ? *value : defaultValue;
}

std::string MemoryKeyValues::GetString(const std::string& key, const std::string& defaultValue) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const std::string* value = std::get_if<std::string>(&it->second);
    return value != nullptr ? *value : defaultValue;
}

void MemoryKeyValues::SetInt(const std::string& key, int value) { values_[key] = value; }
void MemoryKeyValues::SetString(const std::string& key, const std::string& value) { values_[key] = value; }
void MemoryKeyValues::Erase(const std::string& key) { values_.erase(key); }

// ---- reading texts --------------------------------------------------------------------------

namespace {

// Calls `part` with each piece of `text` between separators, in order, until it returns false.
// An empty text is one empty piece, as the game's own split always made it.
template <typename F>
void ForEachPart(std::string_view text, char separator, F part) {
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        if (!part(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start))) return;
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

// At most `limit` pieces; `more` tells whether the text went on past them, so a text of a
// million separators costs no more than the pieces asked for.
std::vector<std::string_view> Parts(std::string_view text, char separator, size_t limit, bool* more = nullptr) {
    std::vector<std::string_view> parts;
    if (more != nullptr) *more = false;
    ForEachPart(text, separator, [&](std::string_view p) {
        if (parts.size() == limit) {
            if (more != nullptr) *more = true;
            return false;
        }
        parts.push_back(p);
        return true;
    });
    return parts;
}

// An optional minus sign and one digit or more, nothing else. The value stops growing far beyond
// any int, so a long run of digits reads as huge instead of wrapping into a small number.
bool ParseInteger(std::string_view s, long long& out) {
    constexpr long long kSaturated = 1LL << 40;
    size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (negative) ++i;
    if (i == s.size()) return false;
    long long value = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c < '0' || c > '9') return false;
        if (value < kSaturated) value = value * 10 + (c - '0');
    }
    out = negative ? -value : value;
    return true;
}

long long Clamp(long long value, long long low, long long high) { return std::clamp(value, low, high); }

void AppendNumbers(std::string& text, const std::vector<int>& numbers) {
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(numbers[i]);
    }
}

// The recorded piece's numbers, in the order stored, leaving out what is no integer. No piece has
// more than five tiles, so the rest of a longer list is nothing an undo could use.
std::vector<int> RecordedNumbers(std::string_view text) {
    constexpr size_t kMostTiles = 5;
    std::vector<int> numbers;
    ForEachPart(text, ',', [&](std::string_view entry) {
        long long n = 0;
        if (ParseInteger(entry, n) && n >= INT_MIN && n <= INT_MAX) numbers.push_back(static_cast<int>(n));
        return numbers.size() < kMostTiles;
    });
    return numbers;
}

// Lenient, as the undo has always been: a record is a convenience, so what cannot be a tile is
// left out and the rest kept.
Board RecordedBoard(std::string_view text) {
    Board board;
    const std::vector<std::string_view> columns = Parts(text, ';', kColumns);
    for (size_t x = 0; x < columns.size(); ++x) {
        const std::vector<std::string_view> rows = Parts(columns[x], ',', kRows);
        for (size_t y = 0; y < rows.size(); ++y) {
            long long n = 0;
            if (!ParseInteger(rows[y], n) || n <= 0 || n > kBomb) continue;
            if (!Board::Exists(static_cast<int>(x), static_cast<int>(y))) continue;
            board.Set(static_cast<int>(x), static_cast<int>(y), static_cast<int>(n));
        }
    }
    return board;
}

std::string ScoresText(const UndoRecord& r) {
    return std::to_string(r.score) + ',' + std::to_string(r.best) + ',' + std::to_string(r.nextCoinScore) + ',' +
           std::to_string(r.comboMerges) + ',' + std::to_string(r.comboNumber) + ',' + std::to_string(r.coinsEarned);
}

// The moment's scores, held to what the rules can have recorded: the next coin is never more than
// one step beyond the score and never below the first step, and a drop only ever pays coins.
bool ParseScores(std::string_view text, UndoRecord& r) {
    bool more = false;
    const std::vector<std::string_view> parts = Parts(text, ',', 6, &more);
    if (more || parts.size() != 6) return false;
    long long v[6] = {};
    for (size_t i = 0; i < 6; ++i) {
        if (!ParseInteger(parts[i], v[i])) return false;
    }
    r.scores = true;
    r.score = ClampScore(v[0]);
    r.best = ClampScore(v[1]);
    r.nextCoinScore = static_cast<int>(Clamp(v[2], Game::CoinStep, static_cast<long long>(r.score) + Game::CoinStep));
    r.comboMerges = static_cast<int>(Clamp(v[3], 0, Game::MaxScore));
    r.comboNumber = static_cast<int>(Clamp(v[4], 0, Game::MaxScore));
    r.coinsEarned = ClampCoin(v[5]);
    return true;
}

UndoRecord LoadUndoRecord(const KeyValues& store) {
    UndoRecord r;
    const std::string board = store.GetString(Keys::SavedHexGrid, "");
    if (board.empty()) return r;
    r.valid = true;
    r.board = RecordedBoard(board);

    const std::string pieceText = store.GetString(Keys::SavedHexGroup, "");
    const std::vector<std::string_view> piece = Parts(pieceText, ';', 2);
    const std::string_view name = piece[0];
    constexpr std::string_view kClone = "(Clone)";
    r.pieceKnown = false;
    // Only the shapes the game deals have a piece on screen to be named after.
    for (int s = 0; s < kDealtShapes; ++s) {
        const std::string_view shapeName = ShapeName(static_cast<Shape>(s));
        if (name.size() == shapeName.size() + kClone.size() && name.substr(0, shapeName.size()) == shapeName &&
            name.substr(shapeName.size()) == kClone) {
            r.piece.shape = static_cast<Shape>(s);
            r.pieceKnown = true;
        }
    }
    if (piece.size() > 1) r.numbers = RecordedNumbers(piece[1]);
    if (r.pieceKnown) {
        for (int i = 0; i < r.piece.Size() && static_cast<size_t>(i) < r.numbers.size(); ++i) {
            const int n = r.numbers[static_cast<size_t>(i)];
            if (n >= 1 && n <= 9) r.piece.numbers[static_cast<size_t>(i)] = static_cast<std::int8_t>(n);
        }
    }
    // A record from before the scores were kept undoes the board and the piece alone.
    if (!ParseScores(store.GetString(Keys::SavedHexGridScore, ""), r)) {
        const UndoRecord plain;
        r.scores = false;
        r.score = plain.score;
        r.best = plain.best;
        r.nextCoinScore = plain.nextCoinScore;
        r.comboMerges = plain.comboMerges;
        r.comboNumber = plain.comboNumber;
        r.coinsEarned = plain.coinsEarned;
    }
    return r;
}

// The stored int, or `defaultValue` when it is absent or holds what the game cannot have written.
int ReadInt(const KeyValues& store, const char* key, int defaultValue) {
    const int value = store.GetInt(key, defaultValue);
    return StoredEntryFits(key, value) ? value : defaultValue;
}

// Every price the game reaches: the default doubled, until a doubling passes every balance.
bool IsPrice(int value) {
    if (value == DoubledPrice(Game::MaxCoin)) return true;
    for (long long price = Game::DefaultPrice; price <= Game::MaxCoin; price *= 2) {
        if (value == price) return true;
    }
    return false;
}

// Exactly `width` digits at text[at] reading from low to high; moves `at` past them.
bool Digits(std::string_view text, size_t& at, size_t width, int low, int high) {
    if (text.size() - at < width) return false;
    int value = 0;
    for (size_t i = 0; i < width; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    at += width;
    return value >= low && value <= high;
}

bool Literal(std::string_view text, size_t& at, char c) {
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

// "M/dd/yyyy", the daily bonus's and the videos' day.
bool IsDay(std::string_view text) {
    size_t at = 0;
    const bool month = text.size() > 1 && text[1] == '/' ? Digits(text, at, 1, 1, 9) : Digits(text, at, 2, 10, 12);
    return month && Literal(text, at, '/') && Digits(text, at, 2, 1, 31) && Literal(text, at, '/') &&
           Digits(text, at, 4, 1, 9999) && at == text.size();
}

// "yyyy-mm-dd hh:mm:ss", the moment the 24-hour best was raised.
bool IsMoment(std::string_view text) {
    size_t at = 0;
    return Digits(text, at, 4, 1970, 9999) && Literal(text, at, '-') && Digits(text, at, 2, 1, 12) &&
           Literal(text, at, '-') && Digits(text, at, 2, 1, 31) && Literal(text, at, ' ') &&
           Digits(text, at, 2, 0, 23) && Literal(text, at, ':') && Digits(text, at, 2, 0, 59) &&
           Literal(text, at, ':') && Digits(text, at, 2, 0, 59) && at == text.size();
}

enum class Kind { Int, Text, Day, Moment };

struct StoredKey {
    std::string_view key;
    Kind kind;
    int low = 0;   // for an int, the range the game writes
    int high = 0;
    bool (*also)(int) = nullptr;  // and a further rule within it
};

constexpr int kFlag = 1;
// The game's states (Start, Play, Pause, GameOver), the retry's kinds (none, retry, restart),
// the tutorial's stages, the hammer's video (open, won, used), the daily bonus's two prizes, the
// two skins and the day's videos.
const StoredKey kStoredKeys[] = {
    {Keys::Coin, Kind::Int, -1, Game::MaxCoin},  // -1: "no balance yet", a new player's coins
    {Keys::BestScore, Kind::Int, 0, Game::MaxScore},
    {Keys::LastScore, Kind::Int, 0, Game::MaxScore},
    {Keys::BestScore24, Kind::Int, 0, Game::MaxScore},
    {Keys::SurpriseBoxScore, Kind::Int, 0, Game::MaxScore},
    {Keys::HammerPrice, Kind::Int, Game::DefaultPrice, Game::MaxCoin + 1, IsPrice},
    {Keys::TrashPrice, Kind::Int, Game::DefaultPrice, Game::MaxCoin + 1, IsPrice},
    {Keys::UndoStock, Kind::Int, 0, INT_MAX},  // AddUndoCharges saturates there
    {Keys::UndoUsed, Kind::Int, 0, kFlag},
    {Keys::ReviveRequested, Kind::Int, 0, kFlag},
    {Keys::TrashVideo, Kind::Int, 0, kFlag},
    {Keys::HammerVideo, Kind::Int, 0, 2},
    {Keys::TipStatus, Kind::Int, 0, 3},
    {Keys::GameState, Kind::Int, 0, 3},
    {Keys::Retry, Kind::Int, 0, 2},
    {Keys::BonusIndex, Kind::Int, 0, 1},
    {Keys::SelectedSkinIndex, Kind::Int, 0, 1},
    {Keys::SoundMute, Kind::Int, 0, kFlag},
    {Keys::MusicMute, Kind::Int, 0, kFlag},
    {Keys::RewardedVideoCount, Kind::Int, 0, 10},
    {Keys::HexGridString, Kind::Text},
    {Keys::HexGroupString, Kind::Text},
    {Keys::SavedHexGrid, Kind::Text},
    {Keys::SavedHexGroup, Kind::Text},
    {Keys::SavedHexGridScore, Kind::Text},
    {Keys::GameRandom, Kind::Text},
    {Keys::SetAsideHexGridString, Kind::Text},
    {Keys::SetAsideHexGroupString, Kind::Text},
    {Keys::BestScore24Date, Kind::Moment},
    {Keys::LastDailyBonusDate, Kind::Day},
    {Keys::RewardedVideoDate, Kind::Day},
};

const StoredKey* FindStoredKey(std::string_view key) {
    for (const StoredKey& k : kStoredKeys) {
        if (k.key == key) return &k;
    }
    return nullptr;
}

}  // namespace

bool StoredEntryFits(std::string_view key, int value) {
    const StoredKey* k = FindStoredKey(key);
    if (k == nullptr) return true;
    if (k->kind != Kind::Int) return false;
    return value >= k->low && value <= k->high && (k->also == nullptr || k->also(value));
}

bool StoredEntryFits(std::string_view key, std::string_view text) {
    const StoredKey* k = FindStoredKey(key);
    if (k == nullptr) return true;
    switch (k->kind) {
        case Kind::Int: return false;
        case Kind::Text: return true;
        case Kind::Day: return IsDay(text);
        case Kind::Moment: return IsMoment(text);
    }
    return false;
}

// ---- the texts ------------------------------------------------------------------------------

std::string BoardText(const Board& board) {
    std::string text;
    text.reserve(256);
    for (int y = 0; y < kRows; ++y) {
        for (int x = 0; x < kColumns; ++x) {
            text += std::to_string(board.At(x, y));
            if (x < kColumns - 1) text += ',';
        }
        if (y < kRows - 1) text += ';';
    }
    return text;
}

bool ParseBoardText(const std::string& text, Board& out) {
    bool more = false;
    const std::vector<std::string_view> rows = Parts(text, ';', kRows, &more);
    if (more || rows.size() != static_cast<size_t>(kRows)) return false;
    Board board;
    for (int y = 0; y < kRows; ++y) {
        const std::vector<std::string_view> entries = Parts(rows[static_cast<size_t>(y)], ',', kColumns, &more);
        if (more || entries.size() != static_cast<size_t>(kColumns)) return false;
        for (int x = 0; x < kColumns; ++x) {
            long long n = 0;
            if (!ParseInteger(entries[static_cast<size_t>(x)], n) || n < 0) return false;
            if (n != 0 && !Board::Exists(x, y)) return false;
            board.Set(x, y, static_cast<int>(std::min<long long>(n, kBomb)));
        }
    }
    // Tiles rise into the highest free cell, so a column is one run down from its top.
    for (int x = 0; x < kColumns; ++x) {
        bool ended = false;
        for (int y = Board::TopRow(x); y >= 0; y -= 2) {
            const bool tile = board.At(x, y) != 0;
            if (tile && ended) return false;
            ended = ended || !tile;
        }
    }
    out = board;
    return true;
}

std::string PieceText(const Piece& piece) {
    std::string text;
    for (int i = 0; i < piece.Size(); ++i) {
        if (i > 0) text += ',';
        text += std::to_string(piece.numbers[static_cast<size_t>(i)]);
    }
    return text;
}

bool ParsePieceText(const std::string& text, Piece& out) {
    bool more = false;
    const std::vector<std::string_view> entries = Parts(text, ',', 4, &more);
    if (more || (entries.size() != 3 && entries.size() != 4)) return false;
    Piece piece;
    piece.shape = entries.size() == 4 ? Shape::Four : Shape::Three;
    for (size_t i = 0; i < entries.size(); ++i) {
        long long n = 0;
        if (!ParseInteger(entries[i], n) || n == 0 || n < -1) return false;
        // The rules never put a bomb in a piece; that tile is not worth the whole game.
        piece.numbers[i] = static_cast<std::int8_t>(n > 9 ? -1 : n);
    }
    out = piece;
    return true;
}

std::string UndoBoardText(const Board& board) {
    std::string text;
    text.reserve(256);
    for (int x = 0; x < kColumns; ++x) {
        for (int y = 0; y < kRows; ++y) {
            text += std::to_string(board.At(x, y));
            if (y < kRows - 1) text += ',';
        }
        if (x < kColumns - 1) text += ';';
    }
    return text;
}

std::string UndoPieceText(const UndoRecord& record) {
    // A record naming no piece keeps naming none: the name stays empty.
    std::string text = record.pieceKnown ? std::string(ShapeName(record.piece.shape)) + "(Clone)" : std::string();
    text += ';';
    AppendNumbers(text, record.numbers);
    return text;
}

// ---- the game -------------------------------------------------------------------------------

void LoadProfile(const KeyValues& store, Game& game) {
    // -1 is what the coin counter has always read as "no balance yet": a new player's coins.
    const int coins = ReadInt(store, Keys::Coin, -1);
    game.coins = coins == -1 ? Game::DefaultCoin : coins;
    game.best = ReadInt(store, Keys::BestScore, 0);
    game.best24 = ReadInt(store, Keys::BestScore24, -1);
    const std::string best24Date = store.GetString(Keys::BestScore24Date, "");
    game.best24Date = StoredEntryFits(Keys::BestScore24Date, best24Date) ? best24Date : std::string();
    game.undoStock = ReadInt(store, Keys::UndoStock, 0);
    game.undoUsed = ReadInt(store, Keys::UndoUsed, 0) == 1;
    game.undo = LoadUndoRecord(store);
    game.tipStatus = ReadInt(store, Keys::TipStatus, 0);
}

bool LoadGameInProgress(const KeyValues& store, Game& game) {
    Board board;
    Piece piece;
    if (!ParseBoardText(store.GetString(Keys::HexGridString, ""), board) ||
        !ParsePieceText(store.GetString(Keys::HexGroupString, ""), piece)) {
        return false;
    }
    game.board = board;
    game.piece = piece;
    game.hasPiece = true;
    game.lost = false;
    game.score = ReadInt(store, Keys::LastScore, 0);
    game.nextCoinScore = game.score + Game::CoinStep;  // the score is held far below the int limit
    game.comboMerges = 0;
    game.comboNumber = 0;
    game.hammerPrice = ReadInt(store, Keys::HammerPrice, Game::DefaultPrice);
    game.hammerVideo = static_cast<HammerVideo>(ReadInt(store, Keys::HammerVideo, 0));
    game.trashPrice = ReadInt(store, Keys::TrashPrice, Game::DefaultPrice);
    game.trashVideoUsed = ReadInt(store, Keys::TrashVideo, 0) == 1;
    game.boxScore = ReadInt(store, Keys::SurpriseBoxScore, 0);
    game.reviveUsed = ReadInt(store, Keys::ReviveRequested, 0) == 1;
    // A save without the generator's state goes on from whatever the caller seeded.
    game.random.FromText(store.GetString(Keys::GameRandom, ""));
    RefreshAvailable(game);
    DrawNumbers(game, game.piece);
    return true;
}

void SetAsideGameInProgress(KeyValues& store) {
    store.SetString(Keys::SetAsideHexGridString, store.GetString(Keys::HexGridString, ""));
    store.SetString(Keys::SetAsideHexGroupString, store.GetString(Keys::HexGroupString, ""));
}

void SaveGame(const Game& game, KeyValues& store) {
    SaveProfile(game, store);
    store.SetString(Keys::HexGridString, BoardText(game.board));
    store.SetString(Keys::HexGroupString, game.hasPiece ? PieceText(game.piece) : std::string());
    store.SetInt(Keys::HammerPrice, game.hammerPrice);
    store.SetInt(Keys::TrashPrice, game.trashPrice);
    store.SetInt(Keys::SurpriseBoxScore, game.boxScore);
    store.SetInt(Keys::HammerVideo, static_cast<int>(game.hammerVideo));
    store.SetInt(Keys::TrashVideo, game.trashVideoUsed ? 1 : 0);
    store.SetString(Keys::GameRandom, game.random.Text());
}

void SaveProfile(const Game& game, KeyValues& store) {
    store.SetInt(Keys::BestScore, game.best);
    if (game.best24 >= 0) store.SetInt(Keys::BestScore24, game.best24);
    if (!game.best24Date.empty()) store.SetString(Keys::BestScore24Date, game.best24Date);
    store.SetInt(Keys::Coin, game.coins);
    const UndoRecord& r = game.undo;
    store.SetString(Keys::SavedHexGrid, r.valid ? UndoBoardText(r.board) : std::string());
    store.SetString(Keys::SavedHexGroup, r.valid ? UndoPieceText(r) : std::string());
    store.SetString(Keys::SavedHexGridScore, r.valid && r.scores ? ScoresText(r) : std::string());
    store.SetInt(Keys::UndoUsed, game.undoUsed ? 1 : 0);
    store.SetInt(Keys::UndoStock, game.undoStock);
    store.SetInt(Keys::TipStatus, game.tipStatus);
    // Written at home too: a cold start on the home screen clears the last game's revive, and the
    // score of the game last stored is the one a resume would take.
    store.SetInt(Keys::ReviveRequested, game.reviveUsed ? 1 : 0);
    store.SetInt(Keys::LastScore, game.score);
}

}  // namespace tazzle::model
