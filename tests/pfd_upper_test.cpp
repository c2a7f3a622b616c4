// PFD upper canvas: frame and layers, attitude, speed tape, altitude tape,
// readouts and mode annunciations, through the recorded drawing operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "fixture.h"

namespace {

using module::G_PFD;

// NEAR_BLACK is one step from the 0x020202 of the lower canvas and of the heading's text
// background. The exact match on 0x030303 is what tells the masks and tape backgrounds from these.
constexpr uint32_t WHITE = 0xFFFFFF, GREEN = 0x00FF00, MAGENTA = 0xFF80FF, CYAN = 0x80FFFF;
constexpr uint32_t TAN = 0xCA8F4A, RED = 0xFF0000, NEAR_BLACK = 0x030303;

// Module state outlives a test, so every scenario states the published
// settings the PFD reads; `simvars`, `published` and `named` are extra JSON
// members.
std::string scenario(const std::string& simvars, const std::string& published = "",
                     const std::string& named = "") {
    // Each key once: the extra settings replace the defaults.
    nlohmann::json pub = {{"pfd_dh", 200}, {"pfd_baro_press", 0}, {"ap_activ_vnav", 0}};
    // update() replaces a key that is already there and adds the others, so a test can override
    // one setting and keep the rest. The argument is bare members; the braces are added here, and
    // text that does not parse throws.
    if (!published.empty()) pub.update(nlohmann::json::parse("{" + published + "}"));
    std::string s = R"({"simvars": {)" + simvars + R"(}, "published": )" + pub.dump();
    // Both weights are above 40000, which lets the take-off speeds be computed. Extra named
    // members are appended, not merged, so they must not repeat these two keys; tests that need
    // other weights set them on the host.
    s += R"(, "named": {"serv_ac_peso_total": 60000, "serv_ac_peso_max": 80000)";
    if (!named.empty()) s += ", " + named;
    return s + "}}";
}

using test::select;

// The font size stands for the group of texts: 13 for the pitch ladder, 15 for the hundreds of the
// altitude tape and 18 for its drum. Sizes are compared exactly, so this is for design size.
std::vector<const draw::Op*> vector_texts(const std::vector<draw::Op>& ops, float size) {
    std::vector<const draw::Op*> out;
    for (const auto& op : ops)
        if (op.op == draw::OpKind::Text && op.kind == "vector" && op.font_size == size) out.push_back(&op);
    return out;
}

// Pointer subtraction, valid for operations that are elements of this very vector. The result is
// the place in the drawing order.
int index_of(const std::vector<draw::Op>& ops, const draw::Op* op) { return static_cast<int>(op - ops.data()); }

// ---- frame ---------------------------------------------------------------------

TEST(PfdFrame, LayersDrawInOrderOnTruncatedDesignValues) {
    // Flight director and autopilot are on so that the command bars and the AP label take part in
    // the order check.
    test::Cockpit cp(scenario(R"("FD_ON": 1, "AP_ENGAGED": 1)"));
    const auto& ops = cp.frame_ops(G_PFD, 1);
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops[0].op, draw::OpKind::Clear);
    EXPECT_EQ(ops[0].color, NEAR_BLACK);

    // sy is 0.9999999999999999 at 197 rows: whole design values scaled by it
    // and truncated lose a pixel.
    const auto horizon = select(ops, draw::OpKind::Line, WHITE, 2);
    ASSERT_FALSE(horizon.empty());
    // The line is 104 wide around x 137. Its row shows the lost pixel: a design value of 110 times
    // sy is just below 110 and truncates to 109, the centre row used throughout these tests.
    EXPECT_EQ(horizon[0]->p[0].X, 85);
    EXPECT_EQ(horizon[0]->p[0].Y, 109);
    EXPECT_EQ(horizon[0]->p[1].X, 189);

    std::vector<const draw::Op*> rects = select(ops, draw::OpKind::FillRect, NEAR_BLACK);
    // Finds a black rectangle by its exact top left corner. Speed background and both bands start
    // at x 0 and differ in y, so the corner is enough to name them.
    auto rect_at = [&](float x, float y) -> const draw::Op* {
        for (const auto* r : rects)
            if (r->p[0].X == x && r->p[0].Y == y) return r;
        return nullptr;
    };
    const draw::Op* speed_bg = rect_at(0, 19);
    const draw::Op* alt_bg = rect_at(210, 19);
    const draw::Op* top_band = rect_at(0, 0);
    const draw::Op* bottom_band = rect_at(0, 177);
    ASSERT_TRUE(speed_bg && alt_bg && top_band && bottom_band);
    EXPECT_EQ(speed_bg->p[2].X, 64);
    EXPECT_EQ(speed_bg->p[2].Y, 19 + 176);
    EXPECT_EQ(alt_bg->p[2].X, 285);
    EXPECT_EQ(top_band->p[2].X, 275);
    EXPECT_EQ(top_band->p[2].Y, 39);
    // Height and position are truncated apart, so the band ends at 198, a pixel below the 197 rows
    // of the canvas, and leaves no gap there.
    EXPECT_EQ(bottom_band->p[2].Y, 177 + 21);
    EXPECT_FALSE(speed_bg->aa);
    EXPECT_FALSE(top_band->aa);

    const auto sky = select(ops, draw::OpKind::FillRect, 0x4073C8);
    const auto fd = select(ops, draw::OpKind::Polygon, MAGENTA, 1);
    const draw::Op* speed_label = test::find_text(ops, "0");
    const draw::Op* alt_label = test::find_text(ops, "000");
    const draw::Op* ap = test::find_text(ops, "AP");
    const draw::Op* heading = test::find_text(ops, "000");
    // At altitude 0 and heading 0 both the hundreds label and the heading read 000. The font kind
    // separates them, and this loop replaces the first match by the GDI one.
    for (const auto& op : ops)
        if (op.op == draw::OpKind::Text && op.kind == "gdi" && op.text == "000") heading = &op;
    ASSERT_TRUE(!sky.empty() && !fd.empty() && speed_label && alt_label && ap && heading);
    // 14 here and 29 at twice the size are what 15 times sy gives after truncation, since sy is a
    // hair below 1 and below 2.
    EXPECT_EQ(heading->font_height, 14);
    EXPECT_EQ(heading->font_width, 6);
    EXPECT_EQ(heading->bg, 0x020202);

    // The order matters to the picture: tape labels come before the top band, which covers what
    // runs past the tape's end, and the mode labels and heading come later so that no band paints
    // over them.
    const int order[] = {index_of(ops, sky[0]),     index_of(ops, speed_bg),  index_of(ops, fd[0]),
                         index_of(ops, speed_label), index_of(ops, alt_label), index_of(ops, top_band),
                         index_of(ops, ap),          index_of(ops, heading)};
    for (size_t i = 1; i < std::size(order); ++i) EXPECT_LT(order[i - 1], order[i]) << i;

    // The lower canvas starts from its own background.
    const auto& lower = cp.ops(G_PFD, 2);
    ASSERT_FALSE(lower.empty());
    EXPECT_EQ(lower[0].op, draw::OpKind::Clear);
    EXPECT_EQ(lower[0].color, 0x020202);
}

