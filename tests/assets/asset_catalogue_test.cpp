// The committed pictures, sounds, tunes, icon and resource script checked
// against the game's resource catalogue. Everything is parsed from the raw
// bytes here; nothing of the game is linked.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "asset_files.h"
#include "assets/resource_names.h"

namespace {

using namespace assetfiles;

// Reads the committed asset files as raw bytes and holds them against two tables, one of pictures
// and one of sounds, and against the resource script. A picture with several frames is one tall
// strip, so the picture tests find frame f by adding f times the frame height to the row, and take
// the strip's top left pixel as its transparent key. Tests compare palette indices rather than
// colours, which works because one test makes every picture share the same colour table. The last
// test closes the circle: the script must list exactly the ids in the tables.
constexpr double kPi = 3.14159265358979323846;
// The two indices that may serve as a transparent key. The palette test fixes the colours behind
// them.
constexpr int kCyan = 254;
constexpr int kWhite = 255;
constexpr int kPink = 192, kBlue = 23, kOrange = 203, kGreen = 65;
// The order matters in the painter test, where a position in this array is also the position in
// its vote counts.
const int kPaintIndices[4] = {kPink, kBlue, kOrange, kGreen};

// How a picture is drawn: colour-keyed on cyan or white, or opaque.
enum class Draw { Keyed, Opaque };

// The resource script names each picture and its frames; the size of one frame and how
// the picture is drawn are fixed here, so a wrong number of frames cuts it wrongly.
struct Entry {
    BitmapResource res;
    // The size of one frame, not of the file: the heading arrows are 15 by 15 with 32 frames, so
    // their file is 480 rows high.
    int width, frameHeight;
    Draw draw;
    int id() const { return res.id; }
};

// A new picture needs a row here, a higher count in the first test below and a BITMAP line in the
// resource script; leaving one out makes a test fail.
const Entry kBitmaps[] = {
    {bitmaps::Palette, 6, 6, Draw::Opaque},
    {bitmaps::ScoreDigits, 14, 22, Draw::Keyed},
    {bitmaps::FontGlyphs, 11, 18, Draw::Keyed},
    {bitmaps::BlankCanvas, 640, 448, Draw::Opaque},
    {bitmaps::PinkBrush, 38, 40, Draw::Keyed},
    {bitmaps::PinkDot, 32, 32, Draw::Keyed},
    {bitmaps::GreenBrush, 38, 40, Draw::Keyed},
    {bitmaps::OrangeDot, 32, 32, Draw::Keyed},
    {bitmaps::GreenDot, 32, 32, Draw::Keyed},
    {bitmaps::BlueBrush, 38, 40, Draw::Keyed},
    {bitmaps::OrangeBrush, 38, 40, Draw::Keyed},
    {bitmaps::BlueDot, 32, 32, Draw::Keyed},
    {bitmaps::HeadingArrow, 15, 15, Draw::Keyed},
    {bitmaps::HeadingArrowBlink, 15, 15, Draw::Keyed},
    {bitmaps::PainterMask, 38, 40, Draw::Keyed},
    {bitmaps::PainterShadow, 32, 21, Draw::Keyed},
    {bitmaps::Bandage, 22, 22, Draw::Keyed},
    {bitmaps::PinkTumble, 38, 41, Draw::Keyed},
    {bitmaps::BlueTumble, 38, 41, Draw::Keyed},
    {bitmaps::OrangeTumble, 38, 41, Draw::Keyed},
    {bitmaps::GreenTumble, 38, 41, Draw::Keyed},
    {bitmaps::ClockSegment, 16, 16, Draw::Keyed},
    {bitmaps::MenuArrowRight, 17, 28, Draw::Keyed},
    {bitmaps::MenuArrowLeft, 17, 28, Draw::Keyed},
    {bitmaps::WordExit, 55, 29, Draw::Keyed},
    {bitmaps::WordStart, 82, 30, Draw::Keyed},
    {bitmaps::WordWinMatch, 185, 35, Draw::Keyed},
    {bitmaps::PlayerLabels, 140, 35, Draw::Keyed},
    {bitmaps::BigDigits, 22, 34, Draw::Keyed},
    {bitmaps::DriverWords, 172, 35, Draw::Keyed},
    {bitmaps::BrushIcons, 38, 41, Draw::Keyed},
    {bitmaps::BigNumbers, 50, 50, Draw::Keyed},
    {bitmaps::WordWinner, 278, 51, Draw::Keyed},
    {bitmaps::Trophy, 32, 38, Draw::Keyed},
    {bitmaps::WordPlayer, 231, 47, Draw::Keyed},
    {bitmaps::PercentSign, 31, 35, Draw::Keyed},
    {bitmaps::WordDrawGame, 422, 54, Draw::Keyed},
    {bitmaps::WordGo, 297, 195, Draw::Keyed},
    {bitmaps::CountdownNumbers, 114, 194, Draw::Keyed},
    {bitmaps::ItemMask, 44, 44, Draw::Keyed},
    {bitmaps::MagicItems, 44, 44, Draw::Keyed},
    {bitmaps::FrozenBrush, 38, 40, Draw::Keyed},
    {bitmaps::PinkSplash, 220, 220, Draw::Keyed},
    {bitmaps::BlueSplash, 220, 220, Draw::Keyed},
    {bitmaps::OrangeSplash, 220, 220, Draw::Keyed},
    {bitmaps::GreenSplash, 220, 220, Draw::Keyed},
    {bitmaps::ItemShadow, 40, 26, Draw::Keyed},
    {bitmaps::TallyPanel, 500, 332, Draw::Keyed},
    {bitmaps::PinkCharacter, 186, 445, Draw::Keyed},
    {bitmaps::BlueCharacter, 204, 462, Draw::Keyed},
    {bitmaps::OrangeCharacter, 212, 244, Draw::Keyed},
    {bitmaps::GreenCharacter, 212, 243, Draw::Keyed},
    {bitmaps::RingAnimation, 60, 60, Draw::Keyed},
    {bitmaps::DryBrush, 38, 40, Draw::Keyed},
    {bitmaps::PuffAnimation, 46, 46, Draw::Keyed},
    {bitmaps::SparkleAnimation, 20, 20, Draw::Keyed},
    {bitmaps::PinkSunburst, 640, 304, Draw::Opaque},
    {bitmaps::BlueSunburst, 640, 304, Draw::Opaque},
    {bitmaps::OrangeSunburst, 640, 304, Draw::Opaque},
    {bitmaps::GreenSunburst, 640, 304, Draw::Opaque},
    {bitmaps::PinkWinnerPose, 398, 297, Draw::Keyed},
    {bitmaps::BlueWinnerPose, 354, 298, Draw::Keyed},
    {bitmaps::OrangeWinnerPose, 260, 298, Draw::Keyed},
    {bitmaps::GreenWinnerPose, 260, 298, Draw::Keyed},
    {bitmaps::TitleLettering, 374, 174, Draw::Keyed},
    {bitmaps::PaperTexture, 640, 238, Draw::Opaque},
    {bitmaps::StatusBar, 640, 32, Draw::Opaque},
    {bitmaps::WordBack, 71, 29, Draw::Keyed},
    {bitmaps::TitleLetteringShadow, 374, 174, Draw::Keyed},
    {bitmaps::ModeLabels, 128, 18, Draw::Keyed},
    {bitmaps::SmallDigits, 12, 18, Draw::Keyed},
    {bitmaps::ItemClockSegment, 16, 16, Draw::Keyed},
    {bitmaps::SteeringKeys, 63, 33, Draw::Keyed},
    {bitmaps::Portraits, 120, 120, Draw::Opaque},
    {bitmaps::RedCross, 100, 100, Draw::Keyed},
    {bitmaps::SteeringKeysRed, 63, 33, Draw::Keyed},
    {bitmaps::ResultTitles, 259, 16, Draw::Keyed},
    {bitmaps::VersusMark, 60, 60, Draw::Keyed},
    {bitmaps::TinyDigits, 11, 17, Draw::Keyed},
    {bitmaps::TinyPercentSign, 16, 17, Draw::Keyed},
    {bitmaps::TeamBracket, 19, 48, Draw::Keyed},
    {bitmaps::WordGotMagicItem, 471, 52, Draw::Keyed},
    {bitmaps::Ampersand, 50, 46, Draw::Keyed},
    {bitmaps::CreditLine, 189, 17, Draw::Keyed},
    {bitmaps::MakerLogo, 134, 149, Draw::Opaque},
    {bitmaps::WordBattleMode, 166, 29, Draw::Keyed},
    {bitmaps::WordRankingMode, 191, 29, Draw::Keyed},
    {bitmaps::BattleTypeWords, 110, 35, Draw::Keyed},
    {bitmaps::WordBattleType, 193, 35, Draw::Keyed},
    {bitmaps::HugeDecimalPoint, 23, 84, Draw::Keyed},
    {bitmaps::HugeDigits, 52, 84, Draw::Keyed},
    {bitmaps::LargePercentSign, 60, 74, Draw::Keyed},
    {bitmaps::NameFrameMiddle, 11, 75, Draw::Opaque},
    {bitmaps::NameFieldMiddle, 11, 25, Draw::Opaque},
    {bitmaps::NameFieldRight, 6, 25, Draw::Opaque},
    {bitmaps::NameCursor, 11, 18, Draw::Keyed},
    {bitmaps::NameFrameLeft, 20, 75, Draw::Opaque},
    {bitmaps::NameFieldLeft, 6, 25, Draw::Opaque},
    {bitmaps::NameFrameRight, 20, 75, Draw::Opaque},
    {bitmaps::RankingRowPlate, 180, 25, Draw::Opaque},
    {bitmaps::RankDigits, 24, 25, Draw::Keyed},
    {bitmaps::WordRanking, 284, 46, Draw::Keyed},
    {bitmaps::PinkBigDot, 44, 44, Draw::Keyed},
    {bitmaps::BlueBigDot, 44, 44, Draw::Keyed},
    {bitmaps::OrangeBigDot, 44, 44, Draw::Keyed},
    {bitmaps::GreenBigDot, 44, 44, Draw::Keyed},
    {bitmaps::RippleAnimation, 36, 36, Draw::Keyed},
    // Added to the game's own: the setup screen's pad mark.
    {bitmaps::PadMark, 34, 24, Draw::Keyed},
};

TEST(AssetBitmaps, CatalogueHasEveryIdOnce) {
    std::set<int> ids;
    // insert reports false for an id already in the set, so a doubled row is named here; a
    // forgotten row shows only in the count below.
    for (const auto& e : kBitmaps) EXPECT_TRUE(ids.insert(e.id()).second) << e.id();
    EXPECT_EQ(ids.size(), 108u);
}

TEST(AssetBitmaps, EveryBitmapHasItsSizeFormatAndThePalette) {
    // The palette picture's table is the yardstick for all the others, so nothing can be judged if
    // it does not load.
    const Bitmap& pal = bitmap(bitmaps::Palette.id);
    ASSERT_TRUE(pal.ok) << pal.error;
    for (const auto& e : kBitmaps) {
        SCOPED_TRACE("bitmap " + std::to_string(e.id()));
        const Bitmap& b = bitmap(e.id());
        ASSERT_TRUE(b.ok) << b.error;
        EXPECT_EQ(b.width, e.width);
        EXPECT_EQ(b.height, e.res.frames * e.frameHeight)
            << e.res.frames << " frames of " << e.frameHeight << " rows";
        // With a different table the same index would mean another colour, and the key and paint
        // checks below, which look at indices alone, would prove nothing.
        EXPECT_TRUE(b.table == pal.table) << "colour table differs from bitmap 102's";
    }
}

TEST(AssetBitmaps, PaletteHoldsTheFixedColours) {
    const Bitmap& pal = bitmap(bitmaps::Palette.id);
    ASSERT_TRUE(pal.ok) << pal.error;
    struct Fixed {
        int index;
        std::array<uint8_t, 3> rgb;
    };
    const Fixed fixed[] = {{0, {0, 0, 0}},          {255, {255, 255, 255}},
                           {254, {0, 255, 255}},    {kPink, {255, 95, 170}},
                           {kBlue, {42, 159, 255}}, {kOrange, {255, 191, 85}},
                           {kGreen, {85, 223, 85}}};
    // Pins index to colour for black, white, cyan and the four paints, so the constants at the top
    // can stand for colours in the other tests.
    for (const auto& f : fixed) EXPECT_EQ(pal.table[f.index], f.rgb) << "index " << f.index;
    // A paint colour must have exactly one index, or coverage would be split.
    for (int p : kPaintIndices)
        for (int i = 0; i < 256; ++i)
            if (i != p) {
                EXPECT_NE(pal.table[i], pal.table[p]) << "index " << i << " repeats paint " << p;
            }
}

TEST(AssetBitmaps, KeyedPicturesHaveCyanOrWhiteInTheirCorner) {
    for (const auto& e : kBitmaps) {
        if (e.draw != Draw::Keyed) continue;
        const Bitmap& b = bitmap(e.id());
        ASSERT_TRUE(b.ok) << e.id() << ": " << b.error;
        // The key is read from the picture, not from the table, so a picture may use either
        // colour; it is the corner of frame 0 and holds for the whole strip.
        int key = b.at(0, 0);
        EXPECT_TRUE(key == kCyan || key == kWhite) << "bitmap " << e.id() << " has key " << key;
        // and the picture is more than its background
        size_t opaque = 0;
        // Counted over the whole strip, all frames together.
        for (uint8_t p : b.pixels) opaque += p != key;
        EXPECT_GT(opaque, 0u) << "bitmap " << e.id() << " is empty";
    }
}

// Paint pictures: painter index, then the ids of its dot, big dot and splash.
struct Paint {
    // The palette index of the paint itself, one of the four in kPaintIndices.
    int index;
    int dot, bigDot, splash;
};
const Paint kPaints[] = {
    {kPink, bitmaps::PinkDot.id, bitmaps::PinkBigDot.id, bitmaps::PinkSplash.id},
    {kBlue, bitmaps::BlueDot.id, bitmaps::BlueBigDot.id, bitmaps::BlueSplash.id},
    {kOrange, bitmaps::OrangeDot.id, bitmaps::OrangeBigDot.id, bitmaps::OrangeSplash.id},
    {kGreen, bitmaps::GreenDot.id, bitmaps::GreenBigDot.id, bitmaps::GreenSplash.id}};

TEST(AssetBitmaps, PaintPicturesHoldOnlyTheirPaintAndTheWhiteKey) {
    for (const auto& p : kPaints) {
        for (int id : {p.dot, p.bigDot, p.splash}) {
            SCOPED_TRACE("bitmap " + std::to_string(id));
            const Bitmap& b = bitmap(id);
            ASSERT_TRUE(b.ok) << b.error;
            EXPECT_EQ(b.at(0, 0), kWhite);
            // The corner must be key and the centre paint, which together rule out a picture with
            // the two swapped.
            EXPECT_EQ(b.at(b.width / 2, b.height / 2), p.index);
            size_t painted = 0;
            for (uint8_t px : b.pixels) {
                // A single pixel of any third index fails, so softened edges with blended colours
                // are not allowed in these pictures.
                ASSERT_TRUE(px == p.index || px == kWhite) << "stray index " << int(px);
                painted += px == p.index;
            }
            // a disc, not a speck: at least a third of the square
            EXPECT_GT(painted * 3, b.pixels.size()) << "too little paint";
        }
    }
}

TEST(AssetBitmaps, CanvasIsPaperWithoutPaintAndADashedBorder) {
    const Bitmap& b = bitmap(bitmaps::BlankCanvas.id);
    ASSERT_TRUE(b.ok) << b.error;
    for (uint8_t px : b.pixels)
        for (int p : kPaintIndices) ASSERT_NE(int(px), p) << "the blank canvas holds paint";
    // Dashes: the outermost row and column change colour again and again.
    auto changes = [](const std::vector<int>& line) {
        // Counts neighbouring pixels that differ. A dash within the line gives two changes, one at
        // each end, so the 20 asked for below is about ten dashes a side.
        int n = 0;
        for (size_t i = 1; i < line.size(); ++i) n += line[i] != line[i - 1];
        return n;
    };
    // The four sides are gathered into plain lists so that rows and columns can go through the
    // same counter; each corner pixel belongs to two of them.
    std::vector<int> top, bottom, left, right;
    for (int x = 0; x < b.width; ++x)
        top.push_back(b.at(x, 0)), bottom.push_back(b.at(x, b.height - 1));
    for (int y = 0; y < b.height; ++y)
        left.push_back(b.at(0, y)), right.push_back(b.at(b.width - 1, y));
    for (const auto* line : {&top, &bottom, &left, &right}) EXPECT_GE(changes(*line), 20);
}

TEST(AssetBitmaps, CollisionMasksAreExactBlocks) {
    struct Mask {
        // The corners are inclusive. The painter's block from 4,16 to 33,37 is therefore 30 by 22
        // pixels, and the item's from 3,19 to 40,41 is 38 by 23.
        int id, x0, y0, x1, y1;
    };
    for (const Mask& m : {Mask{bitmaps::PainterMask.id, 4, 16, 33, 37},
                          Mask{bitmaps::ItemMask.id, 3, 19, 40, 41}}) {
        const Bitmap& b = bitmap(m.id);
        ASSERT_TRUE(b.ok) << b.error;
        int key = b.at(0, 0);
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) {
                bool inside = x >= m.x0 && x <= m.x1 && y >= m.y0 && y <= m.y1;
                // Checks both directions at once: a hole inside the block and a stray pixel
                // outside it each break the equality.
                ASSERT_EQ(b.at(x, y) != key, inside) << "mask " << m.id << " at " << x << "," << y;
            }
    }
}

