/*
 * Checks with GoogleTest that a game written to a key-value store comes back unchanged, and that
 * stored texts and numbers the rules cannot produce are refused, held to limits or replaced by
 * defaults. Most checks fill a store through SaveGame or by hand, then read it with LoadProfile
 * followed by LoadGameInProgress. The first brings back what outlives a game, such as coins, best
 * score and undo record; the second resumes board, piece and score, and does so only when the
 * board and piece texts are both acceptable. Helpers build stored texts and play reproducible
 * games from a seed. No state is shared between tests, since each makes its own games and stores.
 */
#include "game/model/SavedGame.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tazzle::model;

// The separator inside s is repeated too, so the result ends with one and callers append the last
// entry themselves. Zero or fewer times gives an empty string.
std::string Repeat(const std::string& s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += s;
    return out;
}

// Columns of an undo record after its first, all empty, each after its separator.
std::string EmptyUndoColumns(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += ';';
        // Fifteen entries with commas and one without make the sixteen rows of a column. The undo
        // text runs column by column, while the board text runs row by row.
        out += Repeat("0,", 15);
        out += '0';
    }
    return out;
}

// A board text with every cell empty but the ones given, as {x, y, n}.
std::string BoardWith(std::initializer_list<std::array<int, 3>> tiles) {
    Board b;
    // The tiles are set without the checks of the text reader, which lets the parsing tests use
    // this for boards that must be refused.
    for (const auto& t : tiles) b.Set(t[0], t[1], t[2]);
    return BoardText(b);
}

// A game played by the rules from a seed: drops, strikes, throws, undos, the box and a revive,
// picked by a generator of its own so the game's deals stay the game's.
Game Played(std::uint64_t seed, int moves) {
    Game g;
    g.tipStatus = 3;
    g.coins = 60;
    // The seed goes in before the first deal, so the same seed and move count lead to the same
    // game on each run.
    NewGame(g, seed);
    Deal(g);
    GameRandom pick(seed * 7919 + 3);
    for (int m = 0; m < moves; ++m) {
        if (g.lost) {
            // A game lost after its revive ends the play early, so fewer moves than asked may be
            // made and the returned game can be lost. A first loss is revived instead, which uses
            // up one move.
            if (g.reviveUsed) break;
            Revive(g);
            continue;
        }
        if (BoxFull(g)) OpenBox(g);
        // The upper bound of Range is exclusive, so this gives 0 to 19. Values 1, 2 and 3 are a
        // throw, an undo and the hammer video. The other sixteen are drops, as is 0 when no strike
        // is possible.
        const int choice = pick.Range(0, 20);
        if (choice == 0 && CanStrike(g)) {
            std::vector<Cell> tiles;
            for (int x = 0; x < kColumns; ++x) {
                for (int y = 0; y < kRows; ++y) {
                    if (g.board.At(x, y) != 0) tiles.push_back({x, y});
                }
            }
            // The index is drawn from the list of occupied cells, so CanStrike has to imply at
            // least one tile on the board.
            Strike(g, tiles[static_cast<size_t>(pick.Range(0, static_cast<int>(tiles.size())))]);
        } else if (choice == 1) {
            Throw(g, pick.Range(0, 2) == 0);
        } else if (choice == 2) {
            Undo(g, pick.Range(0, 2) == 0);
        } else if (choice == 3) {
            WinHammerVideo(g);
        } else {
            // A random place may not take the piece, so up to twenty are tried. If none does, the
            // move passes with the board as it was, which keeps the loop finite on a crowded
            // board.
            for (int tries = 0; tries < 20; ++tries) {
                if (DropPiece(g, {pick.Range(0, 6), pick.Range(0, kColumns)})) break;
            }
        }
    }
    return g;
}

// What a resumed game rebuilds rather than reads: the next coin, the combo, the numbers in play.
Game AsResumed(Game g) {
    // These fields are not stored, so a straight comparison with the saved game would fail. The
    // next coin is counted from the resumed score: with a step of 100, a score of 340 gives 440,
    // whatever the threshold was before saving.
    g.nextCoinScore = g.score + Game::CoinStep;
    g.comboMerges = 0;
    g.comboNumber = 0;
    // This comes last and works on the board and score of the copy, the same two things a resumed
    // game has to work from.
    RefreshAvailable(g);
    return g;
}

// Reads a store into a fresh game in the order the tests rely on, profile first and then the game
// in progress. The optional flag receives whether a game was resumed; the profile part is returned
// either way.
Game Loaded(const KeyValues& store, bool* inProgress = nullptr) {
    Game g;
    // A seed that no test game uses. If the stored generator state were not read, the loaded game
    // would keep this one and the comparison with the saved game would fail.
    g.random.Seed(424242);
    LoadProfile(store, g);
    const bool loaded = LoadGameInProgress(store, g);
    if (inProgress != nullptr) *inProgress = loaded;
    return g;
}

// The separate checks come first because they print the differing text or number. The comparison
// of whole games at the end covers the remaining fields but can only say that something differs.
void ExpectSameGame(const Game& expected, const Game& actual) {
    EXPECT_EQ(BoardText(expected.board), BoardText(actual.board));
    EXPECT_EQ(PieceText(expected.piece), PieceText(actual.piece));
    EXPECT_EQ(expected.score, actual.score);
    EXPECT_EQ(expected.best, actual.best);
    EXPECT_EQ(expected.coins, actual.coins);
    EXPECT_EQ(expected.undo, actual.undo);
    EXPECT_EQ(expected.random.Text(), actual.random.Text());
    EXPECT_TRUE(expected == actual);
}

// ---- round trips ----------------------------------------------------------------------------

