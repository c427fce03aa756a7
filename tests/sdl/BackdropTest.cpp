// What the first, unchanged commands of a frame composite to is kept between frames, in
// tiles, and copied back under each repair. Through the real backend, frame after frame of
// short sequences of changes: whatever the backdrop kept, grew or threw away, the picture
// kept for the window must be exactly a full redraw of the frame just presented.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "SdlTestSupport.h"

using namespace sdltest;
using engine::Color;
using engine::DrawList;
using engine::DrawRect;
using engine::DrawSprite;
using engine::DrawText;
using engine::Image;

namespace {

// The sheet: a soft-edged disc, a panel with see-through stripes, and a small badge, each
// with colours that change from texel to texel.
engine::Atlas SheetPixels(int variant) {
    return MakeAtlas(96, 64, [variant](int x, int y) -> Rgba {
        if (x < 48) {
            const int dx = x - 24, dy = y - 24;
            const int d2 = dx * dx + dy * dy;
            const int a = d2 < 18 * 18 ? 255 : d2 < 23 * 23 ? 255 - (d2 - 324) / 2 : 0;
            return {(x * 5 + variant * 90) % 256, (y * 4) % 256, 160, std::max(a, 0) * (y < 48 ? 1 : 0)};
        }
        if (y < 32) return {(x * 11) % 256, 40 + variant * 100, (y * 7) % 256, (x / 3) % 2 == 0 ? 255 : 90};
        return {250, (x * y) % 256, variant * 120, (x + y) % 5 == 0 ? 0 : 255};
    });
}

enum class Art { Disc, Stripes, Badge };

DrawSprite Sprite(Art art, float cx, float cy, float w, float h, float angle = 0.0f, Color tint = Color()) {
    DrawSprite s;
    s.texture = 1;
    switch (art) {
        case Art::Disc: s.srcX = 0, s.srcY = 0, s.srcW = 48, s.srcH = 48; break;
        case Art::Stripes: s.srcX = 48, s.srcY = 0, s.srcW = 48, s.srcH = 32; break;
        case Art::Badge: s.srcX = 52, s.srcY = 36, s.srcW = 20, s.srcH = 20; break;
    }
    s.centerX = cx;
    s.centerY = cy;
    s.width = w;
    s.height = h;
    s.angleDeg = angle;
    s.tint = tint;
    return s;
}

DrawText Label(const std::string& text, float x, float y, float w, float h, float size, float scale = 1.0f) {
    DrawText t;
    t.text = text;
    t.x = x;
    t.y = y;
    t.width = w;
    t.height = h;
    t.sizePx = size;
    t.color = FromBytes(250, 240, 90);
    t.outlinePx = 2.0f;
    t.outlineColor = FromBytes(30, 20, 80);
    t.scale = scale;
    return t;
}

const Color kClear = FromBytes(20, 30, 60);

// A game at rest: a background, a board of sprites over tile edges, a turned piece and a
// score, enough commands for a prefix to be kept; the score last, so a ticking one is the
// only change.
DrawList Board(int score = 1234) {
    DrawList list;
    list.clearColor = kClear;
    list.commands.emplace_back(Rect(0.0f, 60.0f, static_cast<float>(kWidth), 360.0f, FromBytes(60, 90, 70)));
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 4; ++col) {
            list.commands.emplace_back(Sprite(row % 2 == 0 ? Art::Disc : Art::Stripes,
                                              40.0f + 62.0f * static_cast<float>(col),
                                              100.0f + 64.0f * static_cast<float>(row), 52.0f, 46.0f));
        }
    }
    list.commands.emplace_back(Sprite(Art::Stripes, 200.0f, 440.0f, 60.0f, 40.0f, 30.0f));
    list.commands.emplace_back(Label(std::to_string(score), 60.0f, 8.0f, 150.0f, 40.0f, 26.0f));
    return list;
}

// A popup over `under`: the dim, a card growing open (`scale` 1 when open) and its label.
DrawList WithPopup(DrawList list, float scale, float cx = 135.0f, float cy = 240.0f, float dim = 0.55f) {
    list.commands.emplace_back(
        Rect(0.0f, 0.0f, static_cast<float>(kWidth), static_cast<float>(kHeight), Color(0.0f, 0.0f, 0.0f, dim)));
    list.commands.emplace_back(Sprite(Art::Badge, cx, cy, 200.0f * scale, 230.0f * scale, 0.0f,
                                      Color(1.0f, 1.0f, 1.0f, std::min(1.0f, scale))));
    list.commands.emplace_back(Sprite(Art::Disc, cx, cy - 60.0f * scale, 70.0f * scale, 70.0f * scale));
    list.commands.emplace_back(
        Label("PAUSED", cx - 90.0f * scale, cy + 20.0f * scale, 180.0f * scale, 40.0f * scale, 28.0f, scale));
    return list;
}

