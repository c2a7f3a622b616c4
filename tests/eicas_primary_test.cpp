// EIC display frame, page dispatch and the primary page: engine dials and
// readouts, digital rows, gear, slats/flaps and fuel summaries and the crew
// alerting list, checked through the recorded drawing operations.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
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


// kRed is the red of alerts and readouts. The limit ticks of the dials use pure 0xFF0000, which
// their test writes out.
constexpr uint32_t kRed = 0xFF4040, kAmber = 0xE4A72F, kYellow = 0xFFFF00, kBlue = 0x43A7C8;

// Sim values of two healthy engines in flight: no crew alert is active.
const json kHealthy = {
    {"ENG1_OIL_PRESS_PSF", 8640}, {"ENG2_OIL_PRESS_PSF", 8640}, {"FUEL_PRESS_LEFT_PSF", 4320},
    {"FUEL_PRESS_RIGHT_PSF", 4320}, {"HEIGHT_AGL_M", 10000}, {"FUEL_LEFT_GAL", 800}, {"FUEL_RIGHT_GAL", 800},
    {"GEN1_ON", 1}, {"GEN2_ON", 1}, {"BRAKE_ACCUMULATOR_PSF", 432000}, {"HYD1_PRESS_PSF", 432000},
    {"HYD2_PRESS_PSF", 432000},
};

// A scenario on the primary page: `base` sim values with `extra` on top.
std::string primary(const json& extra, const json& base = json::object()) {
    // Works on a copy, so the shared base stays as it is. A key in extra replaces the same key in
    // base and the rest remain: healthy engines with one oil pressure of 3312 keep the other at
    // 8640.
    json sv = base;
    sv.update(extra);
    return json{{"simvars", sv}, {"published", {{"eic_modo", 0}}}}.dump();
}

// Returns what has already been recorded and draws nothing itself, so the tests run cp.frames(1)
// first.
const std::vector<draw::Op>& eic_ops(test::Cockpit& cp) { return cp.ops(G_EIC, 1); }

// The crew alerting lines: the only texts in the small font.
std::vector<const draw::Op*> alert_lines(const std::vector<draw::Op>& ops, int small_height = 13) {
    // Selects by font height alone, so the caller has to pass the scaled height: 13 on the
    // single-size canvas, 26 at double size. The pointers lead into ops and are valid only as long
    // as it is.
    std::vector<const draw::Op*> out;
    for (const draw::Op* t : test::texts(ops))
        if (t->font_height == small_height) out.push_back(t);
    return out;
}

// Copies the words in drawing order, so that a whole list can be compared in one step. It relies
// on the default height and so fits only the single-size canvas.
std::vector<std::string> alert_texts(const std::vector<draw::Op>& ops) {
    std::vector<std::string> out;
    for (const draw::Op* t : alert_lines(ops)) out.push_back(t->text);
    return out;
}

// A large-font text, to tell labels from same-named alert lines.
const draw::Op* large_text(const std::vector<draw::Op>& ops, const std::string& text,
                           int height = 17) {
    // "GEAR" can be on the page twice, as an alert line and as the label of the gear summary; the
    // font height separates them.
    for (const draw::Op* t : test::texts(ops))
        if (t->text == text && t->font_height == height) return t;
    return nullptr;
}

using test::near;

// The pointer whose arrow tip lies `length` pixels out from (cx, cy) at `angle`.
bool has_pointer(const std::vector<draw::Op>& ops, double cx, double cy, double angle,
                 double length = 28) {
    // Angles start at the right and grow clockwise, because y grows downwards: 90 degrees puts the
    // tip at (cx, cy + 28).
    const double a = angle * kPi / 180;
    // The arrow is a green stroke of three points whose middle one is the tip. The size is tested
    // first, so p[1] exists.
    for (const auto& op : ops)
        if (op.op == draw::OpKind::Lines && op.color == kGreen && op.p.size() == 3 &&
            near(op.p[1], cx + length * std::cos(a), cy + length * std::sin(a)))
            return true;
    return false;
}

// Looked up with at(), which throws for a text that is not listed, so an unexpected message fails
// the test. "SPOILERS EXT" needs one entry although it can appear on two lines.
const std::map<std::string, uint32_t> kAlertColour = {
    {"L FIRE", kRed},           {"R FIRE", kRed},
    {"APU FIRE DET", kRed},     {"L OIL PRESS LOW", kRed},
    {"R OIL PRESS LOW", kRed},  {"L FUEL PRESS LOW", kAmber},
    {"R FUEL PRESS LOW", kAmber}, {"SPOILERS EXT", kAmber},
    {"GEAR", kAmber},           {"L FUEL QTY LOW", kAmber},
    {"R FUEL QTY LOW", kAmber}, {"FUEL IMBALANCE", kAmber},
    {"FUEL XFLO", kAmber},      {"L GEN FAIL", kAmber},
    {"R GEN FAIL", kAmber},     {"L ICE DETECTED", kAmber},
    {"R ICE DETECTED", kAmber}, {"BRAKE ACUM PRESS", kWhite},
    {"L ENG VIB MON", kWhite},  {"R ENG VIB MON", kWhite},
    {"L STBY PUMP ON", kWhite}, {"R STBY PUMP ON", kWhite},
    {"L HYD PUMP LOW", kWhite}, {"R HYD PUMP LOW", kWhite},
    {"AUTOSPLR ARMED", kWhite}, {"ENTRY DOOR", kWhite},
};

