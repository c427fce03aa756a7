/*
 * Turns the events and sleeps of each poll into lines of text, kept whole in memory and, when
 * Begin got a path, streamed to a file as they come. Begin puts the header first, Poll hands the
 * inner backend's events on and records them, and End adds the last line, after which polls still
 * pass events but record nothing. EndFromCrash closes the text from a signal handler without
 * changing the recorder's state. Frames count from the attached engine and are 0 until there is
 * one.
 */
#include "ReplayRecorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/Engine.h"

namespace app {
namespace {

using engine::InputEvent;

// A machine asleep with the game away is time the frames never saw; shorter gaps are the
// frames a busy machine dropped, which the game never saw either.
constexpr double kUnseenAwaySeconds = 1.0;

bool WriteWhole(const std::string& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes what is still buffered, so a full disk may show only here; the stream is
    // tested after it.
    out.close();
    if (!out) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// The end line, made without the allocator (a crash may have broken it).
size_t CrashEndLine(char* out, size_t room, long long frame, int signal) noexcept {
    char digits[2][24];
    long long values[2] = {frame, signal};
    size_t lengths[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        long long v = values[k] < 0 ? 0 : values[k];
        char reversed[24];
        size_t n = 0;
        // Digits come out last first, 120 as 0, 2, 1, and are turned round below. The loop runs at
        // least once so that zero still gives a digit.
        do {
            reversed[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v > 0 && n < sizeof reversed);
        for (size_t i = 0; i < n; ++i) digits[k][i] = reversed[n - 1 - i];
        lengths[k] = n;
    }
    size_t used = 0;
    // A line longer than the room is cut, not overrun. The longest is 12 + 19 + 8 + 10 + 1 = 50
    // bytes, which fits the caller's 64.
    auto put = [&](const char* s, size_t n) {
        for (size_t i = 0; i < n && used < room; ++i) out[used++] = s[i];
    };
    put("# end frame=", 12);
    put(digits[0], lengths[0]);
    put(" signal=", 8);
    put(digits[1], lengths[1]);
    put("\n", 1);
    return used;
}

}  // namespace

ReplayRecorder::ReplayRecorder(engine::Backend& inner, FrameClock& clock, engine::Clock& device)
    : BackendWrapper(inner), clock_(clock), device_(device) {}

// Closing without End leaves the file with no end line, so it reads as a run that stopped without
// saying.
ReplayRecorder::~ReplayRecorder() {
    if (file_ != nullptr) std::fclose(file_);
}

long long ReplayRecorder::Frame() const { return engine_ != nullptr ? engine_->time().frameCount : 0; }

bool ReplayRecorder::Begin(const ReplayStart& start, const std::string& prefsDocument, const std::string& path,
                           std::string& error) {
    prefsDocument_ = prefsDocument;
    text_.Append(ReplayHeader(start));
    path_ = path;
    if (path.empty()) return true;
    if (!WriteWhole(ReplayPrefsPath(path), prefsDocument, error)) return false;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // Adds no text, but sends the header to the file: it was appended before the file was open,
    // and flushed_ is still 0.
    Add("");
    return true;
}

// The file gets whatever memory has past flushed_. A failed write is not reported here; the stream
// keeps its error flag for End to find.
void ReplayRecorder::Add(const std::string& line) {
    text_.Append(line);
    if (file_ == nullptr) return;
    const std::string_view all = text_.View();
    std::fwrite(all.data() + flushed_, 1, all.size() - flushed_, file_);
    std::fflush(file_);
    flushed_ = all.size();
}

void ReplayRecorder::Poll(std::vector<InputEvent>& events) {
    // The caller's vector may already hold events; only those added by this poll are recorded.
    const size_t first = events.size();
    inner().Poll(events);
    if (ended_) return;
    // Events of this poll reach the engine in the frame about to start.
    const long long frame = Frame() + 1;
    for (size_t i = first; i < events.size(); ++i) {
        const InputEvent& e = events[i];
        // A second background notice while already away keeps the first time, so the whole absence
        // is measured.
        if (e.kind == InputEvent::Kind::Background && deviceAtBackground_ < 0.0) {
            deviceAtBackground_ = device_.MonotonicSeconds();
            clockAtBackground_ = clock_.MonotonicSeconds();
        } else if (e.kind == InputEvent::Kind::Foreground && deviceAtBackground_ >= 0.0) {
            // Real time away less the time the frame clock counted itself: 3600 s on the device
            // against 2 s of frames leaves 3598 s to add as a sleep.
            const double unseen = (device_.MonotonicSeconds() - deviceAtBackground_) -
                                  (clock_.MonotonicSeconds() - clockAtBackground_);
            if (unseen > kUnseenAwaySeconds) clock_.Sleep(unseen);
            deviceAtBackground_ = -1.0;
        }
    }
    std::string lines;
    char line[96];
    // Sleeps are taken after the loop above may have added one, and written before the events of
    // the same frame. Seventeen digits give back the very double.
    for (double seconds : clock_.TakeSleeps()) {
        std::snprintf(line, sizeof line, "%lld sleep %.17g\n", frame, seconds);
        lines += line;
    }
    for (size_t i = first; i < events.size(); ++i) {
        const InputEvent& e = events[i];
        // An event that writes nothing, such as a key without a name, must not repeat the line
        // before it.
        line[0] = '\0';
        switch (e.kind) {
            case InputEvent::Kind::PointerDown:
            case InputEvent::Kind::PointerMove:
            case InputEvent::Kind::PointerUp: {
                const char* what = e.kind == InputEvent::Kind::PointerDown ? "down"
                                   : e.kind == InputEvent::Kind::PointerUp ? "up"
                                                                           : "move";
                // Nine digits give back the very float that was written.
                std::snprintf(line, sizeof line, "%lld %s %.9g %.9g\n", frame, what, static_cast<double>(e.x),
                              static_cast<double>(e.y));
                break;
            }
            case InputEvent::Kind::Key:
                if (const char* name = KeyName(e.key)) std::snprintf(line, sizeof line, "%lld key %s\n", frame, name);
                break;
            case InputEvent::Kind::Background:
                std::snprintf(line, sizeof line, "%lld background\n", frame);
                break;
            case InputEvent::Kind::Foreground:
                std::snprintf(line, sizeof line, "%lld foreground\n", frame);
                break;
            case InputEvent::Kind::Quit:
                std::snprintf(line, sizeof line, "%lld quit\n", frame);
                break;
        }
        lines += line;
    }
    if (!lines.empty()) {
        lastFrame_ = frame;
        Add(lines);
    }
}

// With 99 frames counted, a quit polled for frame 100 leaves Frame() at 99 and lastFrame_ at 100,
// so the end is 100.
long long ReplayRecorder::EndFrame() const {
    // A quit is taken in the poll of a frame that then never counts itself.
    return std::max(Frame(), lastFrame_);
}

bool ReplayRecorder::End(std::string& error) {
    if (ended_) return true;
    // Set before the writing, so a second call adds no second end line; it returns true even if
    // the first call failed.
    ended_ = true;
    Add(ReplayEndLine(EndFrame()));
    if (file_ == nullptr) return true;
    // The error flag has to be read before fclose, which ends the stream even when it fails; file_
    // is then cleared so the destructor does not close it again.
    const bool ok = !std::ferror(file_);
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!ok || !closed) {
        error = "could not finish " + path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool ReplayRecorder::WriteCopy(const std::string& path, std::string& error) const {
    if (!WriteWhole(ReplayPrefsPath(path), prefsDocument_, error)) return false;
    std::string text(text_.View());
    // The end line goes into the copy alone, and the recording carries on; after End the text
    // already has one.
    if (!ended_) text += ReplayEndLine(EndFrame());
    return WriteWhole(path, text, error);
}

void ReplayRecorder::EndFromCrash(int signal, const char* copyPath, const char* copyPrefsPath) const noexcept {
    if (ended_) return;
    char end[64];
    const size_t endSize = CrashEndLine(end, sizeof end, EndFrame(), signal);
    if (file_ != nullptr) {
        // Everything up to the last frame was flushed as it came.
        CrashSafeText::WriteAll(::fileno(file_), {end, endSize});
    }
    // The copy is made only when both paths are given, and its preferences come first: if they
    // cannot be opened, no replay copy is written.
    if (copyPath == nullptr || copyPath[0] == '\0' || copyPrefsPath == nullptr || copyPrefsPath[0] == '\0') return;
    const int prefs = ::open(copyPrefsPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (prefs < 0) return;
    CrashSafeText::WriteAll(prefs, prefsDocument_);
    ::close(prefs);
    const int fd = ::open(copyPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    CrashSafeText::WriteAll(fd, text_.View());
    CrashSafeText::WriteAll(fd, {end, endSize});
    ::close(fd);
}

}  // namespace app
