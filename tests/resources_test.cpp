// The module's bitmaps: the table of ids, sizes and depths, and the drawn
// pictures behaving as the panels and displays rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "resources/resources.h"

namespace {

using resources::Bitmap;

// One expected row of the module's table. The fields are filled by position in the rows below, so
// their order must stay id, width, height, depth.
struct Expected {
    uint32_t id;
    int width, height, depth;
};

// Every bitmap the module has, as the gauges' element chains name them.
const Expected kBitmaps[] = {
    {21, 274, 197, 1},   {32, 274, 127, 1},   {37, 274, 324, 1},   {38, 10, 10, 1},
    {80, 274, 324, 1},   {81, 10, 10, 1},     {5008, 202, 300, 8}, {5184, 202, 300, 8},
    {5205, 12, 12, 24},  {5206, 12, 12, 24},  {5216, 20, 22, 24},  {5217, 20, 22, 24},
    {5392, 318, 379, 24}, {5397, 318, 379, 24}, {5398, 10, 10, 1}, {5488, 290, 119, 8},
    {5504, 290, 119, 8}, {8192, 542, 92, 8},  {8197, 38, 6, 24},   {8198, 38, 6, 24},
    {8229, 542, 92, 8},  {8240, 23, 16, 8},   {8241, 23, 16, 8},   {8245, 63, 26, 8},
    {8246, 63, 26, 8},   {8256, 15, 235, 8},  {8257, 15, 58, 8},   {8261, 15, 62, 8},
    {8272, 23, 16, 24},  {8273, 23, 16, 24},  {8277, 63, 26, 24},  {8278, 63, 26, 24},
    {8288, 186, 275, 8}, {8293, 186, 275, 8}, {8304, 119, 146, 24}, {8309, 10, 10, 24},
    {8310, 10, 10, 24},  {8320, 28, 28, 24},  {8321, 28, 28, 24},  {8325, 28, 28, 24},
    {8326, 28, 28, 24},  {8453, 19, 10, 24},  {8454, 19, 10, 24},  {8455, 19, 10, 24},
};

// A rectangle given by its top-left corner and size. The loops over it are half-open, so a box at
// x 34 with width 119 covers columns 34 to 152.
struct Box {
    int x, y, w, h;
};

// The bitmap, or an empty one (after recording a failure) when it is missing,
// so that the checks that follow fail instead of crashing.
const Bitmap& bitmap(uint32_t id) {
    // Static, so the reference handed back stays valid after the call. Its pixel vector is empty,
    // which is why tests assert that argb is not empty before they index into it.
    static const Bitmap none;
    const Bitmap* bm = resources::find(id);
    if (!bm) ADD_FAILURE() << "no bitmap " << id;
    return bm ? *bm : none;
}

// Reads a row-major pixel and drops the alpha byte, so results compare directly with colours such
// as 0x030303. For width 186, the pixel (34, 19) is at index 19 * 186 + 34 = 3568. There is no
// bounds check: callers must keep x and y inside the picture.
uint32_t rgb(const Bitmap& bm, int x, int y) {
    return bm.argb[static_cast<size_t>(y) * bm.width + x] & 0xFFFFFFu;
}

// Shift 16 gives red, 8 green and 0 blue. The result is a signed int so that one channel can be
// subtracted from another without wrapping round.
int channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Takes the largest single channel difference, not a sum, and ignores alpha. For 0x102030 against
// 0x132010 the channels differ by 3, 0 and 32, so the result is 32.
int max_channel_diff(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s : {0, 8, 16}) d = std::max(d, std::abs(channel(a, s) - channel(b, s)));
    return d;
}

// Weighted brightness from 0 to 255, as the weights add up to 1. Any grey gives its own level:
// 0x030303 comes out as 3.
double luminance(uint32_t c) {
    return 0.299 * channel(c, 16) + 0.587 * channel(c, 8) + 0.114 * channel(c, 0);
}

// Pixels that differ clearly between two pictures of the same size.
int visible_differences(const Bitmap& a, const Bitmap& b) {
    int n = 0;
    for (size_t i = 0; i < a.argb.size() && i < b.argb.size(); ++i)
        if (max_channel_diff(a.argb[i], b.argb[i]) > 40) ++n;
    return n;
}