TEST(PfdFrame, TwiceTheDesignSizeScalesPositionsNotPens) {
    test::Cockpit cp(scenario(""), 2.0);
    const auto& ops = cp.frame_ops(G_PFD, 1);
    // The pen is still 2 at twice the size; a scaled pen would leave this list empty.
    const auto horizon = select(ops, draw::OpKind::Line, WHITE, 2);
    ASSERT_FALSE(horizon.empty());
    EXPECT_EQ(horizon[0]->p[0].X, 274 - 104);
    EXPECT_EQ(horizon[0]->p[1].X, 274 + 104);
    EXPECT_EQ(horizon[0]->p[0].Y, 219);  // trunc(220 x 1.9999999999999998)
    const draw::Op* heading = nullptr;
    for (const auto& op : ops)
        if (op.op == draw::OpKind::Text && op.kind == "gdi" && op.text == "000") heading = &op;
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->font_height, 29);
    EXPECT_EQ(heading->font_width, 12);
}

TEST(PfdFrame, BadValuesStillDrawAFrame) {
    // JSON cannot hold NaN or infinity, so the values are written by variable number once the
    // scenario is loaded. The flags in the scenario switch on the optional parts, so that the bad
    // values reach their code as well.
    const double inf = std::numeric_limits<double>::infinity();
    const uint32_t ids[] = {78, 80, 69, 793, 794, 40, 41, 61, 63, 64, 74, 84, 75, 76,
                            109, 116, 118, 556, 614, 907, 604};
    for (double v : {std::nan(""), inf, -inf, 1e300, -1e300, 3e9, -3e9}) {
        test::Cockpit cp(scenario(
            R"("ON_GROUND": 1, "FD_ON": 1, "GLIDE_SLOPE_FLAG": 1, "NAV1_SIGNAL": 1, "AP_ENGAGED": 1,)"
            R"( "GPS_DRIVES_NAV": 1, "AP_MACH_HOLD": 0)",
            R"("pfd_baro_press": 1, "ap_activ_vnav": 1)", R"("fmcVRX640_vnav_active": 1)"));
        for (uint32_t id : ids) cp.host.set_real(id, v);
        // The weights feed the take-off speeds, which are wanted because the aircraft is on the
        // ground.
        cp.host.set_named("serv_ac_peso_total", v);
        cp.host.set_named("serv_ac_peso_max", v);
        cp.frames(3);
        const auto& ops = cp.ops(G_PFD, 1);
        ASSERT_FALSE(ops.empty()) << v;
        EXPECT_EQ(ops[0].op, draw::OpKind::Clear) << v;
        // Two tape backgrounds and two bands are the least that must remain.
        EXPECT_EQ(select(ops, draw::OpKind::FillRect, NEAR_BLACK).size() >= 4, true) << v;
        for (const auto& op : ops)
            for (const auto& p : op.p) ASSERT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y)) << v;
    }
}

// ---- attitude ------------------------------------------------------------------

struct LadderMark {
    // Screen rows grow downward, so a negative dy is a mark above the horizon.
    int dy;          // from the horizon, design pixels
    int half_width;  // 6, 12 or 17
};

// White 1 lines centred on xc at bank 0, relative to the horizon line.
std::vector<LadderMark> ladder(const std::vector<draw::Op>& ops, float horizon_y) {
    std::vector<LadderMark> out;
    for (const auto* op : select(ops, draw::OpKind::Line, WHITE, 1)) {
        // Half the length, which also gives the centre: a mark has to be level and centred on 137.
        // The tape ticks are thin, white and level too, but lie elsewhere; the three permitted
        // half widths leave out the other lines.
        const float hw = (op->p[1].X - op->p[0].X) / 2;
        if (op->p[0].X + hw != 137 || op->p[0].Y != op->p[1].Y) continue;
        if (hw != 6 && hw != 12 && hw != 17) continue;
        // The horizon row may have a fraction and so may the marks; their difference is rounded to
        // the nearest whole pixel.
        out.push_back({static_cast<int>(std::lround(op->p[0].Y - horizon_y)), static_cast<int>(hw)});
    }
    return out;
}

TEST(PfdAttitude, LadderWindowMovesWithTwiceThePitch) {
    struct Case {
        // 2.8 pixels stand for a degree, so the labelled marks are 28 apart and the small ones 7,
        // or 2.5 degrees. From pitch 0 to 10 the window gains the group around 56 below the
        // horizon and loses the marks at -35 and -42 above it.
        double pitch;
        std::vector<std::pair<int, int>> marks;  // (dy, half width), drawing order
        std::vector<std::pair<std::string, int>> labels;  // (text, top relative to the horizon)
    } cases[] = {
        {0,
         {{-28, 17}, {-7, 6}, {-14, 12}, {-21, 6}, {-35, 6}, {-42, 12},  // above: each mark alone
          {28, 17}, {7, 6}, {14, 12}, {21, 6}},                          // below: one whole group
         {{"10", -37}, {"10", -37}, {"10", 19}, {"10", 19}}},
        {10,
         {{-28, 17}, {-7, 6}, {-14, 12}, {-21, 6},
          {28, 17}, {7, 6}, {14, 12}, {21, 6}, {56, 17}, {35, 6}, {42, 12}, {49, 6}},
         {{"10", -37}, {"10", -37}, {"10", 19}, {"10", 19}, {"20", 47}, {"20", 47}}},
    };
    for (const auto& c : cases) {
        test::Cockpit cp(scenario(R"("PITCH_DEG": )" + std::to_string(c.pitch)));
        const auto& ops = cp.frame_ops(G_PFD, 1);
        // At pitch 10 the horizon is expected on row 109 - 28 = 81, and all offsets are taken from
        // there.
        const float horizon = 109 - static_cast<float>(2.8 * c.pitch);  // 28 pixels up at +10
        const auto marks = ladder(ops, horizon);
        ASSERT_EQ(marks.size(), c.marks.size()) << c.pitch;
        for (size_t i = 0; i < marks.size(); ++i) {
            EXPECT_EQ(marks[i].dy, c.marks[i].first) << c.pitch << " mark " << i;
            EXPECT_EQ(marks[i].half_width, c.marks[i].second) << c.pitch << " mark " << i;
        }
        const auto labels = vector_texts(ops, 13);
        std::vector<const draw::Op*> pitch_labels;
        // AP and FD1 may be drawn in the same 13 font, so they are left out by their text.
        for (const auto* l : labels)
            if (l->text != "AP" && l->text != "FD1") pitch_labels.push_back(l);
        ASSERT_EQ(pitch_labels.size(), c.labels.size()) << c.pitch;
        for (size_t i = 0; i < pitch_labels.size(); ++i) {
            const auto* l = pitch_labels[i];
            EXPECT_EQ(l->text, c.labels[i].first);
            // A label's top is 9 above its mark: the mark at -28 has -37, the one at 28 has 19 and
            // the one at 56 has 47.
            EXPECT_NEAR(l->y - horizon, c.labels[i].second, 0.01) << c.pitch << " label " << i;
            // Right-aligned to the left end of the line, or starting at its right end.
            if (i % 2 == 0)
                EXPECT_NEAR(l->x + l->w, 120, 0.01);
            else
                EXPECT_NEAR(l->x, 154, 0.01);
        }
    }
}

