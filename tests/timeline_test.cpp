// Scenario timelines: interpolation and holding of keyed values, looping,
// clear errors for bad keys, and playback through the frame loop in the
// fixture, in `run` and in the shipped scenarios.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "fixture.h"
#include "sim/scenario.h"
#include "sim/timeline.h"

namespace {

using nlohmann::json;

sim::Timeline parse(const std::string& text) { return sim::parse_timeline(json::parse(text), "t.json"); }

// ALTITUDE_FT (74) a real, COM1_ACTIVE (23) an integer (BCD), GLIDE_SLOPE_FLAG
// (44) a flag; IAS_KT (61) is keyed only at 5 and 15.
const char* const kTimeline = R"({"keys": [
    {"t": 0,  "simvars": {"ALTITUDE_FT": 1000, "COM1_ACTIVE": 6224, "GLIDE_SLOPE_FLAG": 0}},
    {"t": 5,  "simvars": {"IAS_KT": 200}},
    {"t": 10, "simvars": {"ALTITUDE_FT": 2000, "COM1_ACTIVE": 6226, "GLIDE_SLOPE_FLAG": 1}},
    {"t": 15, "simvars": {"IAS_KT": 100}},
    {"t": 20, "simvars": {"ALTITUDE_FT": 1500}}
]})";

TEST(Timeline, RealsInterpolateIntegersAndFlagsStepEachVariableOnItsOwnKeys) {
    const sim::Timeline tl = parse(kTimeline);
    struct Case {
        double t;
        double alt, com, flag, ias;
    };
    const Case cases[] = {
        {0, 1000, 6224, 0, 200},     // 61 holds its first key before it
        {2.5, 1250, 6224, 0, 200},
        {9.999, 1999.9, 6224, 0, 150.01},  // integer and flag keep the earlier key's value
        {10, 2000, 6226, 1, 150},    // exactly at a key: that key's value
        {12.5, 1875, 6226, 1, 125},
        {15, 1750, 6226, 1, 100},
        {20, 1500, 6226, 1, 100},
        {1000, 1500, 6226, 1, 100},  // no loop: everything holds its last key
    };
    for (const Case& c : cases) {
        const auto v = tl.values_at(c.t);
        EXPECT_NEAR(v.at(74), c.alt, 1e-6) << "t=" << c.t;
        EXPECT_EQ(v.at(23), c.com) << "t=" << c.t;
        EXPECT_EQ(v.at(44), c.flag) << "t=" << c.t;
        EXPECT_NEAR(v.at(61), c.ias, 1e-6) << "t=" << c.t;
    }
}

TEST(Timeline, LoopingStartsAgainAtTheLastKeysTime) {
    sim::Timeline tl = parse(R"({"loop": true, "keys": [
        {"t": 0, "simvars": {"ALTITUDE_FT": 0}}, {"t": 10, "simvars": {"ALTITUDE_FT": 100}}]})");
    EXPECT_EQ(tl.period, 10);
    EXPECT_NEAR(tl.values_at(2.5).at(74), 25, 1e-9);
    EXPECT_NEAR(tl.values_at(12.5).at(74), 25, 1e-9);
    EXPECT_NEAR(tl.values_at(10).at(74), 0, 1e-9);  // the wrap lands on the first key
    EXPECT_NEAR(tl.values_at(1e5 + 7.5).at(74), 75, 1e-6);
    // Time before the start (none in practice) reads as the start.
    EXPECT_NEAR(tl.values_at(-3).at(74), 0, 1e-9);
}

TEST(Timeline, BadKeysNameTheFieldAndTheValue) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {R"([1])", "t.json: timeline: expected an object"},
        {R"({"keys": []})", "t.json: timeline.keys: expected a non-empty list"},
        {R"({"loop": true})", "t.json: timeline.keys: missing"},
        {R"({"keys": [{"t": 0}], "speed": 2})", "t.json: timeline.speed: unknown field"},
        {R"({"loop": "yes", "keys": [{"t": 0}]})", "t.json: timeline.loop: expected true or false, got \"yes\""},
        {R"({"keys": [{"simvars": {}}]})", "t.json: timeline.keys[0].t: missing"},
        {R"({"keys": [{"t": "0"}]})", "t.json: timeline.keys[0].t: expected seconds, got \"0\""},
        {R"({"keys": [{"t": -1}]})", "t.json: timeline.keys[0].t: expected seconds from 0 to"},
        {R"({"keys": [{"t": 0}, {"t": 20}, {"t": 10}]})",
         "t.json: timeline.keys[2].t: expected key times in increasing order, got 10 after 20"},
        {R"({"keys": [{"t": 0}, {"t": 0}]})", "timeline.keys[1].t: expected key times in increasing order"},
        {R"({"keys": [{"t": 0, "when": 1}]})", "t.json: timeline.keys[0].when: unknown field"},
        {R"({"keys": [{"t": 0, "simvars": [1]}]})", "timeline.keys[0].simvars: expected an object"},
        {R"({"keys": [{"t": 0, "simvars": {"x1": 1}}]})",
         "timeline.keys[0].simvars.\"x1\": unknown sim variable \"x1\""},
        {R"({"keys": [{"t": 0, "simvars": {"2": 1}}]})", "timeline.keys[0].simvars.\"2\": unknown sim variable id 2"},
        {R"({"keys": [{"t": 0, "simvars": {"74": 1, "ALTITUDE_FT": 2}}]})",
         "simvars.\"ALTITUDE_FT\": sim variable 74 is already keyed here as \"74\""},
        {R"({"keys": [{"t": 0, "simvars": {"NAV1_IDENT": 1}}]})",
         "sim variable NAV1_IDENT (NAV 1 station identifier) is text and cannot be keyed"},
        {R"({"keys": [{"t": 0, "simvars": {"SIM_CLOCK_S": 1}}]})", "simvars.\"SIM_CLOCK_S\": the simulation clock"},
        {R"({"keys": [{"t": 0, "simvars": {"ALTITUDE_FT": "high"}}]})",
         "sim variable ALTITUDE_FT (indicated altitude) takes a number, got \"high\""},
        {R"({"keys": [{"t": 0, "simvars": {"COM1_ACTIVE": 6224.5}}]})",
         "sim variable COM1_ACTIVE takes a 32-bit integer, got 6224.5"},
        {R"({"loop": true, "keys": [{"t": 0}]})",
         "t.json: timeline.loop: a looping timeline needs a last key after t = 0"},
    };
    for (const Case& c : cases) {
        try {
            parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const sim::ScenarioError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.text << "\n  gave: " << e.what() << "\n  want: " << c.message;
        }
    }
}

