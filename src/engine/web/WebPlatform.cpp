/*
 * Passes the game's requests to the page's script and turns its integer answers and C strings into
 * the engine's own types.
 */
#include "engine/web/WebPlatform.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/web/JsCalls.h"

namespace engine {

// An override wins in both directions: set to false, it reports no network even while the browser
// is online.
bool WebPlatform::IsInternetReachable() { return network_ ? *network_ : tz_online() != 0; }

bool WebPlatform::OpenURL(const std::string& url) { return tz_open_url(url.c_str()) != 0; }

void WebPlatform::SetThemeColour(unsigned rgb) { tz_theme_colour(static_cast<int>(rgb & 0xFFFFFFu)); }

std::string WebPlatform::ApplicationIdentifier() { return "com.tazzle.game"; }

std::string WebPlatform::ShareAddress() {
    char* text = tz_page_address();
    if (text == nullptr) return "";
    std::string address = text;
    // The page's string is allocated for the caller, so it is copied first and then freed here.
    std::free(text);
    return address;
}

ShareResult WebPlatform::Share(const ShareRequest& request) {
    ShareResult result;
    switch (tz_share(request.body.c_str(), request.subject.c_str(), request.filePath.c_str(), request.mimeType.c_str(),
                     request.link.c_str())) {
        case 1:
            result.status = ShareResult::Status::SheetShown;
            break;
        case 2:
            result.status = ShareResult::Status::LinkCopied;
            break;
        default:
            result.status = ShareResult::Status::NoSheet;
            break;
    }
    return result;
}

void WebPlatform::LogEvent(const std::string& name, const std::vector<std::pair<std::string, int>>& params) {
    nlohmann::json line;
    line["event"] = name;
    for (const auto& [key, value] : params) line["params"][key] = value;
    // Bytes that are not valid UTF-8 are replaced, since dump would otherwise throw on them.
    // Without parameters the line has no "params" at all.
    tz_log_event(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

}  // namespace engine
