// The four control panels: every mouse area's sounds, key events and press
// lights, the knobs' wraps and clamps, the VNAV handshake, the heading
// readout request, the radio display and its ADF standby, the lamps.
//
// Panel state is module-wide and lives for the whole test process, so each
// test sets what it depends on (scenario values, the radio's side and field)
// and uses its own clock base.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fixture.h"
#include "host/services.h"
#include "host/simvars.h"
#include "module/common.h"
#include "panels/radio_controls.h"
#include "resources/resources.h"

namespace {

using module::G_AP;
using module::G_EIC_SEL;
using module::G_MCP;
using module::G_RADIO;

// --- events as short strings: "firm", "muffled", "65798", "66042=91"

std::string key(uint32_t id, int64_t value = 0) {
    // The cast keeps the 32 bits the host carries, so -1000 is written as 4294966296. A value of 0
    // is left out of the text, so an expected course of 0 reads like a key sent without a value.
    const uint32_t v = static_cast<uint32_t>(value);
    return std::to_string(id) + (v ? "=" + std::to_string(v) : "");
}

// One copy for each expected key press, since several controls reach a value by sending the same
// key many times.
std::vector<std::string> rep(const std::string& e, int n) { return std::vector<std::string>(n, e); }

// Joins the pieces in order, so an expected list can mix single events with repeated ones.
std::vector<std::string> cat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Both real events and expected ones go through key, so the two sides of a comparison are
// formatted alike. An unfamiliar sound keeps its own name and shows up as a mismatch.
std::string describe(const sim::Event& e) {
    if (!e.is_sound) return key(e.key, e.value);
    if (e.sound == host::SOUND_FIRM) return "firm";
    if (e.sound == host::SOUND_MUFFLED) return "muffled";
    return e.sound;
}

std::vector<std::string> events_since(const test::Cockpit& cp, size_t from) {
    std::vector<std::string> out;
    // The host's event log only grows during a test, so the size taken before an action marks
    // where that action's events start.
    for (size_t i = from; i < cp.host.events().size(); ++i) out.push_back(describe(cp.host.events()[i]));
    return out;
}

// Clicks a gauge point and returns what it sent.
std::vector<std::string> click(test::Cockpit& cp, module::GaugeId g, int x, int y, double hold = 0) {
    const size_t before = cp.host.events().size();
    // The click must land on a mouse area. Without this check a wrong coordinate would look like a
    // control that sends nothing.
    EXPECT_TRUE(cp.host.click(cp.host.first_placement(g), x, y, hold));
    return events_since(cp, before);
}

double published(test::Cockpit& cp, const char* name) { return cp.host.published(name); }

// --- mouse areas as the tables give them

struct Area {
    int x, y, w, h;
    Cursor cursor;
    // True for areas that repeat while the button stays down, which is the table's held flag. The
    // others act once per press.
    bool held;
};

// The table row of child `i` (0-based) has this box, cursor and flags, and a
// click at the box centre reaches it.
void expect_area(test::Cockpit& cp, module::GaugeId g, const MouseRect* table, int i, const Area& a) {
    // Row 0 of a table is the parent, so child i sits one row further on.
    const MouseRect& m = table[i + 1];
    SCOPED_TRACE(testing::Message() << module::kGaugeInfo[g].name << " area " << i);
    EXPECT_EQ(m.kind, MOUSE_CHILD);
    EXPECT_EQ((std::vector<int>{m.x, m.y, m.w, m.h}), (std::vector<int>{a.x, a.y, a.w, a.h}));
    EXPECT_EQ(m.cursor, a.cursor);
    EXPECT_EQ(m.mouse_flags, a.held ? MOUSE_LEFTSINGLE_HELD : MOUSE_LEFTSINGLE);
    EXPECT_EQ(m.help_id, 0);
    EXPECT_EQ(m.event_id, 0u);
    EXPECT_NE(m.callback, nullptr);
    // The hit test shows that the area is reachable as well as listed. It fails if an earlier or
    // overlapping row takes the centre point.
    EXPECT_EQ(cp.host.hit(cp.host.first_placement(g), a.x + a.w / 2, a.y + a.h / 2).child, i + 1);
}

const MouseRect* mouse_table(module::GaugeId g) { return module::header(g)->mouse_rect; }

void expect_table_ends(const MouseRect* table, int children) {
    // The child count fixes where the two closing rows must be, so an added or lost area fails
    // here before the areas are compared one by one.
    EXPECT_EQ(table[0].kind, MOUSE_PARENT);
    EXPECT_EQ(table[children + 1].kind, MOUSE_PARENT_END);
    EXPECT_EQ(table[children + 2].kind, MOUSE_END);
}

constexpr Cursor HAND = CURSOR_HAND, UP = CURSOR_UPARROW, DOWN = CURSOR_DOWNARROW;

// ============================================================ AP

const char* const kApState = R"({"time": 100, "simvars": {
    "NAV1_COURSE_DEG": 100, "AP_HEADING_DEG": 200, "HEADING_DEG": 90, "NAV1_BEARING_DEG": 0,
    "AP_SPEED_KT": 250, "AP_ALTITUDE_FT": 10000, "AP_MACH_HOLD": 0, "AP_VS_FPM": 0}})";

// Each row of the list is in table order and is checked for its place, its events and its light.
// The starting values explain the numbers: heading 200 steps to 199 or 201, altitude 10000 moves
// by 100, and the sync push sends the aircraft's heading, 90.
TEST(ApAreas, EachSendsItsKeysAfterItsSoundAndLightsItsButton) {
    struct Case {
        Area area;
        // Each lit button has two pictures, one of the day set and one of the lit set. Both follow
        // the same press time, so they are expected to change together.
        int day, lit;  // press-light pictures, -1 for none
        // The order counts. Where there is a sound, it comes before the key.
        std::vector<std::string> events;
    } cases[] = {
        {{41, 57, 23, 16, HAND, false}, 13, 25, {"firm", key(host::KEY_FD_TOGGLE)}},  // FD
        {{38, 20, 10, 19, DOWN, true}, -1, -1, {key(host::KEY_COURSE_SET, 99)}},      // CRS left
        {{58, 20, 10, 19, UP, true}, -1, -1, {key(host::KEY_COURSE_SET, 101)}},       // CRS right
        {{48, 20, 10, 19, HAND, false},
         -1,
         -1,
         cat({{"muffled"}, rep(key(host::KEY_COURSE_DEC), 10)})},  // course direct
        {{227, 17, 23, 16, HAND, false},
         14,
         26,
         {"muffled", key(host::KEY_AIRSPEED_HOLD)}},                                      // SPEED
        {{176, 17, 23, 16, HAND, false}, 16, 27, {"muffled", key(host::KEY_MACH_HOLD)}},  // MACH
        {{223, 51, 16, 32, DOWN, true}, -1, -1, {key(host::KEY_SPEED_SELECT, 249)}},  // speed left
        {{240, 51, 16, 32, UP, true}, -1, -1, {key(host::KEY_SPEED_SELECT, 251)}},    // speed right
        {{329, 17, 23, 16, HAND, false}, 15, 28, {"muffled", key(host::KEY_HDG_HOLD)}},  // HDG
        {{327, 58, 10, 19, DOWN, true}, -1, -1, {key(host::KEY_HDG_SELECT, 199)}},  // heading left
        {{347, 58, 10, 19, UP, true}, -1, -1, {key(host::KEY_HDG_SELECT, 201)}},    // heading right
        {{337, 58, 10, 19, HAND, false},
         -1,
         -1,
         {"muffled", key(host::KEY_HDG_SELECT, 90)}},  // heading sync
        {{279, 57, 23, 16, HAND, false}, 18, 30, {"muffled", key(host::KEY_BC_HOLD)}},    // B/C
        {{278, 17, 23, 16, HAND, false}, 17, 29, {"muffled", key(host::KEY_APPR_HOLD)}},  // APPR
        {{432, 17, 23, 16, HAND, false}, 19, 31, {"muffled", key(host::KEY_ALT_HOLD)}},   // ALT
        {{427, 50, 17, 34, DOWN, true},
         -1,
         -1,
         {key(host::KEY_ALT_SELECT, 9900)}},  // altitude left
        {{445, 50, 17, 34, UP, true},
         -1,
         -1,
         {key(host::KEY_ALT_SELECT, 10100)}},  // altitude right
        {{176, 57, 23, 16, HAND, false},
         22,
         34,
         {"muffled", key(host::KEY_YAW_DAMPER)}},                           // YAW DAMPER
        {{475, 15, 19, 32, DOWN, true}, -1, -1, {key(host::KEY_VS_DOWN)}},  // wheel, DOWN
        {{475, 48, 19, 32, UP, true}, -1, -1, {key(host::KEY_VS_UP)}},      // wheel, UP
        {{108, 17, 23, 16, HAND, false}, 20, 32, {"firm", key(host::KEY_AP_TOGGLE)}},  // AP ENG
        {{88, 50, 65, 28, HAND, false}, 24, 36, {"muffled", key(host::KEY_AP_OFF)}},   // AP DISC
        {{381, 17, 23, 16, HAND, false}, 21, 33, {"firm", key(host::KEY_NAV_HOLD)}},   // NAV
        {{381, 57, 23, 16, HAND, false}, 23, 35, {"firm"}},                            // VNAV
    };
    const int n = static_cast<int>(std::size(cases));
    expect_table_ends(mouse_table(G_AP), n);
    for (int i = 0; i < n; ++i) {
        const Case& c = cases[i];
        // Each area gets its own cockpit with the same starting values, so a step made by one area
        // does not alter what the next one is expected to send.
        test::Cockpit cp(kApState);
        cp.frames(1);
        expect_area(cp, G_AP, mouse_table(G_AP), i, c.area);
        EXPECT_EQ(click(cp, G_AP, c.area.x + c.area.w / 2, c.area.y + c.area.h / 2), c.events) << "area " << i;
        if (c.day < 0) continue;
        // The clock moves by 0.15 s, still inside the 0.2 s the light lasts. The next frame brings
        // it to 0.25 s.
        cp.frames(1, 0.15);
        EXPECT_EQ(cp.icon_value(G_AP, c.day), 1.0) << "area " << i;
        EXPECT_EQ(cp.icon_value(G_AP, c.lit), 1.0) << "area " << i;
        cp.frames(1, 0.1);  // past 0.2 s after the click: off
        EXPECT_EQ(cp.icon_value(G_AP, c.day), 0.0) << "area " << i;
        EXPECT_EQ(cp.icon_value(G_AP, c.lit), 0.0) << "area " << i;
    }
}

