// The share, rate and leaderboard buttons through the real scene. Sharing runs on a real screen
// (SDL's offscreen driver) with the desktop's own services, so the picture on disk is the one
// the frame drew; what the desktop would open goes to a program that writes it down.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

#include "engine/DesktopPlatform.h"
#include "game/game/GameManager.h"
#include "game/screens/PanelManager.h"
#include "game/services/SaveNotice.h"
#include "game/services/SocialManager.h"
#include "support/BinaryRun.h"
#include "support/GameFixture.h"
#include "support/RecordingOpener.h"

namespace {

namespace fs = std::filesystem;
using testing_support::PngHeader;
using testing_support::ReadPngHeader;
using testing_support::ReadWholeFile;
using tazzle::SocialManager;
using testing_support::Device;
using testing_support::GameRun;
using testing_support::RecordingOpener;

// The game's page as a build names it; a build that names none has no page to rate or pass on.
constexpr const char* kStorePage = "https://tazzle.example/play?from=game&lang=en";
constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int kNoticeFrames = static_cast<int>(tazzle::SaveNotice::kShowSeconds * 60.0);

std::string Notice(GameRun& run) { return run.engine().Find("Notices")->GetComponent<tazzle::SaveNotice>()->Shown(); }

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }


// The files a share could leave; the analytics log that a game over writes beside them is not one.
std::set<std::string> FilesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    names.erase("analytics.jsonl");
    return names;
}

// The game over screen at rest, the revive not offered (a score of 0).
void ToGameOver(GameRun& run) {
    ASSERT_TRUE(run.Click("PlayButton"));
    run.game().GameOver();
    ASSERT_TRUE(run.StepUntil([&] { return run.Shown("RetryButton"); }, 600));
    run.Step(120);
}

// ---------------------------------------------------------------------------------------------
// Rating and the leaderboard

// Both check the network first: without one, the warning and nothing else; with one, rating
// opens the game's page and says so, and the leaderboard, which this device does not have, says
// that. A device with no page for the game says so, with a network, and opens nothing.
// On the home screen and on the game over screen alike.
TEST(RateAndLeaderboard, WarnWithoutANetworkAndOtherwiseAnswerWithAMessage) {
    struct Case {
        const char* button;
        bool gameOver;
        bool page;
        bool network;
        bool browser;
        const char* notice;  // nullptr: the no-internet warning instead
        bool storeOpened;
    } cases[] = {
        {"RateButton", false, true, false, true, nullptr, false},
        {"RateButton", false, true, true, true, SocialManager::kStorePageText, true},
        {"RateButton", false, true, true, false, SocialManager::kNoBrowserText, true},
        {"RateButton", true, true, false, true, nullptr, false},
        {"RateButton", true, true, true, true, SocialManager::kStorePageText, true},
        {"RateButton", false, false, true, true, SocialManager::kNoStorePageText, false},
        {"RateButton", false, false, false, true, nullptr, false},
        {"RateButton", true, false, true, true, SocialManager::kNoStorePageText, false},
        {"LeaderboardButton", false, true, false, true, nullptr, false},
        {"LeaderboardButton", false, true, true, true, SocialManager::kNoLeaderboardText, false},
        {"LeaderboardButton", true, true, false, true, nullptr, false},
        {"LeaderboardButton", true, true, true, true, SocialManager::kNoLeaderboardText, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.gameOver ? " on game over" : " at home") +
                     (c.page ? "" : ", no page for the game") + (c.network ? "" : ", no network") +
                     (c.browser ? "" : ", no browser"));
        Device device;
        GameRun run(device);
        if (c.gameOver) ToGameOver(run);
        run.platform().ratingPage = c.page ? kStorePage : "";
        run.platform().internet = c.network;
        run.platform().urlsOpen = c.browser;
        ASSERT_TRUE(run.Click(c.button));
        run.Step();
        EXPECT_EQ(run.Shown("WarningPanel"), c.notice == nullptr);
        EXPECT_EQ(Notice(run), c.notice != nullptr ? c.notice : "");
        EXPECT_EQ(run.platform().openedUrls,
                  c.storeOpened ? std::vector<std::string>{kStorePage} : std::vector<std::string>{});
    }
}