// The painter pictures: the body fills the collision block and its colour is
// nearest to its own paint of the four.
TEST(AssetBitmaps, PainterBodiesFillTheMaskAndWearTheirColour) {
    struct Body {
        int id, paint;
    };
    const Body bodies[] = {{bitmaps::PinkBrush.id, kPink},
                           {bitmaps::BlueBrush.id, kBlue},
                           {bitmaps::OrangeBrush.id, kOrange},
                           {bitmaps::GreenBrush.id, kGreen}};
    const Bitmap& pal = bitmap(bitmaps::Palette.id);
    ASSERT_TRUE(pal.ok);
    // Squared distance between two palette colours, summed over red, green and blue. The bytes
    // widen to int before the subtraction, so a negative difference is no trouble. Pink to blue is
    // 213, 64 and 85 apart, which gives 45369 + 4096 + 7225 = 56690.
    auto dist = [&](int a, int b) {
        int d = 0;
        for (int c = 0; c < 3; ++c)
            d += (pal.table[a][c] - pal.table[b][c]) * (pal.table[a][c] - pal.table[b][c]);
        return d;
    };
    for (const auto& body : bodies) {
        const Bitmap& b = bitmap(body.id);
        ASSERT_TRUE(b.ok) << b.error;
        int key = b.at(0, 0);
        // Each painter frame is 40 rows high, hence the f * 40 in the row numbers below.
        for (int f = 0; f < 4; ++f) {
            SCOPED_TRACE("bitmap " + std::to_string(body.id) + " frame " + std::to_string(f));
            int inBlock = 0, votes[4] = {0, 0, 0, 0};
            // The same block that the collision mask test demands of PainterMask; if that block
            // moves, these bounds must move with it.
            for (int y = 16; y <= 37; ++y)
                for (int x = 4; x <= 33; ++x) {
                    int px = b.at(x, f * 40 + y);
                    if (px == key) continue;
                    ++inBlock;
                    // Each opaque pixel votes for the paint nearest to its colour, so shading and
                    // outlines may vary as long as the body as a whole leans to its own paint. The
                    // comparison is strict, so a tie goes to the earlier paint in kPaintIndices.
                    int best = 0;
                    for (int k = 1; k < 4; ++k)
                        if (dist(px, kPaintIndices[k]) < dist(px, kPaintIndices[best])) best = k;
                    ++votes[best];
                }
            // The block holds 660 pixels, so at least 331 of them must be opaque.
            EXPECT_GT(inBlock, 30 * 22 / 2)
                << "the brush head leaves the collision block half empty";
            // The paint with the most votes wins; it need not have more than half of them.
            int winner = 0;
            for (int k = 1; k < 4; ++k)
                if (votes[k] > votes[winner]) winner = k;
            EXPECT_EQ(kPaintIndices[winner], body.paint);
            // the bristle tip, where paint is stamped, is part of the brush
            EXPECT_NE(b.at(19, f * 40 + 34), key);
        }
    }
}

