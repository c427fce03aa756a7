// A drawn sprite sheet kept in a file between runs, so that the next start reads it back in a
// few milliseconds instead of painting it again. A file is whole or absent (written under a
// temporary name in the same folder, synced, renamed), and never trusted: every number in it is
// held to bounds before anything is allocated for it, and a checksum covers all of it.
//
// The file, in the machine's own byte order (a marker says which; a cache never leaves it):
//   header    "TZSHEET\0", format version, byte-order marker, header bytes (regions and
//             padding included), key, width, height, region count, pixel bytes
//   regions   per region: name length (u16) and name, x y w h (i32), pivot x, pivot y and
//             pixels per unit (f32)
//   padding   zeros up to a 64-byte boundary
//   pixels    width * height premultiplied 0xAARRGGBB words
//   checksum  64 bits over the header and the 1 MiB pieces' own checksums of the pixels, so a
//             reader can check the pieces on several threads
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/Atlas.h"

namespace content {

struct SheetFileLimits {
    int maxWidth = 0;
    int maxHeight = 0;
    std::uint32_t maxRegions = 0;
};

enum class SheetReadStatus {
    Read,
    Missing,  // no file of that name
    Stale,    // a good file of another key or format: drawn by another version
    Damaged,  // cut short, changed, not a sheet file, not a regular file, out of bounds
};

struct SheetRead {
    SheetReadStatus status = SheetReadStatus::Missing;
    std::string why;  // for Stale and Damaged: what was wrong, for a log line
};

// Fills `out` (width, height, regions, premultiplied) from the file at `path` only when it is
// whole, of `key`, within `limits`, and every region lies inside the sheet.
SheetRead ReadSheetFile(const std::filesystem::path& path, std::uint64_t key, const SheetFileLimits& limits,
                        engine::Atlas& out);

// Writes `atlas` (its premultiplied pixels) under `key`, replacing whatever was at `path` only
// once the new file is complete and synced. Gives up, leaving no file behind, when `cancel`
// turns true. False with the reason on failure.
bool WriteSheetFile(const std::filesystem::path& path, std::uint64_t key, const engine::Atlas& atlas,
                    const std::atomic<bool>& cancel, std::string& why);

// The 64-bit checksum the file uses (seeded), for keys made of text too.
std::uint64_t SheetHash(const void* data, std::size_t bytes, std::uint64_t seed);

// The format's version: bumped when the layout of the file changes.
constexpr std::uint32_t kSheetFileFormat = 1;

}  // namespace content
