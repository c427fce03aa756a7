// The game as a desktop gets it: this build installed with `cmake --install` into a folder of
// its own, the files a desktop reads checked by the desktop's own validators, and the installed
// game started the ways a desktop starts it, with nothing of the source or build tree to use.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <stb_image.h>

#include "engine/DesktopPlatform.h"
#include "support/BinaryRun.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testing_support::PngHeader;
using testing_support::ReadPngHeader;
using testing_support::ReadWholeFile;
using namespace std::chrono_literals;

// The sizes a hicolor theme looks in for an application's icon.
constexpr std::array kIconSizes = {16, 24, 32, 48, 64, 128, 256, 512};


// How a child is started: its arguments, the variables it gets over (or without) the test's
// own, and the folder it starts in.
struct Launch {
    explicit Launch(std::vector<std::string> args, std::map<std::string, std::string> vars = {})
        : argv(std::move(args)), set(std::move(vars)) {}
    std::vector<std::string> argv;
    std::map<std::string, std::string> set;
    std::vector<std::string> unset;
    fs::path cwd;
};

class Child {
public:
    Child(const Launch& launch, const fs::path& logs) : out_(logs / "stdout.txt"), err_(logs / "stderr.txt") {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            const bool replaced = launch.set.count(name) != 0 ||
                                  std::find(launch.unset.begin(), launch.unset.end(), name) != launch.unset.end();
            if (!replaced) env.push_back(entry);
        }
        for (const auto& [name, value] : launch.set) env.push_back(name + "=" + value);
        std::vector<std::string> args = launch.argv;
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (!launch.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, launch.cwd.c_str());
        const int spawned = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            pid_ = -1;
            startError_ = "could not start " + args[0] + ": " + std::strerror(spawned);
        }
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Running() const { return pid_ > 0; }
    // True once the child has ended; Wait() then gives its code at once.
    bool Ended() {
        if (pid_ <= 0) return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        pid_ = -1;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }
    void Signal(int sig) const {
        if (pid_ > 0) ::kill(pid_, sig);
    }
    // The exit code, or 128 + the signal; -1 when the program could not be started at all.
    int Wait() {
        if (pid_ <= 0) return code_;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return code_;
    }
    std::string Out() const { return ReadWholeFile(out_); }
    std::string Err() const { return startError_.empty() ? ReadWholeFile(err_) : startError_; }

private:
    fs::path out_, err_;
    pid_t pid_ = -1;
    int code_ = -1;
    std::string startError_;
};

struct Result {
    int exitCode = -1;
    std::string out;
    std::string err;
};

Result RunToEnd(const Launch& launch, const fs::path& logs) {
    Child child(launch, logs);
    Result r;
    r.exitCode = child.Wait();
    r.out = child.Out();
    r.err = child.Err();
    return r;
}