// ---- crew alerting list -----------------------------------------------------------

TEST(EicasAlerts, AllZeroShowsTheTwelveMessagesInOrderColourAndLine) {
    // Nothing is set, so the pressures, fuel and generators read as missing and raise their
    // messages. "FUEL IMBALANCE" stays away because both tanks are equally empty.
    test::Cockpit cp(primary(json::object()));
    cp.frames(1);
    const auto lines = alert_lines(eic_ops(cp));
    const std::vector<std::string> expected = {
        "L OIL PRESS LOW", "R OIL PRESS LOW", "L FUEL PRESS LOW", "R FUEL PRESS LOW",
        "GEAR",            "L FUEL QTY LOW",  "R FUEL QTY LOW",   "L GEN FAIL",
        "R GEN FAIL",      "BRAKE ACUM PRESS", "L HYD PUMP LOW",  "R HYD PUMP LOW"};
    const int tops[] = {3, 17, 30, 43, 56, 70, 83, 96, 109, 123, 136, 149};
    // The sizes must agree before the loop indexes expected and tops by the same i.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]->text, expected[i]);
        EXPECT_EQ(lines[i]->color, kAlertColour.at(expected[i])) << expected[i];
        EXPECT_EQ(lines[i]->x, 197) << expected[i];
        EXPECT_EQ(lines[i]->y, tops[i]) << expected[i];
        // The text background differs slightly from the 0x030303 that the frame is cleared with.
        EXPECT_EQ(lines[i]->bg, 0x020202u);
        EXPECT_EQ(lines[i]->font_width, 5);
    }
}

TEST(EicasAlerts, ConditionsThresholdsAndOrder) {
    // Each case changes a few values of the healthy aircraft, so the expected list holds only what
    // those changes cause. Many cases come in pairs, one on each side of a limit.
    struct Case {
        const char* name;
        // Pressures are in pounds per square foot, 144 to one psi. 3312 is exactly 23 psi and
        // raises nothing, while 3311.9 is just below and does.
        json extra;
        // Ids of values to make not a number. They are kept apart from extra because JSON cannot
        // carry such a value.
        std::vector<uint32_t> nan_vars;
        // Tanks of 80 and 5 are 75 gallons apart and raise "FUEL IMBALANCE"; 874.5 and 800 are
        // 74.5 apart and do not. "SPOILERS EXT" is expected twice when high thrust and flaps in
        // flight both apply, since the list does not merge equal texts.
        std::vector<std::string> expected;
    } cases[] = {
        {"healthy", json::object(), {}, {}},
        {"oil at 23 psi", {{"ENG1_OIL_PRESS_PSF", 3312}, {"ENG2_OIL_PRESS_PSF", 3312}}, {}, {}},
        {"oil just below", {{"ENG1_OIL_PRESS_PSF", 3311.9}}, {}, {"L OIL PRESS LOW"}},
        {"right tank low, imbalance",
         {{"FUEL_LEFT_GAL", 80}, {"FUEL_RIGHT_GAL", 5}}, {}, {"R FUEL QTY LOW", "FUEL IMBALANCE"}},
        {"tanks 74.5 apart", {{"FUEL_LEFT_GAL", 874.5}, {"FUEL_RIGHT_GAL", 800}}, {}, {}},
        {"spoilers out, high thrust, flaps in flight",
         {{"SPOILER_LEFT", 0.5}, {"FLAP_ANGLE_DEG", 20}, {"ENG1_THRUST_COMMAND", 0.9}, {"ENG2_THRUST_COMMAND", 0.9}},
         {}, {"SPOILERS EXT", "SPOILERS EXT"}},
        {"spoilers out on the ground at idle",
         {{"SPOILER_RIGHT", 1}, {"FLAP_ANGLE_DEG", 20}, {"ON_GROUND", 1}}, {}, {}},
        {"gear down climbing away",
         {{"GEAR_CENTRE", 1}, {"GEAR_LEFT", 1}, {"GEAR_RIGHT", 1}, {"HEIGHT_AGL_M", 200}, {"VERTICAL_SPEED_FPS", 2.0}},
         {}, {"GEAR"}},
        {"gear down climbing, below 100 m",
         {{"GEAR_CENTRE", 1}, {"GEAR_LEFT", 1}, {"GEAR_RIGHT", 1}, {"HEIGHT_AGL_M", 90}, {"VERTICAL_SPEED_FPS", 2.0}},
         {}, {}},
        {"gear up low, descending", {{"HEIGHT_AGL_M", 300}, {"VERTICAL_SPEED_FPS", -5}}, {}, {"GEAR"}},
        {"gear up low, climbing", {{"HEIGHT_AGL_M", 300}, {"VERTICAL_SPEED_FPS", 5}}, {}, {}},
        {"crossflow open", {{"FUEL_CROSSFLOW", 1}}, {}, {"FUEL XFLO"}},
        {"ice without anti-ice", {{"STRUCTURAL_ICE", 0.3}}, {}, {"L ICE DETECTED", "R ICE DETECTED"}},
        {"ice with anti-ice", {{"STRUCTURAL_ICE", 0.3}, {"ANTI_ICE", 1}}, {}, {}},
        {"vibration above 4", {{"ENG2_VIBRATION", 4.1}, {"ENG1_VIBRATION", 4}}, {}, {"R ENG VIB MON"}},
        {"advisories",
         {{"SPOILERS_ARMED", 1}, {"ENTRY_DOOR_OPEN", 1}, {"STANDBY_HYD_PUMP_RIGHT", 1}, {"HYD2_PRESS_PSF", 0}},
         {}, {"R STBY PUMP ON", "R HYD PUMP LOW", "AUTOSPLR ARMED", "ENTRY DOOR"}},
        {"APU fire alone", {{"APU_FIRE", 1}}, {}, {"APU FIRE DET"}},
        // Not a number counts as non-zero: a fire, and a generator that is on;
        // it is below no threshold.
        {"not a number", json::object(), {887, 566, 418, 304}, {"L FIRE"}},
    };
    // The gear cases depend on height and vertical speed together. Gear down while climbing is
    // reported at 200 m but not at 90 m; gear up at 300 m is reported in a descent but not in a
    // climb.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Cockpit cp(primary(c.extra, kHealthy));
        // Must come after the cockpit has taken its scenario and before the frame is drawn, or the
        // frame would show the healthy values.
        for (uint32_t id : c.nan_vars) cp.host.set_real(id, kNaN);
        cp.frames(1);
        const auto lines = alert_lines(eic_ops(cp));
        // Comparing whole lists checks the order and also that no further message appears.
        EXPECT_EQ(alert_texts(eic_ops(cp)), c.expected);
        for (const draw::Op* l : lines) EXPECT_EQ(l->color, kAlertColour.at(l->text)) << l->text;
        if (!lines.empty()) {
            // The list closes up from the top: whichever message comes first takes the line at y
            // 3, so no message has a place of its own.
            EXPECT_EQ(lines.front()->y, 3);
        }
    }
}

