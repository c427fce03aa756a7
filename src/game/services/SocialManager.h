// Behind the leaderboard, share and rate buttons: checks the network, opens the store page,
// and shares a screenshot of the game with a challenge. Where the device shows nothing of its
// own (a desktop has no share sheet and no leaderboards), a short message says what happened.
#pragma once

#include <string>

#include "engine/Component.h"
#include "game/services/SaveNotice.h"

namespace tazzle {

class SocialManager : public engine::Component {
public:
    static constexpr const char* screenshotFileName = "Tazzle.png";
    static constexpr const char* shareText = "Beat my score! #Tazzle";
    static constexpr const char* shareMimeType = "text/html";
    static constexpr const char* shareChooserTitle = "Select sharing app";

    static constexpr const char* kSavedInText = " saved in\n";  // after the file names, before the folder
    static constexpr const char* kShareFailedText = "Could not share the picture:\n";  // then the reason
    static constexpr const char* kNoShareSheetText = "No share sheet here. The game's page:\n";  // then the address
    static constexpr const char* kNoShareSheetNoLinkText = "There is no share sheet here";
    static constexpr const char* kLinkCopiedText = "Link copied";
    static constexpr const char* kNoStorePageText = "There is no store page\nfor this game here";
    static constexpr const char* kNoPictureText = "the screen cannot be captured here";
    static constexpr const char* kNoLeaderboardText = "Leaderboards are not available\non this device";
    static constexpr const char* kStorePageText = "Opening the store page\nin your web browser";
    static constexpr const char* kNoGameServicesText = "Game services are not available\non this device";
    static constexpr const char* kNoBrowserText = "Could not open the store page:\nno web browser was found";
    // Past this, the start of a folder gives way to "...": two lines of the message must hold it.
    static constexpr std::size_t kMaxFolderChars = 38;
    // A share pressed in a catch-up frame, which is not drawn, waits this many frames at most
    // for one that is, rather than picture the frame before the press.
    static constexpr int kFramesForADrawnFrame = 4;

    void ShowLeaderboard();
    // The settings' game-services button: told, as the leaderboard is, that there are none here.
    void GameServices();
    void Rate();
    void Share();

    void Awake() override;

    // The end of a long folder, as the message shows it.
    static std::string ShortFolder(const std::string& folder);

private:
    engine::Sequence ShareSequence();
    void WarnNoInternet();
    void ShareFailed(const std::string& reason, const std::string& detail);
    void Tell(const std::string& text);

    engine::Ref<SaveNotice> notice_;
};

}  // namespace tazzle
