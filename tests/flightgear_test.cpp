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
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <cmath>
#include <fstream>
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
#include "tests/serve_process.h"

namespace {

namespace fg = sim::flightgear;
using nlohmann::json;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string kCapture = std::string(COCKPIT_SOURCE_DIR) + "/tests/flightgear/phnl-08l-approach.csv.gz";

std::vector<std::string> capture_lines() {
    std::vector<std::string> lines;
    gzFile f = gzopen(kCapture.c_str(), "rb");
    if (!f) return lines;
    std::string text;
    char buf[65536];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    gzclose(f);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> nodes_of(const std::string& xml) {
    std::vector<std::string> out;
    const std::regex node("<node>([^<]*)</node>");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), node); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1]);
    return out;
}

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
    if (!line.empty() && line.back() == ',') f.push_back("");
    f.at(column(node)) = value;
    std::string out;
    for (size_t i = 0; i < f.size(); ++i) out += (i ? "," : "") + f[i];
    return out;
}

TEST(FlightgearTable, MatchesTheProtocolFilesAndTheCatalogue) {
    const auto out = nodes_of(read_file(std::string(COCKPIT_SOURCE_DIR) + "/flightgear/Protocol/cockpit.xml"));
    EXPECT_EQ(out, fg::columns());
    const auto in = nodes_of(read_file(std::string(COCKPIT_SOURCE_DIR) + "/flightgear/Protocol/cockpit-in.xml"));
    EXPECT_EQ(in, fg::sent_columns());
    for (const auto& s : fg::sent_columns()) EXPECT_LT(column(s), fg::columns().size()) << s << " is never read";

    size_t n = 0;
    const fg::Row* rows = fg::table(&n);
    for (size_t i = 0; i < n; ++i) {
        const host::SimVarInfo* info = host::simvar_info(rows[i].var);
        ASSERT_NE(info, nullptr) << rows[i].node << " -> " << rows[i].var;
        const bool packed = rows[i].conv == fg::Conv::Bcd || rows[i].conv == fg::Conv::Squawk ||
                            rows[i].conv == fg::Conv::AdfLow || rows[i].conv == fg::Conv::AdfHigh;
        EXPECT_EQ(info->form == host::Form::Integer, packed) << rows[i].node;
        EXPECT_EQ(info->form == host::Form::Text, rows[i].conv == fg::Conv::Text) << rows[i].node;
    }
}

class FlightgearLines : public testing::Test {
protected:
    void SetUp() override {
        lines_ = capture_lines();
        ASSERT_GT(lines_.size(), 1000u) << kCapture;
        base_ = lines_[lines_.size() / 2];
    }
    std::vector<std::string> lines_;
    std::string base_;
};

TEST_F(FlightgearLines, EveryRecordedLineReadsWhole) {
    // Empty are only what the c172p does not have: N1, N2, and the vertical
    // speed setting before the autopilot ever held one.
    std::set<std::string> missing;
    for (const auto& l : lines_) {
        const fg::Reading r = fg::read_line(l);
        ASSERT_TRUE(r.parsed) << r.error << "\n" << l;
        for (const auto& p : r.problems) ADD_FAILURE() << fg::columns()[p.column] << ": " << p.what;
        for (size_t c : r.absent) missing.insert(fg::columns()[c]);
    }
    const std::set<std::string> want = {"/engines/engine[0]/n1", "/engines/engine[0]/n2", "/engines/engine[1]/n1",
                                        "/engines/engine[1]/n2", "/autopilot/settings/vertical-speed-fpm"};
    EXPECT_EQ(missing, want);
}