TEST(ResourcesTable, ListsEveryBitmapInIdOrderWithItsSizeAndDepth) {
    const auto& t = resources::table();
    // Fatal on purpose: the loop below uses the table's index in kBitmaps as well, and a longer
    // table would read past its end.
    ASSERT_EQ(t.size(), std::size(kBitmaps));
    for (size_t i = 0; i < t.size(); ++i) {
        SCOPED_TRACE(kBitmaps[i].id);
        EXPECT_EQ(t[i].id, kBitmaps[i].id);
        EXPECT_EQ(t[i].width, kBitmaps[i].width);
        EXPECT_EQ(t[i].height, kBitmaps[i].height);
        EXPECT_EQ(t[i].depth, kBitmaps[i].depth);
        // Checked apart from the text, because EXPECT_STRNE counts a null pointer as different
        // from "" and would let it pass.
        ASSERT_NE(t[i].use, nullptr);
        EXPECT_STRNE(t[i].use, "");
    }
}

TEST(ResourcesFind, DrawsEveryBitmapAtItsSizeAndDepthWithOpaquePixels) {
    for (const Expected& e : kBitmaps) {
        SCOPED_TRACE(e.id);
        const Bitmap* bm = resources::find(e.id);
        // A fatal check, since the pointer is dereferenced straight after. It ends the whole test,
        // so ids later in the list are not tried once one is missing.
        ASSERT_NE(bm, nullptr);
        EXPECT_EQ(bm->id, e.id);
        EXPECT_EQ(bm->width, e.width);
        EXPECT_EQ(bm->height, e.height);
        EXPECT_EQ(bm->depth, e.depth);
        ASSERT_EQ(bm->argb.size(), static_cast<size_t>(e.width) * e.height);
        // Alpha is the top byte, and 0xFF there means fully opaque.
        const auto translucent = std::count_if(bm->argb.begin(), bm->argb.end(),
                                               [](uint32_t p) { return (p >> 24) != 0xFF; });
        EXPECT_EQ(translucent, 0);
        // Drawn once and kept: later look-ups return the same picture.
        EXPECT_EQ(resources::find(e.id), bm);
    }
}

TEST(ResourcesFind, HasNothingForIdsOutsideTheTable) {
    std::set<uint32_t> known;
    for (const Expected& e : kBitmaps) known.insert(e.id);
    // Every id up to past the highest, so neighbours of real ids (the image
    // after an icon's last one, say) are covered too.
    for (uint32_t id = 0; id <= 9000; ++id) {
        if (known.count(id)) continue;
        EXPECT_EQ(resources::find(id), nullptr) << id;
    }
    // The highest 16-bit id, the lowest value with the top bit set and the highest 32-bit value.
    // The last two would turn negative if a look-up handled ids as signed.
    for (uint32_t id : {65535u, 0x80000000u, 0xFFFFFFFFu}) EXPECT_EQ(resources::find(id), nullptr) << id;
}

TEST(ResourcesDisplays, BackgroundsCanvasesAndCoversAreUniform) {
    // Near-black where a canvas is drawn or the display is blanked; the
    // covers' second image is a black square.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {21, 0x030303},   {32, 0x030303},   {37, 0x030303}, {80, 0x030303},
        {5392, 0x030303}, {5397, 0x030303}, {8304, 0x030303}, {8257, 0x030303},
        {38, 0x000000},   {81, 0x000000},   {5398, 0x000000},
    };
    for (const auto& [id, colour] : cases) {
        SCOPED_TRACE(id);
        const Bitmap& bm = bitmap(id);
        // Without this an empty picture would pass, having no pixel of the wrong colour to count.
        ASSERT_FALSE(bm.argb.empty());
        // The colour is copied by an init-capture because C++17 does not let a lambda capture a
        // structured binding by name.
        const auto off = std::count_if(bm.argb.begin(), bm.argb.end(),
                                       [colour = colour](uint32_t p) { return (p & 0xFFFFFF) != colour; });
        EXPECT_EQ(off, 0);
    }
}

