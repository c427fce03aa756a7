// Services of the device the game only calls: network, web pages, sharing, analytics, adverts,
// the data folder. One desktop implementation, one scripted for tests.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// How rewarded videos behave. Timed stands in for an advertising network: a video takes its
// time and a day's supply runs out (the game's advertising facade plays that part). The others
// are for tests and the bot: every video pays at once, every one fails, or none is ever ready.
enum class AdsMode { Timed, Instant, Fail, None };

// What a share sheet is handed: the text, the picture already written, and how the sheet is
// presented where a phone has one.
struct ShareRequest {
    std::string body;
    std::string link;  // the address in the body, alone; empty when there is none
    std::string filePath;
    std::string linkText;
    std::string subject;
    std::string mimeType;
    bool forceChooser = false;
    std::string chooserTitle;
};

// What became of a share. Where the device has no sheet, the picture and the text stay in a
// folder, and only the game can tell the player where; where it has neither, the device may have
// put the link on the clipboard (a browser without a share sheet), or only the game can pass it on.
struct ShareResult {
    enum class Status { SheetShown, SavedInFolder, LinkCopied, NoSheet, Failed };
    Status status = Status::Failed;
    std::string folder;              // SavedInFolder: where, as the player would write it
    std::vector<std::string> files;  // SavedInFolder: the file names there
    std::string error;               // Failed: a few words on why
};

class Platform {
public:
    virtual ~Platform() = default;
    virtual bool IsInternetReachable() = 0;
    // True for a desktop development run, not a phone.
    virtual bool IsDesktopDevelopment() = 0;
    // True when the address was handed to something that opens it (a browser, a store app).
    virtual bool OpenURL(const std::string& url) = 0;
    virtual std::string ApplicationIdentifier() = 0;
    // Where a player rates the game (its store page, or its own page where the build names one);
    // empty where it has none, so that nothing ever opens an address that leads nowhere.
    virtual std::string RatingPage() = 0;
    // The address a share passes on, that takes others to the game; empty where there is none.
    virtual std::string ShareAddress() = 0;
    virtual std::string PersistentDataPath() = 0;
    virtual ShareResult Share(const ShareRequest& request) = 0;
    virtual void LogEvent(const std::string& name, const std::vector<std::pair<std::string, int>>& params) = 0;
    virtual AdsMode Ads() = 0;
    // The colour the system draws around the game where it draws one (a browser's bar, an
    // installed web app's title), as 0xRRGGBB; nothing where there is none.
    virtual void SetThemeColour(unsigned rgb) { (void)rgb; }
};

}  // namespace engine
