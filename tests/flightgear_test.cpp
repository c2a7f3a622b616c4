// The FlightGear link: the property table against the protocol files, a
// line's conversions, the line back, the capture import, and a recorded
// approach replayed over UDP into `cockpit serve`.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <cmath>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/flightgear_link.h"
#include "fixture.h"
#include "host/simvars.h"
#include "sim/flightgear.h"
#include "sim/flightgear_import.h"
#include "sim/timeline.h"
#include "tests/capture.h"
#include "tests/serve_process.h"
#include "tests/socket_io.h"

namespace {

namespace fg = sim::flightgear;
using nlohmann::json;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// COCKPIT_SOURCE_DIR is a macro from the build, so the captures are found whatever directory the
// test runs in.
const std::string kCapture = std::string(COCKPIT_SOURCE_DIR) + "/tests/flightgear/phnl-08l-approach.csv.gz";
// The c172p cold on the runway, then started: its airspeed is subnormal.
const std::string kParked = std::string(COCKPIT_SOURCE_DIR) + "/tests/flightgear/phnl-08l-parked.csv.gz";

std::vector<std::string> capture_lines(const std::string& file = kCapture) { return test::capture_lines(file); }

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison in the caller.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Keeps document order, because the table test compares the result with the column list position
// by position. This is a plain text match: a node with an attribute or with nested markup would
// not be picked up.
std::vector<std::string> nodes_of(const std::string& xml) {
    std::vector<std::string> out;
    const std::regex node("<node>([^<]*)</node>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), node); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1]);
    return out;
}

// An unknown node gives columns().size(), one past the last index. The table test uses that as its
// mark for "not found", and with_field() relies on it to make at() throw instead of changing some
// other field.
size_t column(const std::string& node) {
    const auto& c = fg::columns();
    return static_cast<size_t>(std::find(c.begin(), c.end(), node) - c.begin());
}

// A line of the protocol with every field as the recorded approach had it
// at `index`, then `node` set to `value`.
std::string with_field(const std::string& line, const std::string& node, const std::string& value) {
    std::vector<std::string> f;
    std::stringstream in(line);
    for (std::string s; std::getline(in, s, ',');) f.push_back(s);
    // getline reports no empty field after a final comma: "a,b," splits into "a" and "b" only.
    // Without the extra entry a line whose last property is empty would come back one field short
    // and be dropped as broken.
    if (!line.empty() && line.back() == ',') f.push_back("");
    // A misspelt node throws std::out_of_range here, so a typing error in a test table cannot pass
    // as an unchanged line.
    f.at(column(node)) = value;
    std::string out;
    for (size_t i = 0; i < f.size(); ++i) out += (i ? "," : "") + f[i];
    return out;
}

TEST(FlightgearTable, MatchesTheProtocolFilesAndTheCatalogue) {
    // The whole lists are compared, order included: a line carries bare values without names, so a
    // field's position alone says which property it is.
    const auto out = nodes_of(read_file(std::string(COCKPIT_SOURCE_DIR) + "/flightgear/Protocol/cockpit.xml"));
    EXPECT_EQ(out, fg::columns());
    // A property the cockpit sends must also be among the columns it reads, or FlightGear's answer
    // to a click could not be seen in the following lines.
    for (const auto& s : fg::sent_properties()) EXPECT_LT(column(s), fg::columns().size()) << s << " is never read";

    size_t n = 0;
    const fg::Row* rows = fg::table(&n);
    for (size_t i = 0; i < n; ++i) {
        const host::SimVarInfo* info = host::simvar_info(rows[i].var);
        ASSERT_NE(info, nullptr) << rows[i].node << " -> " << rows[i].var;
        // These four conversions pack decimal digits into hex nibbles, so their variables must be
        // integers in the catalogue. Other conversions must not target an Integer variable, and
        // the check below fails in both directions.
        const bool packed = rows[i].conv == fg::Conv::Bcd || rows[i].conv == fg::Conv::Squawk ||
                            rows[i].conv == fg::Conv::AdfLow || rows[i].conv == fg::Conv::AdfHigh;
        EXPECT_EQ(info->form == host::Form::Integer, packed) << rows[i].node;
        EXPECT_EQ(info->form == host::Form::Text, rows[i].conv == fg::Conv::Text) << rows[i].node;
        // A variable filled from a line has to be of the FlightState kind, the kind that takes its
        // absent form when FlightGear gives no value.
        EXPECT_EQ(fg::class_of(rows[i].var)->kind, fg::Kind::FlightState) << rows[i].node;
    }
    // Every variable the gauges read has its kind, once.
    size_t cat = 0, kinds = 0;
    const host::SimVarInfo* info = host::simvar_catalogue(&cat);
    fg::classes(&kinds);
    // Equal counts together with a hit for each catalogue entry leave no room for a duplicate or a
    // stray class, given that the catalogue's ids are distinct.
    EXPECT_EQ(kinds, cat);
    for (size_t i = 0; i < cat; ++i) EXPECT_NE(fg::class_of(info[i].id), nullptr) << info[i].id << " " << info[i].meaning;
}

class FlightgearLines : public testing::Test {
protected:
    // Loads the capture afresh for each test. The size check also protects the tests that index
    // around the middle of the recording, such as size / 2 - 100 or i + 3, from running off either
    // end.
    void SetUp() override {
        lines_ = capture_lines();
        ASSERT_GT(lines_.size(), 1000u) << kCapture;
        // The middle line serves as the valid base that the tests alter one field at a time. It
        // has the autopilot flying the approach, which the display and click tests depend on.
        base_ = lines_[lines_.size() / 2];
    }
    std::vector<std::string> lines_;
    std::string base_;
};

TEST_F(FlightgearLines, EveryRecordedLineReadsWhole) {
    // Once FlightGear has set up its instruments, empty are only what the
    // c172p does not have: N1, N2, and the vertical speed setting, which its
    // autopilot never held.
    std::set<std::string> missing;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::string& l = lines_[i];
        const fg::Reading r = fg::read_line(l);
        ASSERT_TRUE(r.parsed) << r.error << "\n" << l;
        // Problems are added as failures without stopping, so one run lists all the faulty fields
        // of the capture.
        for (const auto& p : r.problems) ADD_FAILURE() << fg::columns()[p.column] << ": " << p.what;
        // The first tenth of the recording is left out of the count, because fields may still be
        // empty there. Problems are checked from the first line on.
        if (i > lines_.size() / 10)
            for (size_t c : r.absent) missing.insert(fg::columns()[c]);
    }
    // The sets must be equal, so the test fails both when another property goes empty and when one
    // of these five starts to carry a value.
    const std::set<std::string> want = {"/engines/engine[0]/n1", "/engines/engine[0]/n2", "/engines/engine[1]/n1",
                                        "/engines/engine[1]/n2", "/autopilot/settings/vertical-speed-fpm"};
    EXPECT_EQ(missing, want);
}

TEST_F(FlightgearLines, FieldsConvertToTheCataloguesForms) {
    // One altered field and the variables it must produce. A field may feed several variables: the
    // altimeter setting gives 76 in inches and 75 in millibars, 29.92 * 33.8639 = 1013.2.
    struct Case {
        const char* node;
        const char* field;
        std::vector<std::pair<uint32_t, double>> want;
    };
    // The expected numbers show the scales: Mach 0.5 * 20480 = 10240, 5 psi * 144 = 720 pounds per
    // square foot, 32 °F + 459.67 = 491.67 Rankine, 25.6 / 256 = 0.1, and a needle at -0.5 * 127 =
    // -63.5. Frequencies drop the leading 1 and pack four digits: 111.7 is 0x1170, 118.025 loses
    // its last digit and is 0x1802, and 108.5499992 is rounded to 0x0855. An ADF frequency is
    // split in two: 1799.9 keeps 799 in variable 16 and puts the thousands and the tenths, 1 and
    // 9, in 18 as 0x109.
    const Case cases[] = {
        {"/instrumentation/altimeter/indicated-altitude-ft", "1234.5", {{74, 1234.5}}},
        {"/instrumentation/altimeter/setting-inhg", "29.92", {{76, 29.92}, {75, 29.92 * 33.8639}}},
        {"/orientation/pitch-deg", "5", {{78, -5}}},
        {"/orientation/roll-deg", "-20", {{80, 20}}},
        {"/orientation/heading-magnetic-deg", "80.5", {{81, 80.5}, {84, 80.5}}},
        {"/velocities/mach", "0.5", {{64, 10240}}},
        {"/position/altitude-agl-ft", "1000", {{614, 304.8}}},
        {"/velocities/groundspeed-kt", "100", {{832, 51.444444}}},
        {"/engines/engine[0]/oil-temperature-degf", "32", {{416, 491.67}}},
        {"/engines/engine[0]/oil-pressure-psi", "5", {{418, 720}}},
        {"/fdm/jsbsim/propulsion/tat-c", "25.6", {{350, 0.1}}},
        {"/instrumentation/nav[0]/heading-needle-deflection-norm", "-0.5", {{40, -63.5}}},
        {"/instrumentation/nav[0]/gs-needle-deflection-norm", "1", {{41, -127}}},
        {"/instrumentation/nav[0]/frequencies/selected-mhz", "111.7", {{24, 0x1170}}},
        {"/instrumentation/nav[0]/frequencies/selected-mhz", "108.5499992", {{24, 0x0855}}},
        {"/instrumentation/comm[0]/frequencies/selected-mhz", "118.025", {{23, 0x1802}}},
        {"/instrumentation/comm[1]/frequencies/standby-mhz", "136.975", {{871, 0x3697}}},
        {"/instrumentation/adf/frequencies/selected-khz", "242", {{16, 0x242}, {18, 0}}},
        {"/instrumentation/adf/frequencies/selected-khz", "1799.9", {{16, 0x799}, {18, 0x109}}},
        {"/instrumentation/transponder/id-code", "7700", {{38, 0x7700}}},
        {"/instrumentation/transponder/id-code", "0", {{38, 0}}},
        {"/instrumentation/nav[0]/to-flag", "true", {{853, 1}}},
        {"/instrumentation/nav[0]/in-range", "true", {{49, 1}}},
        {"/gear/gear[0]/wow", "1", {{60, 1}}},
        {"/controls/flight/flaps", "0.5", {{328, 8191.5}}},
        // Numbers as FlightGear prints them: a parked aircraft's airspeed
        // decays through subnormals; signed zeros and every finite value count.
        {"/instrumentation/airspeed-indicator/indicated-speed-kt", "4.940656458e-324", {{61, 4.940656458e-324}}},
        {"/instrumentation/airspeed-indicator/indicated-speed-kt", "2.159245307e-308", {{61, 2.159245307e-308}}},
        {"/instrumentation/airspeed-indicator/indicated-speed-kt", "1e-400", {{61, 0}}},
        {"/instrumentation/airspeed-indicator/indicated-speed-kt", "-0", {{61, 0}}},
        {"/orientation/pitch-deg", "-0.0", {{78, 0}}},
        {"/orientation/pitch-deg", "+.5", {{78, -0.5}}},
        {"/orientation/pitch-deg", "5.", {{78, -5}}},
        {"/instrumentation/altimeter/indicated-altitude-ft", "1.2345E+04", {{74, 12345}}},
    };
    for (const Case& c : cases) {
        const fg::Reading r = fg::read_line(with_field(base_, c.node, c.field));
        ASSERT_TRUE(r.parsed) << c.node;
        for (const auto& [var, v] : c.want) {
            // Presence is checked apart from the number. With a tolerance of 1e-4 the subnormal
            // cases cannot be told from zero, so what they prove is that the field was accepted at
            // all.
            ASSERT_TRUE(r.values.count(var)) << c.node << " " << c.field << " -> " << var;
            EXPECT_NEAR(r.values.at(var).number, v, 1e-4) << c.node << " " << c.field << " -> " << var;
        }
    }

    // The autopilot's locks and the marker beacons share variables.
    struct Locks {
        const char *heading, *altitude, *speed;
        int ap, hdg, nav, alt, appr, spd;
    };
    // The autopilot counts as engaged when a heading or an altitude lock is set, even one without
    // a lamp of its own: "vertical-speed-hold" alone gives 103 = 1 and leaves the other five at 0.
    // On the approach the NAV and APPR variables are both 1.
    const Locks locks[] = {
        {"", "", "", 0, 0, 0, 0, 0, 0},
        {"dg-heading-hold", "", "", 1, 1, 0, 0, 0, 0},
        {"nav1-hold", "gs1-hold", "speed-with-throttle", 1, 0, 1, 0, 1, 1},
        {"wing-leveler", "altitude-hold", "", 1, 0, 0, 1, 0, 0},
        {"", "vertical-speed-hold", "", 1, 0, 0, 0, 0, 0},
    };
    for (const Locks& l : locks) {
        // All three locks are replaced, because the base line has the approach's own locks and one
        // left over would light a lamp the case does not expect.
        std::string line = with_field(base_, "/autopilot/locks/heading", l.heading);
        line = with_field(line, "/autopilot/locks/altitude", l.altitude);
        line = with_field(line, "/autopilot/locks/speed", l.speed);
        const fg::Reading r = fg::read_line(line);
        const std::pair<uint32_t, int> want[] = {{103, l.ap}, {106, l.hdg}, {105, l.nav},
                                                 {108, l.alt}, {112, l.appr}, {115, l.spd}};
        for (const auto& [var, v] : want)
            EXPECT_EQ(r.values.at(var).number, v) << l.heading << "/" << l.altitude << " -> " << var;
    }
    // Three flags fold into the one variable 354. With only the middle marker on, the result is 2.
    std::string markers = with_field(base_, "/instrumentation/marker-beacon/outer", "false");
    markers = with_field(markers, "/instrumentation/marker-beacon/middle", "true");
    markers = with_field(markers, "/instrumentation/marker-beacon/inner", "false");
    EXPECT_EQ(fg::read_line(markers).values.at(354).number, 2);
    EXPECT_EQ(fg::read_line(with_field(base_, "/instrumentation/nav[0]/nav-id", "IHNL")).values.at(47).text, "IHNL");
}

TEST_F(FlightgearLines, UnusableFieldsAreLeftOutAndBrokenLinesDropped) {
    // A field that must be refused, the variable that must then be missing, and a part of the
    // message the reader must give for it.
    struct Case {
        const char* node;
        const char* field;
        uint32_t var;
        const char* what;
    };
    // The cases cover three stages: text that is no plain finite decimal number, a number outside
    // the property's range, and a value of the wrong kind. 1280 fails as a transponder code
    // because its digits must be octal, 0 to 7, and 12000 because it has five of them.
    const Case bad[] = {
        {"/instrumentation/altimeter/indicated-altitude-ft", "12x", 74, "not a number"},
        {"/instrumentation/altimeter/indicated-altitude-ft", "nan", 74, "not a number"},
        {"/instrumentation/altimeter/indicated-altitude-ft", "inf", 74, "not a number"},
        {"/instrumentation/altimeter/indicated-altitude-ft", "1e400", 74, "not a number"},
        {"/instrumentation/altimeter/indicated-altitude-ft", "-infinity", 74, "not a number"},
        {"/instrumentation/altimeter/indicated-altitude-ft", "0x10", 74, "not a number"},
        {"/instrumentation/altimeter/indicated-altitude-ft", " 5", 74, "not a number"},
        {"/instrumentation/altimeter/indicated-altitude-ft", "5e", 74, "not a number"},
        {"/instrumentation/altimeter/indicated-altitude-ft", ".", 74, "not a number"},
        {"/instrumentation/altimeter/indicated-altitude-ft", "-", 74, "not a number"},
        {"/instrumentation/altimeter/indicated-altitude-ft", "1e9", 74, "out of range"},
        {"/orientation/pitch-deg", "-91", 78, "out of range"},
        {"/instrumentation/nav[0]/frequencies/selected-mhz", "99.99", 24, "out of range"},
        {"/instrumentation/transponder/id-code", "1280", 38, "not a transponder code"},
        {"/instrumentation/transponder/id-code", "12000", 38, "not a transponder code"},
        {"/instrumentation/transponder/id-code", "12.5", 38, "not a transponder code"},
        {"/instrumentation/nav[0]/in-range", "maybe", 49, "not a flag"},
        {"/instrumentation/nav[0]/nav-id", "TOOLONGID", 47, "identifier too long"},
    };
    for (const Case& c : bad) {
        const fg::Reading r = fg::read_line(with_field(base_, c.node, c.field));
        // The line as a whole must still be read: one bad field costs its own variable and not the
        // rest of the line.
        ASSERT_TRUE(r.parsed) << c.node << " " << c.field;
        EXPECT_FALSE(r.values.count(c.var)) << c.node << " " << c.field;
        const fg::Reading before = fg::read_line(base_);
        // Compared with the unaltered line, exactly one problem may be added. This catches a bad
        // field that also upsets its neighbours or is reported twice.
        ASSERT_EQ(r.problems.size(), before.problems.size() + 1) << c.node << " " << c.field;
        const auto p = std::find_if(r.problems.begin(), r.problems.end(),
                                    [&](const fg::Problem& q) { return q.column == column(c.node); });
        // The problem is looked up by column, so it must name the altered field and not merely
        // exist somewhere in the list.
        ASSERT_NE(p, r.problems.end()) << c.node;
        EXPECT_NE(p->what.find(c.what), std::string::npos) << p->what;
    }
    // An empty field is a property FlightGear does not have: absent, no fault.
    const fg::Reading empty = fg::read_line(with_field(base_, "/orientation/pitch-deg", ""));
    // Three facts together tell absent from faulty: no value, no problem, and the column listed in
    // absent.
    EXPECT_FALSE(empty.values.count(78));
    EXPECT_EQ(empty.problems.size(), 0u);
    EXPECT_NE(std::find(empty.absent.begin(), empty.absent.end(), column("/orientation/pitch-deg")), empty.absent.end());

    // Unlike a bad field, a bad line is refused whole. Its fields are known by position only, so
    // with a wrong field count none of them can be matched to a property with confidence.
    const std::string dropped[] = {
        base_.substr(0, base_.size() / 2),   // truncated
        base_ + ",1",                        // one field too many
        "",                                  // nothing
        "hello",                             // not ours
        with_field(base_, "/orientation/pitch-deg", std::string("1\x01", 2)),  // control character
        std::string(9000, '1'),              // oversized
    };
    for (const auto& d : dropped) {
        const fg::Reading r = fg::read_line(d);
        EXPECT_FALSE(r.parsed) << d.substr(0, 40);
        // A line that was not parsed must not leave half its values behind, since a caller may
        // pass the values straight on to apply().
        EXPECT_TRUE(r.values.empty());
    }
}

// Any text op of any canvas of a gauge.
bool shows_text(test::Cockpit& cp, module::GaugeId g, const std::string& text) {
    // Canvas slots may be empty, hence the null test. The text is searched in the drawing
    // operations and not in the pixels, so this needs no font comparison.
    for (const auto& c : cp.placement(g).canvases)
        if (c && test::find_text(c->ops(), text)) return true;
    return false;
}

// The cruise's starting state without its timeline, which would write its
// own heading and altitude over FlightGear's before every frame.
std::string still_cruise() {
    json s = json::parse(sim::default_scenario_text());
    s.erase("timeline");
    return s.dump();
}

TEST_F(FlightgearLines, ReplayedValuesShowOnTheDisplays) {
    // The approach at its middle: on the localizer and the glide slope.
    const fg::Reading r = fg::read_line(base_);
    std::map<module::GaugeId, std::vector<uint8_t>> replayed;
    {
        // The inner scope ends this cockpit before the second one is built below. Only the
        // pictures in `replayed` outlive it.
        test::Cockpit cp(still_cruise());
        fg::apply(cp.host, r.values);
        // The cockpit built directly further down also runs two frames. The counts must match,
        // since the pictures of both are compared for equality.
        cp.frames(2);
        ASSERT_EQ(cp.host.real(103), 1) << "the recorded autopilot is engaged";
        ASSERT_EQ(cp.host.real(112), 1) << "on the glide slope";
        char text[16];
        // The readouts pad to three digits, so a heading of 80.4 is looked for as "080". The PFD
        // is checked against variable 84 and the MFD against 81.
        std::snprintf(text, sizeof text, "%03.0f", r.values.at(84).number);
        EXPECT_TRUE(shows_text(cp, module::G_PFD, text)) << "heading readout " << text;
        std::snprintf(text, sizeof text, "%03.0f", r.values.at(81).number);
        EXPECT_TRUE(shows_text(cp, module::G_MFD, text)) << "heading " << text;
        // The altitude tape labels the hundreds around the altitude.
        std::snprintf(text, sizeof text, "%03d", static_cast<int>(r.values.at(74).number / 100) * 100 % 1000);
        EXPECT_TRUE(shows_text(cp, module::G_PFD, text)) << "altitude label " << text;
        // The pictures are copied now, before the locks are released, because the next frames draw
        // over them.
        for (module::GaugeId g : {module::G_PFD, module::G_MFD, module::G_AP}) replayed[g] = cp.placement(g).picture;

        // FlightGear's locks released: the AP lamps go out.
        std::string released = with_field(base_, "/autopilot/locks/heading", "");
        released = with_field(released, "/autopilot/locks/altitude", "");
        fg::apply(cp.host, fg::read_line(released).values);
        cp.frames(1);
        EXPECT_EQ(cp.host.real(103), 0);
        EXPECT_NE(cp.placement(module::G_AP).picture, replayed[module::G_AP]);
    }
    // The pictures are those of the catalogue's values set directly
    // (attitude, altitude, course and glide-slope deviation, the AP lamps).
    json s = json::parse(still_cruise());
    // The same values enter as scenario settings, keyed by the variable's number as text, and so
    // go round fg::apply(). Equal pictures then show that apply() stores what the catalogue's own
    // forms would hold.
    for (const auto& [var, v] : r.values) s["simvars"][std::to_string(var)] = v.is_text ? json(v.text) : json(v.number);
    test::Cockpit direct(s.dump());
    direct.frames(2);
    for (const auto& [g, picture] : replayed)
        EXPECT_EQ(picture, direct.placement(g).picture) << module::kGaugeInfo[g].name;
}

// Values made of several properties, or of the aircraft profile.
TEST_F(FlightgearLines, DerivedValuesAreHonestOrAbsent) {
    using Fields = std::vector<std::pair<const char*, const char*>>;
    // A group of fields set together, the variable derived from them, and its value. An empty
    // optional means that the variable must be reported as absent, which is not the same as zero.
    struct Case {
        const char* what;
        Fields fields;
        uint32_t var;
        std::optional<double> want;  // none: absent
    };
    // Bearings are relative and wrapped to a full circle: 100 - 350 = -250 becomes 110, and 80 -
    // 90 = -10 becomes 350. Fuel uses the profile's 6.7 lb per gallon both ways: 67 lb is 10
    // gallons, and 100 gallons an hour are 670 lb. An oil pressure of 30 psi is 30 * 144 = 4320.
    // An active-engine value means the engines are alternatives, so engine[1] feeds the left
    // variable 418 when it is the chosen one, and the right variable 457 only when the field is
    // empty.
    const Case cases[] = {
        {"DME in range", {{"/instrumentation/dme/in-range", "true"}, {"/instrumentation/dme/indicated-distance-nm", "12.3"}}, 31, 12.3},
        {"DME out of range", {{"/instrumentation/dme/in-range", "false"}, {"/instrumentation/dme/indicated-distance-nm", "0"}}, 31, {}},
        {"NAV 2 bearing: to the station less the heading",
         {{"/instrumentation/nav[1]/in-range", "true"}, {"/instrumentation/nav[1]/heading-deg", "100"}, {"/orientation/heading-deg", "350"}},
         59, 110},
        {"NAV 2 not received",
         {{"/instrumentation/nav[1]/in-range", "false"}, {"/instrumentation/nav[1]/heading-deg", "100"}, {"/orientation/heading-deg", "350"}},
         59, {}},
        {"NAV 1 bearing",
         {{"/instrumentation/nav[0]/in-range", "true"}, {"/instrumentation/nav[0]/heading-deg", "80"}, {"/orientation/heading-deg", "90"}},
         550, 350},
        {"flaps at a point of the profile's table", {{"/surface-positions/flap-pos-norm", "0.2"}}, 907, 9},
        {"flaps between two points", {{"/surface-positions/flap-pos-norm", "0.5"}}, 907, 20},
        {"tank pounds as gallons of 6.7 lb", {{"/consumables/fuel/tank[0]/level-lbs", "67"}}, 304, 10},
        {"no third tank", {{"/consumables/fuel/tank[2]/level-lbs", ""}}, 305, {}},
        {"FROM", {{"/instrumentation/nav[0]/to-flag", "false"}, {"/instrumentation/nav[0]/from-flag", "true"}}, 853, -1},
        {"neither TO nor FROM", {{"/instrumentation/nav[0]/to-flag", "false"}, {"/instrumentation/nav[0]/from-flag", "false"}}, 853, 0},
        {"one engine of two alternatives: no right engine",
         {{"/controls/engines/active-engine", "0"}, {"/engines/engine[1]/oil-pressure-psi", "0"}}, 457, {}},
        {"the alternative flown is the left engine",
         {{"/controls/engines/active-engine", "1"}, {"/engines/engine[1]/oil-pressure-psi", "30"}}, 418, 4320},
        {"a twin's right engine", {{"/controls/engines/active-engine", ""}, {"/engines/engine[1]/oil-pressure-psi", "30"}}, 457, 4320},
        {"a jet's fuel flow in gallons at the profile's 6.7 lb",
         {{"/engines/engine[1]/fuel-flow_pph", ""}, {"/engines/engine[1]/fuel-flow-gph", "100"}, {"/controls/engines/active-engine", ""}},
         460, 670},
        {"pounds an hour stand where FlightGear gives them",
         {{"/engines/engine[0]/fuel-flow_pph", "52"}, {"/engines/engine[0]/fuel-flow-gph", "8.6"}}, 421, 52},
    };
    for (const Case& c : cases) {
        std::string line = base_;
        // Fields are applied one after another to the same line, so the unnamed ones keep their
        // recorded values and still take part in the derivation.
        for (const auto& [node, field] : c.fields) line = with_field(line, node, field);
        const fg::Reading r = fg::read_line(line);
        // An altered line must be free of problems too. Otherwise a refused field would pass for
        // an absent value.
        ASSERT_TRUE(r.parsed && r.problems.empty()) << c.what;
        // absent_vars() and the values must agree: a variable is in exactly one of the two, and
        // both sides are checked in either branch.
        const auto absent = fg::absent_vars(r);
        const bool is_absent = std::find(absent.begin(), absent.end(), c.var) != absent.end();
        if (c.want) {
            ASSERT_TRUE(r.values.count(c.var)) << c.what;
            EXPECT_NEAR(r.values.at(c.var).number, *c.want, 1e-9) << c.what;
            EXPECT_FALSE(is_absent) << c.what;
        } else {
            EXPECT_FALSE(r.values.count(c.var)) << c.what;
            EXPECT_TRUE(is_absent) << c.what;
        }
    }
    // A second profile shows that the density comes from the profile and is not fixed in the
    // conversion: 67 lb at 13.4 lb per gallon is 5 gallons.
    fg::Profile heavy;
    heavy.fuel_lb_per_gal = 13.4;
    EXPECT_NEAR(fg::read_line(with_field(base_, "/consumables/fuel/tank[1]/level-lbs", "67"), heavy).values.at(303).number,
                5, 1e-9);
}

// Each mode button gives one consistent set of the generic autopilot's locks.
TEST(FlightgearLocks, EveryModeTransitionIsOneConsistentSet) {
    using L = fg::Locks;
    // The starting sets, in the order heading lock, altitude lock, speed lock. An empty string is
    // a lock that is not set.
    const L none{"", "", ""};
    const L hdg_alt{"dg-heading-hold", "altitude-hold", ""};
    const L appr{"nav1-hold", "gs1-hold", "speed-with-throttle"};
    const L nav_alt{"nav1-hold", "altitude-hold", ""};
    struct Case {
        const char* what;
        uint32_t key;
        L before, after;
    };
    // A released mode falls back instead of leaving a gap: a heading mode switched off gives the
    // wing leveller, and an altitude mode gives vertical speed hold. The glide slope needs the
    // localiser, so leaving the localiser also drops gs1-hold, while leaving the glide slope keeps
    // nav1-hold. The speed lock changes only with its own key.
    const Case cases[] = {
        {"HDG alone", host::KEY_HDG_HOLD, none, {"dg-heading-hold", "", ""}},
        {"HDG off: the wing leveller", host::KEY_HDG_HOLD, hdg_alt, {"wing-leveler", "altitude-hold", ""}},
        {"HDG in APPR leaves the localiser and the glide slope", host::KEY_HDG_HOLD, appr,
         {"dg-heading-hold", "vertical-speed-hold", "speed-with-throttle"}},
        {"HDG in NAV", host::KEY_HDG_HOLD, nav_alt, {"dg-heading-hold", "altitude-hold", ""}},
        {"NAV from HDG", host::KEY_NAV_HOLD, hdg_alt, {"nav1-hold", "altitude-hold", ""}},
        {"NAV off", host::KEY_NAV_HOLD, nav_alt, {"wing-leveler", "altitude-hold", ""}},
        {"NAV in APPR: the localiser alone", host::KEY_NAV_HOLD, appr,
         {"nav1-hold", "vertical-speed-hold", "speed-with-throttle"}},
        {"APPR from HDG", host::KEY_APPR_HOLD, hdg_alt, {"nav1-hold", "gs1-hold", ""}},
        {"APPR off: the localiser stays", host::KEY_APPR_HOLD, appr,
         {"nav1-hold", "vertical-speed-hold", "speed-with-throttle"}},
        {"ALT alone", host::KEY_ALT_HOLD, none, {"", "altitude-hold", ""}},
        {"ALT off", host::KEY_ALT_HOLD, hdg_alt, {"dg-heading-hold", "vertical-speed-hold", ""}},
        {"ALT in APPR leaves the glide slope", host::KEY_ALT_HOLD, appr,
         {"nav1-hold", "altitude-hold", "speed-with-throttle"}},
        {"AP DISC: all but the speed", host::KEY_AP_OFF, appr, {"", "", "speed-with-throttle"}},
        {"AP DISC with nothing engaged", host::KEY_AP_OFF, none, none},
        {"AP ENG with no mode", host::KEY_AP_TOGGLE, none, {"wing-leveler", "vertical-speed-hold", ""}},
        {"AP ENG off", host::KEY_AP_TOGGLE, hdg_alt, none},
        {"SPEED on", host::KEY_AIRSPEED_HOLD, hdg_alt, {"dg-heading-hold", "altitude-hold", "speed-with-throttle"}},
        {"SPEED off", host::KEY_AIRSPEED_HOLD, appr, {"nav1-hold", "gs1-hold", ""}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(fg::is_mode_key(c.key)) << c.what;
        // next_locks() works on the given set alone, with no host or link, so each case starts
        // from exactly the state it names.
        const L got = fg::next_locks(c.key, c.before);
        EXPECT_EQ(got.heading, c.after.heading) << c.what;
        EXPECT_EQ(got.altitude, c.after.altitude) << c.what;
        EXPECT_EQ(got.speed, c.after.speed) << c.what;
        // The lamps follow the set: HDG and APPR never both lit.
        const auto lamps = fg::lock_values(got);
        EXPECT_FALSE(lamps.at(106).number && lamps.at(112).number) << c.what;
        // The speed lock does not count as an engaged autopilot: after AP DISC in the approach
        // "speed-with-throttle" remains, and 103 must still be 0.
        EXPECT_EQ(lamps.at(103).number, !got.heading.empty() || !got.altitude.empty()) << c.what;
    }
}

TEST_F(FlightgearLines, ACaptureBecomesATimelineOfItsValues) {
    std::string text;
    for (const auto& l : lines_) text += l + "\n";
    // The import gives scenario text, and running it through the scenario parser shows that the
    // result is a file the cockpit accepts.
    const sim::Scenario s = sim::parse_scenario(fg::import_capture(text, "approach.csv"), "imported");
    ASSERT_FALSE(s.timeline.empty());
    EXPECT_FALSE(s.timeline.loop);
    // The timeline starts at zero while the capture has FlightGear's elapsed seconds, so the first
    // line's time is taken off before each look-up.
    double t0 = fg::read_line(lines_[0]).time;
    // Samples the first line, two inside and the last one, so that an error at either end or a
    // drift in time along the recording would show.
    for (size_t k : {size_t{0}, lines_.size() / 3, lines_.size() / 2, lines_.size() - 1}) {
        const fg::Reading r = fg::read_line(lines_[k]);
        const auto at = s.timeline.values_at(r.time - t0);
        for (const auto& [var, v] : r.values) {
            // Text has no place in the timeline's numeric values. The identifier is checked below
            // as a starting value of the scenario instead.
            if (v.is_text) continue;
            ASSERT_TRUE(at.count(var)) << var;
            // Reals are kept to far below what a display shows.
            EXPECT_NEAR(at.at(var), v.number, fg::Import::resolution(var) + 1e-9)
                << "line " << k + 1 << ", variable " << var;
        }
    }
    EXPECT_EQ(s.simvars.at(47).text, fg::read_line(lines_[0]).values.at(47).text);
    // What FlightGear does not give comes from the cruise: the displays have power.
    EXPECT_EQ(s.simvars.at(773).number, sim::default_scenario().simvars.at(773).number);

    const std::string good = lines_[lines_.size() / 2];
    const std::string later = with_field(good, fg::kTimeNode, "99999");
    struct Bad {
        std::string text;
        std::string message;
    };
    const Bad bad[] = {
        {good + "\n1,2,3\n", "approach.csv: line 2: expected " + std::to_string(fg::columns().size()) + " fields, got 3"},
        {later + "\n" + good + "\n", "approach.csv: line 2: field 1 (/sim/time/elapsed-sec): time"},
        {"\n", "approach.csv: no lines"},
    };
    for (const Bad& b : bad) {
        try {
            fg::import_capture(b.text, "approach.csv");
            ADD_FAILURE() << "accepted: " << b.message;
        } catch (const sim::ScenarioError& e) {
            // Only the beginning is compared, so a message may go on with more detail. File name
            // and line number are part of what must match.
            EXPECT_EQ(std::string(e.what()).substr(0, b.message.size()), b.message) << e.what();
        }
    }
    const std::string dir = testing::TempDir();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the command below reads it.
    std::ofstream(dir + "/bad.csv") << bad[0].text;
    const std::string cmd = std::string(COCKPIT_BINARY) + " import-flightgear " + dir + "/bad.csv --out " + dir +
                            "/bad.json 2>" + dir + "/bad.err";
    // std::system() returns a wait status, not the exit code, hence WEXITSTATUS. A refused capture
    // must end the command with 2 and put the same line number on its error output.
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(read_file(dir + "/bad.err").find("line 2: expected"), std::string::npos);
}

// The c172p parked on the runway: FlightGear's airspeed sits at
// subnormals. The tape shows that speed, not the scenario's, and the
// capture imports.
TEST_F(FlightgearLines, AParkedAircraftShowsItsOwnSpeedAndImports) {
    const std::vector<std::string> parked = capture_lines(kParked);
    ASSERT_GT(parked.size(), 100u) << kParked;
    std::string text;
    // Joined in recorded order with a newline after each line, since the importer takes the
    // capture as one text and checks that time does not run back.
    for (const auto& l : parked) text += l + "\n";
    const sim::Scenario s = sim::parse_scenario(fg::import_capture(text, "parked.csv"), "imported");
    const double t0 = fg::read_line(parked[0]).time;
    std::vector<std::string> subnormal;
    for (const auto& l : parked) {
        const fg::Reading r = fg::read_line(l);
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().what;
        // FP_SUBNORMAL picks non-zero speeds smaller than about 2.2e-308, the smallest normal
        // double. Plain zeros and moving phases are passed over.
        if (!r.values.count(61) || std::fpclassify(r.values.at(61).number) != FP_SUBNORMAL) continue;
        subnormal.push_back(l);
        EXPECT_NEAR(s.timeline.values_at(r.time - t0).at(61), r.values.at(61).number,
                    fg::Import::resolution(61) + 1e-9);
    }
    // Guards the test itself: without enough such lines the checks inside the loop would hardly
    // have run, and the picture comparison below would have nothing to pick.
    ASSERT_GT(subnormal.size(), 20u) << "the capture has the stationary phase";
    // What the capture does not give of the flight is absent, not the
    // cruise's: the piston engine has no N1 or N2, and the aircraft's
    // constants stay.
    const sim::Scenario cruise_file = sim::default_scenario();
    for (uint32_t var : {624u, 643u, 625u, 644u}) {
        ASSERT_EQ(fg::class_of(var)->kind, fg::Kind::FlightState) << var;
        EXPECT_EQ(s.simvars.at(var).number, fg::class_of(var)->absent) << var;
        // The absent value must also differ from the cruise's. If the two were equal, the check
        // above could not tell whether the import had replaced it.
        EXPECT_NE(s.simvars.at(var).number, cruise_file.simvars.at(var).number) << var;
    }
    EXPECT_EQ(s.simvars.at(63).number, cruise_file.simvars.at(63).number) << "a constant of the type";

    // Builds a new cockpit for each line, so that no needle position or other state from an
    // earlier picture can make two of them look alike.
    auto pfd = [&](const std::string& line) {
        test::Cockpit cp(still_cruise());
        fg::apply(cp.host, fg::read_line(line).values);
        cp.frames(2);
        return cp.placement(module::G_PFD).picture;
    };
    const std::string& l = subnormal[subnormal.size() / 2];
    // The same line with the speed set to zero is the reference. As only this field differs, a
    // different picture could come from nothing but the airspeed.
    const auto stopped = pfd(with_field(l, "/instrumentation/airspeed-indicator/indicated-speed-kt", "0"));
    EXPECT_EQ(pfd(l), stopped) << fg::read_line(l).fields[1] << " kt";
    EXPECT_EQ(pfd(with_field(l, "/instrumentation/airspeed-indicator/indicated-speed-kt", "-0")), stopped);
    // The counter-check: a cockpit without FlightGear's values must look different, or equal
    // pictures above would prove little.
    test::Cockpit cruise(still_cruise());
    cruise.frames(2);
    EXPECT_NE(cruise.placement(module::G_PFD).picture, stopped) << "the cruise's own speed is not what shows";
}

TEST(FlightgearFlags, AddressAndPortOrPortAlone) {
    // What the text leaves out comes from here: empty text takes both parts, and "5600" takes the
    // address and replaces the port.
    const web::Endpoint fallback{"127.0.0.1", 5500};
    struct Case {
        const char* text;
        const char* address;
        int port;
    };
    // Brackets are needed around an IPv6 address to tell its colons from the one before the port,
    // and they are stripped from the result. Port 0 is accepted, and the tests below use it to let
    // the system choose.
    const Case good[] = {{"", "127.0.0.1", 5500},        {"5600", "127.0.0.1", 5600},
                         {"0.0.0.0:5601", "0.0.0.0", 5601}, {"[::1]:5502", "::1", 5502},
                         {"fg.local:0", "fg.local", 0},    {"65535", "127.0.0.1", 65535}};
    for (const Case& c : good) {
        const web::Endpoint e = web::parse_endpoint(c.text, fallback);
        EXPECT_EQ(e.address, c.address) << c.text;
        EXPECT_EQ(e.port, c.port) << c.text;
    }
    // The refused texts cover a port over 65535, a missing port, a missing address, trailing
    // letters, and brackets that are not closed or not followed by a colon.
    for (const char* bad : {"65536", "host:", ":5500", "x", "-1", "5500x", "[::1]5500", "[::1", "123456"})
        EXPECT_THROW(web::parse_endpoint(bad, fallback), std::invalid_argument) << bad;
}

// --- the recorded approach over UDP into a running server

class Replayed : public FlightgearLines {
protected:
    // Order matters: the listening socket must exist first, because its port, chosen by the
    // system, goes on the server's command line. The server in turn chooses its HTTP and UDP ports
    // and prints them, which is how the test learns them. No fixed port is used, so parallel runs
    // do not collide.
    void SetUp() override {
        FlightgearLines::SetUp();
        // FlightGear's property server, as the cockpit sees it.
        back_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = test::loopback(0);
        ASSERT_EQ(bind(back_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ASSERT_EQ(listen(back_, 4), 0);
        socklen_t len = sizeof a;
        getsockname(back_, reinterpret_cast<sockaddr*>(&a), &len);
        const std::string send_to = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));

        std::string text;
        // [\s\S]* is used because a dot does not match a line break, and the two ports may stand
        // on different lines. Group 1 is the HTTP port, group 2 the UDP port.
        const std::regex ports(R"(127\.0\.0\.1:(\d+)/[\s\S]*receiving on 127\.0\.0\.1 port (\d+))");
        std::smatch m;
        ASSERT_TRUE(server_.start({"--port", "0", "--flightgear", "127.0.0.1:0", "--flightgear-send", send_to}, ports,
                                  m, text))
            << text;
        http_ = std::stoi(m[1]);
        udp_ = std::stoi(m[2]);
    }

    void TearDown() override {
        // TearDown also runs after SetUp has failed half-way, so the server and both sockets are
        // tested before use. The exit status is part of the test: the server must stop by itself
        // with 0 and not die of a signal.
        if (server_.pid > 0) {
            const int status = server_.stop();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        if (back_ >= 0) close(back_);
        if (conn_ >= 0) close(conn_);
    }

    // A new socket for each datagram is enough, because the link identifies no sender. One call is
    // one datagram, and the link takes it as one line.
    void datagram(const std::string& bytes) const {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        const sockaddr_in a = test::loopback(udp_);
        sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
        close(fd);
    }

    int connect_http() const {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in a = test::loopback(http_);
        EXPECT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
        return fd;
    }

    // Reads until `done` says the bytes so far suffice, or 5 s pass.
    static std::string read_until(int fd, const std::function<bool(const std::string&)>& done) {
        std::string buf;
        // The predicate is asked before each wait, starting with the empty buffer, so it must cope
        // with no data. Polling in steps of 100 ms lets the deadline be noticed even when nothing
        // arrives.
        for (const auto deadline = Clock::now() + 5s; !done(buf) && Clock::now() < deadline;) {
            pollfd p{fd, POLLIN, 0};
            char tmp[65536];
            ssize_t n = 0;
            // A timeout leaves n at 0 and appends nothing. Readable with nothing to read means
            // that the peer has closed, which ends the loop.
            if (poll(&p, 1, 100) > 0 && (n = recv(fd, tmp, sizeof tmp, 0)) <= 0) break;
            buf.append(tmp, static_cast<size_t>(std::max<ssize_t>(n, 0)));
        }
        return buf;
    }

    json state() const {
        const int fd = connect_http();
        const std::string q = "GET /state HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        send(fd, q.data(), q.size(), MSG_NOSIGNAL);
        // The predicate is never satisfied, so the read ends when the server closes the
        // connection. "Connection: close" in the request asks for that. Without it the call would
        // last the full 5 s.
        const std::string reply = read_until(fd, [](const std::string&) { return false; });
        close(fd);
        // The body starts after the blank line, four characters past the start of the separator.
        return json::parse(reply.substr(reply.find("\r\n\r\n") + 4));
    }

    // Waits until the link has taken `packets` lines and dropped `dropped`.
    json wait_for(uint64_t packets, uint64_t dropped) const {
        // The server works in its own process, so a datagram shows in its counters only some time
        // later. On a timeout the last state is returned as it is, and the caller's own checks
        // then report the difference.
        json s;
        for (const auto deadline = Clock::now() + 5s; Clock::now() < deadline; std::this_thread::sleep_for(20ms)) {
            s = state();
            if (s["flightgear"]["packets"] == packets && s["flightgear"]["dropped"] == dropped) break;
        }
        return s;
    }

    // A press on a placement through the page's live connection.
    void press(const std::string& gauge, int x, int y) const {
        const int fd = connect_http();
        const std::string q = "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
        send(fd, q.data(), q.size(), MSG_NOSIGNAL);
        // The hello names the placements; its gauge is found by name.
        // Its keys come in order: "type" last.
        const std::string reply =
            read_until(fd, [](const std::string& b) { return b.find("\"type\":\"hello\"") != std::string::npos; });
        // The pattern depends on gauge, height and index standing next to each other, which holds
        // because the keys are written in alphabetical order. A new key sorting between them would
        // break the match.
        const std::regex placement("\"gauge\":\"" + gauge + "\",\"height\":\\d+,\"index\":(\\d+)");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(reply, m, placement)) << reply.substr(0, 400);
        for (const json& msg : {json{{"type", "down"}, {"p", std::stoi(m[1])}, {"x", x}, {"y", y}}, json{{"type", "up"}}}) {
            const std::string text = msg.dump();
            // A WebSocket text frame made by hand: 0x81 is a final text frame, the second byte has
            // the mask bit and the length. This short form holds at most 125 bytes, which these
            // messages stay well below. A client must mask its frames, and a mask of four zeros
            // leaves the text unchanged.
            std::string frame = {'\x81', static_cast<char>(0x80 | text.size()), 0, 0, 0, 0};  // mask 0
            send(fd, (frame + text).data(), frame.size() + text.size(), MSG_NOSIGNAL);
        }
        // Gives the server time to act on the press before the connection goes away.
        std::this_thread::sleep_for(200ms);
        close(fd);
    }

    // The commands that reached the property server, up to a set.
    std::string commands_back() {
        // The connection is accepted on first use and kept, so later calls read on from the same
        // stream. An empty string means that none came within 3 s.
        if (conn_ < 0) {
            pollfd p{back_, POLLIN, 0};
            if (poll(&p, 1, 3000) <= 0) return "";
            conn_ = accept(back_, nullptr, nullptr);
        }
        // b.back() is evaluated only once "set " has been found, so it is not called on an empty
        // buffer. Waiting for the newline avoids returning half a command.
        return read_until(conn_, [](const std::string& b) { return b.find("set ") != std::string::npos && b.back() == '\n'; });
    }

    // Descriptors start at -1 so that TearDown can tell which of them were opened.
    test::ServeProcess server_;
    int back_ = -1, conn_ = -1, http_ = 0, udp_ = 0;
};

TEST_F(Replayed, LinesFeedTheStateJunkChangesNothingAndAKnobSendsTheLineBack) {
    EXPECT_EQ(state()["flightgear"]["state"], "off");
    // The hundred lines that end just before the middle, where all the instruments of the c172p
    // have long been giving values.
    const size_t from = lines_.size() / 2 - 100;
    for (size_t i = from; i < from + 100; ++i) datagram(lines_[i] + "\n");
    json s = wait_for(100, 0);
    ASSERT_EQ(s["flightgear"]["packets"], 100);
    EXPECT_EQ(s["flightgear"]["state"], "receiving");
    const fg::Reading last = fg::read_line(lines_[from + 99]);
    // Compares the state with the last good line. It is used again after the junk and after the
    // bad field, to show that neither moved any value.
    auto expect_state = [&](const json& st, const char* when) {
        for (const auto& [var, v] : last.values) {
            const json& got = st["simvars"][std::to_string(var)];
            if (v.is_text)
                EXPECT_EQ(got, v.text) << when << ", variable " << var;
            else
                EXPECT_NEAR(got.get<double>(), v.number, 1e-6) << when << ", variable " << var;
        }
    };
    expect_state(s, "replayed");
    // The c172p's empty N1 and N2 are properties it lacks, no faults.
    EXPECT_EQ(s["flightgear"]["bad_values"], 0);
    EXPECT_TRUE(s["flightgear"]["bad_by_property"].empty()) << s["flightgear"]["bad_by_property"];

    // Junk, a truncated line, bytes that are no text, a line too long: dropped whole.
    datagram("junk\n");
    datagram(lines_[from].substr(0, lines_[from].size() / 2));
    // The length is given because the text begins with a NUL byte, which would otherwise end it at
    // once.
    datagram(std::string("\x00\xff\x10,,,", 6));
    datagram(std::string(65000, ','));
    // The packet count stays at 100: dropped lines are counted apart and do not add to it.
    s = wait_for(100, 4);
    EXPECT_EQ(s["flightgear"]["dropped"], 4);
    expect_state(s, "after junk");
    // A bad field leaves its variable and counts; the rest of the line is taken.
    const std::string bad = with_field(lines_[from + 99], "/instrumentation/altimeter/indicated-altitude-ft", "abc");
    datagram(bad + "\n");
    s = wait_for(101, 4);
    EXPECT_EQ(s["flightgear"]["bad_values"], 1);
    EXPECT_EQ(s["flightgear"]["bad_by_property"]["/instrumentation/altimeter/indicated-altitude-ft"], 1);
    expect_state(s, "after a bad field");

    // The heading knob's right side: FlightGear's heading bug one degree on,
    // and nothing else.
    datagram(lines_[from + 99] + "\n");
    wait_for(102, 4);
    press("AP", 350, 65);
    char want[96];
    // The knob goes to the next whole degree: a bug at 80.4 is cut to 80 and sent as 81.000. The
    // "data" line comes first on a new connection, and the exact comparison shows that no other
    // property was set.
    std::snprintf(want, sizeof want, "data\r\nset /autopilot/settings/heading-bug-deg %.3f\r\n",
                  std::trunc(last.values.at(107).number) + 1);
    EXPECT_EQ(commands_back(), want);

    // With no line for 1.2 s the state must fall from receiving to stale.
    std::this_thread::sleep_for(1200ms);
    EXPECT_EQ(state()["flightgear"]["state"], "stale");
}

// --- the link in this process, against a stand-in for FlightGear's
// property server: what a click sends, and what the cockpit shows

class Linked : public FlightgearLines {
protected:
    // Only prepares the sockets and options. The link itself is made by start(), so that a test
    // can first change the host or the options.
    void SetUp() override {
        FlightgearLines::SetUp();
        props_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(props_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ASSERT_EQ(listen(props_, 4), 0);
        socklen_t len = sizeof a;
        getsockname(props_, reinterpret_cast<sockaddr*>(&a), &len);
        // Port 0 lets the system choose the UDP port. start() reads the real one back from the
        // link's status.
        opts_.listen = {"127.0.0.1", 0};
        opts_.send = {"127.0.0.1", ntohs(a.sin_port)};
        udp_ = socket(AF_INET, SOCK_DGRAM, 0);
    }
    void TearDown() override {
        // The link goes first, while the sockets it talks to and the host it is attached to still
        // exist.
        link_.reset();
        for (int fd : {props_, conn_, udp_})
            if (fd >= 0) close(fd);
    }
    void start() {
        link_ = std::make_unique<web::FlightgearLink>(cp_.host, opts_);
        // The port is whatever follows the last colon, which also holds for an address that has
        // colons of its own.
        const std::string at = link_->status()["listen"];
        port_ = std::stoi(at.substr(at.rfind(':') + 1));
    }
    // FlightGear sends a line; the link takes it.
    void line(const std::string& l) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port_));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The link runs on the test's own thread, so somebody has to call receive(). The loop does
        // so until the packet count moves, at most 2 s. A line that the link drops does not move
        // it and would use up the whole time.
        const uint64_t before = link_->status()["packets"];
        sendto(udp_, l.data(), l.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
        for (const auto deadline = Clock::now() + 2s; link_->status()["packets"] == before && Clock::now() < deadline;) {
            pollfd p{link_->fd(), POLLIN, 0};
            if (poll(&p, 1, 50) > 0) link_->receive();
        }
        // One frame, so that the values are applied and drawn before the test looks at them.
        cp_.frames(1);
    }
    // Goes through the host as a real click does, then flushes, because the link hands its queued
    // commands over only when it is given a turn.
    void click(module::GaugeId g, int x, int y) {
        ASSERT_TRUE(cp_.host.click(cp_.host.first_placement(g), x, y));
        link_->flush();
    }
    // The set commands that reached the property server since the last call.
    std::vector<std::string> sets() {
        std::string got;
        // Listens for the whole 300 ms even after a command has arrived. That is what lets a test
        // claim that nothing else was sent, or nothing at all.
        for (const auto deadline = Clock::now() + 300ms; Clock::now() < deadline;) {
            // Both ends of the connection live on this thread, so the link is flushed in each
            // round to let it connect and write what it still holds.
            link_->flush();
            if (conn_ < 0) {
                pollfd p{props_, POLLIN, 0};
                if (poll(&p, 1, 10) > 0) conn_ = accept(props_, nullptr, nullptr);
                continue;
            }
            pollfd p{conn_, POLLIN, 0};
            char buf[4096];
            if (poll(&p, 1, 10) > 0) {
                const ssize_t n = recv(conn_, buf, sizeof buf, 0);
                if (n > 0) got.append(buf, static_cast<size_t>(n));
            }
        }
        std::vector<std::string> out;
        std::stringstream in(got);
        for (std::string l; std::getline(in, l);) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            // Removes the protocol's "data" line and the carriage returns, so that only the set
            // commands remain to be compared.
            if (l != "data") out.push_back(l);
        }
        return out;
    }
    // The approach's line at `i` with `node` set to `value` (and more pairs).
    std::string at(size_t i, std::vector<std::pair<std::string, std::string>> change = {}) {
        std::string l = lines_.at(i);
        // Changes are applied in order, so a later pair for the same node wins. Different values
        // of `i` give lines with different recorded times.
        for (const auto& [node, value] : change) l = with_field(l, node, value);
        return l;
    }