TEST(EicasAlerts, EveryMessageAtOnceFillsTwentySevenLinesInPriorityOrder) {
    // The values are chosen so that no message excludes another. Tanks of 30 and -50 are both low
    // and still 80 gallons apart. The aircraft is in the air, low and descending with the gear up,
    // which gives "GEAR" and lets the flaps raise the second "SPOILERS EXT".
    const json all = {
        {"ENG1_FIRE", 1}, {"ENG2_FIRE", 1}, {"APU_FIRE", 1}, {"ENG1_OIL_PRESS_PSF", 0}, {"ENG2_OIL_PRESS_PSF", 0},
        {"FUEL_PRESS_LEFT_PSF", 0}, {"FUEL_PRESS_RIGHT_PSF", 0}, {"SPOILER_LEFT", 1}, {"ENG1_THRUST_COMMAND", 0.9},
        {"ENG2_THRUST_COMMAND", 0.9}, {"FLAP_ANGLE_DEG", 20}, {"ON_GROUND", 0}, {"HEIGHT_AGL_M", 50},
        {"VERTICAL_SPEED_FPS", -1}, {"FUEL_LEFT_GAL", 30}, {"FUEL_RIGHT_GAL", -50}, {"FUEL_CROSSFLOW", 1},
        {"GEN1_ON", 0}, {"GEN2_ON", 0}, {"STRUCTURAL_ICE", 1}, {"ANTI_ICE", 0}, {"BRAKE_ACCUMULATOR_PSF", 0},
        {"ENG1_VIBRATION", 5}, {"ENG2_VIBRATION", 5}, {"STANDBY_HYD_PUMP_LEFT", 1}, {"STANDBY_HYD_PUMP_RIGHT", 1},
        {"HYD1_PRESS_PSF", 0}, {"HYD2_PRESS_PSF", 0}, {"SPOILERS_ARMED", 1}, {"ENTRY_DOOR_OPEN", 1},
    };
    test::Cockpit cp(primary(all));
    cp.frames(1);
    // 27 lines but 26 different texts, as "SPOILERS EXT" stands for two conditions that follow
    // each other.
    const std::vector<std::string> expected = {
        "L FIRE",          "R FIRE",          "APU FIRE DET",     "L OIL PRESS LOW",
        "R OIL PRESS LOW", "L FUEL PRESS LOW", "R FUEL PRESS LOW", "SPOILERS EXT",
        "SPOILERS EXT",    "GEAR",            "L FUEL QTY LOW",   "R FUEL QTY LOW",
        "FUEL IMBALANCE",  "FUEL XFLO",       "L GEN FAIL",       "R GEN FAIL",
        "L ICE DETECTED",  "R ICE DETECTED",  "BRAKE ACUM PRESS", "L ENG VIB MON",
        "R ENG VIB MON",   "L STBY PUMP ON",  "R STBY PUMP ON",   "L HYD PUMP LOW",
        "R HYD PUMP LOW",  "AUTOSPLR ARMED",  "ENTRY DOOR"};
    EXPECT_EQ(alert_texts(eic_ops(cp)), expected);
    const auto lines = alert_lines(eic_ops(cp));
    ASSERT_EQ(lines.size(), 27u);
    // 0.92 of 379 is 348.68, cut to 348, so the full list still begins its last line inside the
    // canvas.
    EXPECT_EQ(lines.back()->y, 348);  // 0.92 H
    // The list is drawn last: its boxes cover the summaries beneath.
    EXPECT_EQ(&eic_ops(cp).back(), lines.back());
}