TEST(Timeline, ScenarioErrorsComeFromTheScenarioFile) {
    try {
        sim::parse_scenario(R"({"timeline": {"keys": [{"t": 0, "simvars": {"9999": 1}}]}})", "approach.json");
        FAIL();
    } catch (const sim::ScenarioError& e) {
        EXPECT_STREQ(e.what(), "approach.json: timeline.keys[0].simvars.\"9999\": unknown sim variable id 9999");
    }
}

// Played by the frame loop: values follow the run time, held clicks run
// frames that advance it too, and integers keep their bit pattern.
TEST(Timeline, PlaysWithTheFramesOfTheHost) {
    test::Cockpit c(R"({"time": 500, "simvars": {"ALTITUDE_FT": 7},
        "timeline": {"keys": [{"t": 0, "simvars": {"ALTITUDE_FT": 1000, "COM1_ACTIVE": 4294967295}},
                              {"t": 1, "simvars": {"ALTITUDE_FT": 1018}}]}})");
    // The start is the first key's, before any frame.
    EXPECT_EQ(c.host.real(74), 1000);
    EXPECT_EQ(c.host.integer(23), -1);
    c.frames(9, 1.0 / 18);
    EXPECT_NEAR(c.host.real(74), 1009, 1e-9);
    // A held click on the AP heading knob runs frames for its hold.
    ASSERT_TRUE(c.host.click(c.host.first_placement(module::G_AP), 350, 60, 0.5, 1.0 / 18));
    EXPECT_NEAR(c.host.real(74), 1018, 1e-6);
    // The clock runs on its own from the scenario's time.
    EXPECT_NEAR(c.host.clock(), 500 + 18.0 / 18, 1e-6);
}

TEST(Timeline, RunScriptsHonourIt) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("cockpit_timeline_" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "s.json") << R"({"simvars": {"DISPLAY_POWER": 1},
        "timeline": {"loop": true, "keys": [{"t": 0, "simvars": {"HEADING_DEG": 10}},
                                            {"t": 2, "simvars": {"HEADING_DEG": 30}}]},
        "steps": [{"frames": 54, "dt": 0.05}]})";
    const std::string cmd = std::string(COCKPIT_BINARY) + " run " + (dir / "s.json").string() + " --out " +
                            (dir / "out").string() + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(dir / "out" / "state.json");
    const json state = json::parse(in);
    // 54 x 0.05 = 2.7 s: 0.7 s into the second pass.
    EXPECT_NEAR(state["simvars"]["81"].get<double>(), 17, 1e-6);
    fs::remove_all(dir);
}

// The shipped scenarios: the cruise starts exactly where its simvars say and
// holds there for its first seconds (so short renders are unchanged), and
// the approach parses and moves.
TEST(Timeline, ShippedScenariosStartFromTheirOwnValues) {
    const sim::Scenario cruise = sim::default_scenario();
    ASSERT_FALSE(cruise.timeline.empty());
    EXPECT_TRUE(cruise.timeline.loop);
    for (const auto& [id, v] : cruise.timeline.values_at(0)) {
        ASSERT_TRUE(cruise.simvars.count(id)) << id;
        EXPECT_EQ(cruise.simvars.at(id).number, v) << "sim variable " << id;
        EXPECT_EQ(cruise.timeline.values_at(2.0).at(id), v) << "sim variable " << id;
    }
    // Gentle: within a few units of the start over the whole loop.
    const double limits[][2] = {{81, 5}, {74, 100}, {61, 3}, {624, 1}, {643, 1}};
    for (double t = 0; t < cruise.timeline.period; t += 0.5)
        for (const auto& l : limits) {
            const auto id = static_cast<uint32_t>(l[0]);
            EXPECT_LE(std::fabs(cruise.timeline.values_at(t).at(id) - cruise.simvars.at(id).number), l[1])
                << "sim variable " << id << " at t=" << t;
        }

    const sim::Scenario approach = sim::load_scenario(COCKPIT_SOURCE_DIR "/scenarios/approach.json");
    ASSERT_FALSE(approach.timeline.empty());
    EXPECT_GT(approach.timeline.values_at(0).at(74), approach.timeline.values_at(approach.timeline.period - 0.001).at(74) + 1000);
}

}  // namespace
