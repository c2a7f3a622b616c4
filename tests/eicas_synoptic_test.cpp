// EIC synoptic pages — ECS, hydraulic, AC electrical, fuel and anti-ice —
// and the engine symbol they share, checked through the recorded drawing
// operations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "draw/canvas.h"
#include "fixture.h"
#include "host/simvars.h"

namespace {

using namespace test::common;
using module::G_EIC;
using nlohmann::json;

constexpr double kInf = std::numeric_limits<double>::infinity();

constexpr uint32_t kBlue = 0x43A7C8;

// page() publishes these numbers as eic_modo, and each one brings up the page whose title and
// shapes the tests then look for. The values therefore have to stay exactly as the display reads
// them. No test here asks for page 6.
enum Mode { kEcs = 2, kHydraulic = 3, kElectrical = 4, kFuel = 5, kAntiIce = 7 };

using Raw = std::vector<std::pair<uint32_t, double>>;

// One frame of a page: `simvars` through the scenario, `raw` (values JSON
// cannot hold) set on the host afterwards.
std::vector<draw::Op> page(int mode, const json& simvars = json::object(), double scale = 1,
                           const Raw& raw = {}) {
    // Each call builds a new cockpit, so no state carries over from one case to the next. The
    // scenario travels as JSON text, which has no way to write NaN or infinity; that is why such
    // values take the separate raw route.
    test::Cockpit cp(json{{"simvars", simvars}, {"published", {{"eic_modo", mode}}}}.dump(), scale);
    // Raw values go in after the scenario is loaded and before the only frame runs. Set any later,
    // they would miss the frame whose operations are returned.
    for (const auto& [id, v] : raw) cp.host.set_real(id, v);
    cp.frames(1);
    return cp.ops(G_EIC, 1);
}

// The result points into ops, so the caller must keep that vector in a named variable for as long
// as the pointers are used; passing the temporary returned by page() would leave them dangling.
// Matches come back in drawing order, and many tests index them on that basis.
std::vector<const draw::Op*> texts_of(const std::vector<draw::Op>& ops, const std::string& text) {
    std::vector<const draw::Op*> out;
    for (const auto& op : ops)
        if (op.op == draw::OpKind::Text && op.text == text) out.push_back(&op);
    return out;
}

// Gives the first match in drawing order, or null when the text was not drawn, so callers assert
// on the pointer before reading through it. Where a text occurs several times, use texts_of
// instead.
const draw::Op* text_of(const std::vector<draw::Op>& ops, const std::string& text) {
    const auto all = texts_of(ops, text);
    return all.empty() ? nullptr : all.front();
}

// The colour must match exactly. As with texts_of, the pointers are valid only while ops lives,
// and they keep the drawing order.
std::vector<const draw::Op*> ops_of(const std::vector<draw::Op>& ops, draw::OpKind kind,
                                    uint32_t colour) {
    std::vector<const draw::Op*> out;
    for (const auto& op : ops)
        if (op.op == kind && op.color == colour) out.push_back(&op);
    return out;
}

using test::near;

// Whether an op of this kind and colour has its box (rect, ellipse) at x, y, w, h.
bool has_box(const std::vector<draw::Op>& ops, draw::OpKind kind, uint32_t colour, double x,
             double y, double w, double h) {
    // For boxes p[0] is the top left corner and p[2] the opposite one, so x, y, w, h of 77, 90,
    // 40, 19 looks for corners 77, 90 and 117, 109. One match is enough; pen width, smoothing and
    // position in the drawing order are not examined.
    for (const draw::Op* op : ops_of(ops, kind, colour))
        if (near(op->p[0], x, y) && near(op->p[2], x + w, y + h)) return true;
    return false;
}

// Centred on x: the left edge is x less half the width, truncated.
int centred_left(double x, const draw::Op* t) {
    // Both the width and its half are truncated as integers. A text 33 wide centred on 159 starts
    // at 159 - 16 = 143, where floating point arithmetic would give 142.5 and fail the exact
    // comparisons.
    return static_cast<int>(x) - static_cast<int>(t->w) / 2;
}

// ---- ECS ------------------------------------------------------------------------

TEST(EicSynopticEcs, CabinAltitudeAndRateRows) {
    // The rate is fed in feet per second and shown per minute, so -5 gives -300 and 0.26 gives
    // 15.6, shown as 16. The second case repeats the first at double scale to show that positions
    // scale while the texts stay the same.
    struct Case {
        double altitude, rate, scale;
        const char *alt_text, *rate_text;
    } cases[] = {
        {8000, -5, 1, "8000", "-300"},
        {8000, -5, 2, "8000", "-300"},
        {12.5, 0.26, 1, "12", "16"},  // "%.0f": 12.5 to even, 15.6 up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.alt_text) + " at " + std::to_string(c.scale));
        const auto ops = page(kEcs, {{"CABIN_ALTITUDE_FT", c.altitude}, {"CABIN_CLIMB_FPS", c.rate}}, c.scale);
        const double s = c.scale;
        // 318 is the page width at design size. Texts aligned to the right edge end exactly at W,
        // and 159, used as the centre in other tests, is half of it.
        const double W = 318 * s;
        for (const auto& [text, top] :
             {std::pair{c.alt_text, 320.0}, std::pair{c.rate_text, 335.0}}) {
            // Each value is drawn twice on its row, first in green at x 70 and then in white at x
            // 199. The count is asserted first because the lines below index both entries.
            const auto values = texts_of(ops, text);
            ASSERT_EQ(values.size(), 2u) << text;
            EXPECT_EQ(values[0]->color, kGreen);
            EXPECT_EQ(values[0]->x, 70 * s);
            EXPECT_EQ(values[1]->color, kWhite);
            EXPECT_EQ(values[1]->x, 199 * s);
            for (const draw::Op* v : values) EXPECT_EQ(v->y, top * s);
        }
        const draw::Op* alt = text_of(ops, "C ALT");
        ASSERT_NE(alt, nullptr);
        EXPECT_EQ(alt->x, 20 * s);
        EXPECT_EQ(alt->y, 320 * s);
        const draw::Op* ft = text_of(ops, "FT");
        const draw::Op* ftm = text_of(ops, "FTM");
        ASSERT_TRUE(ft && ftm);
        // The units are right-aligned, so their left edge depends on the measured text width.
        // Adding that width back gives a fixed number to compare with.
        EXPECT_EQ(ft->x + ft->w, W);
        EXPECT_EQ(ftm->x + ftm->w, W);
        EXPECT_EQ(ftm->y, 335 * s);
    }
}

// With no simulator values set, only the constant parts of the page matter here. The loop covers
// each text on the page, so a single one in another font size fails the test and is named in the
// message.
TEST(EicSynopticEcs, FixedTextsInTheMediumFont) {
    const auto ops = page(kEcs);
    for (const draw::Op* t : test::texts(ops)) EXPECT_EQ(t->font_height, 16) << t->text;

    const draw::Op* title = text_of(ops, "ECS");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->color, kBlue);
    const draw::Op* temp = text_of(ops, "24ºC");
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->color, kGreen);
    EXPECT_EQ(temp->x, centred_left(159, temp));
    EXPECT_EQ(temp->y, 35);

    // Vertically centred texts: the top is y less half the height.
    const auto ducts = texts_of(ops, "4ºC");
    ASSERT_EQ(ducts.size(), 2u);
    // 97 and 221 are the middles of the two 40 wide duct boxes that start at x 77 and 201, which
    // BoxesMaskTheDuctsBelowThem checks. The APU label is tied to its box in the same way: 265 +
    // 18 / 2 = 274.
    EXPECT_EQ(ducts[0]->x, centred_left(97, ducts[0]));
    EXPECT_EQ(ducts[1]->x, centred_left(221, ducts[1]));
    for (const draw::Op* d : ducts) EXPECT_EQ(d->y, 99 - 16 / 2);
    const draw::Op* apu = text_of(ops, "APU");
    ASSERT_NE(apu, nullptr);
    EXPECT_EQ(apu->y, 274 - 16 / 2);

    EXPECT_EQ(texts_of(ops, "PACK 1").size(), 2u);
    EXPECT_EQ(texts_of(ops, "AUTO").size(), 2u);
    const draw::Op* cockpit = text_of(ops, "COCKPIT");
    ASSERT_NE(cockpit, nullptr);
    EXPECT_EQ(cockpit->x + cockpit->w, 109);
    const draw::Op* press = text_of(ops, "PRESS CONT 1");
    ASSERT_NE(press, nullptr);
    EXPECT_EQ(press->color, kBlue);
    EXPECT_EQ(press->x, 179);
}