    // Starts from the cruise without its timeline, so that nothing but the link moves the flight
    // values between frames.
    test::Cockpit cp_{still_cruise()};
    web::FlightgearOptions opts_;
    std::unique_ptr<web::FlightgearLink> link_;
    int props_ = -1, conn_ = -1, udp_ = -1, port_ = 0;
};

// These names serve twice: as the node to change in a line and, for the heading bug, as the
// property in the expected set command.
const char* const kBug = "/autopilot/settings/heading-bug-deg";
const char* const kTargetAlt = "/autopilot/settings/target-altitude-ft";
const char* const kStandby = "/instrumentation/nav[0]/frequencies/standby-mhz";

// A start in the middle of the approach: the cockpit takes FlightGear's
// selections, and each click sets only the property it stands for.
TEST_F(Linked, MidFlightClicksSetOnlyWhatTheyStandFor) {
    start();
    const size_t i = lines_.size() / 2;
    const fg::Reading r = fg::read_line(lines_[i]);
    line(lines_[i]);
    EXPECT_EQ(cp_.host.real(107), r.values.at(107).number);
    EXPECT_EQ(cp_.host.real(109), r.values.at(109).number);
    EXPECT_EQ(cp_.host.real(116), r.values.at(116).number);
    // Taking over FlightGear's selections must not echo them back as commands. This is checked
    // before the first click, when anything sent could only be such an echo.
    EXPECT_TRUE(sets().empty()) << "nothing goes out before a click";
    char bug[64];
    // As in the server test, a bug at 80.4 would be expected as 81.000.
    std::snprintf(bug, sizeof bug, "set %s %.3f", kBug, std::trunc(r.values.at(107).number) + 1);
    struct Case {
        const char* what;
        module::GaugeId g;
        int x, y;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"ALT (the approach's glide slope to altitude hold)", module::G_AP, 440, 22,
         {"set /autopilot/locks/altitude altitude-hold"}},
        {"heading knob, right", module::G_AP, 350, 65, {bug}},
        {"HDG (the localiser to heading hold)", module::G_AP, 335, 22, {"set /autopilot/locks/heading dg-heading-hold"}},
        {"AP DISC", module::G_AP, 100, 60, {"set /autopilot/locks/heading", "set /autopilot/locks/altitude"}},
    };
    for (const Case& c : cases) {
        // The line is sent again before each click, because sets() listens for 300 ms each time
        // and four rounds would otherwise outlast the time after which the link is stale.
        line(lines_[i]);
        click(c.g, c.x, c.y);
        EXPECT_EQ(sets(), c.want) << c.what;
    }
    // The lamps show the new set at once: after AP DISC nothing is lit.
    cp_.frames(1);
    // No new line has been sent since the click, so these zeros come from the link's own view of
    // the locks and not from FlightGear's answer.
    for (uint32_t var : {103u, 105u, 106u, 108u, 112u}) EXPECT_EQ(cp_.host.real(var), 0) << var;
}

