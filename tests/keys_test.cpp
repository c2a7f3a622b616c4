// The stand-in's key-event model: what each key the panels send does to the
// sim variables, BCD tuning within the bands, the ADF walk of the transfer
// sequence, unknown ids, and that the table covers exactly what the panels send.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fixture.h"
#include "host/services.h"
#include "host/simvars.h"
#include "sim/keys.h"
#include "sim/output.h"

namespace {

// A key event as the module sends it, through the host's services table.
void key(test::Cockpit& cp, uint32_t id, uint32_t value = 0) {
    cp.host.services_table()->trigger_key_event(id, value);
}

// Integer variables are read through their own accessor and widened, so one table of doubles can
// state what is wanted for either form. An id outside the catalogue is read as a real.
double value_of(test::Cockpit& cp, uint32_t var) {
    const host::SimVarInfo* info = host::simvar_info(var);
    return info && info->form == host::Form::Integer ? cp.host.integer(var) : cp.host.real(var);
}

// One key press: the state before it, the key with its value, and the variables to look at
// afterwards as pairs of id and number. The value is 64 bits wide so that a row can hold a
// negative number as well as a full unsigned one.
struct Effect {
    const char* what;
    const char* scenario;  // simvars and published sections
    uint32_t id;
    int64_t value;
    std::vector<std::pair<uint32_t, double>> want;
};

// Each row gets a cockpit of its own, so rows cannot affect each other. The scenario text is the
// inside of a JSON object and gets its braces here. A negative value goes out as its 32-bit
// pattern: -10 is sent as 4294967286, and the course row that sends it expects 350.
void check(const Effect& c) {
    test::Cockpit cp(std::string("{") + c.scenario + "}");
    key(cp, c.id, static_cast<uint32_t>(c.value));
    for (const auto& [var, v] : c.want) EXPECT_NEAR(value_of(cp, var), v, 1e-9) << c.what << ": var " << var;
}

TEST(KeyModel, AutopilotSetsStepsAndHolds) {
    // The rows pin down three ways of meeting a limit. Angles wrap, so course 359.5 plus 1 is 0.5
    // and heading 400 is 40. Mach and vertical speed stop, so -3950 less 100 gives -4000, not
    // -4050. Altitude keeps its sign.
    const Effect cases[] = {
        {"course set", R"("simvars": {"NAV1_COURSE_DEG": 10})", 65716, 270, {{45, 270}}},
        {"course set, negative value", R"("simvars": {})", 65716, -10, {{45, 350}}},
        {"course direct up past 359", R"("simvars": {"NAV1_COURSE_DEG": 359.5})", 65663, 0, {{45, 0.5}}},
        {"course direct down past 0", R"("simvars": {"NAV1_COURSE_DEG": 0})", 65662, 0, {{45, 359}}},
        {"heading set wraps", R"("simvars": {})", 66042, 400, {{107, 40}}},
        {"speed set", R"("simvars": {})", 66037, 250, {{116, 250}}},
        {"altitude set, negative", R"("simvars": {})", 66124, -1000, {{109, -1000}}},
        {"Mach down", R"("simvars": {"AP_MACH": 0.74})", 65917, 0, {{118, 0.73}}},
        {"Mach up stops at 0.99", R"("simvars": {"AP_MACH": 0.99})", 65916, 0, {{118, 0.99}}},
        {"Mach down stops at 0", R"("simvars": {"AP_MACH": 0})", 65917, 0, {{118, 0}}},
        {"VS down", R"("simvars": {"AP_VS_FPM": 0})", 65895, 0, {{120, -100}}},
        {"VS down stops at -4000", R"("simvars": {"AP_VS_FPM": -3950})", 65895, 0, {{120, -4000}}},
        {"VS up stops at 4000", R"("simvars": {"AP_VS_FPM": 4000})", 65894, 0, {{120, 4000}}},
        {"AP DISC from engaged", R"("simvars": {"AP_ENGAGED": 1})", 65791, 0, {{103, 0}}},
        {"AP DISC when off", R"("simvars": {"AP_ENGAGED": 0})", 65791, 0, {{103, 0}}},
    };
    for (const auto& c : cases) check(c);
}

TEST(KeyModel, ButtonsToggleTheirFlags) {
    // Pairs of key id and the variable it flips.
    const std::pair<uint32_t, uint32_t> toggles[] = {
        {66288, 792}, {65891, 115}, {65918, 117}, {65798, 106}, {65728, 113}, {65724, 112}, {65799, 108},
        {65793, 114}, {65792, 103}, {65729, 105}, {66375, 848}, {65842, 877}, {65843, 878}, {65846, 880},
        {66477, 881}, {66668, 879},
    };
    // One cockpit serves all the pairs. That works because two presses bring a flag back to 0, and
    // it needs every flag to start at 0, since the first press must give 1.
    test::Cockpit cp;
    for (const auto& [id, var] : toggles) {
        key(cp, id);
        EXPECT_EQ(cp.host.real(var), 1.0) << id;
        key(cp, id);
        EXPECT_EQ(cp.host.real(var), 0.0) << id;
    }
}

TEST(KeyModel, TransfersSwapActiveAndStandby) {
    // Key id, then the active and the standby variable it exchanges.
    const std::pair<uint32_t, std::pair<uint32_t, uint32_t>> swaps[] = {
        {66372, {23, 617}}, {66444, {870, 871}}, {66448, {24, 872}}, {66452, {27, 873}}};
    for (const auto& [id, vars] : swaps) {
        // The variables are written by id. 6224 is 0x1850 and 9296 is 0x2450, or 118.50 and
        // 124.50. The NAV pairs get the same numbers, which lie above their band, so a transfer
        // must move values unchanged and not bring them into the band.
        test::Cockpit cp(R"({"simvars": {")" + std::to_string(vars.first) + R"(": 6224, ")" +
                         std::to_string(vars.second) + R"(": 9296}})");
        key(cp, id);
        EXPECT_EQ(cp.host.integer(vars.first), 9296) << id;
        EXPECT_EQ(cp.host.integer(vars.second), 6224) << id;
    }
}