// Order matters as much as position: ducts are drawn first, then each box paints over them with a
// dark fill and adds its outline. Without the fill, or with the fill after the outline, ducts
// would show through or the outline would be covered.
TEST(EicSynopticEcs, BoxesMaskTheDuctsBelowThem) {
    const auto ops = page(kEcs);
    // Each box: a near-black fill right before its outline.
    const struct {
        double x, y, w, h;
        uint32_t colour;
    } boxes[] = {{77, 90, 40, 19, kGreen},   {201, 90, 40, 19, kGreen},  {67, 135, 60, 43, kGreen},
                 {191, 135, 60, 43, kGreen}, {106, 202, 25, 31, kWhite}, {187, 202, 25, 31, kWhite},
                 {139, 265, 40, 18, kWhite}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(std::to_string(b.x) + ", " + std::to_string(b.y));
        bool found = false;
        // The search starts at 1 because each candidate outline is compared with the operation
        // just before it, which does not exist for index 0.
        for (size_t i = 1; i < ops.size(); ++i) {
            const draw::Op& o = ops[i];
            if (o.op != draw::OpKind::Rect || o.color != b.colour || !near(o.p[0], b.x, b.y) ||
                !near(o.p[2], b.x + b.w, b.y + b.h))
                continue;
            // The fill must be the immediate predecessor of the outline, so nothing may be drawn
            // between the two. Its kind, colour and top left corner are compared, but not its
            // size.
            const draw::Op& fill = ops[i - 1];
            EXPECT_EQ(fill.op, draw::OpKind::FillRect);
            EXPECT_EQ(fill.color, kNearBlack);
            EXPECT_TRUE(near(fill.p[0], b.x, b.y));
            found = true;
        }
        EXPECT_TRUE(found);
    }
    // Valves: ram air, the three bleed valves, the APU bleed (bar across).
    EXPECT_EQ(ops_of(ops, draw::OpKind::FillEllipse, kNearBlack).size(), 5u);
    // A valve is an 18 pixel circle with a thin bar sticking out past it. Here the circle spans x
    // 109 to 127 and the bar 116 to 120, so both are centred on 118. The APU bleed valve has its
    // bar lying down, 19 wide and 5 high.
    EXPECT_TRUE(has_box(ops, draw::OpKind::Ellipse, kWhite, 109, 113, 18, 18));
    EXPECT_TRUE(has_box(ops, draw::OpKind::Rect, kWhite, 116, 111, 4, 19));
    EXPECT_TRUE(has_box(ops, draw::OpKind::Rect, kWhite, 237, 205, 5, 19));
    EXPECT_TRUE(has_box(ops, draw::OpKind::Ellipse, kWhite, 150, 230, 18, 18));
    EXPECT_TRUE(has_box(ops, draw::OpKind::Rect, kWhite, 150, 237, 19, 5));
}

// ---- hydraulic --------------------------------------------------------------------

struct Bar {
    double x, top, height;
};

// Relies on the quantity bars being the only green filled rectangles on the hydraulic page. The
// height is worked out from the corners, since the recorded operation holds points rather than a
// size.
std::vector<Bar> green_bars(const std::vector<draw::Op>& ops) {
    std::vector<Bar> out;
    for (const draw::Op* op : ops_of(ops, draw::OpKind::FillRect, kGreen))
        out.push_back({op->p[0].X, op->p[0].Y, op->p[2].Y - op->p[0].Y});
    return out;
}