// Course and heading wrap within 0 to 359 and drop fractions: 359.6 stepped right gives 0 and
// 200.9 stepped left gives 199. Speed stops at 0 and 900, altitude at -1000 and 90000. A huge
// input ends inside the range and does not overflow.
TEST(ApKnobs, StepsWrapAndClamp) {
    struct Case {
        const char* what;
        const char* simvars;
        int x, y;
        std::string sent;
    } cases[] = {
        {"course 0 left", R"("NAV1_COURSE_DEG": 0)", 43, 29, key(host::KEY_COURSE_SET, 359)},
        {"course 359.6 right", R"("NAV1_COURSE_DEG": 359.6)", 63, 29, key(host::KEY_COURSE_SET, 0)},
        {"course 200.9 left", R"("NAV1_COURSE_DEG": 200.9)", 43, 29, key(host::KEY_COURSE_SET, 199)},
        {"course huge right", R"("NAV1_COURSE_DEG": 1e300)", 63, 29, key(host::KEY_COURSE_SET, 0)},
        {"heading 0 left", R"("AP_HEADING_DEG": 0)", 332, 67, key(host::KEY_HDG_SELECT, 359)},
        {"heading 359.6 right", R"("AP_HEADING_DEG": 359.6)", 352, 67, key(host::KEY_HDG_SELECT, 0)},
        {"speed 0 left", R"("AP_SPEED_KT": 0)", 231, 67, key(host::KEY_SPEED_SELECT, 0)},
        {"speed 900 right", R"("AP_SPEED_KT": 900)", 248, 67, key(host::KEY_SPEED_SELECT, 900)},
        {"speed huge right", R"("AP_SPEED_KT": 1e300)", 248, 67, key(host::KEY_SPEED_SELECT, 900)},
        {"speed very negative left", R"("AP_SPEED_KT": -1e300)", 231, 67, key(host::KEY_SPEED_SELECT, 0)},
        {"altitude -1000 left", R"("AP_ALTITUDE_FT": -1000)", 435, 67, key(host::KEY_ALT_SELECT, -1000)},
        {"altitude 90000 right", R"("AP_ALTITUDE_FT": 90000)", 453, 67, key(host::KEY_ALT_SELECT, 90000)},
        {"altitude 35000 left", R"("AP_ALTITUDE_FT": 35000)", 435, 67, key(host::KEY_ALT_SELECT, 34900)},
    };
    for (const auto& c : cases) {
        test::Cockpit cp(std::string(R"({"simvars": {)") + c.simvars + "}}");
        cp.frames(1);
        // Exactly one event is expected even at a stop, where the unchanged limit is sent again.
        // No sound accompanies these knobs.
        EXPECT_EQ(click(cp, G_AP, c.x, c.y), std::vector<std::string>{c.sent}) << c.what;
    }
}

TEST(ApKnobs, MachHoldLeavesTheSpeedStepAlone) {
    test::Cockpit cp(R"({"simvars": {"AP_SPEED_KT": 250, "AP_MACH_HOLD": 1}})");
    cp.frames(1);
    // In Mach hold the speed knob sends Mach keys without a value, and the panel's own speed
    // number must stay where it was.
    EXPECT_EQ(click(cp, G_AP, 231, 67), std::vector<std::string>{key(host::KEY_MACH_DEC)});
    EXPECT_EQ(click(cp, G_AP, 231, 67), std::vector<std::string>{key(host::KEY_MACH_DEC)});
    EXPECT_EQ(click(cp, G_AP, 248, 67), std::vector<std::string>{key(host::KEY_MACH_INC)});
    // Out of Mach hold with no update between: the step value is still 250.
    cp.set(host::AP_MACH_HOLD, 0);
    // No frame runs after Mach hold is cleared, so the panel cannot reload the speed. The 251
    // shows that the three Mach presses left its value at 250.
    EXPECT_EQ(click(cp, G_AP, 248, 67), std::vector<std::string>{key(host::KEY_SPEED_SELECT, 251)});
}

TEST(ApKnobs, HeldKnobRepeatsEveryTenthOfASecond) {
    test::Cockpit cp(R"({"simvars": {"AP_HEADING_DEG": 90}})");
    cp.frames(1);
    // A hold of 0.3 s gives the first press and repeats at 0.1, 0.2 and 0.3 s, four steps in all:
    // 91, 92, 93 and 94.
    EXPECT_EQ(
        click(cp, G_AP, 352, 67, 0.3),
        (std::vector<std::string>{key(host::KEY_HDG_SELECT, 91), key(host::KEY_HDG_SELECT, 92),
                                  key(host::KEY_HDG_SELECT, 93), key(host::KEY_HDG_SELECT, 94)}));
    // A single-click area does not repeat.
    EXPECT_EQ(click(cp, G_AP, 340, 25, 0.3),
              (std::vector<std::string>{"muffled", key(host::KEY_HDG_HOLD)}));
}

// The wheel refuses to go further only once the value is past a limit: -4000 still sends down and
// -4000.5 does not. The strip is moved by the negated vertical speed up to the limits and returns
// to 0 beyond them.
TEST(ApWheel, StopsAtItsEndsAndTheStripFollowsWithin4000) {
    struct Case {
        double vs;
        bool down_sends, up_sends;
        double strip;
    } cases[] = {
        {-4000, true, true, 4000}, {-4000.5, false, true, 0}, {4000, true, true, -4000},
        {4000.5, true, false, 0},  {4500, true, false, 0},    {1200, true, true, -1200},
    };
    for (const auto& c : cases) {
        test::Cockpit cp(R"({"simvars": {"AP_VS_FPM": )" + std::to_string(c.vs) + "}}");
        cp.frames(1);
        EXPECT_EQ(cp.icon_value(G_AP, 37), c.strip) << c.vs;
        // Only the number of events matters here. The wheel makes no sound, so a refused turn
        // leaves the log empty.
        EXPECT_EQ(click(cp, G_AP, 484, 30).size(), c.down_sends ? 1u : 0u) << c.vs;
        // The first click may have changed the vertical speed, so it is put back before the other
        // direction is tried at the same value.
        cp.set(host::AP_VS_FPM, c.vs);  // the stand-in moved it
        EXPECT_EQ(click(cp, G_AP, 484, 60).size(), c.up_sends ? 1u : 0u) << c.vs;
    }
}

// The number of presses is bearing plus heading minus course, cut to a whole number. Positive
// sends increments and negative decrements. For 10, 100 and 90 that is 0, so only the sound is
// heard. The shorter way round is not taken: 300 degrees means 300 keys.
TEST(ApCourseDirect, OneKeyPerDegreeUnwrapped) {
    struct Case {
        double bearing, course, heading;
        std::vector<std::string> keys;
    } cases[] = {
        {300, 0, 0, rep(key(host::KEY_COURSE_INC), 300)},
        {0, 300, 0, rep(key(host::KEY_COURSE_DEC), 300)},
        {10, 100, 90, {}},
        {-0.5, 0, 0, {}},  // truncates to 0
        {1e12, 0, 0, {}},  // no bearing: nothing rather than a flood
        {std::nan(""), 0, 0, {}},
    };
    for (const auto& c : cases) {
        test::Cockpit cp;
        // Set through the host and not in the scenario text, because JSON has no way to write NaN.
        cp.set(host::NAV1_BEARING_DEG, c.bearing);
        cp.set(host::NAV1_COURSE_DEG, c.course);
        cp.set(host::HEADING_DEG, c.heading);
        cp.frames(1);
        EXPECT_EQ(click(cp, G_AP, 53, 29), cat({{"muffled"}, c.keys})) << c.bearing << " " << c.course;
    }
}