// Frequencies are decimal digits packed in hex with the leading hundred left out, so 0x1850 is
// 118.50. A knob changes its own part only: 136.97 outer up wraps to 118.97, and 118.97 inner up
// wraps to 118.00 without touching the megahertz. The 25 kHz steps show two decimals, hence .00,
// .02, .05, .07. Squawk pairs count in octal, so 07 is followed by 10 and 77 by 00, with no carry
// into the other pair.
TEST(KeyModel, TuningStaysInTheBandsInDecimalDigits) {
    struct Case {
        const char* what;
        uint32_t var, id;
        int32_t from, to;
    } cases[] = {
        // COM: outer knob megahertz 118..136, inner knob 25 kHz within the megahertz.
        {"COM 136.97 outer up", 617, 65637, 0x3697, 0x1897},
        {"COM 118.50 outer down", 617, 65636, 0x1850, 0x3650},
        {"COM 119.50 outer up", 617, 65637, 0x1950, 0x2050},
        {"COM 118.97 inner up", 617, 65639, 0x1897, 0x1800},
        {"COM 118.00 inner down", 617, 65638, 0x1800, 0x1897},
        {"COM .00 to .02", 617, 65639, 0x1800, 0x1802},
        {"COM .02 to .05", 617, 65639, 0x1802, 0x1805},
        {"COM .07 to .10", 617, 65639, 0x1807, 0x1810},
        {"COM .47 to .50", 617, 65639, 0x1847, 0x1850},
        {"COM .10 down to .07", 617, 65638, 0x1810, 0x1807},
        {"COM 2 outer up", 871, 66437, 0x2755, 0x2855},
        {"COM 2 outer down", 871, 66436, 0x2755, 0x2655},
        {"COM 2 inner up", 871, 66440, 0x2755, 0x2757},
        {"COM 2 inner down", 871, 66438, 0x2755, 0x2752},
        {"COM from nothing comes into the band", 617, 65637, 0x0000, 0x1900},
        // NAV: megahertz 108..117, 50 kHz channels.
        {"NAV 117.95 inner up", 872, 65643, 0x1795, 0x1700},
        {"NAV 117.00 inner down", 872, 65642, 0x1700, 0x1795},
        {"NAV 108.45 inner up", 872, 65643, 0x0845, 0x0850},
        {"NAV 117.50 outer up", 872, 65641, 0x1750, 0x0850},
        {"NAV 108.50 outer down", 872, 65640, 0x0850, 0x1750},
        {"NAV 109.90 outer up", 872, 65641, 0x0990, 0x1090},
        {"NAV 2 outer up", 873, 65645, 0x1145, 0x1245},
        {"NAV 2 outer down", 873, 65644, 0x1145, 0x1045},
        {"NAV 2 inner up", 873, 65647, 0x1145, 0x1150},
        {"NAV 2 inner down", 873, 65646, 0x1145, 0x1140},
        {"NAV above the band comes in", 872, 65641, 0x2000, 0x0900},
        // Transponder: outer knob the first pair, inner the second, octal.
        {"squawk 1200 inner up", 38, 65653, 0x1200, 0x1201},
        {"squawk 1277 inner up", 38, 65653, 0x1277, 0x1200},
        {"squawk 0000 inner down", 38, 65652, 0x0000, 0x0077},
        {"squawk 1207 inner up", 38, 65653, 0x1207, 0x1210},
        {"squawk 1700 outer up", 38, 65654, 0x1700, 0x2000},
        {"squawk 7777 outer up", 38, 65654, 0x7777, 0x0077},
        {"squawk 0077 outer down", 38, 65651, 0x0077, 0x7777},
        {"squawk with digits 8 and 9", 38, 65653, 0x1289, 0x1200},
    };
    for (const auto& c : cases) {
        test::Cockpit cp;
        // Set directly on the host rather than through a scenario, so the start value can lie
        // outside the band, such as 0x0000, which must come out as 119.00, one step above the
        // bottom of the COM band.
        cp.host.set_int(c.var, c.from);
        key(cp, c.id);
        // The stream is switched to hex after the row's name, so a failure shows the digits as
        // they are packed.
        EXPECT_EQ(cp.host.integer(c.var), c.to) << c.what << std::hex << ": got 0x" << cp.host.integer(c.var);
    }
}