// The three quantities and the three pressures all differ, so a system wired to another system's
// variable shows up as a wrong bar or readout. Pressures are fed per square foot and shown per
// square inch, a division by 144: 28800 gives 200, 30000 gives 208 and 20000 gives 139.
TEST(EicSynopticHydraulic, EachSystemShowsItsOwnQuantityAndPressure) {
    for (const double s : {1.0, 2.0}) {
        SCOPED_TRACE(s);
        const auto ops = page(kHydraulic,
                              {{"HYD1_QUANTITY", 0.5},
                               {"HYD3_QUANTITY", 1.0},
                               {"HYD2_QUANTITY", 0.8},
                               {"HYD1_PRESS_PSF", 28800},
                               {"HYD3_PRESS_PSF", 30000},
                               {"HYD2_PRESS_PSF", 20000}},
                              s);
        // Drawn system 3, 1, 2.
        const auto bars = green_bars(ops);
        ASSERT_EQ(bars.size(), 3u);
        // Tops 43, 72, 54 and heights 57, 28, 45 at design size; each is
        // truncated after scaling.
        const struct { double x, q; } expected[] = {{127, 1.0}, {47, 0.5}, {207, 0.8}};
        for (int i = 0; i < 3; ++i) {
            const double q = expected[i].q;
            EXPECT_EQ(bars[i].x, expected[i].x * s);
            // Before truncation top and height add up to 100, the floor of the reservoir. For 0.8
            // they are 54.6 and 45.4, giving 54 and 45 at design size but 109 and 90 when doubled.
            // Scaling must come before truncation: doubling the truncated 54 would give 108.
            EXPECT_EQ(bars[i].top, std::trunc((101 - 58 * q) * s));
            EXPECT_EQ(bars[i].height, std::trunc((58 * q - 1) * s));
        }
        if (s == 1) {
            EXPECT_EQ(bars[1].top, 72);
            EXPECT_EQ(bars[2].height, 45);
        }
        // The quantities stand on y 96 by their cell: 17 pixels at design
        // size; the doubled 34-pixel font gets a 33-pixel cell.
        const double above = s == 1 ? 17 : 33;
        const struct {
            const char* text;
            double x, top;
        } readouts[] = {{"50%", 79, 96 * s - above}, {"100%", 159, 96 * s - above},
                        {"80%", 239, 96 * s - above}, {"200", 69, 234 * s},
                        {"208", 159, 234 * s},        {"139", 249, 234 * s}};
        for (const auto& r : readouts) {
            const draw::Op* t = text_of(ops, r.text);
            ASSERT_NE(t, nullptr) << r.text;
            EXPECT_EQ(t->color, kGreen) << r.text;
            EXPECT_EQ(t->x, centred_left(r.x * s, t)) << r.text;
            EXPECT_EQ(t->y, r.top) << r.text;
        }
        const auto psi = texts_of(ops, "PSI");
        ASSERT_EQ(psi.size(), 5u);  // three systems, two brake columns
        // The first PSI belongs to system 3, which is drawn first and stands in the middle column,
        // hence the centre at 159.
        EXPECT_EQ(psi[0]->y, 248 * s);
        EXPECT_EQ(psi[0]->x, centred_left(159 * s, psi[0]));
    }
}