// A press raises a request that the panel offers to the flight management through a named
// variable. It stays up only if the active variable answers with a nonzero value.
TEST(ApVnav, RequestHoldsOnlyWhileTheFlightManagementAnswers) {
    for (double active : {0.0, 1.0}) {
        SCOPED_TRACE(active);
        test::Cockpit cp(R"({"published": {"ap_activ_vnav": 0}, "named": {"fmcVRX640_ap_vnav": 0,
            "fmcVRX640_vnav_active": )" + std::to_string(active) + "}}");
        cp.frames(1);
        EXPECT_EQ(click(cp, G_AP, 392, 65), std::vector<std::string>{"firm"});  // no key event
        // The click itself raises the request. It is visible before any further frame has run.
        EXPECT_EQ(published(cp, "ap_activ_vnav"), 1.0);
        EXPECT_EQ(cp.icon_value(G_AP, 12), 1.0);
        // Three pre-updates: the request is written once; with no answer it
        // is withdrawn in the same update and 0.0 is written from then on.
        const double want[3] = {1.0, active, active};
        for (int i = 0; i < 3; ++i) {
            cp.frames(1);
            EXPECT_EQ(cp.host.named("fmcVRX640_ap_vnav"), want[i]) << "update " << i;
            // Without an answer the request is already down after the first update, although that
            // same update still wrote 1.0 to the named variable.
            EXPECT_EQ(published(cp, "ap_activ_vnav"), active) << "update " << i;
            EXPECT_EQ(cp.icon_value(G_AP, 12), active) << "update " << i;
        }
        if (active != 0.0) {
            click(cp, G_AP, 392, 65);  // a second press withdraws a held request
            EXPECT_EQ(published(cp, "ap_activ_vnav"), 0.0);
        }
    }
}

// The window is measured on the simulator clock and not in frames, so a frame count would give the
// wrong result when paused.
TEST(ApHeadingReadout, RequestedForFiveSecondsAlsoWhilePaused) {
    test::Cockpit cp(R"({"time": 20000, "published": {"ap_show_hdg": 0}})");
    cp.frames(1, 0.5);  // clock 20000.5
    EXPECT_EQ(published(cp, "ap_show_hdg"), 0.0);
    click(cp, G_AP, 352, 67);
    // A frame with no time step is enough to publish the request, since the flag is worked out in
    // the update and not in the click.
    cp.frames(1, 0.0);
    EXPECT_EQ(published(cp, "ap_show_hdg"), 1.0);
    cp.frames(50, 0.0);  // paused: the clock stands still, so does the request
    EXPECT_EQ(published(cp, "ap_show_hdg"), 1.0);
    // Nine frames of 0.5 s bring the clock from 20000.5 to 20005.0, just short of the end. The
    // tenth reaches exactly 5 s, and the request is dropped at that point, not after it.
    cp.frames(9, 0.5);  // 20005.0: 4.5 s after
    EXPECT_EQ(published(cp, "ap_show_hdg"), 1.0);
    cp.frames(1, 0.5);  // 20005.5: exactly 5 s after
    EXPECT_EQ(published(cp, "ap_show_hdg"), 0.0);
    // The sync push counts as a knob action too.
    click(cp, G_AP, 342, 67);
    // Pressing the sync area starts a new window, and after 4.5 s it is still open.
    cp.frames(1, 4.5);
    EXPECT_EQ(published(cp, "ap_show_hdg"), 1.0);
}

TEST(ApAnnunciators, LampsFollowTheHoldFlagsOnTheNextFrame) {
    // With the time of day at 1 the unlit panel is shown, so the lamp pictures are not mixed with
    // the night set.
    test::Cockpit cp(R"({"named": {"hora_del_dia": 1}})");
    cp.frames(1);
    click(cp, G_AP, 340, 25);  // HDG: the stand-in sets heading hold
    click(cp, G_AP, 119, 25);  // AP ENG
    // The clicks change the host's hold flags, and the lamps read those flags on the next update,
    // so a frame must pass before looking at the picture.
    cp.frames(1);
    const resources::Bitmap* off = resources::find(8197);
    const resources::Bitmap* on = resources::find(8198);
    ASSERT_TRUE(off && on);
    const sim::Placement& p = cp.placement(G_AP);
    // Four bytes to a pixel, in rows of the placement's width. The mask drops the top byte, so
    // only colour is compared.
    auto picture = [&](int x, int y) {
        uint32_t v;
        std::memcpy(&v, &p.picture[(static_cast<size_t>(y) * p.width + x) * 4], 4);
        return v & 0xFFFFFF;
    };
    // Where the lit lamps differ from the dark bar (and no button covers
    // them), the panel shows them lit beside HDG (5) and AP ENG (9), and
    // dark beside ALT (8).
    struct Lamp {
        int x, y;
        bool lit;
    } lamps[] = {{322, 22, true}, {100, 22, true}, {425, 22, false}};
    for (const auto& l : lamps) {
        // Only pixels that differ between the lit and dark bitmaps can tell the two states apart.
        // The rest are the same either way and are not counted.
        int differing = 0, shown_lit = 0;
        for (int y = 0; y < on->height; ++y)
            for (int x = 0; x < on->width; ++x) {
                const uint32_t a = on->argb[y * on->width + x] & 0xFFFFFF;
                if (a == (off->argb[y * off->width + x] & 0xFFFFFF)) continue;
                ++differing;
                // The lamp's position is the top left corner where its bitmap is placed, so the
                // bitmap coordinates are added to it.
                if (picture(l.x + x, l.y + y) == a) ++shown_lit;
            }
        // Makes sure the two bitmaps differ somewhere. Otherwise the check for a dark lamp would
        // pass without having looked at anything.
        ASSERT_GT(differing, 0);
        // One lit pixel is enough, because buttons may cover part of a lamp. For a dark lamp not a
        // single one is allowed.
        if (l.lit)
            EXPECT_GT(shown_lit, 0) << l.x;
        else
            EXPECT_EQ(shown_lit, 0) << l.x;
    }
}

// ============================================================ MCP

TEST(McpAreas, EachSendsItsKeysAfterItsSound) {
    struct Case {
        Area area;
        int light;  // press-light picture, -1 for none
        // An empty list means the area changes a published setting without a sound or a key. The
        // decision height and range knobs work that way, and their effect is checked in the tests
        // below.
        std::vector<std::string> events;
    } cases[] = {
        {{72, 135, 26, 31, DOWN, true}, -1, {}},                            // DH left
        {{99, 135, 26, 31, UP, true}, -1, {}},                              // DH right
        {{144, 102, 21, 21, HAND, false}, 3, {"firm"}},                     // HPA/IN
        {{145, 129, 16, 36, DOWN, false}, -1, {key(host::KEY_BARO_DOWN)}},  // BARO left
        {{179, 129, 16, 36, UP, false}, -1, {key(host::KEY_BARO_UP)}},      // BARO right
        {{162, 129, 16, 36, HAND, false},
         -1,
         {"muffled", key(host::KEY_BARO_STANDARD)}},  // BARO centre
        {{144, 47, 30, 32, HAND, false},
         -1,
         {"muffled", key(host::KEY_NAV_SOURCE_TOGGLE)}},  // NAV SOURCE
        {{36, 155, 21, 21, HAND, false}, 4, {"firm"}},    // BRG 1
        {{36, 181, 21, 21, HAND, false}, 5, {"firm"}},    // BRG 2
        {{96, 76, 16, 7, HAND, false}, -1, {"firm"}},     // FORMAT
        {{96, 83, 7, 12, DOWN, true}, -1, {}},            // RANGE smaller
        {{104, 83, 7, 12, UP, true}, -1, {}},             // RANGE larger
    };
    const int n = static_cast<int>(std::size(cases));
    expect_table_ends(mouse_table(G_MCP), n);
    for (int i = 0; i < n; ++i) {
        const Case& c = cases[i];
        test::Cockpit cp(R"({"time": 200})");
        cp.frames(1);
        expect_area(cp, G_MCP, mouse_table(G_MCP), i, c.area);
        EXPECT_EQ(click(cp, G_MCP, c.area.x + c.area.w / 2, c.area.y + c.area.h / 2), c.events) << "area " << i;
        // Only three of these areas have a light. The others end after their events have been
        // compared.
        if (c.light < 0) continue;
        cp.frames(1, 0.15);
        EXPECT_EQ(cp.icon_value(G_MCP, c.light), 1.0) << "area " << i;
        cp.frames(1, 0.1);
        EXPECT_EQ(cp.icon_value(G_MCP, c.light), 0.0) << "area " << i;
    }
}

