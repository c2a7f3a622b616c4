// EIC status page: trim dials and the stabiliser readout, the labels and
// cabin column, brake temperatures, the APU and EGT dials and the memo list,
// checked through the recorded drawing operations.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "draw/canvas.h"
#include "eicas/eicas.h"
#include "fixture.h"
#include "host/simvars.h"

namespace {

using namespace test::common;
using module::G_EIC;
using nlohmann::json;

constexpr double kDeg = 57.29577951308232;
// Dividing a wanted temperature by this gives the brake position to feed in, which lets the cases
// sit exactly on a band edge. Multiplying goes the other way: 21000 gives 63.4, shown as "63", and
// 29000 gives 87.6, shown as "88".
constexpr double kBrake = 0.003021240234375;  // brake position to temperature

constexpr uint32_t kRed = 0xFF4040, kYellow = 0xFFFF00, kBlue = 0x43A7C8;

// Builds the JSON text that a Cockpit is constructed from. The published eic_modo of 1 goes with
// every set of simvars, so the tests here differ in their inputs and not in the page they ask for.
std::string status(const json& simvars) {
    return json{{"simvars", simvars}, {"published", {{"eic_modo", 1}}}}.dump();
}

using test::near;

// Returns the first text operation in drawing order whose string matches exactly, or nullptr, so
// callers check the result before reading it. A font_height of 0 accepts any height. The pointer
// refers into ops and is good only as long as that vector is.
const draw::Op* text_op(const std::vector<draw::Op>& ops, const std::string& text,
                        int font_height = 0) {
    for (const auto& op : ops)
        if (op.op == draw::OpKind::Text && op.text == text && (!font_height || op.font_height == font_height))
            return &op;
    return nullptr;
}

using test::ray;

using test::has_line;

// ---- trim -------------------------------------------------------------------

TEST(EicStatusTrim, BarPointerAndReadoutFollowTheTrimsAtAnySize) {
    // The angles follow from the trims in degrees. The bar turns 6 degrees per degree of aileron
    // trim: 0.02 rad is 1.146, giving 6.875. The rudder pointer rests at 90 and moves 7.5 the
    // other way per degree: -0.03 rad is -1.719, giving 90 + 12.89 = 102.89.
    struct Case {
        double scale, aileron, stab, rudder;
        double bar_angle;
        const char* readout;
        double rudder_angle;
    } cases[] = {
        {1, 0, 0, 0, 0, "0.0", 90},
        {1, 0.02, 0.05, -0.03, 6.875, "2.9", 102.89},  // towards "NL"
        {2, 0.02, 0.05, -0.03, 6.875, "2.9", 102.89},  // angles do not scale
        // Past the scales: nothing is limited.
        {1, -0.1, -0.2, 0.2, -34.377, "-11.5", 4.06},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.scale) + " " + std::to_string(c.stab));
        test::Cockpit cp(
            status({{"AILERON_TRIM_RAD", c.aileron}, {"ELEVATOR_TRIM_RAD", c.stab}, {"RUDDER_TRIM_RAD", c.rudder}}),
            c.scale);
        const auto& ops = cp.frame_ops(G_EIC, 1);
        const double s = c.scale;
        // The bar reaches r - 5 each side of the aileron dial centre.
        const double a = c.bar_angle * kPi / 180;
        // The bar is matched as one line of length 50 that starts at one end, so the start point
        // is stepped back 25 from the centre (175, 80) along the bar's own angle. At angle 0 that
        // is (150, 80).
        const draw::Op* bar = ray(ops, kGreen, 2, 175 * s - 25 * s * std::cos(a),
                                  80 * s - 25 * s * std::sin(a), c.bar_angle, 50 * s);
        EXPECT_NE(bar, nullptr);
        EXPECT_NE(ray(ops, kGreen, 2, 230 * s, 160 * s, c.rudder_angle, 25 * s), nullptr);

