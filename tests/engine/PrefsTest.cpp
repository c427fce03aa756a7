/*
 * Exercises how preferences survive on disk: a store that keeps ints and strings in memory, over a
 * file storage that commits them as one JSON document and keeps the previous commit as a backup.
 * The file-based fixture supplies a fresh temporary folder and an opening helper that captures
 * what loading prints, so an unexpected warning fails the test. Tests then plant damaged, blocked
 * or leftover files, load, flush and compare the folder's contents, often restarting the fixture
 * inside a loop. Situations that need another user, a file size limit or a sudden kill run in a
 * forked child that reports through a pipe or its exit status. Write pacing is checked without a
 * disk, against a storage that counts commits, and the last part kills a writer over and over and
 * compares what survived with what it had reported.
 */
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/FileStorage.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "support/FolderState.h"

namespace {

namespace fs = std::filesystem;
using engine::FileStorage;
using engine::PrefsReadResult;
using engine::PrefsReadStatus;
using engine::PrefsStorage;
using engine::PrefsStore;

// Opening at the end makes tellg give the size, so the whole file is read in one go as raw bytes.
// A file that cannot be opened gives an empty string, the same as an empty file; comparisons
// further down count on that when no backup exists.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Replaces the whole file. The assertion returns from this helper only, so after a failure the
// calling test is marked failed but carries on.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

// Used to count warnings, on the understanding that each one is a single line ending in a newline.
// Text after the last newline is not counted.
int CountLines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// A store on a folder, as the game opens it at startup.
struct Opened {
    // Goes to the storage and the store directly and does not load, so tests can use it for a
    // folder other than the fixture's or to act before Load.
    explicit Opened(const fs::path& folder,
                    FileStorage::BackupMethod method = FileStorage::BackupMethod::HardLinkOrCopy,
                    engine::PrefsEntryCheck check = {})
        : storage(folder, method), store(storage, std::move(check)) {}
    // Must stay declared before the store: members are built in declaration order and destroyed in
    // reverse, and the store works on this very object from its construction on.
    FileStorage storage;
    PrefsStore store;
};

// Owns one temporary folder at a time. Tests that loop over cases call TearDown and SetUp
// themselves to begin each case in a new folder; the folder of the last case is removed by the
// framework's own TearDown.
class PrefsTest : public ::testing::Test {
protected:
    // Virtual so that the durability tests can place the folder on another file system; SetUp asks
    // for it each time it makes a folder.
    virtual fs::path BaseFolder() const { return fs::temp_directory_path(); }

    void SetUp() override {
        engine::SetLogQuiet(false);  // these tests read the warnings
        // mkdtemp needs the six X at the very end and overwrites them in place, which is why the
        // pattern is a mutable string and is stored in dir_ only after the call.
        std::string pattern = (BaseFolder() / "tazzle-prefs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The error_code overload does not throw on a file system error, so a folder that cannot
        // be removed does not turn into a test failure.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path Primary() const { return dir_ / "prefs.json"; }
    fs::path Backup() const { return dir_ / "prefs.json.bak"; }

    // Opens and loads, returning what Load printed on stderr.
    std::unique_ptr<Opened> Open(std::string* warnings = nullptr,
                                 FileStorage::BackupMethod method = FileStorage::BackupMethod::HardLinkOrCopy,
                                 engine::PrefsEntryCheck check = {}) {
        // Held by pointer so that the storage keeps its address while the store uses it. Capturing
        // starts after construction and ends right after Load, so what a later Flush prints is not
        // part of the returned text.
        auto opened = std::make_unique<Opened>(dir_, method, std::move(check));
        ::testing::internal::CaptureStderr();
        opened->store.Load();
        const std::string printed = ::testing::internal::GetCapturedStderr();
        if (warnings != nullptr) {
            *warnings = printed;
        } else {
            // A caller that passes no string thereby asserts a quiet load. That is how many tests
            // below check that a document is clean, simply by calling Open().
            EXPECT_EQ(printed, "") << "unexpected warning on load";
        }
        return opened;
    }

    // Two commits: the backup holds coins 10 / "old", the primary coins 20 / "new".
    void SaveTwoStates() {
        // The second flush is what turns the first document into the backup. Call this on a folder
        // that loads quietly, because Open is used without a place for warnings. The differing
        // values tell later checks which file a load came from: 10 means the backup, 20 the
        // primary.
        auto prefs = Open();
        prefs->store.SetInt("coins", 10);
        prefs->store.SetString("name", "old");
        ASSERT_TRUE(prefs->store.Flush());
        prefs->store.SetInt("coins", 20);
        prefs->store.SetString("name", "new");
        ASSERT_TRUE(prefs->store.Flush());
    }

    // What a commit in this process writes under before the rename.
    static std::string OwnTemp(const std::string& base) { return base + "." + std::to_string(::getpid()); }
    // Temporary files of any writer, named the old way or with a pid.
    std::vector<std::string> Temporaries() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            // rfind with position 0 can match only at the start, so this is a prefix test. The
            // backup's temporaries need a prefix of their own because "prefs.json.bak.tmp" does
            // not begin with "prefs.json.tmp". Folders and symlinks with such names are listed
            // too.
            if (name.rfind("prefs.json.tmp", 0) == 0 || name.rfind("prefs.json.bak.tmp", 0) == 0) found.push_back(name);
        }
        // Directory iteration has no defined order; sorting lets a test compare the result with a
        // fixed list.
        std::sort(found.begin(), found.end());
        return found;
    }

    // Goes by the name prefix alone, so a user's own file or folder called
    // "prefs.json.corrupt-something" is counted as well. Tests that expect exactly one entry must
    // not plant such names.
    std::vector<fs::path> CorruptFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            if (entry.path().filename().string().rfind("prefs.json.corrupt-", 0) == 0) found.push_back(entry.path());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path dir_;
};

// ---------------------------------------------------------------------------------------------
// Round trips and the document format

TEST_F(PrefsTest, IntsAndStringsSurviveARestart) {
    // Keys must not repeat between the two lists, since a key holds one type and the later set
    // would remove the earlier value. The value with an embedded NUL is given its length, 6 + 1 +
    // 5 = 12, because a plain literal would stop at the NUL.
    const std::vector<std::pair<std::string, int>> ints = {
        {"coins", 1234}, {"lowest", INT_MIN}, {"highest", INT_MAX}, {"zero", 0}, {"", -7},
        {"key with spaces", 1}, {"quote\"and\\slash", 2}, {"new\nline", 3}, {"日本", 4}};
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"separators", "a;b,c=d&e"},
        {"quotes", "she said \"hi\" \\ back"},
        {"whitespace", "line1\nline2\r\n\ttab"},
        {"unicode", "ünïcødé 日本語 🎲"},
        {"nul", std::string("before\0after", 12)},
        {"empty", ""},
        {"board", std::string(100000, 'x') + "end"},
        {"🎲 key", "dice"}};
    {
        auto prefs = Open();
        for (const auto& [key, value] : ints) prefs->store.SetInt(key, value);
        for (const auto& [key, value] : strings) prefs->store.SetString(key, value);
        ASSERT_TRUE(prefs->store.Flush());
        EXPECT_FALSE(prefs->store.IsDirty());
    }
    // The first store is gone by now, so what is read here can only have come from the files.
    auto reloaded = Open();
    EXPECT_FALSE(reloaded->store.IsDirty());
    for (const auto& [key, value] : ints) {
        // The fallbacks 99 and "?" are not among the stored values. With the usual fallbacks of 0
        // and the empty string, the entries "zero" and "empty" would pass even if they had been
        // lost.
        EXPECT_EQ(reloaded->store.GetInt(key, 99), value) << key;
        EXPECT_TRUE(reloaded->store.HasKey(key)) << key;
    }
    for (const auto& [key, value] : strings) EXPECT_EQ(reloaded->store.GetString(key, "?"), value) << key;
}

// Compares the document byte for byte: both sections present, keys in sorted order although "z" is
// set before "a", two spaces of indentation, non-ASCII text written as it is and not as an escape,
// and a newline at the end. A change to any of these changes the format on disk.
TEST_F(PrefsTest, DocumentHasTheSharedFormat) {
    auto prefs = Open();
    prefs->store.SetString("b", "ü");
    prefs->store.SetInt("z", -1);
    prefs->store.SetInt("a", 3);
    ASSERT_TRUE(prefs->store.Flush());
    EXPECT_EQ(ReadFile(Primary()),
              "{\n"
              "  \"ints\": {\n"
              "    \"a\": 3,\n"
              "    \"z\": -1\n"
              "  },\n"
              "  \"strings\": {\n"
              "    \"b\": \"ü\"\n"
              "  }\n"
              "}\n");
}

TEST_F(PrefsTest, EmptyStoreStillWritesBothSections) {
    auto prefs = Open();
    prefs->store.SetInt("a", 1);
    prefs->store.DeleteAll();
    ASSERT_TRUE(prefs->store.Flush());
    // With exceptions turned off by the last argument, a document that does not parse comes back
    // as a discarded value, which is_object rejects. Looking up a section that is not there
    // inserts null, so the checks below fail for an absent section as well as for one of the wrong
    // kind.
    auto doc = nlohmann::json::parse(ReadFile(Primary()), nullptr, false);
    ASSERT_TRUE(doc.is_object());
    EXPECT_TRUE(doc["ints"].is_object() && doc["ints"].empty());
    EXPECT_TRUE(doc["strings"].is_object() && doc["strings"].empty());
    EXPECT_FALSE(Open()->store.HasKey("a"));
}

