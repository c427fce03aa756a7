#include "engine/DesktopPlatform.h"

#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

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
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // A grandchild does the work so nobody has to wait for it.
        if (fork() != 0) _exit(0);
        int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return true;
}

void DesktopPlatform::OpenURL(const std::string& url) {
    // Only web addresses: anything else handed to the desktop opener could run a program.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return;
    SpawnDetached({"xdg-open", url});
}

void DesktopPlatform::Share(const std::string& imagePath, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(dataFolder_, ec);
    std::ofstream out(std::filesystem::path(dataFolder_) / "share.txt", std::ios::trunc);
    out << text << '\n' << imagePath << '\n';
    SpawnDetached({"xdg-open", dataFolder_});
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