TEST(PfdAttitude, BankTurnsSphereAndPointerButNotTheScale) {
    // A bank of 90 makes the turn easy to follow: a point (x, y) from the centre goes to (-y, x).
    // The slip value moves the rectangle off the middle, so a wrong sign would show.
    test::Cockpit cp(scenario(R"("BANK_DEG": 90, "SLIP_SKID": 100)"));
    const auto& ops = cp.frame_ops(G_PFD, 1);
    const auto white2_lines = select(ops, draw::OpKind::Line, WHITE, 2);
    ASSERT_FALSE(white2_lines.empty());
    const auto* horizon = white2_lines[0];  // a quarter turn clockwise: vertical
    // The ends (-52, 0) and (52, 0) go to (0, -52) and (0, 52), so the line runs from row 57 to
    // row 161.
    EXPECT_NEAR(horizon->p[0].X, 137, 1e-3);
    EXPECT_NEAR(horizon->p[0].Y, 109 - 52, 1e-3);
    EXPECT_NEAR(horizon->p[1].Y, 109 + 52, 1e-3);

    const auto polygons = select(ops, draw::OpKind::Polygon, WHITE, 2);
    const draw::Op* pointer = nullptr;
    const draw::Op* zero_index = nullptr;
    for (const auto* p : polygons) {
        if (p->p.size() != 3) continue;
        // The pointer's tip (0, -52) turns to (52, 0), which is (189, 109). The fixed index keeps
        // its tip at (137, 57), where the pointer's would be with no bank.
        if (std::fabs(p->p[0].X - 189) < 1e-3 && std::fabs(p->p[0].Y - 109) < 1e-3) pointer = p;
        if (p->p[0].X == 137 && p->p[0].Y == 57 && p->p[1].X == 142 && p->p[1].Y == 48) zero_index = p;
    }
    EXPECT_NE(pointer, nullptr) << "bank pointer tip turned to the right of the centre";
    EXPECT_NE(zero_index, nullptr) << "fixed zero index unchanged";

    // The slip rectangle: left edge trunc(0.08 x 100 - 6) = 2, top -38, turned.
    const auto slip = select(ops, draw::OpKind::Rect, WHITE, 2);
    ASSERT_EQ(slip.size(), 1u);
    // The corner (2, -38) becomes (38, 2) after the quarter turn, thus x 175 and y 111.
    EXPECT_NEAR(slip[0]->p[0].X, 137 + 38, 1e-3);
    EXPECT_NEAR(slip[0]->p[0].Y, 109 + 2, 1e-3);
}

TEST(PfdAttitude, FlightDirectorAndGlideSlopeDiamondNeedTheirFlags) {
    // The first case has the receiver signal but neither flag, the second has all of them. The
    // signal is there both times, so what changes comes from FD_ON and GLIDE_SLOPE_FLAG.
    struct Case {
        const char* simvars;
        bool fd, gs;
    } cases[] = {
        {R"("FD_ON": 0, "NAV1_SIGNAL": 1, "GLIDE_SLOPE_FLAG": 0)", false, false},
        {R"("FD_ON": 1, "NAV1_SIGNAL": 1, "GLIDE_SLOPE_FLAG": 1, "NAV1_GLIDE_SLOPE_DEVIATION": 20)", true, true},
    };
    for (const auto& c : cases) {
        test::Cockpit cp(scenario(c.simvars));
        const auto& ops = cp.frame_ops(G_PFD, 1);
        bool bars = false;  // the command bars are the magenta 1 triangles
        // The point count is tested because magenta polygons with a pen of 1 need not all be
        // command bars.
        for (const auto* p : select(ops, draw::OpKind::Polygon, MAGENTA, 1)) bars |= p->p.size() == 3;
        EXPECT_EQ(bars, c.fd) << c.simvars;
        EXPECT_EQ(test::find_text(ops, "FD1") != nullptr, c.fd) << c.simvars;
        // The localizer diamond is always there; the glide-slope one only with both flags.
        const auto diamonds = select(ops, draw::OpKind::Polygon, MAGENTA, 2);
        ASSERT_EQ(diamonds.size(), c.gs ? 2u : 1u) << c.simvars;
        if (c.gs) {
            // The deviation of 20 moves the diamond 0.37 x 20 = 7.4 pixels down, to 116.4. It is
            // the second of the two, the localizer diamond being drawn first.
            EXPECT_NEAR(diamonds[1]->p[0].Y, 109 + 0.37 * 20, 1e-3);
        }
    }
}

// ---- speed tape ----------------------------------------------------------------

TEST(PfdSpeedTape, ScaleCentresTheSpeedOnTheIndex) {
    for (double speed : {0.0, 260.0}) {
        test::Cockpit cp(scenario(R"("IAS_KT": )" + std::to_string(speed)));
        const auto& ops = cp.frame_ops(G_PFD, 1);
        // The scale's label for the present speed is found by its text; 0 and 260 are speeds that
        // have one.
        const draw::Op* label = test::find_text(ops, std::to_string(static_cast<int>(speed)));
        ASSERT_NE(label, nullptr);
        EXPECT_NEAR(label->y + label->h / 2, 109, 1.0) << speed;
        EXPECT_NEAR(label->x + label->w, 36, 1.0) << speed;
        float lowest_tick = 0;
        // Level lines ending at x 42 are the ticks of this tape. The largest y is the lowest tick,
        // since rows count downward.
        for (const auto* l : select(ops, draw::OpKind::Line, WHITE, 1))
            if (l->p[1].X == 42 && l->p[0].Y == l->p[1].Y) lowest_tick = std::max(lowest_tick, l->p[0].Y);
        if (speed == 0) {
            EXPECT_NEAR(lowest_tick, 109, 1e-3);  // nothing below zero knots
        }
    }
}

TEST(PfdSpeedTape, BarberPoleStacksUpFromTheOverspeedPosition) {
    // The limit is stored as knots times 128: 35840 is 280 and 32000 is 250. The squares are 8
    // apart and go up to row 21, so starting at 109 - 24 = 85 there are (85 - 21) / 8 + 1 = 9,
    // starting at 109 there are 12, and at 149 there are 17.
    struct Case {
        double speed, limit_raw;
        float lowest;
        size_t count;
    } cases[] = {
        {250, 35840, 109 - 24, 9},   // 30 knots below 280: 0.8 pixels per knot above the index
        {280, 35840, 109, 12},       // at the limit it meets the index
        {300, 32000, 109 + 40, 17},  // 50 knots over 250
    };
    for (const auto& c : cases) {
        test::Cockpit cp(
            scenario(R"("IAS_KT": )" + std::to_string(c.speed) + R"(, "VMO_KT_X128": )" + std::to_string(c.limit_raw)));
        cp.frames(1);
        // A red pen of 4 is the mark of the pole. The squares are recorded from the overspeed
        // position upward, so front() is the lowest.
        const auto pole = select(cp.ops(G_PFD, 1), draw::OpKind::Line, RED, 4);
        ASSERT_EQ(pole.size(), c.count) << c.speed;
        EXPECT_EQ(pole.front()->p[0].Y, c.lowest);
        EXPECT_EQ(pole.back()->p[0].Y, 21);  // the last square at or below the tape top
        for (size_t i = 1; i < pole.size(); ++i) EXPECT_EQ(pole[i - 1]->p[0].Y - pole[i]->p[0].Y, 8);
        EXPECT_EQ(pole[0]->p[0].X, 39);
        EXPECT_EQ(pole[0]->p[1].X, 43);
    }
}

