// The drawn sheets kept between runs: a kept file gives back exactly what painting gives, and
// anything else under its name (cut short, changed, of other art, absurd, not a file) is
// refused before it is trusted, drawn again and replaced. A folder that cannot be written
// costs the painting and nothing else.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "content/Layout.h"
#include "content/art/ArtAtlas.h"
#include "content/art/SheetCache.h"
#include "content/art/SheetFile.h"
#include "content/art/SkinPalette.h"
#include "engine/Canvas.h"
#include "game/skins/SkinManager.h"
#include "support/GameFixture.h"

namespace {

namespace fs = std::filesystem;
using content::ArtScale;
using content::SheetReadStatus;

constexpr ArtScale kScale{30.0f, 0.17f};  // small, so that painting is quick
const content::SheetFileLimits kLimits{content::kAtlasMaxWidth, content::kAtlasMaxHeight, 4096};

// A file that can't be opened gives an empty string, the same result as an empty file, so callers
// can't tell the two apart from the return value.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The stream closes on return, so the bytes are in the file before the next read. Truncating
// matters when the new content is shorter, as an old tail would otherwise survive. Callers may
// pass a piece of ReadBytes on the same path, since that copy is complete before the file is
// opened here.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The sizes are compared first because memcmp then reads the same length from both buffers: a 100
// by 50 sheet compares 20000 bytes. An atlas without premultiplied pixels never counts as equal,
// not even to another one without them.
bool SamePixels(const engine::Atlas& a, const engine::Atlas& b) {
    return a.width == b.width && a.height == b.height && a.premultiplied != nullptr && b.premultiplied != nullptr &&
           std::memcmp(a.premultiplied->Data(), b.premultiplied->Data(),
                       static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height) * 4) == 0;
}

// Equal counts plus every name of a found in b means the two name sets are the same, so there is
// no need to look from b back to a. The scale is compared exactly, because a kept sheet has to
// return the same float, not a near one.
bool SameRegions(const engine::Atlas& a, const engine::Atlas& b) {
    if (a.regions.size() != b.regions.size()) return false;
    for (const auto& [name, r] : a.regions) {
        const engine::AtlasRegion* s = b.Find(name);
        if (s == nullptr || s->x != r.x || s->y != r.y || s->w != r.w || s->h != r.h || s->pixelsPerUnit != r.pixelsPerUnit) {
            return false;
        }
    }
    return true;
}

// One skin's sheet painted once for the whole suite, and the key and name it is kept under.
class SheetCacheTest : public ::testing::Test {
public:
    // GoogleTest runs this once before the first test of the suite, so painting is paid for once.
    // The order is fixed: the atlas and the key are both made from the plan. The tests share these
    // objects and must leave them unchanged; one that needs a different atlas bends a copy.
    static void SetUpTestSuite() {
        plan_ = new content::ArtSheetPlan(content::Skin(0), kScale);
        painted_ = new engine::Atlas(plan_->Paint());
        key_ = content::SheetKey(0, kScale, *plan_);
    }
    static void TearDownTestSuite() {
        delete painted_;
        delete plan_;
    }
    // The process id and the test's name give each test its own folder, so tests running in
    // parallel processes don't meet in it. Clearing it first removes what an earlier run with the
    // same id may have left.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tazzle-sheet-cache-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // Waiting comes first: a sheet still being written could otherwise land in the folder while it
    // is being removed, or after.
    void TearDown() override {
        ASSERT_TRUE(content::WaitForKeptSheets(10.0));
        content::KeepSheetsIn("");
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
        fs::remove_all(dir_);
    }

    // The path the cache itself uses for skin 0 at kScale once KeepSheetsIn points to dir_. That
    // lets a test damage a file here and then have KeptOrPaintedSheet come across it.
    fs::path File() const { return dir_ / content::SheetFileName(0, kScale); }
    // A good file, as a run before would have left it.
    void WriteGood() const {
        std::atomic<bool> cancel{false};
        std::string why;
        ASSERT_TRUE(content::WriteSheetFile(File(), key_, *painted_, cancel, why)) << why;
    }
    // Reads past the cache, straight from the file, and drops the atlas: callers want only the
    // status and the reason. The default key is looked up at each call, so it is the value
    // SetUpTestSuite stored and not the initial 0.
    content::SheetRead Read(std::uint64_t key = key_) const {
        engine::Atlas out;
        return content::ReadSheetFile(File(), key, kLimits, out);
    }
    // A sheet whose header field at `offset` (see SheetFile.h) is `value`, checksum untouched.
    void PatchHeader(std::size_t offset, std::uint32_t value) const {
        // Four bytes are replaced in place and the length stays the same, so a file must already
        // exist that reaches past offset + 4. At kKeyAt this changes only half of the key, which
        // runs from 24 up to the width at 32; that is enough to make it another key.
        std::string bytes = ReadBytes(File());
        std::memcpy(bytes.data() + offset, &value, sizeof value);
        WriteBytes(File(), bytes);
    }