TEST(SavedGameRoundTrip, PlayedGamesComeBackAsTheyWere) {
    int resumed = 0;
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The length runs from 1 to 91 moves in steps of 15, so both nearly fresh and long games
        // are saved. Seed 9 gives 9 % 7 = 2, hence 31 moves.
        Game saved = Played(seed, static_cast<int>(seed % 7) * 15 + 1);
        // The per-game flags in every combination, whatever the play reached.
        saved.hammerVideo = static_cast<HammerVideo>(seed % 3);
        saved.trashVideoUsed = seed % 2 == 0;
        saved.reviveUsed = seed % 5 == 0;
        saved.undoUsed = seed % 4 == 0;
        // Seeds spread the stock over 0 to 10. Seed 12, for example, gives 36 % 11 = 3, and a tip
        // status of 12 % 4 = 0.
        saved.undoStock = static_cast<int>(seed * 3 % 11);
        saved.tipStatus = static_cast<int>(seed % 4);
        MemoryKeyValues store;
        SaveGame(saved, store);

        bool inProgress = false;
        const Game loaded = Loaded(store, &inProgress);
        // A lost game must not be resumed and any other must be. The test stops here on a
        // mismatch, since the comparisons below depend on which case it is.
        ASSERT_EQ(inProgress, !saved.lost);
        if (saved.lost) {
            // What outlives the game still comes back.
            EXPECT_EQ(loaded.coins, saved.coins);
            EXPECT_EQ(loaded.best, saved.best);
            EXPECT_EQ(loaded.undo, saved.undo);
            continue;
        }
        ++resumed;
        const Game expected = AsResumed(saved);
        ExpectSameGame(expected, loaded);

        // Saved again, the resumed game writes the very same store.
        MemoryKeyValues again;
        SaveGame(loaded, again);
        // This holds because the values a resumed game rebuilds are not part of the store. A new
        // field that is saved but not loaded, or that changes while loading, shows up here.
        EXPECT_TRUE(again == store);
    }
    EXPECT_GT(resumed, 30);  // the seeds must exercise resuming, not only lost games
}

// Equal fields are not enough if the two games would part later. Both copies get the same drops,
// so a difference in the generator or in the numbers in play would surface as different pieces or
// boards.
TEST(SavedGameRoundTrip, ResumedGamePlaysOnAsTheSavedOne) {
    for (std::uint64_t seed : {3u, 11u, 29u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Game saved = Played(seed, 20);
        // A lost game would not resume, and the loop below would then end at once without testing
        // anything. A rule change that makes one of these seeds lose calls for another seed.
        ASSERT_FALSE(saved.lost);
        MemoryKeyValues store;
        SaveGame(saved, store);
        Game a = AsResumed(saved);
        Game b = Loaded(store);
        GameRandom pick(seed);
        // The return values are compared as well, so a drop refused by one game must be refused by
        // the other. Only the first game's loss ends the loop; the final comparison shows whether
        // the second agrees.
        for (int m = 0; m < 30 && !a.lost; ++m) {
            const Drop drop{pick.Range(0, 6), pick.Range(0, kColumns)};
            ASSERT_EQ(DropPiece(a, drop), DropPiece(b, drop));
        }
        ExpectSameGame(a, b);
    }
}

// ---- the texts as stored --------------------------------------------------------------------

TEST(SavedGameTexts, SmallGameWritesTheseExactValues) {
    Game g;
    g.board.Set(0, 15, 3);
    g.piece.shape = Shape::Three;
    // The array has five slots whatever the shape, and -1 fills those a piece of three does not
    // use. The stored text leaves them out and reads "1,2,2".
    g.piece.numbers = {1, 2, 2, -1, -1};
    g.hasPiece = true;
    g.score = 120;
    g.best = 450;
    g.coins = 77;
    g.hammerPrice = 40;
    g.trashPrice = 80;
    g.hammerVideo = HammerVideo::Used;
    g.trashVideoUsed = true;
    g.undoStock = 2;
    g.undoUsed = true;
    g.tipStatus = 3;
    g.reviveUsed = true;
    g.boxScore = 100;
    g.undo.valid = true;
    // The undo board holds a 5 where the current board holds a 3, and the scores differ too, so a
    // mix-up of the two states would change the expected texts.
    g.undo.board.Set(0, 15, 5);
    g.undo.piece.shape = Shape::Three;
    g.undo.piece.numbers = {1, 2, 3, -1, -1};
    g.undo.numbers = {1, 2, 3};
    g.undo.scores = true;
    g.undo.score = 90;
    g.undo.best = 450;
    g.undo.nextCoinScore = 100;
    g.undo.comboMerges = 1;
    g.undo.comboNumber = 0;
    g.undo.coinsEarned = 1;
    g.random.Seed(5);
    MemoryKeyValues store;
    SaveGame(g, store);

    // Keys are spelled out here instead of taken from Keys, so that renaming a stored key fails
    // the test. The same cell (0, 15) appears in both board texts: as the first entry of the last
    // row in HexGridString, and as the last entry of the first column in SavedHexGrid.
    const struct {
        const char* key;
        std::string text;
    } strings[] = {
        {"HexGridString", Repeat("0,0,0,0,0,0,0;", 15) + "3,0,0,0,0,0,0"},
        {"HexGroupString", "1,2,2"},
        {"SavedHexGrid", Repeat("0,", 15) + "5" + EmptyUndoColumns(6)},
        {"SavedHexGroup", "HexGroup3(Clone);1,2,3"},
        {"SavedHexGridScore", "90,450,100,1,0,1"},
        {"GameRandom", g.random.Text()},
    };
    // The fallback text differs from each expected one, so a key that was never written cannot
    // pass.
    for (const auto& c : strings) EXPECT_EQ(store.GetString(c.key, "<none>"), c.text) << c.key;
    // The flags are stored as 0 or 1 and the hammer video as its enum value, where Used is 2. The
    // key "undo" holds the stock, while "UndoUsed" holds the flag.
    const struct {
        const char* key;
        int value;
    } ints[] = {{"LastScore", 120}, {"best_score", 450}, {"coin", 77},  {"HammerPrice", 40},     {"TrashPrice", 80},
                {"UndoUsed", 1},    {"undo", 2},         {"TipStatus", 3}, {"ReviveRequested", 1}, {"SurpriseBoxScore", 100},
                {"HammerVideo", 2}, {"TrashVideo", 1}};
    for (const auto& c : ints) EXPECT_EQ(store.GetInt(c.key, INT_MIN), c.value) << c.key;
}

TEST(SavedGameTexts, NothingRecordedOrWaitingWritesEmptyTexts) {
    Game g;  // no piece, no undo record
    MemoryKeyValues store;
    SaveGame(g, store);
    for (const char* key : {"HexGroupString", "SavedHexGrid", "SavedHexGroup", "SavedHexGridScore"}) {
        EXPECT_EQ(store.GetString(key, "<none>"), "") << key;
    }
    // The empty record reads back as no record, and a game without a piece is not resumed.
    Game loaded = Loaded(store);
    EXPECT_FALSE(loaded.undo.valid);
    // Starts as true so that the false expected below must come from the load.
    bool inProgress = true;
    Loaded(store, &inProgress);
    EXPECT_FALSE(inProgress);
}

// Covers the values at the edge of what the texts can hold: a bomb as 10 on the board, and -1 in a
// piece for a tile without a number. Both must survive reading and writing unchanged.
TEST(SavedGameTexts, PieceOfFourAndBoardOfBombsReadBack) {
    Board b;
    b.Set(1, 14, 10);
    b.Set(1, 12, 9);
    b.Set(6, 15, 1);
    Board parsed;
    ASSERT_TRUE(ParseBoardText(BoardText(b), parsed));
    EXPECT_EQ(parsed, b);

    Piece p;
    ASSERT_TRUE(ParsePieceText("4,4,-1,9", p));
    EXPECT_EQ(p.shape, Shape::Four);
    EXPECT_EQ(PieceText(p), "4,4,-1,9");
}

// ---- the board's and the piece's texts, refused -----------------------------------------------

TEST(SavedGameParse, BoardTextsNoRuleCanProduceAreRefused) {
    const std::string empty = BoardWith({});
    // A column's cells lie two rows apart, at rows where x + y is odd, so (0, 14) does not exist
    // and (0, 13) rests on (0, 15). Tiles must fill a column from the bottom without a gap. The
    // text itself must have sixteen rows of seven whole numbers with nothing extra, and the two
    // long texts check that size alone causes no trouble.
    const struct {
        const char* why;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"fifteen rows", Repeat("0,0,0,0,0,0,0;", 14) + "0,0,0,0,0,0,0"},
        {"seventeen rows", empty + ";0,0,0,0,0,0,0"},
        {"a trailing separator", empty + ";"},
        {"six columns", Repeat("0,0,0,0,0,0,0;", 15) + "0,0,0,0,0,0"},
        {"eight columns", Repeat("0,0,0,0,0,0,0;", 15) + "0,0,0,0,0,0,0,0"},
        {"an empty entry", Repeat("0,0,0,0,0,0,0;", 15) + "0,,0,0,0,0,0"},
        {"a letter", Repeat("0,0,0,0,0,0,0;", 15) + "a,0,0,0,0,0,0"},
        {"a plus sign", Repeat("0,0,0,0,0,0,0;", 15) + "+3,0,0,0,0,0,0"},
        {"a space", Repeat("0,0,0,0,0,0,0;", 15) + " 3,0,0,0,0,0,0"},
        {"a fraction", Repeat("0,0,0,0,0,0,0;", 15) + "3.0,0,0,0,0,0,0"},
        {"a negative tile", Repeat("0,0,0,0,0,0,0;", 15) + "-3,0,0,0,0,0,0"},
        {"a huge negative", Repeat("0,0,0,0,0,0,0;", 15) + "-99999999999999999999,0,0,0,0,0,0"},
        {"a tile where no cell is", BoardWith({{0, 14, 3}})},
        {"a tile below a hole", BoardWith({{0, 13, 3}})},
        {"a run broken in the middle", BoardWith({{3, 14, 1}, {3, 12, 0}, {3, 10, 2}})},
        {"many separators", Repeat(";", 100000)},
        {"a long row", Repeat("0,", 100000) + "0"},
    };
    for (const auto& c : cases) {
        Board board;
        // The board starts with a tile so that a reader which clears or partly fills it before
        // refusing the text is caught by the comparison below.
        board.Set(2, 15, 7);
        const Board before = board;
        EXPECT_FALSE(ParseBoardText(c.text, board)) << c.why;
        EXPECT_EQ(board, before) << c.why;
    }
}