DrawList Without(DrawList list, std::size_t from, std::size_t count) {
    list.commands.erase(list.commands.begin() + static_cast<std::ptrdiff_t>(from),
                        list.commands.begin() + static_cast<std::ptrdiff_t>(from + count));
    return list;
}

DrawList With(DrawList list, std::size_t at, const engine::DrawCommand& c) {
    list.commands.insert(list.commands.begin() + static_cast<std::ptrdiff_t>(at), c);
    return list;
}

DrawList Replaced(DrawList list, std::size_t at, const engine::DrawCommand& c) {
    list.commands[at] = c;
    return list;
}

// One frame of a sequence: the list presented, after the sheet is uploaded again with other
// pixels when `upload` is set.
struct Frame {
    DrawList list;
    int upload = -1;
};

std::vector<Frame> Frames(std::initializer_list<DrawList> lists) {
    std::vector<Frame> frames;
    for (const DrawList& l : lists) frames.push_back({l, -1});
    return frames;
}

std::vector<Frame> Repeated(const DrawList& list, int times) {
    return std::vector<Frame>(static_cast<std::size_t>(times), Frame{list, -1});
}

std::vector<Frame> Then(std::vector<Frame> a, const std::vector<Frame>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::size_t kBoardSize = Board().commands.size();
// A command in the middle of the board, over tile edges.
const std::size_t kMiddle = 9;

struct Sequence {
    const char* name;
    std::function<std::vector<Frame>()> frames;
};

const Sequence kSequences[] = {
    {"commandsAppended",
     [] {
         const DrawList b = Board();
         const DrawList one = With(b, kBoardSize, Sprite(Art::Disc, 70.0f, 130.0f, 80.0f, 80.0f));
         const DrawList two = With(one, kBoardSize + 1, Sprite(Art::Badge, 150.0f, 200.0f, 100.0f, 20.0f));
         const DrawList three =
             With(two, kBoardSize + 2, Rect(100.0f, 100.0f, 120.0f, 140.0f, Color(1.0f, 0.0f, 0.0f, 0.3f)));
         return Then(Repeated(b, 3), Frames({one, one, two, two, three, three, three}));
     }},
    {"commandsRemovedFromTheEnd",
     [] {
         DrawList full = WithPopup(Board(), 1.0f);
         std::vector<Frame> frames = Repeated(full, 3);
         for (std::size_t n = 1; n <= 4; ++n) {
             const DrawList shorter = Without(full, full.commands.size() - n, n);
             frames.push_back({shorter, -1});
             frames.push_back({shorter, -1});
         }
         return frames;
     }},
    {"aCommandChangedInTheMiddle",
     [] {
         const DrawList b = Board();
         std::vector<Frame> frames = Repeated(b, 3);
         // Moved, recoloured, and at last gone, each held for a frame or two.
         frames.push_back({Replaced(b, kMiddle, Sprite(Art::Disc, 90.0f, 180.0f, 52.0f, 46.0f)), -1});
         frames.push_back({Replaced(b, kMiddle, Sprite(Art::Disc, 96.0f, 190.0f, 52.0f, 46.0f)), -1});
         frames.push_back(frames.back());
         frames.push_back(
             {Replaced(b, kMiddle, Sprite(Art::Disc, 96.0f, 190.0f, 52.0f, 46.0f, 0.0f, FromBytes(255, 80, 80))), -1});
         frames.push_back({Without(b, kMiddle, 1), -1});
         frames.push_back({b, -1});
         return frames;
     }},
    {"aPopupComingAndGoing",
     [] {
         const DrawList b = Board();
         std::vector<Frame> frames = Repeated(b, 3);
         for (float s : {0.7f, 0.78f, 0.86f, 0.95f, 1.05f, 1.0f, 1.0f, 1.0f}) frames.push_back({WithPopup(b, s), -1});
         for (float s : {0.96f, 0.9f, 0.83f}) frames.push_back({WithPopup(b, s), -1});
         return Then(frames, Repeated(b, 2));
     }},
    {"twoVeilsStackedThenTheLowerOneRemoved",
     [] {
         const DrawList b = Board();
         const DrawList lower = WithPopup(b, 1.0f);
         const DrawList both = WithPopup(lower, 1.0f, 150.0f, 300.0f, 0.4f);
         std::vector<Frame> frames = Repeated(b, 2);
         frames.push_back({lower, -1});
         frames.push_back({lower, -1});
         // The upper popup opens over the lower one, which the backdrop then holds; at rest,
         // the backdrop grows to hold it everywhere.
         for (float s : {0.8f, 0.9f, 1.0f, 1.0f, 1.0f}) {
             frames.push_back({WithPopup(lower, s, 150.0f, 300.0f, 0.4f), -1});
         }
         // The popup underneath goes, dim and all, while the one over it stays.
         const DrawList upper = Without(both, kBoardSize, 4);
         frames.push_back({upper, -1});
         frames.push_back({upper, -1});
         frames.push_back({WithPopup(b, 0.95f, 150.0f, 300.0f, 0.4f), -1});
         // Both again, then the upper one goes at once: the backdrop holds more than it may.
         return Then(Then(frames, Repeated(both, 3)), Repeated(lower, 3));
     }},
    {"theUpperOfTwoPopupsClosingBeforeItHasOpened",
     [] {
         // No frame at rest: only the tiles under the upper card hold the lower popup when the
         // upper one goes, the rest hold less.
         const DrawList lower = WithPopup(Board(), 1.0f);
         std::vector<Frame> frames = Frames({Board(), Board(1), lower, WithPopup(Board(), 1.0f)});
         for (float s : {0.7f, 0.8f, 0.9f}) frames.push_back({WithPopup(lower, s, 150.0f, 300.0f, 0.4f), -1});
         frames.push_back({lower, -1});
         for (float s : {0.95f, 0.9f, 0.85f}) frames.push_back({WithPopup(Board(), s), -1});
         return frames;
     }},
    {"severalCommandsPastTheKeptPartChanged",
     [] {
         // Two pieces over a moving one: the backdrop holds the pieces. Then the first piece
         // moves and the second, far from it, goes.
         const DrawSprite first = Sprite(Art::Disc, 60.0f, 130.0f, 60.0f, 60.0f);
         const DrawSprite second = Sprite(Art::Stripes, 210.0f, 350.0f, 60.0f, 50.0f);
         auto moving = [](int t) {
             return Sprite(Art::Badge, 100.0f + 10.0f * static_cast<float>(t), 250.0f, 24.0f, 24.0f);
         };
         std::vector<Frame> frames;
         for (int t = 0; t < 4; ++t) {
             DrawList l = Board();
             l.commands.insert(l.commands.end(), {first, second, moving(t)});
             frames.push_back({l, -1});
         }
         for (int t = 4; t < 7; ++t) {
             DrawList l = Board();
             l.commands.insert(l.commands.end(), {Sprite(Art::Disc, 70.0f, 140.0f, 60.0f, 60.0f), moving(t)});
             frames.push_back({l, -1});
         }
         return frames;
     }},
    {"aCommandThatChangesEveryOtherFrame",
     [] {
         const DrawList b = Board();
         const DrawList on = Replaced(b, kMiddle, Sprite(Art::Badge, 110.0f, 165.0f, 40.0f, 40.0f));
         const DrawList popupOn = WithPopup(on, 0.9f);
         const DrawList popupOff = WithPopup(b, 0.9f);
         return Frames(
             {b, on, b, on, b, on, on, b, b, on, on, popupOff, popupOn, popupOff, popupOn, popupOn, popupOff});
     }},
    {"theClearColourChanging",
     [] {
         DrawList b = Board();
         DrawList other = b;
         other.clearColor = FromBytes(90, 20, 20);
         const DrawList moved = Replaced(other, kMiddle, Sprite(Art::Disc, 96.0f, 190.0f, 52.0f, 46.0f));
         return Frames({b, b, b, other, other, moved, moved, b, b, WithPopup(b, 0.9f), WithPopup(other, 0.9f),
                        WithPopup(other, 0.95f)});
     }},
    {"theSheetUploadedAgainUnderTheSameCommands",
     [] {
         const DrawList p = WithPopup(Board(), 0.9f);
         std::vector<Frame> frames = Repeated(p, 3);
         frames.push_back({p, 1});
         frames.push_back({p, -1});
         frames.push_back({WithPopup(Board(), 0.95f), -1});
         frames.push_back({WithPopup(Board(), 0.95f), 0});
         frames.push_back({WithPopup(Board(), 1.0f), -1});
         return frames;
     }},
    {"framesAtRestThenAChange",
     [] {
         const DrawList b = WithPopup(Board(), 1.0f);
         std::vector<Frame> frames = Repeated(b, 6);
         // Near the end, in the middle, and right at the start of the list.
         frames.push_back(
             {Replaced(b, b.commands.size() - 1, Label("PAUSED!", 45.0f, 260.0f, 180.0f, 40.0f, 28.0f)), -1});
         frames.push_back(frames.back());
         frames.push_back({Replaced(b, kMiddle, Sprite(Art::Disc, 96.0f, 190.0f, 52.0f, 46.0f)), -1});
         frames.push_back(frames.back());
         frames.push_back(
             {Replaced(b, 0, Rect(0.0f, 50.0f, static_cast<float>(kWidth), 360.0f, FromBytes(60, 90, 70))), -1});
         return Then(frames, Repeated(b, 4));
     }},
    {"aBackdropGrownWhileBusyAndAtRestThenRepairedOver",
     [] {
         // A ticking score keeps the board's prefix the same but the frame busy: the backdrop
         // grows a little each frame, then all of it at rest.
         std::vector<Frame> frames;
         for (int t = 0; t < 4; ++t) frames.push_back({Board(t), -1});
         frames = Then(frames, Repeated(Board(3), 3));
         // A big piece lands and stays: the backdrop grows past it, tiles already holding the
         // board grown by the piece alone, while a small one sweeps down across everything.
         const DrawList landed =
             With(Board(3), kBoardSize,
                  Sprite(Art::Disc, 135.0f, 240.0f, 180.0f, 180.0f, 0.0f, Color(1.0f, 1.0f, 1.0f, 0.8f)));
         auto sweep = [&](float x0, float dx) {
             for (int p = 0; p < 8; ++p) {
                 const float x = x0 + dx * static_cast<float>(p);
                 const float y = 20.0f + 60.0f * static_cast<float>(p);
                 frames.push_back({With(landed, kBoardSize + 1, Sprite(Art::Badge, x, y, 30.0f, 30.0f)), -1});
             }
         };
         sweep(40.0f, 25.0f);
         frames = Then(frames, Repeated(frames.back().list, 3));
         sweep(230.0f, -25.0f);
         return frames;
     }},
    {"aNewSpriteRepairedInTwoAreasSideBySide",
     [] {
         // A sprite drawn thirteen times its sheet size, upright, so not made before it has
         // stayed: on its second frame two small changes cross its top, one over only its
         // first rows, one beside it over many, and each area draws the sprite straight from
         // the sheet.
         DrawList b = Board();
         const DrawList shown = With(b, kBoardSize, Sprite(Art::Badge, 135.0f, 250.0f, 260.0f, 260.0f));
         DrawList crossed = shown;
         crossed.commands.emplace_back(Rect(20.0f, 110.0f, 50.0f, 14.0f, Color(1.0f, 1.0f, 1.0f, 0.3f)));
         crossed.commands.emplace_back(Rect(130.0f, 115.0f, 60.0f, 45.0f, Color(1.0f, 1.0f, 1.0f, 0.3f)));
         return Then(Repeated(b, 2), Frames({shown, crossed, crossed}));
     }},
};

void PrintTo(const Sequence& s, std::ostream* os) { *os << s.name; }

class BackdropSequence : public BackendTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(BackdropSequence, TheKeptPictureIsAFullRedrawAfterEveryFrame) {
    backend->UploadTexture(1, SheetPixels(0));
    const std::vector<Frame> frames = GetParam().frames();
    int failures = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].upload >= 0) backend->UploadTexture(1, SheetPixels(frames[i].upload));
        backend->Present(frames[i].list);
        Image kept, full;
        ASSERT_TRUE(backend->CaptureKeptFrame(kept)) << "frame " << i;
        ASSERT_TRUE(backend->Capture(full));
        ASSERT_EQ(kept.rgba.size(), full.rgba.size());
        int differ = 0;
        int firstX = -1, firstY = -1;
        for (std::size_t p = 0; p < kept.rgba.size(); p += 4) {
            const bool same = kept.rgba[p] == full.rgba[p] && kept.rgba[p + 1] == full.rgba[p + 1] &&
                              kept.rgba[p + 2] == full.rgba[p + 2];
            if (same) continue;
            if (differ++ == 0) {
                firstX = static_cast<int>(p / 4 % static_cast<std::size_t>(kWidth));
                firstY = static_cast<int>(p / 4 / static_cast<std::size_t>(kWidth));
            }
        }
        if (differ != 0 && failures++ < 3) {
            const Rgba k = PixelAt(kept, firstX, firstY), f = PixelAt(full, firstX, firstY);
            ADD_FAILURE() << "frame " << i << ": " << differ << " pixels differ, first at (" << firstX << ", " << firstY
                          << "): kept (" << k[0] << "," << k[1] << "," << k[2] << "), redrawn (" << f[0] << "," << f[1]
                          << "," << f[2] << ")";
        }
    }
    // Not every frame was drawn whole: there were repairs to get wrong.
    EXPECT_GT(backend->Stats().partialRedraws, 0u);
}

INSTANTIATE_TEST_SUITE_P(Sequences, BackdropSequence, ::testing::ValuesIn(kSequences),
                         [](const ::testing::TestParamInfo<Sequence>& s) { return std::string(s.param.name); });

}  // namespace