// The settings' game-services button, pressed as a player finds it: from home, and over the
// pause of a game without a network. It answers every press, never with nothing.
TEST(RateAndLeaderboard, TheGameServicesButtonSaysThereAreNoneHereOrWarnsWithoutANetwork) {
    Device device;
    GameRun run(device);
    ASSERT_TRUE(run.Click("SettingsButton"));
    run.Step(30);
    ASSERT_TRUE(run.Click("GpgsButton"));
    run.Step();
    EXPECT_EQ(Notice(run), SocialManager::kNoGameServicesText);
    EXPECT_FALSE(run.Shown("WarningPanel"));
    run.PressKey(engine::KeyCode::Escape);
    ASSERT_TRUE(run.StepUntil([&] { return !run.Shown("SettingsPanel"); }, 120));

    ASSERT_TRUE(run.Click("PlayButton"));
    run.Step(10);
    ASSERT_TRUE(run.Click("PauseButton"));
    run.Step(30);
    ASSERT_TRUE(run.Click("PauseSettingsButton"));
    run.Step(30);
    run.platform().internet = false;
    ASSERT_TRUE(run.Click("GpgsButton"));
    run.Step();
    EXPECT_TRUE(run.Shown("WarningPanel"));
}

// The player's way through: no network, the warning, closed; the network back, the store page
// once; the leaderboard pressed twice shows its message once, afresh, and it goes away.
TEST(RateAndLeaderboard, AWarningClosedThenTheSamePressWithANetworkOpensThePageOnce) {
    Device device;
    GameRun run(device);
    run.platform().ratingPage = kStorePage;
    run.platform().internet = false;
    ASSERT_TRUE(run.Click("RateButton"));
    ASSERT_TRUE(run.Shown("WarningPanel"));
    ASSERT_TRUE(run.Click("OkButton"));
    ASSERT_TRUE(run.StepUntil([&] { return !run.Shown("WarningPanel"); }, 120));
    EXPECT_TRUE(run.platform().openedUrls.empty());

    run.platform().internet = true;
    ASSERT_TRUE(run.Click("RateButton"));
    EXPECT_EQ(run.platform().openedUrls, std::vector<std::string>{kStorePage});
    EXPECT_EQ(Notice(run), SocialManager::kStorePageText);

    run.Step(kNoticeFrames / 2);
    ASSERT_TRUE(run.Click("LeaderboardButton"));
    EXPECT_EQ(Notice(run), SocialManager::kNoLeaderboardText) << "the newest press is answered at once";
    run.Step(kNoticeFrames / 2);
    ASSERT_TRUE(run.Click("LeaderboardButton"));
    run.Step(kNoticeFrames - 10);
    EXPECT_EQ(Notice(run), SocialManager::kNoLeaderboardText) << "shown afresh for the second press";
    run.Step(20);
    EXPECT_EQ(Notice(run), "");
    EXPECT_EQ(run.platform().openedUrls.size(), 1u);
}