// Reading holds large numbers at the bomb instead of refusing them, even when the digits do not
// fit an integer. The board is more forgiving here than for negative numbers, which it refuses at
// any size.
TEST(SavedGameParse, BoardNumbersAboveNineAreTheOneBomb) {
    for (const char* big : {"10", "11", "255", "99999999999999999999999999"}) {
        Board board;
        ASSERT_TRUE(ParseBoardText(Repeat("0,0,0,0,0,0,0;", 15) + big + ",0,0,0,0,0,0", board)) << big;
        EXPECT_EQ(board.At(0, 15), kBomb) << big;
    }
    // A full column, down to its bottom cell, is one run.
    Board full;
    // Eight cells from row 15 up to row 1 are filled. The numbers stay within 1 to 9, since 1 + y
    // % 9 gives 7 for row 15, 5 for row 13 and 2 for row 1.
    for (int y = 15; y >= 1; y -= 2) full.Set(0, y, 1 + y % 9);
    Board parsed;
    EXPECT_TRUE(ParseBoardText(BoardText(full), parsed));
    EXPECT_EQ(parsed, full);
}

// The count of numbers picks the shape, and only three or four are accepted although the array has
// five slots. A number above 9 becomes -1, a tile without a number, because a piece carries no
// bomb. Zero, anything below -1 and stray characters refuse the whole text.
TEST(SavedGameParse, PieceTexts) {
    const struct {
        const char* text;
        bool ok;
        Shape shape;
        std::array<std::int8_t, 5> numbers;
    } cases[] = {
        {"1,2,2", true, Shape::Three, {1, 2, 2, -1, -1}},
        {"1,2,3,4", true, Shape::Four, {1, 2, 3, 4, -1}},
        {"-1,2,3", true, Shape::Three, {-1, 2, 3, -1, -1}},
        {"10,2,3", true, Shape::Three, {-1, 2, 3, -1, -1}},
        {"1,2,99999999999999999999", true, Shape::Three, {1, 2, -1, -1, -1}},
        {"", false, {}, {}},
        {"1,2", false, {}, {}},
        {"1,2,3,4,5", false, {}, {}},
        {"0,1,2", false, {}, {}},
        {"-2,1,2", false, {}, {}},
        {"-99999999999999999999,1,2", false, {}, {}},
        {"1,,2", false, {}, {}},
        {"1,2,3,", false, {}, {}},
        {"a,b,c", false, {}, {}},
        {"1,2,3;", false, {}, {}},
        {"1, 2,3", false, {}, {}},
    };
    for (const auto& c : cases) {
        Piece piece;
        // Old numbers in all five slots prove two things: an accepted text resets the unused slots
        // to -1, and a refused one leaves the piece untouched.
        piece.numbers = {9, 9, 8, 8, 7};
        const Piece before = piece;
        ASSERT_EQ(ParsePieceText(c.text, piece), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(piece, before) << c.text;
            continue;
        }
        EXPECT_EQ(piece.shape, c.shape) << c.text;
        EXPECT_EQ(piece.numbers, c.numbers) << c.text;
    }
}