        // Readout and box 2 design pixels higher per degree.
        const double shift = -2 * c.stab * kDeg * s;
        const draw::Op* readout = text_op(ops, c.readout);
        ASSERT_NE(readout, nullptr);
        // The moving readout is drawn as "vector" text with a fractional position, unlike the
        // page's labels, which are "gdi" text at whole pixels. Hence the tolerance on x and y here
        // and the exact comparison there.
        EXPECT_EQ(readout->kind, "vector");
        EXPECT_EQ(readout->color, kGreen);
        EXPECT_EQ(readout->font_size, static_cast<float>(15 * s));
        EXPECT_NEAR(readout->x, 263 * s, 0.01);
        EXPECT_NEAR(readout->y, 72 * s + shift, 0.01);
        const draw::Op* box = nullptr;
        // Keeps the last Path operation of the frame, so this relies on the readout's box being
        // the final path drawn.
        for (const auto& op : ops)
            if (op.op == draw::OpKind::Path) box = &op;
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->color, kGreen);
        EXPECT_EQ(box->width, 1);
        ASSERT_EQ(box->figures.size(), 1u);
        const auto& fig = box->figures[0];
        EXPECT_TRUE(fig.closed);
        ASSERT_EQ(fig.p.size(), 5u);
        // The right edge depends on the measured width of the text, cut to a whole pixel, so the
        // box grows with a longer readout such as "-11.5". The left side stays put at 255 and 265.
        const double right = std::trunc(266 * s + readout->w);
        const double cy = 80 * s + shift;
        EXPECT_TRUE(near(fig.p[0], 255 * s, cy));  // the point touches the scale line
        EXPECT_TRUE(near(fig.p[1], 265 * s, cy - 10 * s));
        EXPECT_TRUE(near(fig.p[2], right, cy - 10 * s));
        EXPECT_TRUE(near(fig.p[3], right, cy + 10 * s));
        EXPECT_TRUE(near(fig.p[4], 265 * s, cy + 10 * s));
    }
}

TEST(EicStatusTrim, DialScalesTicksAndDots) {
    // Runs at two sizes to show that positions and lengths scale while the arcs' start and sweep
    // angles do not.
    for (double s : {1.0, 2.0}) {
        SCOPED_TRACE(s);
        test::Cockpit cp(status(json::object()), s);
        const auto& ops = cp.frame_ops(G_EIC, 1);
        std::vector<const draw::Op*> white_arcs, dots;
        for (const auto& op : ops) {
            if (op.op == draw::OpKind::Arc && op.color == kWhite) white_arcs.push_back(&op);
            if (op.op == draw::OpKind::FillEllipse) dots.push_back(&op);
        }
        // The arcs are checked by index below, so both their number and their drawing order
        // matter: two for the aileron dial, then one for the rudder dial.
        ASSERT_EQ(white_arcs.size(), 3u);
        // Each row is the left and top of a 60 by 60 bounding box, then start and sweep in
        // degrees. The box at (145, 50) is centred on (175, 80), the centre of the aileron bar,
        // and the one at (200, 130) on (230, 160), where the rudder pointer starts.
        const double arcs[][4] = {{145, 50, 120, 120}, {145, 50, 300, 120}, {200, 130, 30, 120}};
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(near(white_arcs[i]->p[0], arcs[i][0] * s, arcs[i][1] * s));
            EXPECT_TRUE(near(white_arcs[i]->p[2], (arcs[i][0] + 60) * s, (arcs[i][1] + 60) * s));
            EXPECT_EQ(white_arcs[i]->start, arcs[i][2]);
            EXPECT_EQ(white_arcs[i]->sweep, arcs[i][3]);
        }
        ASSERT_EQ(dots.size(), 2u);
        // The dot's corner is 3 left of and above the dial centre: 175 - 3 and 80 - 3. The second
        // dot sits the same way at the rudder dial's centre.
        EXPECT_TRUE(near(dots[0]->p[0], 172 * s, 77 * s));
        EXPECT_TRUE(near(dots[0]->p[2], 172 * s + std::trunc(7 * s), 77 * s + std::trunc(7 * s)));
        EXPECT_EQ(dots[1]->color, kGreen);
        EXPECT_TRUE(near(dots[1]->p[0], 227 * s, 157 * s));

        // Aileron ticks from 12 o'clock, rudder ticks from 3 o'clock.
        EXPECT_TRUE(has_line(ops, kWhite, 190 * s, 80 * s - 25.981 * s, 187.5 * s, 80 * s - 21.651 * s));
        EXPECT_TRUE(has_line(ops, kWhite, 205 * s, 80 * s, 200 * s, 80 * s));
        EXPECT_TRUE(has_line(ops, kWhite, 145 * s, 80 * s, 150 * s, 80 * s));
        EXPECT_TRUE(has_line(ops, kWhite, 230 * s, 190 * s, 230 * s, 185 * s));
        EXPECT_TRUE(has_line(ops, kWhite, 230 * s + 25.981 * s, 175 * s, 230 * s + 21.651 * s, 172.5 * s));
        // The stabiliser scale and its four ticks.
        EXPECT_TRUE(has_line(ops, kWhite, 255 * s, 50 * s, 255 * s, 110 * s));
        // The ticks are 20 apart around the middle at y 80, which has none of its own. At 2 pixels
        // per degree they stand for 10 degree steps, from 15 above to 15 below.
        for (double y : {50, 70, 90, 110}) EXPECT_TRUE(has_line(ops, kWhite, 255 * s, y * s, 260 * s, y * s)) << y;
    }
}

