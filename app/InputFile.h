// Files the command line names as input (a script, a replay and its preferences), read only
// when they are what they claim: a regular file of a size a real one has. And outside text
// quoted in a message the way a terminal can show it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace app {

// Far above any real script or replay (an hour of a bot's play records about 2 MiB).
constexpr std::size_t kMaxInputFileBytes = std::size_t{16} << 20;

// The whole of the regular file at `path`, at most `limit` bytes; false with a one-line reason
// ("... is a folder, not a file") otherwise. Never blocks on a pipe and never reads a device.
bool ReadInputFile(const std::string& path, std::string& out, std::string& error,
                   std::size_t limit = kMaxInputFileBytes);

// `text` as a message may repeat it: at most `maxChars` characters (then "..."), control
// characters and bytes that are not text written as \n, \t or \xNN.
std::string Printable(std::string_view text, std::size_t maxChars = 60);

}  // namespace app