// ---- engine instruments -----------------------------------------------------------

TEST(EicasEngines, DialReadoutColourFormatAndPointer) {
    // Each case sets one value and checks the readout and the pointer together, as both must
    // follow the same number.
    struct Case {
        const char* var;
        double value;
        // The centre of the dial, then the right and bottom edges of its readout. Those two edges
        // are fixed, while the left and top follow from the size of the text.
        double cx, cy, right, bottom;
        // "100.0" appears once in green and once in red, since 99.95 rounds up only when printed.
        // " 5.0" is padded to four characters, and the exact tie 104.25 prints as "104.2".
        const char* text;
        uint32_t colour;
        // N1 and N2 turn 2.1 degrees per percent, so 84.6 gives 177.66. The ITT value is first
        // converted, (1751.67 - 491.67) / 1.8 = 700, and turns 0.21 per degree, giving 147.
        // Vibration turns 42 per unit. Values past either end of the scale are not held back: -0.5
        // gives -21.
        double angle;
    } cases[] = {
        // Colour and format go by the raw value: 99.95 prints as 100.0 in green.
        {"ENG1_N1", 99.95, 43, 51, 73, 49, "100.0", kGreen, 209.895},
        {"ENG1_N1", 100, 43, 51, 73, 49, "100.0", kRed, 210},
        {"ENG2_N1", 84.6, 131, 51, 165, 49, "84.6", kGreen, 177.66},
        {"ENG1_N2", 5, 43, 177, 73, 176, " 5.0", kGreen, 10.5},
        {"ENG2_N2", 104.25, 131, 177, 165, 176, "104.2", kRed, 218.925},
        {"ENG1_ITT_R", 1751.67, 43, 114, 73, 113, "700", kGreen, 147},  // Rankine
        {"ENG1_ITT_R", 2181.87, 43, 114, 73, 113, "939", kGreen, 197.19},
        {"ENG2_ITT_R", 2183.67, 131, 114, 165, 113, "940", kRed, 197.4},
        {"ENG1_ITT_R", 2300.67, 43, 114, 73, 113, "1005", kRed, 211.05},
        {"ENG1_VIBRATION", 4.5, 43, 311, 73, 310, "4.5", kGreen, 189},
        {"ENG2_VIBRATION", -0.5, 131, 311, 165, 310, "-0.5", kGreen, -21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.var) + " = " + std::to_string(c.value));
        test::Cockpit cp(primary({{c.var, c.value}}));
        cp.frames(1);
        const auto& ops = eic_ops(cp);
        const draw::Op* t = large_text(ops, c.text);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->color, c.colour);
        // The readout is aligned to the right, so the sum of x and width stays fixed when the
        // number of digits changes.
        EXPECT_EQ(t->x + t->w, c.right);
        EXPECT_EQ(t->y + t->h, c.bottom);
        EXPECT_TRUE(has_pointer(ops, c.cx, c.cy, c.angle));
    }
}

TEST(EicasEngines, DialScalesAndTicks) {
    test::Cockpit cp(primary(json::object()));
    cp.frames(1);
    // Collected in drawing order, which is what gives the indices below their meaning.
    std::vector<const draw::Op*> arcs;
    for (const auto& op : eic_ops(cp))
        if (op.op == draw::OpKind::Arc) arcs.push_back(&op);
    // N1, ITT, N2 pairs with one arc each, then the two vibration dials with two.
    ASSERT_EQ(arcs.size(), 10u);
    // The sweep of 210 is also where the pointers stand at 100 percent, at 2.1 degrees for each.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(arcs[i]->color, kGreen);
        EXPECT_EQ(arcs[i]->start, 0);
        EXPECT_EQ(arcs[i]->sweep, 210);
        EXPECT_EQ(arcs[i]->width, 1);
    }
    EXPECT_TRUE(near(arcs[0]->p[0], 13, 21));  // box of the left N1 dial
    // The box is 60 wide and high, which puts the centre at (43, 51) and the radius at 30.
    EXPECT_TRUE(near(arcs[0]->p[2], 73, 81));
    EXPECT_EQ(arcs[6]->sweep, 120);
    EXPECT_EQ(arcs[7]->color, kYellow);
    // The yellow arc begins where the first one ends, and 120 + 90 makes the same 210 as the other
    // dials.
    EXPECT_EQ(arcs[7]->start, 120);
    EXPECT_EQ(arcs[7]->sweep, 90);
    EXPECT_TRUE(near(arcs[8]->p[0], 101, 281));  // right vibration dial

    // Zero tick and limit tick of the left N1 dial; both vibration ticks.
    auto has_line = [&](uint32_t colour, double x1, double y1, double x2, double y2) {
        // Stricter than the usual search: it allows 0.01 pixel and expects the outer end of the
        // tick as the first point.
        for (const auto& op : eic_ops(cp))
            if (op.op == draw::OpKind::Line && op.color == colour && near(op.p[0], x1, y1, 0.01) &&
                near(op.p[1], x2, y2, 0.01))
                return true;
        return false;
    };
    // Ticks run inwards from radius 30 to 24. At angle 0 that is from x 43 + 30 = 73 to 43 + 24 =
    // 67.
    EXPECT_TRUE(has_line(kGreen, 73, 51, 67, 51));
    // 0.866 and 0.5 are the cosine and sine of 210 degrees without their signs. Both offsets are
    // negative, so the tick is at the upper left, at the end of the scale.
    EXPECT_TRUE(has_line(0xFF0000, 43 - 0.866 * 30, 51 - 15, 43 - 0.866 * 24, 51 - 12));
    // At 120 degrees, where the first arc gives way to the yellow one; the next check is the far
    // end at 210.
    EXPECT_TRUE(has_line(kYellow, 43 - 15, 311 + 0.866 * 30, 43 - 12, 311 + 0.866 * 24));
    EXPECT_TRUE(has_line(kYellow, 43 - 0.866 * 30, 311 - 15, 43 - 0.866 * 24, 311 - 12));
}