// Green 1 lines of the trend vector, at x 55 to 61.
std::vector<const draw::Op*> trend_lines(const std::vector<draw::Op>& ops) {
    // The range takes in the shaft at 58 and the barbs from 55 to 61, and keeps out other thin
    // green lines such as the arrow of the VNAV block.
    std::vector<const draw::Op*> out;
    for (const auto* l : select(ops, draw::OpKind::Line, GREEN, 1))
        if (l->p[0].X >= 55 && l->p[0].X <= 61) out.push_back(l);
    return out;
}

TEST(PfdSpeedTape, TrendVectorOnlyBeyondTwoKnots) {
    // The trend is ten times the change over the interval: 0.2 knots give 2, which is not enough,
    // and 0.25 give 2.5. Tips are truncated, 106.5 to 106 and 111.5 to 111, and the barbs end 4
    // pixels back toward the index.
    struct Case {
        double from, to;  // speed at the start and the end of a sampling interval
        float tip;        // 0: no vector
        float barb;
    } cases[] = {
        {100, 100.2, 0, 0},                   // trend exactly 2
        {100, 99.8, 0, 0},                    // exactly -2
        {100, 100.25, 106, 110},              // 2.5: up to trunc(109 - 2.5), arrowhead below the tip
        {100, 99.75, 111, 107},               // -2.5
    };
    for (const auto& c : cases) {
        // A clock that is not a number must not jam the sampler.
        test::Cockpit cp(scenario(R"("IAS_KT": )" + std::to_string(c.from)));
        cp.set(host::SIM_CLOCK_S, std::nan(""));
        cp.frames(1);
        // The sampler's state outlives tests; a clock past any earlier
        // interval's end lets three frames close one interval in either phase.
        cp.set(host::SIM_CLOCK_S, 1000000);
        cp.frames(1, 1.0);
        cp.frames(1, 0.125);
        // The speed changes just before the last frame, so the frames that open the interval see
        // the old speed and the one that closes it sees the new.
        cp.set(host::IAS_KT, c.to);
        cp.frames(1, 0.625);
        const auto lines = trend_lines(cp.ops(G_PFD, 1));
        if (c.tip == 0) {
            EXPECT_TRUE(lines.empty()) << c.to;
            continue;
        }
        ASSERT_EQ(lines.size(), 3u) << c.to;
        EXPECT_EQ(lines[0]->p[0].X, 58);
        EXPECT_EQ(lines[0]->p[0].Y, 109);
        EXPECT_EQ(lines[0]->p[1].Y, c.tip);
        EXPECT_EQ(lines[1]->p[0].X, 55);
        EXPECT_EQ(lines[1]->p[0].Y, c.barb);
        EXPECT_EQ(lines[1]->p[1].Y, c.tip);
        EXPECT_EQ(lines[2]->p[1].X, 61);
        EXPECT_EQ(lines[2]->p[1].Y, c.barb);
    }
}

// A row of the take-off list: the label and colour come from one text, the value from the text
// recorded right after it.
struct TakeoffRow {
    std::string label, value;
    uint32_t color;
};

std::vector<TakeoffRow> takeoff_rows(const std::vector<draw::Op>& ops) {
    std::vector<TakeoffRow> rows;
    const auto t = test::texts(ops);
    // The bound i + 1 < size() keeps the look at the next text in range, and with no texts at all
    // the loop does not run.
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        const std::string& s = t[i]->text;
        // Two characters starting with V at x 0 select VT, V2, VR and V1; longer texts such as the
        // VS readout do not match.
        if (t[i]->kind != "gdi" || t[i]->x != 0 || s.size() != 2 || s[0] != 'V') continue;
        EXPECT_EQ(t[i + 1]->y, t[i]->y) << s;
        EXPECT_EQ(t[i + 1]->x + t[i + 1]->w, 42) << s;  // value right-aligned to the tape
        rows.push_back({s, t[i + 1]->text, t[i]->color});
    }
    return rows;
}

bool takeoff_cover(const std::vector<draw::Op>& ops) {
    // The cover is the black rectangle at row 123, which is 124 sy truncated. The tape background
    // and the bands have other corners, so they are not taken for it.
    for (const auto* r : select(ops, draw::OpKind::FillRect, NEAR_BLACK))
        if (r->p[0].X == 0 && r->p[0].Y == 123) return true;
    return false;
}

TEST(PfdSpeedTape, TakeoffSpeedsFromWeightFlapsAndAltitude) {
    // The factor f applies to V1, VR and V2, and VT is V2 plus 33: at 2500 feet 154 x 1.08 =
    // 166.32 and 166.32 + 33 = 199.32. Scaling VT itself would give 201. The values are cut to
    // whole knots at the end.
    struct Case {
        double altitude, flaps;
        const char* vt;
        const char* v2;
        const char* vr;
        const char* v1;
    } cases[] = {
        {0, 8, "187", "154", "142", "140"},
        {0, 20, "175", "142", "132", "130"},
        {2500, 8, "199", "166", "153", "151"},  // f = 1.08: 151.2, 153.36, 166.32, 199.32
    };
    for (const auto& c : cases) {
        test::Cockpit cp(scenario(R"("ON_GROUND": 1, "ALTITUDE_FT": )" + std::to_string(c.altitude) +
                                  R"(, "FLAP_ANGLE_DEG": )" + std::to_string(c.flaps)));
        const auto& ops = cp.frame_ops(G_PFD, 1);
        const auto rows = takeoff_rows(ops);
        // The count must be fatal, as four rows are then read by index.
        ASSERT_EQ(rows.size(), 4u);
        const std::vector<std::pair<std::string, std::string>> expected = {
            {"VT", c.vt}, {"V2", c.v2}, {"VR", c.vr}, {"V1", c.v1}};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(rows[i].label, expected[i].first);
            EXPECT_EQ(rows[i].value, expected[i].second) << rows[i].label << " at " << c.altitude << " ft, flaps " << c.flaps;
            EXPECT_EQ(rows[i].color, i == 0 ? MAGENTA : CYAN);
        }
        EXPECT_TRUE(takeoff_cover(ops));
    }

    // Row tops: trunc(124 sy), then 13, 26 and 39 sy added and truncated again.
    test::Cockpit cp(scenario(R"("ON_GROUND": 1, "FLAP_ANGLE_DEG": 8)"));
    cp.frames(1);
    // Adding 13 sy to 123 gives 136 in double arithmetic, because the tiny shortfall is rounded
    // away in the sum. So the rows stay 13 apart and lose a pixel once, not at each step.
    const float tops[] = {123, 136, 149, 162};
    const char* labels[] = {"VT", "V2", "VR", "V1"};
    for (int i = 0; i < 4; ++i) {
        const draw::Op* l = test::find_text(cp.ops(G_PFD, 1), labels[i]);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->y, tops[i]) << labels[i];
    }
    // Between the two tables the speeds last computed stay.
    cp.set(host::FLAP_ANGLE_DEG, 15);
    cp.frames(1);
    EXPECT_EQ(takeoff_rows(cp.ops(G_PFD, 1))[3].value, "140");
    // In the air: no list and no cover.
    cp.set(host::ON_GROUND, 0);
    cp.frames(1);
    EXPECT_TRUE(takeoff_rows(cp.ops(G_PFD, 1)).empty());
    EXPECT_FALSE(takeoff_cover(cp.ops(G_PFD, 1)));
}