TEST_F(FlightgearLines, FieldsConvertToTheCataloguesForms) {
    struct Case {
        const char* node;
        const char* field;
        std::vector<std::pair<uint32_t, double>> want;
    };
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
        {"/instrumentation/nav[0]/to-flag", "false", {{853, -1}}},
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
            ASSERT_TRUE(r.values.count(var)) << c.node << " " << c.field << " -> " << var;
            EXPECT_NEAR(r.values.at(var).number, v, 1e-4) << c.node << " " << c.field << " -> " << var;
        }
    }

    // The autopilot's locks and the marker beacons share variables.
    struct Locks {
        const char *heading, *altitude, *speed;
        int ap, hdg, nav, alt, appr, spd;
    };
    const Locks locks[] = {
        {"", "", "", 0, 0, 0, 0, 0, 0},
        {"dg-heading-hold", "", "", 1, 1, 0, 0, 0, 0},
        {"nav1-hold", "gs1-hold", "speed-with-throttle", 1, 0, 1, 0, 1, 1},
        {"wing-leveler", "altitude-hold", "", 1, 0, 0, 1, 0, 0},
        {"", "vertical-speed-hold", "", 1, 0, 0, 0, 0, 0},
    };
    for (const Locks& l : locks) {
        std::string line = with_field(base_, "/autopilot/locks/heading", l.heading);
        line = with_field(line, "/autopilot/locks/altitude", l.altitude);
        line = with_field(line, "/autopilot/locks/speed", l.speed);
        const fg::Reading r = fg::read_line(line);
        const std::pair<uint32_t, int> want[] = {{103, l.ap}, {106, l.hdg}, {105, l.nav},
                                                 {108, l.alt}, {112, l.appr}, {115, l.spd}};
        for (const auto& [var, v] : want)
            EXPECT_EQ(r.values.at(var).number, v) << l.heading << "/" << l.altitude << " -> " << var;
    }
    std::string markers = with_field(base_, "/instrumentation/marker-beacon/outer", "false");
    markers = with_field(markers, "/instrumentation/marker-beacon/middle", "true");
    markers = with_field(markers, "/instrumentation/marker-beacon/inner", "false");
    EXPECT_EQ(fg::read_line(markers).values.at(354).number, 2);
    EXPECT_EQ(fg::read_line(with_field(base_, "/instrumentation/nav[0]/nav-id", "IHNL")).values.at(47).text, "IHNL");
}

TEST_F(FlightgearLines, UnusableFieldsAreLeftOutAndBrokenLinesDropped) {
    struct Case {
        const char* node;
        const char* field;
        uint32_t var;
        const char* what;
    };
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
        ASSERT_TRUE(r.parsed) << c.node << " " << c.field;
        EXPECT_FALSE(r.values.count(c.var)) << c.node << " " << c.field;
        const fg::Reading before = fg::read_line(base_);
        ASSERT_EQ(r.problems.size(), before.problems.size() + 1) << c.node << " " << c.field;
        const auto p = std::find_if(r.problems.begin(), r.problems.end(),
                                    [&](const fg::Problem& q) { return q.column == column(c.node); });
        ASSERT_NE(p, r.problems.end()) << c.node;
        EXPECT_NE(p->what.find(c.what), std::string::npos) << p->what;
        EXPECT_EQ(r.values.size() + 1, before.values.size()) << c.node;
    }
    // An empty field is a property FlightGear does not have: absent, no fault.
    const fg::Reading empty = fg::read_line(with_field(base_, "/orientation/pitch-deg", ""));
    EXPECT_FALSE(empty.values.count(78));
    EXPECT_EQ(empty.problems.size(), 0u);
    EXPECT_NE(std::find(empty.absent.begin(), empty.absent.end(), column("/orientation/pitch-deg")), empty.absent.end());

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
        EXPECT_TRUE(r.values.empty());
    }
}

// Any text op of any canvas of a gauge.
bool shows_text(test::Cockpit& cp, module::GaugeId g, const std::string& text) {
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
        test::Cockpit cp(still_cruise());
        fg::apply(cp.host, r.values);
        cp.frames(2);
        ASSERT_EQ(cp.host.real(103), 1) << "the recorded autopilot is engaged";
        ASSERT_EQ(cp.host.real(112), 1) << "on the glide slope";
        char text[16];
        std::snprintf(text, sizeof text, "%03.0f", r.values.at(84).number);
        EXPECT_TRUE(shows_text(cp, module::G_PFD, text)) << "heading readout " << text;
        std::snprintf(text, sizeof text, "%03.0f", r.values.at(81).number);
        EXPECT_TRUE(shows_text(cp, module::G_MFD, text)) << "heading " << text;
        // The altitude tape labels the hundreds around the altitude.
        std::snprintf(text, sizeof text, "%03d", static_cast<int>(r.values.at(74).number / 100) * 100 % 1000);
        EXPECT_TRUE(shows_text(cp, module::G_PFD, text)) << "altitude label " << text;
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
    for (const auto& [var, v] : r.values) s["simvars"][std::to_string(var)] = v.is_text ? json(v.text) : json(v.number);
    test::Cockpit direct(s.dump());
    direct.frames(2);
    for (const auto& [g, picture] : replayed)
        EXPECT_EQ(picture, direct.placement(g).picture) << module::kGaugeInfo[g].name;
}