TEST(EicasEngines, ChevronIsLimitedOnlyBelowZero) {
    // The chevron stands at 210 degrees times the command: 0.5 gives 105. A negative command stays
    // at 0, but 1.2 goes on past the end of the scale to 252.
    struct Case {
        double command, angle;
    } cases[] = {{-0.5, 0}, {0, 0}, {0.5, 105}, {1.2, 252}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        test::Cockpit cp(primary({{"ENG1_THRUST_COMMAND", c.command}, {"ENG2_THRUST_COMMAND", 0}}));
        cp.frames(1);
        const double a = c.angle * kPi / 180;
        // The tip lies on the arc itself, at radius 30. For 252 degrees it is near (33.7, 22.5).
        const double tx = 43 + 30 * std::cos(a), ty = 51 + 30 * std::sin(a);
        int touching = 0, whites = 0;
        for (const auto& op : eic_ops(cp)) {
            // White lines are counted on the whole page, so a chevron drawn on another dial would
            // raise the total above 4.
            if (op.op != draw::OpKind::Line || op.color != kWhite) continue;
            ++whites;
            // Either end may be the one at the tip, so the test does not depend on the direction
            // in which a stroke is drawn.
            if (near(op.p[0], tx, ty) || near(op.p[1], tx, ty)) ++touching;
        }
        EXPECT_EQ(whites, 4);    // a ">" on each N1 dial and on no other
        EXPECT_EQ(touching, 2);  // both strokes of the left one meet at the tip
    }
}

TEST(EicasEngines, DigitalRowsConvertTemperatureAndPressure) {
    // Temperatures are in Rankine: 491.67 is 0 degrees Celsius, and 635.67 is 144 / 1.8 = 80. Oil
    // pressures are divided by 144, so 7200 shows as 50. Fuel flow is only rounded, 1435.5 to
    // 1436.
    test::Cockpit cp(primary({{"ENG1_FUEL_FLOW_PPH", 1420},
                              {"ENG2_FUEL_FLOW_PPH", 1435.5},
                              {"ENG1_OIL_TEMP_R", 491.67},
                              {"ENG2_OIL_TEMP_R", 635.67},
                              {"ENG1_OIL_PRESS_PSF", 7200},
                              {"ENG2_OIL_PRESS_PSF", 720}}));
    cp.frames(1);
    const auto& ops = eic_ops(cp);
    struct Row {
        const char* label;
        int top;
        const char *left, *right;
    } rows[] = {{"FF PPH", 225, "1420", "1436"}, {"OIL TEMP", 243, "0", "80"}, {"OIL PRESS", 261, "50", "5"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        const draw::Op* label = large_text(ops, r.label);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->color, kWhite);
        // The labels are centred on x 87, midway between the left values, which end at 43, and the
        // right values, which begin at 131.
        EXPECT_EQ(label->x, 87 - static_cast<int>(label->w) / 2);
        EXPECT_EQ(label->y, r.top);
        bool left = false, right = false;
        // Both values of a row share its top and colour, so the text and the aligned edge decide
        // which side an entry belongs to.
        for (const draw::Op* t : test::texts(ops)) {
            if (t->y != r.top || t->color != kGreen) continue;
            if (t->text == r.left && t->x + t->w == 43) left = true;
            if (t->text == r.right && t->x == 131) right = true;
        }
        EXPECT_TRUE(left);
        EXPECT_TRUE(right);
    }
    // The label column: bottoms of the dial labels and the stacked "FAN VIB".
    const std::pair<const char*, int> labels[] = {{"N1", 81}, {"ITT", 144}, {"N2", 208}, {"F", 308},
                                                  {"A", 319}, {"N", 330},   {"VIB", 342}};
    for (const auto& [text, bottom] : labels) {
        const draw::Op* t = large_text(ops, text);
        ASSERT_NE(t, nullptr) << text;
        EXPECT_EQ(t->y + t->h, bottom) << text;
        EXPECT_EQ(t->x, 87 - static_cast<int>(t->w) / 2) << text;
        EXPECT_EQ(t->color, kWhite) << text;
    }
}

// ---- gear, slats/flaps, fuel ------------------------------------------------------

