/*
 * Turns move text into a list of moves and a move back into text, plays a move on a game and
 * writes a game's state as one line. Both ParseMoves overloads cut their input into lines and feed
 * them to a MoveListBuilder, which counts lines, skips blank and comment lines and hands the rest
 * to ParseMove. The first refusal empties the list and records the error, and no further line is
 * fed. Parsing checks only form and number ranges; whether a move is possible in the game as it
 * stands is decided later, in Apply.
 */
#include "game/model/Replay.h"

#include <array>
#include <istream>
#include <streambuf>

namespace tazzle::model {

namespace {

// '\r' does not count as blank, so a line's trailing '\r' has to be removed before splitting or it
// would stick to the last word.
bool Blank(char c) { return c == ' ' || c == '\t'; }

// At most four words: one more than any move has, so that a fourth is seen and refused.
int Words(std::string_view line, std::array<std::string_view, 4>& words) {
    int count = 0;
    size_t i = 0;
    while (i < line.size() && count < static_cast<int>(words.size())) {
        while (i < line.size() && Blank(line[i])) ++i;
        // Trailing blanks end here; without this check they would add an empty word and raise the
        // count.
        if (i == line.size()) break;
        const size_t start = i;
        while (i < line.size() && !Blank(line[i])) ++i;
        // The words are views into `line`, so they are usable only as long as its characters are.
        words[static_cast<size_t>(count++)] = line.substr(start, i - start);
    }
    return count;
}

// A word as a message may show it: quoted, cut short, anything unprintable written out, so that
// hostile input cannot reach a log as raw bytes.
std::string Quoted(std::string_view word) {
    // Counts input bytes, not output: 24 bytes written as "\xNN" take 96 characters, so the result
    // is at most 101 with the dots and both quotes.
    constexpr size_t kShown = 24;
    std::string out = "\"";
    for (size_t i = 0; i < word.size() && i < kShown; ++i) {
        // Unsigned, because a negative char would make c >> 4 a negative index into `hex`.
        const auto c = static_cast<unsigned char>(word[i]);
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            // High half first: byte 0x1b gives hex[1] and hex[11], written as \x1b.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    if (word.size() > kShown) out += "...";
    out += '"';
    return out;
}

// Plain decimal digits only: no sign, no space, nothing after.
bool Number(std::string_view word, int lowest, int highest, int& out) {
    // Six digits reach 999999 at most, so the sum below cannot overflow an int. Leading zeros
    // pass: "005" reads as 5.
    if (word.empty() || word.size() > 6) return false;
    int value = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value < lowest || value > highest) return false;
    // Written only on success; a refused word leaves `out` as it was.
    out = value;
    return true;
}

bool TwoNumbers(const std::array<std::string_view, 4>& words, int count, const char* usage, const char* firstName,
                int firstHighest, const char* secondName, int secondHighest, int& first, int& second,
                std::string& error) {
    // The move's own word is counted, so "drop 1" arrives as 2 and "drop 1 2 3" as 4, and both are
    // refused.
    if (count != 3) {
        error = std::string(words[0]) + " takes two numbers: " + usage;
        return false;
    }
    if (!Number(words[1], 0, firstHighest, first)) {
        error = std::string(firstName) + " must be a number from 0 to " + std::to_string(firstHighest) + ", not " +
                Quoted(words[1]);
        return false;
    }
    // When this one fails, `first` has already been written; ParseMove passes fields of a local
    // move, so its caller never sees half a result.
    if (!Number(words[2], 0, secondHighest, second)) {
        error = std::string(secondName) + " must be a number from 0 to " + std::to_string(secondHighest) + ", not " +
                Quoted(words[2]);
        return false;
    }
    return true;
}

// "throw" and "undo": alone, or with "video".
bool PaidOrVideo(const std::array<std::string_view, 4>& words, int count, bool& byVideo, std::string& error) {
    if (count == 1 || (count == 2 && words[1] == "video")) {
        byVideo = count == 2;
        return true;
    }
    // Picks the first word that does not belong: "throw video now" names "now", while "throw now
    // video" names "now" as well, from words[1].
    const std::string_view wrong = count > 2 && words[1] == "video" ? words[2] : words[1];
    error = std::string(words[0]) + " takes nothing or \"video\" after it, not " + Quoted(wrong);
    return false;
}

bool Alone(const std::array<std::string_view, 4>& words, int count, std::string& error) {
    if (count == 1) return true;
    error = std::string(words[0]) + " takes nothing after it, not " + Quoted(words[1]);
    return false;
}

bool Skipped(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && Blank(line[i])) ++i;
    // The end is tested first, so an empty or all-blank line never reads line[i].
    return i == line.size() || line[i] == '#';
}

// The lines of a text one by one, holding the list to its limits.
class MoveListBuilder {
public:
    // False once the list is refused: nothing after that is read.
    bool Line(std::string_view line) {
        // Counted before any check, so the first line is 1 and a refusal names the line that
        // caused it.
        ++lineNumber_;
        if (static_cast<size_t>(lineNumber_) > kMaxMoveLines) {
            return Fail("more than " + std::to_string(kMaxMoveLines) + " lines");
        }
        // Removed before the length check, so 80 characters followed by "\r\n" still fit.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > kMaxMoveLineLength) return TooLong();
        if (Skipped(line)) return true;
        // Tested after Skipped, so comments and blank lines may still follow the last move
        // allowed.
        if (list_.moves.size() >= kMaxMoves) return Fail("more than " + std::to_string(kMaxMoves) + " moves");
        Move move;
        std::string error;
        if (!ParseMove(line, move, error)) return Fail(error);
        list_.moves.push_back({move, lineNumber_});
        return true;
    }
    // For a reader that stops taking a line's characters once it is too long to be a move.
    bool TooLongLine() {
        ++lineNumber_;
        return TooLong();
    }
    bool Unreadable() { return Fail("could not be read"); }
    MoveList Done() {
        // Fail always leaves a non-empty error, so an empty one means no line was refused. The
        // list is moved out, so the builder is finished after this call.
        if (list_.error.empty()) list_.ok = true;
        return std::move(list_);
    }

private:
    bool TooLong() { return Fail("longer than " + std::to_string(kMaxMoveLineLength) + " characters"); }
    bool Fail(const std::string& why) {
        list_.moves.clear();
        list_.moves.shrink_to_fit();
        list_.errorLine = lineNumber_;
        list_.error = "line " + std::to_string(lineNumber_) + ": " + why;
        return false;
    }