// Drives the system 1 quantity through its bar formula, top 101 - 58q and height 58q - 1, at and
// beyond the ends of its range. At 1.5 that gives 14 and 86, so an over-full reservoir is drawn
// past its normal top instead of being clamped to 100 percent.
TEST(EicSynopticHydraulic, QuantityBarLimits) {
    // A marker value for the table, not a coordinate to compare with. Cases that carry it only
    // need a top above zero's line and a bar that still ends on the floor.
    constexpr double kAboveCanvas = -1;
    struct Case {
        const char* name;
        double q;
        bool bar;
        double top, height;   // top kAboveCanvas: anywhere above the canvas
        const char* readout;  // null: not checked
    } cases[] = {
        {"empty", 0, false, 0, 0, "0%"},
        {"a sliver", 0.02, false, 0, 0, "2%"},  // height trunc(0.16) = 0
        {"over full", 1.5, true, 14, 86, "150%"},
        {"negative", -0.3, false, 0, 0, "-30%"},
        {"not a number", kNaN, false, 0, 0, nullptr},
        {"huge", 1e300, true, kAboveCanvas, 0, nullptr},
        {"infinite", kInf, true, kAboveCanvas, 0, "inf%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 733 is the system 1 quantity, the one whose bar stands at x 47. It is set as a raw value
        // because the table includes NaN and infinity.
        const auto ops = page(kHydraulic, json::object(), 1, {{733, c.q}});
        const auto bars = green_bars(ops);
        // A bar appears only when its truncated height is above zero, so 0, 0.02 and negative
        // values give none. The other two systems are left unset and must add no bar either, which
        // is why the expected count is one at most.
        ASSERT_EQ(bars.size(), c.bar ? 1u : 0u);
        if (c.bar) {
            EXPECT_EQ(bars[0].x, 47);
            if (c.top == kAboveCanvas) {
                // Rises past the top of the canvas from the reservoir's floor.
                EXPECT_LT(bars[0].top, 0);
                // However large the quantity, the lower edge must stay at 100. This guards the
                // conversion of 1e300 and infinity to drawing coordinates, where top and height
                // have to remain consistent with each other.
                EXPECT_EQ(bars[0].top + bars[0].height, 100);
            } else {
                EXPECT_EQ(bars[0].top, c.top);
                EXPECT_EQ(bars[0].height, c.height);
            }
        }
        if (c.readout) {
            EXPECT_NE(text_of(ops, c.readout), nullptr) << c.readout;
        }
    }
}

TEST(EicSynopticHydraulic, FixedTextsPumpsAndUsersTable) {
    const auto ops = page(kHydraulic);
    const draw::Op* t16 = text_of(ops, "16ºC");
    const draw::Op* t17 = text_of(ops, "17ºC");
    const draw::Op* t32 = text_of(ops, "32ºC");
    ASSERT_TRUE(t16 && t17 && t32);
    // The outer temperatures mirror each other about the page centre: the left one ends at 89 and
    // the right one starts at 229, which is 318 - 89. The middle one is centred on 159.
    EXPECT_EQ(t16->x + t16->w, 89);
    EXPECT_EQ(t17->x, 229);
    EXPECT_EQ(t32->x, centred_left(159, t32));
    for (const draw::Op* t : {t16, t17, t32}) {
        EXPECT_EQ(t->color, kGreen);
        EXPECT_EQ(t->y, 20);
    }

    // Electric pump names in the medium font; the engine pumps' in the large.
    const struct {
        const char* name;
        int height;
    } pumps[] = {{"3A", 16}, {"3B", 16}, {"1B", 16}, {"2B", 16}, {"1A", 17}, {"2A", 17}};
    for (const auto& p : pumps) {
        const draw::Op* t = text_of(ops, p.name);
        ASSERT_NE(t, nullptr) << p.name;
        EXPECT_EQ(t->font_height, p.height) << p.name;
        EXPECT_EQ(t->color, kWhite) << p.name;
    }
    EXPECT_TRUE(has_box(ops, draw::OpKind::Ellipse, kWhite, 121, 130, 23, 23));
    EXPECT_TRUE(has_box(ops, draw::OpKind::Ellipse, kWhite, 94, 129, 23, 23));
    EXPECT_TRUE(has_box(ops, draw::OpKind::Ellipse, kWhite, 202, 130, 23, 23));
    EXPECT_EQ(ops_of(ops, draw::OpKind::FillEllipse, kNearBlack).size(), 4u);

    const draw::Op* outbd = text_of(ops, "OUTBD");
    const draw::Op* brake = text_of(ops, "3000");
    ASSERT_TRUE(outbd && brake);
    EXPECT_EQ(outbd->font_height, 16);
    EXPECT_EQ(outbd->x, centred_left(239, outbd));
    EXPECT_EQ(brake->color, kGreen);
    EXPECT_EQ(brake->y, 181);

    // Each row of the users table is one string whose columns are made by runs of spaces, so the
    // number of spaces is part of what is checked. Changing a single run also shifts the whole
    // row, because rows are centred by their full width.
    auto sp = [](int n) { return std::string(n, ' '); };
    const std::string users[] = {
        "RUDDER" + sp(12) + "RUDDER" + sp(12) + "RUDDER",
        "ELEVATOR" + sp(9) + "ELEVATOR" + sp(9) + "ELEVATOR",
        "L AIL" + sp(19) + "L AIL R" + sp(19) + "AIL R",
        "L SPLRON" + sp(8) + "L SPLRON R" + sp(8) + "SPLRON R",
        "FLT SPLR" + sp(8) + "LNDG GEAR" + sp(8) + "FLT SPLR",
        "OB GND SPLR" + sp(5) + "N/W STEER" + sp(5) + "IB GND SPLR",
        sp(27) + "NOSE DOOR" + sp(5) + "MLG AUX ACT",
    };
    std::vector<const draw::Op*> table;
    for (const draw::Op* t : test::texts(ops))
        if (t->y >= 270) table.push_back(t);
    // Every text from y 270 down is taken to be a table row. The rows run from 270 to 354 in steps
    // of 14, so any other text added in that area would break the count.
    ASSERT_EQ(table.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(table[i]->text, users[i]);
        EXPECT_EQ(table[i]->y, 270 + 14 * i);
        EXPECT_EQ(table[i]->x, centred_left(159, table[i]));
        EXPECT_EQ(table[i]->font_height, 17);
        EXPECT_EQ(table[i]->color, kWhite);
    }
    // 27 spaces, 9 letters of NOSE DOOR, 5 spaces and 11 of MLG AUX ACT make 52. The leading
    // spaces must survive, since they leave the first column empty and keep the other two in
    // place.
    EXPECT_EQ(table[6]->text.size(), 52u);
}

TEST(EicSynopticHydraulic, SupplyLinesEndOnTheirBoxes) {
    const auto ops = page(kHydraulic);
    const auto lines = ops_of(ops, draw::OpKind::Lines, kWhite);
    ASSERT_EQ(lines.size(), 13u);
    // Every supply line starts and ends on the reservoirs, pressure boxes or
    // pump symbols: none reaches off into the corner.
    for (const draw::Op* l : lines)
        for (const draw::PointF& p : l->p) {
            EXPECT_GE(p.X, 44);
            EXPECT_LE(p.X, 274);
            EXPECT_GE(p.Y, 100);
            EXPECT_LE(p.Y, 232);
        }
    // The last lines of systems 1 and 2 run up into the reservoir.
    EXPECT_TRUE(near(lines[7]->p.back(), 109, 100));
    EXPECT_TRUE(near(lines[12]->p.back(), 209, 100));
}

// ---- AC electrical ----------------------------------------------------------------

TEST(EicSynopticElectrical, ApuGeneratorValuesNeedTheApuRunningAndTheValveOpen) {
    struct Case {
        const char* name;
        double speed, valve, scale;
        bool on;
    } cases[] = {
        {"running, valve open", 0.5, 1, 1, true},
        {"running, valve open, 2x", 0.5, 1, 2, true},
        {"valve closed", 0.5, 0, 1, false},
        {"at 10 percent", 0.1, 1, 1, false},
        {"just above 10 percent", 0.11, 1, 1, true},
        {"speed not a number", kNaN, 1, 1, false},
        {"valve not a number counts as open", 0.5, kNaN, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ops =
            page(kElectrical, json::object(), c.scale, {{975, c.speed}, {978, c.valve}});
        const double s = c.scale;
        // All positions on this page are given relative to the page centre, scaled together with
        // it.
        const double xm = 159 * s;
        EXPECT_TRUE(has_box(ops, draw::OpKind::Rect, kWhite, xm - 35 * s, 220 * s, 70 * s, 55 * s));
        const char* values[] = {"8", "115", "401"};
        const char* off[] = {"0", "0", "0"};
        const char* units[] = {"KVA", "V", "HZ"};
        // The three rows stand 16 apart at y 222, 238 and 254. The value ends 4 left of the centre
        // and its unit starts 1 right of it, so each is recognised by position rather than by
        // text. A search for "0" could not tell the three rows apart once the generator is off.
        for (int i = 0; i < 3; ++i) {
            const double top = (222 + 16 * i) * s;
            bool value = false, unit = false;
            for (const draw::Op* t : test::texts(ops)) {
                // Exact comparison of doubles works here because the coordinates are whole numbers
                // at both scales tested.
                if (t->y != top) continue;
                if (t->x + t->w == xm - 4 * s) {
                    value = true;
                    EXPECT_EQ(t->text, c.on ? values[i] : off[i]);
                    EXPECT_EQ(t->color, c.on ? kGreen : kWhite);
                }
                if (t->x == xm + 1 * s && t->text == units[i]) unit = true;
            }
            // The flags make sure that something stood at the expected place. Without them a row
            // that was not drawn at all would pass, since the checks inside the loop would never
            // run.
            EXPECT_TRUE(value) << i;
            EXPECT_TRUE(unit) << i;
        }
        // The engine-driven generators keep their values.
        const draw::Op* idg2 = text_of(ops, "108");
        ASSERT_NE(idg2, nullptr);
        EXPECT_EQ(idg2->color, kGreen);
        EXPECT_EQ(idg2->x + idg2->w, xm + 94 * s);
    }
}

// Each bus is a dark fill and a green outline of the same box, with its label 2 below the top
// edge. The label centre is listed separately because it is not always the middle of the box: SERV
// BUS spans 175 to 257 and is centred on 217.
TEST(EicSynopticElectrical, BusesGeneratorsAndSources) {
    const auto ops = page(kElectrical);
    const struct {
        const char* label;
        double box_x, box_y, box_w, label_x, label_y;
    } buses[] = {
        {"UTIL BUS 1", 9, 48, 84, 51, 50},  {"UTIL BUS 2", 225, 48, 84, 267, 50},
        {"SERV BUS", 175, 76, 82, 217, 78}, {"BUS 1", 36, 108, 70, 71, 110},
        {"BUS 2", 212, 108, 70, 247, 110},  {"ESS BUS", 124, 128, 70, 159, 130},
    };
    for (const auto& b : buses) {
        SCOPED_TRACE(b.label);
        EXPECT_TRUE(has_box(ops, draw::OpKind::FillRect, kNearBlack, b.box_x, b.box_y, b.box_w, 20));
        EXPECT_TRUE(has_box(ops, draw::OpKind::Rect, kGreen, b.box_x, b.box_y, b.box_w, 20));
        const draw::Op* t = text_of(ops, b.label);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->x, centred_left(b.label_x, t));
        EXPECT_EQ(t->y, b.label_y);
    }
    // The 42 pixel circles end at y 332, exactly where the source boxes below them begin. Circle
    // and box share a centre line: 28 + 21 and 29 + 20 are both 49, which is also where IDG1 is
    // centred.
    EXPECT_TRUE(has_box(ops, draw::OpKind::Ellipse, kGreen, 28, 290, 42, 42));
    EXPECT_TRUE(has_box(ops, draw::OpKind::Ellipse, kWhite, 138, 290, 42, 42));
    EXPECT_TRUE(has_box(ops, draw::OpKind::Ellipse, kGreen, 248, 290, 42, 42));
    // Source boxes are outlines only: nothing fills them.
    EXPECT_TRUE(has_box(ops, draw::OpKind::Rect, kGreen, 29, 332, 40, 20));
    EXPECT_TRUE(has_box(ops, draw::OpKind::Rect, kWhite, 139, 332, 40, 20));
    EXPECT_TRUE(has_box(ops, draw::OpKind::Rect, kGreen, 249, 332, 40, 20));
    // Looks at every dark fill on the page, so it holds only while all of them start above the row
    // of source boxes.
    for (const draw::Op* f : ops_of(ops, draw::OpKind::FillRect, kNearBlack)) EXPECT_LT(f->p[0].Y, 332);
    EXPECT_EQ(texts_of(ops, "GEN").size(), 3u);
    const draw::Op* idg1 = text_of(ops, "IDG1");
    ASSERT_NE(idg1, nullptr);
    EXPECT_EQ(idg1->x, centred_left(49, idg1));
    EXPECT_EQ(idg1->y, 334);
}

// ---- fuel -----------------------------------------------------------------------

TEST(EicSynopticFuel, TankQuantitiesAndTheirUnits) {
    // Tank quantities arrive in gallons and are shown in pounds: 746 times 6.7 is 4998.2, shown as
    // 4998, and 300 times 6.7 is 2010. Only the right tank varies, because its text is the one
    // that has to grow to the left.
    struct Case {
        double right_gallons, scale;
        const char* right;
    } cases[] = {
        {746, 1, "4998"},
        {746, 2, "4998"},
        {74600, 1, "499820"},  // more digits grow leftward, "LBS" stays put
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.right) + " at " + std::to_string(c.scale));
        const auto ops = page(kFuel,
                              {{"FUEL_LB_PER_GAL", 6.7},
                               {"FUEL_LEFT_GAL", 746},
                               {"FUEL_CENTRE_GAL", 300},
                               {"FUEL_RIGHT_GAL", c.right_gallons},
                               {"FUEL_TOTAL_LB", 12345}},
            c.scale);
        const double s = c.scale;
        const double W = 318 * s, xm = 159 * s;
        // The value texts in drawing order: total, centre, left, right.
        std::vector<const draw::Op*> values, units;
        for (const draw::Op* t : test::texts(ops)) {
            // Green marks the values and the text LBS marks the units, and both lists keep the
            // drawing order. Index i in one therefore belongs to index i in the other.
            if (t->color == kGreen) values.push_back(t);
            if (t->text == "LBS") units.push_back(t);
        }
        ASSERT_EQ(values.size(), 4u);
        ASSERT_EQ(units.size(), 4u);
        // The total comes from its own variable and is not added up from the tanks, which would
        // give 2010 + 4998 + 4998 = 12006.
        EXPECT_EQ(values[0]->text, "12345");
        EXPECT_EQ(values[1]->text, "2010");
        EXPECT_EQ(values[2]->text, "4998");
        EXPECT_EQ(values[3]->text, c.right);
        for (const draw::Op* u : units) EXPECT_EQ(u->color, kWhite);

        const draw::Op* label = text_of(ops, "TOTAL FUEL");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->x, 0);
        EXPECT_EQ(label->y, 2 * s);
        EXPECT_EQ(values[0]->x, 0);
        EXPECT_EQ(values[0]->y, 17 * s);
        // The unit follows the measured width of the value, with a gap of 3, so the pair starts at
        // the left edge whatever the number of digits.
        EXPECT_EQ(units[0]->x, values[0]->w + 3 * s);
        EXPECT_EQ(units[0]->y, 17 * s);

        EXPECT_EQ(values[1]->x + values[1]->w, xm - s);
        EXPECT_EQ(units[1]->x, xm + s);
        EXPECT_EQ(values[1]->y, 28 * s);
        EXPECT_EQ(units[1]->y, 28 * s);

        EXPECT_EQ(values[2]->x, 13 * s);
        // 16 is the left margin of 13 plus the gap of 3. The right tank is built the other way
        // round: its unit is fixed 13 from the right edge and the value ends 3 before it.
        EXPECT_EQ(units[2]->x, values[2]->w + 16 * s);
        EXPECT_EQ(values[3]->x + values[3]->w, units[3]->x - 3 * s);
        EXPECT_EQ(units[3]->x + units[3]->w, W - 13 * s);
        for (int i = 2; i < 4; ++i) {
            EXPECT_EQ(values[i]->y, 210 * s);
            EXPECT_EQ(units[i]->y, 210 * s);
        }
    }
}