// Decision height moves by 10, and each direction checks only its own end: 5000 stepped left gives
// 4990, while stepped right it falls to 990. From 0, a left step lands on 100. The needles and the
// format run from 0 to 3 and restart, and an outside value such as 7 also goes to 0.
TEST(McpKnobs, PublishedSettingsStepWrapAndClamp) {
    struct Case {
        const char* what;
        const char* name;
        double start;
        int x, y, clicks;
        double want;
    } cases[] = {
        {"DH 100 left", "pfd_dh", 100, 85, 150, 1, 100},
        {"DH 990 right", "pfd_dh", 990, 112, 150, 1, 990},
        {"DH 500 left", "pfd_dh", 500, 85, 150, 1, 490},
        {"DH 0 left", "pfd_dh", 0, 85, 150, 1, 100},
        {"DH above the range left", "pfd_dh", 5000, 85, 150, 1, 4990},
        {"DH above the range right", "pfd_dh", 5000, 112, 150, 1, 990},
        {"BRG 1 from 3", "mcp_show_vor1_needle", 3, 46, 165, 1, 0},
        {"BRG 1 from 0, three presses", "mcp_show_vor1_needle", 0, 46, 165, 3, 3},
        {"BRG 2 from 3", "mcp_show_vor2_needle", 3, 46, 191, 1, 0},
        {"BRG 2 from an outside value", "mcp_show_vor2_needle", 7, 46, 191, 1, 0},
        {"FORMAT 0 to 3", "mcp_screen_mode", 0, 104, 79, 3, 3},
        {"FORMAT 3 to 0", "mcp_screen_mode", 3, 104, 79, 1, 0},
        {"HPA/IN 0", "pfd_baro_press", 0, 154, 112, 1, 1},
        {"HPA/IN 1", "pfd_baro_press", 1, 154, 112, 1, 0},
        {"HPA/IN other", "pfd_baro_press", 5, 154, 112, 1, 0},
    };
    for (const auto& c : cases) {
        test::Cockpit cp(std::string(R"({"published": {")") + c.name + "\": " + std::to_string(c.start) + "}}");
        // No frame runs between the clicks or before the reading, so each click handler has to
        // store its result at once.
        for (int i = 0; i < c.clicks; ++i) click(cp, G_MCP, c.x, c.y);
        EXPECT_EQ(published(cp, c.name), c.want) << c.what;
    }
}

// A smaller range needs a larger scale, so their product stays the same. From 20 down to 5 the
// scale grows by 4. From 5 up to 320 it shrinks by 64, which gives 0.0041 / 16.
TEST(McpKnobs, RangeStepsKeepRangeTimesScale) {
    test::Cockpit cp(R"({"published": {"mcp_map_escala": 20, "mcp_escala_mapa": 0.0041}})");
    const double product = 20 * 0.0041;
    EXPECT_DOUBLE_EQ(product, 0.082);
    auto down = [&] { click(cp, G_MCP, 99, 88); };
    auto up = [&] { click(cp, G_MCP, 107, 88); };
    // The last 5 is a press at the smallest range. Neither the range nor the scale may move then,
    // or the product would drift a little with each extra press.
    const uint32_t ranges_down[] = {10, 5, 5};
    for (uint32_t r : ranges_down) {
        down();
        EXPECT_EQ(published(cp, "mcp_map_escala"), r);
    }
    EXPECT_EQ(published(cp, "mcp_escala_mapa"), 4 * 0.0041);
    const uint32_t ranges_up[] = {10, 20, 40, 80, 160, 320, 320};
    for (uint32_t r : ranges_up) {
        up();
        EXPECT_EQ(published(cp, "mcp_map_escala"), r);
        // Exact equality holds because each step multiplies or divides by 2, which loses no digits
        // in binary floating point.
        EXPECT_EQ(published(cp, "mcp_map_escala") * published(cp, "mcp_escala_mapa"), product) << r;
    }
    EXPECT_EQ(published(cp, "mcp_escala_mapa"), 0.0041 / 16);
    // Four steps halve 320 to 20, and the scale returns to exactly its starting value.
    for (int i = 0; i < 4; ++i) down();
    EXPECT_EQ(published(cp, "mcp_map_escala"), 20);
    EXPECT_EQ(published(cp, "mcp_escala_mapa"), 0.0041);
    // A range outside the table is left alone.
    cp.host.set_published("mcp_map_escala", 25);
    // With 25 the steps find no neighbour to move to, so neither the range nor the scale changes
    // in either direction.
    up();
    down();
    EXPECT_EQ(published(cp, "mcp_map_escala"), 25);
    EXPECT_EQ(published(cp, "mcp_escala_mapa"), 0.0041);
}

// ============================================================ EIC_SEL

TEST(EicSel, ButtonsSelectPagesAndUpDownWrap) {
    const Area areas[] = {{30, 14, 25, 18, HAND, false},  {71, 14, 25, 18, HAND, false},
                          {112, 14, 25, 18, HAND, false}, {153, 14, 25, 18, HAND, false},
                          {193, 14, 25, 18, HAND, false}, {233, 14, 25, 18, HAND, false},
                          {30, 53, 25, 18, HAND, false},  {71, 53, 25, 18, HAND, false},
                          {112, 53, 25, 18, HAND, false}, {152, 96, 25, 18, UP, false},
                          {193, 96, 25, 18, DOWN, false}};
    expect_table_ends(mouse_table(G_EIC_SEL), 11);
    // Starts on page 4, so the first button pressed has a real change to make.
    test::Cockpit cp(R"({"published": {"eic_modo": 4}})");
    for (int i = 0; i < 11; ++i) expect_area(cp, G_EIC_SEL, mouse_table(G_EIC_SEL), i, areas[i]);
    auto press = [&](int i) {
        // Adding 12 and 9 reaches the middle of a box of 25 by 18. Each press makes the muffled
        // sound and sends no key, because the page is a published value.
        EXPECT_EQ(click(cp, G_EIC_SEL, areas[i].x + 12, areas[i].y + 9), std::vector<std::string>{"muffled"});
        return published(cp, "eic_modo");
    };
    for (int page = 0; page < 9; ++page) EXPECT_EQ(press(page), page);
    EXPECT_EQ(press(8), 8);  // the page already shown: only the click
    // UP adds one, so it goes from 8 round to 0, and DN goes from 0 round to 8.
    EXPECT_EQ(press(9), 0);  // UP on DOORS
    EXPECT_EQ(press(10), 8);  // DN on PRI
    EXPECT_EQ(press(10), 7);
    EXPECT_EQ(press(9), 8);
    // Any run of UP and DN stays on a page, also from a value set outside.
    for (double start : {20.0, 4.0}) {
        cp.host.set_published("eic_modo", start);
        // Three DN presses and four UP in every seven, so the run drifts upward and crosses the
        // wrap. Starting from 20, the very first press must already bring the value back to a real
        // page.
        for (int i = 0; i < 30; ++i) EXPECT_LE(press(i % 7 < 3 ? 10 : 9), 8);
    }
}

// ============================================================ appearance

TEST(PanelAppearance, TimeOfDayCacheReachesEicSelOneUpdateLate) {
    test::Cockpit cp(R"({"named": {"hora_del_dia": 1}, "simvars": {"PANEL_LIGHTS": 1, "PANEL_POWER_OFF": 0}})");
    // Two frames let EIC_SEL catch up with the cache, so the four gauges start from the same unlit
    // state.
    cp.frames(2);
    for (module::GaugeId g : {G_AP, G_MCP, G_RADIO, G_EIC_SEL}) EXPECT_FALSE(cp.hidden(g, 0));
    cp.host.set_named("hora_del_dia", 0);
    cp.frames(1);
    // AP, MCP and RADIO read the name themselves; EIC_SEL updates before them
    // and sees the cache they left in the previous frame.
    for (module::GaugeId g : {G_AP, G_MCP, G_RADIO}) EXPECT_TRUE(cp.hidden(g, 0)) << g;
    EXPECT_FALSE(cp.hidden(G_EIC_SEL, 0));
    // The second frame brings EIC_SEL into line, with its unlit picture hidden and its lit one
    // shown.
    cp.frames(1);
    EXPECT_TRUE(cp.hidden(G_EIC_SEL, 0));
    EXPECT_FALSE(cp.hidden(G_EIC_SEL, 1));
}