TEST_F(PrefsTest, InvalidUtf8NeverBreaksTheDocumentAndReadsBackAsBefore) {
    const std::string badKey = "name\xff";
    // Four ways of being malformed: a lead byte without its continuation, an encoded surrogate, a
    // code point beyond the Unicode range and a sequence cut off by the end. The literal is split
    // after some escapes because a hex escape takes in every hex digit that follows, and the
    // letters c and d would be swallowed.
    const std::string badValue = "a\xc3(b\xed\xa0\x80" "c\xf4\x90\x80\x80" "d\xe2\x82";
    std::string before;
    {
        auto prefs = Open();
        prefs->store.SetString(badKey, badValue);
        prefs->store.SetInt("n\xfe", 5);
        // Taken before the flush, so it is what the running game sees. The checks below want the
        // replacement character in it already, and the same text again after a restart; otherwise
        // a value would change merely by being saved.
        before = prefs->store.GetString(badKey);
        ASSERT_TRUE(prefs->store.Flush());
    }
    const auto doc = nlohmann::json::parse(ReadFile(Primary()), nullptr, false);
    ASSERT_FALSE(doc.is_discarded());
    EXPECT_NE(before.find("\xEF\xBF\xBD"), std::string::npos);
    EXPECT_EQ(before.find('\xff'), std::string::npos);

    auto reloaded = Open();
    // The lookup uses the malformed key itself, so keys have to be treated alike when setting,
    // saving and looking up.
    EXPECT_EQ(reloaded->store.GetString(badKey), before);
    EXPECT_EQ(reloaded->store.GetInt("n\xfe"), 5);
    // Setting the same bad bytes again is no change.
    reloaded->store.SetString(badKey, badValue);
    EXPECT_FALSE(reloaded->store.IsDirty());
}

TEST_F(PrefsTest, NothingStoredGivesDefaultsQuietly) {
    auto prefs = Open();  // fails on any warning
    EXPECT_EQ(prefs->store.GetInt("coins"), 0);
    EXPECT_EQ(prefs->store.GetInt("coins", 42), 42);
    EXPECT_EQ(prefs->store.GetString("name", "Player"), "Player");
    EXPECT_FALSE(prefs->store.HasKey("coins"));
    EXPECT_FALSE(prefs->store.IsDirty());
    // Loading an empty folder must not create a document; the first file appears with the first
    // commit.
    EXPECT_FALSE(fs::exists(Primary()));
    EXPECT_TRUE(CorruptFiles().empty());
}

TEST_F(PrefsTest, FolderAndParentsAreCreated) {
    const fs::path nested = dir_ / "a" / "b" / "c";
    // Built directly because Open always uses the fixture's folder. None of the three nested
    // folders exists yet, so they have to be made somewhere between here and the end of Flush.
    Opened prefs(nested);
    prefs.store.Load();
    prefs.store.SetInt("x", 1);
    ASSERT_TRUE(prefs.store.Flush());
    EXPECT_TRUE(fs::is_regular_file(nested / "prefs.json"));
}

// ---------------------------------------------------------------------------------------------
// Keys, types and what counts as a change

TEST_F(PrefsTest, AKeyHoldsOneTypeAndTheLastSetWins) {
    auto prefs = Open();
    prefs->store.SetString("k", "5");
    prefs->store.SetInt("k", 5);
    EXPECT_EQ(prefs->store.GetInt("k"), 5);
    // The old string is gone, not hidden: a getter of the other type returns its fallback and does
    // not convert the 5 into text.
    EXPECT_EQ(prefs->store.GetString("k", "none"), "none");

    prefs->store.SetInt("j", 7);
    prefs->store.SetString("j", "seven");
    EXPECT_EQ(prefs->store.GetInt("j", -1), -1);
    EXPECT_EQ(prefs->store.GetString("j"), "seven");
    ASSERT_TRUE(prefs->store.Flush());

    auto reloaded = Open();
    EXPECT_EQ(reloaded->store.GetInt("k"), 5);
    EXPECT_EQ(reloaded->store.GetString("k", "none"), "none");
    EXPECT_EQ(reloaded->store.GetInt("j", -1), -1);
    EXPECT_EQ(reloaded->store.GetString("j"), "seven");
    auto doc = nlohmann::json::parse(ReadFile(Primary()), nullptr, false);
    // Each key may stand in one section only. A key found in both would be treated as damage by
    // the next load, as the junk samples further down show.
    EXPECT_FALSE(doc["strings"].contains("k"));
    EXPECT_FALSE(doc["ints"].contains("j"));
}