TEST(EicSynopticFuel, TankOutlineAndFixedSymbols) {
    for (const double s : {1.0, 2.0}) {
        SCOPED_TRACE(s);
        const auto ops = page(kFuel, json::object(), s);
        const double W = 318 * s, xm = 159 * s;
        // The outline: the first blue path, one closed figure through eight corners.
        const auto paths = ops_of(ops, draw::OpKind::Path, kBlue);
        ASSERT_EQ(paths.size(), 3u);  // outline, two engines
        ASSERT_EQ(paths[0]->figures.size(), 1u);
        const auto& outline = paths[0]->figures[0];
        EXPECT_TRUE(outline.closed);
        ASSERT_EQ(outline.p.size(), 8u);
        EXPECT_TRUE(near(outline.p[0], xm - 80 * s, 25 * s));
        EXPECT_TRUE(near(outline.p[1], 10 * s, 70 * s));
        EXPECT_TRUE(near(outline.p[5], W - 10 * s, 280 * s));
        EXPECT_TRUE(near(outline.p[7], xm + 80 * s, 25 * s));
        // The pen stays 2 wide at both scales; only the coordinates grow.
        EXPECT_EQ(paths[0]->width, 2);

        EXPECT_TRUE(has_box(ops, draw::OpKind::FillRect, kCyan, 45 * s, 312 * s, 30 * s, 20 * s));
        EXPECT_TRUE(has_box(ops, draw::OpKind::FillRect, kCyan, W - 75 * s, 312 * s, 30 * s, 20 * s));
        EXPECT_EQ(ops_of(ops, draw::OpKind::Rect, kWhite).size(), 2u + 3u + 1u);  // engine boxes, bars, APU
        // In this table x is already scaled, since it is measured from the scaled centre, while y
        // and d are at design size and are multiplied in the loop. Keep to that split when adding
        // a row.
        const struct {
            double x, y, d;
            uint32_t colour;
            bool filled;
        } circles[] = {
            {xm - 9 * s, 47, 18, kWhite, true},     {xm - 10 * s, 79, 20, kWhite, true},
            {xm - 9 * s, 265, 18, kWhite, false},   {xm - 50 * s, 109, 18, kWhite, true},
            {xm + 50 * s, 109, 18, kWhite, true},   {xm - 118 * s, 141, 18, kGreen, false},
            {xm + 100 * s, 141, 18, kGreen, false}, {xm - 65 * s, 170, 18, kGreen, true},
            {xm + 46 * s, 170, 18, kGreen, true},   {xm - 38 * s, 185, 20, kWhite, true},
            {xm + 18 * s, 185, 20, kWhite, true},   {xm - 65 * s, 265, 18, kWhite, false},
            {xm + 46 * s, 265, 18, kWhite, false},
        };
        int filled = 0;
        for (const auto& c : circles) {
            EXPECT_TRUE(has_box(ops, draw::OpKind::Ellipse, c.colour, c.x, c.y * s, c.d * s, c.d * s))
                << c.x << ", " << c.y;
            if (c.filled) {
                ++filled;
                EXPECT_TRUE(
                    has_box(ops, draw::OpKind::FillEllipse, kNearBlack, c.x, c.y * s, c.d * s, c.d * s));
            }
        }
        // Comparing the total with the eight rows marked as filled also catches a dark disc behind
        // a circle that should be left open.
        EXPECT_EQ(ops_of(ops, draw::OpKind::FillEllipse, kNearBlack).size(), static_cast<size_t>(filled));
        EXPECT_EQ(texts_of(ops, "P").size(), 3u);
        for (const draw::Op* p : texts_of(ops, "P")) EXPECT_EQ(p->font_height, 16 * s);
    }
}

