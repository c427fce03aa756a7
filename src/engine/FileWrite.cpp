/*
 * Writes bytes to disk and turns system errors into text. ReplaceFile derives a temporary name,
 * lets WriteNewFile create, fill, sync and close that file, and renames it over the target only
 * after all of that succeeded. Once WriteNewFile has created its file, a failure unlinks it again
 * before false is returned.
 */
#include "engine/FileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace engine {

namespace {

bool Fail(WriteError& error, const std::filesystem::path& path, const char* what, int err) {
    error.reason = std::error_code(err, std::generic_category()).message();
    error.detail = std::string(what) + " " + path.string() + ": " + error.reason;
    return false;
}

}  // namespace

bool WriteNewFile(const std::filesystem::path& path, std::string_view data, WriteError& error) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Fail(error, path, "cannot remove stale", errno);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return Fail(error, path, "cannot create", errno);
    // The error number arrives by value, so close and unlink may overwrite errno without changing
    // the message.
    auto fail = [&](const char* what, int err) {
        Fail(error, path, what, err);
        ::close(fd);
        ::unlink(path.c_str());
        return false;
    };
    std::size_t written = 0;
    while (written < data.size()) {
        // A write may take fewer bytes than asked: if 4 of 10 go out, the next call starts at
        // offset 4 and asks for 6.
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write", errno);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return fail("cannot sync", errno);
    // Some file systems only report a failed write here.
    if (::close(fd) != 0) {
        Fail(error, path, "cannot close", errno);
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

bool ReplaceFile(const std::filesystem::path& path, std::string_view data, WriteError& error) {
    if (path.empty() || !path.has_filename()) {
        error.reason = "no file name";
        error.detail = "cannot write \"" + path.string() + "\": no file name";
        return false;
    }
    // The pid keeps two processes that write one name (two bots on the temporary folder) apart.
    std::filesystem::path temp = path;
    // Appending to the full path keeps both names in one folder, as rename cannot cross file
    // systems: a.png under pid 42 becomes a.png.tmp.42.
    temp += ".tmp." + std::to_string(::getpid());
    if (!WriteNewFile(temp, data, error)) return false;
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        Fail(error, path, "cannot replace", errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
