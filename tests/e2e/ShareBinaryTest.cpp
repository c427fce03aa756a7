// The real binary's share and rate buttons on the desktop: the files a share leaves in the data
// folder, the folder and the store page handed to the desktop's opener (a stand-in found first
// on the PATH, which writes down what it was given), and the network check before rating.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "GameAddress.h"
#include "support/BinaryRun.h"
#include "support/RecordingOpener.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BinaryResult;
using testing_support::PngHeader;
using testing_support::ReadPngHeader;
using testing_support::ReadWholeFile;
using testing_support::RecordingOpener;

// The game's page as this build names it (TAZZLE_GAME_URL); none unless it was told.
constexpr const char* kGamePage = TAZZLE_GAME_URL;

std::string ShareText() {
    return std::string("Beat my score! #Tazzle") + (kGamePage[0] != '\0' ? std::string(" ") + kGamePage : "") + "\n";
}


class ShareBinary : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tazzle-share-e2e-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(Data());
        opener_.emplace(dir_ / "bin");
        const char* path = std::getenv("PATH");
        oldPath_ = path != nullptr ? std::optional<std::string>(path) : std::nullopt;
        const std::string newPath = opener_->Folder().string() + ":" + oldPath_.value_or("/usr/bin:/bin");
        ::setenv("PATH", newPath.c_str(), 1);
    }
    void TearDown() override {
        if (oldPath_) {
            ::setenv("PATH", oldPath_->c_str(), 1);
        } else {
            ::unsetenv("PATH");
        }
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    fs::path Data() const { return dir_ / "data"; }

    BinaryResult Play(const std::string& script, int frames, std::vector<std::string> more = {}) {
        const fs::path file = dir_ / "script.txt";
        std::ofstream(file) << script;
        std::vector<std::string> args = {"--data-dir", Data().string(), "--window", "360x640", "--seed", "3"};
        args.insert(args.end(), {"--frames", std::to_string(frames), "--script", file.string()});
        args.insert(args.end(), more.begin(), more.end());
        return testing_support::RunBinary(args, dir_);
    }

    fs::path dir_;
    std::optional<RecordingOpener> opener_;
    std::optional<std::string> oldPath_;
};

// A share at home, then, in a later run, one from the game over screen: each time an RGB
// picture at the window's size and the text beside it, the folder opened, and in the end one
// picture, the newer.
TEST_F(ShareBinary, ASharePutsThePictureAndTheTextInTheDataFolderAndOpensIt) {
    const BinaryResult home = Play("20 click CloseButton\n40 click ShareButton\n", 70);
    ASSERT_EQ(home.exitCode, 0) << home.err;
    EXPECT_EQ(home.err.find("could not share"), std::string::npos) << home.err;
    const std::optional<PngHeader> first = ReadPngHeader(Data() / "Tazzle.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 360);
    EXPECT_EQ(first->height, 640);
    EXPECT_EQ(first->colourType, 2) << "24-bit RGB";
    EXPECT_EQ(ReadWholeFile(Data() / "Tazzle.txt"), ShareText()) << "an address only where the build names one";
    EXPECT_EQ(opener_->Opened(1), std::vector<std::string>{fs::absolute(Data()).string()});
    const std::string homePicture = ReadWholeFile(Data() / "Tazzle.png");

    const BinaryResult over = Play("20 click PlayButton\n30 key a\n120 click ShareButton\n", 150, {"--dev"});
    ASSERT_EQ(over.exitCode, 0) << over.err;
    EXPECT_EQ(over.err.find("could not share"), std::string::npos) << over.err;
    const std::optional<PngHeader> second = ReadPngHeader(Data() / "Tazzle.png");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->colourType, 2);
    EXPECT_NE(ReadWholeFile(Data() / "Tazzle.png"), homePicture) << "the game over screen's picture";
    int pictures = 0;
    for (const auto& entry : fs::directory_iterator(Data())) {
        const std::string name = entry.path().filename().string();
        pictures += entry.path().extension() == ".png" ? 1 : 0;
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(opener_->Opened(2).size(), 2u);
}

// Rating opens the game's page, only with a network; a build that names no page opens nothing
// either way, rather than an address that leads nowhere.
TEST_F(ShareBinary, RatingOpensTheGamesPageOnlyWithANetworkAndOnlyWhereThereIsOne) {
    const BinaryResult off = Play("20 click CloseButton\n40 click RateButton\n", 60, {"--network", "off"});
    ASSERT_EQ(off.exitCode, 0) << off.err;
    const BinaryResult on = Play("20 click RateButton\n", 40, {"--network", "on"});
    ASSERT_EQ(on.exitCode, 0) << on.err;
    if (kGamePage[0] == '\0') {
        EXPECT_TRUE(opener_->Opened(0).empty());
        return;
    }
    // The second run's opening is the first the opener heard of: the first run opened nothing.
    EXPECT_EQ(opener_->Opened(1), std::vector<std::string>{kGamePage});
}

}  // namespace