// A device with no share sheet and no folder to leave the picture in (a browser without the
// Web Share API): nothing claims the picture went anywhere; the player is told the link was
// copied where the device copied it, or is given the game's address to pass on, or, with no
// address, only told there is no sheet. The text passed on names only an address there is.
TEST(ShareWithoutASheet, GivesTheGamesAddressAndClaimsNothing) {
    const fs::path dir = fs::temp_directory_path() / ("tazzle-nosheet-" + std::to_string(::getpid()));
    using Status = engine::ShareResult::Status;
    const struct {
        Status status;
        const char* address;
        std::string notice;
        std::string body;
    } cases[] = {
        {Status::NoSheet, kStorePage, std::string(SocialManager::kNoShareSheetText) + kStorePage,
         std::string("Beat my score! #Tazzle ") + kStorePage},
        {Status::LinkCopied, kStorePage, SocialManager::kLinkCopiedText,
         std::string("Beat my score! #Tazzle ") + kStorePage},
        {Status::NoSheet, "", SocialManager::kNoShareSheetNoLinkText, "Beat my score! #Tazzle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        fs::remove_all(dir);
        Device device;
        device.screen = true;
        GameRun run(device, 1, true, kWidth, kHeight);
        run.platform().dataPath = dir.string();
        run.platform().shareAddress = c.address;
        run.platform().shareResult = engine::ShareResult{c.status, {}, {}, {}};
        run.Step(10);
        ASSERT_TRUE(run.Click("ShareButton"));
        ASSERT_TRUE(run.StepUntil([&] { return !run.platform().shares.empty(); }, 30));
        run.Step();
        EXPECT_EQ(Notice(run), c.notice);
        ASSERT_EQ(run.platform().shares.size(), 1u);
        EXPECT_EQ(run.platform().shares[0].body, c.body);
        EXPECT_EQ(run.platform().shares[0].link, c.address);
        EXPECT_TRUE(run.platform().openedUrls.empty());
    }
    fs::remove_all(dir);
}

// ---------------------------------------------------------------------------------------------
// Sharing


// The file's pixels against the frame on the screen now, both as RGB.
bool SamePicture(const fs::path& file, const engine::Image& frame, std::string& why) {
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &n, 3);
    if (pixels == nullptr) {
        why = "the file does not read as a picture";
        return false;
    }
    std::size_t differing = 0;
    if (w == frame.width && h == frame.height) {
        for (std::size_t i = 0, count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h); i < count; ++i) {
            for (std::size_t k = 0; k < 3; ++k) differing += pixels[i * 3 + k] != frame.rgba[i * 4 + k] ? 1 : 0;
        }
    }
    stbi_image_free(pixels);
    why = std::to_string(w) + "x" + std::to_string(h) + " against " + std::to_string(frame.width) + "x" +
          std::to_string(frame.height) + ", " + std::to_string(differing) + " channels differ";
    return w == frame.width && h == frame.height && differing == 0;
}

class Sharing : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tazzle-share-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(Data());
        opener_.emplace(dir_ / "bin");
        device.screen = true;
        device.desktopFolder = Data().string();
        device.opener = {opener_->Program().string()};
        device.gameAddress = kStorePage;
    }
    void TearDown() override {
        if (mounted_) ::umount2(Data().c_str(), MNT_DETACH);
        mounted_ = false;
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path Data() const { return dir_ / "data"; }
    fs::path Picture() const { return Data() / "Tazzle.png"; }
    fs::path Text() const { return Data() / "Tazzle.txt"; }

    engine::Image Frame(GameRun& run) {
        engine::Image frame;
        EXPECT_TRUE(run.engine().CaptureScreen(frame));
        return frame;
    }

    // Presses share on the screen at rest, no message up: the picture must be that screen,
    // nothing of the press in it.
    engine::Image ShareAtRest(GameRun& run) {
        EXPECT_TRUE(run.StepUntil([&] { return Notice(run).empty(); }, 2 * kNoticeFrames));
        const engine::Image before = Frame(run);
        EXPECT_TRUE(run.Click("ShareButton"));
        return before;
    }

    void ExpectOneNewPicture(const engine::Image& frame) {
        const std::optional<PngHeader> png = ReadPngHeader(Picture());
        ASSERT_TRUE(png) << "a PNG's signature and header";
        EXPECT_EQ(png->width, kWidth);
        EXPECT_EQ(png->height, kHeight);
        EXPECT_EQ(png->bitDepth, 8);
        EXPECT_EQ(png->colourType, 2) << "RGB, no alpha";
        std::string why;
        EXPECT_TRUE(SamePicture(Picture(), frame, why)) << why;
        EXPECT_EQ(ReadWholeFile(Text()), std::string("Beat my score! #Tazzle ") + kStorePage + "\n");
        EXPECT_EQ(FilesIn(Data()), (std::set<std::string>{"Tazzle.png", "Tazzle.txt"}))
            << "one picture, one text, nothing half written";
    }

    fs::path dir_;
    Device device;
    std::optional<RecordingOpener> opener_;
    bool mounted_ = false;
};