// ---- the game in progress refused, or resumed from what an older version wrote ----------------

TEST(SavedGameLoad, MalformedBoardOrPieceLeavesTheGameAsItWas) {
    const std::string board = BoardWith({{0, 15, 3}});
    // A null pointer leaves the key out, which is a different case from storing an empty text
    // under it.
    const struct {
        const char* why;
        const char* board;  // nullptr: the key is not there
        const char* piece;
    } cases[] = {
        {"nothing stored", nullptr, nullptr},
        {"no piece", board.c_str(), nullptr},
        {"an empty piece", board.c_str(), ""},
        {"a bad piece", board.c_str(), "1,0,1"},
        {"no board", nullptr, "1,2,2"},
        {"a bad board", "0,0,0", "1,2,2"},
    };
    for (const auto& c : cases) {
        MemoryKeyValues store;
        if (c.board != nullptr) store.SetString(Keys::HexGridString, c.board);
        if (c.piece != nullptr) store.SetString(Keys::HexGroupString, c.piece);
        // Everything else a resumed game would read is there and differs from the game below.
        store.SetInt(Keys::LastScore, 300);
        store.SetInt(Keys::HammerPrice, 160);
        store.SetInt(Keys::HammerVideo, 2);
        store.SetString(Keys::GameRandom, GameRandom(99).Text());
        // A game already under way is the target, so any field written before the refusal would
        // show. The loader must therefore judge both texts before it changes anything.
        Game game = Played(7, 10);
        const Game before = game;
        EXPECT_FALSE(LoadGameInProgress(store, game)) << c.why;
        EXPECT_TRUE(game == before) << c.why;
    }
}

TEST(SavedGameLoad, OldSaveWithoutTheNewKeysResumes) {
    // As the game wrote it before the box, the videos, the undo's scores and the generator were
    // kept: a four waiting, a recorded four from the moment before.
    MemoryKeyValues store;
    store.SetString("HexGridString", BoardWith({{0, 15, 3}, {0, 13, 2}, {1, 14, 3}}));
    store.SetString("HexGroupString", "1,2,2,4");
    store.SetInt("LastScore", 340);
    store.SetInt("best_score", 900);
    store.SetInt("coin", 12);
    store.SetInt("HammerPrice", 40);
    store.SetInt("TrashPrice", 20);
    // Fifteen empty rows and a 3 fill column 0, followed by six empty columns, so the recorded
    // board has one tile at (0, 15).
    store.SetString("SavedHexGrid", Repeat("0,", 15) + "3" + EmptyUndoColumns(6));
    store.SetString("SavedHexGroup", "HexGroup4(Clone);2,1,1,3");
    store.SetInt("UndoUsed", 0);
    store.SetInt("undo", 4);
    store.SetInt("TipStatus", 3);
    store.SetInt("ReviveRequested", 1);

    Game game;
    game.random.Seed(77);
    // These three start away from their defaults, so the checks below prove that loading resets
    // them when their keys are absent.
    game.boxScore = 250;
    game.hammerVideo = HammerVideo::Won;
    game.trashVideoUsed = true;
    LoadProfile(store, game);
    ASSERT_TRUE(LoadGameInProgress(store, game));

    EXPECT_EQ(game.board.At(0, 15), 3);
    EXPECT_EQ(game.board.At(1, 14), 3);
    EXPECT_EQ(game.piece.shape, Shape::Four);
    EXPECT_EQ(PieceText(game.piece), "1,2,2,4");
    EXPECT_TRUE(game.hasPiece);
    EXPECT_FALSE(game.lost);
    EXPECT_EQ(game.score, 340);
    // The threshold is 340 + 100 and not the next round hundred, because the old threshold was not
    // stored.
    EXPECT_EQ(game.nextCoinScore, 440);
    EXPECT_EQ(game.best, 900);
    EXPECT_EQ(game.coins, 12);
    EXPECT_EQ(game.hammerPrice, 40);
    EXPECT_EQ(game.undoStock, 4);
    EXPECT_TRUE(game.reviveUsed);
    // The new keys absent: the box fills from 0, both videos are there to watch.
    EXPECT_EQ(game.boxScore, 0);
    EXPECT_EQ(game.hammerVideo, HammerVideo::Open);
    EXPECT_FALSE(game.trashVideoUsed);
    // Unlike the box and the videos, a missing generator state keeps what the game had. Each tile
    // of the stored piece has a number, so loading draws nothing and the seeded state stays as it
    // was.
    EXPECT_EQ(game.random, GameRandom(77));
    // The record undoes the board and the piece, and leaves the score alone.
    EXPECT_TRUE(game.undo.valid);
    EXPECT_FALSE(game.undo.scores);
    EXPECT_TRUE(game.undo.pieceKnown);
    EXPECT_EQ(game.undo.piece.shape, Shape::Four);
    EXPECT_EQ(game.undo.numbers, (std::vector<int>{2, 1, 1, 3}));
    EXPECT_EQ(game.undo.board.At(0, 15), 3);
    EXPECT_EQ(game.undo.board.TileCount(), 1);
    // With no recorded scores, the undo must bring back the board and piece but keep 340, instead
    // of writing the record's default score over it.
    ASSERT_TRUE(Undo(game, false));
    EXPECT_EQ(game.score, 340);
    EXPECT_EQ(PieceText(game.piece), "2,1,1,3");
}