// The line back after a click: the named fields as the stand-in changed
// them, every other field as FlightGear last sent it.
TEST_F(FlightgearLines, PanelChangesGoBackAsOneLine) {
    std::string released = with_field(base_, "/autopilot/locks/heading", "");
    released = with_field(released, "/autopilot/locks/altitude", "");
    released = with_field(released, "/autopilot/locks/speed", "");
    const fg::Reading flying = fg::read_line(base_);  // localizer, glide slope, speed
    const double bug = flying.values.at(107).number;
    char heading[16];
    std::snprintf(heading, sizeof heading, "%.3f", std::trunc(bug) + 1);
    const std::string nav_active = flying.fields[column("/instrumentation/nav[0]/frequencies/selected-mhz")];
    const std::string nav_standby = flying.fields[column("/instrumentation/nav[0]/frequencies/standby-mhz")];
    struct Case {
        const char* what;
        const std::string* line;
        module::GaugeId gauge;
        int x, y;
        std::map<std::string, std::string> want;
    };
    const Case cases[] = {
        {"heading knob, right", &base_, module::G_AP, 350, 65, {{"/autopilot/settings/heading-bug-deg", heading}}},
        {"AP DISC", &base_, module::G_AP, 100, 60, {{"/autopilot/locks/heading", ""}, {"/autopilot/locks/altitude", ""}}},
        {"APPR off: the localizer stays", &base_, module::G_AP, 285, 22,
         {{"/autopilot/locks/heading", "nav1-hold"}, {"/autopilot/locks/altitude", "vertical-speed-hold"}}},
        {"SPEED off", &base_, module::G_AP, 235, 22, {{"/autopilot/locks/speed", ""}}},
        {"HDG alone", &released, module::G_AP, 335, 22, {{"/autopilot/locks/heading", "dg-heading-hold"}}},
        {"ALT alone", &released, module::G_AP, 440, 22, {{"/autopilot/locks/altitude", "altitude-hold"}}},
        {"AP ENG with no mode", &released, module::G_AP, 115, 22,
         {{"/autopilot/locks/heading", "wing-leveler"}, {"/autopilot/locks/altitude", "vertical-speed-hold"}}},
        {"NAV 1 transfer", &base_, module::G_RADIO, 170, 45,
         {{"/instrumentation/nav[0]/frequencies/selected-mhz", nav_standby.substr(0, nav_standby.find('.') + 2) + "00"},
          {"/instrumentation/nav[0]/frequencies/standby-mhz", nav_active.substr(0, nav_active.find('.') + 2) + "00"}}},
    };
    for (const Case& c : cases) {
        const fg::Reading r = fg::read_line(*c.line);
        test::Cockpit cp(still_cruise());
        fg::apply(cp.host, r.values);
        cp.frames(1);
        cp.host.clear_events();
        ASSERT_TRUE(cp.host.click(cp.host.first_placement(c.gauge), c.x, c.y)) << c.what;
        std::set<uint32_t> changed;
        for (const sim::Event& e : cp.host.events())
            for (uint32_t v : fg::sent_vars_of_key(e.key)) changed.insert(v);
        ASSERT_FALSE(changed.empty()) << c.what;
        const std::string line = fg::send_line(cp.host, changed, r.fields);
        ASSERT_EQ(line.back(), '\n');
        std::vector<std::string> got;
        std::stringstream in(line.substr(0, line.size() - 1));
        for (std::string f; std::getline(in, f, ',');) got.push_back(f);
        if (line[line.size() - 2] == ',') got.push_back("");
        ASSERT_EQ(got.size(), fg::sent_columns().size()) << c.what << ": " << line;
        for (size_t i = 0; i < got.size(); ++i) {
            const std::string& node = fg::sent_columns()[i];
            const auto w = c.want.find(node);
            // A number FlightGear left empty goes as the cockpit's own (never as an empty field).
            if (w == c.want.end() && r.fields[column(node)].empty() && node.find("/locks/") == std::string::npos)
                EXPECT_FALSE(got[i].empty()) << c.what << ": " << node;
            else
                EXPECT_EQ(got[i], w != c.want.end() ? w->second : r.fields[column(node)]) << c.what << ": " << node;
        }
    }
}