// The keys of a desktop entry's main group.
std::map<std::string, std::string> ReadDesktopEntry(const fs::path& file) {
    std::map<std::string, std::string> keys;
    std::istringstream in(ReadWholeFile(file));
    std::string line;
    bool inMainGroup = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t eq = line.find('=');
        if (inMainGroup && eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return keys;
}

// The text of the first <tag ...>text</tag> in a metainfo file, and that element's attributes.
struct Element {
    std::string text;
    std::map<std::string, std::string> attributes;
};
std::optional<Element> FindElement(const std::string& xml, const std::string& tag) {
    std::smatch m;
    if (!std::regex_search(xml, m, std::regex("<" + tag + R"((\s[^>]*)?>([^<]*)</)" + tag + ">"))) return std::nullopt;
    Element e;
    e.text = m[2];
    const std::string attrs = m[1];
    const std::regex attribute(R"re((\w+)="([^"]*)")re");
    for (auto it = std::sregex_iterator(attrs.begin(), attrs.end(), attribute); it != std::sregex_iterator(); ++it) {
        e.attributes[(*it)[1]] = (*it)[2];
    }
    return e;
}


// The command line of an Exec key, for a value without quoting: field codes (%f, %U, ...) stand
// for files a launcher would pass, and there are none to pass here.
std::vector<std::string> SplitExec(const std::string& exec) {
    std::vector<std::string> words;
    std::istringstream in(exec);
    for (std::string w; in >> w;) {
        if (w.size() == 2 && w[0] == '%') continue;
        words.push_back(w);
    }
    return words;
}

// `cmake --install` writes the list of what it installed into the build folder, where an
// uninstall would read it: the tests' installs into folders of their own must not take the place
// of the developer's own list. The tests run in parallel, so one install at a time, and the list
// is put back as it was.
class InstallListKept {
public:
    explicit InstallListKept(const fs::path& build) : list_(build / "install_manifest.txt") {
        lock_ = ::open(build.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (lock_ >= 0) ::flock(lock_, LOCK_EX);
        had_ = fs::exists(list_);
        if (had_) saved_ = ReadWholeFile(list_);
    }
    ~InstallListKept() {
        if (had_) {
            std::ofstream(list_, std::ios::binary | std::ios::trunc) << saved_;
        } else {
            fs::remove(list_);
        }
        if (lock_ >= 0) ::close(lock_);
    }
    InstallListKept(const InstallListKept&) = delete;
    InstallListKept& operator=(const InstallListKept&) = delete;

private:
    fs::path list_;
    int lock_ = -1;
    bool had_ = false;
    std::string saved_;
};

class Installed : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("tazzle-install-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        for (const char* folder : {"logs", "home", "elsewhere"}) fs::create_directories(root_ / folder);
        Result r;
        {
            InstallListKept kept(TAZZLE_BUILD_DIR);
            r = RunToEnd(Launch({TAZZLE_CMAKE, "--install", TAZZLE_BUILD_DIR, "--prefix", "/usr"},
                                {{"DESTDIR", (root_ / "dest").string()}}),
                         Logs());
        }
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path Logs() const { return root_ / "logs"; }
    fs::path Usr() const { return root_ / "dest" / "usr"; }
    fs::path Bin() const { return Usr() / "bin"; }
    fs::path Share() const { return Usr() / "share"; }
    fs::path Home() const { return root_ / "home"; }
    fs::path XdgData() const { return root_ / "xdg-data"; }
    fs::path EntryFile() const { return Share() / "applications" / (AppId() + ".desktop"); }
    fs::path MetainfoFile() const { return Share() / "metainfo" / (AppId() + ".metainfo.xml"); }
    static std::string AppId() { return engine::DesktopPlatform("").ApplicationIdentifier(); }

    // The installed game as a player's desktop starts it: a home of its own, no sound device, and
    // none of the leak options ctest hands the sanitizer build, which a menu would not give it
    // either (the build carries its own suppressions).
    Launch Game(std::vector<std::string> argv) const {
        Launch l(std::move(argv), {{"HOME", Home().string()},
                                   {"XDG_DATA_HOME", XdgData().string()},
                                   {"SDL_VIDEODRIVER", "offscreen"},
                                   {"SDL_AUDIODRIVER", "dummy"}});
        l.unset = {"LSAN_OPTIONS"};
        l.cwd = root_ / "elsewhere";
        return l;
    }

    fs::path root_;
};

TEST_F(Installed, TheDesktopsValidatorsAcceptTheEntryAndTheMetainfo) {
    Result entry = RunToEnd(Launch({"desktop-file-validate", EntryFile().string()}), Logs());
    EXPECT_EQ(entry.exitCode, 0) << entry.err << " (desktop-file-utils, from scripts/deps.sh)";
    EXPECT_EQ(entry.out + entry.err, "") << "not even a hint";

    const std::vector<fs::path> metainfos = {MetainfoFile(), TAZZLE_METAINFO_WITH_SCREENSHOT};
    for (const fs::path& metainfo : metainfos) {
        Result r = RunToEnd(Launch({"appstreamcli", "validate", "--no-net", metainfo.string()}), Logs());
        EXPECT_EQ(r.exitCode, 0) << metainfo << "\n" << r.out << r.err << " (appstream, from scripts/deps.sh)";
    }
}

TEST_F(Installed, EveryNameTheEntryGivesLeadsToAnInstalledFile) {
    ASSERT_TRUE(fs::is_regular_file(EntryFile())) << "the entry is named after the id the game reports";
    const auto entry = ReadDesktopEntry(EntryFile());

    ASSERT_TRUE(entry.count("Icon")) << "no Icon key";
    for (int size : kIconSizes) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const fs::path icon = Share() / "icons" / "hicolor" / folder / "apps" / (entry.at("Icon") + ".png");
        const std::optional<PngHeader> png = ReadPngHeader(icon);
        ASSERT_TRUE(png) << icon << " is missing or not a PNG";
        EXPECT_EQ(png->width, size) << icon;
        EXPECT_EQ(png->height, size) << icon;
        EXPECT_EQ(png->colourType, 6) << icon << " has no alpha channel for its clear background";
    }

    const std::string metainfo = ReadWholeFile(MetainfoFile());
    const auto id = FindElement(metainfo, "id");
    ASSERT_TRUE(id) << metainfo;
    EXPECT_EQ(id->text, AppId());
    const auto launchable = FindElement(metainfo, "launchable");
    ASSERT_TRUE(launchable) << metainfo;
    EXPECT_EQ(launchable->attributes.at("type"), "desktop-id");
    EXPECT_EQ(launchable->text, EntryFile().filename().string()) << "software centres start the game through it";
}

TEST_F(Installed, TheScreenshotIsAGameInPlayAtTheSizeTheMetainfoGives) {
    const fs::path shot = Share() / AppId() / "screenshot.png";
    // The installed metainfo lists the screenshot only once the build is told where it is
    // published; the form that does is made for the tests as well.
    for (const fs::path& file : {MetainfoFile(), fs::path(TAZZLE_METAINFO_WITH_SCREENSHOT)}) {
        const auto image = FindElement(ReadWholeFile(file), "image");
        if (!image) continue;
        EXPECT_EQ(fs::path(image->text).filename(), shot.filename()) << file << ": a picture that is not installed";
        const std::optional<PngHeader> png = ReadPngHeader(shot);
        ASSERT_TRUE(png) << shot << " is missing or not a PNG";
        EXPECT_EQ(std::to_string(png->width), image->attributes.at("width")) << file;
        EXPECT_EQ(std::to_string(png->height), image->attributes.at("height")) << file;
    }
    ASSERT_TRUE(FindElement(ReadWholeFile(TAZZLE_METAINFO_WITH_SCREENSHOT), "image"));

    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr) << shot;
    // Tiles stand out from the pale empty cells by their strong colours: the board's upper rows
    // hold the pieces the moves dropped, and a game just started would show none there.
    int coloured = 0, seen = 0;
    for (int y = h * 12 / 100; y < h * 45 / 100; y += 2) {
        for (int x = 0; x < w; x += 2, ++seen) {
            const unsigned char* p = pixels + (static_cast<std::size_t>(y) * w + x) * 4;
            coloured += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]}) > 80 ? 1 : 0;
        }
    }
    stbi_image_free(pixels);
    EXPECT_GT(coloured, seen / 10) << "the board shows no tiles";
}