// Opaque pixels of one 15 x 15 arrow frame.
using ArrowMask = std::array<std::array<bool, 15>, 15>;

// Cuts frame k out of the strip, starting at row k * 15, so frame 31 starts at row 465. The key
// comes from the corner of the whole strip, not of the frame. The result is indexed by row first,
// then column.
ArrowMask arrowFrame(const Bitmap& b, int k) {
    ArrowMask m{};
    int key = b.at(0, 0);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) m[y][x] = b.at(x, k * 15 + y) != key;
    return m;
}

// The mask turned counter-clockwise on screen by the angle, about its centre pixel.
ArrowMask turned(const ArrowMask& m, double degrees) {
    // Works backwards: for each pixel of the result it turns the position back by the angle and
    // looks up where it came from, so rounding leaves no holes. At 90 degrees the result's top
    // middle pixel, 7,0, has dx 0 and dy 7, which leads to the source pixel 14,7: a tip that
    // pointed right now points up.
    ArrowMask out{};
    double a = degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) {
            double dx = x - 7, dy = 7 - y;  // y up
            double sx = c * dx + s * dy, sy = -s * dx + c * dy;
            int ix = int(std::lround(sx + 7)), iy = int(std::lround(7 - sy));
            // A turned corner can fall outside the 15 by 15 grid. The bounds are tested before the
            // lookup, and such a pixel counts as empty.
            out[y][x] = ix >= 0 && ix < 15 && iy >= 0 && iy < 15 && m[iy][ix];
        }
    return out;
}