TEST(PfdSpeedTape, NoTakeoffSpeedsForWeightsTheFormulaCannotTake) {
    const double nan = std::nan("");
    // Both weights have to be above 40000: the rows break this for the total, for the maximum, by
    // sign or with NaN. 40000 itself is refused for either weight.
    const std::pair<double, double> weights[] = {
        {60000, 40000},  // maximum 40000: the divisor would be 0
        {60000, 30000}, {40000, 80000}, {39000, 80000}, {-60000, 80000}, {60000, -80000},
        {nan, 80000},    {60000, nan},
    };
    for (const auto& [total, maximum] : weights) {
        test::Cockpit cp(scenario(R"("ON_GROUND": 1, "FLAP_ANGLE_DEG": 8)"));
        // The weights are set on the host after loading, since scenario() already writes both keys
        // and JSON has no NaN.
        cp.host.set_named("serv_ac_peso_total", total);
        cp.host.set_named("serv_ac_peso_max", maximum);
        const auto& ops = cp.frame_ops(G_PFD, 1);
        // Speeds computed earlier may still be held by the module, so an empty list shows that
        // these weights suppress the display and do not merely lack a result.
        EXPECT_TRUE(takeoff_rows(ops).empty()) << total << " / " << maximum;
        EXPECT_FALSE(takeoff_cover(ops)) << total << " / " << maximum;
    }
}

// ---- altitude tape -------------------------------------------------------------

struct DrumDigit {
    // The digit as drawn, with its distance from rest in whole pixels; a negative offset is above
    // the resting place and is where the next higher digit comes in.
    std::string digit;
    int offset;  // from the resting position t0
};

// Digits of a drum column that lie within one step of the resting position.
std::vector<DrumDigit> drum(const std::vector<draw::Op>& ops, float x) {
    std::vector<DrumDigit> out;
    for (const auto* t : vector_texts(ops, 18)) {
        if (t->x != x) continue;
        // Adding just under 1 before the cut rounds a fraction up: for a text 21 high, 109 - 10.5
        // = 98.5 becomes 99.
        const int t0 = static_cast<int>(109 - t->h / 2 + 0.9999999999999999);
        const float d = t->y - t0;
        // Two digits of a drum are 22 pixels apart, as the -11 and 11 at 995 feet show. The window
        // of 21.5 therefore keeps a digit at rest and drops its neighbours.
        if (std::fabs(d) < 21.5f) out.push_back({t->text, static_cast<int>(std::lround(d))});
    }
    return out;
}

TEST(PfdAltitudeTape, DrumRollsTheThousandsAndTenThousands) {
    // At 995 the 0 and the 1 are each half a step from rest. At 9995 the thousands already roll
    // from 9 to 0, yet the ten-thousands column stays empty until 10000, where its 1 appears at
    // rest.
    struct Case {
        double altitude;
        std::vector<std::pair<std::string, int>> thousands, ten_thousands;
        bool ten_thousands_drawn;
    } cases[] = {
        {0, {{"0", 0}}, {}, false},
        {995, {{"1", -11}, {"0", 11}}, {}, false},  // the 1 rolling in, 11 pixels short
        {1000, {{"1", 0}}, {}, false},
        {9995, {{"0", -11}, {"9", 11}}, {}, false},
        {10000, {{"0", 0}}, {{"1", 0}}, true},
        {12345, {{"2", 0}}, {{"1", 0}}, true},
    };
    for (const auto& c : cases) {
        test::Cockpit cp(scenario(R"("ALTITUDE_FT": )" + std::to_string(c.altitude)));
        const auto& ops = cp.frame_ops(G_PFD, 1);
        // A fatal check inside this lambda leaves the lambda and not the test, so the second
        // column is still looked at.
        auto check = [&](float x, const std::vector<std::pair<std::string, int>>& expected) {
            auto got = drum(ops, x);
            // Sorted from top to bottom, so the expected lists do not depend on the order in which
            // the digits are drawn.
            std::sort(got.begin(), got.end(), [](const DrumDigit& a, const DrumDigit& b) { return a.offset < b.offset; });
            ASSERT_EQ(got.size(), expected.size()) << c.altitude << " at x " << x;
            for (size_t i = 0; i < got.size(); ++i) {
                EXPECT_EQ(got[i].digit, expected[i].first) << c.altitude;
                EXPECT_EQ(got[i].offset, expected[i].second) << c.altitude;
            }
        };
        check(274 - 50, c.thousands);
        check(274 - 60, c.ten_thousands);
        // drum() sees digits near the resting place alone. This looks through the whole column, so
        // a ten-thousands digit further off would be found too.
        bool any_ten_thousands = false;
        for (const auto* t : vector_texts(ops, 18)) any_ten_thousands |= t->x == 274 - 60;
        EXPECT_EQ(any_ten_thousands, c.ten_thousands_drawn) << c.altitude;
    }
}

TEST(PfdAltitudeTape, HundredsLabelsAroundTheCentreLine) {
    // The tape has 0.3 pixels to the foot. At 12345 feet the label 300 is 45 feet below, 13.5
    // pixels, and 400 is 55 feet above, 16.5 pixels.
    struct Case {
        double altitude;
        std::vector<std::pair<std::string, float>> labels;  // label centre relative to yc
    } cases[] = {
        {0, {{"000", 0}}},
        {12345, {{"300", 13.5f}, {"400", -16.5f}}},
    };
    for (const auto& c : cases) {
        test::Cockpit cp(scenario(R"("ALTITUDE_FT": )" + std::to_string(c.altitude)));
        cp.frames(1);
        std::vector<std::pair<std::string, float>> got;
        for (const auto* t : vector_texts(cp.ops(G_PFD, 1), 15)) {
            const float centre = t->y + t->h / 2 - 109;
            // Labels are 30 pixels apart, so a window of 20 either side holds at most two. The x
            // keeps out other vector texts of size 15.
            if (t->x == 274 - 30 && std::fabs(centre) < 20) got.push_back({t->text, centre});
        }
        ASSERT_EQ(got.size(), c.labels.size()) << c.altitude;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].first, c.labels[i].first);
            EXPECT_NEAR(got[i].second, c.labels[i].second, 1.0) << got[i].first;
        }
    }
}