// The side lamp's picture number is 0 for dark and 1 or 2 for the two sides. Only a power-off
// value of exactly 1 darkens it. A value of 2 behaves like 0.
TEST(PanelLamps, PowerOffDarkensTheSideLampAndTurnsThePointerToItsFirstPicture) {
    for (int power_off : {0, 1, 2}) {
        test::Cockpit cp(R"({"simvars": {"GPS_DRIVES_NAV": 1, "PANEL_POWER_OFF": )" + std::to_string(power_off) + "}}");
        cp.frames(1);
        const double radio_side = cp.icon_value(G_RADIO, 11);
        if (power_off == 1) {
            EXPECT_EQ(radio_side, 0.0);
            EXPECT_EQ(cp.icon_value(G_MCP, 2), 0.0);
            // The side key still works with the power off, but the lamp must stay at 0 whichever
            // side is chosen.
            click(cp, G_RADIO, 163, 263);  // whatever the side
            EXPECT_EQ(cp.icon_value(G_RADIO, 11), 0.0);
        } else {
            EXPECT_TRUE(radio_side == 1.0 || radio_side == 2.0) << radio_side;
            EXPECT_EQ(cp.icon_value(G_MCP, 2), 1.0);
            click(cp, G_RADIO, 163, 263);
            // The two sides are numbered 1 and 2, so 3 minus the old number is the other side.
            // This spares the test from knowing which side it started on.
            EXPECT_EQ(cp.icon_value(G_RADIO, 11), 3.0 - radio_side);
        }
    }
    test::Cockpit cp(R"({"simvars": {"GPS_DRIVES_NAV": 0}})");
    cp.frames(1);
    EXPECT_EQ(cp.icon_value(G_MCP, 2), 0.0);
    click(cp, G_MCP, 159, 63);  // NAV SOURCE: the stand-in turns to GPS
    cp.frames(1);
    EXPECT_EQ(cp.icon_value(G_MCP, 2), 1.0);
}

// ============================================================ RADIO

// The COM indicators light for their own selection or for "both", and each
// refreshes both variables it reads, also when the first alone decides.
TEST(RadioComIndicators, LightForOwnOrBothAndRefreshBoth) {
    struct Case {
        int lamp;
        uint32_t own;
        double own_value, both_value, lit;
    } cases[] = {
        {radio::COM1_LAMP, 874, 0, 0, 0.0}, {radio::COM1_LAMP, 874, 1, 0, 1.0},
        {radio::COM1_LAMP, 874, 0, 1, 1.0}, {radio::COM1_LAMP, 874, 1, 1, 1.0},
        {radio::COM2_LAMP, 875, 0, 0, 0.0}, {radio::COM2_LAMP, 875, 1, 0, 1.0},
        {radio::COM2_LAMP, 875, 0, 1, 1.0}, {radio::COM2_LAMP, 875, 1, 1, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.own << " = " << c.own_value << ", 876 = " << c.both_value);
        test::Cockpit cp;
        test::ModuleCode code(cp.host);
        cp.frames(1);
        // The values change after the frame has run, so the module's records are out of date. Only
        // the callback called below can bring them up to date.
        cp.host.set_real(c.own, c.own_value);
        cp.set(host::COM_BOTH_SELECTED, c.both_value);
        Element* lamp = module::element_at(module::chain_root(G_RADIO), c.lamp);
        EXPECT_EQ(reinterpret_cast<IconImage*>(lamp)->callback(lamp), c.lit);
        EXPECT_EQ(host::sv_val(c.own), c.own_value);
        // With both values at 1, an evaluation that stopped at the first true one would leave the
        // second record at its old value and fail here.
        EXPECT_EQ(host::sv_val(host::COM_BOTH_SELECTED), c.both_value);
    }
}

// Brings the radio to a side (0, 1) and a selected field (1 to 4).
void radio_select(test::Cockpit& cp, int side, int field) {
    // The lamp shows the side only after a frame and with the power on. A value of 0 would hide
    // which side is active, so the helper stops there.
    cp.frames(1);
    ASSERT_NE(cp.icon_value(G_RADIO, 11), 0.0);
    // The side key toggles, so it is pressed only if the radio is on the other side. The field
    // keys choose directly and can be pressed regardless.
    if (cp.icon_value(G_RADIO, 11) != side + 1.0) click(cp, G_RADIO, 163, 263);
    ASSERT_EQ(cp.icon_value(G_RADIO, 11), side + 1.0);
    // Fields count from 1, so row 0 is an unused placeholder. Each pair is the centre of that
    // field's key.
    const int keys[5][2] = {{}, {15, 62}, {172, 62}, {15, 103}, {172, 103}};
    click(cp, G_RADIO, keys[field][0], keys[field][1]);
}

TEST(RadioAreas, EachSendsItsKeysAfterItsSound) {
    // Each row also gives the side and field to set up first, since the same knob or transfer area
    // sends different keys for COM 1 or 2 and NAV 1 or 2. The extra simulator values set up the
    // audio selections that some buttons depend on.
    struct Case {
        Area area;
        int side, field;
        const char* simvars;
        std::vector<std::string> events;
    } cases[] = {
        {{155, 255, 16, 16, HAND, false}, 0, 1, "", {"muffled"}},  // side key
        {{5, 57, 20, 11, HAND, false}, 0, 3, "", {"muffled"}},     // field 1
        {{162, 57, 20, 11, HAND, false}, 0, 1, "", {"muffled"}},   // field 2
        {{5, 98, 20, 11, HAND, false}, 0, 1, "", {"muffled"}},     // field 3
        {{162, 98, 20, 11, HAND, false}, 0, 1, "", {"muffled"}},   // field 4
        {{5, 41, 20, 11, HAND, false}, 0, 1, "", {"muffled", key(host::KEY_COM1_TRANSFER)}},  // COM transfer
        {{162, 41, 20, 11, HAND, false}, 1, 1, "", {"muffled", key(host::KEY_NAV2_TRANSFER)}},  // NAV transfer
        {{162, 84, 20, 11, HAND, false}, 0, 1, "", {}},  // ADF transfer (own test)
        {{164, 169, 7, 15, UP, true}, 0, 1, "", {"muffled", key(host::KEY_COM1_WHOLE_UP)}},  // outer up
        {{143, 169, 7, 15, DOWN, true}, 0, 1, "", {"muffled", key(host::KEY_COM1_WHOLE_DOWN)}},  // outer down
        {{157, 169, 7, 15, UP, true}, 0, 1, "", {"muffled", key(host::KEY_COM1_FRACT_UP)}},  // inner up
        {{150, 169, 7, 15, DOWN, true}, 0, 1, "", {"muffled", key(host::KEY_COM1_FRACT_DOWN)}},  // inner down
        {{151, 162, 14, 7, UP, true}, 0, 1, "", {"muffled"}},    // tenths up
        {{151, 184, 14, 7, DOWN, true}, 0, 2, "", {"muffled"}},  // tenths down
        {{72, 211, 18, 18, HAND, false},
         0,
         1,
         R"("COM2_SELECTED": 1)",
         {"muffled", key(host::KEY_COM_OTHER)}},  // COM 1
        {{100, 211, 18, 18, HAND, false},
         0,
         1,
         R"("COM1_SELECTED": 1)",
         {"muffled", key(host::KEY_COM_OTHER)}},  // COM 2
        {{81, 245, 27, 27, HAND, false},
         0,
         1,
         R"("COM1_SELECTED": 1)",
         {"muffled", key(host::KEY_COM2_SELECT)}},  // COM selector
        {{20, 250, 18, 18, HAND, false}, 0, 1, "", {"muffled", key(host::KEY_NAV1_AUDIO)}},  // NAV 1
        {{46, 250, 18, 18, HAND, false}, 0, 1, "", {"muffled", key(host::KEY_NAV2_AUDIO)}},  // NAV 2
        {{126, 221, 18, 18, HAND, false}, 0, 1, "", {"muffled", key(host::KEY_ADF_AUDIO)}},  // ADF 1
        {{125, 250, 18, 18, HAND, false}, 0, 1, "", {"muffled", key(host::KEY_MARKER_AUDIO)}},  // MKR
        {{21, 221, 18, 18, HAND, false}, 0, 1, "", {"muffled", key(host::KEY_DME_AUDIO)}},  // DME 1
        {{34, 19, 119, 146, HAND, false}, 0, 1, "", {key(host::KEY_TOGGLE_POPUP, 50)}},  // display
    };
    const int n = static_cast<int>(std::size(cases));
    expect_table_ends(mouse_table(G_RADIO), n);
    for (int i = 0; i < n; ++i) {
        const Case& c = cases[i];
        test::Cockpit cp(std::string(R"({"simvars": {)") + c.simvars + "}}");
        radio_select(cp, c.side, c.field);
        expect_area(cp, G_RADIO, mouse_table(G_RADIO), i, c.area);
        // The ADF transfer sends a whole series of keys and has its own tests, so here only its
        // place in the table is checked.
        if (c.events.empty()) continue;
        // The tenths areas give a sound without a key, because a COM or NAV field is selected.
        // They take effect only on the ADF field.
        EXPECT_EQ(click(cp, G_RADIO, c.area.x + c.area.w / 2, c.area.y + c.area.h / 2), c.events) << "area " << i;
    }
}