TEST(EicasGear, LegendsAndBoxesByLegPosition) {
    // x is the centre of the legend, not its left edge.
    struct Legend {
        const char* text;
        int x;
        uint32_t colour;
    };
    // 16380 already counts as down and 10 still as up, while 11 and 5000 are in transit. A leg at
    // not a number gets no legend and the other two keep theirs. With all legs at zero the whole
    // summary goes.
    struct Case {
        double centre, left, right;
        // Listed in drawing order, centre leg first, then left and right, because the check below
        // pairs them by index.
        std::vector<Legend> legends;
    } cases[] = {
        {16383, 5000, 0, {{"DN", 243, kGreen}, {"TR", 213, kYellow}, {"UP", 273, kWhite}}},
        {16383, 16383, 5000, {{"DN", 243, kGreen}, {"DN", 213, kGreen}, {"TR", 273, kYellow}}},
        {10, 16380, 11, {{"UP", 243, kWhite}, {"DN", 213, kGreen}, {"TR", 273, kYellow}}},
        {kNaN, 16383, 0, {{"DN", 213, kGreen}, {"UP", 273, kWhite}}},
        {0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.centre) + " " + std::to_string(c.left) + " " + std::to_string(c.right));
        test::Cockpit cp(primary(json::object(), kHealthy));
        // Set directly because one case holds not a number, which JSON cannot carry.
        cp.set(host::GEAR_CENTRE, c.centre);
        cp.set(host::GEAR_LEFT, c.left);
        cp.set(host::GEAR_RIGHT, c.right);
        cp.frames(1);
        const auto& ops = eic_ops(cp);
        const draw::Op* label = large_text(ops, "GEAR");
        EXPECT_EQ(label != nullptr, !c.legends.empty());
        // In the case without legends the label is null, so it may be read only inside this test.
        if (label) {
            EXPECT_EQ(label->y + label->h, 228);
        }
        // Matching by text alone is enough, as these three words are expected nowhere else; the
        // count check below would reveal an extra one.
        std::vector<const draw::Op*> legends;
        for (const draw::Op* t : test::texts(ops))
            if (t->text == "DN" || t->text == "TR" || t->text == "UP") legends.push_back(t);
        ASSERT_EQ(legends.size(), c.legends.size());
        for (size_t i = 0; i < legends.size(); ++i) {
            const draw::Op& t = *legends[i];
            EXPECT_EQ(t.text, c.legends[i].text);
            EXPECT_EQ(t.color, c.legends[i].colour);
            EXPECT_EQ(t.x, c.legends[i].x - static_cast<int>(t.w) / 2);
            EXPECT_EQ(t.y + t.h, 245);
            // Its box follows the legend, in the legend's colour.
            const draw::Op& box = *(legends[i] + 1);
            // legends[i] points into ops, so adding one gives the operation drawn straight after
            // the legend.
            EXPECT_EQ(box.op, draw::OpKind::Rect);
            EXPECT_EQ(box.color, c.legends[i].colour);
            // The box reaches 2 pixels beyond the text at the left and right but has the same top
            // and bottom.
            EXPECT_TRUE(near(box.p[0], t.x - 2, t.y));
            EXPECT_TRUE(near(box.p[2], t.x + t.w + 2, t.y + t.h));
        }
    }
}

TEST(EicasSlatsFlaps, ReadoutSlatBarAndFlapBar) {
    // The summary goes only when the slats and flaps are in and the aircraft is in flight. A
    // handle at not a number does not count as retracted: the readout is "0" and there is no slat
    // bar.
    struct Case {
        double handle, angle, on_ground;
        const char* readout;  // null: no summary
        bool slat_bar;
        // The flap bar starts at 214 and moves 2 pixels per degree: 20 degrees ends at 254, and
        // -10 runs back to 194.
        double flap_end;
    } cases[] = {
        {0, 0, 1, "0", false, 214},   // on the ground, retracted: a one-point flap bar
        {0, 0, 0, nullptr, false, 0},  // in flight, retracted: gone
        {2000, 0, 0, "1", true, 214},
        {8000, 20, 0, "20", true, 254},
        {3277, 10, 0, "0", true, 234},  // exactly the first step
        {kNaN, 0, 0, "0", false, 214},
        {10000, -10, 0, "-10", true, 194},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.handle) + " " + std::to_string(c.angle));
        test::Cockpit cp(primary(json::object(), kHealthy));
        cp.set(host::FLAP_HANDLE, c.handle);
        cp.set(host::FLAP_ANGLE_DEG, c.angle);
        cp.set(host::ON_GROUND, c.on_ground);
        cp.frames(1);
        const auto& ops = eic_ops(cp);
        const draw::Op* label = large_text(ops, "SLATS/FLAPS");
        ASSERT_EQ(label != nullptr, c.readout != nullptr);
        int marks = 0, slat = 0, flap = 0;
        for (const auto& op : ops) {
            // The healthy aircraft has its gear at zero, so no gear legend adds a white box and
            // only the scale's marks are counted.
            if (op.op == draw::OpKind::Rect && op.color == kWhite) ++marks;
            // The pen width of 2 keeps the green ticks of the dials, drawn elsewhere on the page,
            // out of the count.
            if (op.op != draw::OpKind::Line || op.color != kGreen || op.width != 2) continue;
            if (near(op.p[0], 199, 283) && near(op.p[1], 210, 273)) ++slat;
            if (near(op.p[0], 214, 273) && near(op.p[1], c.flap_end, 273)) ++flap;
        }
        // With the summary gone its marks and bars must go too. The checks further on read through
        // label and so must be skipped.
        if (!label) {
            EXPECT_EQ(marks + slat + flap, 0);
            continue;
        }
        EXPECT_EQ(label->x, 243 - static_cast<int>(label->w) / 2);
        EXPECT_EQ(label->y, 250);
        // The readout is the operation drawn right after its label.
        const draw::Op* readout = &label[1];
        EXPECT_EQ(readout->text, c.readout);
        EXPECT_EQ(readout->color, kGreen);
        // Half the label's width plus 5 from its centre at 243 places the readout 5 pixels after
        // the label, whatever the font measures.
        EXPECT_EQ(readout->x, 248 + static_cast<int>(label->w) / 2);
        EXPECT_EQ(readout->y, 250);
        EXPECT_EQ(marks, 6);
        EXPECT_EQ(slat, c.slat_bar ? 1 : 0);
        // Also 1 when the flaps are in: the bar is then a single point at 214 but is still
        // recorded.
        EXPECT_EQ(flap, 1);
    }
}

