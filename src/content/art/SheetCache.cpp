#include "content/art/SheetCache.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "content/art/ArtPaint.h"
#include "content/art/SheetFile.h"
#include "content/art/SkinPalette.h"
#include "engine/Log.h"

namespace content {

namespace fs = std::filesystem;

namespace {

// Sheets kept at most (two skins at four window sizes); past that the oldest go.
constexpr std::size_t kKeptSheets = 8;
// A temporary file this old was left by a copy of the game that was killed while writing it.
constexpr auto kAbandonedAfter = std::chrono::minutes(10);
// What a quit gives a write in progress to notice it is given up.
constexpr auto kStopWait = std::chrono::milliseconds(3);

std::atomic<int> g_read{0}, g_painted{0}, g_written{0};

bool IsSheetName(const std::string& name) {
    return name.starts_with("sheet-") && name.ends_with(".tzsheet");
}
bool IsTemporaryName(const std::string& name) { return name.starts_with(".sheet-") && name.ends_with(".tmp"); }

// The oldest sheets past kKeptSheets, and what killed copies left half written.
void Prune(const fs::path& folder) {
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::path>> sheets;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code statError;
        if (!it->is_regular_file(statError)) continue;
        const fs::file_time_type written = it->last_write_time(statError);
        if (statError) continue;
        if (IsSheetName(name)) sheets.emplace_back(written, it->path());
        if (IsTemporaryName(name) && now - written > kAbandonedAfter) fs::remove(it->path(), statError);
    }
    if (sheets.size() <= kKeptSheets) return;
    std::sort(sheets.begin(), sheets.end());
    for (std::size_t i = 0; i + kKeptSheets < sheets.size(); ++i) fs::remove(sheets[i].second, ec);
}

// One thread writes the sheets handed over, one at a time, for the life of the process. It is
// never joined, so that a quit never waits on the disk; its state is never destroyed, so that
// it may still be finishing when the process ends.
class Keeper {
public:
    struct Job {
        fs::path folder;
        fs::path file;
        std::uint64_t key = 0;
        engine::Atlas sheet;
    };

    void Folder(const std::string& folder) {
        std::lock_guard<std::mutex> lock(mutex_);
        folder_ = folder;
    }
    fs::path Folder() {
        std::lock_guard<std::mutex> lock(mutex_);
        return folder_;
    }

    void Hand(Job job) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!started_) {
            try {
                std::thread(&Keeper::Run, this).detach();
            } catch (const std::system_error&) {
                return;  // no thread to be had: the sheet is painted again next time
            }
            started_ = true;
        }
        cancel_ = false;
        // A newer sheet for the same file makes an older one not yet written pointless.
        std::erase_if(jobs_, [&](const Job& j) { return j.file == job.file; });
        jobs_.push_back(std::move(job));
        wake_.notify_all();
    }

    void Stop() {
        std::unique_lock<std::mutex> lock(mutex_);
        jobs_.clear();
        cancel_ = true;
        idle_.wait_for(lock, kStopWait, [&] { return !busy_; });
    }

    bool Wait(double seconds) {
        std::unique_lock<std::mutex> lock(mutex_);
        return idle_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return !busy_ && jobs_.empty(); });
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return !jobs_.empty(); });
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            busy_ = true;
            lock.unlock();
            Write(job);
            job = Job{};  // the pixels go before the next wait
            lock.lock();
            busy_ = false;
            idle_.notify_all();
        }
    }

    void Write(const Job& job) {
        std::error_code ec;
        std::string why;
        fs::create_directories(job.folder, ec);
        if (ec) {
            why = "cannot make " + job.folder.string() + ": " + ec.message();
        } else if (WriteSheetFile(job.folder / job.file, job.key, job.sheet, cancel_, why)) {
            ++g_written;
            Prune(job.folder);
            return;
        }
        if (cancel_) return;
        // Once a process: a folder that cannot be written would say so on every skin switch.
        if (!told_.exchange(true)) engine::LogWarning("the drawn art is not kept for the next start: " + why);
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> jobs_;
    fs::path folder_;
    bool started_ = false;
    bool busy_ = false;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> told_{false};
};

Keeper& TheKeeper() {
    static Keeper* const keeper = new Keeper;  // never destroyed: see Keeper
    return *keeper;
}

bool SameRegions(const std::map<std::string, engine::AtlasRegion>& a, const std::map<std::string, engine::AtlasRegion>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        const engine::AtlasRegion& r = x.second;
        const engine::AtlasRegion& s = y.second;
        return x.first == y.first && r.x == s.x && r.y == s.y && r.w == s.w && r.h == s.h && r.pivotX == s.pivotX &&
               r.pivotY == s.pivotY && r.pixelsPerUnit == s.pixelsPerUnit;
    });
}

}  // namespace

void KeepSheetsIn(const std::string& folder) { TheKeeper().Folder(folder); }

std::string SheetFileName(int skinIndex, const ArtScale& scale) {
    char name[64];
    std::snprintf(name, sizeof name, "sheet-%d-%08x-%08x.tzsheet", skinIndex,
                  std::bit_cast<std::uint32_t>(scale.worldPixelsPerUnit), std::bit_cast<std::uint32_t>(scale.uiPixelsPerRef));
    return name;
}

std::uint64_t SheetKey(int skinIndex, const ArtScale& scale, const ArtSheetPlan& plan) {
    std::string what = "tazzle art " + std::to_string(kArtVersion) + "; skin " + std::to_string(skinIndex) + " " +
                       std::string(Skin(skinIndex).name) + "; " + art::NumberFontIdentity() + "; ";
    auto bits = [&what](float v) { what += std::to_string(std::bit_cast<std::uint32_t>(v)) + " "; };
    bits(scale.worldPixelsPerUnit);
    bits(scale.uiPixelsPerRef);
    what += std::to_string(plan.Width()) + "x" + std::to_string(plan.Height()) + ";";
    for (const auto& [name, r] : plan.Regions()) {
        what += " " + name + " " + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.w) + " " +
                std::to_string(r.h) + " ";
        bits(r.pixelsPerUnit);
    }
    return SheetHash(what.data(), what.size(), kSheetFileFormat);
}

engine::Atlas KeptOrPaintedSheet(int skinIndex, const ArtScale& scale) {
    const ArtSheetPlan plan(Skin(skinIndex), scale);
    const fs::path folder = TheKeeper().Folder();
    if (folder.empty()) {
        ++g_painted;
        return plan.Paint();
    }

    const std::uint64_t key = SheetKey(skinIndex, scale, plan);
    const std::string file = SheetFileName(skinIndex, scale);
    const SheetFileLimits limits{kAtlasMaxWidth, kAtlasMaxHeight, 4096};
    engine::Atlas kept;
    const SheetRead read = ReadSheetFile(folder / file, key, limits, kept);
    if (read.status == SheetReadStatus::Read && kept.width == plan.Width() && kept.height == plan.Height() &&
        SameRegions(kept.regions, plan.Regions())) {
        ++g_read;
        return kept;
    }
    if (read.status == SheetReadStatus::Damaged) {
        engine::LogWarning("the kept art " + (folder / file).string() + " is drawn again: " + read.why);
    }
    engine::Atlas painted = plan.Paint();
    ++g_painted;
    TheKeeper().Hand(Keeper::Job{folder, file, key, painted});
    return painted;
}

SheetCounts KeptSheetCounts() { return SheetCounts{g_read, g_painted, g_written}; }

void StopKeepingSheets() { TheKeeper().Stop(); }

bool WaitForKeptSheets(double seconds) { return TheKeeper().Wait(seconds); }

}  // namespace content