// The outer ring changes whole megahertz and the inner ring the fraction for COM and NAV. For the
// transponder they change the high and low parts of the code. There is a single transponder, so
// field 3 sends the same keys from either side.
TEST(RadioKnob, KeysBySelectedFieldAndSide) {
    struct Case {
        int field, side;
        uint32_t outer_up, outer_down, inner_up, inner_down;
    } cases[] = {
        {1, 0, host::KEY_COM1_WHOLE_UP, host::KEY_COM1_WHOLE_DOWN, host::KEY_COM1_FRACT_UP,
         host::KEY_COM1_FRACT_DOWN},
        {1, 1, host::KEY_COM2_WHOLE_UP, host::KEY_COM2_WHOLE_DOWN, host::KEY_COM2_FRACT_UP,
         host::KEY_COM2_FRACT_DOWN},
        {2, 0, host::KEY_NAV1_WHOLE_UP, host::KEY_NAV1_WHOLE_DOWN, host::KEY_NAV1_FRACT_UP,
         host::KEY_NAV1_FRACT_DOWN},
        {2, 1, host::KEY_NAV2_WHOLE_UP, host::KEY_NAV2_WHOLE_DOWN, host::KEY_NAV2_FRACT_UP,
         host::KEY_NAV2_FRACT_DOWN},
        {3, 0, host::KEY_XPDR_HIGH_UP, host::KEY_XPDR_HIGH_DOWN, host::KEY_XPDR_LOW_UP,
         host::KEY_XPDR_LOW_DOWN},
        {3, 1, host::KEY_XPDR_HIGH_UP, host::KEY_XPDR_HIGH_DOWN, host::KEY_XPDR_LOW_UP,
         host::KEY_XPDR_LOW_DOWN},
    };
    // The points are in the same order as the keys in want: outer up, outer down, inner up, inner
    // down.
    const int knob[4][2] = {{167, 176}, {146, 176}, {160, 176}, {153, 176}};
    for (const auto& c : cases) {
        test::Cockpit cp;
        radio_select(cp, c.side, c.field);
        const uint32_t want[4] = {c.outer_up, c.outer_down, c.inner_up, c.inner_down};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(click(cp, G_RADIO, knob[k][0], knob[k][1]), (std::vector<std::string>{"muffled", key(want[k])}))
                << "field " << c.field << " side " << c.side << " direction " << k;
        // The tenths keys belong to the ADF field.
        EXPECT_EQ(click(cp, G_RADIO, 158, 165), std::vector<std::string>{"muffled"});
    }
}

// The texts of the radio display's last frame, and their ops.
const draw::Op* radio_text(test::Cockpit& cp, const std::string& s) { return test::find_text(cp.ops(G_RADIO, 2), s); }

// Active ADF frequency as the two sim values (18, 16) hold it.
std::string adf_simvars(int thousands, int hundreds, int tens, int units, int tenths) {
    // The digits are packed across two variables: thousands and tenths share one, eight bits
    // apart, and the other holds hundreds, tens and units, four bits each. For 1234.5 they are
    // 0x105 and 0x234.
    return R"("ADF_ACTIVE_THOUSANDS_TENTHS": )" + std::to_string(thousands << 8 | tenths) +
           R"(, "ADF_ACTIVE_HUNDREDS_TENS_UNITS": )" + std::to_string(hundreds << 8 | tens << 4 | units);
}

// After the opening keys the hundreds are pressed the standby's hundreds plus 7 times. The standby
// here is 0, so seven presses follow and none for the other digits.
TEST(RadioAdf, TransferFromZeroSendsTheOpeningKeysAndSevenHundreds) {
    test::Cockpit cp(R"({"simvars": {"ADF_ACTIVE_HUNDREDS_TENS_UNITS": 0, "ADF_ACTIVE_THOUSANDS_TENTHS": 0}})");
    radio_select(cp, 0, 4);
    // The first transfer only prepares the standby. Its keys are not examined, because they depend
    // on the standby held before.
    click(cp, G_RADIO, 172, 89);  // standby takes the active 0.0 as last drawn
    cp.frames(1);
    ASSERT_NE(radio_text(cp, "0000.0"), nullptr);
    EXPECT_EQ(click(cp, G_RADIO, 172, 89),
              cat({{"muffled", key(host::KEY_ADF_OPEN), key(host::KEY_ADF_OPEN),
                    key(host::KEY_ADF_OPEN_2), key(host::KEY_ADF_OPEN_3)},
                   rep(key(host::KEY_ADF_HUNDREDS_UP), 7)}));
}

TEST(RadioAdf, TransferWalksTheHostToTheStandbyAndKeepsTheOldActive) {
    // Active 395.3: a value whose tenth a single-precision split would lose.
    test::Cockpit cp("{\"simvars\": {" + adf_simvars(0, 3, 9, 5, 3) + "}}");
    radio_select(cp, 0, 4);
    // The transfer swaps two ways at once: the standby takes the active frequency last drawn,
    // while the keys drive the host to the former standby.
    click(cp, G_RADIO, 172, 89);  // standby = 0395.3, the host goes to the old standby
    cp.frames(1);
    ASSERT_NE(radio_text(cp, "0395.3"), nullptr);
    cp.set(host::ADF_ACTIVE_HUNDREDS_TENS_UNITS, 0x234);  // a new active frequency, 1234.5
    cp.set(host::ADF_ACTIVE_THOUSANDS_TENTHS, 0x105);
    // The transfer uses the active value from the last drawing, so a frame must pass for the new
    // 1234.5 to be the one that is kept.
    cp.frames(1);
    // The target is 0395.3: hundreds 3 plus 7 gives 10 presses, then 9 tens, 5 units and 3 tenths.
    // Losing the last digit to rounding would leave out one of the tenths.
    EXPECT_EQ(click(cp, G_RADIO, 172, 89),
              cat({{"muffled", key(host::KEY_ADF_OPEN), key(host::KEY_ADF_OPEN),
                    key(host::KEY_ADF_OPEN_2), key(host::KEY_ADF_OPEN_3)},
                   rep(key(host::KEY_ADF_HUNDREDS_UP), 10),
                   rep(key(host::KEY_ADF_TENS_UP), 9),
                   rep(key(host::KEY_ADF_UNITS_UP), 5),
                   rep(key(host::KEY_ADF_TENTHS_UP), 3)}));
    cp.frames(1);
    // The host now holds 395.3; the standby holds the active it replaced.
    EXPECT_EQ(cp.host.integer(16), 0x395);
    // Thousands 0 and tenths 3 share this variable, so the host really arrived at 0395.3 by
    // following the keys.
    EXPECT_EQ(cp.host.integer(18), 0x003);
    const draw::Op* active = radio_text(cp, "0395.3");
    const draw::Op* standby = radio_text(cp, "1234.5");
    ASSERT_TRUE(active && standby);
    // Active is white and standby blue. Both texts are on the canvas at once, so the colour tells
    // which line holds which frequency.
    EXPECT_EQ(active->color, 0xFFFFFFu);
    EXPECT_EQ(standby->color, 0x43A7C8u);
}

// The standby is kept as three parts that turn separately: hundreds 0 to 17, the lower two digits
// 0 to 99, and the tenth 0 to 9. None carries into another, so 1799.9 with the hundreds up becomes
// 0099.9 and with the lower part up 1700.9.
TEST(RadioAdf, KnobWrapsHundredsLowerPartAndTenths) {
    struct Case {
        const char* what;
        int start[5];  // thousands, hundreds, tens, units, tenths of the standby
        int x, y, clicks;
        const char* shown;
    } cases[] = {
        {"hundreds 17 up", {1, 7, 9, 9, 9}, 167, 176, 1, "0099.9"},
        {"hundreds 0 down", {0, 0, 0, 5, 0}, 146, 176, 1, "1705.0"},
        {"lower 99 up", {1, 7, 9, 9, 9}, 160, 176, 1, "1700.9"},
        {"lower 0 down", {0, 3, 0, 0, 2}, 153, 176, 1, "0399.2"},
        {"lower 45 up twice", {0, 3, 4, 5, 2}, 160, 176, 2, "0347.2"},
        {"tenths 9 up", {1, 7, 9, 9, 9}, 158, 165, 1, "1799.0"},
        {"tenths 0 down", {0, 0, 0, 5, 0}, 158, 188, 1, "0005.9"},
        {"as it stands", {1, 7, 9, 9, 9}, 0, 0, 0, "1799.9"},
    };
    for (const auto& c : cases) {
        const int* s = c.start;
        test::Cockpit cp("{\"simvars\": {" + adf_simvars(s[0], s[1], s[2], s[3], s[4]) + "}}");
        radio_select(cp, 0, 4);
        click(cp, G_RADIO, 172, 89);  // standby = the scenario's active
        // The last case has no clicks, so its point (0, 0) is not used. It shows that 1799.9
        // itself comes through the transfer unharmed.
        for (int i = 0; i < c.clicks; ++i) click(cp, G_RADIO, c.x, c.y);
        cp.frames(1);
        const auto t = test::texts(cp.ops(G_RADIO, 2));
        // The check comes before the texts are read by position. If a text were added or dropped,
        // index 13 would be another line or lie past the end.
        ASSERT_EQ(t.size(), 15u) << c.what;
        EXPECT_EQ(t[13]->text, c.shown) << c.what;  // the standby line
    }
}