    static content::ArtSheetPlan* plan_;
    static engine::Atlas* painted_;
    static std::uint64_t key_;
    fs::path dir_;
    bool mounted_ = false;
};

content::ArtSheetPlan* SheetCacheTest::plan_ = nullptr;
engine::Atlas* SheetCacheTest::painted_ = nullptr;
std::uint64_t SheetCacheTest::key_ = 0;

// Offsets of the fixed header's fields.
constexpr std::size_t kFormatAt = 8, kHeaderBytesAt = 16, kRegionCountAt = 20, kKeyAt = 24, kWidthAt = 32,
                      kHeightAt = 36, kPixelBytesAt = 40;

TEST_F(SheetCacheTest, AKeptSheetReadsBackAsThePaintedOne) {
    WriteGood();
    engine::Atlas back;
    const content::SheetRead read = content::ReadSheetFile(File(), key_, kLimits, back);
    ASSERT_EQ(read.status, SheetReadStatus::Read) << read.why;
    EXPECT_TRUE(SamePixels(back, *painted_));
    EXPECT_TRUE(SameRegions(back, *painted_));
    // The file carries only premultiplied pixels, so reading one must leave the straight buffer
    // unfilled.
    EXPECT_TRUE(back.rgba.empty());
}

// The sheet drawn for the CPU backend is the straight one premultiplied: the pixels on screen
// do not depend on which of the two the backend was given.
TEST_F(SheetCacheTest, ThePremultipliedSheetIsTheStraightOnePremultiplied) {
    const engine::Atlas straight = plan_->PaintStraight();
    ASSERT_EQ(straight.width, painted_->width);
    ASSERT_EQ(straight.height, painted_->height);
    // Mismatches are counted and checked once at the end, so a wrong formula gives one failure
    // with a number and not one for each pixel.
    int differing = 0;
    for (int y = 0; y < straight.height; ++y) {
        for (int x = 0; x < straight.width; ++x) {
            const std::uint32_t p = painted_->premultiplied->Data()[static_cast<std::size_t>(y) * straight.width + x];
            // The straight sheet is a byte array with four bytes per pixel in the order red,
            // green, blue, alpha, while the premultiplied one has one 32-bit word per pixel. Hence
            // the factor 4 here and none in the line above.
            const std::size_t i = (static_cast<std::size_t>(y) * straight.width + x) * 4;
            const std::uint32_t a = straight.rgba[i + 3];
            // Adding 127 before dividing rounds to the nearest value instead of down. With c = 201
            // and a = 128 the product is 25728, which would give 100 by plain division; with 127
            // added it gives 101. Full alpha returns c unchanged and zero alpha returns 0.
            auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
            // Alpha goes in the top byte, then red, green and blue. The comparison is exact, so
            // painting has to use this same rounding, not just come close to it.
            const std::uint32_t expected =
                (a << 24) | (mul(straight.rgba[i]) << 16) | (mul(straight.rgba[i + 1]) << 8) | mul(straight.rgba[i + 2]);
            if (p != expected) ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(SheetCacheTest, EveryKindOfDamageIsRefusedBeforeItIsTrusted) {
    struct Case {
        const char* what;
        std::function<void(SheetCacheTest&)> damage;
        SheetReadStatus expected;
    };
    // Each of these helpers returns a damage function to be run later from the table. The
    // arguments are captured by value because the helper's own parameters are gone by then.
    auto cut = [](std::size_t keep) {
        return [keep](SheetCacheTest& t) { WriteBytes(t.File(), ReadBytes(t.File()).substr(0, keep)); };
    };
    // The amount dropped must not exceed the file's size: the unsigned subtraction would wrap
    // round, and substr would then keep the whole file and damage nothing.
    auto cutFromEnd = [](std::size_t drop) {
        return [drop](SheetCacheTest& t) {
            const std::string bytes = ReadBytes(t.File());
            WriteBytes(t.File(), bytes.substr(0, bytes.size() - drop));
        };
    };
    // The position is worked out from the file's size when the damage is done, since the size
    // isn't known when the table is built. The checksum is the last 8 bytes, so n - 9 is the last
    // pixel byte and n - 1 the last checksum byte. XOR with a non-zero mask changes the byte
    // whatever it was.
    auto flip = [](std::function<std::size_t(std::size_t)> where) {
        return [where](SheetCacheTest& t) {
            std::string bytes = ReadBytes(t.File());
            bytes[where(bytes.size())] ^= 0x10;
            WriteBytes(t.File(), bytes);
        };
    };
    auto field = [](std::size_t at, std::uint32_t value) {
        return [at, value](SheetCacheTest& t) { t.PatchHeader(at, value); };
    };
    // Stale means a file made for another format or key, Damaged one that can't be right for any.
    // The patched fields leave the old checksum in place, so the two Stale rows also require the
    // reader to report a wrong format or key ahead of a checksum that no longer matches.
    const Case cases[] = {
        {"an empty file", cut(0), SheetReadStatus::Damaged},
        {"cut inside the header", cut(20), SheetReadStatus::Damaged},
        {"cut inside the region table", cut(200), SheetReadStatus::Damaged},
        {"cut inside the pixels", cutFromEnd(5000), SheetReadStatus::Damaged},
        {"without its checksum", cutFromEnd(8), SheetReadStatus::Damaged},
        {"a byte longer", [](SheetCacheTest& t) { WriteBytes(t.File(), ReadBytes(t.File()) + "x"); },
         SheetReadStatus::Damaged},
        {"a flipped byte in the region table", flip([](std::size_t) { return std::size_t{60}; }), SheetReadStatus::Damaged},
        {"a flipped byte in the pixels", flip([](std::size_t n) { return n / 2; }), SheetReadStatus::Damaged},
        {"a flipped byte in the last pixel", flip([](std::size_t n) { return n - 9; }), SheetReadStatus::Damaged},
        {"a flipped byte in the checksum", flip([](std::size_t n) { return n - 1; }), SheetReadStatus::Damaged},
        {"another magic", flip([](std::size_t) { return std::size_t{0}; }), SheetReadStatus::Damaged},
        {"another format", field(kFormatAt, content::kSheetFileFormat + 1), SheetReadStatus::Stale},
        {"another key", field(kKeyAt, 12345u), SheetReadStatus::Stale},
        {"an absurd width", field(kWidthAt, 1u << 30), SheetReadStatus::Damaged},
        {"no height", field(kHeightAt, 0u), SheetReadStatus::Damaged},
        {"an absurd height", field(kHeightAt, 0xFFFFFFFFu), SheetReadStatus::Damaged},
        {"an absurd region count", field(kRegionCountAt, 0xFFFFFFFFu), SheetReadStatus::Damaged},
        {"one region more than the table holds", [](SheetCacheTest& t) {
             // Only one more than the true number, so this count is not absurd in itself. It has
             // to be caught by comparing it with what the table really holds.
             t.PatchHeader(kRegionCountAt, static_cast<std::uint32_t>(t.painted_->regions.size() + 1));
         }, SheetReadStatus::Damaged},
        {"an absurd header size", field(kHeaderBytesAt, 0xFFFFFFC0u), SheetReadStatus::Damaged},
        {"a pixel count not its size", field(kPixelBytesAt, 64u), SheetReadStatus::Damaged},
        {"a folder in its place", [](SheetCacheTest& t) {
             // The folder is given something inside so that it isn't empty, which a plain remove
             // would not clear away.
             fs::remove(t.File());
             fs::create_directories(t.File() / "inside");
         }, SheetReadStatus::Damaged},
        {"a pipe in its place", [](SheetCacheTest& t) {
             // Opening a pipe for reading normally blocks until someone opens it for writing, and
             // nobody does here. The reader must find out that it isn't a regular file without
             // waiting; the time limit below checks that.
             fs::remove(t.File());
             ASSERT_EQ(::mkfifo(t.File().c_str(), 0644), 0);
         }, SheetReadStatus::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before may have left a folder or a pipe under this name, so it is cleared
        // before a good file is written. Each case then starts from the same undamaged sheet.
        fs::remove_all(File());
        WriteGood();
        c.damage(*this);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(Read().status, c.expected) << Read().why;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "nothing is waited on";
    }
    // No file at all is a status of its own, kept apart from Damaged.
    fs::remove_all(File());
    EXPECT_EQ(Read().status, SheetReadStatus::Missing);
}

// A file whose checksum is right but whose table is not: a region outside the sheet, or with
// no name, is refused by its bounds alone.
TEST_F(SheetCacheTest, ARegionOutsideTheSheetIsRefusedWhateverTheChecksumSays) {
    // WriteSheetFile computes the checksum over the bent table, so it matches and can't be the
    // reason for refusing. Moving x to width - 1 puts a region over the right edge only if it is
    // wider than one pixel, which the first region has to be.
    for (auto bend : std::initializer_list<std::function<void(engine::Atlas&)>>{
             [](engine::Atlas& a) { a.regions.begin()->second.x = a.width - 1; },
             [](engine::Atlas& a) { a.regions.begin()->second.y = -3; },
             [](engine::Atlas& a) { a.regions.begin()->second.pixelsPerUnit = 0.0f; },
             [](engine::Atlas& a) { a.regions[""] = engine::AtlasRegion{0, 0, 1, 1}; }}) {
        // A fresh copy each time, so that one bend doesn't carry over to the next and the suite's
        // shared atlas stays as painted.
        engine::Atlas bent = *painted_;
        bend(bent);
        std::atomic<bool> cancel{false};
        std::string why;
        ASSERT_TRUE(content::WriteSheetFile(File(), key_, bent, cancel, why)) << why;
        EXPECT_EQ(Read().status, SheetReadStatus::Damaged) << Read().why;
    }
}

TEST_F(SheetCacheTest, AKeptSheetIsReadInsteadOfPainted) {
    content::KeepSheetsIn(dir_.string());
    // The counters run on across the tests of a process, so only differences from this point mean
    // anything.
    const content::SheetCounts before = content::KeptSheetCounts();
    const engine::Atlas first = content::KeptOrPaintedSheet(0, kScale);
    // The file is written apart from the call that returns the sheet. Without this wait the second
    // request could come before the file is there and paint again.
    ASSERT_TRUE(content::WaitForKeptSheets(10.0));
    EXPECT_EQ(Read().status, SheetReadStatus::Read);
    const engine::Atlas second = content::KeptOrPaintedSheet(0, kScale);
    const content::SheetCounts after = content::KeptSheetCounts();
    EXPECT_EQ(after.painted - before.painted, 1);
    EXPECT_EQ(after.written - before.written, 1);
    // One read, for the second request. The direct Read above goes round the cache and must not
    // show up in its counts.
    EXPECT_EQ(after.read - before.read, 1);
    EXPECT_TRUE(SamePixels(first, *painted_));
    EXPECT_TRUE(SamePixels(second, *painted_));
    EXPECT_TRUE(SameRegions(second, *painted_));
    // Nothing but the sheet is left in the folder: no temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(SheetCacheTest, ADamagedOrStaleFileIsDrawnAgainAndReplaced) {
    content::KeepSheetsIn(dir_.string());
    const std::pair<const char*, std::function<void()>> damages[] = {
        {"cut short", [&] { WriteBytes(File(), ReadBytes(File()).substr(0, 1000)); }},
        {"a flipped pixel", [&] {
             std::string bytes = ReadBytes(File());
             bytes[bytes.size() / 2] ^= 1;
             WriteBytes(File(), bytes);
         }},
        {"drawn by other art", [&] { PatchHeader(kKeyAt, 7u); }},
        {"a folder in its place", [&] {
             fs::remove(File());
             fs::create_directories(File() / "inside");
         }},
    };
    // Each round writes a good file, spoils it and asks the cache once. One more painting shows
    // that the spoiled file was refused, and the direct read at the end that a good one took its
    // place. In the folder case the replacement must also get rid of a folder that isn't empty.
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        WriteGood();
        damage();
        const int painted = content::KeptSheetCounts().painted;
        const engine::Atlas sheet = content::KeptOrPaintedSheet(0, kScale);
        EXPECT_EQ(content::KeptSheetCounts().painted, painted + 1);
        EXPECT_TRUE(SamePixels(sheet, *painted_));
        ASSERT_TRUE(content::WaitForKeptSheets(10.0));
        EXPECT_EQ(Read().status, SheetReadStatus::Read) << Read().why;
    }
}

// A cache folder that cannot be made, one on a read-only disk, one on a full disk: the sheet
// is painted as without a cache, nothing is left behind, and it is said once at most.
TEST_F(SheetCacheTest, AFolderThatCannotBeWrittenCostsOnlyThePainting) {
    // A plain file used as a parent makes creating the folder below it fail for every user, root
    // included.
    WriteBytes(dir_ / "a-file", "not a folder");
    struct Case {
        const char* what;
        fs::path folder;
        // The flags also decide whether anything is mounted, so the full disk passes a harmless
        // non-zero one. Its 64k is too small only while the sheet is larger than that; 128 by 128
        // pixels at four bytes already come to 65536 bytes.
        unsigned long flags;  // a tmpfs mounted on the folder, when not 0
        const char* options;
    } cases[] = {
        {"under a file", dir_ / "a-file" / "cache", 0, nullptr},
        {"read-only", dir_ / "read-only", MS_RDONLY, "size=1m"},
        {"full", dir_ / "full", MS_NOSUID, "size=64k"},
    };
    ::testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.flags != 0) {
            fs::create_directories(c.folder);
            // Goes to stdout because stderr is being captured for the message count below. Without
            // root the two mounted cases are skipped and the test still checks the first.
            if (::geteuid() != 0 || ::mount("tmpfs", c.folder.c_str(), "tmpfs", c.flags, c.options) != 0) {
                std::fprintf(stdout, "skipped the %s disk: mounting needs root\n", c.what);
                continue;
            }
        }
        content::KeepSheetsIn(c.folder.string());
        const int written = content::KeptSheetCounts().written;
        // Twice for each folder, so that a second failure is also seen to give the right pixels
        // and no further message.
        for (int run = 0; run < 2; ++run) {
            const engine::Atlas sheet = content::KeptOrPaintedSheet(0, kScale);
            EXPECT_TRUE(SamePixels(sheet, *painted_));
            ASSERT_TRUE(content::WaitForKeptSheets(10.0));
        }
        EXPECT_EQ(content::KeptSheetCounts().written, written);
        std::error_code ec;
        // The error code overload doesn't throw for the path under a plain file, where there is no
        // folder to look into.
        if (fs::is_directory(c.folder, ec)) {
            EXPECT_EQ(std::distance(fs::directory_iterator(c.folder), fs::directory_iterator()), 0)
                << "no half-written file is left";
        }
        // A mount point can't be removed while something is mounted on it, so this has to come
        // before TearDown clears dir_.
        if (c.flags != 0) ::umount2(c.folder.c_str(), MNT_DETACH);
    }
    content::KeepSheetsIn("");
    const std::string err = ::testing::internal::GetCapturedStderr();
    int lines = 0;
    std::istringstream in(err);
    // Counts the lines that report a sheet not kept, over all folders and runs together. None at
    // all passes too.
    for (std::string line; std::getline(in, line);) lines += line.find("not kept") != std::string::npos ? 1 : 0;
    EXPECT_LE(lines, 1) << err;
}

// A skin switch in the game reads the other skin's sheet from the cache once it was drawn:
// day, night, day and night again paint each skin once.
TEST_F(SheetCacheTest, ASkinSwitchReadsTheKeptSheet) {
    content::KeepSheetsIn(dir_.string());
    testing_support::Device device;
    device.keepSheets = true;
    testing_support::GameRun run(device, 1, true, 360, 640);
    ASSERT_TRUE(content::WaitForKeptSheets(10.0));
    // Taken after the first skin's sheet is safely on disk, so the painting done at start-up isn't
    // part of the differences below.
    const content::SheetCounts booted = content::KeptSheetCounts();
    auto* skins = tazzle::SkinManager::Instance;
    ASSERT_NE(skins, nullptr);
    const int start = skins->selectedSkinIndex;
    // Three switches go to the other skin, back, and to the other again. The first paints, the
    // next two read, which gives the 1 and 2 below. An odd number also ends on a skin different
    // from the start.
    for (int i = 0; i < 3; ++i) {
        skins->ChangeSkin();
        run.Step(2);
        ASSERT_TRUE(content::WaitForKeptSheets(10.0));
    }
    const content::SheetCounts after = content::KeptSheetCounts();
    EXPECT_EQ(after.painted - booted.painted, 1) << "the other skin, once";
    EXPECT_EQ(after.read - booted.read, 2);
    EXPECT_NE(skins->selectedSkinIndex, start);
    // The sheet the game holds now is the other skin's, as painting it gives.
    const engine::Sprite* panel = run.engine().GetSprite("ui_panel");
    ASSERT_NE(panel, nullptr);
    const engine::Atlas& held = run.backend().textures.at(panel->texture);
    engine::Canvas reference;
    // The scale has to be the one the game worked out for its 360 by 640 window. If the size given
    // to GameRun changes, these numbers must change with it, or the reference sheet comes out
    // different from the held one.
    const ArtScale scale{content::WorldPixelsPerUnit(640), reference.ScaleFactor(360, 640)};
    EXPECT_TRUE(SamePixels(held, content::ArtSheetPlan(content::Skin(skins->selectedSkinIndex), scale).Paint()));
}

}  // namespace