// Only the hundreds near the canvas are drawn; the ticks must still run from
// the top edge to the bottom edge (or to zero feet) without a gap.
TEST(PfdAltitudeTape, TicksCoverTheWholeTape) {
    // The altitudes cover both ends of the scale: 0 and 150 have zero feet on the canvas, and at
    // 49900 the scale's end is visible at row 109 - 0.3 x 200 = 49.
    for (double altitude : {0.0, 150.0, 12345.0, 35000.0, 49900.0}) {
        test::Cockpit cp(scenario(R"("ALTITUDE_FT": )" + std::to_string(altitude)));
        cp.frames(1);
        std::vector<float> ys;
        for (const auto* l : select(cp.ops(G_PFD, 1), draw::OpKind::Line, WHITE, 1))
            if (l->p[0].X == 239 && l->p[1].X == 245) ys.push_back(l->p[0].Y);
        ASSERT_FALSE(ys.empty());
        // The ticks are sorted because both the end checks and the gap check need them from top to
        // bottom.
        std::sort(ys.begin(), ys.end());
        const float top_feet = static_cast<float>(109 - 0.3 * (50100 - altitude));  // the scale ends there
        // The first tick must be within 6 pixels of the canvas top, or a pixel from the end of the
        // scale where that is lower. The bottom works the same way: at 150 feet, zero feet is on
        // row 154 and the last tick must reach 153.
        EXPECT_LE(ys.front(), std::max(6.0f, top_feet + 1)) << altitude;
        const float zero_feet = static_cast<float>(109 + 0.3 * altitude);
        EXPECT_GE(ys.back(), std::min(197.0f - 6, zero_feet - 1)) << altitude;
        // 6 pixels are 20 feet, the widest gap allowed, so a skipped hundred would show as a gap
        // of up to 30.
        for (size_t i = 1; i < ys.size(); ++i) EXPECT_LE(ys[i] - ys[i - 1], 6) << altitude;
    }
}

TEST(PfdAltitudeTape, GroundMarkerWithinTheLowerTape) {
    // The top edge is 109 + 0.3 x height, cut to a whole pixel: 263 feet give 187.9 and so 187,
    // 266 give 188.8 and so 188. The limit is applied before the cut, since 189.1 is already gone.
    // With the ground flag the height does not count, as the row with 3000 shows.
    struct Case {
        double height_ft;  // above the 12-foot reference
        int on_ground;
        float top;  // 0: not drawn
    } cases[] = {
        {263, 0, 187},  // yc + 78.9
        {264, 0, 188},  // yc + 79.2, still above 189
        {266, 0, 188},
        {267, 0, 0},    // 189.1: gone
        {3000, 1, 109}, // on the ground the top edge lies on the centre line
    };
    for (const auto& c : cases) {
        // The variable is in metres and the marker is measured from a reference 12 feet up, so
        // both are undone here to reach the height named in the case.
        const double metres = (c.height_ft + 12) / 3.28083;
        test::Cockpit cp(scenario(R"("HEIGHT_AGL_M": )" + std::to_string(metres) + R"(, "ON_GROUND": )" +
                                  std::to_string(c.on_ground)));
        const auto& ops = cp.frame_ops(G_PFD, 1);
        const auto outline = select(ops, draw::OpKind::Path, TAN, 1);
        const auto hatch = select(ops, draw::OpKind::Line, TAN, 1);
        // Outline and hatching have to disappear together.
        if (c.top == 0) {
            EXPECT_TRUE(outline.empty() && hatch.empty()) << c.height_ft;
            continue;
        }
        ASSERT_EQ(outline.size(), 1u) << c.height_ft;
        const auto& p = outline[0]->figures.at(0).p;
        ASSERT_EQ(p.size(), 4u);
        // The outline goes up from the bottom left corner (212, 197) to the top edge and across to
        // x 219. The first hatch line starts at the same top.
        EXPECT_EQ(p[0].X, 274 - 62);
        EXPECT_EQ(p[0].Y, 197);
        EXPECT_EQ(p[1].Y, c.top) << c.height_ft;
        EXPECT_EQ(p[2].X, 274 - 55);
        EXPECT_FALSE(outline[0]->aa);
        EXPECT_FALSE(hatch.empty());
        EXPECT_EQ(hatch[0]->p[0].Y, c.top);
    }
}

TEST(PfdAltitudeTape, SelectedAltitudeBugFollowsTheDifference) {
    test::Cockpit cp(scenario(R"("ALTITUDE_FT": 5000, "AP_ALTITUDE_FT": 5100)"));
    cp.frames(1);
    // The bug consists of four level magenta lines from x 245 to 275, in two pairs above and below
    // its middle.
    const auto bug = select(cp.ops(G_PFD, 1), draw::OpKind::Line, MAGENTA, 1);
    ASSERT_EQ(bug.size(), 4u);
    // The difference of 100 feet at 0.3 pixels per foot moves the bug up by 30. The offset is
    // added to rows that are already truncated.
    const float ys[] = {99, 102, 115, 118};  // trunc(yc - 10 sy) ... trunc(yc + 9 sy), 30 pixels up
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(bug[i]->p[0].Y, ys[i] - 30, 1e-3);
        EXPECT_EQ(bug[i]->p[0].X, 245);
        EXPECT_EQ(bug[i]->p[1].X, 275);
    }
}

// ---- readouts ------------------------------------------------------------------

using test::gdi_text;

TEST(PfdReadouts, MachFromPoint45AndSelectedSpeedOrMach) {
    // The variable holds Mach times 20480, so the limit of 0.45 is 9216 and is itself shown. Mach
    // hold changes the selected value from knots to Mach but leaves the readout of the present
    // Mach alone.
    struct Case {
        double mach_raw;
        int mach_hold;
        const char* mach;      // nullptr: no readout
        const char* selected;
    } cases[] = {
        {0.449 * 20480, 0, nullptr, "250"},
        {0.45 * 20480, 0, "M0.450", "250"},
        {0.45 * 20480, 1, "M0.450", "0.74"},
    };
    for (const auto& c : cases) {
        test::Cockpit cp(scenario(R"("MACH_X20480": )" + std::to_string(c.mach_raw) +
                                  R"(, "AP_SPEED_KT": 250, "AP_MACH": 0.74, "AP_MACH_HOLD": )" +
                                  std::to_string(c.mach_hold)));
        const auto& ops = cp.frame_ops(G_PFD, 1);
        bool any_mach = false;
        // The mode text MACH also starts with M and is on show when Mach hold is active, so it is
        // excluded by name.
        for (const auto* t : test::texts(ops)) any_mach |= t->text[0] == 'M' && t->kind == "gdi" && t->text != "MACH";
        if (!c.mach) {
            EXPECT_FALSE(any_mach);
        } else {
            const draw::Op* m = gdi_text(ops, c.mach);
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->x, 1);
            // The text is placed by its bottom edge: 40 sy truncates to 39, and 39 less the text
            // height of 14 is 25.
            EXPECT_EQ(m->y, 25);  // bottom at 40 sy
            EXPECT_EQ(m->color, WHITE);
        }
        const draw::Op* s = gdi_text(ops, c.selected);
        ASSERT_NE(s, nullptr) << c.selected;
        EXPECT_EQ(s->x, 11);
        EXPECT_EQ(s->y, 186);  // bottom at trunc(H + 3 sy) = 200
        EXPECT_EQ(s->color, MAGENTA);
    }
}