// ---- anti-ice ---------------------------------------------------------------------

TEST(EicSynopticAntiIce, WingsDuctsValvesAndLabels) {
    for (const double s : {1.0, 2.0}) {
        SCOPED_TRACE(s);
        const auto ops = page(kAntiIce, json::object(), s);
        const draw::Op* title = text_of(ops, "ANTI-ICE");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->font_height, 17 * s);

        const auto wings = ops_of(ops, draw::OpKind::Lines, kBlue);
        ASSERT_EQ(wings.size(), 2u);
        for (const draw::Op* w : wings) {
            ASSERT_EQ(w->p.size(), 8u);
            // A Lines operation does not close itself, so the outline is complete only if its
            // eighth point repeats the first.
            EXPECT_TRUE(near(w->p.front(), w->p.back().X, w->p.back().Y));  // back to the start
        }
        // The two wings mirror each other about the page centre, the right one drawn first: 289 is
        // 318 - 29.
        EXPECT_TRUE(near(wings[0]->p[2], 289 * s, 110 * s));
        EXPECT_TRUE(near(wings[1]->p[2], 29 * s, 110 * s));
        EXPECT_EQ(ops_of(ops, draw::OpKind::Lines, kWhite).size(), 8u);

        // Each row holds the circle's corner and then the bar's. The bar starts 7 to the right of
        // the circle and 1 above it, so it is centred across the 18 pixel circle: 51 + 9 and 58 +
        // 2 are both 60.
        const double valves[][4] = {{51, 304, 58, 303},   {61, 334, 68, 333},
                                    {105, 334, 112, 333}, {249, 304, 256, 303},
                                    {196, 334, 203, 333}, {240, 334, 247, 333}};
        for (const auto& v : valves) {
            SCOPED_TRACE(v[0]);
            EXPECT_TRUE(
                has_box(ops, draw::OpKind::FillEllipse, kNearBlack, v[0] * s, v[1] * s, 18 * s, 18 * s));
            EXPECT_TRUE(has_box(ops, draw::OpKind::Ellipse, kBlue, v[0] * s, v[1] * s, 18 * s, 18 * s));
            EXPECT_TRUE(has_box(ops, draw::OpKind::Rect, kBlue, v[2] * s, v[3] * s, 4 * s, 19 * s));
        }
        EXPECT_EQ(ops_of(ops, draw::OpKind::Ellipse, kBlue).size(), 6u);

        const auto cmd = texts_of(ops, "CMD");
        ASSERT_EQ(cmd.size(), 4u);
        const double at[][2] = {{44, 285}, {98, 315}, {246, 285}, {189, 315}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(cmd[i]->color, kBlue);
            EXPECT_EQ(cmd[i]->x, at[i][0] * s);
            EXPECT_EQ(cmd[i]->y, at[i][1] * s);
        }
    }
}

