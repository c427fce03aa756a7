/*
 * Turns each entry directly inside a folder into a text of its metadata, so that maps taken before
 * and after a run can be compared.
 */
#include "support/FolderState.h"

#include <sys/stat.h>

namespace testing_support {

std::map<std::string, std::string> FolderState(const std::filesystem::path& folder) {
    std::map<std::string, std::string> state;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        // Nanoseconds tell apart two writes within the same second.
        state[entry.path().filename().string()] =
            std::to_string(st.st_ino) + "/" + std::to_string(st.st_mode) + "/" + std::to_string(st.st_size) + "/" +
            std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    }
    return state;
}

}  // namespace testing_support
