/*
 * Reads a whole regular file into memory under a size limit, and rewrites outside text so that a
 * message can quote it. ReadInputFile opens the path, judges what it got from the open descriptor,
 * then reads until the end of the file. The path it names in its errors goes through Printable
 * first. Printable walks the bytes once and asks Utf8Length which of them form a character.
 */
#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace app {
namespace {

// The length of the UTF-8 sequence starting at `at`, or 0 when what is there is not one.
std::size_t Utf8Length(std::string_view s, std::size_t at) {
    const auto lead = static_cast<unsigned char>(s[at]);
    std::size_t n = 0;
    // 0xc0 and 0xc1 could only start overlong forms of ASCII, and leads above 0xf4 would pass
    // U+10FFFF, so both fall through to 0.
    if (lead >= 0xc2 && lead <= 0xdf) {
        n = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        n = 3;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        n = 4;
    } else {
        return 0;
    }
    // Has to come before the loop, which reads s[at + i]: a lead of 0xe2 as the last byte needs
    // two more that are not there.
    if (at + n > s.size()) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if ((static_cast<unsigned char>(s[at + i]) & 0xc0) != 0x80) return 0;
    }
    return n;
}

}  // namespace

std::string Printable(std::string_view text, std::size_t maxChars) {
    std::string out;
    std::size_t chars = 0;
    std::size_t i = 0;
    for (; i < text.size() && chars < maxChars; ++chars) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
            ++i;
        } else if (const std::size_t n = c >= 0x80 ? Utf8Length(text, i) : 0; n > 0) {
            // C1 controls (U+0080 to U+009F) act on terminals too.
            if (c == 0xc2 && static_cast<unsigned char>(text[i + 1]) < 0xa0) {
                // Both bytes are escaped but count as one character towards maxChars: U+009B,
                // stored as c2 9b, comes out as \xc2\x9b.
                static constexpr char kHex[] = "0123456789abcdef";
                for (std::size_t k = 0; k < 2; ++k) {
                    const auto b = static_cast<unsigned char>(text[i + k]);
                    out += "\\x";
                    out += kHex[b >> 4];
                    out += kHex[b & 15];
                }
            } else {
                out.append(text.substr(i, n));
            }
            i += n;
        } else if (c == '\n') {
            out += "\\n";
            ++i;
        } else if (c == '\t') {
            out += "\\t";
            ++i;
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            ++i;
        }
    }
    // The loop stops short of the end only at maxChars, so a text of exactly that many characters
    // gets no dots.
    if (i < text.size()) out += "...";
    return out;
}

bool ReadInputFile(const std::string& path, std::string& out, std::string& error, std::size_t limit) {
    out.clear();
    const std::string name = Printable(path, 200);
    if (path.empty()) {
        error = "an empty file name names no file";
        return false;
    }
    // Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = "cannot read " + name + ": " + std::strerror(errno);
        return false;
    }
    // Closes the descriptor on every return below, the failures included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // Asks about the open descriptor, not the path, so the checks and the reads concern the same
    // file even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        error = "cannot read " + name + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        error = name + " is a folder, not a file";
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = name + " is not a regular file (a device, a pipe or a socket), so it is not read";
        return false;
    }
    const std::string tooLarge =
        name + " is larger than " + std::to_string(limit >> 20) + " MiB, far beyond any real one, so it is not read";
    if (static_cast<unsigned long long>(info.st_size) > limit) {
        error = tooLarge;
        return false;
    }
    // The size is read again as the bytes come: a file still growing is held to the same limit.
    out.resize(static_cast<std::size_t>(info.st_size));
    std::size_t used = 0;
    while (true) {
        // A full buffer must grow before the read, since a read of zero bytes returns 0 and would
        // pass for the end of the file. This also happens once when the file is just as long as
        // fstat said.
        if (used == out.size()) {
            if (out.size() > limit) {
                error = tooLarge;
                out.clear();
                return false;
            }
            // The one byte past the limit is what shows a file as too large: with a limit of
            // 16777216 the buffer may fill to 16777217, and the next pass refuses it.
            out.resize(std::min(limit + 1, out.size() + 65536));
        }
        const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = "cannot read " + name + ": " + std::strerror(errno);
            out.clear();
            return false;
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
    }
    // Cuts off the zero bytes that growing the buffer added beyond what was read.
    out.resize(used);
    if (used > limit) {
        error = tooLarge;
        out.clear();
        return false;
    }
    return true;
}

}  // namespace app
