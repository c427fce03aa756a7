#include "engine/FileStorage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/FileWrite.h"
#include "engine/Log.h"

namespace engine {

namespace {

constexpr const char* kTempName = "prefs.json.tmp";
constexpr const char* kBackupTempName = "prefs.json.bak.tmp";
constexpr const char* kCorruptPrefix = "prefs.json.corrupt-";

// The name is asked for at each commit, not kept: a forked child is another writer.
std::string OwnTemporary(const char* base) { return std::string(base) + "." + std::to_string(::getpid()); }

// "prefs.json.tmp", "prefs.json.tmp.<pid>" and the same for the backup: what a commit cut short
// may have left, by this or any earlier version of the game.
bool IsTemporaryName(const std::string& name) {
    for (const std::string base : {kTempName, kBackupTempName}) {
        if (name.compare(0, base.size(), base) != 0) continue;
        if (name.size() == base.size()) return true;
        if (name[base.size()] != '.' || name.size() == base.size() + 1) continue;
        if (std::all_of(name.begin() + static_cast<std::ptrdiff_t>(base.size()) + 1, name.end(),
                        [](char c) { return c >= '0' && c <= '9'; })) {
            return true;
        }
    }
    return false;
}

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

std::string Failure(const std::filesystem::path& path, const char* what, int err) {
    return std::string(what) + " " + path.string() + ": " + ErrnoText(err);
}

// Closes on scope exit; Close() reports the error that a plain close would swallow, which on
// some file systems is where a failed write finally shows up.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int Get() const { return fd_; }
    bool Close() {
        const int fd = std::exchange(fd_, -1);
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

PrefsReadResult ReadWholeFile(const std::filesystem::path& path, std::size_t limit) {
    PrefsReadResult result;
    // O_NONBLOCK so that a FIFO someone left under our name cannot hang the game at startup.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.Get() < 0) {
        const int err = errno;
        if (err == ENOENT || err == ENOTDIR) return result;  // Missing
        // Whatever is there, we are not allowed to look: that says nothing about its bytes.
        result.status = (err == EACCES || err == EPERM) ? PrefsReadStatus::Denied : PrefsReadStatus::Failed;
        result.error = "cannot open: " + ErrnoText(err);
        return result;
    }
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) {
        result.status = PrefsReadStatus::Failed;
        result.error = "cannot stat: " + ErrnoText(errno);
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.status = PrefsReadStatus::Failed;
        result.error = "not a regular file";
        return result;
    }
    if (st.st_size < 0 || static_cast<std::size_t>(st.st_size) >= limit) {
        result.status = PrefsReadStatus::Failed;
        result.error = "too large (" + std::to_string(st.st_size) + " bytes)";
        return result;
    }
    std::string data;
    data.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            result.status = PrefsReadStatus::Failed;
            result.error = "cannot read: " + ErrnoText(errno);
            return result;
        }
        data.append(buffer, static_cast<std::size_t>(n));
        // The file may grow while we read it; the limit holds whatever fstat said.
        if (data.size() >= limit) {
            result.status = PrefsReadStatus::Failed;
            result.error = "too large";
            return result;
        }
    }
    result.status = PrefsReadStatus::Ok;
    result.data = std::move(data);
    return result;
}

// The shared writer, with its failure told the way the rest of this file tells them.
bool WriteNewDocument(const std::filesystem::path& path, const std::string& data, std::string& error) {
    WriteError failure;
    if (WriteNewFile(path, data, failure)) return true;
    error = failure.detail;
    return false;
}

// Makes the renames in folder durable. File systems that cannot sync a directory say EINVAL;
// there is nothing better to do on those, so that is not a failure.
bool SyncFolder(const std::filesystem::path& folder, std::string& error) {
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() < 0) {
        error = Failure(folder, "cannot open folder", errno);
        return false;
    }
    if (::fsync(fd.Get()) != 0 && errno != EINVAL && errno != EROFS) {
        error = Failure(folder, "cannot sync folder", errno);
        return false;
    }
    return true;
}

bool LinkIsUnsupported(int err) {
    return err == EPERM || err == EOPNOTSUPP || err == ENOTSUP || err == EMLINK || err == ENOSYS ||
           err == EXDEV;
}

bool PathExists(const std::filesystem::path& path, int& err) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return true;
    err = errno;
    return false;
}

