// The game as the preference store keeps it: the whole Game written at once, read back in two
// parts (what outlives a game, and the game in progress). The keys and their texts are the ones
// the game has always written, so a save from any earlier version still loads; the keys added
// since are read as an earlier version would have played on when they are missing. Whatever
// storage holds is outside input: every value is held to what the game can write, or read as
// absent, never trusted.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "game/model/GameModel.h"

namespace tazzle::model {

// The store the save writes to and reads from; the game adapts its preference store to it.
class KeyValues {
public:
    virtual ~KeyValues() = default;
    virtual bool Has(const std::string& key) const = 0;
    virtual int GetInt(const std::string& key, int defaultValue) const = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue) const = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
};

// A KeyValues in memory, for tests, the bot and tools. As in the preference store, a key holds
// an int or a string, and writing one kind replaces the other; asking for the other kind gives
// the default.
class MemoryKeyValues : public KeyValues {
public:
    bool Has(const std::string& key) const override;
    int GetInt(const std::string& key, int defaultValue) const override;
    std::string GetString(const std::string& key, const std::string& defaultValue) const override;
    void SetInt(const std::string& key, int value) override;
    void SetString(const std::string& key, const std::string& value) override;
    void Erase(const std::string& key);
    bool operator==(const MemoryKeyValues& other) const { return values_ == other.values_; }

private:
    std::map<std::string, std::variant<int, std::string>> values_;
};

namespace Keys {
constexpr const char* HexGridString = "HexGridString";
constexpr const char* HexGroupString = "HexGroupString";
constexpr const char* LastScore = "LastScore";
constexpr const char* BestScore = "best_score";
constexpr const char* BestScore24 = "BestScore24";
constexpr const char* BestScore24Date = "BestScore24Date";
constexpr const char* Coin = "coin";
constexpr const char* HammerPrice = "HammerPrice";
constexpr const char* TrashPrice = "TrashPrice";
constexpr const char* SavedHexGrid = "SavedHexGrid";
constexpr const char* SavedHexGroup = "SavedHexGroup";
constexpr const char* UndoUsed = "UndoUsed";
constexpr const char* UndoStock = "undo";
constexpr const char* TipStatus = "TipStatus";
constexpr const char* ReviveRequested = "ReviveRequested";
constexpr const char* SurpriseBoxScore = "SurpriseBoxScore";
constexpr const char* HammerVideo = "HammerVideo";
constexpr const char* TrashVideo = "TrashVideo";
constexpr const char* SavedHexGridScore = "SavedHexGridScore";
constexpr const char* GameRandom = "GameRandom";
// Where a stored game that could not be read is kept, as it was, rather than written over.
constexpr const char* SetAsideHexGridString = "SetAsideHexGridString";
constexpr const char* SetAsideHexGroupString = "SetAsideHexGroupString";
// Read by the screens and services rather than the save, held to their ranges all the same.
constexpr const char* GameState = "GameState";
constexpr const char* Retry = "Retry";
constexpr const char* BonusIndex = "BonusIndex";
constexpr const char* LastDailyBonusDate = "lastDailyBonusDate";
constexpr const char* SelectedSkinIndex = "SelectedSkinIndex";
constexpr const char* SoundMute = "SoundMute";
constexpr const char* MusicMute = "MusicMute";
constexpr const char* RewardedVideoCount = "RewardedVideoCount";
constexpr const char* RewardedVideoDate = "RewardedVideoDate";
}  // namespace Keys

// Whether a stored entry is one the game can have written under its key: the right kind (int or
// text) and, for an int, a value the game can reach (a price is 20 doubled some times, a flag 0
// or 1, a score no more than the score's limit), for a date the form the game writes. Keys the
// game does not know fit whatever they hold. An entry that does not fit is a bad entry: the
// store takes it from the backup or leaves it out, and the save reads it as absent.
bool StoredEntryFits(std::string_view key, int value);
bool StoredEntryFits(std::string_view key, std::string_view text);

// What outlives a game: coins, the best score, the undo stock, its record and used flag, the
// tutorial's stage. Load it before the game in progress, whose numbers depend on the stage.
void LoadProfile(const KeyValues& store, Game& game);

// The game in progress: the board and the waiting piece, the score, the prices, the one video
// per game of hammer and trash, the box's fill, the revive used, the generator. A board or piece
// no rule can produce refuses the whole game: false, and `game` is left as it was. A resumed
// game pays its next coin 100 points on and starts its combo afresh; its numbers are rebuilt
// from the board, and a tile of the piece stored without a number draws one now.
bool LoadGameInProgress(const KeyValues& store, Game& game);

// A stored game in progress that cannot be played on is kept aside as it was (its board and
// piece texts), for whoever looks into the file: the next save writes over the game's own keys.
void SetAsideGameInProgress(KeyValues& store);

// Everything, in one go (the caller makes it one atomic write).
void SaveGame(const Game& game, KeyValues& store);
// Only what outlives a game: while no game is played (the home screen), the stored game in
// progress is the one to keep.
void SaveProfile(const Game& game, KeyValues& store);

// "HexGridString": 16 groups (rows, row 0 first) of 7 entries (columns), "0" for an empty cell.
std::string BoardText(const Board& board);
// Refuses what no rule can produce: wrong counts, anything but digits, a tile where no cell
// exists, a column that is not one run of tiles down from its top cell. Every number above 9 is
// the one bomb. `board` is only written on success.
bool ParseBoardText(const std::string& text, Board& board);

// "HexGroupString": the tile numbers, "1,2,2".
std::string PieceText(const Piece& piece);
// Three entries make a three, four a four; an entry of 0, below -1 or not an integer refuses,
// and one above 9 reads as -1, drawn afresh. `piece` is only written on success.
bool ParsePieceText(const std::string& text, Piece& piece);

// "SavedHexGrid": the undo record's board column by column: 7 groups of 16 entries.
std::string UndoBoardText(const Board& board);
// "SavedHexGroup": the recorded piece's name on screen and its numbers, "HexGroup3(Clone);1,2,3".
std::string UndoPieceText(const UndoRecord& record);

}  // namespace tazzle::model
