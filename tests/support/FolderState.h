// What an outsider sees of the files in a folder, for tests that must show a run left a
// folder exactly as it found it.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace testing_support {

// Per file name, its inode, mode, size and modification time, read without opening any file
// (the test may not be allowed to).
std::map<std::string, std::string> FolderState(const std::filesystem::path& folder);

}  // namespace testing_support