TEST(EicasFuel, TankPoundsAndTotal) {
    // The tanks are gallons times 6.7: 50 gives 335, 100 gives 670, and 45 gives 301.5, shown as
    // 302. The total is a value of its own; these tanks add up to only 1306.5, so 10653 proves
    // that it is not a sum.
    test::Cockpit cp(primary({{"FUEL_LEFT_GAL", 50},
                              {"FUEL_CENTRE_GAL", 100},
                              {"FUEL_RIGHT_GAL", 45},
                              {"FUEL_LB_PER_GAL", 6.7},
                              {"FUEL_TOTAL_LB", 10653}}));
    cp.frames(1);
    const auto& ops = eic_ops(cp);
    const draw::Op* label = large_text(ops, "FUEL QTY (LBS)");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->x, 243 - static_cast<int>(label->w) / 2);
    EXPECT_EQ(label->y, 300);
    const draw::Op* left = large_text(ops, "335");
    const draw::Op* centre = large_text(ops, "670");
    const draw::Op* right = large_text(ops, "302");
    ASSERT_TRUE(left && centre && right);
    // The left tank is aligned by its right edge and the right tank by its left edge, 33 pixels
    // either side of the centre tank at 243.
    EXPECT_EQ(left->x + left->w, 210);
    EXPECT_EQ(centre->x, 243 - static_cast<int>(centre->w) / 2);
    EXPECT_EQ(right->x, 276);
    for (const draw::Op* t : {left, centre, right}) {
        EXPECT_EQ(t->y, 315);
        EXPECT_EQ(t->color, kGreen);
    }
    const draw::Op* total_label = large_text(ops, "TOTAL FUEL");
    const draw::Op* total = large_text(ops, "10653");
    ASSERT_TRUE(total_label && total);
    EXPECT_EQ(total_label->x, 220 - static_cast<int>(total_label->w) / 2);
    EXPECT_EQ(total->x, 225 + static_cast<int>(total_label->w) / 2);
    EXPECT_EQ(total->y, 340);
    EXPECT_EQ(total->color, kGreen);
}

// ---- frame and pages -----------------------------------------------------------------

TEST(EicasFrame, DoubleSizeCanvasScalesFontsAndPositions) {
    // At 2.0 the canvas is 636 by 758. The gear is set so that its summary, which is left out at
    // zero, can be checked as well.
    test::Cockpit cp(primary({{"ENG1_N1", 50}, {"GEAR_CENTRE", 16383}}), 2.0);
    cp.frames(1);
    const auto& ops = eic_ops(cp);
    const draw::Op* n1 = large_text(ops, "N1", 34);
    ASSERT_NE(n1, nullptr);
    EXPECT_EQ(n1->font_width, 14);
    EXPECT_EQ(n1->y + n1->h, 162);
    // The centre 87 is doubled to 174, but the width is measured in the doubled font and so is not
    // scaled again.
    EXPECT_EQ(n1->x, 174 - static_cast<int>(n1->w) / 2);
    const draw::Op* readout = large_text(ops, "50.0", 34);
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->x + readout->w, 146);
    EXPECT_EQ(readout->y + readout->h, 98);
    // 50 percent still points to 105 degrees; only the centre and the length are doubled, from 28
    // to 56.
    EXPECT_TRUE(has_pointer(ops, 86, 102, 105, 56));
    const draw::Op* arc = nullptr;
    // The first arc drawn belongs to the left N1 dial, so the search stops there.
    for (const auto& op : ops)
        if (op.op == draw::OpKind::Arc) {
            arc = &op;
            break;
        }
    ASSERT_NE(arc, nullptr);
    EXPECT_TRUE(near(arc->p[0], 26, 42));
    EXPECT_TRUE(near(arc->p[2], 146, 162));
    EXPECT_EQ(arc->width, 1);  // pen widths are not scaled
    const draw::Op* dn = large_text(ops, "DN", 34);
    ASSERT_NE(dn, nullptr);
    EXPECT_EQ(dn->x, 486 - static_cast<int>(dn->w) / 2);
    EXPECT_EQ(dn->y + dn->h, 490);
    const auto lines = alert_lines(ops, 26);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0]->font_width, 10);
    EXPECT_EQ(lines[0]->x, 394);  // trunc(0.62 W)
    EXPECT_EQ(lines[0]->y, 7);    // trunc(0.01 H)
    // 0.045 of 758 is 34.11, cut to 34. Positions are cut after scaling: the first line is at 7,
    // not at twice the 3 of the single-size canvas.
    EXPECT_EQ(lines[1]->y, 34);

    // The medium font and the vector font, at the same size.
    draw::Recorder rec(636, 758);
    // The frame is built by hand on a recorder, with default inputs, to reach the fonts without a
    // scenario.
    const eicas::Inputs inputs;
    eicas::Frame f(module::DesignFrame{rec.device(), 636, 758, 2.0, 2.0}, inputs);
    EXPECT_EQ(f.vector_font.size(), 30.0f);
    eicas::page_title(f, "ECS", f.medium_font);
    // One operation in all: the title is recorded, and building the frame has recorded nothing.
    ASSERT_EQ(rec.ops().size(), 1u);
    EXPECT_EQ(rec.ops()[0].font_height, 32);
    EXPECT_EQ(rec.ops()[0].font_width, 12);
    EXPECT_EQ(rec.ops()[0].x, 318 - static_cast<int>(rec.ops()[0].w) / 2);
}

