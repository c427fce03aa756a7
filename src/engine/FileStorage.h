// Preferences as files in one folder (POSIX):
//   prefs.json                 the current document
//   prefs.json.bak             the document before the last commit
//   prefs.json.tmp.<pid>       the next document while it is being written
//   prefs.json.bak.tmp.<pid>   the next backup while it is being put in place
//   prefs.json.corrupt-<time>  documents that could not be read, kept for a human to look at
//   prefs.lock                 locked (flock) by the one process that may write here
//
// A commit never leaves a moment without a complete prefs.json: the new document is written and
// synced under a temporary name and renamed over the old one, and the old one reaches
// prefs.json.bak through a hard link (or a synced copy where links are not supported) renamed
// into place first. A kill at any instant therefore leaves the old or the new document in
// prefs.json, and prefs.json.bak holds the one before. When the old one cannot be kept there
// (something that is not a file has the name), the commit says so once and replaces prefs.json
// all the same: prefs.json.bak then holds whatever older document it held.
//
// Two copies of the game on one folder would each save over the other's coins and scores, so
// the game takes the folder's lock before it reads anything (TryLock). The kernel drops the lock
// with the process, however it ends, so a killed game never leaves the folder locked. Temporary
// names carry the writer's pid all the same: a process that writes without the lock (a tool, a
// file system without locks) still never shares one with another, and what a killed writer left
// behind is removed by the next lock holder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "engine/PrefsStorage.h"

namespace engine {

class FileStorage : public PrefsStorage {
public:
    enum class BackupMethod {
        HardLinkOrCopy,  // link where the file system allows it, copy where it does not
        Copy,            // always copy (what a file system without hard links gets)
    };

    // A document this size or larger is refused both ways: a prefs file is a few kilobytes, so
    // anything near this is not ours, and reading it whole would only waste memory.
    static constexpr std::size_t kMaxDocumentBytes = std::size_t{8} << 20;
    // prefs.json.corrupt-* files kept; older ones are deleted when another is set aside.
    static constexpr int kMaxCorruptFiles = 3;

    // folder comes from the user (--data-dir) and is only ever used as a path. It is created,
    // with its parents, if missing; if that fails, reads find nothing and commits fail.
    explicit FileStorage(std::filesystem::path folder,
                         BackupMethod backupMethod = BackupMethod::HardLinkOrCopy);

    ~FileStorage() override;
    FileStorage(const FileStorage&) = delete;
    FileStorage& operator=(const FileStorage&) = delete;

    enum class LockResult {
        Locked,         // this storage holds the folder until it is destroyed
        HeldElsewhere,  // another process (or another storage here) holds it
        Unavailable,    // no lock could be taken (no lock file, no locking here); error says why
    };
    // Takes the folder's lock without waiting, and on success removes the temporary files that
    // killed writers left. Taking it again while held is Locked. A storage that never calls this
    // takes no lock: tests open one folder several times in a process.
    LockResult TryLock(std::string& error);

    PrefsReadResult ReadPrimary() override;
    PrefsReadResult ReadBackup() override;
    bool Commit(const std::string& data, std::string& error) override;
    SetAsideResult SetAsideCorruptPrimary() override;
    std::string Describe() const override;

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path PrimaryPath() const { return folder_ / "prefs.json"; }
    std::filesystem::path BackupPath() const { return folder_ / "prefs.json.bak"; }
    std::filesystem::path LockPath() const { return folder_ / "prefs.lock"; }

private:
    bool KeepPrimaryAsBackup(std::string& error);
    void PruneCorruptFiles(const std::string& keepName);
    void RemoveLeftoverTemporaries();

    std::filesystem::path folder_;
    BackupMethod backupMethod_;
    // Set when an unreadable primary could not be moved aside: it must not be rotated into the
    // backup, or the last good document would be lost.
    bool primaryIsCorrupt_ = false;
    bool backupFailureReported_ = false;  // until a backup is kept again
    int lockFd_ = -1;
};

}  // namespace engine