    MoveList list_;
    int lineNumber_ = 0;
};

}  // namespace

// Does not check ranges: a move built with column 9 gives a line that ParseMove refuses.
std::string MoveText(const Move& m) {
    switch (m.kind) {
        case Move::Kind::Drop:
            return "drop " + std::to_string(m.drop.turns) + " " + std::to_string(m.drop.column);
        case Move::Kind::Strike:
            return "strike " + std::to_string(m.cell.x) + " " + std::to_string(m.cell.y);
        case Move::Kind::HammerVideo:
            return "hammervideo";
        case Move::Kind::Throw:
            return m.byVideo ? "throw video" : "throw";
        case Move::Kind::Undo:
            return m.byVideo ? "undo video" : "undo";
        case Move::Kind::Box:
            return "box";
        case Move::Kind::Revive:
            return "revive";
    }
    return "";
}

bool ParseMove(std::string_view line, Move& move, std::string& error) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kMaxMoveLineLength) {
        error = "longer than " + std::to_string(kMaxMoveLineLength) + " characters";
        return false;
    }
    std::array<std::string_view, 4> words{};
    const int count = Words(line, words);
    // The count is tested first because words[0] is empty when there are no words; a word that was
    // found has at least one character.
    if (count == 0 || words[0][0] == '#') {
        error = "no move on this line";
        return false;
    }
    const std::string_view word = words[0];
    Move m;
    if (word == "drop") {
        m.kind = Move::Kind::Drop;
        if (!TwoNumbers(words, count, "drop TURNS COLUMN", "turns", 5, "column", kColumns - 1, m.drop.turns,
                        m.drop.column, error)) {
            return false;
        }
    } else if (word == "strike") {
        m.kind = Move::Kind::Strike;
        if (!TwoNumbers(words, count, "strike X Y", "x", kColumns - 1, "y", kRows - 1, m.cell.x, m.cell.y, error)) {
            return false;
        }
    } else if (word == "hammervideo") {
        m.kind = Move::Kind::HammerVideo;
        if (!Alone(words, count, error)) return false;
    } else if (word == "throw") {
        m.kind = Move::Kind::Throw;
        if (!PaidOrVideo(words, count, m.byVideo, error)) return false;
    } else if (word == "undo") {
        m.kind = Move::Kind::Undo;
        if (!PaidOrVideo(words, count, m.byVideo, error)) return false;
    } else if (word == "box") {
        m.kind = Move::Kind::Box;
        if (!Alone(words, count, error)) return false;
    } else if (word == "revive") {
        m.kind = Move::Kind::Revive;
        if (!Alone(words, count, error)) return false;
    } else {
        error = "unknown move " + Quoted(word) + " (drop, strike, hammervideo, throw, undo, box or revive)";
        return false;
    }
    // `move` is assigned only here, so after a refusal the caller's move is unchanged.
    move = m;
    return true;
}