TEST(KeyModel, AdfTransferSequenceWalksTheAdfToTheStandbyDigits) {
    struct Digits {
        int hundreds, tens, units, tenths;
    };
    // Hundreds run from 0 to 17 here and include the thousands digit: {17, 9, 9, 9} stands for
    // 1799.9.
    const Digits targets[] = {{0, 0, 0, 0}, {3, 9, 5, 3}, {17, 9, 9, 9}, {10, 0, 0, 0}, {11, 2, 0, 7}};
    const std::pair<int32_t, int32_t> starts[] = {{0x835, 0}, {0xFFF, 0xFFF}, {0x799, 0x109}};
    // Every start must reach every target with the same presses, which holds only if the four keys
    // sent first bring any start, even the digits 0xFFF, to one common state.
    for (const auto& s : starts)
        for (const auto& d : targets) {
            test::Cockpit cp;
            cp.host.set_int(host::ADF_ACTIVE_HUNDREDS_TENS_UNITS, s.first);
            cp.host.set_int(host::ADF_ACTIVE_THOUSANDS_TENTHS, s.second);
            for (uint32_t k : {65714u, 65714u, 66122u, 66123u}) key(cp, k);
            // Seven more presses than the target's hundreds, whatever the target, because the
            // lead-in keys leave the hundreds short of a full turn. The other digits need just
            // their own count, so they must be at 0 by now.
            for (int i = 0; i < d.hundreds + 7; ++i) key(cp, host::KEY_ADF_HUNDREDS_UP);
            for (int i = 0; i < d.tens; ++i) key(cp, host::KEY_ADF_TENS_UP);
            for (int i = 0; i < d.units; ++i) key(cp, host::KEY_ADF_UNITS_UP);
            for (int i = 0; i < d.tenths; ++i) key(cp, host::KEY_ADF_TENTHS_UP);
            // The thousands digit is split off into the other variable. Target {17, 9, 9, 9} takes
            // 24 presses of the hundreds key and must read 0x799 here and 0x109 below.
            EXPECT_EQ(cp.host.integer(16), (d.hundreds % 10) << 8 | d.tens << 4 | d.units) << d.hundreds;
            EXPECT_EQ(cp.host.integer(18), (d.hundreds / 10) << 8 | d.tenths) << d.hundreds;
        }
}