// Pixels opaque in both masks divided by pixels opaque in at least one: 1 for equal shapes, 0 for
// shapes that never touch. With 30 shared out of 40 covered the score is 0.75.
double overlap(const ArrowMask& a, const ArrowMask& b) {
    int both = 0, either = 0;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) both += a[y][x] && b[y][x], either += a[y][x] || b[y][x];
    // Two empty masks would divide by zero, so they score 0.
    return either ? double(both) / either : 0.0;
}

TEST(AssetBitmaps, HeadingArrowsTurnCounterClockwiseFromRight) {
    for (int id : {bitmaps::HeadingArrow.id, bitmaps::HeadingArrowBlink.id}) {
        const Bitmap& b = bitmap(id);
        ASSERT_TRUE(b.ok) << b.error;
        // Every other frame is compared with turned copies of this one, so its own direction has
        // to be proved first; otherwise a strip that starts in the wrong direction would still
        // match itself.
        ArrowMask first = arrowFrame(b, 0);
        // Frame 0 points right: its rightmost column is a narrow tip on the middle row,
        // its leftmost column the wider tail.
        int right = 14, left = 0;
        // Opaque pixels in one column of frame 0. The two loops after it walk inwards from the
        // edges to the first column that is not blank, and their bounds stop them even on an empty
        // frame.
        auto columnCount = [&](int x) {
            int n = 0;
            for (int y = 0; y < 15; ++y) n += first[y][x];
            return n;
        };
        while (right > 0 && !columnCount(right)) --right;
        while (left < 14 && !columnCount(left)) ++left;
        EXPECT_LE(columnCount(right), 3) << "arrow " << id;
        EXPECT_TRUE(first[7][right]) << "arrow " << id << ": the tip is not on the middle row";
        EXPECT_GT(columnCount(left), columnCount(right)) << "arrow " << id;
        // Frame k looks most like frame 0 turned by k steps of 11.25 degrees.
        for (int k = 0; k < 32; ++k) {
            // Each frame is tried against all 32 directions and must fit its own best, which
            // catches a strip in the wrong order or turning clockwise.
            ArrowMask frame = arrowFrame(b, k);
            int best = 0;
            // Below any possible score, so direction 0 is always taken as the first candidate.
            double bestScore = -1;
            for (int j = 0; j < 32; ++j) {
                double score = overlap(frame, turned(first, j * 11.25));
                if (score > bestScore) bestScore = score, best = j;
            }
            // The difference is taken around the circle: frame 0 matching step 31 is off by 31,
            // and 32 - 31 makes that 1. One step is allowed because it moves the tip, 7 pixels
            // from the centre, by only about 1.4 pixels.
            int off = std::abs(best - k);
            EXPECT_LE(std::min(off, 32 - off), 1)
                << "arrow " << id << " frame " << k << " matches step " << best;
        }
    }
    // the two strips are coloured differently
    EXPECT_NE(bitmap(bitmaps::HeadingArrow.id).pixels,
              bitmap(bitmaps::HeadingArrowBlink.id).pixels);
}