TEST_F(Installed, TheInstalledGameKeepsItsDataInTheUsersFolder) {
    struct Case {
        const char* name;
        bool xdgDataHome;
        fs::path folder;  // where the saved game belongs
        fs::path notThere;
    };
    const std::vector<Case> cases = {
        {"XDG_DATA_HOME set", true, XdgData() / "tazzle", Home() / ".local" / "share" / "tazzle"},
        {"only HOME", false, Home() / ".local" / "share" / "tazzle", XdgData()},
    };
    // Installed with --prefix ~/.local, share/tazzle would be the player's own data folder.
    EXPECT_FALSE(fs::exists(Share() / "tazzle")) << "the install puts files where saved games live";
    for (const Case& c : cases) {
        fs::remove_all(Home());
        fs::remove_all(XdgData());
        fs::create_directories(Home());
        Launch game = Game({(Bin() / "tazzle").string(), "--headless", "--frames", "10"});
        if (!c.xdgDataHome) {
            game.set.erase("XDG_DATA_HOME");
            game.unset.push_back("XDG_DATA_HOME");
        }
        Result r = RunToEnd(game, Logs());
        EXPECT_EQ(r.exitCode, 0) << c.name << ": " << r.err;
        const auto prefs = nlohmann::json::parse(ReadWholeFile(c.folder / "prefs.json"), nullptr, false);
        EXPECT_TRUE(prefs.is_object()) << c.name << ": no saved settings in " << c.folder;
        EXPECT_FALSE(fs::exists(c.notThere)) << c.name;
        EXPECT_TRUE(fs::is_empty(root_ / "elsewhere")) << c.name << ": wrote into the folder it was started in";
    }
}

