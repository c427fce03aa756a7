/*
 * Turns a fatal signal into a line on stderr, an ended replay and, where a report path was given,
 * an entry with a stack trace. What a handler should not do is done ahead: InstallCrashReport
 * copies the paths into fixed buffers, so OnFault reads plain characters and no std::string.
 * OnFault then raises the signal again, so that the process still dies of it.
 */
#include "CrashReport.h"

#include <execinfo.h>
#include <fcntl.h>
#include <csignal>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "CrashSafeText.h"
#include "ReplayRecorder.h"

namespace app {
namespace {

constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Read by the handler: set before it is installed, never freed while it is.
const ReplayRecorder* g_recorder = nullptr;
// An empty string in one of these buffers means that file is not wanted.
char g_report[4096];
char g_copy[4096];
char g_copyPrefs[4096];

const char* FaultName(int signal) noexcept {
    switch (signal) {
        case SIGSEGV:
            return "a bad memory access, SIGSEGV";
        case SIGBUS:
            return "a bad memory access, SIGBUS";
        case SIGFPE:
            return "an arithmetic fault, SIGFPE";
        case SIGILL:
            return "an illegal instruction, SIGILL";
        case SIGABRT:
            return "an abort, SIGABRT";
        default:
            return "a fatal signal";
    }
}

void Put(int fd, const char* text) noexcept { CrashSafeText::WriteAll(fd, text); }

void OnFault(int signal) {
    // Once: a fault inside this handler goes to the default action.
    for (int s : kFaults) std::signal(s, SIG_DFL);
    Put(STDERR_FILENO, "tazzle: the game crashed (");
    Put(STDERR_FILENO, FaultName(signal));
    Put(STDERR_FILENO, ")");
    if (g_copy[0] != '\0') {
        Put(STDERR_FILENO, "; a replay of the run is in ");
        Put(STDERR_FILENO, g_copy);
    }
    Put(STDERR_FILENO, "\n");
    if (g_recorder != nullptr) g_recorder->EndFromCrash(signal, g_copy, g_copyPrefs);
    if (g_report[0] != '\0') {
        // Appended, since the bot writes its broken-rule reports to this same path and they must
        // survive the crash.
        const int fd = ::open(g_report, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            Put(fd, "crashed: ");
            Put(fd, FaultName(signal));
            Put(fd, "\nreplay: ");
            Put(fd, g_copy);
            Put(fd, "\nwhere:\n");
            void* frames[64];
            // Writes straight to the file without allocating, which matters when the heap may be
            // what broke.
            backtrace_symbols_fd(frames, backtrace(frames, 64), fd);
            ::close(fd);
        }
    }
    ::raise(signal);
}

void CopyPath(char* out, size_t room, const std::string& path) {
    // With 4096 bytes of room the longest path kept is 4094 characters; a cut path would name some
    // other file.
    const size_t n = path.size() < room - 1 ? path.size() : 0;  // a path that does not fit is left out
    std::memcpy(out, path.data(), n);
    out[n] = '\0';
}

}  // namespace

void InstallCrashReport(const ReplayRecorder& recorder, const std::string& reportPath,
                        const std::string& replayCopyPath) {
    CopyPath(g_report, sizeof g_report, reportPath);
    CopyPath(g_copy, sizeof g_copy, replayCopyPath);
    CopyPath(g_copyPrefs, sizeof g_copyPrefs, replayCopyPath.empty() ? "" : ReplayPrefsPath(replayCopyPath));
    // The replay copy and its preferences go together: if either path did not fit, neither is
    // used.
    if (g_copyPrefs[0] == '\0') g_copy[0] = '\0';
    g_recorder = &recorder;
    // The unwinder loads on first use, which a crash must not be the first to do.
    void* warm[1];
    backtrace(warm, 1);
    for (int s : kFaults) std::signal(s, OnFault);
}

void RemoveCrashReport() {
    // Handlers go first, so none can run with the recorder already forgotten.
    for (int s : kFaults) std::signal(s, SIG_DFL);
    g_recorder = nullptr;
}

}  // namespace app