TEST(ResourcesDepth, OneBitPicturesUseAtMostTwoColours) {
    for (const Expected& e : kBitmaps) {
        if (e.depth != 1) continue;
        SCOPED_TRACE(e.id);
        const Bitmap& bm = bitmap(e.id);
        std::set<uint32_t> colours;
        for (uint32_t p : bm.argb) colours.insert(p & 0xFFFFFF);
        // An upper limit only: a one-bit picture of a single colour, like the uniform backgrounds,
        // passes too.
        EXPECT_LE(colours.size(), 2u);
    }
}

TEST(ResourcesIcons, EveryImageOfAnIconIsVisiblyDifferent) {
    // Each group is one icon's images, id, id + 1, ...
    const std::vector<std::vector<uint32_t>> icons = {
        {8197, 8198}, {8240, 8241}, {8245, 8246}, {8272, 8273}, {8277, 8278}, {5205, 5206},
        {5216, 5217}, {8309, 8310}, {8320, 8321}, {8325, 8326}, {8453, 8454, 8455},
    };
    for (const auto& images : icons) {
        // Compares each unordered pair once. An icon of three images gives three pairs, so the
        // first and last are compared as well as the neighbours.
        for (size_t i = 0; i < images.size(); ++i)
            for (size_t j = i + 1; j < images.size(); ++j) {
                SCOPED_TRACE(std::to_string(images[i]) + " vs " + std::to_string(images[j]));
                EXPECT_GE(visible_differences(bitmap(images[i]), bitmap(images[j])), 8);
            }
    }
}

TEST(ResourcesIcons, DayAndLitPicturesOfAControlDiffer) {
    const std::pair<uint32_t, uint32_t> pairs[] = {
        {8240, 8272}, {8241, 8273}, {8245, 8277}, {8246, 8278}, {8320, 8325}, {8321, 8326},
    };
    // The two pictures of each pair have the same size in kBitmaps, for instance 23 by 16 for 8240
    // and 8272, so comparing them index by index matches pixel to pixel.
    for (const auto& [day, lit] : pairs) {
        SCOPED_TRACE(std::to_string(day) + " vs " + std::to_string(lit));
        EXPECT_GE(visible_differences(bitmap(day), bitmap(lit)), 8);
    }
}

TEST(ResourcesIcons, AnnunciatorLightsGreenLampsAtBothEnds) {
    const Bitmap& off = bitmap(8197);
    const Bitmap& on = bitmap(8198);
    // The loop takes its bounds from the lit picture but reads the unlit one at the same places,
    // so both must hold the same number of pixels.
    ASSERT_EQ(off.argb.size(), on.argb.size());
    // Green must be strong and also stand more than 40 above red, so white and yellow do not
    // count. Blue is not looked at.
    auto green = [](uint32_t c) { return channel(c, 8) > 160 && channel(c, 8) > channel(c, 16) + 40; };
    int lit_left = 0, lit_right = 0, lit_off = 0;
    for (int y = 0; y < on.height; ++y)
        for (int x = 0; x < on.width; ++x) {
            // Counted before the early continue below, so the unlit picture is checked over its
            // full width, the middle included.
            if (green(rgb(off, x, y))) ++lit_off;
            if (!green(rgb(on, x, y))) continue;
            // The button covers the middle of the bar; lamps must show beside it.
            if (x < 7) ++lit_left;
            else if (x >= 31) ++lit_right;
            else ADD_FAILURE() << "lamp under the button at x " << x;
        }
    EXPECT_GE(lit_left, 6);
    EXPECT_GE(lit_right, 6);
    EXPECT_EQ(lit_off, 0);
}

TEST(ResourcesFaces, LitFaceIsDarkerWithWarmLegends) {
    const std::pair<uint32_t, uint32_t> faces[] = {{8192, 8229}, {8288, 8293}, {5008, 5184}, {5488, 5504}};
    // Red of at least 208 and at least 40 above blue. White fails the second condition, as its red
    // and blue are equal.
    auto warm = [](uint32_t c) { return channel(c, 16) >= 0xD0 && channel(c, 16) - channel(c, 0) >= 0x28; };
    for (const auto& [day_id, lit_id] : faces) {
        SCOPED_TRACE(std::to_string(day_id) + " vs " + std::to_string(lit_id));
        const Bitmap& day = bitmap(day_id);
        const Bitmap& lit = bitmap(lit_id);
        ASSERT_EQ(day.argb.size(), lit.argb.size());
        ASSERT_FALSE(day.argb.empty());
        // Plain sums are enough to compare brightness because the two faces were just checked to
        // have equal pixel counts.
        double day_lum = 0, lit_lum = 0;
        for (uint32_t p : day.argb) day_lum += luminance(p);
        for (uint32_t p : lit.argb) lit_lum += luminance(p);
        EXPECT_LT(lit_lum, day_lum * 0.6);
        EXPECT_GE(std::count_if(lit.argb.begin(), lit.argb.end(), warm), 100);
        // Strict where the lit face has a minimum: a single warm pixel on the day face fails, so
        // the warm legends belong to the lit face alone.
        EXPECT_EQ(std::count_if(day.argb.begin(), day.argb.end(), warm), 0);
    }
}