// Shows that the anti-ice page depends on none of the numeric variables, by drawing it with all of
// them set at once and comparing the complete recorded output as text. Any change in a single
// operation makes the strings differ.
TEST(EicSynopticAntiIce, SamePictureWhateverTheSimulation) {
    const std::string quiet = draw::ops_to_json(page(kAntiIce));
    size_t count = 0;
    const host::SimVarInfo* catalogue = host::simvar_catalogue(&count);
    Raw busy, unusable;
    for (size_t i = 0; i < count; ++i) {
        // Text variables are skipped because page() can only set real numbers.
        if (catalogue[i].form == host::Form::Text) continue;
        busy.push_back({catalogue[i].id, 12345.5});
        // NaN and minus infinity alternate through the catalogue so that both kinds of unusable
        // number occur in the same frame.
        unusable.push_back({catalogue[i].id, i % 2 ? kNaN : -kInf});
    }
    EXPECT_EQ(draw::ops_to_json(page(kAntiIce, json::object(), 1, busy)), quiet);
    EXPECT_EQ(draw::ops_to_json(page(kAntiIce, json::object(), 1, unusable)), quiet);
}

// ---- shared: engine symbol, smoothing, bad input ----------------------------------------

TEST(EicSynopticSymbols, EngineSymbolIsOneFigureDrawnTwice) {
    // The base line starts 8 right of and 32 below the ellipse corner on every page, for example
    // 36 + 8 = 44 and 194 + 32 = 226. Only the corner and the distance to the right-hand copy
    // differ from page to page.
    struct Case {
        int mode;
        double x, y;            // ellipse box corner, 26 x 38
        double base_x, base_y;  // first base line's start
        double offset;          // of the right-hand copy
    } cases[] = {
        {kEcs, 36, 194, 44, 226, 222},      {kHydraulic, 18, 172, 26, 204, 256},
        {kElectrical, 0, 310, 8, 342, 290}, {kFuel, 0, 303, 8, 335, 291},
        {kAntiIce, 0, 303, 8, 335, 291},
    };
    for (const Case& c : cases) {
        for (const double s : {1.0, 2.0}) {
            SCOPED_TRACE("page " + std::to_string(c.mode) + " at " + std::to_string(s));
            const auto ops = page(c.mode, json::object(), s);
            std::vector<size_t> fills;
            for (size_t i = 0; i < ops.size(); ++i)
                if (ops[i].op == draw::OpKind::FillPath) fills.push_back(i);
            // The engine symbols must be the only filled paths on each page, which is what lets
            // their fills serve as starting points for the checks below.
            ASSERT_EQ(fills.size(), 2u);
            for (int k = 0; k < 2; ++k) {
                const double dx = k * c.offset * s;
                const size_t i = fills[k];
                // One symbol is five operations in a row: fill, outline and three base lines. The
                // check keeps the reads up to i + 4 inside the vector.
                ASSERT_LT(i + 4, ops.size());
                const draw::Op& fill = ops[i];
                const draw::Op& outline = ops[i + 1];
                EXPECT_EQ(fill.color, kNearBlack);
                EXPECT_EQ(outline.op, draw::OpKind::Path);
                EXPECT_EQ(outline.color, kBlue);
                EXPECT_EQ(outline.width, 2);
                EXPECT_TRUE(outline.aa);
                // One closed figure each time: adding it again would double it.
                ASSERT_EQ(fill.figures.size(), 1u);
                ASSERT_EQ(outline.figures.size(), 1u);
                EXPECT_TRUE(outline.figures[0].closed);
                // The starting values lie far outside any page, so the first point replaces both.
                // The horizontal extent is compared with a small tolerance, because the points of
                // a curved outline need not land exactly on the box edges.
                double x0 = 1e9, x1 = -1e9;
                for (const draw::PointF& p : outline.figures[0].p) {
                    x0 = std::fmin(x0, p.X);
                    x1 = std::fmax(x1, p.X);
                }
                EXPECT_NEAR(x0, c.x * s + dx, 0.15);
                EXPECT_NEAR(x1, (c.x + 26) * s + dx, 0.15);
                for (int l = 0; l < 3; ++l) {
                    EXPECT_EQ(ops[i + 2 + l].op, draw::OpKind::Line);
                    EXPECT_EQ(ops[i + 2 + l].color, kBlue);
                    EXPECT_EQ(ops[i + 2 + l].width, 2);
                }
                EXPECT_TRUE(near(ops[i + 2].p[0], c.base_x * s + dx, c.base_y * s));
            }
        }
    }
}