TEST(EicStatusPage, LabelsAndCabinColumn) {
    // The inputs are picked so that conversion and rounding show: -5.01 feet per second times 60
    // is -300.6 a minute, printed as "-301", and 7.84 is printed as "7.8". The values for OXY, C
    // TEMP and LDG ELEV are expected although no simvar is given for them.
    test::Cockpit cp(
        status({{"CABIN_ALTITUDE_FT", 8000}, {"CABIN_CLIMB_FPS", -5.01}, {"CABIN_DIFFERENTIAL_PSI", 7.84}}));
    const auto& ops = cp.frame_ops(G_EIC, 1);
    struct Placed {
        const char* text;
        int x;
        char align;  // l left edge, r right edge, c centre
        int y;
        bool bottom;
        uint32_t colour;
    } placed[] = {
        {"FLT NO.", 155, 'l', 0, false, kWhite}, {"-TRIM-", 205, 'l', 20, false, kWhite},
        {"AIL", 185, 'r', 25, false, kWhite},    {"NU", 250, 'r', 46, false, kWhite},
        {"ND", 250, 'r', 115, true, kWhite},     {"LWD", 135, 'l', 112, false, kWhite},
        {"RWD", 215, 'r', 112, false, kWhite},   {"RUDDER", 230, 'c', 137, false, kWhite},
        {"NL", 200, 'r', 152, false, kWhite},    {"NR", 260, 'l', 152, false, kWhite},
        {"OXY", 225, 'r', 195, false, kWhite},   {"1790", 235, 'l', 195, false, kGreen},
        {"C TEMP", 225, 'r', 210, false, kWhite}, {"22ºC", 235, 'l', 210, false, kWhite},
        {"C ALT", 225, 'r', 225, false, kWhite}, {"8000", 235, 'l', 225, false, kGreen},
        {"RATE", 225, 'r', 240, false, kWhite},  {"-301", 235, 'l', 240, false, kGreen},
        {"DELTA P", 225, 'r', 255, false, kWhite}, {"7.8", 235, 'l', 255, false, kGreen},
        {"LDG ELEV", 225, 'r', 270, false, kWhite}, {"1998", 235, 'l', 270, false, kBlue},
        {"BRAKE TEMP", 230, 'c', 300, false, kWhite},
    };
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.text);
        const draw::Op* t = text_op(ops, p.text);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->kind, "gdi");
        EXPECT_EQ(t->font_height, 17);
        EXPECT_EQ(t->bg, 0x020202u);
        EXPECT_EQ(t->color, p.colour);
        const int w = static_cast<int>(t->w);
        const int left = p.align == 'l' ? p.x : p.align == 'r' ? p.x - w : p.x - w / 2;
        // The expected left edge is rebuilt from the measured width, since the recorded x is
        // always compared as a left edge. The centred case halves the width in whole numbers, so
        // an odd width rounds down: 61 moves the text left by 30.
        EXPECT_EQ(t->x, left);
        // For "ND" the given y is the bottom edge, so the text height is added before comparing.
        EXPECT_EQ(p.bottom ? t->y + t->h : t->y, p.y);
    }
    // "STAB" starts its own width right of 225.
    const draw::Op* stab = text_op(ops, "STAB");
    ASSERT_NE(stab, nullptr);
    EXPECT_EQ(stab->x, 225 + stab->w);
    EXPECT_EQ(stab->y, 25);
    // Besides: "STAB", the readout, four brake values, two dial labels and
    // three readouts, four memo lines and the door line.
    EXPECT_EQ(test::texts(ops).size(), std::size(placed) + 1 + 1 + 4 + 2 + 3 + 4 + 1);
}

