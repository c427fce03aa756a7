// Files that are whole or absent: written under a temporary name, synced, then renamed into
// place, so that a full disk or a kill never leaves half a file under the real name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// Why a write failed: the whole line for stderr, and the system's own words for the player.
struct WriteError {
    std::string detail;  // "cannot write /data/Tazzle.png.tmp.42: No space left on device"
    std::string reason;  // "No space left on device"
};

// Writes `data` to a file that did not exist before and syncs it. Whatever was under the name
// is unlinked first, so a symlink planted there cannot redirect the write. On failure the
// partial file is removed.
bool WriteNewFile(const std::filesystem::path& path, std::string_view data, WriteError& error);

// Puts `data` at `path` in one step: an old file stays whole until the new one is complete.
// The folder must exist. A symlink at `path` is replaced, never written through.
bool ReplaceFile(const std::filesystem::path& path, std::string_view data, WriteError& error);

}  // namespace engine