TEST_F(FlightgearLines, ACaptureBecomesATimelineOfItsValues) {
    std::string text;
    for (const auto& l : lines_) text += l + "\n";
    const sim::Scenario s = sim::parse_scenario(fg::import_capture(text, "approach.csv"), "imported");
    ASSERT_FALSE(s.timeline.empty());
    EXPECT_FALSE(s.timeline.loop);
    double t0 = fg::read_line(lines_[0]).time;
    for (size_t k : {size_t{0}, lines_.size() / 3, lines_.size() / 2, lines_.size() - 1}) {
        const fg::Reading r = fg::read_line(lines_[k]);
        const auto at = s.timeline.values_at(r.time - t0);
        for (const auto& [var, v] : r.values) {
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
            EXPECT_EQ(std::string(e.what()).substr(0, b.message.size()), b.message) << e.what();
        }
    }
    const std::string dir = testing::TempDir();
    std::ofstream(dir + "/bad.csv") << bad[0].text;
    const std::string cmd = std::string(COCKPIT_BINARY) + " import-flightgear " + dir + "/bad.csv --out " + dir +
                            "/bad.json 2>" + dir + "/bad.err";
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(read_file(dir + "/bad.err").find("line 2: expected"), std::string::npos);
}

// The aircraft stopped after the approach: FlightGear's airspeed decays
// through subnormals to zero. The tape shows that speed, not the scenario's,
// and the capture with the stop in it imports.
TEST_F(FlightgearLines, AParkedAircraftShowsItsOwnSpeedAndImports) {
    const char* const decay[] = {"0.8", "0.0001", "2.159245307e-308", "4.940656458e-324", "0", "-0"};
    std::string text;
    for (const auto& l : lines_) text += l + "\n";
    double t = fg::read_line(lines_.back()).time;
    std::vector<std::string> parked;
    for (int i = 0; i < 60; ++i) {
        std::string l = with_field(lines_.back(), "/instrumentation/airspeed-indicator/indicated-speed-kt", decay[i % 6]);
        l = with_field(l, "/velocities/groundspeed-kt", "0");
        l = with_field(l, "/gear/gear[0]/wow", "true");
        char time[32];
        std::snprintf(time, sizeof time, "%.3f", t += 0.1);
        parked.push_back(with_field(l, fg::kTimeNode, time));
        text += parked.back() + "\n";
    }
    const sim::Scenario s = sim::parse_scenario(fg::import_capture(text, "parked.csv"), "imported");
    const double t0 = fg::read_line(lines_[0]).time;
    for (const auto& l : parked) {
        const fg::Reading r = fg::read_line(l);
        ASSERT_TRUE(r.problems.empty()) << r.problems.front().what;
        EXPECT_NEAR(s.timeline.values_at(r.time - t0).at(61), r.values.at(61).number,
                    fg::Import::resolution(61) + 1e-9);
    }

    auto pfd = [&](const std::string& line) {
        test::Cockpit cp(still_cruise());
        fg::apply(cp.host, fg::read_line(line).values);
        cp.frames(2);
        return cp.placement(module::G_PFD).picture;
    };
    const auto stopped = pfd(with_field(parked[0], "/instrumentation/airspeed-indicator/indicated-speed-kt", "0"));
    EXPECT_EQ(pfd(parked[2]), stopped) << "2.159245307e-308 kt";
    EXPECT_EQ(pfd(parked[3]), stopped) << "4.940656458e-324 kt";
    EXPECT_EQ(pfd(parked[5]), stopped) << "-0 kt";
    test::Cockpit cruise(still_cruise());
    cruise.frames(2);
    EXPECT_NE(cruise.placement(module::G_PFD).picture, stopped) << "the cruise's own speed is not what shows";
}

TEST(FlightgearFlags, AddressAndPortOrPortAlone) {
    const web::Endpoint fallback{"127.0.0.1", 5500};
    struct Case {
        const char* text;
        const char* address;
        int port;
    };
    const Case good[] = {{"", "127.0.0.1", 5500},        {"5600", "127.0.0.1", 5600},
                         {"0.0.0.0:5601", "0.0.0.0", 5601}, {"[::1]:5502", "::1", 5502},
                         {"fg.local:0", "fg.local", 0},    {"65535", "127.0.0.1", 65535}};
    for (const Case& c : good) {
        const web::Endpoint e = web::parse_endpoint(c.text, fallback);
        EXPECT_EQ(e.address, c.address) << c.text;
        EXPECT_EQ(e.port, c.port) << c.text;
    }
    for (const char* bad : {"65536", "host:", ":5500", "x", "-1", "5500x", "[::1]5500", "[::1", "123456"})
        EXPECT_THROW(web::parse_endpoint(bad, fallback), std::invalid_argument) << bad;
}

// --- the recorded approach over UDP into a running server

class Replayed : public FlightgearLines {
protected:
    static sockaddr_in loopback(int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }

