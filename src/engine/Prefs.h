// Everything the game keeps between runs (saved game, coins, scores, settings) as ints and
// strings under text keys. Changes live in memory and reach storage on Flush, which the engine
// calls when the app goes to the background, quits or reloads a scene, and through FlushIfDue
// at the end of every frame.
//
// The document is one JSON object, read by other code and tools too:
//   {"ints": {"key": 1, ...}, "strings": {"key": "text", ...}}
// UTF-8, keys sorted, two-space indent.
//
// What Load does with what it finds:
//   - nothing stored: an empty store, silently (first run);
//   - a document that is not JSON, nests deeper than any prefs file could, is not an object, or
//     whose "ints" or "strings" is not an object: unusable as a whole;
//   - a usable document with entries we never write (an int that is not an integer within int
//     range, a number too large or too small for any number type, a string entry that is not a
//     string, a key present as both int and string, an entry the owner's check refuses):
//     damaged; its bad entries are bad, the rest is good;
//   - unknown top-level members are ignored (they are dropped at the next write);
//   - ints written as integral floats (5.0) are read as ints.
// A damaged primary is still the newest word on everything it holds good: its good entries are
// kept, and each key whose entry is bad takes the backup's value when the backup (clean or
// damaged) holds a good one, or is left out (the game's default) when it does not. One torn
// board string must not take the coins and best score back to an older save.
// An unusable primary, or one that fails to read (not a regular file, too large, an I/O error),
// gives way to the backup whole: a clean backup, the good entries of a damaged backup, or
// nothing. A missing primary with a backup present also loads the backup: a reset that wants
// nothing back removes both files.
// Every such recovery gives one warning line on stderr, sets the primary aside (never deleted;
// a storage with no room to keep it says so, and the notice then tells the player it was not
// kept) so that the next commit cannot rotate it into the backup, shows in SetAsideAtLoad, and, when
// something was loaded, makes the store dirty so that the next flush writes a clean primary.
//
// A primary we are not allowed to read (permissions) is not damaged: it is somebody's saved
// game we cannot see. It is never moved, replaced or backed up; the backup is loaded if it can
// be read, and nothing is written for the rest of the run (SavingDisabled), so that the file is
// there as it was once its permissions are put right.
//
// Keys and string values that are not valid UTF-8 are stored with U+FFFD in place of the bad
// bytes, on the way in, so what Get returns before and after a restart is the same.
//
// Not thread-safe: meant for the main loop.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/PrefsStorage.h"

namespace engine {

// What the player should be told on screen about their saved data, one problem at a time.
enum class PrefsNotice {
    None,
    SavingDisabled,  // the saved game could not be read, so nothing will be saved
    SetAside,        // Load found bad data: it was set aside and what could be kept was
    NotKept,         // Load found bad data it could not set aside (no room): the next save replaces it
    SaveFailed,      // saving has started failing (full disk, folder not writable)
};

// Says whether an entry read from storage is one its program could have written: the key, and
// its int or its string. The store knows nothing of what the keys mean; whoever owns them does.
using PrefsEntryCheck = std::function<bool(std::string_view key, std::variant<int, std::string_view> value)>;

class PrefsStore {
public:
    // FlushIfDue writes at most this often.
    static constexpr double kMinSecondsBetweenWrites = 0.25;

    // Entries that `check` refuses are bad entries, in the primary and in the backup alike.
    explicit PrefsStore(PrefsStorage& storage, PrefsEntryCheck check = {});
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Replaces what is in memory (unsaved changes included) with what storage holds. Never
    // throws; see the top of this file for what happens to bad data.
    void Load();

    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetInt(const std::string& key, int value);
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    void SetString(const std::string& key, const std::string& value);
    // True when the key holds an int or a string. A key holds one type: setting it as the other
    // type replaces it.
    // What Flush would write of the values in memory now (held or not): a replay keeps the
    // preferences its game started from.
    std::string Serialized() const;
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // True when memory holds changes that storage does not have. Setting a key to the value it
    // already has is not a change.
    bool IsDirty() const { return dirty_; }

    // While held, Get and Set work on memory as always, but what reaches storage is the
    // document as it stood when Hold was called: a game in the middle of a move keeps on disk
    // the moment before it, whole, until Release lets the next moment through. Holding twice
    // is one hold; Load ends it.
    void Hold();
    void Release();
    bool IsHeld() const { return held_; }

    // Commits to storage if dirty. Returns true when storage now has everything. On failure the
    // store stays dirty so a later flush retries; the first failure in a row is reported on
    // stderr, the rest quietly. Refuses to write before Load, which would replace the saved
    // game with whatever little was set so far, and while SavingDisabled (false, quietly: Load
    // has said why).
    bool Flush();
    // Flushes when dirty and at least kMinSecondsBetweenWrites have passed since the last write
    // it made. realSeconds is a monotonic clock; if it goes backwards the write is due. Returns
    // false only when a write was tried and failed, or refused as Flush refuses.
    bool FlushIfDue(double realSeconds);

    // True from a failed write until a write succeeds again.
    bool SaveFailing() const { return saveFailing_; }
    // True when Load set a file aside or recovered from the backup: the player's data is not
    // all there was.
    bool SetAsideAtLoad() const { return setAsideAtLoad_; }
    // True when Load could not read the primary for lack of permission: nothing is written
    // this run. Changes still count as dirty (storage does not have them), but there is no
    // failure to report at the end: the player was told at the start.
    bool SavingDisabled() const { return savingDisabled_; }
    // The next problem the player has not been told of yet, and from now on told: the disabled
    // saving and the set-aside file once per Load, a failing save once per run of failures
    // (and not at all if a save succeeded before it was told). Kept here rather than in the
    // scene so that a scene reload does not tell the player twice.
    PrefsNotice TakeNotice();

private:
    void LoadWithoutSaving(const std::string& why);
    void ReportWriteFailure(const std::string& message);
    void MarkChanged();

    PrefsStorage& storage_;
    PrefsEntryCheck check_;
    std::map<std::string, int, std::less<>> ints_;
    std::map<std::string, std::string, std::less<>> strings_;
    bool loaded_ = false;
    bool dirty_ = false;
    bool held_ = false;
    std::map<std::string, int, std::less<>> heldInts_;
    std::map<std::string, std::string, std::less<>> heldStrings_;
    bool heldDirty_ = false;         // the held document is not in storage yet
    bool changedSinceHold_ = false;  // memory has moved on from the held document
    bool writeFailureReported_ = false;
    bool saveFailing_ = false;
    bool setAsideAtLoad_ = false;
    bool savingDisabled_ = false;
    bool untoldSaveFailure_ = false;
    bool untoldSetAside_ = false;
    bool setAsideKept_ = true;  // the bad data Load found was kept where no save writes over it
    bool untoldSavingDisabled_ = false;
    bool wroteBefore_ = false;
    double lastWriteSeconds_ = 0.0;
};

}  // namespace engine