TEST(AssetBitmaps, GlyphsFillTheirFramesHeight) {
    struct Strip {
        BitmapResource res;
        // Frames from this number on are the short marks, which are held to a greatest height
        // instead of a least one. A strip whose frames are all digits has none.
        int tallFrames;  // the first tallFrames glyphs are letters or digits
    };
    for (const Strip& s : {Strip{bitmaps::FontGlyphs, 36}, Strip{bitmaps::ScoreDigits, 10},
                           Strip{bitmaps::BigDigits, 10}, Strip{bitmaps::SmallDigits, 10},
                           Strip{bitmaps::TinyDigits, 10}, Strip{bitmaps::HugeDigits, 10},
                           Strip{bitmaps::RankDigits, 10}}) {
        const int id = s.res.id, frames = s.res.frames;
        const Bitmap& b = bitmap(id);
        ASSERT_TRUE(b.ok) << b.error;
        // The frame height follows from the file and the catalogue's frame count, so a wrong count
        // would shift every cut below.
        int key = b.at(0, 0), fh = b.height / frames;
        for (int f = 0; f < frames; ++f) {
            // Starts with the range inside out, so that any opaque pixel sets both ends and an
            // empty frame is left with bottom at -1.
            int top = fh, bottom = -1;
            for (int y = 0; y < fh; ++y)
                for (int x = 0; x < b.width; ++x)
                    if (b.at(x, f * fh + y) != key)
                        top = std::min(top, y), bottom = std::max(bottom, y);
            ASSERT_GE(bottom, 0) << "strip " << id << " frame " << f << " is empty";
            // The limit is in whole rows: for the 18-row font, 18 * 8 / 10 gives 14, so a letter
            // or digit must span at least 14 rows and a short mark fewer than 9.
            if (f < s.tallFrames)
                EXPECT_GE(bottom - top + 1, fh * 8 / 10) << "strip " << id << " frame " << f;
            else
                EXPECT_LT(bottom - top + 1, fh / 2)
                    << "strip " << id << " frame " << f << " (minus or point)";
        }
    }
}

// Frame f of a strip as its own rows.
std::vector<uint8_t> frameOf(const Bitmap& b, int frames, int f) {
    // Relies on the pixels lying row after row without padding. In a 15 by 15 strip a frame is 225
    // pixels, so frame 2 starts at pixel 450.
    size_t fh = size_t(b.height / frames);
    auto first = b.pixels.begin() + f * fh * b.width;
    return std::vector<uint8_t>(first, first + fh * b.width);
}

// Each frame is compared only with the one after it, so a picture may come back later in the
// strip. A strip of a single frame would be compared with itself and fail, so only real animations
// belong in this list.
TEST(AssetBitmaps, AnimationsChangeFromFrameToFrame) {
    for (const BitmapResource& s :
         {bitmaps::PinkBrush, bitmaps::GreenBrush, bitmaps::BlueBrush, bitmaps::OrangeBrush,
          bitmaps::DryBrush, bitmaps::RingAnimation, bitmaps::PuffAnimation,
          bitmaps::SparkleAnimation, bitmaps::RippleAnimation, bitmaps::PinkSunburst,
          bitmaps::BlueSunburst, bitmaps::OrangeSunburst, bitmaps::GreenSunburst,
          bitmaps::HeadingArrow, bitmaps::HeadingArrowBlink}) {
        const Bitmap& b = bitmap(s.id);
        ASSERT_TRUE(b.ok) << b.error;
        for (int f = 0; f < s.frames; ++f) {
            int next = (f + 1) % s.frames;  // the loop back to the first frame counts too
            EXPECT_NE(frameOf(b, s.frames, f), frameOf(b, s.frames, next))
                << "bitmap " << s.id << " frames " << f << " and " << next << " are the same";
        }
    }
}