TEST(ResourcesFaces, RadioDisplayAreaIsNearBlackExactlyWhereTheCanvasGoes) {
    // The same rectangle as the last mouse area of face 8288 below, and its size is that of bitmap
    // 8304. A change to one has to be carried to the others.
    constexpr Box area{34, 19, 119, 146};
    for (uint32_t id : {8288u, 8293u}) {
        SCOPED_TRACE(id);
        const Bitmap& bm = bitmap(id);
        // The coordinates below are fixed, so the size is settled first to keep every read inside
        // the picture.
        ASSERT_EQ(bm.width, 186);
        ASSERT_EQ(bm.height, 275);
        int off = 0;
        for (int y = area.y; y < area.y + area.h; ++y)
            for (int x = area.x; x < area.x + area.w; ++x)
                if (rgb(bm, x, y) != 0x030303) ++off;
        EXPECT_EQ(off, 0);
        // The bezel just outside is not part of it.
        EXPECT_NE(rgb(bm, area.x - 1, area.y + 10), 0x030303u);
        // The area ends at column 152, so x + w = 153 is the first column to its right. Each side
        // is probed at one pixel, 10 in from a corner.
        EXPECT_NE(rgb(bm, area.x + area.w, area.y + 10), 0x030303u);
        EXPECT_NE(rgb(bm, area.x + 10, area.y - 1), 0x030303u);
        EXPECT_NE(rgb(bm, area.x + 10, area.y + area.h), 0x030303u);
    }
}

// The panels' mouse areas: each must show its control on the face.
const std::map<uint32_t, std::vector<Box>> kMouseAreas = {
    {8192,
     {{41, 57, 23, 16},  {38, 20, 10, 19},  {58, 20, 10, 19},  {48, 20, 10, 19},  {227, 17, 23, 16},
      {176, 17, 23, 16}, {223, 51, 16, 32}, {240, 51, 16, 32}, {329, 17, 23, 16}, {327, 58, 10, 19},
      {347, 58, 10, 19}, {337, 58, 10, 19}, {279, 57, 23, 16}, {278, 17, 23, 16}, {432, 17, 23, 16},
      {427, 50, 17, 34}, {445, 50, 17, 34}, {176, 57, 23, 16}, {475, 15, 19, 32}, {475, 48, 19, 32},
      {108, 17, 23, 16}, {88, 50, 65, 28},  {381, 17, 23, 16}, {381, 57, 23, 16}}},
    {8288,
     {{155, 255, 16, 16}, {5, 57, 20, 11},    {162, 57, 20, 11},  {5, 98, 20, 11},    {162, 98, 20, 11},
      {5, 41, 20, 11},    {162, 41, 20, 11},  {162, 84, 20, 11},  {164, 169, 7, 15},  {143, 169, 7, 15},
      {157, 169, 7, 15},  {150, 169, 7, 15},  {151, 162, 14, 7},  {151, 184, 14, 7},  {72, 211, 18, 18},
      {100, 211, 18, 18}, {81, 245, 27, 27},  {20, 250, 18, 18},  {46, 250, 18, 18},  {126, 221, 18, 18},
      {125, 250, 18, 18}, {21, 221, 18, 18},  {34, 19, 119, 146}}},
    {5008,
     {{72, 135, 26, 31}, {99, 135, 26, 31}, {144, 102, 21, 21}, {145, 129, 16, 36}, {179, 129, 16, 36},
      {162, 129, 16, 36}, {144, 47, 30, 32}, {36, 155, 21, 21}, {36, 181, 21, 21}, {96, 76, 16, 7},
      {96, 83, 7, 12}, {104, 83, 7, 12}}},
    {5488,
     {{30, 14, 25, 18}, {71, 14, 25, 18}, {112, 14, 25, 18}, {153, 14, 25, 18}, {193, 14, 25, 18},
      {233, 14, 25, 18}, {30, 53, 25, 18}, {71, 53, 25, 18}, {112, 53, 25, 18}, {152, 96, 25, 18},
      {193, 96, 25, 18}}},
};