// A tmpfs over the source tree (and the build tree, when that is elsewhere), in a mount
// namespace of the game's own: anything it still reads from either is gone for it.
TEST_F(Installed, TheInstalledGameNeedsNothingFromTheSourceOrBuildTree) {
    if (::geteuid() != 0) GTEST_SKIP() << "hiding the trees with a mount needs root";
    if (::access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "unshare (util-linux) is missing";
    const fs::path source = fs::canonical(TAZZLE_SOURCE_DIR), build = fs::canonical(TAZZLE_BUILD_DIR);
    const auto inside = [](const fs::path& path, const fs::path& folder) {
        const std::string p = path.string() + "/", f = folder.string() + "/";
        return p.compare(0, f.size(), f) == 0;
    };
    if (inside(fs::canonical(root_), source)) GTEST_SKIP() << "the temporary folder is inside the source tree";
    std::vector<std::string> hidden = {source.string()};
    if (!inside(build, source)) hidden.push_back(build.string());

    constexpr int kCannotMount = 97;
    std::string hide;
    for (std::size_t i = 0; i < hidden.size(); ++i) {
        hide += "mount -t tmpfs tmpfs \"$" + std::to_string(i + 1) + "\" || exit " + std::to_string(kCannotMount);
        hide += "; ";
    }
    hide += "shift " + std::to_string(hidden.size()) + "; exec \"$@\"";
    const fs::path shot = root_ / "shot.png";
    std::vector<std::string> argv = {"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c", hide,
                                     "sh"};
    argv.insert(argv.end(), hidden.begin(), hidden.end());
    // With a window, so the fonts and the art are found and drawn too.
    argv.insert(argv.end(), {(Bin() / "tazzle").string(), "--frames", "10", "--screenshot", shot.string()});
    Result r = RunToEnd(Game(argv), Logs());
    if (r.exitCode == kCannotMount) GTEST_SKIP() << "cannot mount here: " << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(ReadPngHeader(shot)) << "no frame was drawn";
    EXPECT_TRUE(fs::is_regular_file(XdgData() / "tazzle" / "prefs.json"));
}

TEST_F(Installed, TheEntrysCommandStartsTheGameFromThePath) {
    const auto entry = ReadDesktopEntry(EntryFile());
    ASSERT_TRUE(entry.count("Exec"));
    std::vector<std::string> command = SplitExec(entry.at("Exec"));
    ASSERT_FALSE(command.empty());
    EXPECT_EQ(command[0].find('/'), std::string::npos) << "a path that only holds for one prefix";
    // A launcher looks the program up on the PATH, the way execvp does.
    const std::string path = Bin().string() + ":/usr/bin:/bin";
    fs::path program;
    for (std::size_t start = 0; program.empty() && start <= path.size();) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        const fs::path candidate = fs::path(path.substr(start, end - start)) / command[0];
        if (::access(candidate.c_str(), X_OK) == 0) program = candidate;
        start = end + 1;
    }
    ASSERT_FALSE(program.empty()) << command[0] << " is not on " << path;
    EXPECT_TRUE(fs::equivalent(program, Bin() / "tazzle")) << program;

    command[0] = program.string();
    for (const char* a : {"--headless", "--frames", "10"}) command.push_back(a);
    Launch game = Game(command);
    game.set["PATH"] = path;
    Result r = RunToEnd(game, Logs());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(XdgData() / "tazzle" / "prefs.json"));
}

