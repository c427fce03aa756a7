/*
 * Stores a drawn atlas on disk and loads it back, refusing a file that does not agree with itself.
 * The writer builds header, region table and padding in one string with Prefix, streams the pixels
 * piece by piece while hashing them, and ends with the sum from Total. The reader goes through the
 * same layout in the same order: fixed header, exact file size, region table through Cursor, then
 * the pixel pieces on up to four threads, and last the sum. Both sides must use the same piece
 * size, seeds and Total, or files just written read back as Damaged.
 */
#include "content/art/SheetFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/Cores.h"

namespace content {

namespace {

constexpr char kMagic[8] = {'T', 'Z', 'S', 'H', 'E', 'E', 'T', '\0'};
// Read on a machine of the opposite byte order this comes out as 0x04030201, which is how the
// reader notices.
constexpr std::uint32_t kByteOrder = 0x01020304u;
// Changing this alters the stored sum of larger sheets, so kSheetFileFormat has to change with it
// for old files to count as Stale and not Damaged.
constexpr std::size_t kPiece = std::size_t{1} << 20;  // pixel bytes per piece checksum
constexpr std::size_t kAlign = 64;
constexpr std::size_t kMaxName = 255;
// Far beyond a real table (a region is at most 26 + 255 bytes, and a sheet has a few hundred).
constexpr std::uint32_t kMaxHeaderBytes = 4u << 20;

struct FixedHeader {
    char magic[8];
    std::uint32_t format;
    std::uint32_t byteOrder;
    // Also the file offset of the first pixel, and a multiple of kAlign.
    std::uint32_t headerBytes;
    std::uint32_t regionCount;
    std::uint64_t key;
    std::uint32_t width;
    std::uint32_t height;
    std::uint64_t pixelBytes;
};
// The struct is copied to and from the file as raw bytes. 8 + 4 * 4 + 8 + 2 * 4 + 8 = 48, and both
// 64-bit fields fall on multiples of 8 (24 and 40), so no gaps arise.
static_assert(sizeof(FixedHeader) == 48, "the header is laid out without padding");

// xxHash64's rounds, on four lanes: several gigabytes a second, and any flipped bit anywhere
// changes the sum.
constexpr std::uint64_t kP1 = 0x9E3779B185EBCA87ull, kP2 = 0xC2B2AE3D27D4EB4Full, kP3 = 0x165667B19E3779F9ull,
                        kP4 = 0x85EBCA77C2B2AE63ull, kP5 = 0x27D4EB2F165667C5ull;

// Unsigned arithmetic wraps on overflow, and the hash relies on that here and below.
inline std::uint64_t Round(std::uint64_t acc, std::uint64_t in) { return std::rotl(acc + in * kP2, 31) * kP1; }
inline std::uint64_t Merge(std::uint64_t acc, std::uint64_t lane) { return (acc ^ Round(0, lane)) * kP1 + kP4; }
// Copies instead of casting the pointer, since p need not be aligned for a 64-bit load. The value
// follows the machine's byte order, and so does the hash.
inline std::uint64_t Load64(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// pread takes its own offset and leaves the descriptor's position alone, so several threads can
// read through one fd. A short read continues where it stopped; reaching the end of the file early
// is a failure.
bool ReadAll(int fd, void* into, std::size_t bytes, std::uint64_t offset) {
    auto* p = static_cast<unsigned char*>(into);
    while (bytes > 0) {
        const ssize_t n = ::pread(fd, p, bytes, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        bytes -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// Writes at the descriptor's current position, so calls must come in file order.
bool WriteAll(int fd, const void* from, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(from);
    while (bytes > 0) {
        const ssize_t n = ::write(fd, p, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

// Appends the value's bytes as they lie in memory. The type of the argument fixes the layout,
// which is why callers cast to fixed-width types first.
template <class T>
void Put(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// Reads what Put wrote, refusing to pass the end.
class Cursor {
public:
    // Keeps a reference, so the string must outlive the cursor. `at` must not exceed its size, or
    // the unsigned subtractions below would wrap.
    Cursor(const std::string& bytes, std::size_t at) : bytes_(bytes), at_(at) {}
    template <class T>
    bool Get(T& value) {
        // Compares with what is left instead of adding to at_, so a large request cannot overflow
        // past the check.
        if (bytes_.size() - at_ < sizeof(T)) return false;
        std::memcpy(&value, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    bool Text(std::size_t n, std::string& out) {
        if (bytes_.size() - at_ < n) return false;
        out.assign(bytes_.data() + at_, n);
        at_ += n;
        return true;
    }
    std::size_t At() const { return at_; }

private:
    const std::string& bytes_;
    std::size_t at_;
};

// Everything before the pixels: the fixed header, the region table and the padding.
std::string Prefix(std::uint64_t key, const engine::Atlas& atlas) {
    std::string table;
    for (const auto& [name, r] : atlas.regions) {
        // The length and the text are cut to the same limit, so the length always tells how many
        // bytes follow.
        Put(table, static_cast<std::uint16_t>(std::min(name.size(), kMaxName)));
        table.append(name, 0, std::min(name.size(), kMaxName));
        for (int v : {r.x, r.y, r.w, r.h}) Put(table, static_cast<std::int32_t>(v));
        for (float v : {r.pivotX, r.pivotY, r.pixelsPerUnit}) Put(table, v);
    }
    FixedHeader h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.format = kSheetFileFormat;
    h.byteOrder = kByteOrder;
    h.regionCount = static_cast<std::uint32_t>(atlas.regions.size());
    h.key = key;
    h.width = static_cast<std::uint32_t>(atlas.width);
    h.height = static_cast<std::uint32_t>(atlas.height);
    h.pixelBytes = static_cast<std::uint64_t>(atlas.width) * static_cast<std::uint64_t>(atlas.height) * 4u;
    const std::size_t unpadded = sizeof h + table.size();
    // Rounds up to the next multiple of 64. One region with a 7-byte name takes 2 + 7 + 16 + 12 =
    // 37 bytes; with the header that is 85, giving 128 and 43 zeros. An exact multiple gets no
    // padding.
    h.headerBytes = static_cast<std::uint32_t>((unpadded + kAlign - 1) / kAlign * kAlign);
    std::string out(reinterpret_cast<const char*>(&h), sizeof h);
    out += table;
    out.resize(h.headerBytes, '\0');
    return out;
}

// The prefix's hash, seeded with the piece count, becomes the seed for hashing the list of piece
// sums, so header, count and pixels all reach the one result.
std::uint64_t Total(const std::string& prefix, const std::vector<std::uint64_t>& pieces) {
    const std::uint64_t seed = SheetHash(prefix.data(), prefix.size(), pieces.size());
    return SheetHash(pieces.data(), pieces.size() * sizeof(std::uint64_t), seed);
}

SheetRead Fail(SheetReadStatus status, std::string why) { return SheetRead{status, std::move(why)}; }

}  // namespace

// Blocks of 32 bytes go through the four lanes, then what remains in steps of 8 and of 1: 45 bytes
// make one block, one 8-byte step and five single bytes. Standard xxHash64 has a 4-byte step in
// between, so a library version would give other sums for some lengths.
std::uint64_t SheetHash(const void* data, std::size_t bytes, std::uint64_t seed) {
    const auto* p = static_cast<const unsigned char*>(data);
    const unsigned char* end = p + bytes;
    std::uint64_t h;
    if (bytes >= 32) {
        std::uint64_t v1 = seed + kP1 + kP2, v2 = seed + kP2, v3 = seed, v4 = seed - kP1;
        for (; end - p >= 32; p += 32) {
            v1 = Round(v1, Load64(p));
            v2 = Round(v2, Load64(p + 8));
            v3 = Round(v3, Load64(p + 16));
            v4 = Round(v4, Load64(p + 24));
        }
        h = std::rotl(v1, 1) + std::rotl(v2, 7) + std::rotl(v3, 12) + std::rotl(v4, 18);
        h = Merge(h, v1);
        h = Merge(h, v2);
        h = Merge(h, v3);
        h = Merge(h, v4);
    } else {
        h = seed + kP5;
    }
    h += static_cast<std::uint64_t>(bytes);
    for (; end - p >= 8; p += 8) h = std::rotl(h ^ Round(0, Load64(p)), 27) * kP1 + kP4;
    for (; p < end; ++p) h = std::rotl(h ^ (*p * kP5), 11) * kP1;
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    h ^= h >> 32;
    return h;
}

SheetRead ReadSheetFile(const std::filesystem::path& path, std::uint64_t key, const SheetFileLimits& limits,
                        engine::Atlas& out) {
    // Drops what the caller held, so a failed read never leaves the previous sheet in place.
    out = engine::Atlas{};
    // Non-blocking, so that a FIFO planted under the name cannot stall the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return Fail(SheetReadStatus::Missing, "");
        return Fail(SheetReadStatus::Damaged, std::string("cannot open: ") + std::strerror(errno));
    }
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st{};
    // Asks about the open descriptor, not the path, so the answer concerns the very file that is
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return Fail(SheetReadStatus::Damaged, "not a regular file");
    const auto size = static_cast<std::uint64_t>(st.st_size);

    FixedHeader h{};
    if (size < sizeof h || !ReadAll(fd, &h, sizeof h, 0)) return Fail(SheetReadStatus::Damaged, "shorter than its header");
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) return Fail(SheetReadStatus::Damaged, "not a sheet file");
    // Byte order comes before format, because a swapped format number would mean nothing; the
    // magic is plain bytes and compares in either order.
    if (h.byteOrder != kByteOrder) return Fail(SheetReadStatus::Stale, "written in another byte order");
    if (h.format != kSheetFileFormat) return Fail(SheetReadStatus::Stale, "of format " + std::to_string(h.format));
    if (h.key != key) return Fail(SheetReadStatus::Stale, "drawn for another key");
    // A negative limit counts as 0 and refuses every sheet; cast directly, it would become a huge
    // one.
    if (h.width == 0 || h.height == 0 || h.width > static_cast<std::uint32_t>(std::max(limits.maxWidth, 0)) ||
        h.height > static_cast<std::uint32_t>(std::max(limits.maxHeight, 0))) {
        return Fail(SheetReadStatus::Damaged, "a sheet of " + std::to_string(h.width) + "x" + std::to_string(h.height));
    }
    // Both sides are at most 2^31 - 1 by now, so the product fits 64 bits, with room for the
    // header and checksum added below.
    const std::uint64_t pixelBytes = static_cast<std::uint64_t>(h.width) * h.height * 4u;
    if (h.pixelBytes != pixelBytes) return Fail(SheetReadStatus::Damaged, "its pixel count is not its size");
    if (h.regionCount > limits.maxRegions) {
        return Fail(SheetReadStatus::Damaged, std::to_string(h.regionCount) + " regions");
    }
    if (h.headerBytes < sizeof h || h.headerBytes > kMaxHeaderBytes || h.headerBytes % kAlign != 0) {
        return Fail(SheetReadStatus::Damaged, "a header of " + std::to_string(h.headerBytes) + " bytes");
    }
    // The size must match exactly: 512x256 pixels behind a 128-byte header need 128 + 524288 + 8 =
    // 524424 bytes.
    if (size != static_cast<std::uint64_t>(h.headerBytes) + pixelBytes + sizeof(std::uint64_t)) {
        return Fail(SheetReadStatus::Damaged, "cut short or run on: " + std::to_string(size) + " bytes");
    }

    // Reads the fixed header again along with the table, since the checksum runs over these raw
    // bytes.
    std::string prefix(h.headerBytes, '\0');
    if (!ReadAll(fd, prefix.data(), prefix.size(), 0)) return Fail(SheetReadStatus::Damaged, "its header cannot be read");
    Cursor table(prefix, sizeof h);
    for (std::uint32_t i = 0; i < h.regionCount; ++i) {
        std::uint16_t length = 0;
        std::string name;
        std::int32_t box[4];
        float rest[3];
        // Once one read fails, `ok` stays false and the later reads are skipped.
        bool ok = table.Get(length) && length > 0 && length <= kMaxName && table.Text(length, name);
        for (std::int32_t& v : box) ok = ok && table.Get(v);
        for (float& v : rest) ok = ok && table.Get(v);
        if (!ok) return Fail(SheetReadStatus::Damaged, "its region table runs past its header");
        // Widened to 64 bits so that x + w and y + hh cannot overflow. A region may touch the
        // edge: in a sheet 100 wide, x 90 with w 10 passes and w 11 does not.
        const std::int64_t x = box[0], y = box[1], w = box[2], hh = box[3];
        if (x < 0 || y < 0 || w <= 0 || hh <= 0 || x + w > h.width || y + hh > h.height ||
            !std::isfinite(rest[0]) || !std::isfinite(rest[1]) || !(rest[2] > 0.0f && std::isfinite(rest[2]))) {
            return Fail(SheetReadStatus::Damaged, "region " + name + " lies outside the sheet");
        }
        engine::AtlasRegion r;
        r.x = box[0];
        r.y = box[1];
        r.w = box[2];
        r.h = box[3];
        r.pivotX = rest[0];
        r.pivotY = rest[1];
        r.pixelsPerUnit = rest[2];
        if (!out.regions.emplace(std::move(name), r).second) return Fail(SheetReadStatus::Damaged, "a region twice");
    }
    for (std::size_t i = table.At(); i < prefix.size(); ++i) {
        if (prefix[i] != '\0') return Fail(SheetReadStatus::Damaged, "stray bytes after its regions");
    }

    std::shared_ptr<engine::PixelBuffer> texels =
        engine::PixelBuffer::Zeroed(static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.height));
    if (texels == nullptr) return Fail(SheetReadStatus::Damaged, "no memory for its pixels");
    // The pieces are read and summed on a few threads: reading 32 MB and summing it on one
    // takes several milliseconds.
    const std::size_t pieceCount = static_cast<std::size_t>((pixelBytes + kPiece - 1) / kPiece);
    std::vector<std::uint64_t> pieces(pieceCount, 0);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    auto* bytes = reinterpret_cast<unsigned char*>(texels->Data());
    // Each thread claims the next index until none is left or one has failed. An index goes to one
    // thread only, so the writes to `bytes` and `pieces` need no lock and may finish in any order.
    auto work = [&] {
        for (std::size_t i = next++; i < pieceCount && !failed; i = next++) {
            const std::size_t at = i * kPiece;
            const std::size_t n = std::min<std::size_t>(kPiece, static_cast<std::size_t>(pixelBytes) - at);
            if (!ReadAll(fd, bytes + at, n, h.headerBytes + at)) {
                failed = true;
                return;
            }
            // The index is the seed, as in the writer, so equal pieces at different places have
            // different sums.
            pieces[i] = SheetHash(bytes + at, n, i);
        }
    };
    // Never more threads than pieces: 16 cores and two pieces give 2, this thread and one helper.
    const unsigned wanted = static_cast<unsigned>(std::min<std::size_t>(std::clamp(engine::UsableCores(), 1u, 4u), pieceCount));
    std::vector<std::thread> helpers;
    try {
        for (unsigned i = 1; i < wanted; ++i) helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // No threads to be had: this one reads it all.
    }
    work();
    // The helpers use this function's locals by reference, so they must end before any return and
    // before `pieces` is read.
    for (std::thread& t : helpers) t.join();
    std::uint64_t stored = 0;
    if (failed || !ReadAll(fd, &stored, sizeof stored, h.headerBytes + pixelBytes)) {
        return Fail(SheetReadStatus::Damaged, "its pixels cannot be read");
    }
    if (Total(prefix, pieces) != stored) return Fail(SheetReadStatus::Damaged, "its checksum does not match");

    out.width = static_cast<int>(h.width);
    out.height = static_cast<int>(h.height);
    out.premultiplied = std::move(texels);
    return SheetRead{SheetReadStatus::Read, ""};
}

bool WriteSheetFile(const std::filesystem::path& path, std::uint64_t key, const engine::Atlas& atlas,
                    const std::atomic<bool>& cancel, std::string& why) {
    // Negative sizes count as 0 and are refused below.
    const std::uint64_t pixelBytes = static_cast<std::uint64_t>(std::max(atlas.width, 0)) *
                                     static_cast<std::uint64_t>(std::max(atlas.height, 0)) * 4u;
    if (atlas.premultiplied == nullptr || pixelBytes == 0 || atlas.premultiplied->Size() * 4u < pixelBytes) {
        why = "no premultiplied pixels to keep";
        return false;
    }
    // Two copies of the game writing one name each have a temporary file of their own.
    static std::atomic<unsigned> serial{0};
    // For "sheet.bin" in process 4242 the first name is ".sheet.bin.4242.0.tmp"; the serial keeps
    // calls within one process apart. Staying in the same folder matters because rename cannot
    // cross file systems.
    std::filesystem::path temp = path;
    temp.replace_filename("." + path.filename().string() + "." + std::to_string(::getpid()) + "." +
                          std::to_string(serial++) + ".tmp");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        why = "cannot create " + temp.string() + ": " + std::strerror(errno);
        return false;
    }
    // For use while fd is open. The message is built before the call, so errno is read before
    // close and unlink can change it.
    auto fail = [&](const std::string& what) {
        why = what;
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    };
    const std::string prefix = Prefix(key, atlas);
    if (!WriteAll(fd, prefix.data(), prefix.size())) return fail("cannot write " + temp.string() + ": " + std::strerror(errno));
    const auto* bytes = reinterpret_cast<const unsigned char*>(atlas.premultiplied->Data());
    std::vector<std::uint64_t> pieces;
    for (std::uint64_t at = 0; at < pixelBytes; at += kPiece) {
        if (cancel) return fail("given up");
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, pixelBytes - at));
        // The size before the push is this piece's index, the seed the reader uses.
        pieces.push_back(SheetHash(bytes + at, n, pieces.size()));
        if (!WriteAll(fd, bytes + at, n)) return fail("cannot write " + temp.string() + ": " + std::strerror(errno));
    }
    const std::uint64_t total = Total(prefix, pieces);
    if (!WriteAll(fd, &total, sizeof total)) return fail("cannot write " + temp.string() + ": " + std::strerror(errno));
    // The last look at `cancel`; from here on the write runs to its end.
    if (cancel) return fail("given up");
    // Must precede the rename, or a crash could leave the final name on a file whose data never
    // reached the disk.
    if (::fsync(fd) != 0) return fail("cannot sync " + temp.string() + ": " + std::strerror(errno));
    // Cleans up by hand instead of through `fail`, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        why = "cannot close " + temp.string() + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        // Something that is not a file holds the name (a folder, say): it is ours to clear.
        std::error_code ec;
        if (errno == EISDIR || errno == ENOTEMPTY || errno == EEXIST) {
            // symlink_status does not follow links, so a link to a folder is not taken for one and
            // its target is not emptied.
            if (std::filesystem::is_directory(std::filesystem::symlink_status(path, ec))) {
                std::filesystem::remove_all(path, ec);
            }
        }
        // Tried again even if nothing was cleared, which also sets errno afresh for the message.
        if (::rename(temp.c_str(), path.c_str()) != 0) {
            why = "cannot rename " + temp.string() + " to " + path.filename().string() + ": " + std::strerror(errno);
            ::unlink(temp.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace content