TEST(EicasPages, DispatchDrawsEachPageWithItsTitleOrNothing) {
    // Mode 1 is a real page without a title, whereas 9 and -1 lie just outside the range and
    // select no page.
    struct Case {
        int mode;
        const char* title;  // null: no title
        int font_height;
    } cases[] = {
        {1, nullptr, 0},           {2, "ECS", 16},          {3, "HYDRAULIC", 17},
        {4, "AC ELECTRICAL", 17},  {5, "FUEL", 17},         {6, "FLIGHT CONTROLS", 17},
        {7, "ANTI-ICE", 17},       {8, "DOORS", 17},        {9, nullptr, 0},
        {-1, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        test::Cockpit cp(json{{"simvars", kHealthy}, {"published", {{"eic_modo", c.mode}}}}.dump());
        cp.frames(1);
        const auto& ops = eic_ops(cp);
        // Mode 0, the primary page, is in the range although no case here uses it.
        const bool in_range = c.mode >= 0 && c.mode <= 8;
        int clears = 0;
        for (const auto& op : ops)
            if (op.op == draw::OpKind::Clear) {
                ++clears;
                EXPECT_EQ(op.color, 0x030303u);
            }
        // The frame clears once; a page clears again before it draws.
        EXPECT_EQ(clears, in_range ? 2 : 1);
        if (!in_range) {
            // Outside the range the frame's own clear is the only operation, so the display stays
            // blank instead of keeping an old page.
            EXPECT_EQ(ops.size(), 1u);
            continue;
        }
        if (c.mode == 1) {
            // Without a title, the page is recognised by one of its labels.
            EXPECT_NE(test::find_text(ops, "FLT NO."), nullptr);
            continue;
        }
        const draw::Op* title = test::find_text(ops, c.title);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->color, kBlue);
        EXPECT_EQ(title->bg, 0x020202u);
        EXPECT_EQ(title->font_height, c.font_height);
        EXPECT_EQ(title->x, 159 - static_cast<int>(title->w) / 2);
        EXPECT_EQ(title->y, 0);
    }
}

// Every value the display reads set to one bad value; the frame still draws.
TEST(EicasFrame, NotANumberInfinitiesAndHugeValuesStillDrawAFrame) {
    // Runs the primary page once for each bad value, in a new cockpit, so that no state from one
    // value carries over to the next.
    for (double v : test::kBadValues) {
        SCOPED_TRACE(v);
        test::Cockpit cp(primary(json::object()));
        // Only this display draws the bad frame.
        const auto& ops = test::draw_with_all_read_by(cp, eicas::input_decl(), v, G_EIC, 1);
        // front() may be called only on a list that is not empty.
        ASSERT_FALSE(ops.empty());
        EXPECT_EQ(ops.front().op, draw::OpKind::Clear);
        // These labels do not depend on any value. "GEAR" is not among them, because a leg at not
        // a number gets no legend and the label goes when there are none.
        for (const char* label : {"N1", "ITT", "N2", "FF PPH", "OIL TEMP", "OIL PRESS", "VIB",
                                  "FUEL QTY (LBS)", "TOTAL FUEL"})
            EXPECT_NE(large_text(ops, label), nullptr) << label;
        // The absolute value takes in both signs; a minus sign only makes the text longer, which
        // the limit of at least 311 characters allows.
        if (std::fabs(v) == 1e308) {
            // The whole number is printed: 309 digits, point, one decimal.
            const draw::Op* n1 = nullptr;
            // A bottom edge of 49 picks out the row of the N1 readouts.
            for (const draw::Op* t : test::texts(ops))
                if (t->y + t->h == 49 && t->text.size() >= 311) n1 = t;
            EXPECT_NE(n1, nullptr);
        }
    }
}

}  // namespace
