// A game as a list of moves, played again on the rules alone: the text a client sends, what it
// reads back as, and the one line a finished game comes to. The server that checks a submitted
// score replays that text, so everything here takes any input, however hostile, with bounded time
// and memory and without throwing.
//
// The text holds one move per line:
//
//     drop TURNS COLUMN    the piece turned TURNS (0 to 5) times clockwise, let go over COLUMN (0 to 6)
//     strike X Y           the hammer on the tile at column X (0 to 6), half-row Y (0 to 15)
//     hammervideo          a video watched for one free strike
//     throw | throw video  the waiting piece thrown away, paid in coins or with the video
//     undo  | undo video   the last drop taken back, paid with a charge or with a video
//     box                  the full surprise box opened
//     revive               a lost game brought back
//
// Words are lower case and separated by spaces or tabs; blank lines and lines whose first
// non-blank character is '#' are skipped; a line may end in "\r\n". Anything else is refused,
// naming the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "game/model/GameModel.h"

namespace tazzle::model {

// A line longer than this is refused before it is read further: no move needs a tenth of it.
constexpr std::size_t kMaxMoveLineLength = 80;
// More moves than any game takes (a long game is a few thousand drops), and few enough that a
// whole list replays in well under a second.
constexpr std::size_t kMaxMoves = 200'000;
// Every line counts here, comments and blank ones too, so that the input read is bounded by
// kMaxMoveLines * (kMaxMoveLineLength + 2) bytes whatever it holds.
constexpr std::size_t kMaxMoveLines = 2 * kMaxMoves;

struct Move {
    enum class Kind : std::int8_t { Drop, Strike, HammerVideo, Throw, Undo, Box, Revive };
    Kind kind = Kind::Drop;
    Drop drop;             // Drop
    Cell cell;             // Strike
    bool byVideo = false;  // Throw, Undo

    static Move MakeDrop(int turns, int column) { return {Kind::Drop, {turns, column}, {}, false}; }
    static Move MakeStrike(int x, int y) { return {Kind::Strike, {}, {x, y}, false}; }
    static Move MakeHammerVideo() { return {Kind::HammerVideo, {}, {}, false}; }
    static Move MakeThrow(bool byVideo) { return {Kind::Throw, {}, {}, byVideo}; }
    static Move MakeUndo(bool byVideo) { return {Kind::Undo, {}, {}, byVideo}; }
    static Move MakeBox() { return {Kind::Box, {}, {}, false}; }
    static Move MakeRevive() { return {Kind::Revive, {}, {}, false}; }

    bool operator==(const Move&) const = default;
};

// The move's line, as ParseMove reads it back.
std::string MoveText(const Move& move);

// One line without its line break. False, with `error` saying why (without a line number), for
// anything that is not a move, and for a blank or comment line.
bool ParseMove(std::string_view line, Move& move, std::string& error);

struct ParsedMove {
    Move move;
    int line = 0;  // counted from 1, for messages about the move
};

struct MoveList {
    bool ok = false;
    std::vector<ParsedMove> moves;  // empty when not ok
    std::string error;              // "line N: ..." when not ok
    int errorLine = 0;
};

// A whole text, or everything a stream holds, stopping at the first line refused.
MoveList ParseMoves(std::string_view text);
MoveList ParseMoves(std::istream& in);

// Plays one move on the rules. False, and the game exactly as it was, when the move is not one
// the player could make now.
bool Apply(Game& game, const Move& move);

// The state a replay ends in, on one line whose form does not change:
//   score=S best=B coins=C lost=0|1 tiles=T board=ROWS piece=SHAPE:N,N,N|none undo=U hammer=P trash=P
// ROWS is the board as the save keeps it: half-rows 0 to 15, each 7 numbers from column 0, ","
// between numbers and ";" between rows. The piece is its shape's name and its tiles' numbers.
std::string Summary(const Game& game);

}  // namespace tazzle::model