// Smoothing is a setting that stays in force until it is switched, so each rule also tests that
// the drawing code switched it at the right moment. The anti-ice rows show this: its straight
// lines and valve bars are expected to be smoothed.
TEST(EicSynopticSymbols, SmoothingOffForStraightItemsOnForRoundOnes) {
    struct Rule {
        int mode;
        draw::OpKind op;
        uint32_t colour;
        float width;  // 0: any
        bool aa;
    } rules[] = {
        {kEcs, draw::OpKind::Line, kGreen, 6, false},
        {kEcs, draw::OpKind::Ellipse, kWhite, 1, true},
        {kEcs, draw::OpKind::FillEllipse, kNearBlack, 0, true},
        {kEcs, draw::OpKind::Rect, kGreen, 1, false},
        {kHydraulic, draw::OpKind::Rect, kWhite, 1, false},
        {kHydraulic, draw::OpKind::Lines, kWhite, 1, false},
        {kHydraulic, draw::OpKind::Ellipse, kWhite, 1, true},
        {kElectrical, draw::OpKind::Line, kGreen, 6, false},
        {kElectrical, draw::OpKind::Rect, kGreen, 1, false},
        {kElectrical, draw::OpKind::Rect, kWhite, 1, false},
        {kElectrical, draw::OpKind::Ellipse, kGreen, 1, true},
        {kElectrical, draw::OpKind::Ellipse, kWhite, 1, true},
        {kElectrical, draw::OpKind::Line, kWhite, 1, false},
        {kFuel, draw::OpKind::Line, kGreen, 6, false},
        {kFuel, draw::OpKind::Lines, kGreen, 6, false},
        {kFuel, draw::OpKind::Line, kWhite, 1, false},
        {kFuel, draw::OpKind::Rect, kWhite, 0, false},
        {kFuel, draw::OpKind::Rect, kBlue, 2, false},
        {kFuel, draw::OpKind::Ellipse, kWhite, 1, true},
        {kFuel, draw::OpKind::Ellipse, kGreen, 2, true},
        {kFuel, draw::OpKind::Path, kBlue, 2, true},
        {kAntiIce, draw::OpKind::Lines, kWhite, 1, true},
        {kAntiIce, draw::OpKind::Rect, kBlue, 1, true},
    };
    for (const Rule& r : rules) {
        SCOPED_TRACE("page " + std::to_string(r.mode) + " " + draw::op_kind_name(r.op));
        const auto ops = page(r.mode);
        int n = 0;
        for (const draw::Op* op : ops_of(ops, r.op, r.colour)) {
            if (r.width != 0 && op->width != r.width) continue;
            ++n;
            EXPECT_EQ(op->aa, r.aa);
        }
        // Without this a rule that matches no operation would pass unnoticed, for instance after a
        // colour or pen width changed.
        EXPECT_GT(n, 0);
    }
    // The ECS APU box comes straight after the round APU bleed valve, with no
    // switch back; the bleed pressure boxes before it are straight.
    const auto ecs = page(kEcs);
    for (const draw::Op* box : ops_of(ecs, draw::OpKind::Rect, kWhite)) {
        // Only two boxes matter in this loop, and the others are passed over. That both are drawn
        // is asserted in BoxesMaskTheDuctsBelowThem.
        if (near(box->p[0], 139, 265)) {
            EXPECT_TRUE(box->aa);
        }
        if (near(box->p[0], 106, 202)) {
            EXPECT_FALSE(box->aa);
        }
    }
}

// Puts the same unusable number into all listed variables of a page at once and compares the
// result with a frame drawn without them. The anti-ice page has an empty list here, as
// SamePictureWhateverTheSimulation already covers it with the whole catalogue.
TEST(EicSynopticBadInput, EveryPageStillDrawsWithUnusableValues) {
    struct PageVars {
        int mode;
        const char* title;
        std::vector<uint32_t> vars;
    } pages[] = {
        {kEcs, "ECS", {981, 983}},
        {kHydraulic, "HYDRAULIC", {732, 733, 734, 735, 736, 737}},
        {kElectrical, "AC ELECTRICAL", {975, 978}},
        {kFuel, "FUEL", {791, 303, 304, 305, 306}},
        {kAntiIce, "ANTI-ICE", {}},
    };
    for (const PageVars& p : pages) {
        const auto reference = page(p.mode);
        for (const double v : {kNaN, kInf, -kInf, 1e300, -1e300}) {
            SCOPED_TRACE(std::string(p.title) + " with " + std::to_string(v));
            Raw raw;
            for (uint32_t id : p.vars) raw.push_back({id, v});
            const auto ops = page(p.mode, json::object(), 1, raw);
            ASSERT_NE(text_of(ops, p.title), nullptr);
            // The page runs to its end: the last op is the reference's.
            ASSERT_FALSE(ops.empty());
            // If drawing stopped early, the last operation would normally differ in kind or colour
            // from the reference. The shape count below covers losses in the middle of the page.
            EXPECT_EQ(ops.back().op, reference.back().op);
            EXPECT_EQ(ops.back().color, reference.back().color);
            // Every shape is still drawn (the bars aside, which the values move).
            auto shapes = [](const std::vector<draw::Op>& list) {
                // Texts are left out of the count too, because a value that cannot be shown may
                // change them. Only the number of remaining shapes is compared, not their
                // positions.
                size_t n = 0;
                for (const auto& op : list)
                    if (op.op != draw::OpKind::Text && !(op.op == draw::OpKind::FillRect && op.color == kGreen)) ++n;
                return n;
            };
            EXPECT_EQ(shapes(ops), shapes(reference));
        }
    }
}

}  // namespace