TEST(KeyModel, ComSelectionAndBaroAndPopup) {
    // The published pfd_baro_press picks the unit a step is made in, and the other unit follows.
    // In inches the step is 0.01 and hectopascals are the plain product, 29.93 * 33.8639. In
    // hectopascals the step is 1 and inches are rounded to hundredths: 1012.25 / 33.8639 is about
    // 29.8917, so 29.89 is wanted.
    const Effect cases[] = {
        {"selector to 1", R"("simvars": {"COM2_SELECTED": 1, "COM_BOTH_SELECTED": 1})", 66463, 0,
         {{874, 1}, {875, 0}, {876, 0}}},
        {"selector to 2", R"("simvars": {"COM1_SELECTED": 1})", 66464, 0, {{874, 0}, {875, 1}}},
        {"COM button, from COM 1", R"("simvars": {"COM1_SELECTED": 1})", 66465, 0, {{874, 0}, {875, 1}}},
        {"COM button, from COM 2", R"("simvars": {"COM2_SELECTED": 1})", 66465, 0, {{874, 1}, {875, 0}}},
        {"baro right in inches",
         R"("simvars": {"BARO_INHG": 29.92, "BARO_HPA": 1013.25}, "published": {"pfd_baro_press": 0})",
         65883, 0, {{76, 29.93}, {75, 29.93 * 33.8639}}},
        {"baro left in inches",
         R"("simvars": {"BARO_INHG": 29.92, "BARO_HPA": 1013.25}, "published": {"pfd_baro_press": 0})",
         65884, 0, {{76, 29.91}}},
        {"baro left in hectopascals",
         R"("simvars": {"BARO_INHG": 29.92, "BARO_HPA": 1013.25}, "published": {"pfd_baro_press": 1})",
         65884, 0, {{75, 1012.25}, {76, 29.89}}},
        {"baro push: standard", R"("simvars": {"BARO_INHG": 30.12, "BARO_HPA": 1020})", 65584, 0,
         {{75, 1013.25}, {76, 29.92}}},
    };
    for (const auto& c : cases) check(c);

    test::Cockpit cp;
    // The value of this key is the id of the window to toggle, so the first press opens window 320
    // and the second closes it.
    key(cp, host::KEY_TOGGLE_POPUP, 320);
    EXPECT_TRUE(cp.host.window(320));
    key(cp, host::KEY_TOGGLE_POPUP, 320);
    EXPECT_FALSE(cp.host.window(320));
}

TEST(KeyModel, UnknownIdsAreRecordedAndChangeNothing) {
    test::Cockpit cp(R"({"simvars": {"NAV1_COURSE_DEG": 12, "COM1_ACTIVE": 6224}, "named": {"n": 1}})");
    cp.frames(1);
    // No frame runs between this dump and the next, so a difference could come only from the keys.
    const std::string before = sim::state_json(cp.host).dump();
    EXPECT_EQ(sim::find_key(12345), nullptr);
    key(cp, 12345, 7);
    // This call skips the services table, so it leaves no event behind; the last recorded event
    // below must still be key 12345.
    EXPECT_FALSE(sim::apply_key_event(cp.host, 65537, 1));
    EXPECT_EQ(sim::state_json(cp.host).dump(), before);
    ASSERT_FALSE(cp.host.events().empty());
    EXPECT_EQ(cp.host.events().back().key, 12345u);
    EXPECT_EQ(cp.host.events().back().value, 7u);
    // Extreme values change what they stand for without failing.
    cp.host.set_real(host::AP_VS_FPM, std::nan(""));
    // Nothing is asserted on the result of this step or the course step; they only have to return.
    key(cp, host::KEY_VS_UP);
    cp.host.set_real(host::NAV1_COURSE_DEG, INFINITY);
    key(cp, host::KEY_COURSE_INC);
    key(cp, host::KEY_ALT_SELECT, 0x80000000u);
    // 0x80000000 read as a signed 32-bit number, and not clamped.
    EXPECT_EQ(cp.host.real(109), -2147483648.0);
}