TEST_F(PrefsTest, OnlyRealChangesMakeTheStoreDirty) {
    struct Case {
        const char* name;
        void (*change)(PrefsStore&);
        bool dirty;
    };
    // Every case starts from a flushed store with n = 1 and s = "a". Adding a key with 0 or an
    // empty string counts as a change although a getter's default looks the same, because HasKey
    // tells the difference. Setting an equal value, deleting an absent key and reading do not
    // count.
    const Case cases[] = {
        {"same int", [](PrefsStore& s) { s.SetInt("n", 1); }, false},
        {"other int", [](PrefsStore& s) { s.SetInt("n", 2); }, true},
        {"same string", [](PrefsStore& s) { s.SetString("s", "a"); }, false},
        {"other string", [](PrefsStore& s) { s.SetString("s", "b"); }, true},
        {"int key as string", [](PrefsStore& s) { s.SetString("n", "1"); }, true},
        {"string key as int", [](PrefsStore& s) { s.SetInt("s", 0); }, true},
        {"new int at zero", [](PrefsStore& s) { s.SetInt("fresh", 0); }, true},
        {"new empty string", [](PrefsStore& s) { s.SetString("fresh", ""); }, true},
        {"delete absent key", [](PrefsStore& s) { s.DeleteKey("absent"); }, false},
        {"delete int", [](PrefsStore& s) { s.DeleteKey("n"); }, true},
        {"delete string", [](PrefsStore& s) { s.DeleteKey("s"); }, true},
        {"delete all", [](PrefsStore& s) { s.DeleteAll(); }, true},
        {"reads only", [](PrefsStore& s) { (void)s.GetInt("n"); (void)s.GetString("zz"); (void)s.HasKey("q"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto prefs = std::make_unique<Opened>(dir_);
        prefs->store.Load();
        // The cases share one folder, so each loads what the one before it flushed. Clearing and
        // setting again brings the store to the same two entries whatever was loaded.
        prefs->store.DeleteAll();
        prefs->store.SetInt("n", 1);
        prefs->store.SetString("s", "a");
        ASSERT_TRUE(prefs->store.Flush());
        c.change(prefs->store);
        EXPECT_EQ(prefs->store.IsDirty(), c.dirty);
    }
}

TEST_F(PrefsTest, DeletesReachTheDisk) {
    {
        auto prefs = Open();
        prefs->store.SetInt("a", 1);
        prefs->store.SetString("b", "x");
        prefs->store.SetInt("c", 3);
        ASSERT_TRUE(prefs->store.Flush());
        prefs->store.DeleteKey("a");
        prefs->store.DeleteKey("b");
        ASSERT_TRUE(prefs->store.Flush());
    }
    // At this point the backup still holds "a" and "b" from the first flush. Loading a sound
    // primary must not bring back entries that only the backup has.
    auto reloaded = Open();
    EXPECT_FALSE(reloaded->store.HasKey("a"));
    EXPECT_FALSE(reloaded->store.HasKey("b"));
    EXPECT_EQ(reloaded->store.GetInt("c"), 3);
    reloaded->store.DeleteAll();
    ASSERT_TRUE(reloaded->store.Flush());
    EXPECT_FALSE(Open()->store.HasKey("c"));
}

// A move in progress: coins paid during it stay in memory while storage keeps the moment before.
TEST_F(PrefsTest, WhileHeldStorageKeepsTheMomentOfTheHoldUntilRelease) {
    auto prefs = Open();
    prefs->store.SetInt("coin", 50);
    prefs->store.SetString("board", "before");
    prefs->store.Hold();
    // Holds do not nest: the single Release further down has to end both.
    prefs->store.Hold();  // one hold
    prefs->store.SetInt("coin", 53);
    prefs->store.SetString("board", "during");
    EXPECT_EQ(prefs->store.GetInt("coin"), 53) << "memory moves on";
    // True here means that the held moment, 50 and "before", was written. It does not mean that
    // memory and disk agree, which is why the store is still dirty on the next line.
    ASSERT_TRUE(prefs->store.Flush());
    EXPECT_TRUE(prefs->store.IsDirty()) << "what changed since the hold is not stored";
    // A second store on the same storage loads the document afresh, so the check sees what is on
    // disk without touching the first store's memory or its hold.
    auto onDisk = [&] {
        PrefsStore other(prefs->storage);
        other.Load();
        return std::make_pair(other.GetInt("coin"), other.GetString("board"));
    };
    EXPECT_EQ(onDisk(), std::make_pair(50, std::string("before"))) << "the held moment, written whole";
    // Changes the coins again while the hold lasts. The paced flush must report success, yet still
    // leave the disk at 50 and not at 54.
    prefs->store.SetInt("coin", 54);
    ASSERT_TRUE(prefs->store.FlushIfDue(100.0));
    EXPECT_EQ(onDisk(), std::make_pair(50, std::string("before")));

    // Set before the release, so the coins and the board leave the hold together. The flush after
    // it must write 54 and "after" as one state.
    prefs->store.SetString("board", "after");
    prefs->store.Release();
    EXPECT_TRUE(prefs->store.IsDirty());
    ASSERT_TRUE(prefs->store.Flush());
    EXPECT_EQ(onDisk(), std::make_pair(54, std::string("after"))) << "the next moment, whole";
    EXPECT_FALSE(prefs->store.IsDirty());

    // A hold over nothing new writes nothing, and its release has nothing to write either.
    prefs->store.Hold();
    prefs->store.Release();
    EXPECT_FALSE(prefs->store.IsDirty());
}

TEST_F(PrefsTest, FlushBeforeLoadDoesNotReplaceTheSavedGame) {
    SaveTwoStates();
    const std::string saved = ReadFile(Primary());
    // Opened without loading. A store that has not loaded does not know what is saved, and a
    // commit from it would put a document with nothing but "volume" in place of the saved game.
    // Flush has to refuse, and two refusals give one warning.
    Opened early(dir_);
    early.store.SetInt("volume", 3);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(early.store.Flush());
    EXPECT_FALSE(early.store.Flush());
    EXPECT_EQ(CountLines(::testing::internal::GetCapturedStderr()), 1);
    EXPECT_EQ(ReadFile(Primary()), saved);

    early.store.Load();
    EXPECT_EQ(early.store.GetInt("coins"), 20);
    // Set again after Load, so the final flush has a change to write whether or not the value set
    // earlier outlives loading.
    early.store.SetInt("volume", 3);
    EXPECT_TRUE(early.store.Flush());
}

// ---------------------------------------------------------------------------------------------
// Whatever is on disk: never a crash, one warning, nothing good thrown away

struct Junk {
    const char* name;
    std::string bytes;
    bool whole = true;  // unusable as a whole; false: a usable document with bad entries
};

std::vector<Junk> JunkPrimaries() {
    std::string binary;
    // The multiplier is odd, so the low byte runs through all 256 values before it repeats: 0,
    // then 239, then 222 and so on, sixteen rounds in 4096 bytes. The product stays well within an
    // int.
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919) & 0xff);
    // An entry marked false is a sound document with a bad value in it. 1e400 is well-formed but
    // too large for a double, so only that entry is bad; 1e400e5 is no number at all and spoils
    // the document. The long runs of brackets check that depth does not exhaust the stack. The
    // last sample is valid JSON of 12 characters, padded past the size limit.
    return {
        {"empty file", ""},
        {"cut short", "{"},
        {"cut mid entry", "{\"ints\": {\"coins\": 2"},
        {"binary bytes", binary},
        {"array", "[]"},
        {"number", "42"},
        {"ints not an object", R"({"ints": 5})"},
        {"strings not an object", R"({"ints": {}, "strings": ["a"]})"},
        {"int entry is text", R"({"ints": {"a": "x"}})", false},
        {"int beyond int range", R"({"ints": {"coins": 1099511627776}})", false},
        {"int not whole", R"({"ints": {"coins": 2.5}})", false},
        {"float overflow", R"({"ints": {"coins": 1e400}})", false},
        {"float overflow glued to more", R"({"ints": {"coins": 1e400e5}})"},
        {"float overflow as a bare value", "1e400"},
        {"string entry is a number", R"({"strings": {"name": 5}})", false},
        {"key both int and string", R"({"ints": {"k": 1}, "strings": {"k": "x"}})", false},
        {"invalid utf-8 in the file", "{\"strings\": {\"name\": \"\xff\xfe\"}}"},
        {"deeply nested arrays", std::string(200000, '[') + std::string(200000, ']')},
        {"deeply nested under ints", "{\"ints\": " + std::string(100000, '[')},
        {"too large although valid", "{\"ints\": {}}" + std::string(FileStorage::kMaxDocumentBytes, ' ')},
    };
}

TEST_F(PrefsTest, JunkPrimaryIsSetAsideAndTheBackupLoaded) {
    for (const Junk& junk : JunkPrimaries()) {
        if (!junk.whole) continue;  // the backup fills in only what is bad: see below
        SCOPED_TRACE(junk.name);
        // Starts the case in a new folder by hand. Without it, set-aside files of earlier samples
        // would add to the count of one expected below.
        TearDown();
        SetUp();
        SaveTwoStates();
        const std::string backupBefore = ReadFile(Backup());
        WriteFile(Primary(), junk.bytes);

        std::string warnings;
        auto prefs = Open(&warnings);
        EXPECT_EQ(CountLines(warnings), 1) << warnings;
        EXPECT_NE(warnings.find(Primary().string()), std::string::npos) << warnings;
        // These are the backup's values. Nothing of the primary can be used in these samples, so
        // the load falls back to the state one commit earlier.
        EXPECT_EQ(prefs->store.GetInt("coins"), 10);
        EXPECT_EQ(prefs->store.GetString("name"), "old");
        EXPECT_TRUE(prefs->store.SetAsideAtLoad());

        const auto corrupt = CorruptFiles();
        ASSERT_EQ(corrupt.size(), 1u);
        // Compared inside EXPECT_TRUE so that a failure prints the message and not both contents,
        // which for some samples run to hundreds of kilobytes.
        EXPECT_TRUE(ReadFile(corrupt[0]) == junk.bytes) << "the set-aside file must keep the bytes";
        EXPECT_EQ(ReadFile(Backup()), backupBefore);

        // Recovered state is written out again, and the good backup is not rotated away.
        EXPECT_TRUE(prefs->store.IsDirty());
        ASSERT_TRUE(prefs->store.Flush());
        EXPECT_EQ(ReadFile(Backup()), backupBefore);
        auto again = Open();  // quiet now
        EXPECT_EQ(again->store.GetInt("coins"), 10);
    }
}

TEST_F(PrefsTest, JunkPrimaryWithoutBackupNeverCrashes) {
    for (const Junk& junk : JunkPrimaries()) {
        SCOPED_TRACE(junk.name);
        TearDown();
        SetUp();
        WriteFile(Primary(), junk.bytes);
        std::string warnings;
        auto prefs = Open(&warnings);
        EXPECT_EQ(CountLines(warnings), 1) << warnings;
        EXPECT_EQ(CorruptFiles().size(), 1u);
        // Several samples carry a value for coins: a cut-off 2, 1099511627776, 2.5 and 1e400. None
        // may come through cut short or rounded; 1099511627776, for one, would become 0 if only
        // its low 32 bits were kept.
        EXPECT_FALSE(prefs->store.HasKey("coins"));
        prefs->store.SetInt("coins", 1);
        EXPECT_TRUE(prefs->store.Flush());
        EXPECT_EQ(Open()->store.GetInt("coins"), 1);
    }
}

// With nothing better to fall back on, a document with a few bad entries keeps the rest.
TEST_F(PrefsTest, EachIntEntryIsJudgedOnItsOwn) {
    struct Case {
        const char* json;
        std::optional<int> read;
    };
    // The value decides, not the spelling: 5.0 and 1e3 are whole and in range, so they load as 5
    // and 1000. One past either end of int is refused and not wrapped. 1e308 fits a double but not
    // an int. 1e-400 is refused although it would round to zero.
    const Case cases[] = {
        {"2147483647", INT_MAX},  {"-2147483648", INT_MIN},     {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt}, {"18446744073709551615", std::nullopt},
        {"5.0", 5},               {"-0.0", 0},                  {"1e3", 1000},
        {"1.5", std::nullopt},    {"true", std::nullopt},       {"null", std::nullopt},
        {"\"7\"", std::nullopt},  {"[1]", std::nullopt},        {"{}", std::nullopt},
        // Beyond what a double holds, either way: that one entry, not the document.
        {"1e400", std::nullopt},  {"-1e400", std::nullopt},     {"1E+400", std::nullopt},
        {"1e-400", std::nullopt}, {"[1e400]", std::nullopt},    {"1e308", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        TearDown();
        SetUp();
        // The "future" section is one the store does not know. For the values that can be read, no
        // warning is allowed, so an unknown section must be ignored and not taken for damage.
        WriteFile(Primary(), std::string(R"({"ints": {"keep": 1, "k": )") + c.json +
                                 R"(}, "strings": {"name": "Ann"}, "future": {"x": [1]}})");
        std::string warnings;
        auto prefs = Open(&warnings);
        EXPECT_EQ(prefs->store.GetInt("keep"), 1);
        EXPECT_EQ(prefs->store.GetString("name"), "Ann");
        if (c.read) {
            EXPECT_EQ(prefs->store.GetInt("k", -99), *c.read);
            EXPECT_EQ(warnings, "");
            EXPECT_TRUE(CorruptFiles().empty());
        } else {
            // Unlike 0 or -99, an absent key shows that the entry was dropped and not replaced by
            // some default. The neighbours "keep" and "name" have to load all the same.
            EXPECT_FALSE(prefs->store.HasKey("k"));
            EXPECT_EQ(CountLines(warnings), 1) << warnings;
            EXPECT_EQ(CorruptFiles().size(), 1u);
        }
    }
}

TEST_F(PrefsTest, DamagedPrimaryLosesOnlyItsBadEntriesWhenTheBackupIsJunkToo) {
    // Neither file is whole. The good entries of the primary are kept even though the backup
    // cannot supply the rest, and the damage to both files makes a single warning. 4294967296
    // would turn into 0 if cut to 32 bits, so "big" has to be dropped.
    WriteFile(Backup(), "not json");
    WriteFile(Primary(), R"({"ints": {"coins": 100, "big": 4294967296, "both": 1},
                            "strings": {"name": "Ann", "n": 7, "both": "x"}})");
    std::string warnings;
    auto prefs = Open(&warnings);
    EXPECT_EQ(CountLines(warnings), 1) << warnings;
    EXPECT_EQ(prefs->store.GetInt("coins"), 100);
    EXPECT_EQ(prefs->store.GetString("name"), "Ann");
    EXPECT_EQ(prefs->store.GetInt("both"), 1);
    EXPECT_FALSE(prefs->store.HasKey("big"));
    EXPECT_FALSE(prefs->store.HasKey("n"));
    EXPECT_TRUE(prefs->store.IsDirty());
}

// The newer file with one bad entry still knows the coins and best score better than the older
// backup does: only what is bad comes from the backup, and only if the backup has it good.
TEST_F(PrefsTest, DamagedPrimaryKeepsItsGoodEntriesAndTakesOnlyTheBadOnesFromTheBackup) {
    const std::string olderBackup =
        R"({"ints": {"Coin": 50, "BestScore": 300, "GameState": 0, "Spare": 4},
            "strings": {"HexGridString": "old board", "Name": "Ann"}})";
    struct Case {
        const char* name;
        std::string primary;
        // Left empty when the case has no backup file; the loop below then does not create one.
        std::string backup;
        std::map<std::string, int> ints;           // what Load gives
        std::map<std::string, std::string> strings;
        // Keys that must not exist after the load. This includes keys that only the backup has: a
        // key the primary does not mention may have been deleted since, so it must not return.
        std::vector<std::string> absent;
    };
    // In the second case Coin is 180.5 and comes from the backup as 50, BestScore stays at the
    // primary's 900, and Name, which only the backup has, stays out. A replacement may change
    // type: Name as the number 7 under strings is bad, and the backup's int 3 takes its place.
    // Text such as "1e400" inside a string is no number and must come through unchanged, escaped
    // quote included.
    const Case cases[] = {
        {"board stored as a number",
         R"({"ints": {"Coin": 180, "BestScore": 900, "GameState": 1}, "strings": {"HexGridString": 12, "Name": "Bo"}})",
         olderBackup, {{"Coin", 180}, {"BestScore", 900}, {"GameState", 1}},
         {{"HexGridString", "old board"}, {"Name", "Bo"}}, {"Spare"}},
        {"coins not an integer",
         R"({"ints": {"Coin": 180.5, "BestScore": 900}, "strings": {"HexGridString": "new board"}})",
         olderBackup, {{"Coin", 50}, {"BestScore", 900}}, {{"HexGridString", "new board"}}, {"Name", "GameState"}},
        {"several bad entries, one the backup lacks",
         R"({"ints": {"Coin": 1e12, "BestScore": 900, "Fresh": true}, "strings": {"Name": ["B"]}})",
         olderBackup, {{"Coin", 50}, {"BestScore", 900}}, {{"Name", "Ann"}}, {"Fresh", "HexGridString"}},
        {"key both int and string keeps the int",
         R"({"ints": {"Coin": 180}, "strings": {"Coin": "x", "Name": "Bo"}})",
         olderBackup, {{"Coin", 180}}, {{"Name", "Bo"}}, {"BestScore"}},
        {"the backup's entry is bad too",
         R"({"ints": {"Coin": "lots", "BestScore": 900}})",
         R"({"ints": {"Coin": -0.5, "BestScore": 300}, "strings": {"Name": "Ann"}})",
         {{"BestScore", 900}}, {}, {"Coin", "Name"}},
        {"the backup is a different type for the key",
         R"({"strings": {"Name": 7}})",
         R"({"ints": {"Name": 3}})",
         {{"Name", 3}}, {}, {}},
        {"no backup",
         R"({"ints": {"Coin": 180, "BestScore": 900.25}})",
         "", {{"Coin", 180}}, {}, {"BestScore"}},
        // The parser alone gives up on the whole document at a number no double holds.
        {"a number beyond a double",
         R"({"ints": {"Coin": 180, "BestScore": 900, "GameState": 1e400}, "strings": {"HexGridString": "new board", "Name": "Bo"}})",
         olderBackup, {{"Coin", 180}, {"BestScore", 900}, {"GameState", 0}},
         {{"HexGridString", "new board"}, {"Name", "Bo"}}, {"Spare"}},
        {"numbers beyond a double, one as a string entry, one the backup lacks",
         R"({"ints": {"Coin": 180, "Fresh": -1e999, "BestScore": 900}, "strings": {"Name": 2e400, "Note": "1e400 \" 1e400"}})",
         olderBackup, {{"Coin", 180}, {"BestScore", 900}}, {{"Name", "Ann"}, {"Note", "1e400 \" 1e400"}},
         {"Fresh", "HexGridString"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        WriteFile(Primary(), c.primary);
        if (!c.backup.empty()) WriteFile(Backup(), c.backup);

        std::string warnings;
        auto prefs = Open(&warnings);
        EXPECT_EQ(CountLines(warnings), 1) << warnings;
        // Run twice, on the store that recovered and on a new one after the flush, so that the
        // mixed state is shown to reach the disk. The fallbacks -999 and "?" occur nowhere in the
        // table.
        auto expectLoaded = [&](PrefsStore& store) {
            for (const auto& [key, value] : c.ints) EXPECT_EQ(store.GetInt(key, -999), value) << key;
            for (const auto& [key, value] : c.strings) EXPECT_EQ(store.GetString(key, "?"), value) << key;
            for (const std::string& key : c.absent) EXPECT_FALSE(store.HasKey(key)) << key;
        };
        expectLoaded(prefs->store);
        EXPECT_TRUE(prefs->store.SetAsideAtLoad());

        // The damaged file is kept for a human, the backup is left as it was, and the next
        // flush writes what was loaded as a clean primary.
        const auto corrupt = CorruptFiles();
        ASSERT_EQ(corrupt.size(), 1u);
        EXPECT_EQ(ReadFile(corrupt[0]), c.primary);
        // When the case has no backup both sides are empty, since ReadFile returns nothing for an
        // absent file. The same comparison after the flush shows that the damaged primary was not
        // rotated into the backup.
        EXPECT_EQ(ReadFile(Backup()), c.backup);
        EXPECT_TRUE(prefs->store.IsDirty());
        ASSERT_TRUE(prefs->store.Flush());
        EXPECT_EQ(ReadFile(Backup()), c.backup);
        auto again = Open();  // quiet: the primary is clean now
        expectLoaded(again->store);
        EXPECT_FALSE(again->store.SetAsideAtLoad());
    }
}