MoveList ParseMoves(std::string_view text) {
    MoveListBuilder builder;
    size_t start = 0;
    // A final line break starts no further line: "box\n" is one line, and an empty text gives an
    // ok list with no moves.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        if (!builder.Line(text.substr(start, end - start))) break;
        start = end + 1;
    }
    return builder.Done();
}

MoveList ParseMoves(std::istream& in) {
    MoveListBuilder builder;
    std::streambuf* buffer = in.rdbuf();
    // A stream already at its end or in a failed state is refused, not read as an empty list.
    if (buffer == nullptr || !in.good()) {
        builder.Unreadable();
        return builder.Done();
    }
    // Never more than one line's worth held: a line break that does not come in time ends the
    // read, however much follows.
    std::string line;
    // `line` never grows past 81 characters, so this one allocation serves the whole read.
    line.reserve(kMaxMoveLineLength + 2);
    bool pending = false;
    while (true) {
        const std::streambuf::int_type c = buffer->sbumpc();
        // Compared before the conversion to char; converted first, a byte 0xff could be mistaken
        // for the end.
        if (std::streambuf::traits_type::eq_int_type(c, std::streambuf::traits_type::eof())) {
            // The last line may lack its line break. The result can be ignored, since the builder
            // keeps any error for Done.
            if (pending) builder.Line(line);
            break;
        }
        const char ch = std::streambuf::traits_type::to_char_type(c);
        if (ch == '\n') {
            pending = false;
            if (!builder.Line(line)) break;
            line.clear();
            continue;
        }
        pending = true;
        // One more than the limit leaves room for the '\r' of a "\r\n".
        if (line.size() > kMaxMoveLineLength) {
            // Reached on the 82nd character if it is not a line break. A line of exactly 81 goes
            // to Line instead, which accepts it only if the last is '\r'.
            builder.TooLongLine();
            break;
        }
        line += ch;
    }
    return builder.Done();
}

bool Apply(Game& g, const Move& m) {
    switch (m.kind) {
        case Move::Kind::Drop:
            // Only a column on the board can take a piece; refused here, no column near the int
            // limits reaches Landing's sums, whatever order a shape's offsets come in.
            if (m.drop.column < 0 || m.drop.column >= kColumns) return false;
            return DropPiece(g, m.drop);
        case Move::Kind::Strike:
            return Strike(g, m.cell);
        case Move::Kind::HammerVideo:
            return WinHammerVideo(g);
        case Move::Kind::Throw:
            return Throw(g, m.byVideo);
        case Move::Kind::Undo:
            return Undo(g, m.byVideo);
        case Move::Kind::Box:
            // The box opens from a game in play, as its button does.
            if (!g.hasPiece || g.lost || !BoxFull(g)) return false;
            // OpenBox gives no verdict here, unlike the calls above whose result is returned, so
            // its conditions must be tested before it; Revive below is handled the same way.
            OpenBox(g);
            return true;
        case Move::Kind::Revive:
            if (!g.lost || g.reviveUsed) return false;
            Revive(g);
            return true;
    }
    return false;
}

std::string Summary(const Game& g) {
    std::string s;
    s.reserve(512);
    s += "score=" + std::to_string(g.score);
    s += " best=" + std::to_string(g.best);
    s += " coins=" + std::to_string(g.coins);
    s += g.lost ? " lost=1" : " lost=0";
    s += " tiles=" + std::to_string(g.board.TileCount());
    s += " board=";
    // Row by row, the order BoardText uses; UndoBoardText goes column by column. Cells that
    // Board::Exists rejects are written too, so a number's position always gives its cell: 112
    // numbers and 111 separators.
    for (int y = 0; y < kRows; ++y) {
        if (y > 0) s += ';';
        for (int x = 0; x < kColumns; ++x) {
            if (x > 0) s += ',';
            s += std::to_string(g.board.At(x, y));
        }
    }
    s += " piece=";
    if (g.hasPiece) {
        s += ShapeName(g.piece.shape);
        s += ':';
        for (int i = 0; i < g.piece.Size(); ++i) {
            if (i > 0) s += ',';
            s += std::to_string(g.piece.numbers[static_cast<size_t>(i)]);
        }
    } else {
        s += "none";
    }
    s += " undo=" + std::to_string(g.undoStock);
    s += " hammer=" + std::to_string(g.hammerPrice);
    s += " trash=" + std::to_string(g.trashPrice);
    return s;
}

}  // namespace tazzle::model