// Docks and task bars put a window under its menu entry by the window's X11 class. The window
// is looked for on an X server of the test's own; a desktop's close (SIGTERM) then ends the game.
TEST_F(Installed, TheWindowsClassIsTheEntrysStartupWMClass) {
    if (::access("/usr/bin/Xvfb", X_OK) != 0 || ::access("/usr/bin/xprop", X_OK) != 0) {
        GTEST_SKIP() << "needs Xvfb (xvfb) and xprop (x11-utils)";
    }
    const auto entry = ReadDesktopEntry(EntryFile());
    ASSERT_TRUE(entry.count("StartupWMClass"));

    // Xvfb writes the display it took to the pipe once clients may connect. Only it keeps the
    // writing end, so a server that dies early reads as the end of the pipe.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    for (const char* folder : {"server", "x"}) fs::create_directories(Logs() / folder);
    Child server(Launch({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0",
                         "800x1400x24"}),
                 Logs() / "server");
    ::close(fds[1]);
    ASSERT_TRUE(server.Running()) << server.Err();
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    while (::poll(&wait, 1, 10000) > 0) {
        char c = 0;
        if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    ::close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start: " << server.Err();
    const std::string display = ":" + number;
    // A first client that gets through shows the server is taking them.
    Result root;
    for (int tries = 0; tries < 100; ++tries) {
        root = RunToEnd(Launch({"/usr/bin/xprop", "-display", display, "-root", "-len", "0"}), Logs() / "x");
        if (root.exitCode == 0) break;
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_EQ(root.exitCode, 0) << "no client gets through to Xvfb on " << display << ": " << root.err
                                << server.Err();

    Launch launch = Game({(Bin() / "tazzle").string(), "--frames", "3600"});
    launch.set["SDL_VIDEODRIVER"] = "x11";
    launch.set["DISPLAY"] = display;
    // Now and then, with the whole suite running, a fresh Xvfb that has just answered xprop
    // still turns the next connection away; a client started again a moment later gets in.
    std::unique_ptr<Child> started;
    for (int tries = 0; tries < 5; ++tries) {
        started = std::make_unique<Child>(launch, Logs());
        std::this_thread::sleep_for(300ms);
        if (!started->Ended() || started->Err().find("x11 not available") == std::string::npos) break;
        std::this_thread::sleep_for(200ms);
    }
    Child& game = *started;
    ASSERT_TRUE(game.Running()) << game.Err();

    const std::regex kClass(R"re(WM_CLASS\(STRING\) = "([^"]*)", "([^"]*)")re");
    std::smatch m;
    std::string props;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline && !game.Ended()) {
        Result r =
            RunToEnd(Launch({"/usr/bin/xprop", "-display", display, "-name", "Tazzle", "WM_CLASS"}), Logs() / "x");
        props = r.out;
        if (r.exitCode == 0 && std::regex_search(props, m, kClass)) break;
        std::this_thread::sleep_for(50ms);
    }
    game.Signal(SIGTERM);
    const int exitCode = game.Wait();
    server.Signal(SIGTERM);
    server.Wait();

    ASSERT_FALSE(m.empty()) << "no window named Tazzle on " << display << ": " << props << game.Err() << server.Err();
    EXPECT_EQ(m[2], entry.at("StartupWMClass")) << "the class";
    EXPECT_EQ(m[1], entry.at("StartupWMClass")) << "the instance, which some docks match instead";
    EXPECT_EQ(exitCode, 0) << game.Err();
}

}  // namespace