TEST(SavedGameLoad, NumbersOfTheResumedGameFitItsBoard) {
    // A 7 on the board at a score that deals none: the numbers in play hold it, and the piece's
    // tile stored without a number draws one that keeps the piece from three of a kind.
    MemoryKeyValues store;
    store.SetString(Keys::HexGridString, BoardWith({{2, 15, 7}}));
    store.SetString(Keys::HexGroupString, "2,-1,2");
    store.SetInt(Keys::TipStatus, 3);
    Game game;
    LoadProfile(store, game);
    ASSERT_TRUE(LoadGameInProgress(store, game));
    // No score is stored, so it reads as 0, and only the tile on the board can bring 7 into play.
    // That 6 stays out shows the range is not simply widened up to 7.
    EXPECT_TRUE(game.available.Has(7));
    EXPECT_FALSE(game.available.Has(6));
    const int drawn = game.piece.numbers[1];
    // The stored piece is "2,-1,2", so drawing a 2 would make three of a kind. The drawn number
    // must also be an ordinary tile, from 1 to 9.
    EXPECT_TRUE(drawn >= 1 && drawn <= 9 && drawn != 2) << drawn;
}

TEST(SavedGameLoad, GeneratorStateIsTakenOnlyWhenWhole) {
    const GameRandom stored(1234);
    // The state is a text of 64 characters and is taken whole or not at all. Cutting one character
    // off, or putting capitals in the first six places, is enough to have it ignored.
    const struct {
        const char* why;
        std::string text;
        bool taken;
    } cases[] = {
        {"whole", stored.Text(), true},
        {"absent", "", false},
        {"cut short", stored.Text().substr(0, 63), false},
        {"upper case", "ABCDEF" + stored.Text().substr(6), false},
        {"all zero", std::string(64, '0'), false},
        {"very long", Repeat(stored.Text(), 10000), false},
    };
    for (const auto& c : cases) {
        MemoryKeyValues store;
        store.SetString(Keys::HexGridString, BoardWith({}));
        store.SetString(Keys::HexGroupString, "1,2,3");
        // The absent case leaves the key out entirely.
        if (!c.text.empty()) store.SetString(Keys::GameRandom, c.text);
        Game game;
        game.random.Seed(8);
        // A bad generator state must not cost the player the game: it still resumes, on the
        // generator it was given. The piece has all its numbers, so no draw disturbs the
        // comparison with seed 8.
        ASSERT_TRUE(LoadGameInProgress(store, game)) << c.why;
        EXPECT_EQ(game.random, c.taken ? stored : GameRandom(8)) << c.why;
    }
}

// ---- the undo record, read leniently ---------------------------------------------------------

TEST(SavedGameUndoRecord, BoardKeepsWhatCanBeATileAndLeavesOutTheRest) {
    // Thirteen entries take up rows 0 to 12, so the three that follow are rows 13, 14 and 15. In
    // "0,4,10" the 4 falls on (0, 14), which is no cell, and is dropped, while the 10 lands on (0,
    // 15) as a bomb.
    const std::string pad = Repeat("0,", 13);  // rows 0 to 12
    // This reader drops single entries where the board's own reader refuses the text. Numbers
    // above 10 are left out here, not turned into bombs, and a tile may float: "0,3" puts a 3 at
    // (0, 1) with nothing under it.
    const struct {
        const char* why;
        std::string text;
        std::vector<std::array<int, 3>> tiles;  // {x, y, n} expected
    } cases[] = {
        {"a tile and a bomb", pad + "0,4,10;" + pad + "0,1,0", {{0, 15, 10}, {1, 14, 1}}},
        {"left out: 0, above 10, negative, a letter", pad + "0,11,-3;" + pad + "x,0,0", {}},
        {"left out: a cell that does not exist", pad + "0,5,0", {}},
        {"short columns and rows are fine", "0,3", {{0, 1, 3}}},
        {"columns and rows past the board are ignored",
         Repeat(Repeat("0,", 16) + "9;", 7) + "8,8,8", {}},
        {"not a record at all", "garbage", {}},
        {"a huge number", pad + "0,0,99999999999999999999", {}},
    };
    for (const auto& c : cases) {
        MemoryKeyValues store;
        store.SetString(Keys::SavedHexGrid, c.text);
        Game game;
        LoadProfile(store, game);
        // Any text that is not empty counts as a record, even one that yields no tile at all.
        EXPECT_TRUE(game.undo.valid) << c.why;
        Board expected;
        for (const auto& t : c.tiles) expected.Set(t[0], t[1], t[2]);
        EXPECT_EQ(UndoBoardText(game.undo.board), UndoBoardText(expected)) << c.why;
    }
}

// The board text decides whether there is a record. Without it the piece and scores are ignored,
// and a record already in the game is replaced by a default one, not merely marked invalid.
TEST(SavedGameUndoRecord, MissingOrEmptyBoardIsNoRecord) {
    for (bool stored : {false, true}) {
        MemoryKeyValues store;
        if (stored) store.SetString(Keys::SavedHexGrid, "");
        store.SetString(Keys::SavedHexGroup, "HexGroup3(Clone);1,2,3");
        store.SetString(Keys::SavedHexGridScore, "1,2,100,0,0,0");
        Game game;
        game.undo.valid = true;
        LoadProfile(store, game);
        EXPECT_TRUE(game.undo == UndoRecord{}) << stored;
    }
}