TEST(PfdReadouts, BarometricSettingInItsUnitsCutAtEightCharacters) {
    // The setting 0 selects inches and 1 hectopascals, where the fraction is dropped. 12345 HPA
    // would be nine characters, so the last one is lost; that row fixes the length limit.
    struct Case {
        int units;
        double hpa, inches;
        const char* text;
    } cases[] = {
        {0, 1013.25, 29.92, "29.92 IN"},
        {1, 1013.25, 29.92, "1013 HPA"},
        {1, 12345, 29.92, "12345 HP"},
    };
    for (const auto& c : cases) {
        test::Cockpit cp(
            scenario(R"("BARO_HPA": )" + std::to_string(c.hpa) + R"(, "BARO_INHG": )" + std::to_string(c.inches),
                                  R"("pfd_baro_press": )" + std::to_string(c.units)));
        cp.frames(1);
        const draw::Op* t = gdi_text(cp.ops(G_PFD, 1), c.text);
        ASSERT_NE(t, nullptr) << c.text;
        // Right-aligned to the canvas edge, so the check uses the measured width and holds for
        // each length of text.
        EXPECT_EQ(t->x + t->w, 274);
        EXPECT_EQ(t->y, 186);
        EXPECT_EQ(t->color, WHITE);
    }
}

TEST(PfdReadouts, DecisionHeightSelectedAltitudeAndHeading) {
    test::Cockpit cp(scenario(R"("AP_ALTITUDE_FT": 5000, "HEADING_READOUT_DEG": 5.4)"));
    cp.frames(1);  // the display panel's first draw sets its decision height once
    // The order counts: set before the first frame, the 250 would be replaced by the panel's own
    // starting value, and the readout would not show it.
    cp.host.set_published("pfd_dh", 250);
    const auto& ops = cp.frame_ops(G_PFD, 1);
    const draw::Op* dh = gdi_text(ops, "250 DH");
    const draw::Op* alt = gdi_text(ops, "5000");
    // The heading of 5.4 is shown without its fraction and filled up to three digits.
    const draw::Op* hdg = gdi_text(ops, "005");
    ASSERT_TRUE(dh && alt && hdg);
    EXPECT_EQ(dh->x + dh->w, 274 - 64);
    EXPECT_EQ(dh->y, 25);
    EXPECT_EQ(dh->color, CYAN);
    EXPECT_EQ(alt->x + alt->w, 274 - 10);
    EXPECT_EQ(alt->y, 15);
    EXPECT_EQ(alt->color, MAGENTA);
    // Half the width is taken in whole pixels, so an odd width puts the text half a pixel right of
    // exact centring. The cast has to mirror that.
    EXPECT_EQ(hdg->x, 137 - static_cast<int>(hdg->w) / 2);
    EXPECT_EQ(hdg->y, 197 - 14);
}

TEST(PfdReadouts, RadioHeightInStepsOfTenBelow2500Feet) {
    // The height is rounded up to the next ten, so 100 stays and 100.4 becomes 110. The limit
    // looks at the height before rounding: 2499 is shown as 2500, while 2500 itself is not shown.
    struct Case {
        double feet;
        const char* text;  // nullptr: none
    } cases[] = {{100, "100 FT"}, {100.4, "110 FT"}, {2499, "2500 FT"}, {2500, nullptr}};
    for (const auto& c : cases) {
        // On the ground the marker moves to the centre line; the readout does not.
        test::Cockpit cp(scenario(R"("ON_GROUND": 1, "HEADING_READOUT_DEG": 90, "HEIGHT_AGL_M": )" +
                                  std::to_string(c.feet / 3.28083)));
        const auto& ops = cp.frame_ops(G_PFD, 1);
        bool any = false;
        // Any text ending in FT counts, whatever its number. The size test comes first so that
        // substr() does not start before the beginning of a short text.
        for (const auto* t : test::texts(ops)) any |= t->text.size() > 3 && t->text.substr(t->text.size() - 3) == " FT";
        if (!c.text) {
            EXPECT_FALSE(any) << c.feet;
            continue;
        }
        const draw::Op* t = gdi_text(ops, c.text);
        const draw::Op* hdg = gdi_text(ops, "090");
        ASSERT_TRUE(t && hdg) << c.feet;
        // The readout follows the heading: its place is the centre plus the whole heading width
        // plus 15, so it moves if that text changes its width.
        EXPECT_EQ(t->x, 137 + hdg->w + 15);
        EXPECT_EQ(t->y, 197 - 14);
        EXPECT_EQ(t->color, GREEN);
    }
}

// ---- annunciations -------------------------------------------------------------

TEST(PfdAnnunciations, ModeRowColumnsAreFixedAtEachScale) {
    for (double scale : {1.0, 2.0}) {
        // sy is worked out with the same factor as the display, which gives a value a hair under
        // the scale. A plain 1.0 or 2.0 would put truncated rows one pixel too low.
        const double sy = 197 * scale * 0.005076142131979695, sx = scale;
        // Every column's widest text is on show, so the row measures itself.
        test::Cockpit cp(
            scenario(
                R"("AP_MACH_HOLD": 1, "AP_SPEED_HOLD": 1, "AP_HDG_HOLD": 1, "AP_NAV_HOLD": 1, "GPS_DRIVES_NAV": 1,)"
                R"( "YAW_DAMPER": 1, "AP_ALT_HOLD": 1, "AP_APPR_HOLD": 1)"),
                         scale);
        const auto& ops = cp.frame_ops(G_PFD, 1);
        const draw::Op* spd = gdi_text(ops, "SPD");
        const draw::Op* mach = gdi_text(ops, "MACH");
        const draw::Op* hdg = gdi_text(ops, "HDG");
        const draw::Op* lnav = gdi_text(ops, "LNAV");
        const draw::Op* yd = gdi_text(ops, "YD");
        const draw::Op* alt = gdi_text(ops, "ALT");
        const draw::Op* gs = gdi_text(ops, "G/S");
        ASSERT_TRUE(spd && mach && hdg && lnav && yd && alt && gs) << scale;
        // Each column starts after the widest text of the one before it plus a gap of 4 design
        // pixels. The sum is cut to a whole pixel at every column and the next one builds on that,
        // so adding up first and cutting once could differ.
        const int x0 = static_cast<int>(64 * sx);
        const int x1 = static_cast<int>(x0 + mach->w + 4 * sx);
        const int x2 = static_cast<int>(x1 + hdg->w + 4 * sx);
        const int x3 = static_cast<int>(x2 + lnav->w + 4 * sx);
        const int x4 = static_cast<int>(x3 + alt->w + 4 * sx);
        EXPECT_EQ(spd->x, x0);
        EXPECT_EQ(mach->x, x0);
        EXPECT_EQ(hdg->x, x1);
        EXPECT_EQ(lnav->x, x2);
        // YD shares the column of LNAV and stands in the second row, 15 design pixels down, which
        // is 14 or 29 after truncation.
        EXPECT_EQ(yd->x, x2);
        EXPECT_EQ(alt->x, x3);
        EXPECT_EQ(gs->x, x4);
        for (const auto* t : {spd, mach, hdg, lnav, alt}) EXPECT_EQ(t->y, 0);
        EXPECT_EQ(yd->y, static_cast<int>(15 * sy)) << scale;
        // trunc(sy): level with the row at design size, a pixel lower at twice it.
        EXPECT_EQ(gs->y, scale == 1.0 ? 0 : 1);
        EXPECT_EQ(gs->color, GREEN);
    }
}