TEST(ResourcesFaces, EveryMouseAreaOfTheDayFacesShowsItsControl) {
    for (const auto& [id, areas] : kMouseAreas) {
        const Bitmap& bm = bitmap(id);
        ASSERT_FALSE(bm.argb.empty()) << id;
        // The paint is the face's commonest colour, leaving out the near-black
        // of the radio's display area; a control stands out of it.
        std::map<uint32_t, int> counts;
        for (uint32_t p : bm.argb)
            if ((p & 0xFFFFFF) != 0x030303) ++counts[p & 0xFFFFFF];
        // The map is ordered by colour and max_element keeps the first maximum, so on a tie the
        // numerically lowest colour is taken as the paint.
        const uint32_t paint =
            std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })
                ->first;
        for (const Box& b : areas) {
            // Pixels whose brightness differs from the paint by more than 30 count, lighter or
            // darker alike. A change of hue at equal brightness does not.
            int ink = 0;
            for (int y = b.y; y < b.y + b.h; ++y)
                for (int x = b.x; x < b.x + b.w; ++x)
                    if (std::abs(luminance(rgb(bm, x, y)) - luminance(paint)) > 30) ++ink;
            // At least a quarter of the area must stand out, written as a product to avoid
            // rounding. A 23 by 16 area has 368 pixels and needs 92.
            EXPECT_GE(ink * 4, b.w * b.h)
                << "face " << id << ": little drawn in the area at " << b.x << "," << b.y;
        }
    }
}

// Where an icon sits over a face; the face must show the icon's first image
// there, so the panel reads the same before and after the icon is drawn.
struct Overlay {
    // The ids of the two bitmaps. The position that follows is the icon's top-left corner in the
    // face's own pixels.
    uint32_t face, icon;
    int x, y;
};

TEST(ResourcesFaces, ShowTheFirstImageOfEachIconBeneathIt) {
    std::vector<Overlay> overlays;
    const int ap_buttons[][2] = {{41, 57},  {227, 17}, {176, 17}, {329, 17}, {279, 57}, {278, 17},
                                 {432, 17}, {176, 57}, {108, 17}, {381, 17}, {381, 57}};
    // The positions are shared by both faces, but each face takes its own icon: 8240 for the day
    // face 8192 and 8272 for the lit face 8229. They match the corners of the 23 by 16 mouse areas
    // of 8192.
    for (const auto& [x, y] : ap_buttons) {
        overlays.push_back({8192, 8240, x, y});
        overlays.push_back({8229, 8272, x, y});
    }
    overlays.push_back({8192, 8245, 89, 51});
    overlays.push_back({8229, 8277, 89, 51});
    const int radio_arrows[][2] = {{76, 214}, {104, 214}, {24, 224}, {24, 254}, {51, 254}, {130, 224}, {129, 254}};
    for (uint32_t face : {8288u, 8293u}) {
        // Unlike the knob added below, the arrows and icon 8453 use the same picture on both the
        // day and the lit face.
        for (const auto& [x, y] : radio_arrows) overlays.push_back({face, 8309, x, y});
        overlays.push_back({face, 8453, 153, 244});
    }
    overlays.push_back({8288, 8320, 81, 243});
    overlays.push_back({8293, 8325, 81, 243});
    for (uint32_t face : {5008u, 5184u}) {
        overlays.push_back({face, 5205, 158, 57});
        for (const auto& [x, y] : {std::pair{146, 102}, {37, 154}, {40, 180}}) overlays.push_back({face, 5216, x, y});
    }

    for (const Overlay& o : overlays) {
        SCOPED_TRACE("icon " + std::to_string(o.icon) + " at " + std::to_string(o.x) + "," + std::to_string(o.y) +
                     " on " + std::to_string(o.face));
        const Bitmap& face = bitmap(o.face);
        const Bitmap& icon = bitmap(o.icon);
        ASSERT_FALSE(face.argb.empty());
        ASSERT_FALSE(icon.argb.empty());
        // The icon must fit inside the face. Too large an x would make the index run on into the
        // next row and compare the wrong pixels without any error.
        ASSERT_LE(o.x + icon.width, face.width);
        ASSERT_LE(o.y + icon.height, face.height);
        int worst = 0;
        for (int y = 0; y < icon.height; ++y)
            for (int x = 0; x < icon.width; ++x)
                worst = std::max(worst, max_channel_diff(rgb(icon, x, y), rgb(face, o.x + x, o.y + y)));
        // The worst pixel decides, not an average: one channel of one pixel off by 4 is enough to
        // fail.
        EXPECT_LE(worst, 3);
    }
}

