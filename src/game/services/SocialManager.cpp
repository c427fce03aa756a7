#include "game/services/SocialManager.h"

#include <filesystem>

#include "engine/Engine.h"
#include "game/game/GameManager.h"
#include "game/screens/InternetChecker.h"
#include "game/screens/PanelManager.h"
#include "game/screens/WarningPanel.h"
#include "game/services/PublishingService.h"

namespace tazzle {

void SocialManager::WarnNoInternet() {
    if (GameManager::Instance != nullptr && GameManager::Instance->PanelMngr() != nullptr) {
        GameManager::Instance->PanelMngr()->ShowWarningPanel(WarningTypes::NoInternet);
    }
}

void SocialManager::ShowLeaderboard() {
    if (!InternetChecker::Status()) WarnNoInternet();
}

void SocialManager::Rate() {
    if (!InternetChecker::Status()) {
        WarnNoInternet();
        return;
    }
    if (PublishingService::Instance != nullptr) PublishingService::Instance->ShowRateUs();
}

void SocialManager::Share() { StartSequence(ShareSequence()); }

engine::Sequence SocialManager::ShareSequence() {
    std::filesystem::path path = std::filesystem::path(engine().platform().PersistentDataPath()) / screenshotFileName;
    std::error_code ec;
    std::filesystem::remove(path, ec);
    co_await engine::EndOfFrame();
    std::filesystem::create_directories(path.parent_path(), ec);
    engine().CaptureScreenshot(path.string());
    std::string link = PublishingService::Instance != nullptr ? PublishingService::Instance->StorePageAddress() : "";
    engine().platform().Share(path.string(), std::string(shareText) + " " + link);
}

}  // namespace tazzle