TEST(PfdAnnunciations, ModeTextsByTheirVariables) {
    // Back course takes the place of G/S while approach hold is on, and navigation hold reads LOC
    // or LNAV depending on the source. The last case checks that the other modes stay dark when
    // their variables are not given.
    struct Case {
        const char* simvars;
        std::vector<std::string> shown;
        std::vector<std::string> absent;
    } cases[] = {
        {R"("AP_APPR_HOLD": 1, "AP_BC_HOLD": 1)", {"BC"}, {"G/S"}},
        {R"("AP_NAV_HOLD": 1, "GPS_DRIVES_NAV": 0)", {"LOC"}, {"LNAV"}},
        {R"("AP_HDG_HOLD": 1, "AP_ALT_HOLD": 1)", {"HDG", "ALT"}, {"LOC", "LNAV", "SPD", "MACH", "YD", "BC", "G/S"}},
    };
    for (const auto& c : cases) {
        test::Cockpit cp(scenario(c.simvars));
        const auto& ops = cp.frame_ops(G_PFD, 1);
        for (const auto& s : c.shown) EXPECT_NE(gdi_text(ops, s), nullptr) << c.simvars << " " << s;
        for (const auto& s : c.absent) EXPECT_EQ(gdi_text(ops, s), nullptr) << c.simvars << " " << s;
    }
}

TEST(PfdAnnunciations, VnavBlockAndAutopilotLabels) {
    // The readout is in thousands of feet a minute without a sign: 30 feet a second are 1800 and
    // give 1.8, and 1 foot a second is 60 and gives 0.1. The direction is left to the arrow, which
    // the small rate does not get. The last two cases take away the autopilot and the GPS source
    // in turn, and either one removes the block.
    struct Case {
        const char* simvars;
        const char* vs;  // nullptr: no block
        int arrow;       // 1 up, -1 down, 0 none
        bool ap, fd;
    } cases[] = {
        {R"("AP_ENGAGED": 1, "GPS_DRIVES_NAV": 1, "VERTICAL_SPEED_FPS": -30)", "VS 1.8", -1, true, false},
        {R"("AP_ENGAGED": 1, "GPS_DRIVES_NAV": 1, "VERTICAL_SPEED_FPS": -1)", "VS 0.1", 0, true, false},
        {R"("AP_ENGAGED": 1, "GPS_DRIVES_NAV": 1, "VERTICAL_SPEED_FPS": 30, "FD_ON": 1)", "VS 1.8", 1, true, true},
        {R"("AP_ENGAGED": 0, "GPS_DRIVES_NAV": 1, "VERTICAL_SPEED_FPS": -30, "FD_ON": 1)", nullptr, 0, false, true},
        {R"("AP_ENGAGED": 1, "GPS_DRIVES_NAV": 0, "VERTICAL_SPEED_FPS": -30)", nullptr, 0, true, false},
    };
    for (const auto& c : cases) {
        // The published setting and the named variable are both on in every case, so the cases
        // differ in the simulator variables alone.
        test::Cockpit cp(scenario(c.simvars, R"("ap_activ_vnav": 1)", R"("fmcVRX640_vnav_active": 1)"));
        const auto& ops = cp.frame_ops(G_PFD, 1);
        EXPECT_EQ(test::find_text(ops, "AP") != nullptr, c.ap) << c.simvars;
        EXPECT_EQ(test::find_text(ops, "FD1") != nullptr, c.fd) << c.simvars;
        const draw::Op* fms = gdi_text(ops, "FMS1");
        if (!c.vs) {
            EXPECT_EQ(fms, nullptr) << c.simvars;
            continue;
        }
        const draw::Op* vs = gdi_text(ops, c.vs);
        ASSERT_TRUE(fms && vs) << c.simvars;
        EXPECT_EQ(fms->x, 64);
        EXPECT_EQ(fms->y, 12);
        EXPECT_EQ(vs->y, 25);
        // The arrow's place depends on the measured width of the readout and is cut to a whole
        // pixel, as the lines are then matched by exact x.
        const float xa = static_cast<int>(69 + vs->w);
        std::vector<const draw::Op*> arrow;
        for (const auto* l : select(ops, draw::OpKind::Line, GREEN, 1))
            if (l->p[0].X == xa) arrow.push_back(l);
        // Three lines share the x of the shaft: the shaft itself and two barbs that start on it
        // and spread 2 pixels to either side.
        ASSERT_EQ(arrow.size(), c.arrow == 0 ? 0u : 3u) << c.simvars;
        if (c.arrow != 0) {
            // The barbs leave from the shaft's top (up) or its bottom (down).
            // The shaft runs from trunc(27 sy) = 26 to trunc(cy + 23 sy) = 37.
            EXPECT_EQ(vs->h, 14);
            const float tip = c.arrow > 0 ? 26 : 37;
            EXPECT_EQ(arrow[1]->p[0].Y, tip) << c.simvars;
            EXPECT_EQ(arrow[2]->p[0].Y, tip) << c.simvars;
            // The barbs go 3 pixels back along the shaft, from 26 down to 29 for a climb and from
            // 37 up to 34 for a descent.
            EXPECT_EQ(arrow[1]->p[1].Y, c.arrow > 0 ? 29 : 34) << c.simvars;
            EXPECT_EQ(arrow[1]->p[1].X, xa - 2);
            EXPECT_EQ(arrow[2]->p[1].X, xa + 2);
        }
        bool separator = false;
        // The white separator stands 7 pixels right of the shaft and is required whether or not
        // there is an arrow.
        for (const auto* l : select(ops, draw::OpKind::Line, WHITE, 1))
            separator |= l->p[0].X == static_cast<int>(xa + 7) && l->p[0].Y == 13 && l->p[1].Y == 37;
        EXPECT_TRUE(separator) << c.simvars;
    }
}

}  // namespace