// The link chains the key hook it finds: that hook still hears every key
// while the link runs, and has the keys to itself again once it is gone.
TEST_F(Linked, AKeyHookSetBeforeTheLinkStillHearsTheKeysAndGetsThemBack) {
    int heard = 0;
    // Set before start(), since the link can only chain a hook that is already there when it is
    // made.
    cp_.host.set_key_hook([&](sim::Host&, uint32_t, uint32_t) { ++heard; });
    start();
    line(lines_[lines_.size() / 2]);
    click(module::G_AP, 350, 65);  // the heading knob
    EXPECT_GT(heard, 0);
    EXPECT_EQ(sets().size(), 1u) << "the link heard the key too";
    const int before = heard;
    // Destroying the link must put the earlier hook back. If it stayed replaced, the click below
    // would not raise the count.
    link_.reset();
    ASSERT_TRUE(cp_.host.click(cp_.host.first_placement(module::G_AP), 350, 65));
    EXPECT_GT(heard, before);
}

// FlightGear restarted: the dead session's selections stay out of the new
// one, and a selection the new one has not set is absent, not the old one.
TEST_F(Linked, AfterARestartTheNewSessionsSelectionsStand) {
    start();
    const size_t i = lines_.size() / 2;
    line(at(i, {{kBug, "200"}, {kTargetAlt, "5000"}}));
    EXPECT_EQ(cp_.host.real(107), 200);
    EXPECT_EQ(cp_.host.real(109), 5000);
    // Longer than the time after which a silent link is stale, and nothing is received meanwhile.
    std::this_thread::sleep_for(1100ms);
    EXPECT_EQ(link_->state(), web::FlightgearLink::State::Stale);
    click(module::G_AP, 350, 65);  // while FlightGear is away: nothing goes out
    EXPECT_TRUE(sets().empty());
    // The click is counted as not sent and not kept for later. The comparison at the end, which
    // expects 101 and no older bug value, shows that it is not delivered to the new session.
    EXPECT_EQ(link_->status()["not_sent"], 1);

    line(at(10, {{kBug, "100"}, {kTargetAlt, ""}}));
    EXPECT_EQ(cp_.host.real(107), 100);
    EXPECT_EQ(cp_.host.real(109), 0) << "absent, not the old session's 5000";
    click(module::G_AP, 440, 22);  // ALT
    const auto alt = sets();
    ASSERT_EQ(alt.size(), 1u);
    // Only the property is checked and not the value, since whether ALT switches on or off depends
    // on the lock recorded in this line.
    EXPECT_EQ(alt[0].rfind("set /autopilot/locks/altitude ", 0), 0u) << alt[0];
    click(module::G_AP, 350, 65);
    // The new session's bug of 100 plus one degree. A result of 201 or 202 would mean that the old
    // session's 200 had survived.
    char bug[64];
    std::snprintf(bug, sizeof bug, "set %s 101.000", kBug);
    EXPECT_EQ(sets(), std::vector<std::string>{bug});
}