// Brings the radio to a side (0, 1) and a selected field (1 to 4).
void radio_select(test::Cockpit& cp, int side, int field) {
    // A frame is run first so that the icon read below shows the present side.
    cp.frames(1);
    const int placement = cp.host.first_placement(module::G_RADIO);
    // The side key only switches over, so it is pressed just when icon 11, which shows 1 or 2, is
    // not at the wanted side. The field is chosen after that, on the side then showing.
    if (cp.icon_value(module::G_RADIO, 11) != side + 1.0) cp.host.click(placement, 163, 263);
    // Row 0 is a filler so that fields 1 to 4 index the table directly.
    const int keys[5][2] = {{}, {15, 62}, {172, 62}, {15, 103}, {172, 103}};
    cp.host.click(placement, keys[field][0], keys[field][1]);
}

TEST(KeyModel, CoversExactlyTheKeysThePanelsSend) {
    std::set<uint32_t> sent;
    // Two states so that each conditional key is sent once: Mach hold on and
    // off, COM 1 and COM 2 selected or not, course direct either way.
    const std::map<uint32_t, double> states[] = {
        {{117, 0}, {874, 1}, {875, 1}, {550, 10}, {45, 0}, {81, 0}, {120, 0}},
        {{117, 1}, {874, 0}, {875, 0}, {550, -10}, {45, 0}, {81, 0}, {120, 0}},
    };
    // An ADF standby with every digit set, for the transfer's digit keys.
    test::Cockpit cp(R"({"simvars": {"ADF_ACTIVE_HUNDREDS_TENS_UNITS": 291, "ADF_ACTIVE_THOUSANDS_TENTHS": 257}})");
    radio_select(cp, 0, 4);
    cp.host.click(cp.host.first_placement(module::G_RADIO), 172, 89);
    // Clicks the centre of every child rectangle of a gauge, once in each state, and collects the
    // keys sent. Entry 0 is stepped over, and the walk ends at the first entry that is not a
    // child.
    auto click_all = [&](module::GaugeId g, int skip_first) {
        const int placement = cp.host.first_placement(g);
        const MouseRect* table = module::header(g)->mouse_rect;
        for (const auto& state : states)
            for (int i = 1 + skip_first; table[i].kind == MOUSE_CHILD; ++i) {
                // Written again before every click, because the click before may have toggled one
                // of these variables.
                for (const auto& [var, v] : state) cp.host.set_real(var, v);
                // The event list keeps growing, so only entries from this index on belong to the
                // click. Sounds share the list and are left out.
                const size_t before = cp.host.events().size();
                cp.host.click(placement, table[i].x + table[i].w / 2, table[i].y + table[i].h / 2);
                for (size_t e = before; e < cp.host.events().size(); ++e)
                    if (!cp.host.events()[e].is_sound) sent.insert(cp.host.events()[e].key);
            }
    };
    cp.frames(1);
    click_all(module::G_AP, 0);
    click_all(module::G_MCP, 0);
    click_all(module::G_EIC_SEL, 0);
    for (int side : {0, 1})
        for (int field = 1; field <= 4; ++field) {
            // Side and field are set again for each pass because the keys clicked in the pass
            // before can change what the radio shows.
            radio_select(cp, side, field);
            click_all(module::G_RADIO, 5);  // not the side and field keys
        }
    size_t n = 0;
    const sim::KeyRow* table = sim::key_table(&n);
    std::set<uint32_t> known;
    // Sets serve twice here: a failed insert reveals a duplicate row, and their sorted order is
    // what set_difference needs.
    for (size_t i = 0; i < n; ++i) EXPECT_TRUE(known.insert(table[i].id).second) << "twice: " << table[i].id;
    std::vector<uint32_t> unsent, unknown;
    std::set_difference(known.begin(), known.end(), sent.begin(), sent.end(), std::back_inserter(unsent));
    std::set_difference(sent.begin(), sent.end(), known.begin(), known.end(), std::back_inserter(unknown));
    // Comparing with an empty list rather than testing for emptiness makes a failure print the
    // ids.
    EXPECT_EQ(unsent, std::vector<uint32_t>{}) << "in the table, sent by no panel";
    EXPECT_EQ(unknown, std::vector<uint32_t>{}) << "sent, not in the table";
}

}  // namespace