// "prefs.json.corrupt-<time>" or "prefs.json.corrupt-<time>-<n>" -> (time, n). Names we did not
// make are left alone.
bool ParseCorruptName(const std::string& name, long long& time, long long& serial) {
    const std::string prefix = kCorruptPrefix;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    const char* p = name.data() + prefix.size();
    const char* end = name.data() + name.size();
    auto [afterTime, ec] = std::from_chars(p, end, time);
    if (ec != std::errc() || afterTime == p) return false;
    serial = 1;
    if (afterTime == end) return true;
    if (*afterTime != '-') return false;
    const char* s = afterTime + 1;
    auto [afterSerial, ec2] = std::from_chars(s, end, serial);
    return ec2 == std::errc() && afterSerial == end && afterSerial != s;
}

struct CorruptFile {
    long long time = 0;
    long long serial = 0;
    std::filesystem::path path;
    bool isDirectory = false;
};

std::vector<CorruptFile> ListCorruptFiles(const std::filesystem::path& folder) {
    std::vector<CorruptFile> found;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        CorruptFile file;
        if (!ParseCorruptName(it->path().filename().string(), file.time, file.serial)) continue;
        std::error_code typeEc;
        file.isDirectory = it->symlink_status(typeEc).type() == std::filesystem::file_type::directory;
        file.path = it->path();
        found.push_back(std::move(file));
    }
    return found;
}

}  // namespace

FileStorage::FileStorage(std::filesystem::path folder, BackupMethod backupMethod)
    : folder_(std::move(folder)), backupMethod_(backupMethod) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);  // a failure shows up at the first commit
}

FileStorage::~FileStorage() {
    if (lockFd_ >= 0) ::close(lockFd_);
}

FileStorage::LockResult FileStorage::TryLock(std::string& error) {
    if (lockFd_ >= 0) return LockResult::Locked;
    const std::filesystem::path path = LockPath();
    // O_NOFOLLOW: a link planted under the name must not make us create a file elsewhere.
    constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0666);
    int openError = fd < 0 ? errno : 0;
    if (fd < 0 && (openError == EACCES || openError == EPERM || openError == EROFS)) {
        // flock needs no write access, so a lock file that exists still serves a folder we may
        // not write to.
        fd = ::open(path.c_str(), O_RDONLY | kFlags);
        // No lock file to fall back on: why it could not be made is the reason to report.
        if (fd < 0 && errno != ENOENT) openError = errno;
    }
    if (fd < 0) {
        error = Failure(path, "cannot open", openError);
        return LockResult::Unavailable;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EINTR) continue;
        ::close(fd);
        if (err == EWOULDBLOCK) return LockResult::HeldElsewhere;
        error = Failure(path, "cannot lock", err);
        return LockResult::Unavailable;
    }
    lockFd_ = fd;
    RemoveLeftoverTemporaries();
    return LockResult::Locked;
}

// Only the lock holder writes here, so every temporary file is a leftover of a writer that was
// killed. Folders are never removed, whatever their name.
void FileStorage::RemoveLeftoverTemporaries() {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder_, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (!IsTemporaryName(it->path().filename().string())) continue;
        std::error_code typeEc;
        if (it->symlink_status(typeEc).type() == std::filesystem::file_type::directory) continue;
        ::unlink(it->path().c_str());
    }
}

PrefsReadResult FileStorage::ReadPrimary() { return ReadWholeFile(PrimaryPath(), kMaxDocumentBytes); }

PrefsReadResult FileStorage::ReadBackup() { return ReadWholeFile(BackupPath(), kMaxDocumentBytes); }

std::string FileStorage::Describe() const { return PrimaryPath().string(); }

bool FileStorage::Commit(const std::string& data, std::string& error) {
    if (data.size() >= kMaxDocumentBytes) {
        // Writing it would only make a file that the next start refuses to read.
        error = "document too large (" + std::to_string(data.size()) + " bytes)";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) {
        error = "cannot create folder " + folder_.string() + ": " + ec.message();
        return false;
    }

    const std::filesystem::path temp = folder_ / OwnTemporary(kTempName);
    if (!WriteNewDocument(temp, data, error)) return false;
    // The backup is a second chance, the primary is the save: one that cannot be kept (a folder
    // under its name, say) is told once and the save goes on without it.
    if (!primaryIsCorrupt_) {
        std::string backupError;
        if (KeepPrimaryAsBackup(backupError)) {
            backupFailureReported_ = false;
        } else if (!backupFailureReported_) {
            backupFailureReported_ = true;
            LogWarning("prefs: could not keep the previous " + PrimaryPath().string() + " as " +
                       BackupPath().string() + " (" + backupError + "); saving without a new backup");
        }
    }
    if (::rename(temp.c_str(), PrimaryPath().c_str()) != 0) {
        error = Failure(PrimaryPath(), "cannot replace", errno);
        ::unlink(temp.c_str());
        return false;
    }
    primaryIsCorrupt_ = false;
    return SyncFolder(folder_, error);
}