// ---- brake temperatures -------------------------------------------------------------

TEST(EicStatusBrakes, ColourBandsBoxesAndParkingBrake) {
    struct Value {
        const char* text;
        uint32_t colour;
    };
    // The limits are 65 and 85: above 65 is yellow, and 85 or more is red. The colour comes from
    // the unrounded temperature, so 84.9 reads "85" yet stays yellow, and 65.1 reads "65" yet is
    // already yellow. Zero is padded to "00".
    struct Case {
        double left, right, parking;
        std::vector<Value> values;  // left and right; empty while hidden
    } cases[] = {
        {21000, 22000, 0, {{"63", kGreen}, {"66", kYellow}}},
        {29000, 65.0 / kBrake, 0, {{"88", kRed}, {"65", kGreen}}},  // 65 is not above 65
        {85.0 / kBrake, 0, 0, {{"85", kRed}, {"00", kGreen}}},
        {84.9 / kBrake, 65.1 / kBrake, 0, {{"85", kYellow}, {"65", kYellow}}},  // band by value
        {21000, 22000, 1, {}},
        {21000, 22000, kNaN, {}},  // only exactly 0 shows them
    };
    // Maps a value's text colour to the colour of its box, which is not always the same number:
    // red text is 0xFF4040 but its box is 0xFF0000.
    const uint32_t box_colour[][2] = {{kGreen, 0x00FF00}, {kYellow, 0xFFFF00}, {kRed, 0xFF0000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + " " + std::to_string(c.right) + " " +
                     std::to_string(c.parking));
        test::Cockpit cp(status(json::object()));
        // Set after construction and before the frame is drawn, so that the frame checked below
        // already uses these values.
        cp.set(host::BRAKE_LEFT, c.left);
        cp.set(host::BRAKE_RIGHT, c.right);
        cp.set(host::PARKING_BRAKE, c.parking);
        const auto& ops = cp.frame_ops(G_EIC, 1);
        EXPECT_NE(text_op(ops, "BRAKE TEMP"), nullptr);
        std::vector<const draw::Op*> values;
        // The brake values are told apart from other text by their shared bottom edge at 335.
        // Anything else drawn with that bottom edge would upset the count.
        for (const auto& op : ops)
            if (op.op == draw::OpKind::Text && op.y + op.h == 335) values.push_back(&op);
        ASSERT_EQ(values.size(), c.values.empty() ? 0u : 4u);
        // With the parking brake at 1 or NaN the values are gone while the "BRAKE TEMP" label,
        // checked above, remains.
        if (c.values.empty()) continue;
        // Left at 220 and 190 (right edges), right at 240 and 270 (left edges).
        const int anchors[] = {220, 190, 240, 270};
        for (int i = 0; i < 4; ++i) {
            const draw::Op& t = *values[i];
            // Each brake's value is drawn twice, left brake first, so i / 2 maps indices 0 and 1
            // to the left value and 2 and 3 to the right one.
            const Value& v = c.values[i / 2];
            EXPECT_EQ(t.text, v.text) << i;
            EXPECT_EQ(t.color, v.colour) << i;
            EXPECT_EQ(i < 2 ? t.x + t.w : t.x, anchors[i]) << i;
            // Steps to the operation recorded straight after the text, which works because values
            // points into ops itself. The box must therefore be drawn directly after its value.
            const draw::Op& box = *(values[i] + 1);
            ASSERT_EQ(box.op, draw::OpKind::Rect);
            for (const auto& bc : box_colour) {
                if (bc[0] == v.colour) {
                    EXPECT_EQ(box.color, bc[1]) << i;
                }
            }
            // The box is 2 pixels wider than the text on either side but exactly as high.
            EXPECT_TRUE(near(box.p[0], t.x - 2, t.y));
            EXPECT_TRUE(near(box.p[2], t.x + t.w + 2, t.y + t.h));
        }
    }
}