TEST_F(PrefsTest, PrimaryThatIsNotAFileIsSetAsideWithoutHanging) {
    struct Case {
        const char* name;
        void (*make)(const fs::path&);
    };
    // Opening a FIFO for reading normally waits for a writer, so a plain open would hang here for
    // good. A symlink that points to itself cannot be resolved, and the folder is given contents
    // so that it cannot simply be deleted. All three have to be moved aside under their own name.
    const Case cases[] = {
        {"directory", [](const fs::path& p) { fs::create_directories(p / "inside"); }},
        {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"dangling symlink loop", [](const fs::path& p) { fs::create_symlink(p, p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        SaveTwoStates();
        // The regular file has to go first, because mkfifo and create_symlink fail when the name
        // is taken.
        fs::remove(Primary());
        c.make(Primary());
        std::string warnings;
        auto prefs = Open(&warnings);
        EXPECT_EQ(CountLines(warnings), 1) << warnings;
        EXPECT_EQ(prefs->store.GetInt("coins"), 10);
        EXPECT_EQ(CorruptFiles().size(), 1u);
        ASSERT_TRUE(prefs->store.Flush());
        EXPECT_EQ(Open()->store.GetInt("coins"), 10);
    }
}

// There is no default label, so compilers that check switches over enums can point out a new
// notice that has no name here. The final return covers a value outside the enumerators.
const char* NoticeName(engine::PrefsNotice notice) {
    switch (notice) {
        case engine::PrefsNotice::None: return "none";
        case engine::PrefsNotice::SavingDisabled: return "disabled";
        case engine::PrefsNotice::SetAside: return "set-aside";
        case engine::PrefsNotice::NotKept: return "not-kept";
        case engine::PrefsNotice::SaveFailed: return "failed";
    }
    return "?";
}

struct ChildRun {
    std::string skipped;  // why it could not run as another user, if it could not
    std::string out;
    std::string err;
};

// Runs body in a child process as a player whom file permissions stop: nobody when the tests
// run as root (root reads everything), the current user otherwise. Returns what body returned
// and what the child wrote on stderr.
ChildRun RunAsPlayer(const std::function<std::string()>& body) {
    ChildRun run;
    // Two pipes, one for the result and one for stderr, because the child's memory is a copy and
    // nothing it changes is seen by the parent.
    int out[2];
    int err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) {
        run.skipped = "no pipe";
        return run;
    }
    const pid_t child = ::fork();
    // Every way out of this branch is _exit. Returning would let a second process run the rest of
    // the tests, and normal destruction or TearDown there would remove the folder the parent is
    // still using.
    if (child == 0) {
        ::close(out[0]);
        ::close(err[0]);
        ::dup2(err[1], 2);
        constexpr uid_t kNobody = 65534;
        // The order matters: supplementary groups and the group id go first, because a process
        // that has given up root may no longer change them. Setting the real, effective and saved
        // ids together leaves no way back. The exit status 3 tells the parent to skip and not to
        // fail.
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                                 ::setresuid(kNobody, kNobody, kNobody) != 0)) {
            ::_exit(3);
        }
        const std::string result = body();
        if (::write(out[1], result.data(), result.size()) != static_cast<ssize_t>(result.size())) ::_exit(4);
        ::_exit(0);
    }
    ::close(out[1]);
    ::close(err[1]);
    // read returns 0 only once every write end is closed. That is why the parent closes its own
    // copies before draining; with one left open, this loop would wait forever.
    auto drain = [](int fd) {
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
        return text;
    };
    run.out = drain(out[0]);
    run.err = drain(err[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Only the failed switch of user counts as a reason to skip. Any other early end shows up as
    // output that does not match what the caller expects.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) run.skipped = "cannot switch to the user nobody here";
    return run;
}

using testing_support::FolderState;

// Permissions the player got wrong are not damage: the saved game must be there, untouched, once
// they are put right, and meanwhile the game runs on what it may read without writing a thing.
TEST_F(PrefsTest, APrimaryWeMayNotReadIsLeftAloneAndNothingIsSaved) {
    struct Case {
        const char* name;
        bool backupPresent;
        fs::perms backupPerms;
        int coinsLoaded;
        const char* outcome;
    };
    // The first backup needs read permission for others, because under root the child runs as
    // nobody and is not the owner. Where neither file can be read, coins must show the fallback -1
    // and not a stale or guessed number.
    const Case cases[] = {
        {"readable backup", true, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read, 10,
         "loaded the backup"},
        {"unreadable backup", true, fs::perms::none, -1, "cannot be read either"},
        {"no backup", false, fs::perms::none, -1, "no backup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        SaveTwoStates();
        if (!c.backupPresent) fs::remove(Backup());
        // mkdtemp makes a folder only its owner may use. Opening it up means that if nothing gets
        // written, this is the store's decision and not the folder's permissions.
        fs::permissions(dir_, fs::perms::all);  // the folder itself is writable to anyone
        fs::permissions(Primary(), fs::perms::none);
        if (c.backupPresent) fs::permissions(Backup(), c.backupPerms);
        const auto before = FolderState(dir_);

        // The child gathers what it saw into one string and the parent does the checking, since an
        // expectation that failed in the child would not be recorded in the parent.
        const ChildRun run = RunAsPlayer([&] {
            FileStorage storage(dir_);
            PrefsStore store(storage);
            store.Load();
            std::ostringstream seen;
            // TakeNotice hands out a notice once, so two calls in a row must give "disabled" and
            // then "none". C++17 evaluates the operands of << from left to right, which makes the
            // order of the two calls certain.
            seen << "disabled=" << store.SavingDisabled() << " setAside=" << store.SetAsideAtLoad()
                 << " dirty=" << store.IsDirty() << " coins=" << store.GetInt("coins", -1)
                 << " notices=" << NoticeName(store.TakeNotice()) << "," << NoticeName(store.TakeNotice());
            store.SetInt("coins", 99);
            // Goes through a hold as well, so that neither the held state nor the newer one gets
            // past the ban on saving.
            store.Hold();
            store.SetInt("coins", 100);
            const bool flushedHeld = store.Flush();
            store.Release();
            seen << " flush=" << flushedHeld << "," << store.Flush() << "," << store.FlushIfDue(100.0)
                 << " failing=" << store.SaveFailing() << " dirty=" << store.IsDirty()
                 << " notice=" << NoticeName(store.TakeNotice());
            return seen.str();
        });
        // Skipping returns from the whole test, so the remaining cases are not tried either; they
        // would need the same change of user.
        if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
        // Saving that is switched off is not a failing save: all three flushes return false and
        // the store stays dirty, but SaveFailing is false and no second notice appears.
        EXPECT_EQ(run.out, "disabled=1 setAside=0 dirty=0 coins=" + std::to_string(c.coinsLoaded) +
                               " notices=disabled,none flush=0,0,0 failing=0 dirty=1 notice=none");
        EXPECT_EQ(CountLines(run.err), 1) << run.err;
        EXPECT_NE(run.err.find(c.outcome), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing will be saved"), std::string::npos) << run.err;
        EXPECT_EQ(FolderState(dir_), before) << "nothing moved, replaced, written or backed up";
        fs::permissions(Primary(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(Open()->store.GetInt("coins"), 20) << "the saved game is back once it may be read";
    }
}

TEST_F(PrefsTest, MissingPrimaryNextToABackupLoadsTheBackup) {
    SaveTwoStates();
    fs::remove(Primary());
    std::string warnings;
    auto prefs = Open(&warnings);
    EXPECT_EQ(CountLines(warnings), 1) << warnings;
    EXPECT_EQ(prefs->store.GetInt("coins"), 10);
    // There is no bad file here to set aside, so the load warns and takes the backup but leaves no
    // corrupt file behind.
    EXPECT_TRUE(CorruptFiles().empty());
}

TEST_F(PrefsTest, OnlyTheNewestSetAsideFilesAreKept) {
    std::vector<std::string> junk;
    for (int i = 0; i < 6; ++i) {
        junk.push_back("junk number " + std::to_string(i));
        WriteFile(Primary(), junk.back());
        std::string warnings;
        // The opened store is dropped at once; loading alone is what sets the junk file aside.
        Open(&warnings);
    }
    const auto corrupt = CorruptFiles();
    ASSERT_EQ(static_cast<int>(corrupt.size()), FileStorage::kMaxCorruptFiles);
    std::vector<std::string> kept;
    for (const auto& path : corrupt) kept.push_back(ReadFile(path));
    std::sort(kept.begin(), kept.end());
    // Compared by content, so the names given to the set-aside files do not matter. Out of six
    // files numbered 0 to 5 the last three must remain, which ties this list to a limit of three;
    // changing kMaxCorruptFiles means changing it too.
    EXPECT_EQ(kept, (std::vector<std::string>{junk[3], junk[4], junk[5]}));
}

TEST_F(PrefsTest, SetAsideNeverDeletesWhatItDidNotMake) {
    fs::create_directories(dir_ / "prefs.json.corrupt-1" / "photos");
    WriteFile(dir_ / "prefs.json.corrupt-notes.txt", "mine");
    // Five rounds go beyond the three files that are kept, so older ones have to be cleared away
    // while the two foreign names are lying next to them.
    for (int i = 0; i < 5; ++i) {
        WriteFile(Primary(), "junk");
        std::string warnings;
        Open(&warnings);
    }
    EXPECT_TRUE(fs::exists(dir_ / "prefs.json.corrupt-1" / "photos"));
    EXPECT_EQ(ReadFile(dir_ / "prefs.json.corrupt-notes.txt"), "mine");
}

// ---------------------------------------------------------------------------------------------
// Commits: the backup, leftovers, failures

TEST_F(PrefsTest, BackupHoldsThePreviousCommittedState) {
    // Both methods must give the same result. With a hard link the two names share one file until
    // the primary is replaced, so writing into the primary in place would change the backup as
    // well.
    for (const auto method : {FileStorage::BackupMethod::HardLinkOrCopy, FileStorage::BackupMethod::Copy}) {
        SCOPED_TRACE(method == FileStorage::BackupMethod::Copy ? "copy" : "hard link");
        TearDown();
        SetUp();
        auto prefs = Open(nullptr, method);
        for (int state = 1; state <= 3; ++state) {
            prefs->store.SetInt("state", state);
            ASSERT_TRUE(prefs->store.Flush());
            auto primary = nlohmann::json::parse(ReadFile(Primary()), nullptr, false);
            EXPECT_EQ(primary["ints"]["state"], state);
            // The first commit has no earlier state to keep, so the backup is checked from the
            // second on: after state 3 the primary holds 3 and the backup 2.
            if (state > 1) {
                auto backup = nlohmann::json::parse(ReadFile(Backup()), nullptr, false);
                EXPECT_EQ(backup["ints"]["state"], state - 1);
            }
        }
        EXPECT_TRUE(Temporaries().empty());
    }
}

// Whatever a killed writer left, under its own pid, another's or the names of older versions.
TEST_F(PrefsTest, LeftoversFromAKilledCommitDoNotGetInTheWay) {
    SaveTwoStates();
    const fs::path outside = dir_ / "outside.txt";
    WriteFile(outside, "not yours");
    fs::create_symlink(outside, dir_ / "prefs.json.tmp");
    // Named exactly as this process will name its temporary file, so the commit below runs
    // straight into it. Following the symlink would overwrite outside.txt.
    fs::create_symlink(outside, dir_ / OwnTemp("prefs.json.tmp"));
    fs::create_hard_link(Backup(), dir_ / "prefs.json.bak.tmp");
    // A second name for the backup's own data. Truncating it to reuse it would destroy the backup,
    // so it has to be unlinked or replaced.
    fs::create_hard_link(Backup(), dir_ / OwnTemp("prefs.json.bak.tmp"));
    fs::create_directories(dir_ / "prefs.json.tmp.1" / "full");
    fs::create_directories(dir_ / "prefs.json.bak.tmp.1" / "full");
    auto prefs = Open();
    prefs->store.SetInt("coins", 30);
    ASSERT_TRUE(prefs->store.Flush());
    EXPECT_EQ(ReadFile(outside), "not yours");
    EXPECT_EQ(Open()->store.GetInt("coins"), 30);
    auto backup = nlohmann::json::parse(ReadFile(Backup()), nullptr, false);
    EXPECT_EQ(backup["ints"]["coins"], 20);
}

// Runs as root too, where permissions stop nothing: each case puts a folder where a file must go.
TEST_F(PrefsTest, FailedCommitKeepsTheOldFilesAndALaterFlushRetries) {
    for (const std::string& blocker : {OwnTemp("prefs.json.tmp")}) {
        SCOPED_TRACE(blocker);
        TearDown();
        SetUp();
        SaveTwoStates();
        if (blocker == "prefs.json.bak") fs::remove(Backup());
        // The folder has something in it, so it can neither be unlinked as a file nor removed as
        // an empty directory, and the commit cannot create its temporary file. This works for root
        // as well.
        fs::create_directories(dir_ / blocker / "full");
        const std::string primaryBefore = ReadFile(Primary());

        auto prefs = Open();
        prefs->store.SetInt("coins", 30);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(prefs->store.Flush());
        // Three failed attempts in a row, two direct and one paced, may give only one warning line
        // between them.
        EXPECT_FALSE(prefs->store.Flush());
        EXPECT_FALSE(prefs->store.FlushIfDue(100.0));
        const std::string warnings = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(CountLines(warnings), 1) << warnings;
        EXPECT_TRUE(prefs->store.IsDirty());
        EXPECT_EQ(ReadFile(Primary()), primaryBefore);
        EXPECT_FALSE(fs::is_regular_file(dir_ / OwnTemp("prefs.json.tmp")));
        EXPECT_EQ(Open()->store.GetInt("coins"), 20);

        fs::remove_all(dir_ / blocker);
        // Nothing is set in between. The store stayed dirty after the failures, and that alone has
        // to be enough for the pending 30 to be written.
        EXPECT_TRUE(prefs->store.Flush());
        EXPECT_FALSE(prefs->store.IsDirty());
        EXPECT_EQ(Open()->store.GetInt("coins"), 30);
    }
}

// The backup is a second chance, not the save: a folder where it goes costs the backup, once told,
// and never the primary, which is still replaced in one step. Once the way is clear again the
// backup is kept as before.
TEST_F(PrefsTest, ABackupThatCannotBeKeptDoesNotStopTheSave) {
    // Two places where keeping the backup can fail, each with both methods: the backup's final
    // name is taken by a folder, or the name of its temporary file is.
    for (const std::string& blocker : {std::string("prefs.json.bak"), OwnTemp("prefs.json.bak.tmp")}) {
        for (const auto method : {FileStorage::BackupMethod::HardLinkOrCopy, FileStorage::BackupMethod::Copy}) {
            SCOPED_TRACE(blocker + (method == FileStorage::BackupMethod::Copy ? " (copy)" : " (link)"));
            TearDown();
            SetUp();
            SaveTwoStates();
            if (blocker == "prefs.json.bak") fs::remove(Backup());
            fs::create_directories(dir_ / blocker / "full");

            auto prefs = Open(nullptr, method);
            ::testing::internal::CaptureStderr();
            for (const int coins : {30, 40, 50}) {
                prefs->store.SetInt("coins", coins);
                EXPECT_TRUE(prefs->store.Flush());
                EXPECT_FALSE(prefs->store.IsDirty());
                const auto primary = nlohmann::json::parse(ReadFile(Primary()), nullptr, false);
                EXPECT_EQ(primary["ints"]["coins"], coins) << "the primary has it";
            }
            const std::string warnings = ::testing::internal::GetCapturedStderr();
            // Three saves went through without a backup, yet one line is enough; the warning
            // belongs to the run of failures and not to each save.
            EXPECT_EQ(CountLines(warnings), 1) << warnings;
            EXPECT_NE(warnings.find("prefs.json.bak"), std::string::npos) << warnings;
            EXPECT_FALSE(prefs->store.SaveFailing());
            EXPECT_EQ(prefs->store.TakeNotice(), engine::PrefsNotice::None) << "nothing the player lost";
            EXPECT_TRUE(fs::is_directory(dir_ / blocker / "full")) << "a folder is never removed";
            // Checked for this blocker only. The other one is itself called "prefs.json.bak.tmp"
            // with a pid, so Temporaries would list it.
            if (blocker == "prefs.json.bak") {
                EXPECT_TRUE(Temporaries().empty());
            }

            fs::remove_all(dir_ / blocker);
            prefs->store.SetInt("coins", 60);
            ::testing::internal::CaptureStderr();
            EXPECT_TRUE(prefs->store.Flush());
            EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
            auto backup = nlohmann::json::parse(ReadFile(Backup()), nullptr, false);
            // The commit of 60 keeps what the primary held just before, which is 50. The saves
            // made while the way was blocked leave no gap behind them.
            EXPECT_EQ(backup["ints"]["coins"], 50) << "kept again";
        }
    }
}

// Whoever owns the keys judges their entries; the store treats a refused entry as a bad one: the
// rest of the document stays, that entry comes from the backup when the backup has it good there,
// and is left out when not.
TEST_F(PrefsTest, EntriesTheOwnersCheckRefusesAreBadEntries) {
    // Returning false refuses an entry. The variant carries the type found in the document, so the
    // owner can insist on a type as well as a range: coins must be an int of at most 100, name any
    // string but "bad", and other keys pass.
    const engine::PrefsEntryCheck check = [](std::string_view key, std::variant<int, std::string_view> value) {
        if (key == "coins") return std::holds_alternative<int>(value) && std::get<int>(value) <= 100;
        if (key == "name") return std::holds_alternative<std::string_view>(value) && std::get<std::string_view>(value) != "bad";
        return true;
    };
    // Coins is 500 in the primary and refused, so the backup's 70 is used; lives stays at the
    // primary's 2 and not the backup's 1; name is refused in both and disappears. The backup's
    // entries go through the same check as the primary's.
    WriteFile(Backup(), R"({"ints": {"coins": 70, "lives": 1}, "strings": {"name": "bad"}})");
    WriteFile(Primary(), R"({"ints": {"coins": 500, "lives": 2}, "strings": {"name": "bad", "town": "Rye"}})");
    std::string warnings;
    auto prefs = Open(&warnings, FileStorage::BackupMethod::HardLinkOrCopy, check);
    EXPECT_EQ(CountLines(warnings), 1) << warnings;
    EXPECT_NE(warnings.find("\"coins\""), std::string::npos) << warnings;
    EXPECT_EQ(prefs->store.GetInt("coins"), 70) << "the backup's good value";
    EXPECT_EQ(prefs->store.GetInt("lives"), 2) << "the primary's good entries stay";
    EXPECT_EQ(prefs->store.GetString("town"), "Rye");
    EXPECT_FALSE(prefs->store.HasKey("name")) << "bad in both";
    EXPECT_EQ(CorruptFiles().size(), 1u);
    ASSERT_TRUE(prefs->store.Flush());
    auto again = Open(nullptr, FileStorage::BackupMethod::HardLinkOrCopy, check);  // quiet: clean now
    EXPECT_EQ(again->store.GetInt("coins"), 70);

    // A wrong type is refused the same way, and the backup's int takes its place.
    TearDown();
    SetUp();
    WriteFile(Backup(), R"({"ints": {"coins": 70}})");
    // The check is handed "90" as text and refuses it, since it accepts only an int for this key.
    // It is not converted; the backup's 70 takes over and the string entry is dropped.
    WriteFile(Primary(), R"({"ints": {"lives": 2}, "strings": {"coins": "90"}})");
    auto typed = Open(&warnings, FileStorage::BackupMethod::HardLinkOrCopy, check);
    EXPECT_EQ(CountLines(warnings), 1) << warnings;
    EXPECT_EQ(typed->store.GetInt("coins"), 70);
    EXPECT_EQ(typed->store.GetString("coins", "none"), "none");
    EXPECT_EQ(typed->store.GetInt("lives"), 2);
}

TEST_F(PrefsTest, DataFolderThatIsAFileFailsWithoutTouchingIt) {
    // The storage is pointed at a regular file where it needs a folder. Load and Flush together
    // may print one line, the change has to stay pending, and the user's file must keep its bytes.
    const fs::path notAFolder = dir_ / "data";
    WriteFile(notAFolder, "user file");
    Opened prefs(notAFolder);
    ::testing::internal::CaptureStderr();
    prefs.store.Load();
    prefs.store.SetInt("coins", 1);
    EXPECT_FALSE(prefs.store.Flush());
    EXPECT_EQ(CountLines(::testing::internal::GetCapturedStderr()), 1);
    EXPECT_TRUE(prefs.store.IsDirty());
    EXPECT_EQ(ReadFile(notAFolder), "user file");
}

// Whatever would be refused on the way back in is refused on the way out.
TEST_F(PrefsTest, DocumentTooLargeToReadBackIsNotWritten) {
    SaveTwoStates();
    const std::string primaryBefore = ReadFile(Primary());
    FileStorage storage(dir_);
    std::string error;
    // The limit is exclusive: a document of exactly kMaxDocumentBytes is refused and one byte less
    // goes through. The storage does not look at the content, so spaces will do.
    EXPECT_FALSE(storage.Commit(std::string(FileStorage::kMaxDocumentBytes, ' '), error));
    EXPECT_NE(error, "");
    EXPECT_EQ(ReadFile(Primary()), primaryBefore);
    EXPECT_TRUE(storage.Commit(std::string(FileStorage::kMaxDocumentBytes - 1, ' '), error)) << error;
    EXPECT_EQ(storage.ReadPrimary().status, PrefsReadStatus::Ok);
}

// A full disk, made with a file size limit in a child process so the test needs no mounts.
TEST_F(PrefsTest, FullDiskFailsTheCommitAndKeepsTheOldFiles) {
    SaveTwoStates();
    const std::string primaryBefore = ReadFile(Primary());
    const std::string backupBefore = ReadFile(Backup());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0) ::dup2(devNull, 2);  // its warning is expected
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past 512 bytes fails with an error instead of killing the
        // process, which makes the limit act like a disk that fills up. The board of 4096
        // characters is sure to exceed it, and the limit ends with the child.
        const rlimit limit{512, 512};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        FileStorage storage(dir_);
        PrefsStore store(storage);
        store.Load();
        store.SetString("board", std::string(4096, 'b'));
        const bool flushed = store.Flush();
        ::_exit(flushed ? 1 : (store.IsDirty() ? 0 : 2));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported success, 2: not dirty after a failure";
    EXPECT_EQ(ReadFile(Primary()), primaryBefore);
    EXPECT_EQ(ReadFile(Backup()), backupBefore);
    // The child wrote under its own pid, and Temporaries lists names with any pid, so a
    // half-written file it left behind would be found here.
    EXPECT_TRUE(Temporaries().empty());
}

// A save that fails and then works again, twice over: the player hears of each run of failures
// once, and not of one that was over before anyone could say so.
TEST_F(PrefsTest, SaveFailingLastsFromAFailedWriteToTheNextGoodOne) {
    SaveTwoStates();
    auto prefs = Open();
    // The outer folder takes the name of this process's temporary file, and the inner one keeps it
    // from being empty. succeedNext therefore removes the parent path and not just this one.
    const fs::path blocker = dir_ / OwnTemp("prefs.json.tmp") / "full";
    // Swallows the warning along the way, so the test looks only at the state and the notices. A
    // new number on each call makes sure that there is a change to write.
    auto failNext = [&](int coins) {
        fs::create_directories(blocker);
        prefs->store.SetInt("coins", coins);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(prefs->store.Flush());
        ::testing::internal::GetCapturedStderr();
    };
    auto succeedNext = [&](int coins) {
        fs::remove_all(blocker.parent_path());
        prefs->store.SetInt("coins", coins);
        EXPECT_TRUE(prefs->store.Flush());
    };
    EXPECT_FALSE(prefs->store.SaveFailing());
    EXPECT_EQ(prefs->store.TakeNotice(), engine::PrefsNotice::None);

    failNext(21);
    EXPECT_TRUE(prefs->store.SaveFailing());
    failNext(22);
    // Two failures have happened by now and are reported as one notice. The third failure belongs
    // to the same run, so the next call gives None while SaveFailing is still true.
    EXPECT_EQ(prefs->store.TakeNotice(), engine::PrefsNotice::SaveFailed);
    failNext(23);
    EXPECT_TRUE(prefs->store.SaveFailing());
    EXPECT_EQ(prefs->store.TakeNotice(), engine::PrefsNotice::None) << "one notice per run of failures";

    succeedNext(24);
    EXPECT_FALSE(prefs->store.SaveFailing());
    EXPECT_EQ(Open()->store.GetInt("coins"), 24);
    failNext(25);
    EXPECT_EQ(prefs->store.TakeNotice(), engine::PrefsNotice::SaveFailed) << "a new run is told again";

    // Failed and saved again before anyone asked: nothing to tell.
    succeedNext(26);
    failNext(27);
    succeedNext(28);
    // The good save cancels the notice that the failure of 27 had left waiting. Notices tell of
    // trouble that still matters, not of everything that happened.
    EXPECT_EQ(prefs->store.TakeNotice(), engine::PrefsNotice::None);
    EXPECT_EQ(Open()->store.GetInt("coins"), 28);
    EXPECT_FALSE(prefs->store.SetAsideAtLoad());
    EXPECT_FALSE(prefs->store.SavingDisabled());
}

// ---------------------------------------------------------------------------------------------
// The folder lock: one writer per folder

TEST_F(PrefsTest, OneStorageAtATimeHoldsTheFolderLock) {
    std::string error;
    auto first = std::make_unique<FileStorage>(dir_);
    FileStorage second(dir_);
    EXPECT_EQ(first->TryLock(error), FileStorage::LockResult::Locked) << error;
    EXPECT_EQ(first->TryLock(error), FileStorage::LockResult::Locked) << "taking it again is no change";
    // Both storages live in one process, so the lock has to tell them apart there too. A lock that
    // belongs to the process, such as a POSIX fcntl record lock, would let the second one in.
    EXPECT_EQ(second.TryLock(error), FileStorage::LockResult::HeldElsewhere);
    EXPECT_EQ(FileStorage(dir_ / "other").TryLock(error), FileStorage::LockResult::Locked) << "another folder is free";
    // Destroying the storage gives up the lock; there is no separate unlock call here.
    first.reset();
    EXPECT_EQ(second.TryLock(error), FileStorage::LockResult::Locked) << error;
}

// However the holder ends, the kernel lets go of its lock.
TEST_F(PrefsTest, AKilledHolderNeverLeavesTheFolderLocked) {
    // The pipe tells the parent when the child has the lock. Without it the parent could try first
    // and take the lock itself.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        ::alarm(30);
        FileStorage holder(dir_);
        std::string ignored;
        const char locked = holder.TryLock(ignored) == FileStorage::LockResult::Locked ? 'y' : 'n';
        if (::write(ready[1], &locked, 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char locked = 0;
    // Waits for the child's answer. As the parent has closed its own write end, a child that dies
    // early ends the read with 0 bytes and the assertion fails instead of hanging.
    ASSERT_EQ(::read(ready[0], &locked, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(locked, 'y');
    std::string error;
    FileStorage mine(dir_);
    EXPECT_EQ(mine.TryLock(error), FileStorage::LockResult::HeldElsewhere);
    ::kill(child, SIGKILL);
    int status = 0;
    // Waiting for the child comes before the second try: kill only sends the signal, and the lock
    // is certain to be gone only when the process has ended and its descriptors are closed.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(mine.TryLock(error), FileStorage::LockResult::Locked) << error;
}

// Only the lock holder writes, so every temporary file there is a leftover: the holder clears
// them, and nothing else.
TEST_F(PrefsTest, TheLockHolderClearsLeftoversOfKilledWritersOnly) {
    SaveTwoStates();
    const std::string primaryBefore = ReadFile(Primary());
    const std::string backupBefore = ReadFile(Backup());
    const fs::path outside = dir_ / "outside.txt";
    WriteFile(outside, "not yours");
    // Cleared are the bare temporary name and those followed by digits only, for the document and
    // its backup. A folder stays even with a matching name, and so do "notes" and "12x", which are
    // not pids. Removing the symlink and the hard link must leave outside.txt and the backup as
    // they were.
    WriteFile(dir_ / "prefs.json.tmp.4242", "half a docu");
    WriteFile(dir_ / "prefs.json.tmp", "older version's");
    fs::create_symlink(outside, dir_ / "prefs.json.tmp.77");
    fs::create_hard_link(Backup(), dir_ / "prefs.json.bak.tmp.4242");
    fs::create_directories(dir_ / "prefs.json.tmp.99" / "photos");
    WriteFile(dir_ / "prefs.json.tmp.notes", "mine");
    WriteFile(dir_ / "prefs.json.tmp.12x", "mine too");

    FileStorage storage(dir_);
    std::string error;
    ASSERT_EQ(storage.TryLock(error), FileStorage::LockResult::Locked) << error;
    EXPECT_EQ(Temporaries(),
              (std::vector<std::string>{"prefs.json.tmp.12x", "prefs.json.tmp.99", "prefs.json.tmp.notes"}));
    EXPECT_TRUE(fs::exists(dir_ / "prefs.json.tmp.99" / "photos"));
    EXPECT_EQ(ReadFile(outside), "not yours");
    EXPECT_EQ(ReadFile(Primary()), primaryBefore);
    EXPECT_EQ(ReadFile(Backup()), backupBefore);
}

TEST_F(PrefsTest, ALockFileThatCannotBeOpenedLeavesTheFolderUsable) {
    // A folder stands where the lock file belongs. The result must be Unavailable and not
    // HeldElsewhere, because no other game is running and the player should still be able to save,
    // as the flush at the end shows.
    fs::create_directories(dir_ / "prefs.lock" / "inside");
    FileStorage storage(dir_);
    std::string error;
    EXPECT_EQ(storage.TryLock(error), FileStorage::LockResult::Unavailable);
    EXPECT_NE(error.find("prefs.lock"), std::string::npos) << error;
    PrefsStore store(storage);
    store.Load();
    store.SetInt("coins", 5);
    EXPECT_TRUE(store.Flush());
}

// ---------------------------------------------------------------------------------------------
// Write pacing, against a storage that only counts

class CountingStorage : public PrefsStorage {
public:
    // A default result is enough for Load to finish. The store needs that step, since it refuses
    // to write before it has loaded.
    PrefsReadResult ReadPrimary() override { return {}; }
    PrefsReadResult ReadBackup() override { return {}; }
    // Ignores the document and counts the call before deciding how it ends, so attempts includes
    // failed commits. Setting the failing flag changes the outcome from the next call on.
    bool Commit(const std::string&, std::string& error) override {
        ++attempts;
        if (failing) {
            error = "simulated failure";
            return false;
        }
        return true;
    }
    engine::SetAsideResult SetAsideCorruptPrimary() override { return {}; }
    std::string Describe() const override { return "counting storage"; }

    int attempts = 0;
    bool failing = false;
};

class PrefsPacing : public ::testing::Test {
protected:
    // One test of this group counts warnings, so logging must not be left quiet by whatever ran
    // earlier in the same process.
    void SetUp() override { engine::SetLogQuiet(false); }
};

TEST_F(PrefsPacing, FlushIfDueWritesAtMostEveryQuarterSecond) {
    CountingStorage storage;
    PrefsStore store(storage);
    store.Load();
    struct Step {
        double now;
        bool change;
        // The running total of commits, not the number made in this step.
        int attemptsAfter;
    };
    // Time counts from the last write. The change at 10.1 waits because 10.0 was the last one, and
    // goes out at 10.25. At 12.0 enough time has passed, but nothing is written until something
    // changes. After the clock falls back to 5.0 the store writes at once and counts from there,
    // so 5.1 waits and 5.35 does not.
    const Step steps[] = {
        {10.0, true, 1},   // first write is due at once
        {10.1, true, 1},   {10.2499, false, 1},
        {10.25, false, 2},  // a quarter second after the last write
        {10.3, false, 2},  // nothing changed
        {12.0, false, 2},  {12.0, true, 3},
        {5.0, true, 4},    // the clock went back: do not wait for it to catch up
        {5.1, true, 4},    {5.35, false, 5},
    };
    int value = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.now);
        if (step.change) store.SetInt("n", ++value);
        // Returns true also when a write is not yet due or not needed, so true means that nothing
        // failed, not that anything was written.
        EXPECT_TRUE(store.FlushIfDue(step.now));
        EXPECT_EQ(storage.attempts, step.attemptsAfter);
    }
}

TEST_F(PrefsPacing, ChangesEveryFrameMakeFourWritesASecondAndTheLastOneLands) {
    CountingStorage storage;
    PrefsStore store(storage);
    store.Load();
    for (int frame = 0; frame < 120; ++frame) {
        store.SetInt("frame", frame);
        store.FlushIfDue(frame / 60.0);
    }
    // At 60 frames a second a quarter second is 15 frames, so the writes fall on frames 0, 15, 30
    // and so on up to 105, which makes 8. Frames 106 to 119 are still pending, and the call at 2.0
    // seconds, a quarter second after 1.75, writes the last value.
    EXPECT_EQ(storage.attempts, 8);
    EXPECT_TRUE(store.IsDirty());
    store.FlushIfDue(120 / 60.0);
    EXPECT_FALSE(store.IsDirty());
}

TEST_F(PrefsPacing, FailingWritesWarnOncePerRunOfFailures) {
    CountingStorage storage;
    PrefsStore store(storage);
    store.Load();
    storage.failing = true;
    ::testing::internal::CaptureStderr();
    for (int frame = 0; frame < 60; ++frame) {
        store.SetInt("frame", frame);
        // A failed attempt starts the quarter second too. Only frames 0, 15, 30 and 45 try and
        // return false; the frames between are not due and return true although the store is
        // failing.
        EXPECT_EQ(store.FlushIfDue(frame / 60.0), frame % 15 != 0);
    }
    EXPECT_EQ(storage.attempts, 4);  // retried, still paced
    storage.failing = false;
    EXPECT_TRUE(store.Flush());
    storage.failing = true;
    // The successful flush left nothing pending, so a new value is needed for the next flush to
    // try at all. Its failure opens a second run, which is why two warnings are expected.
    store.SetInt("frame", -1);
    EXPECT_FALSE(store.Flush());
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountLines(warnings), 2) << warnings;  // one per run of failures
}

// ---------------------------------------------------------------------------------------------
// Durability: kill the writer at random moments

// The counter spelled out over a long string, so that a torn write cannot pass for a whole one.
std::string CounterText(int counter) {
    // Adds whole pieces until 8192 bytes are reached, so the length depends on the counter:
    // "counter=7;" has 10 characters and is repeated 820 times, giving 8200. Text mixed from two
    // counters, or cut short, matches no single counter.
    std::string text;
    const std::string piece = "counter=" + std::to_string(counter) + ";";
    while (text.size() < 8 * 1024) text += piece;
    return text;
}

// Carries on from the counter it finds on disk, so the number grows from round to round. The exit
// statuses show the parent that the writer gave up by itself.
[[noreturn]] void WriteCounterForever(const fs::path& folder, FileStorage::BackupMethod method, int reportFd) {
    ::alarm(30);  // never outlive a test that lost track of us
    FileStorage storage(folder, method);
    PrefsStore store(storage);
    store.Load();
    int counter = store.GetInt("counter");
    for (;;) {
        ++counter;
        store.SetInt("counter", counter);
        store.SetString("counter_text", CounterText(counter));
        if (!store.Flush()) ::_exit(3);
        // Sent only after Flush has returned true, so each number in the pipe stands for a
        // finished commit. A kill between the two leaves the disk one ahead of the last report.
        if (::write(reportFd, &counter, sizeof counter) != static_cast<ssize_t>(sizeof counter)) ::_exit(4);
    }
}

class PrefsDurabilityTest : public PrefsTest, public ::testing::WithParamInterface<FileStorage::BackupMethod> {
protected:
    // In memory where possible: with no real fsync to wait for, the writer spends its time in
    // the steps that can go wrong, so that is where the kills land.
    fs::path BaseFolder() const override {
        // access also fails when the path does not exist, so systems without this in-memory folder
        // use the normal temporary one.
        const fs::path shm = "/dev/shm";
        return ::access(shm.c_str(), W_OK) == 0 ? shm : fs::temp_directory_path();
    }
};

TEST_P(PrefsDurabilityTest, KillAtAnyMomentLeavesTheLastOrNextState) {
    // The seed differs from run to run and is printed with a failure. It fixes only the delays;
    // how far the writer gets in that time still depends on the machine.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicros(0, 3000);

    constexpr int kKills = 40;
    int onDisk = 0;
    int kills = 0;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(report[0]);
            WriteCounterForever(dir_, GetParam(), report[1]);
        }
        ::close(report[1]);
        // Once the writer is past its startup, any instant is inside some step of a commit.
        int first = 0;
        // Blocks until the first commit is reported, and only then does the random delay of up to
        // 3 milliseconds begin. If the writer dies before that, the read ends and started is
        // false.
        const bool started = ::read(report[0], &first, sizeof first) == static_cast<ssize_t>(sizeof first);
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The writer has no normal way to finish. An exit instead of a signal means that a flush
        // or a report failed, and the round would prove nothing about kills.
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself, status " << status;
        ++kills;

        ASSERT_TRUE(started) << "writer died before its first commit";
        // Numbers sent before the kill stay readable in the pipe after the writer is gone. The
        // loop below reads them to the end and so finds the last commit that was reported.
        int reported = first;
        int value = 0;
        while (::read(report[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) reported = value;
        ::close(report[0]);

        auto prefs = Open();  // a kill must never leave a primary that needs recovery
        const int counter = prefs->store.GetInt("counter");
        // Ties the two entries together: both must come from the same commit. A document with a
        // new counter and an old text would pass the range check below but not this one.
        EXPECT_EQ(prefs->store.GetString("counter_text", CounterText(0)), CounterText(counter));
        // Every write reported done is on disk; at most the one in flight landed as well.
        EXPECT_GE(counter, reported);
        // If 41 was the last number reported, the disk may hold 41, or 42 when the kill came after
        // the primary was replaced and before the report.
        EXPECT_LE(counter, reported + 1);

        // There is no backup until a second commit has begun, so an early kill in the first round
        // can leave none.
        if (fs::exists(Backup())) {
            FileStorage storage(dir_);
            const PrefsReadResult backup = storage.ReadBackup();
            ASSERT_EQ(backup.status, PrefsReadStatus::Ok);
            const auto doc = nlohmann::json::parse(backup.data, nullptr, false);
            ASSERT_TRUE(doc.is_object());
            const int backupCounter = doc.value("ints", nlohmann::json::object()).value("counter", -1);
            EXPECT_EQ(doc.value("strings", nlohmann::json::object()).value("counter_text", std::string()),
                      CounterText(backupCounter));
            // One behind is the normal state after a finished commit. Equal happens when the kill
            // falls after the backup was renewed from the primary but before the next primary took
            // its place.
            EXPECT_TRUE(backupCounter == counter || backupCounter == counter - 1)
                << "backup " << backupCounter << " primary " << counter;
        }
        onDisk = counter;
    }
    EXPECT_EQ(kills, kKills);
    // Puts the last counter into the test report, where it shows how many commits the rounds got
    // through.
    RecordProperty("final_counter", onDisk);
}

INSTANTIATE_TEST_SUITE_P(BothBackupMethods, PrefsDurabilityTest,
                         ::testing::Values(FileStorage::BackupMethod::HardLinkOrCopy,
                                           FileStorage::BackupMethod::Copy),
                         [](const auto& testInfo) {
                             // These names become part of the test names, where GoogleTest takes
                             // only letters, digits and underscores, so they carry no spaces or
                             // hyphens.
                             return testInfo.param == FileStorage::BackupMethod::Copy ? std::string("Copy")
                                                                                  : std::string("HardLink");
                         });

}  // namespace