TEST(ResourcesFaces, ShowTheAnnunciatorsDarkBesideTheirButtons) {
    // Corners of the 38-pixel-wide bars. A button 23 wide starts 7 or 8 columns into its bar: at x
    // 227 over the bar at 220 it hides columns 7 to 29, and at 41 over 33 columns 8 to 30.
    // Together they hide 7 to 30, which leaves columns 0 to 6 and 31 to 37 to compare.
    const int annunciators[][2] = {{33, 62},  {220, 22}, {169, 22}, {322, 22}, {271, 22}, {271, 64},
                                   {425, 22}, {100, 22}, {373, 22}, {169, 62}, {373, 64}};
    const Bitmap& off = bitmap(8197);
    // The day and the lit face are both held against the same unlit picture, so the lit face must
    // show its lamps dark as well.
    for (uint32_t id : {8192u, 8229u}) {
        const Bitmap& face = bitmap(id);
        ASSERT_FALSE(face.argb.empty());
        for (const auto& [ax, ay] : annunciators) {
            // Only the lamp ends show; the button covers the middle.
            int worst = 0;
            for (int y = 0; y < off.height; ++y)
                for (int x = 0; x < off.width; ++x)
                    if (x < 7 || x >= 31) worst = std::max(worst, max_channel_diff(rgb(off, x, y), rgb(face, ax + x, ay + y)));
            EXPECT_LE(worst, 3) << "face " << id << " at " << ax << "," << ay;
        }
    }
}

TEST(ResourcesWheel, StripShowsRibsAndAScaleAndTheFrameReadsAsAWheel) {
    const Bitmap& strip = bitmap(8256);
    ASSERT_EQ(strip.height, 235);
    // Ribs: down the right part of the strip light and dark rows alternate.
    int changes = 0;
    // Starts at row 1 because each row is compared with the one above. The 234 comparisons must
    // give at least 80 clear steps, about one in every three rows.
    for (int y = 1; y < strip.height; ++y)
        if (std::abs(luminance(rgb(strip, 12, y)) - luminance(rgb(strip, 12, y - 1))) > 40) ++changes;
    EXPECT_GE(changes, 80);
    // A bright zero mark across the middle of the strip.
    int bright = 0;
    // With 235 rows the integer division gives row 117, which has 117 rows on either side. Every
    // column of that row has to be bright, so a mark that stops short of an edge fails.
    for (int x = 0; x < strip.width; ++x)
        if (luminance(rgb(strip, x, strip.height / 2)) > 200) ++bright;
    EXPECT_EQ(bright, strip.width);

    // The frame is a bezel: its edge differs from its middle, which shows ribs.
    const Bitmap& frame = bitmap(8261);
    // Keeps the fixed rows used below inside the picture, and ends the test here if the frame is
    // missing.
    ASSERT_EQ(frame.height, 62);
    int frame_changes = 0;
    // Looks at column 7, the middle of the 15, and leaves out the top and bottom 8 rows so that
    // the bezel's own shading there is not counted as ribs.
    for (int y = 8; y < 54; ++y)
        if (std::abs(luminance(rgb(frame, 7, y)) - luminance(rgb(frame, 7, y - 1))) > 30) ++frame_changes;
    EXPECT_GE(frame_changes, 10);
    EXPECT_NE(rgb(frame, 0, 30), rgb(frame, 7, 20));
}

}  // namespace