// ---- APU and EGT dials ------------------------------------------------------------

TEST(EicStatusDials, ReadoutsAndPlainPointers) {
    // The APU pointer covers 210 degrees for a speed of 1, so 0.5 gives 105. The EGT input is in
    // Rankine: 1500 * 5 / 9 - 273.15 = 560.18, and 0.3 degrees of dial per degree Celsius gives
    // 168.055. An input of 0 gives -273.15 and -81.945, so the pointer is not held at the start of
    // the scale.
    struct Case {
        const char* var;
        double value;
        const char* readout;
        int right, bottom;
        double cx, cy, angle;
    } cases[] = {
        {"APU_SPEED", 0.5, "50", 117, 229, 87, 230, 105},
        {"APU_SPEED", 0, "0", 117, 229, 87, 230, 0},
        {"ENG1_EGT_R", 1500, "560", 76, 310, 43, 311, 168.055},
        {"ENG2_EGT_R", 1500, "560", 161, 310, 131, 311, 168.055},
        {"ENG1_EGT_R", 0, "-273", 76, 310, 43, 311, -81.945},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.var) + " = " + std::to_string(c.value));
        test::Cockpit cp(status({{c.var, c.value}}));
        const auto& ops = cp.frame_ops(G_EIC, 1);
        const draw::Op* t = nullptr;
        for (const auto& op : ops)
            if (op.op == draw::OpKind::Text && op.text == c.readout && op.x + op.w == c.right) t = &op;
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->color, kGreen);
        EXPECT_EQ(t->y + t->h, c.bottom);
        EXPECT_EQ(t->font_height, 17);
        // One green line from the centre to the scale circle; the dial's
        // scale follows its readout.
        EXPECT_NE(ray(ops, kGreen, 1, c.cx, c.cy, c.angle, 30), nullptr);
        // The scale arc must be the very next operation after the readout, which ties it to this
        // dial and not to one of the others.
        const draw::Op& arc = *(t + 1);
        ASSERT_EQ(arc.op, draw::OpKind::Arc);
        EXPECT_EQ(arc.color, kGreen);
        EXPECT_EQ(arc.sweep, 210);
        EXPECT_TRUE(near(arc.p[0], c.cx - 30, c.cy - 30));
        // The green tick marks the start of the scale at 3 o'clock, angle 0. The red one below
        // marks its end, 210 degrees clockwise: cos 210 is -0.866 and sin 210 is -0.5, hence 15
        // above the centre at radius 30.
        EXPECT_TRUE(has_line(ops, kGreen, c.cx + 30, c.cy, c.cx + 24, c.cy));
        EXPECT_TRUE(has_line(ops, 0xFF0000, c.cx - 0.866 * 30, c.cy - 15, c.cx - 0.866 * 24, c.cy - 12));
        // No arrow heads or chevrons anywhere on the page.
        for (const auto& op : ops) EXPECT_NE(op.op, draw::OpKind::Lines);
    }
    test::Cockpit cp(status(json::object()));
    const auto& ops = cp.frame_ops(G_EIC, 1);
    const draw::Op* apu = text_op(ops, "APU RPM%");
    const draw::Op* egt = text_op(ops, "EGT");
    ASSERT_TRUE(apu && egt);
    EXPECT_EQ(apu->y + apu->h, 280);
    // Centred on the APU dial's x of 87, with the width halved in whole numbers as for the other
    // centred labels.
    EXPECT_EQ(apu->x, 87 - static_cast<int>(apu->w) / 2);
    EXPECT_EQ(egt->y + egt->h, 341);
    EXPECT_EQ(egt->color, kWhite);
}