TEST(SavedGameUndoRecord, PieceNameChoosesTheShape) {
    // Only the two full names with "(Clone)" are known. Entries that are not numbers are skipped
    // and later ones move up, so "1,x,3,4,5" gives 1, 3, 4, 5. The list keeps odd values such as
    // -4 and 12, while the piece gets -1 for them. An unknown name keeps its list but leaves the
    // piece without numbers.
    const struct {
        const char* text;
        bool known;
        Shape shape;
        std::vector<int> numbers;
        std::array<std::int8_t, 5> pieceNumbers;
    } cases[] = {
        {"HexGroup3(Clone);1,2,3", true, Shape::Three, {1, 2, 3}, {1, 2, 3, -1, -1}},
        {"HexGroup4(Clone);1,x,3,4,5", true, Shape::Four, {1, 3, 4, 5}, {1, 3, 4, 5, -1}},
        {"HexGroup4(Clone);7,-4,12", true, Shape::Four, {7, -4, 12}, {7, -1, -1, -1, -1}},
        {"HexGroup3(Clone)", true, Shape::Three, {}, {-1, -1, -1, -1, -1}},
        {"HexGroup3(Clone);1,2,3;4,4", true, Shape::Three, {1, 2, 3}, {1, 2, 3, -1, -1}},
        {"HexGroup3;1,2,3", false, Shape::Three, {1, 2, 3}, {-1, -1, -1, -1, -1}},
        {"HexGroup5(Clone);1,2,3,4,5", false, Shape::Three, {1, 2, 3, 4, 5}, {-1, -1, -1, -1, -1}},
        {"Other(Clone);2", false, Shape::Three, {2}, {-1, -1, -1, -1, -1}},
        {";2,2", false, Shape::Three, {2, 2}, {-1, -1, -1, -1, -1}},
        {"", false, Shape::Three, {}, {-1, -1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        MemoryKeyValues store;
        store.SetString(Keys::SavedHexGrid, "0,3");
        store.SetString(Keys::SavedHexGroup, c.text);
        Game game;
        LoadProfile(store, game);
        EXPECT_EQ(game.undo.pieceKnown, c.known) << c.text;
        EXPECT_EQ(game.undo.piece.shape, c.shape) << c.text;
        EXPECT_EQ(game.undo.numbers, c.numbers) << c.text;
        EXPECT_EQ(game.undo.piece.numbers, c.pieceNumbers) << c.text;
    }
}

TEST(SavedGameUndoRecord, UnknownPieceIsWrittenBackAsUnknown) {
    MemoryKeyValues store;
    store.SetString(Keys::SavedHexGrid, "0,3");
    store.SetString(Keys::SavedHexGroup, "Other(Clone);2,5");
    Game game;
    LoadProfile(store, game);
    MemoryKeyValues again;
    SaveGame(game, again);
    // The unrecognised name is not kept; an empty one is written before the separator. It reads
    // back as unknown again, so saving and loading once more changes nothing.
    EXPECT_EQ(again.GetString(Keys::SavedHexGroup, ""), ";2,5");
    Game reloaded;
    LoadProfile(again, reloaded);
    EXPECT_EQ(reloaded.undo, game.undo);
}

TEST(SavedGameUndoRecord, LongNumberListKeepsOnlyWhatAPieceCanUse) {
    MemoryKeyValues store;
    store.SetString(Keys::SavedHexGrid, "0,3");
    // The three letters at the front must not count towards the limit of five. If they did, only
    // two of the 2s would be kept.
    store.SetString(Keys::SavedHexGroup, "HexGroup4(Clone);" + Repeat("x,", 3) + Repeat("2,", 500000) + "2");
    Game game;
    LoadProfile(store, game);
    EXPECT_EQ(game.undo.numbers, (std::vector<int>{2, 2, 2, 2, 2}));
}

TEST(SavedGameUndoRecord, ScoresAreReadWhenWholeAndHeldToWhatTheRulesRecord) {
    // The text needs exactly six whole numbers, otherwise no score is taken and the defaults
    // stand. Numbers out of range are held to limits, not refused: with a score of 50, a next coin
    // threshold of 2147483647 comes back as 150, one step above the score.
    const struct {
        const char* text;
        bool scores;
        std::array<int, 6> values;  // score, best, next coin, combo merges, combo number, coins earned
    } cases[] = {
        {"120,400,200,2,1,3", true, {120, 400, 200, 2, 1, 3}},
        {"-5,99999999999999999999,-100,-1,-1,-1", true, {0, Game::MaxScore, 100, 0, 0, 0}},
        {"50,50,2147483647,2147483647,2147483647,2147483647",
         true, {50, 50, 150, Game::MaxScore, Game::MaxScore, Game::MaxCoin}},
        {"", false, {0, 0, 100, 0, 0, 0}},
        {"1,2,3,4,5", false, {0, 0, 100, 0, 0, 0}},
        {"1,2,3,4,5,6,7", false, {0, 0, 100, 0, 0, 0}},
        {"1,2,3,4,5,x", false, {0, 0, 100, 0, 0, 0}},
        {"1,2,3,4,5,", false, {0, 0, 100, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        MemoryKeyValues store;
        store.SetString(Keys::SavedHexGrid, "0,3");
        store.SetString(Keys::SavedHexGridScore, c.text);
        Game game;
        LoadProfile(store, game);
        const UndoRecord& r = game.undo;
        EXPECT_EQ(r.scores, c.scores) << c.text;
        // The order of the array is the order of the stored text, so a swap of two fields in the
        // reader shows as two values changing places.
        EXPECT_EQ((std::array<int, 6>{r.score, r.best, r.nextCoinScore, r.comboMerges, r.comboNumber, r.coinsEarned}),
                  c.values)
            << c.text;
    }
}

// ---- hostile values --------------------------------------------------------------------------

// What the game cannot have written reads as never stored; what it can, at its limits too, reads
// as it is.
TEST(SavedGameHostile, IntValuesTheGameCannotWriteReadAsAbsent) {
    using Field = std::function<int(const Game&)>;
    // The rows of the table hold references to these functions, so they are named locals declared
    // before it and outlive its use.
    const Field coins = [](const Game& g) { return g.coins; };
    const Field best = [](const Game& g) { return g.best; };
    const Field best24 = [](const Game& g) { return g.best24; };
    const Field score = [](const Game& g) { return g.score; };
    const Field hammer = [](const Game& g) { return g.hammerPrice; };
    const Field trash = [](const Game& g) { return g.trashPrice; };
    const Field stock = [](const Game& g) { return g.undoStock; };
    const Field tip = [](const Game& g) { return g.tipStatus; };
    const Field box = [](const Game& g) { return g.boxScore; };
    const Field video = [](const Game& g) { return static_cast<int>(g.hammerVideo); };
    const Field trashVideo = [](const Game& g) { return g.trashVideoUsed ? 1 : 0; };
    const Field undoUsed = [](const Game& g) { return g.undoUsed ? 1 : 0; };
    const Field revive = [](const Game& g) { return g.reviveUsed ? 1 : 0; };
    // A price at this cap is one more than the highest balance, so it can no longer be paid.
    constexpr int kCap = Game::MaxCoin + 1;  // where a doubled price stops
    // A value out of range gives the default, not the nearest limit: MaxCoin + 1 coins read as
    // DefaultCoin. Prices must be 20 doubled some number of times, such as 640 = 20 x 32, or
    // exactly the cap. That is why 30, 100 and even MaxCoin itself are turned down.
    const struct {
        const char* key;
        int stored;
        const Field& field;
        int expected;
    } cases[] = {
        {"coin", INT_MAX, coins, Game::DefaultCoin},
        {"coin", Game::MaxCoin + 1, coins, Game::DefaultCoin},
        {"coin", INT_MIN, coins, Game::DefaultCoin},
        {"coin", -2, coins, Game::DefaultCoin},
        {"coin", -1, coins, Game::DefaultCoin},  // the counter's own mark of "no balance yet"
        {"coin", Game::MaxCoin, coins, Game::MaxCoin},
        {"coin", 0, coins, 0},
        {"best_score", INT_MAX, best, 0},
        {"best_score", Game::MaxScore + 1, best, 0},
        {"best_score", INT_MIN, best, 0},
        {"best_score", Game::MaxScore, best, Game::MaxScore},
        {"BestScore24", INT_MAX, best24, -1},
        {"BestScore24", -1, best24, -1},
        {"BestScore24", 700, best24, 700},
        {"LastScore", INT_MAX, score, 0},
        {"LastScore", -7, score, 0},
        {"LastScore", Game::MaxScore, score, Game::MaxScore},
        {"HammerPrice", INT_MAX, hammer, Game::DefaultPrice},
        {"HammerPrice", INT_MIN, hammer, Game::DefaultPrice},
        {"HammerPrice", 19, hammer, Game::DefaultPrice},
        {"HammerPrice", 30, hammer, Game::DefaultPrice},  // no doubling of 20 gives it
        {"HammerPrice", Game::MaxCoin, hammer, Game::DefaultPrice},
        {"HammerPrice", kCap + 1, hammer, Game::DefaultPrice},
        {"HammerPrice", 640, hammer, 640},
        {"HammerPrice", 671'088'640, hammer, 671'088'640},
        {"HammerPrice", kCap, hammer, kCap},
        {"TrashPrice", 0, trash, Game::DefaultPrice},
        {"TrashPrice", 100, trash, Game::DefaultPrice},
        {"TrashPrice", 80, trash, 80},
        {"undo", INT_MIN, stock, 0},
        {"undo", -1, stock, 0},
        {"undo", INT_MAX, stock, INT_MAX},  // the stock stops there
        {"TipStatus", 7, tip, 0},
        {"TipStatus", INT_MIN, tip, 0},
        {"TipStatus", 3, tip, 3},
        {"SurpriseBoxScore", INT_MAX, box, 0},
        {"SurpriseBoxScore", INT_MIN, box, 0},
        {"SurpriseBoxScore", 1500, box, 1500},
        {"HammerVideo", 3, video, 0},
        {"HammerVideo", -1, video, 0},
        {"HammerVideo", 1, video, 1},
        {"HammerVideo", 2, video, 2},
        {"TrashVideo", 2, trashVideo, 0},
        {"TrashVideo", 1, trashVideo, 1},
        {"UndoUsed", 2, undoUsed, 0},
        {"UndoUsed", INT_MIN, undoUsed, 0},
        {"UndoUsed", 1, undoUsed, 1},
        {"ReviveRequested", -1, revive, 0},
        {"ReviveRequested", 1, revive, 1},
    };
    for (const auto& c : cases) {
        MemoryKeyValues store;
        // Some of the fields are read only when a game is resumed, so a valid board and piece are
        // always present. That lets one table cover both loaders.
        store.SetString(Keys::HexGridString, BoardWith({}));
        store.SetString(Keys::HexGroupString, "1,2,3");
        store.SetInt(c.key, c.stored);
        Game game;
        LoadProfile(store, game);
        ASSERT_TRUE(LoadGameInProgress(store, game));
        EXPECT_EQ(c.field(game), c.expected) << c.key << " = " << c.stored;
    }
}

// The keys the screens and services read, and the kinds: the same judge for the preference store.
TEST(SavedGameHostile, EveryStoredKeyHasTheRangeTheGameWrites) {
    // The coin range starts at -1 because that mark may be stored, even though loading turns it
    // into the default balance. The bounds must be kept in step with what the loaders accept.
    const struct {
        const char* key;
        int low, high;
    } ints[] = {
        {"GameState", 0, 3},         {"Retry", 0, 2},        {"BonusIndex", 0, 1},
        {"SelectedSkinIndex", 0, 1}, {"SoundMute", 0, 1},    {"MusicMute", 0, 1},
        {"RewardedVideoCount", 0, 10}, {"TipStatus", 0, 3},  {"HammerVideo", 0, 2},
        {"UndoUsed", 0, 1},          {"TrashVideo", 0, 1},   {"ReviveRequested", 0, 1},
        {"LastScore", 0, Game::MaxScore}, {"best_score", 0, Game::MaxScore},
        {"BestScore24", 0, Game::MaxScore}, {"SurpriseBoxScore", 0, Game::MaxScore},
        {"coin", -1, Game::MaxCoin}, {"undo", 0, INT_MAX},
    };
    for (const auto& c : ints) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(StoredEntryFits(c.key, c.low));
        EXPECT_TRUE(StoredEntryFits(c.key, c.high));
        // Stepping past the limits of int would overflow, so the check outside a bound is skipped
        // where none exists, as above the undo stock.
        if (c.low > INT_MIN) {
            EXPECT_FALSE(StoredEntryFits(c.key, c.low - 1));
        }
        if (c.high < INT_MAX) {
            EXPECT_FALSE(StoredEntryFits(c.key, c.high + 1));
        }
        EXPECT_FALSE(StoredEntryFits(c.key, INT_MIN));
        EXPECT_FALSE(StoredEntryFits(c.key, std::string_view("1"))) << "an int stored as text";
    }
    // The two day dates take a month without a leading zero but a day with two digits, so
    // "1/04/2027" fits while "01/04/2027" and "1/4/2027" do not. The date with a time is padded
    // throughout, ends its hours at 23 and refuses a year before 1970. Game texts fit whatever
    // they say, because their own readers judge them.
    const struct {
        const char* key;
        const char* text;
        bool fits;
    } texts[] = {
        {"lastDailyBonusDate", "1/04/2027", true},
        {"lastDailyBonusDate", "12/31/1999", true},
        {"lastDailyBonusDate", "01/04/2027", false},
        {"lastDailyBonusDate", "1/4/2027", false},
        {"lastDailyBonusDate", "13/04/2027", false},
        {"lastDailyBonusDate", "1/32/2027", false},
        {"lastDailyBonusDate", "1/04/2027 ", false},
        {"lastDailyBonusDate", "", false},
        {"RewardedVideoDate", "7/15/2026", true},
        {"RewardedVideoDate", "soon", false},
        {"BestScore24Date", "2027-01-04 09:15:00", true},
        {"BestScore24Date", "2027-1-04 09:15:00", false},
        {"BestScore24Date", "2027-01-04 24:00:00", false},
        {"BestScore24Date", "2027-01-04T09:15:00", false},
        {"BestScore24Date", "1969-12-31 23:59:59", false},
        {"HexGridString", "", true},  // the board's own reader judges its text, as a whole game
        {"GameRandom", "anything", true},
        {"NotOurs", "anything", true},
    };
    for (const auto& c : texts) EXPECT_EQ(StoredEntryFits(c.key, std::string_view(c.text)), c.fits) << c.key << " " << c.text;
    // The type of the second argument stands for the stored kind, so a key that holds text refuses
    // even a harmless 0.
    for (const char* key : {"HexGridString", "HexGroupString", "SavedHexGrid", "SavedHexGroup", "SavedHexGridScore",
                            "GameRandom", "BestScore24Date", "lastDailyBonusDate", "RewardedVideoDate"}) {
        EXPECT_FALSE(StoredEntryFits(key, 0)) << key << ": text stored as an int";
    }
    // Keys the game does not own are not judged, whatever their kind or value.
    EXPECT_TRUE(StoredEntryFits("NotOurs", INT_MIN));
}

// A text "5" under an int key must not be converted, or the coins would read 5. Each field starts
// at a value other than its default, so the loader has to write the defaults and not just skip
// what it cannot read.
TEST(SavedGameHostile, AbsentOrWronglyTypedValuesReadAsAFreshProfile) {
    MemoryKeyValues absent;
    MemoryKeyValues wrongType;
    for (const char* key : {"coin", "best_score", "undo", "UndoUsed", "TipStatus"}) wrongType.SetString(key, "5");
    wrongType.SetInt(Keys::SavedHexGrid, 5);
    for (const MemoryKeyValues* store : {&absent, &wrongType}) {
        Game game;
        game.coins = 3;
        game.best = 3;
        game.undoStock = 3;
        game.tipStatus = 3;
        game.undo.valid = true;
        LoadProfile(*store, game);
        EXPECT_EQ(game.coins, Game::DefaultCoin);
        EXPECT_EQ(game.best, 0);
        EXPECT_EQ(game.undoStock, 0);
        EXPECT_EQ(game.tipStatus, 0);
        EXPECT_FALSE(game.undo.valid);
    }
}

TEST(SavedGameHostile, ResumedGameAtTheLimitsStaysWithinThem) {
    // The highest score, coins and price a store can hold still play a strike and its merge.
    MemoryKeyValues store;
    // The 5 sits on the first of three touching 2s. Striking it away is the move that lets the 2s
    // merge into the 3 expected at (0, 15).
    store.SetString(Keys::HexGridString, BoardWith({{0, 15, 2}, {1, 14, 2}, {2, 15, 2}, {0, 13, 5}}));
    store.SetString(Keys::HexGroupString, "2,2,1");
    store.SetInt(Keys::LastScore, Game::MaxScore);
    store.SetInt(Keys::Coin, Game::MaxCoin);
    store.SetInt(Keys::HammerPrice, 671'088'640);  // the last doubling of 20 below the cap
    store.SetInt(Keys::TipStatus, 3);
    Game game;
    LoadProfile(store, game);
    ASSERT_TRUE(LoadGameInProgress(store, game));
    // The threshold lies above the highest possible score, so the merge cannot earn a coin. The
    // exact balance checked below relies on that.
    EXPECT_EQ(game.nextCoinScore, Game::MaxScore + Game::CoinStep);
    ASSERT_TRUE(Strike(game, {0, 13}));
    EXPECT_EQ(game.board.At(0, 15), 3);
    // Doubling 671,088,640 would give 1,342,177,280, so the price stops at the cap instead. The
    // strike itself is paid at the price from before the doubling.
    EXPECT_EQ(game.hammerPrice, Game::MaxCoin + 1);
    EXPECT_EQ(game.coins, Game::MaxCoin - 671'088'640);
    // The merge would add points, but the score is already at its maximum and has to stay there.
    EXPECT_EQ(game.score, Game::MaxScore);
}

// ---- the store in memory ---------------------------------------------------------------------

TEST(MemoryKeyValuesTest, AKeyHoldsOneKindAtATime) {
    MemoryKeyValues store;
    EXPECT_FALSE(store.Has("k"));
    store.SetString("k", "text");
    EXPECT_TRUE(store.Has("k"));
    // Reading with the wrong kind returns the caller's fallback, even though the key exists.
    EXPECT_EQ(store.GetInt("k", -5), -5);
    store.SetInt("k", 9);
    EXPECT_EQ(store.GetInt("k", -5), 9);
    // Storing an int replaces the text under the same key, so the earlier value is gone and not
    // hidden beside the new one.
    EXPECT_EQ(store.GetString("k", "none"), "none");
    store.Erase("k");
    EXPECT_FALSE(store.Has("k"));
}

}  // namespace