// A change made in FlightGear just before a click survives it: before the
// cockpit heard of it, and just after.
TEST_F(Linked, AFlightgearChangeJustBeforeAClickSurvives) {
    start();
    const size_t i = lines_.size() / 2;
    line(at(i, {{kStandby, "110.30"}}));
    // FlightGear's standby is now 113.90; the cockpit has not heard yet.
    click(module::G_AP, 350, 65);
    // The link holds 110.30 while FlightGear already has 113.90. Exactly one command for the bug
    // shows that a click does not write the other selections back, which would undo the change.
    auto got = sets();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].rfind(std::string("set ") + kBug, 0), 0u) << got[0];
    line(at(i + 1, {{kStandby, "113.90"}}));
    // 113.90 without its leading 1, packed as four decimal digits, is 0x1390.
    EXPECT_EQ(cp_.host.integer(872), 0x1390) << "FlightGear's change shows";
    // Heard just before the click.
    line(at(i + 2, {{kStandby, "112.10"}}));
    click(module::G_AP, 350, 65);
    got = sets();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].rfind(std::string("set ") + kBug, 0), 0u) << got[0];
    // A further line with the same standby confirms that the click has not put an older frequency
    // over it: 112.10 is 0x1210.
    line(at(i + 3, {{kStandby, "112.10"}}));
    EXPECT_EQ(cp_.host.integer(872), 0x1210);
}