// The old primary reaches prefs.json.bak under a temporary name first, so prefs.json.bak is
// always either the old backup or the old primary, and prefs.json is never touched.
bool FileStorage::KeepPrimaryAsBackup(std::string& error) {
    const std::filesystem::path primary = PrimaryPath();
    int err = 0;
    if (!PathExists(primary, err)) {
        if (err == ENOENT) return true;  // first commit: nothing to keep
        error = Failure(primary, "cannot stat", err);
        return false;
    }
    const std::filesystem::path staged = folder_ / OwnTemporary(kBackupTempName);
    bool placed = false;
    if (backupMethod_ == BackupMethod::HardLinkOrCopy) {
        if (::unlink(staged.c_str()) != 0 && errno != ENOENT) {
            error = Failure(staged, "cannot remove stale", errno);
            return false;
        }
        if (::link(primary.c_str(), staged.c_str()) == 0) {
            placed = true;
        } else if (!LinkIsUnsupported(errno)) {
            error = Failure(staged, "cannot link", errno);
            return false;
        }
    }
    if (!placed) {
        PrefsReadResult old = ReadWholeFile(primary, kMaxDocumentBytes);
        if (old.status != PrefsReadStatus::Ok) {
            error = "cannot copy " + primary.string() + ": " +
                    (old.status != PrefsReadStatus::Missing ? old.error : std::string("it vanished"));
            return false;
        }
        if (!WriteNewDocument(staged, old.data, error)) return false;
    }
    if (::rename(staged.c_str(), BackupPath().c_str()) != 0) {
        error = Failure(BackupPath(), "cannot replace", errno);
        ::unlink(staged.c_str());
        return false;
    }
    // rename() between two links to the same file succeeds without doing anything, which
    // happens when an earlier commit was cut off right after this step.
    ::unlink(staged.c_str());
    return true;
}

SetAsideResult FileStorage::SetAsideCorruptPrimary() {
    const std::filesystem::path primary = PrimaryPath();
    int err = 0;
    if (!PathExists(primary, err)) return {false, err == ENOENT ? "it is gone" : "cannot stat it: " + ErrnoText(err)};

    // A serial past every one already used this second, so that name order stays age order
    // even after pruning has freed lower names.
    const long long now = static_cast<long long>(std::time(nullptr));
    long long serial = 1;
    for (const CorruptFile& file : ListCorruptFiles(folder_)) {
        if (file.time == now) serial = std::max(serial, file.serial + 1);
    }
    std::string name;
    for (int attempt = 0; attempt < 100 && name.empty(); ++attempt, ++serial) {
        std::string candidate = kCorruptPrefix + std::to_string(now);
        if (serial > 1) candidate.append("-").append(std::to_string(serial));
        int candidateErr = 0;
        if (!PathExists(folder_ / candidate, candidateErr) && candidateErr == ENOENT) name = candidate;
    }
    if (name.empty()) {
        primaryIsCorrupt_ = true;
        return {false, "could not find a free name to move it aside"};
    }
    const std::filesystem::path target = folder_ / name;
    if (::rename(primary.c_str(), target.c_str()) != 0) {
        primaryIsCorrupt_ = true;
        return {false, "could not move it aside: " + ErrnoText(errno)};
    }
    primaryIsCorrupt_ = false;
    PruneCorruptFiles(name);
    std::string ignored;
    SyncFolder(folder_, ignored);
    return {true, "kept it as " + target.string()};
}

void FileStorage::PruneCorruptFiles(const std::string& keepName) {
    std::vector<CorruptFile> old;
    for (CorruptFile& file : ListCorruptFiles(folder_)) {
        // Never delete a folder tree just because of its name.
        if (file.isDirectory || file.path.filename() == keepName) continue;
        old.push_back(std::move(file));
    }
    // The one just made counts too, whatever the clock said when naming it.
    const std::size_t keepOld = static_cast<std::size_t>(kMaxCorruptFiles - 1);
    if (old.size() <= keepOld) return;
    std::sort(old.begin(), old.end(), [](const CorruptFile& a, const CorruptFile& b) {
        return std::tie(a.time, a.serial) < std::tie(b.time, b.serial);
    });
    for (std::size_t i = 0; i < old.size() - keepOld; ++i) ::unlink(old[i].path.c_str());
}

}  // namespace engine