// ---- memo list -----------------------------------------------------------------------

TEST(EicStatusMemo, LinesStackInOrderAndSkipWhatDoesNotApply) {
    // One entry per light, in the simvar's own naming. The order of the memo lines is fixed by
    // light_lines below and not by this object.
    const json lights = {{"PANEL_LIGHTS", 1},  {"STROBE_LIGHTS", 1}, {"LANDING_LIGHTS", 1},
                         {"BEACON_LIGHTS", 1}, {"TAXI_LIGHTS", 1},   {"NAV_LIGHTS", 1},
                         {"LOGO_LIGHTS", 1},   {"WING_LIGHTS", 1},   {"RECOGNITION_LIGHTS", 1}};
    const std::vector<std::string> light_lines = {
        "PANEL LIGHTS ON", "STROBE LIGHTS ON", "LANDING LIGHTS ON", "BEACON LIGHTS ON", "TAXI LIGHTS ON",
        "NAV LIGHTS ON",   "LOGO LIGHTS ON",   "WING LIGHTS ON",    "RECOG LIGHTS ON"};
    // Takes its first argument by value, so merging extra simvars leaves lights itself unchanged.
    // Keys in b win over those in a.
    auto with = [](json a, const json& b) {
        a.update(b);
        return a;
    };
    auto plus = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The cases pin down what makes a line appear. The two sign lines show while their simvar is 0
    // and vanish at 1. "APU START" needs a speed above 0.1, so 0.1 itself does not show it. Bleed
    // modes 0 to 3 have a line each, while 7 and -1 have none. A light counts as on at -1 too.
    struct Case {
        const char* name;
        json simvars;
        std::vector<std::string> lines;
        const char* door;
    } cases[] = {
        {"all zero", json::object(), {"NO SMOKING", "SEAT BELTS", "APU SOV CLSD", "BLEED VALVES AUTO"}, "DOOR CLSD"},
        {"unknown bleed mode",
         {{"BLEED_MODE", 7}, {"PANEL_LIGHTS", 1}, {"RECOGNITION_LIGHTS", -1}},
         {"NO SMOKING", "SEAT BELTS", "APU SOV CLSD", "PANEL LIGHTS ON", "RECOG LIGHTS ON"},
         "DOOR CLSD"},
        {"APU at 0.1",
         {{"APU_SPEED", 0.1}, {"NO_SMOKING_SIGN", 1}, {"SEAT_BELT_SIGN", 1}, {"BLEED_MODE", 1}},
         {"APU SOV CLSD", "BLEED VALVES CLSD"},
         "DOOR CLSD"},
        {"APU at 0.11",
         {{"APU_SPEED", 0.11}, {"NO_SMOKING_SIGN", 1}, {"SEAT_BELT_SIGN", 1}, {"BLEED_MODE", -1}},
         {"APU SOV CLSD", "APU START"},
         "DOOR CLSD"},
        {"APU running, valve open",
         {{"APU_SPEED", 0.5}, {"APU_FUEL_VALVE", 1}, {"NO_SMOKING_SIGN", 1}, {"SEAT_BELT_SIGN", 1}, {"BLEED_MODE", 2}},
         {"APU SOV OPEN", "APU START", "BLEED VALVES APU"},
         "DOOR OPEN"},
        {"every line", with(lights, {{"PARKING_BRAKE", 1}, {"APU_FUEL_VALVE", 1}, {"APU_SPEED", 1}, {"BLEED_MODE", 3}}),
         plus({"PARKING BRAKE ON", "NO SMOKING", "SEAT BELTS", "APU SOV OPEN", "APU START", "BLEED VALVES ENGS"},
              light_lines),
         "DOOR OPEN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Cockpit cp(status(c.simvars));
        const auto& ops = cp.frame_ops(G_EIC, 1);
        std::vector<const draw::Op*> memo;
        const draw::Op* door = nullptr;
        for (const draw::Op* t : test::texts(ops)) {
            // A font height of 13 separates the memo and door lines from the labels, which use 17.
            if (t->font_height != 13) continue;
            if (t->text.rfind("DOOR ", 0) == 0)
                door = t;
            else
                memo.push_back(t);
        }
        ASSERT_EQ(memo.size(), c.lines.size());
        // The tops follow 3 + 13.25 * i rounded up: i = 1 gives 16.25, so 17, and i = 4 gives
        // exactly 56. There are 15 entries, as many as the longest case has lines, so a longer
        // case needs more of them.
        const int tops[] = {3, 17, 30, 43, 56, 70, 83, 96, 109, 123, 136, 149, 162, 176, 189};
        for (size_t i = 0; i < memo.size(); ++i) {
            EXPECT_EQ(memo[i]->text, c.lines[i]) << i;
            EXPECT_EQ(memo[i]->x, 0) << i;
            // The index counts lines shown, so a skipped line leaves no gap: with both signs at 1,
            // "APU SOV CLSD" moves up to the top at y 3.
            EXPECT_EQ(memo[i]->y, tops[i]) << i;
            EXPECT_EQ(memo[i]->bg, 0x020202u);
            EXPECT_EQ(memo[i]->font_width, 5);
            EXPECT_EQ(memo[i]->color, c.lines[i] == "PARKING BRAKE ON" ? kGreen : kWhite) << i;
        }
        ASSERT_NE(door, nullptr);
        EXPECT_EQ(door->text, c.door);
        EXPECT_EQ(door->x, 0);
        EXPECT_EQ(door->y, 359);
        EXPECT_EQ(door->color, kWhite);
    }
}

// ---- bad values ----------------------------------------------------------------------

TEST(EicStatusPage, NotANumberInfinitiesAndHugeValuesStillDraw) {
    // The labels must survive whatever the inputs hold. The list also expects "APU SOV OPEN" and
    // "DOOR OPEN", so a bad value, NaN included, has to count as an open valve.
    for (double v : test::kBadValues) {
        SCOPED_TRACE(v);
        test::Cockpit cp(status(json::object()));
        const auto& ops = test::draw_with_all_read_by(cp, eicas::input_decl(), v, G_EIC, 1);
        for (const char* label : {"FLT NO.", "-TRIM-", "LWD", "RUDDER", "OXY", "LDG ELEV",
                                  "BRAKE TEMP", "APU RPM%", "EGT", "APU SOV OPEN", "DOOR OPEN"})
            EXPECT_NE(text_op(ops, label), nullptr) << label;
        if (v == 1e308) {
            // The whole number is printed: the cabin altitude's 309 digits.
            const draw::Op* alt = nullptr;
            // Found by its position, the place where "8000" stands in the label test, because the
            // digits themselves are not spelled out here.
            for (const draw::Op* t : test::texts(ops))
                if (t->y == 225 && t->x == 235) alt = t;
            ASSERT_NE(alt, nullptr);
            // 1e308 is a 1 followed by 308 more digits. Shortened text or exponent notation would
            // fail on the length.
            EXPECT_EQ(alt->text.size(), 309u);
        }
    }
}

}  // namespace
