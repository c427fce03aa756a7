/*
 * Turns button presses into a leaderboard, a store page or a shared screenshot, and puts a short
 * message on screen where the platform offers nothing to show. The leaderboard, game-services and
 * rate paths check the network first and stop at a warning panel when it is down; sharing makes no
 * such check. A share runs as a sequence over several frames: the old picture is removed, a drawn
 * frame awaited, the screen captured, the file handed to the platform and the outcome told through
 * the notice found in Awake.
 */
#include "game/services/SocialManager.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "game/game/GameManager.h"
#include "game/screens/InternetChecker.h"
#include "game/screens/PanelManager.h"
#include "game/screens/WarningPanel.h"
#include "game/services/PublishingService.h"

namespace tazzle {

void SocialManager::Awake() { notice_ = gameObject()->GetComponentInChildren<SaveNotice>(); }

void SocialManager::WarnNoInternet() {
    if (GameManager::Instance != nullptr && GameManager::Instance->PanelMngr() != nullptr) {
        GameManager::Instance->PanelMngr()->ShowWarningPanel(WarningTypes::NoInternet);
    }
}

void SocialManager::Tell(const std::string& text) {
    // With no notice under this object the message is dropped and the caller carries on.
    if (SaveNotice* notice = notice_.get()) notice->Post(text);
}

void SocialManager::ShowLeaderboard() {
    if (!InternetChecker::Status()) {
        WarnNoInternet();
        return;
    }
    // A missing service and a false return both end at the message below.
    if (PublishingService::Instance != nullptr && PublishingService::Instance->ShowLeaderboard()) return;
    Tell(kNoLeaderboardText);
}

void SocialManager::GameServices() {
    if (!InternetChecker::Status()) {
        WarnNoInternet();
        return;
    }
    Tell(kNoGameServicesText);
}

void SocialManager::Rate() {
    if (!InternetChecker::Status()) {
        WarnNoInternet();
        return;
    }
    if (PublishingService::Instance == nullptr) return;
    if (PublishingService::Instance->StorePageAddress().empty()) {
        Tell(kNoStorePageText);
        return;
    }
    // The attempt comes first because its result picks the text.
    Tell(PublishingService::Instance->ShowRateUs() ? kStorePageText : kNoBrowserText);
}

void SocialManager::Share() {
    // An earlier share's message would be in this one's picture.
    if (SaveNotice* notice = notice_.get()) notice->Withdraw();
    StartSequence(ShareSequence());
}

std::string SocialManager::ShortFolder(const std::string& folder) {
    if (folder.size() <= kMaxFolderChars) return folder;
    // The dots take three characters, which leaves 35 of the 38 for the end of the folder.
    const std::size_t keep = kMaxFolderChars - 3;
    // Looks for a slash within the last 35 characters so that the shown part starts at a whole
    // folder name. For a 50-character path the search starts at index 15; a slash at 20 gives the
    // dots plus 30 characters. With no slash there, the cut falls at 15 and the result is exactly
    // 38 long.
    std::size_t cut = folder.find('/', folder.size() - keep);
    if (cut == std::string::npos) cut = folder.size() - keep;
    return "..." + folder.substr(cut);
}

void SocialManager::ShareFailed(const std::string& reason, const std::string& detail) {
    // The log gets the detail, the player the reason.
    engine::LogWarning("could not share the picture: " + detail);
    Tell(kShareFailedText + reason);
}

engine::Sequence SocialManager::ShareSequence() {
    const std::filesystem::path path =
        std::filesystem::path(engine().platform().PersistentDataPath()) / screenshotFileName;
    // Gone before anything else, so that an older picture is never shared for this one. A folder
    // under the name is not ours to empty: the write below then fails and says so.
    std::error_code ec;
    // Looks at the entry itself without following a link, so a link under this name is removed and
    // its target left alone. Errors land in ec instead of being thrown.
    const std::filesystem::file_status old = std::filesystem::symlink_status(path, ec);
    if (!ec && std::filesystem::exists(old) && !std::filesystem::is_directory(old)) std::filesystem::remove(path, ec);

    co_await engine::EndOfFrame();
    // Adds no wait if the frame just ended was drawn, and at most four more otherwise; after that
    // the capture goes ahead regardless.
    for (int i = 0; i < kFramesForADrawnFrame && !engine().FrameDrawn(); ++i) co_await engine::EndOfFrame();

    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // Shared with the callback, which may come after this sequence is gone.
    auto captured = std::make_shared<std::optional<engine::CaptureResult>>();
    engine().CaptureScreenPng(path.string(), [captured](const engine::CaptureResult& result) { *captured = result; });
    while (!captured->has_value()) co_await engine::NextFrame();
    // The wait above ends once the callback has filled the optional, so dereferencing the pointer
    // and then the optional finds a value.
    const engine::CaptureResult picture = **captured;
    if (picture.status == engine::CaptureResult::Status::NoPicture) {
        ShareFailed(kNoPictureText, "the screen cannot be captured here");
        co_return;
    }
    if (picture.status == engine::CaptureResult::Status::WriteFailed) {
        ShareFailed(std::string(screenshotFileName) + ": " + picture.error.reason, picture.error.detail);
        co_return;
    }
    const std::string link = engine().platform().ShareAddress();
    engine::ShareRequest request;
    request.body = link.empty() ? std::string(shareText) : std::string(shareText) + " " + link;
    request.link = link;
    request.filePath = path.string();
    request.linkText = shareText;
    request.mimeType = shareMimeType;
    request.forceChooser = false;
    request.chooserTitle = shareChooserTitle;
    const engine::ShareResult result = engine().platform().Share(request);
    switch (result.status) {
        case engine::ShareResult::Status::SheetShown:
            // The sheet is itself the answer to the press, so no message is added.
            break;
        case engine::ShareResult::Status::SavedInFolder: {
            std::string files;
            // Two names a and b become "a and b"; an empty list falls back to the screenshot's own
            // name below.
            for (const std::string& name : result.files) files += (files.empty() ? "" : " and ") + name;
            Tell((files.empty() ? std::string(screenshotFileName) : files) + kSavedInText + ShortFolder(result.folder));
            break;
        }
        case engine::ShareResult::Status::LinkCopied:
            Tell(kLinkCopiedText);
            break;
        case engine::ShareResult::Status::NoSheet:
            Tell(link.empty() ? std::string(kNoShareSheetNoLinkText) : kNoShareSheetText + link);
            break;
        case engine::ShareResult::Status::Failed:
            ShareFailed(result.error, result.error);
            break;
    }
}

}  // namespace tazzle
