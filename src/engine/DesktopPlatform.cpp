#include "engine/DesktopPlatform.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/FileWrite.h"

namespace engine {

DesktopPlatform::DesktopPlatform(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {}

// Reachable when some interface other than loopback is up and has an address.
bool DesktopPlatform::IsInternetReachable() {
    if (networkOverride_) return *networkOverride_;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        if (a->ifa_addr == nullptr) continue;
        if ((a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_LOOPBACK) != 0) continue;
        int family = a->ifa_addr->sa_family;
        if (family == AF_INET || family == AF_INET6) {
            up = true;
            break;
        }
    }
    freeifaddrs(list);
    return up;
}

bool SpawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    // Made before the fork: the children of a process with threads should not allocate.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The grandchild writes why exec failed here; a successful exec closes the pipe unwritten.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        close(report[0]);
        // A grandchild does the work so nobody has to wait for it.
        const pid_t grandchild = fork();
        if (grandchild != 0) {
            if (grandchild < 0) {
                const int err = errno;
                (void)!write(report[1], &err, sizeof err);
            }
            _exit(0);
        }
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        execvp(args[0], args.data());
        const int err = errno;
        (void)!write(report[1], &err, sizeof err);
        _exit(127);
    }
    close(report[1]);
    int status = 0;
    waitpid(child, &status, 0);
    int err = 0;
    ssize_t n = 0;
    do {
        n = read(report[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    return n == 0;
}

std::string FolderForPeople(const std::string& folder) {
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(folder.empty() ? "." : folder, ec);
    if (ec) full = folder;
    std::string text = full.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return text;
    std::string homeText = std::filesystem::path(home).lexically_normal().string();
    while (homeText.size() > 1 && homeText.back() == '/') homeText.pop_back();
    if (homeText == "/") return text;
    if (text == homeText) return "~";
    if (text.rfind(homeText + "/", 0) != 0) return text;
    std::string shown = "~";
    shown.append(text, homeText.size(), std::string::npos);
    return shown;
}

// Always an absolute path or a web address, so the opener can never read it as an option.
bool DesktopPlatform::Open(const std::string& target) {
    if (opener_.empty()) return false;
    std::vector<std::string> command = opener_;
    command.push_back(target);
    return SpawnDetached(command);
}

bool DesktopPlatform::OpenURL(const std::string& url) {
    // Only web addresses: anything else handed to the desktop opener could run a program.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
    return Open(url);
}

ShareResult DesktopPlatform::Share(const ShareRequest& request) {
    ShareResult result;
    const std::filesystem::path picture = request.filePath;
    std::filesystem::path text = picture;
    text.replace_extension(".txt");
    WriteError error;
    if (picture.filename().empty() || !ReplaceFile(text, request.body + "\n", error)) {
        result.error = text.filename().string() + ": " + (error.reason.empty() ? "no file name" : error.reason);
        return result;
    }
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(picture, ec).parent_path();
    if (ec) folder = picture.parent_path();
    result.status = ShareResult::Status::SavedInFolder;
    result.folder = FolderForPeople(folder.string());
    result.files = {picture.filename().string(), text.filename().string()};
    // Where the desktop cannot open it, the game's message still says where to look.
    if (folder.is_absolute()) Open(folder.string());
    return result;
}

void DesktopPlatform::LogEvent(const std::string& name, const std::vector<std::pair<std::string, int>>& params) {
    nlohmann::json line;
    line["event"] = name;
    line["time"] = static_cast<long long>(std::time(nullptr));
    for (const auto& [key, value] : params) line["params"][key] = value;
    std::error_code ec;
    std::filesystem::create_directories(dataFolder_, ec);
    std::ofstream out(std::filesystem::path(dataFolder_) / "analytics.jsonl", std::ios::app);
    out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}  // namespace engine