// Linked to the c172p, every flight-state variable shows FlightGear's value
// or its absent form, never the scenario's; the constants stay the profile's.
TEST_F(Linked, EveryFlightStateVariableIsFlightgearsOrAbsent) {
    // The scenario parsed apart from the cockpit gives the constants to compare with, untouched by
    // the link.
    const sim::Scenario scenario = sim::parse_scenario(still_cruise(), "cruise");
    start();
    const fg::Reading r = fg::read_line(lines_[lines_.size() / 2]);
    line(lines_[lines_.size() / 2]);
    cp_.frames(2);
    size_t n = 0, mapped = 0;
    const fg::VarClass* classes = fg::classes(&n);
    for (size_t k = 0; k < n; ++k) {
        const uint32_t var = classes[k].var;
        const double got = cp_.host.real(var);
        if (classes[k].kind == fg::Kind::Constant) {
            EXPECT_EQ(got, scenario.simvars.at(var).number) << var;
            continue;
        }
        // Classes that are neither Constant nor FlightState are left unchecked here.
        if (classes[k].kind != fg::Kind::FlightState) continue;
        const host::SimVarInfo* info = host::simvar_info(var);
        // A mapped variable is read in the form the catalogue gives it: text, integer or real.
        // Reading a packed frequency as a real would not compare the same digits.
        if (r.values.count(var)) {
            ++mapped;
            const fg::Value& v = r.values.at(var);
            if (v.is_text)
                EXPECT_EQ(cp_.host.text(var), v.text) << var << " " << info->meaning;
            else if (info->form == host::Form::Integer)
                EXPECT_EQ(cp_.host.integer(var), static_cast<int32_t>(v.number)) << var << " " << info->meaning;
            else
                EXPECT_EQ(got, v.number) << var << " " << info->meaning;
        } else if (info->form == host::Form::Text) {
            EXPECT_EQ(cp_.host.text(var), "") << var << " " << info->meaning;
        } else {
            // The absent value is asked for with the host at hand and is not taken as zero in
            // general, so the test follows whatever form the class defines.
            const fg::Value a = fg::absent_value(var, cp_.host);
            EXPECT_EQ(info->form == host::Form::Integer ? cp_.host.integer(var) : got, a.number)
                << var << " " << info->meaning << ": absent";
        }
    }
    // Guards against a loop that passes only because hardly any variable was mapped.
    EXPECT_GT(mapped, 50u);
    // The c172p has no second engine and no N1: nothing of the cruise's
    // engines shows, and the missing engine raises no warning.
    EXPECT_EQ(cp_.host.real(624), 0);
    cp_.frames(1);
    for (const char* alert : {"R OIL PRESS LOW", "R GEN FAIL", "L GEN FAIL", "R FUEL PRESS LOW"})
        EXPECT_FALSE(shows_text(cp_, module::G_EIC, alert)) << alert;

    // Kept for a demonstration: the scenario's values where FlightGear gives none.
    link_.reset();
    opts_.keep_scenario = true;
    start();
    line(lines_[lines_.size() / 2]);
    cp_.frames(1);
    // The first link has already put variable 624 to its absent value, so 85 is set by hand. It
    // must survive the next frame, which it would not if the link still cleared what FlightGear
    // does not give.
    cp_.set(624, 85);
    cp_.frames(1);
    EXPECT_EQ(cp_.host.real(624), 85);
}

}  // namespace

