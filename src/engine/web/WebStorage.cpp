#include "engine/web/WebStorage.h"

#include <cstdlib>

#include "engine/web/JsCalls.h"

namespace engine {

PrefsReadResult WebStorage::Read(const char* key) {
    PrefsReadResult result;
    char* value = nullptr;
    switch (tz_storage_get(key, &value)) {
        case 0:
            result.status = PrefsReadStatus::Ok;
            result.data = value;
            std::free(value);
            break;
        case 1:
            result.status = PrefsReadStatus::Missing;
            break;
        default:
            // Storage turned off for the site: nothing is corrupt, and nothing may be moved.
            result.status = PrefsReadStatus::Denied;
            result.error = "this browser does not let the page keep data (site data is blocked)";
            break;
    }
    return result;
}

bool WebStorage::Write(const char* key, const std::string& data, std::string& error) {
    switch (tz_storage_set(key, data.c_str())) {
        case 0:
            return true;
        case 1:
            error = "the browser's storage for this page is full";
            return false;
        default:
            error = "this browser does not let the page keep data";
            return false;
    }
}

bool WebStorage::Commit(const std::string& data, std::string& error) {
    // Each key is replaced in one step. The backup is written first: if the new document
    // cannot be stored after it, both keys hold the document that was current, still good.
    if (!primaryUnusable_) {
        const PrefsReadResult current = Read(kPrimaryKey);
        if (current.status == PrefsReadStatus::Ok && !Write(kBackupKey, current.data, error)) return false;
    }
    if (!Write(kPrimaryKey, data, error)) return false;
    primaryUnusable_ = false;
    return true;
}

SetAsideResult WebStorage::SetAsideCorruptPrimary() {
    primaryUnusable_ = true;
    const PrefsReadResult current = Read(kPrimaryKey);
    if (current.status != PrefsReadStatus::Ok) return {false, "nothing to keep"};
    std::string error;
    if (!Write(kCorruptKey, current.data, error)) return {false, "it could not be kept: " + error};
    tz_storage_remove(kPrimaryKey);
    return {true, std::string("kept in this page's storage as ") + kCorruptKey};
}

std::string WebStorage::Describe() const { return std::string("this page's storage (") + kPrimaryKey + ")"; }

}  // namespace engine