// The whole share at home: the drawn frame as an RGB picture, the text beside it, the folder
// opened on the desktop, and a message that says where the two files went.
TEST_F(Sharing, LeavesThePictureOfTheFrameAndItsTextAndSaysWhere) {
    GameRun run(device, 1, true, kWidth, kHeight);
    run.Step(30);
    const engine::Image shown = ShareAtRest(run);
    ExpectOneNewPicture(shown);

    const std::string notice = Notice(run);
    EXPECT_TRUE(StartsWith(notice, std::string("Tazzle.png and Tazzle.txt") + SocialManager::kSavedInText)) << notice;
    EXPECT_TRUE(notice.ends_with("/data")) << notice;
    EXPECT_EQ(opener_->Opened(1), std::vector<std::string>{fs::absolute(Data()).string()});
}

// A build that names no page for the game: the text beside the picture names no address, and
// rating says there is no page instead of opening one.
TEST_F(Sharing, WithoutAPageForTheGameNoAddressIsNamedOrOpened) {
    device.gameAddress = "";
    GameRun run(device, 1, true, kWidth, kHeight);
    run.Step(30);
    ShareAtRest(run);
    EXPECT_EQ(ReadWholeFile(Text()), "Beat my score! #Tazzle\n");
    ASSERT_TRUE(run.Click("RateButton"));
    EXPECT_EQ(Notice(run), SocialManager::kNoStorePageText);
    EXPECT_EQ(opener_->Opened(1), std::vector<std::string>{fs::absolute(Data()).string()}) << "the folder, nothing else";
}

// A device that makes the picture away from the frames (a browser): the game plays on while it
// is made, the share waits for it and shares the frame of the press, not a later one; a share
// left waiting by a new game (a scene reload) comes to nothing harmful, and the next one works.
TEST_F(Sharing, APictureMadeLaterIsWaitedForWhileTheGamePlaysOn) {
    constexpr int kPictureFrames = 20;
    device.pictureFrames = kPictureFrames;
    GameRun run(device, 1, true, kWidth, kHeight);
    run.Step(30);
    const engine::Image pressed = ShareAtRest(run);
    ASSERT_TRUE(run.Click("PlayButton")) << "the game goes on while the picture is made";
    run.Step(kPictureFrames / 2);
    EXPECT_FALSE(fs::exists(Text())) << "nothing shared before the picture is there";
    ASSERT_TRUE(run.StepUntil([&] { return fs::exists(Text()); }, kPictureFrames));
    ExpectOneNewPicture(pressed);
    EXPECT_TRUE(StartsWith(Notice(run), "Tazzle.png and Tazzle.txt")) << Notice(run);

    // Pressed on the game over screen, then straight into a new game.
    run.game().GameOver();
    ASSERT_TRUE(run.StepUntil([&] { return run.Shown("RetryButton"); }, 600));
    run.Step(120);
    ShareAtRest(run);
    const int loads = run.engine().SceneLoadCount();
    run.game().Retry(false);
    ASSERT_TRUE(run.StepUntil([&] { return run.engine().SceneLoadCount() > loads; }, 60));
    run.Step(2 * kPictureFrames);
    run.game().GameOver();
    ASSERT_TRUE(run.StepUntil([&] { return run.Shown("RetryButton"); }, 600));
    run.Step(120);
    const engine::Image again = ShareAtRest(run);
    ASSERT_TRUE(run.StepUntil([&] { return StartsWith(Notice(run), "Tazzle.png"); }, 2 * kPictureFrames));
    ExpectOneNewPicture(again);
}