// Each frame draws 15 texts in a fixed order: two labels, two active and two standby frequencies,
// then the transponder, ADF and TCAS lines. The test reads them by position, so changing the
// drawing order means changing these indexes too.
TEST(RadioDisplay, TextsBoxesAndSideColours) {
    // COM 1 123.45 / 118.50, NAV 1 113.00 / 110.70, COM 2 121.00 / 127.55,
    // NAV 2 116.10 / 111.45, squawk 1200, ADF 0835.0 active and standby.
    test::Cockpit cp(
        R"({"simvars": {"COM1_ACTIVE": 9029, "COM1_STANDBY": 6224, "NAV1_ACTIVE": 4864, "NAV1_STANDBY": 4208,
        "COM2_ACTIVE": 8448, "COM2_STANDBY": 10069, "NAV2_ACTIVE": 5648, "NAV2_STANDBY": 4421,
        "TRANSPONDER_CODE": 4608, "ADF_ACTIVE_HUNDREDS_TENS_UNITS": 2101, "ADF_ACTIVE_THOUSANDS_TENTHS": 0}})");
    radio_select(cp, 0, 4);
    click(cp, G_RADIO, 172, 89);
    // The transfer above also sent the host to the old standby. Setting the active frequency again
    // makes both ADF lines read 0835.0, as the expected texts assume.
    cp.set(host::ADF_ACTIVE_HUNDREDS_TENS_UNITS, 0x835);
    cp.set(host::ADF_ACTIVE_THOUSANDS_TENTHS, 0);
    struct Case {
        int side, field;
        uint32_t label;
        // For fields 3 and 4 only the two labels are listed, and the loop below compares as many
        // texts as the row gives.
        std::vector<std::string> texts;  // in drawing order
        int box_x;                       // the yellow box's left edge
    } cases[] = {
        {0, 1, 0xFFFFFF, {"COM1", "NAV1", "123.45", "113.00", "118.50", "110.70"}, 7},
        {1, 2, 0xFF40FF, {"COM2", "NAV2", "121.00", "116.10", "127.55", "111.45"}, 64},
        {0, 3, 0xFFFFFF, {"COM1", "NAV1"}, 7},
        {1, 4, 0xFF40FF, {"COM2", "NAV2"}, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " field " << c.field);
        radio_select(cp, c.side, c.field);
        const auto& ops = cp.frame_ops(G_RADIO, 2);
        ASSERT_FALSE(ops.empty());
        EXPECT_EQ(ops[0].op, draw::OpKind::Clear);
        EXPECT_EQ(ops[0].color, 0x030303u);
        const auto t = test::texts(ops);
        ASSERT_EQ(t.size(), 15u);
        for (size_t i = 0; i < c.texts.size(); ++i) EXPECT_EQ(t[i]->text, c.texts[i]);
        std::vector<std::string> rest;
        for (size_t i = 6; i < t.size(); ++i) rest.push_back(t[i]->text);
        // The transponder digits are four separate texts and do not form one string. The active
        // ADF frequency comes before the standby.
        EXPECT_EQ(rest, (std::vector<std::string>{"ATC", "ADF1", "1", "2", "0", "0", "0835.0", "0835.0", "TCAS"}));
        EXPECT_EQ(t[0]->color, c.label);
        EXPECT_EQ(t[1]->color, c.label);
        for (const draw::Op* op : t) EXPECT_EQ(op->bg, 0x030303u);
        // Columns and rows at design size: L 8, R 65; standby line 31.
        EXPECT_EQ((std::vector<float>{t[0]->x, t[0]->y, t[1]->x, t[2]->y, t[4]->y, t[5]->x}),
                  (std::vector<float>{8, 0, 65, 13, 31, 65}));
        EXPECT_EQ(t[4]->color, 0x43A7C8u);
        EXPECT_EQ(t[2]->color, 0xFFFFFFu);
        EXPECT_EQ(t[0]->font_weight, 100);
        EXPECT_EQ(t[2]->font_weight, 400);
        EXPECT_EQ((std::vector<int>{t[2]->font_height, t[2]->font_width, t[0]->font_height, t[0]->font_width}),
                  (std::vector<int>{17, 7, 14, 6}));
        // Transponder digits one "M" plus one pixel apart, on y 16 + 146 div 3.
        const float N = t[9]->x - t[8]->x;
        EXPECT_GT(N, 1);
        EXPECT_EQ(t[10]->x - t[9]->x, N);
        EXPECT_EQ(t[8]->y, 64);
        EXPECT_EQ(t[12]->y, 65);  // active ADF at y_d + sx
        EXPECT_EQ(t[13]->y, 83);  // standby ADF at 19 sy + y_d
        EXPECT_EQ(t[14]->y, 98);  // TCAS at 292 div 3 + sy
        // Frame: outline and three lines in green; one yellow box.
        std::vector<const draw::Op*> green, yellow;
        for (const auto& op : ops) {
            // Colour and kind pick the frame and the box out of the list. The other ops are
            // ignored, so the order in which texts and lines alternate does not matter here.
            if (op.color == 0x00FF00 && (op.op == draw::OpKind::Rect || op.op == draw::OpKind::Line)) green.push_back(&op);
            if (op.color == 0xFFFF00 && op.op == draw::OpKind::Rect) yellow.push_back(&op);
        }
        ASSERT_EQ(green.size(), 4u);
        // Points 0 and 2 are opposite corners of a rectangle, so together they give its position
        // and size.
        EXPECT_EQ((std::vector<float>{green[0]->p[0].X, green[0]->p[0].Y, green[0]->p[2].X, green[0]->p[2].Y}),
                  (std::vector<float>{2, 5, 117, 141}));
        EXPECT_EQ(green[1]->p[0].X, 59);  // W / 2
        EXPECT_EQ(green[2]->p[0].Y, 55);  // 7 + 146 div 3
        EXPECT_EQ(green[3]->p[0].Y, 103);  // 6 + 292 div 3
        ASSERT_EQ(yellow.size(), 1u);
        const draw::Op& b = *yellow[0];
        // The transponder box starts at the left edge on either side, since its code is drawn
        // there. The other boxes sit in the column given by the row.
        EXPECT_EQ(b.p[0].X, c.field == 3 ? 7 : c.box_x);
        // The yellow box surrounds the standby text of the selected field, and its size comes from
        // that text. Field 3 has no standby, so its box is worked out from the digit spacing.
        const std::string measured = c.field == 1 ? c.texts[4] : c.field == 2 ? c.texts[5] : "0835.0";
        const draw::Op* m = c.field == 4 ? t[13] : c.field < 3 ? t[c.field == 1 ? 4 : 5] : nullptr;
        if (c.field == 3) {
            EXPECT_EQ(b.p[0].Y, 64);
            // The width covers three digit steps plus the fixed allowances 8 and 5, so it grows
            // with the font as the spacing does.
            EXPECT_EQ(b.p[2].X - b.p[0].X, 8 + 3 * N + 5);
            EXPECT_EQ(b.p[2].Y - b.p[0].Y, 17);
        } else {
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->text, measured);
            EXPECT_EQ(b.p[0].Y, c.field == 4 ? 83 : 30);
            EXPECT_EQ(b.p[2].Y - b.p[0].Y, std::trunc(m->h + 1));
            // The width allowance is 3 for the ADF. For COM and NAV it is 2 on the first side and
            // 3 on the second.
            const float extra = c.field == 4 ? 3 : c.side == 0 ? 2 : 3;
            EXPECT_EQ(b.p[2].X - b.p[0].X, std::trunc(m->w + extra));
        }
    }
    // A digit group above 9 prints as two characters, still cut to six.
    cp.set(host::COM1_ACTIVE, 0x2A45);
    radio_select(cp, 0, 1);
    cp.frames(1);
    // The groups of 0x2A45 are 2, 10, 4 and 5, so behind the leading 1 the text would be 1210.45.
    // Cut to six characters it reads 1210.4.
    EXPECT_NE(radio_text(cp, "1210.4"), nullptr);
}