    void SetUp() override {
        FlightgearLines::SetUp();
        back_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a = loopback(0);
        ASSERT_EQ(bind(back_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        socklen_t len = sizeof a;
        getsockname(back_, reinterpret_cast<sockaddr*>(&a), &len);
        const std::string send_to = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));

        std::string text;
        const std::regex ports(R"(127\.0\.0\.1:(\d+)/[\s\S]*receiving on 127\.0\.0\.1 port (\d+))");
        std::smatch m;
        ASSERT_TRUE(server_.start({"--port", "0", "--flightgear", "127.0.0.1:0", "--flightgear-send", send_to}, ports,
                                  m, text))
            << text;
        http_ = std::stoi(m[1]);
        udp_ = std::stoi(m[2]);
    }

    void TearDown() override {
        if (server_.pid > 0) {
            const int status = server_.stop();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        if (back_ >= 0) close(back_);
    }

    void datagram(const std::string& bytes) const {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        const sockaddr_in a = loopback(udp_);
        sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
        close(fd);
    }

    int connect_http() const {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in a = loopback(http_);
        EXPECT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
        return fd;
    }

    // Reads until `done` says the bytes so far suffice, or 5 s pass.
    static std::string read_until(int fd, const std::function<bool(const std::string&)>& done) {
        std::string buf;
        for (const auto deadline = Clock::now() + 5s; !done(buf) && Clock::now() < deadline;) {
            pollfd p{fd, POLLIN, 0};
            char tmp[65536];
            ssize_t n = 0;
            if (poll(&p, 1, 100) > 0 && (n = recv(fd, tmp, sizeof tmp, 0)) <= 0) break;
            buf.append(tmp, static_cast<size_t>(std::max<ssize_t>(n, 0)));
        }
        return buf;
    }

    json state() const {
        const int fd = connect_http();
        const std::string q = "GET /state HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        send(fd, q.data(), q.size(), MSG_NOSIGNAL);
        const std::string reply = read_until(fd, [](const std::string&) { return false; });
        close(fd);
        return json::parse(reply.substr(reply.find("\r\n\r\n") + 4));
    }

    // Waits until the link has taken `packets` lines and dropped `dropped`.
    json wait_for(uint64_t packets, uint64_t dropped) const {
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
        const std::regex placement("\"gauge\":\"" + gauge + "\",\"height\":\\d+,\"index\":(\\d+)");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(reply, m, placement)) << reply.substr(0, 400);
        for (const json& msg : {json{{"type", "down"}, {"p", std::stoi(m[1])}, {"x", x}, {"y", y}}, json{{"type", "up"}}}) {
            const std::string text = msg.dump();
            std::string frame = {'\x81', static_cast<char>(0x80 | text.size()), 0, 0, 0, 0};  // mask 0
            send(fd, (frame + text).data(), frame.size() + text.size(), MSG_NOSIGNAL);
        }
        std::this_thread::sleep_for(200ms);
        close(fd);
    }

    std::string line_back() const {
        pollfd p{back_, POLLIN, 0};
        if (poll(&p, 1, 3000) <= 0) return "";
        char buf[4096];
        const ssize_t n = recv(back_, buf, sizeof buf, 0);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
    }

    test::ServeProcess server_;
    int back_ = -1, http_ = 0, udp_ = 0;
};

TEST_F(Replayed, LinesFeedTheStateJunkChangesNothingAndAKnobSendsTheLineBack) {
    EXPECT_EQ(state()["flightgear"]["state"], "off");
    const size_t from = lines_.size() / 2 - 100;
    for (size_t i = from; i < from + 100; ++i) datagram(lines_[i] + "\n");
    json s = wait_for(100, 0);
    ASSERT_EQ(s["flightgear"]["packets"], 100);
    EXPECT_EQ(s["flightgear"]["state"], "receiving");
    const fg::Reading last = fg::read_line(lines_[from + 99]);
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
    datagram(std::string("\x00\xff\x10,,,", 6));
    datagram(std::string(65000, ','));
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

    // The heading knob's right side: FlightGear's heading bug one degree on.
    press("AP", 350, 65);
    const std::string back = line_back();
    ASSERT_FALSE(back.empty()) << "no line back";
    char want[16];
    std::snprintf(want, sizeof want, "%.3f,", std::trunc(last.values.at(107).number) + 1);
    EXPECT_EQ(back.substr(0, std::strlen(want)), want) << back;
    test::Cockpit any;
    const std::string verbatim = fg::send_line(any.host, {}, last.fields);
    EXPECT_EQ(back.substr(back.find(',')), verbatim.substr(verbatim.find(','))) << "the others as FlightGear sent them";

    std::this_thread::sleep_for(1200ms);
    EXPECT_EQ(state()["flightgear"]["state"], "stale");
}

}  // namespace