// Twice in a row, a popup, and once more from the game over screen: one picture and one text
// at every step, the newest frame's, and each share's message fresh.
TEST_F(Sharing, AgainAndAgainLeavesOnlyTheNewestPicture) {
    GameRun run(device, 1, true, kWidth, kHeight);
    run.Step(30);
    const engine::Image home = ShareAtRest(run);
    ExpectOneNewPicture(home);
    // Marked, so that a picture left over from the share before cannot pass for the new one.
    auto markOld = [&] { std::ofstream(Picture(), std::ios::trunc) << "the share before"; };
    run.Step(10);
    ASSERT_NE(Notice(run), "");
    markOld();
    ASSERT_TRUE(run.Click("ShareButton"));
    ExpectOneNewPicture(home);  // without the first share's message, which was on the screen

    // Two in the same frame: both write the one name.
    auto* social = run.engine().Find("Canvas")->GetComponent<SocialManager>();
    markOld();
    social->Share();
    social->Share();
    run.Step();
    ExpectOneNewPicture(home);

    ASSERT_TRUE(run.Click("SettingsButton"));
    run.Step(30);
    EXPECT_TRUE(run.Shown("SettingsPanel"));
    EXPECT_NE(Notice(run), "") << "the message stays over the popup";
    run.panels().CloseSettingsPanel();
    ASSERT_TRUE(run.StepUntil([&] { return !run.Shown("SettingsPanel"); }, 120));

    ToGameOver(run);
    markOld();
    const engine::Image gameOver = ShareAtRest(run);
    ExpectOneNewPicture(gameOver);
    std::string why;
    EXPECT_FALSE(SamePicture(Picture(), home, why)) << "the game over screen, not the home screen";
    run.Step(kNoticeFrames - 10);
    EXPECT_NE(Notice(run), "") << "the last share's message, shown for its own time";
    EXPECT_EQ(opener_->Opened(5).size(), 5u) << "the folder, once a share";
}