TEST(AssetBitmaps, RingsWidenAsTheyPlay) {
    for (int id : {bitmaps::RingAnimation.id, bitmaps::RippleAnimation.id}) {
        const Bitmap& b = bitmap(id);
        ASSERT_TRUE(b.ok) << b.error;
        // These frames are square, so the frame count follows from the strip's own shape and the
        // width serves as the frame height below.
        int key = b.at(0, 0), frames = b.height / b.width, previous = 0;
        for (int f = 0; f < frames; ++f) {
            // Leftmost and rightmost opaque column of the frame. They start crossed, so a frame
            // without opaque pixels leaves hi below lo.
            int lo = b.width, hi = -1;
            for (int y = 0; y < b.width; ++y)
                for (int x = 0; x < b.width; ++x)
                    if (b.at(x, f * b.width + y) != key) lo = std::min(lo, x), hi = std::max(hi, x);
            ASSERT_GE(hi, lo) << "bitmap " << id << " frame " << f << " is empty";
            // Equal widths pass, so a ring may rest for a frame but must not shrink. The first
            // frame has only 0 to beat.
            EXPECT_GE(hi - lo, previous) << "bitmap " << id << " frame " << f;
            previous = hi - lo;
        }
    }
}

TEST(AssetBitmaps, PaperTextureJoinsTopToBottom) {
    const Bitmap& b = bitmap(bitmaps::PaperTexture.id);
    ASSERT_TRUE(b.ok) << b.error;
    const Bitmap& pal = bitmap(bitmaps::Palette.id);
    // The step from the last row to the first is no bigger than a typical step between rows.
    auto rowStep = [&](int ya, int yb) {
        double s = 0;
        for (int x = 0; x < b.width; ++x)
            for (int c = 0; c < 3; ++c)
                s += std::abs(pal.table[b.at(x, ya)][c] - pal.table[b.at(x, yb)][c]);
        return s / b.width;
    };
    // Ends up as the largest step between any two neighbouring rows, so the join may be as rough
    // as the roughest place inside the picture, but no rougher.
    double typical = 0;
    for (int y = 0; y + 1 < b.height; ++y) typical = std::max(typical, rowStep(y, y + 1));
    EXPECT_LE(rowStep(b.height - 1, 0), typical);
}

// ------------------------------------------------------------------ sounds

struct Sound {
    int id;
    // Length of the sample data alone, without the header. A sample is one byte, so dividing by
    // the rate gives the seconds: 57946 at 22050 lasts about 2.6.
    uint32_t bytes;
    uint32_t rate;
};
// The fanfare of the results runs at 22255 samples a second, the others at 22050, which is why
// each row carries its own rate.
const Sound kSounds[] = {
    {sounds::ItemAppears, 57946, 22050},
    {sounds::CountdownGo, 12056, 22050},
    {sounds::Confirm, 4212, 22050},
    {sounds::ResultsFanfare, 245413, 22255},
    {sounds::Bump, 10542, 22050},
    {sounds::PanelSlides, 55682, 22050},
    {sounds::CursorTick, 1399, 22050},
    {sounds::CountdownOne, 10820, 22050},
    {sounds::CountdownThree, 10841, 22050},
    {sounds::CountdownTwo, 11230, 22050},
    {sounds::TrophyFanfare, 40144, 22050},
    {sounds::Spray, 12229, 22050},
    {sounds::VoiceGreenWins, 21446, 22050},
    {sounds::VoiceBlueWins, 22357, 22050},
    {sounds::VoiceOrangeWins, 23678, 22050},
    {sounds::VoicePinkWins, 19880, 22050},
    {sounds::ResultsHit, 12285, 22050},
    {sounds::CoverageReveal, 5568, 22050},
    {sounds::ItemPickedUp, 14944, 22050},
    {sounds::VoicePinkBlueSideWins, 33037, 22050},
    {sounds::VoiceOrangeGreenSideWins, 36678, 22050},
    {sounds::LogoJingle, 155562, 22050},
};