TEST(RadioDisplay, SideTwoBoxIsOneSxWider) {
    // The same standby string on both sides: only the side's extra differs.
    test::Cockpit cp(R"({"simvars": {"COM1_STANDBY": 6224, "COM2_STANDBY": 6224}})");
    // Zero means no yellow rectangle was found. The check on the first width below keeps a missing
    // box from passing as a narrow one.
    int width[2] = {};
    for (int side : {0, 1}) {
        radio_select(cp, side, 1);
        cp.frames(1);
        for (const auto& op : cp.ops(G_RADIO, 2))
            if (op.op == draw::OpKind::Rect && op.color == 0xFFFF00) width[side] = static_cast<int>(op.p[2].X - op.p[0].X);
    }
    EXPECT_GT(width[0], 0);
    // The allowance is 2 on side one and 3 on side two. At a horizontal factor of 1 that is a
    // difference of one pixel.
    EXPECT_EQ(width[1], width[0] + 1);
}

// The display goes blank for 2 and -1 as well as 1, so it treats a nonzero value as off. The panel
// pictures are different: they react only to exactly 1.
TEST(RadioDisplay, PowerOffShowsOnlyTheBackground) {
    for (int power_off : {1, 2, -1}) {
        test::Cockpit cp(R"({"simvars": {"COM1_ACTIVE": 9029, "PANEL_POWER_OFF": )" + std::to_string(power_off) + "}}");
        const auto& ops = cp.frame_ops(G_RADIO, 2);
        // One op in the whole frame, the clear, so no text, line or box is left on the canvas.
        ASSERT_EQ(ops.size(), 1u) << power_off;
        EXPECT_EQ(ops[0].op, draw::OpKind::Clear);
        EXPECT_EQ(ops[0].color, 0x030303u);
        // The controls still work.
        EXPECT_EQ(click(cp, G_RADIO, 29, 262),
                  (std::vector<std::string>{"muffled", key(host::KEY_NAV1_AUDIO)}));
    }
}

TEST(RadioDisplay, ScalesEachAxisByItsOwnFactor) {
    // Twice as tall only: sy = 2, sx = 1. The standby line sits at
    // truncate(truncate(30 sy) + sx) = 61, not 62.
    test::Cockpit cp(
        R"({"simvars": {"COM1_STANDBY": 6224}, "placements": [{"gauge": "RADIO", "width": 186, "height": 550}]})");
    radio_select(cp, 0, 1);
    cp.frames(1);
    const auto t = test::texts(cp.ops(G_RADIO, 2));
    ASSERT_EQ(t.size(), 15u);
    EXPECT_EQ(t[4]->text, "118.50");
    EXPECT_EQ(t[4]->y, 61);
    // Rows follow the vertical factor, so 13 becomes 26. In the font only the height doubles, from
    // 17 to 34, while the width stays at 7.
    EXPECT_EQ(t[2]->y, 26);
    EXPECT_EQ(t[2]->font_height, 34);
    EXPECT_EQ(t[2]->font_width, 7);
    // The canvas is 292 high here, and its integer third is 97. With the offset of 16 doubled to
    // 32, the digits sit at 129.
    EXPECT_EQ(t[8]->y, 32 + 292 / 3);
}

// Each group of four bits is one digit, the highest first. In 0xF0A1 the groups are 15, 0, 10 and
// 1, and a group above 9 shows only its first character, which gives 1, 0, 1, 1.
TEST(RadioTransponder, DigitsAreTheFourGroupsMostSignificantFirst) {
    struct Case {
        int code;
        std::vector<std::string> digits;
    } cases[] = {{0x1200, {"1", "2", "0", "0"}}, {0x7654, {"7", "6", "5", "4"}}, {0xF0A1, {"1", "0", "1", "1"}}};
    for (const auto& c : cases) {
        test::Cockpit cp(R"({"simvars": {"TRANSPONDER_CODE": )" + std::to_string(c.code) + "}}");
        radio_select(cp, 0, 1);
        cp.frames(1);
        const auto t = test::texts(cp.ops(G_RADIO, 2));
        ASSERT_EQ(t.size(), 15u);
        // Groups above 9 print "%1.0f" as two characters, of which one is drawn.
        EXPECT_EQ((std::vector<std::string>{t[8]->text, t[9]->text, t[10]->text, t[11]->text}), c.digits) << c.code;
    }
}

// The cases put a nonzero digit in each of the five places, so a wrong shift or mask in either
// variable changes the shown text. Leading zeros are kept, so 12.7 reads 0012.7.
TEST(RadioAdf, ActiveFrequencyFromBothVariables) {
    struct Case {
        int d[5];
        const char* shown;
    } cases[] = {
        {{0, 8, 3, 5, 0}, "0835.0"}, {{1, 2, 3, 4, 5}, "1234.5"}, {{1, 7, 9, 9, 9}, "1799.9"},
        {{0, 0, 1, 2, 7}, "0012.7"},
    };
    for (const auto& c : cases) {
        test::Cockpit cp("{\"simvars\": {" + adf_simvars(c.d[0], c.d[1], c.d[2], c.d[3], c.d[4]) + "}}");
        radio_select(cp, 0, 4);
        cp.frames(1);
        const auto t = test::texts(cp.ops(G_RADIO, 2));
        ASSERT_EQ(t.size(), 15u);
        // Text 12 is the active line and text 13 the standby.
        EXPECT_EQ(t[12]->text, c.shown);
        // Handed to the standby unchanged.
        click(cp, G_RADIO, 172, 89);
        cp.frames(1);
        // The transfer must hand over all five digits. The tenth is the one most easily lost when
        // a frequency is split into digits from a floating point number.
        EXPECT_EQ(test::texts(cp.ops(G_RADIO, 2))[13]->text, c.shown);
    }
}

// ============================================================ the script

TEST(PanelScript, CockpitRunProducesTheEventsAndTheDisplaysFollow) {
    namespace fs = std::filesystem;
    // The process id keeps two runs at the same time from writing into one directory.
    const fs::path out = fs::temp_directory_path() / ("cockpit_panel_script_" + std::to_string(getpid()));
    const std::string cmd = std::string(COCKPIT_BINARY) + " run " + COCKPIT_SOURCE_DIR +
                            "/scenarios/panel_script.json --out " + out.string() + " > /dev/null 2>&1";
    // Runs the real program in its own process, so the whole path from scenario file to written
    // results is covered, with nothing shared with the module state of this test.
    const int status = std::system(cmd.c_str());
    // The exit code only means something if the process ended normally, so that is tested first.
    // On failure the test stops here, before it tries to read files that may not exist.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    auto read = [&](const char* name) { return nlohmann::json::parse(std::ifstream(out / name)); };
    const nlohmann::json events = read("events.json"), state = read("state.json");
    std::vector<std::string> got;
    for (const auto& e : events) {
        // An event in the file has either a sound or a key with a value. Sounds are reduced to the
        // same two words the other tests use.
        if (e.contains("sound"))
            got.push_back(e["sound"] == host::SOUND_FIRM ? "firm" : "muffled");
        else
            got.push_back(key(e["key"].get<uint32_t>(), e["value"].get<uint32_t>()));
    }
    // The six heading values from 91 to 96 come from one held knob, and the final muffled sound
    // from a page button that sends no key.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "muffled", key(host::KEY_HDG_HOLD), key(host::KEY_HDG_SELECT, 91),
                       key(host::KEY_HDG_SELECT, 92), key(host::KEY_HDG_SELECT, 93),
                       key(host::KEY_HDG_SELECT, 94), key(host::KEY_HDG_SELECT, 95),
                       key(host::KEY_HDG_SELECT, 96), "firm", key(host::KEY_AP_TOGGLE), "firm",
                       "firm", "muffled"}));
    EXPECT_EQ(state["simvars"]["106"], 1.0);  // heading hold: the HDG annunciator
    EXPECT_EQ(state["simvars"]["103"], 1.0);  // autopilot engaged: the AP ENG annunciator
    // The keys are variable ids written as text. The checks show that the host acted on the events
    // and did not just record them: 107 ends at 96, the last heading sent.
    EXPECT_EQ(state["simvars"]["107"], 96.0);
    EXPECT_EQ(state["published"]["ap_show_hdg"], 1);
    EXPECT_EQ(state["published"]["mcp_screen_mode"], 2);
    // The published settings come from clicks that send no key, so this file is the only place
    // their effect can be seen.
    EXPECT_EQ(state["published"]["eic_modo"], 3);
    for (const char* png : {"AP.png", "PFD.png", "MFD.png", "EIC.png", "cockpit.png"})
        EXPECT_TRUE(fs::exists(out / png)) << png;
    // Reached even when a comparison above has failed, because those are EXPECT checks, which do
    // not leave the test.
    fs::remove_all(out);
}

}  // namespace