// Every way the files can fail to be written: the player is told it failed and why, stderr
// gets one line, nothing is opened, no old or half-written picture is left for the share.
TEST_F(Sharing, AFailureIsToldAndNeverPassedOffAsAShare) {
    struct Case {
        const char* what;
        std::function<bool()> arrange;  // false: this machine cannot make the case
        std::string reason;
        bool pictureKept = false;
    };
    const Case cases[] = {
        {"the data folder is under a file",
         [this] {
             std::ofstream(dir_ / "file") << "not a folder";
             device.desktopFolder = (dir_ / "file" / "data").string();
             return true;
         },
         std::string("Tazzle.png: ") + std::strerror(ENOTDIR)},
        {"a folder holds the picture's name",
         [this] {
             fs::create_directories(Picture() / "kept");
             return true;
         },
         std::string("Tazzle.png: ") + std::strerror(EISDIR)},
        {"a folder holds the text's name",
         [this] {
             fs::create_directories(Text() / "kept");
             return true;
         },
         std::string("Tazzle.txt: ") + std::strerror(EISDIR), true},
        {"a full disk",
         [this] {
             if (::geteuid() != 0) return false;
             if (::mount("tmpfs", Data().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=16k") != 0) return false;
             mounted_ = true;
             std::ofstream(Picture()) << "an older picture";
             return true;
         },
         std::string("Tazzle.png: ") + std::strerror(ENOSPC)},
        {"no screen to take a picture of",
         [this] {
             device.screen = false;
             std::ofstream(Picture()) << "an older picture";
             return true;
         },
         SocialManager::kNoPictureText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        if (!c.arrange()) {
            std::cout << "skipped, this machine cannot make it: " << c.what << "\n";
            continue;
        }
        GameRun run(device, 1, true, kWidth, kHeight);
        run.Step(10);
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(run.Click("ShareButton"));
        const std::string warnings = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(Notice(run), SocialManager::kShareFailedText + c.reason);
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 1) << warnings;
        EXPECT_NE(warnings.find("could not share"), std::string::npos) << warnings;
        const fs::path folder = device.desktopFolder;
        if (c.pictureKept) {
            EXPECT_EQ(ReadPngHeader(folder / "Tazzle.png").value_or(PngHeader{}).colourType, 2);
        } else {
            EXPECT_FALSE(fs::is_regular_file(folder / "Tazzle.png")) << "no picture to take for this share";
        }
        if (fs::is_directory(folder)) {
            for (const std::string& name : FilesIn(folder)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
        }
        EXPECT_TRUE(opener_->Opened(0).empty());
    }
}

// A file size limit stops the picture as a full disk would: the write fails with the limit's
// own reason, the game is not killed, and nothing half written is left.
TEST_F(Sharing, AFileSizeLimitIsAFailureLikeAFullDisk) {
    GameRun run(device, 1, true, kWidth, kHeight);
    run.Step(10);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto* oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    ::testing::internal::CaptureStderr();
    const bool clicked = run.Click("ShareButton");
    ::testing::internal::GetCapturedStderr();
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(clicked);
    EXPECT_EQ(Notice(run), std::string(SocialManager::kShareFailedText) + "Tazzle.png: " + std::strerror(EFBIG));
    EXPECT_EQ(FilesIn(Data()), std::set<std::string>{}) << "no picture, no text, nothing half written";

    // The limit gone, the next press shares as usual.
    const engine::Image shown = ShareAtRest(run);
    EXPECT_EQ(ReadPngHeader(Picture()).value_or(PngHeader{}).colourType, 2);
    std::string why;
    EXPECT_TRUE(SamePicture(Picture(), shown, why)) << why;
    EXPECT_TRUE(StartsWith(Notice(run), "Tazzle.png and Tazzle.txt")) << Notice(run);
}

// The folder in the message: as the player would type it, and its end when it is too long for
// the message's two lines.
TEST(ShareMessage, NamesTheFolderAsThePlayerKnowsIt) {
    const char* savedHome = std::getenv("HOME");
    const std::string home = savedHome != nullptr ? savedHome : "";
    ::setenv("HOME", "/home/anna", 1);
    const struct {
        const char* folder;
        const char* shown;
    } cases[] = {
        {"/home/anna/.local/share/tazzle", "~/.local/share/tazzle"},
        {"/home/anna/", "~"},
        {"/home/anna/games/../.local/share/tazzle/", "~/.local/share/tazzle"},
        {"/home/annabel/tazzle", "/home/annabel/tazzle"},
        {"/var/games/tazzle", "/var/games/tazzle"},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::FolderForPeople(c.folder), c.shown) << c.folder;
    const std::string relative = engine::FolderForPeople("saves");
    EXPECT_TRUE(relative.ends_with("/saves") && (relative.front() == '/' || relative.front() == '~')) << relative;
    if (savedHome != nullptr) {
        ::setenv("HOME", home.c_str(), 1);
    } else {
        ::unsetenv("HOME");
    }

    EXPECT_EQ(SocialManager::ShortFolder("~/.local/share/tazzle"), "~/.local/share/tazzle");
    const std::string deep = "/media/anna/external-disk/backups/2027/games/tazzle";
    const std::string shortened = SocialManager::ShortFolder(deep);
    EXPECT_LE(shortened.size(), SocialManager::kMaxFolderChars);
    EXPECT_TRUE(StartsWith(shortened, ".../")) << shortened;
    EXPECT_TRUE(deep.ends_with(shortened.substr(3))) << "the end is the part that names it: " << shortened;
}

}  // namespace