TEST(AssetSounds, EverySoundIsEightBitMonoPcmOfItsExactLength) {
    for (const auto& s : kSounds) {
        SCOPED_TRACE("sound " + std::to_string(s.id));
        auto d = readFile(kAssets + "/sounds/" + std::to_string(s.id) + ".wav");
        // The checks below read at fixed offsets of a 44-byte header, so a shorter file must stop
        // the test here.
        ASSERT_GE(d.size(), 44u);
        ASSERT_EQ(std::string(d.begin(), d.begin() + 4), "RIFF");
        ASSERT_EQ(std::string(d.begin() + 8, d.begin() + 12), "WAVE");
        // The size in the RIFF header leaves out the first 8 bytes, the tag and the size field
        // itself.
        EXPECT_EQ(le32(d, 4) + 8, d.size());
        ASSERT_EQ(std::string(d.begin() + 12, d.begin() + 16), "fmt ");
        // Only the plain 16-byte format chunk is accepted; a longer one would push the data chunk
        // away from offset 36, where it is looked for.
        ASSERT_EQ(le32(d, 16), 16u);
        EXPECT_EQ(le16(d, 20), 1);  // PCM
        EXPECT_EQ(le16(d, 22), 1);  // mono
        EXPECT_EQ(le32(d, 24), s.rate);
        // With one channel of one byte, bytes per second equal samples per second.
        EXPECT_EQ(le32(d, 28), s.rate);  // bytes per second
        EXPECT_EQ(le16(d, 32), 1);       // block align
        EXPECT_EQ(le16(d, 34), 8);
        ASSERT_EQ(std::string(d.begin() + 36, d.begin() + 40), "data");
        ASSERT_EQ(le32(d, 40), s.bytes);
        // At least, not exactly: chunks are padded to an even length, so a sound of 245413 bytes
        // may be followed by one more.
        ASSERT_GE(d.size(), 44 + size_t(s.bytes));
        // Starts and ends at silence (no click), is audible, never pinned at the rails.
        const uint8_t* pcm = &d[44];
        // Eight-bit samples are unsigned with silence at 128, so both ends must lie within 2 of
        // it.
        EXPECT_NEAR(pcm[0], 128, 2);
        EXPECT_NEAR(pcm[s.bytes - 1], 128, 2);
        int lo = 255, hi = 0;
        for (uint32_t i = 0; i < s.bytes; ++i)
            lo = std::min(lo, int(pcm[i])), hi = std::max(hi, int(pcm[i]));
        // The loudest and softest samples must be more than 64 steps apart, out of the 255 that
        // eight bits allow.
        EXPECT_GT(hi - lo, 64) << "too quiet";
        EXPECT_GT(lo, 0);
        EXPECT_LT(hi, 255);
    }
}

// ------------------------------------------------------------------ music

// What walking one track found.
struct TrackWalk {
    // Turns true only on an end-of-track event that closes the chunk exactly; on each other way
    // out it stays false and why holds the reason.
    bool ok = false;
    std::string why;
    // Counts note-ons with a velocity above 0 only.
    int notes = 0;
    uint32_t endTick = 0;      // tick of the end-of-track event
    uint32_t lastNoteOff = 0;  // tick of the last note-off (or note-on with velocity 0)
};

// Walks the events of one track: they must stay inside the chunk and finish
// with an end-of-track event at its very end.
TrackWalk walkTrack(const std::vector<uint8_t>& d, size_t at, size_t end) {
    TrackWalk w;
    // The last channel status seen. MIDI lets later events leave it out, so it has to outlive the
    // turn of the loop.
    uint8_t status = 0;
    uint32_t tick = 0;
    // Reads a variable-length number: seven bits a byte, the high bit set while more follow, four
    // bytes at most. The bytes 81 48 give 1 * 128 + 72 = 200. It moves the caller's position along
    // and stops at the end of the chunk.
    auto vlq = [&](size_t& p) {
        uint32_t v = 0;
        for (int i = 0; i < 4 && p < end; ++i) {
            uint8_t b = d[p++];
            v = v << 7 | (b & 0x7F);
            if (!(b & 0x80)) break;
        }
        return v;
    };
    while (at < end) {
        tick += vlq(at);
        // The comma stores the reason first and then returns the whole record, with ok still
        // false. The other early exits use the same form.
        if (at >= end) return w.why = "delta time without event", w;
        uint8_t b = d[at];
        if (b == 0xFF) {
            if (at + 2 > end) return w.why = "cut meta event", w;
            uint8_t type = d[at + 1];
            at += 2;
            uint32_t len = vlq(at);
            // A length that runs past the chunk is not caught here, but it puts at beyond end, so
            // either the end-of-track check fails or the loop stops without having seen that
            // event.
            at += len;
            if (type == 0x2F) {
                // Tested after the event's own length has been skipped, so nothing at all may
                // follow it in the chunk.
                if (at != end) return w.why = "events after end of track", w;
                w.endTick = tick;
                w.ok = true;
                return w;
            }
        } else if (b == 0xF0 || b == 0xF7) {
            // A system-exclusive event gives its own length, so its content is skipped unread.
            ++at;
            at += vlq(at);
        } else {
            // A byte without the high bit is already the first data byte of an event that reuses
            // the last status, so the position stays where it is.
            if (b & 0x80) status = b, ++at;
            // Every real status byte has its high bit set, so 0 can stand for none seen yet.
            if (!status) return w.why = "running status without a status byte", w;
            int kind = status & 0xF0;
            // Program change and channel pressure carry one data byte, the other channel events
            // two. A wrong length here would throw off the reading of everything after it.
            int len = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
            if (at + len > end) return w.why = "cut channel event", w;
            // A note-on with velocity 0 is a note-off by the MIDI standard: 90 3C 00 ends a note
            // and must not be counted as one.
            bool on = kind == 0x90 && d[at + 1] > 0;
            if (on) ++w.notes;
            if (kind == 0x80 || (kind == 0x90 && !on)) w.lastNoteOff = tick;
            at += len;
        }
    }
    return w.why = "no end-of-track event", w;
}

TEST(AssetMusic, ThreeStandardMidiFiles) {
    for (const char* name : {"Music01.mid", "Music02.mid", "Music03.mid"}) {
        SCOPED_TRACE(name);
        auto d = readFile(kAssets + "/music/" + name);
        ASSERT_GE(d.size(), 14u);
        ASSERT_EQ(std::string(d.begin(), d.begin() + 4), "MThd");
        ASSERT_EQ(be32(d, 4), 6u);
        uint16_t format = be16(d, 8), tracks = be16(d, 10);
        EXPECT_LE(format, 1);
        EXPECT_GE(tracks, 1);
        EXPECT_GT(be16(d, 12), 0);
        // With the high bit set the field would hold time-code frames instead of ticks per quarter
        // note.
        EXPECT_EQ(be16(d, 12) & 0x8000, 0);  // ticks per quarter note
        size_t at = 14;
        int chunks = 0, notes = 0;
        uint32_t tuneEnd = 0, lastNoteOff = 0;
        // A chunk header takes 8 bytes. Fewer left-over bytes end the loop and are then caught by
        // the comparison of at with the file size.
        while (at + 8 <= d.size()) {
            ASSERT_EQ(std::string(d.begin() + at, d.begin() + at + 4), "MTrk");
            size_t len = be32(d, at + 4);
            // Must come before the walk, which reads up to the end it is given and knows nothing
            // of the file's size.
            ASSERT_LE(at + 8 + len, d.size());
            TrackWalk w = walkTrack(d, at + 8, at + 8 + len);
            EXPECT_TRUE(w.ok) << "track " << chunks << ": " << w.why;
            // a track of notes ends right after its last note-off
            if (w.notes) {
                // Tracks without notes, such as one holding only the tempo, are exempt here but
                // still count towards the end of the tune below.
                EXPECT_EQ(w.endTick, w.lastNoteOff) << "track " << chunks;
            }
            notes += w.notes;
            // The tune lasts as long as its longest track, whether or not that track has notes, so
            // a long silent track fails the comparison after the loop.
            tuneEnd = std::max(tuneEnd, w.endTick);
            lastNoteOff = std::max(lastNoteOff, w.lastNoteOff);
            at += 8 + len;
            ++chunks;
        }
        EXPECT_EQ(at, d.size());
        EXPECT_EQ(chunks, tracks);
        // nothing silent trails the music, so a loop restarts in time
        EXPECT_EQ(tuneEnd, lastNoteOff);
        EXPECT_GT(notes, 100) << "a tune needs notes";
    }
}

// ------------------------------------------------------------------ icon and script

TEST(AssetIcon, IconHoldsUncompressedEntriesOfEachSize) {
    auto d = readFile(kAssets + "/daubrix.ico");
    ASSERT_GE(d.size(), 6u);
    EXPECT_EQ(le16(d, 0), 0);
    EXPECT_EQ(le16(d, 2), 1);
    int count = le16(d, 4);
    std::set<int> sizes;
    for (int i = 0; i < count; ++i) {
        // The directory follows a 6-byte header with 16 bytes for each entry, so the second entry
        // starts at byte 22.
        size_t e = 6 + size_t(i) * 16;
        ASSERT_LE(e + 16, d.size());
        // The width is stored in a single byte, where 0 stands for 256.
        int w = d[e] ? d[e] : 256;
        uint32_t bytes = le32(d, e + 8), offset = le32(d, e + 12);
        // Widened to size_t before adding, so that a huge offset cannot wrap round and pass.
        ASSERT_LE(size_t(offset) + bytes, d.size());
        SCOPED_TRACE("entry " + std::to_string(w));
        // An uncompressed entry opens with its 40-byte bitmap header, while one stored as PNG
        // opens with the PNG signature and fails here.
        ASSERT_EQ(le32(d, offset), 40u) << "entry is not an uncompressed bitmap";
        EXPECT_EQ(int32_t(le32(d, offset + 4)), w);
        EXPECT_EQ(int32_t(le32(d, offset + 8)), 2 * w);  // image and mask
        EXPECT_EQ(le16(d, offset + 14), 32);
        EXPECT_EQ(le32(d, offset + 16), 0u);
        // The mask has one bit per pixel, and its rows are padded to 4 bytes: 48 pixels need 6
        // bytes and take 8.
        size_t maskStride = ((w + 31) / 32) * 4;
        // Header, then 4 bytes a pixel, then the mask. For 16 pixels that is 40 + 1024 + 64 = 1128
        // bytes.
        EXPECT_EQ(bytes, 40 + size_t(w) * w * 4 + maskStride * w);
        sizes.insert(w);
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 32, 48, 256}));
}

TEST(AssetScript, ResourceScriptNamesEveryAssetAndNothingMissing) {
    std::ifstream in(kAssets + "/daubrix.rc");
    ASSERT_TRUE(in) << "no daubrix.rc";
    std::map<std::string, std::set<int>> byType;
    std::string line;
    while (std::getline(in, line)) {
        // Comments are cut off first, so a resource that is commented out does not count as
        // listed.
        auto cut = line.find("//");
        if (cut != std::string::npos) line.resize(cut);
        std::istringstream words(line);
        int id;
        std::string type, rest;
        // Lines that do not start with a number and a word, blank ones among them, are not
        // resources and are passed over.
        if (!(words >> id >> type)) continue;
        std::getline(words, rest);
        auto open = rest.find('"'), close = rest.rfind('"');
        // Searching from both ends also catches a line with a single quote mark, where close and
        // open are the same place.
        ASSERT_TRUE(open != std::string::npos && close > open) << line;
        std::string file = rest.substr(open + 1, close - open - 1);
        EXPECT_FALSE(readFile(kAssets + "/" + file).empty()) << file << " is listed but missing";
        // Ids are kept apart by type, so a picture and a sound may share a number, but two
        // pictures may not.
        EXPECT_TRUE(byType[type].insert(id).second) << type << " " << id << " listed twice";
    }
    std::set<int> sized, sounded;
    for (const auto& e : kBitmaps) sized.insert(e.id());
    for (const auto& s : kSounds) sounded.insert(s.id);
    // Set equality works both ways: it fails for an asset the script leaves out and for one it
    // lists without a row in the table.
    EXPECT_EQ(byType["BITMAP"], sized);
    EXPECT_EQ(byType["WAVE"], sounded);
    EXPECT_EQ(byType["ICON"], std::set<int>{icons::WindowIcon});
    // Looking up a type adds it to the map if it was absent, so after the three lookups above
    // those keys exist, and a size over 3 means the script holds a resource of some other type.
    EXPECT_EQ(byType.size(), 3u) << "only BITMAP, WAVE and ICON resources";
}

}  // namespace
