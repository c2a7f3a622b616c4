// Lean composition (covered layers skipped, static layers kept, unchanged
// placements left alone, pictures composed only when asked for) must give
// the very bytes of composing every layer from scratch after every draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>
#include <string>
#include <vector>

#include "draw/raster.h"
#include "host/num.h"
#include "module/gauges.h"
#include "sim/output.h"
#include "sim/scenario.h"
#include "tests/scenarios.h"

namespace {

using scenarios::all_scenarios;
using scenarios::panel_and_popups;
using scenarios::steps_of;

// After every step, each placement's lean picture, composed only then, is
// the one composed from scratch out of the same layers.
TEST(Composition, LeanGivesTheBytesOfComposingFromScratch) {
    for (const auto& [name, scenario] : all_scenarios())
        for (double scale : {1.0, 2.0}) {
            sim::Scenario s = scenario;
            if (s.placements.empty()) s.placements = panel_and_popups();
            sim::Host host;
            host.set_compose_on_demand(true);
            sim::start(host, s, scale);
            int step_no = 0;
            bool drew = false;  // a host before this one must not keep the displays from drawing
            for (const sim::Step& step : steps_of(s)) {
                sim::run_step(host, step, 1.0 / 18);
                ++step_no;
                for (size_t i = 0; i < host.placements().size(); ++i) {
                    const sim::Placement& p = host.placements()[i];
                    drew = drew || p.drawn;
                    std::vector<uint8_t> full(p.picture.size());
                    sim::compose_from_scratch({full.data(), p.width, p.height, p.fx, p.fy}, p.layers.shown,
                                              p.canvases);
                    EXPECT_TRUE(full == host.picture(static_cast<int>(i)))
                        << name << " at " << scale << "x, step " << step_no << ", placement " << i;
                }
            }
            EXPECT_TRUE(drew) << name << " at " << scale << "x";
        }
}

namespace fs = std::filesystem;

std::map<std::string, std::string> files_in(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& f : fs::directory_iterator(dir)) {
        std::ifstream in(f.path(), std::ios::binary);
        out[f.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}

// The command's outputs (pictures, panel, drawing operations, events and
// state) with every saving switched off are the same files.
TEST(Composition, EveryScenarioRendersTheSameFilesWithTheSavingsOff) {
    const fs::path dir = fs::temp_directory_path() / ("cockpit_compose_" + std::to_string(getpid()));
    for (const auto& [name, s] : all_scenarios())
        for (const char* scale : {"1", "2"}) {
            std::map<std::string, std::string> outputs[2];
            for (int plain = 0; plain < 2; ++plain) {
                const fs::path out = dir / (name + scale + std::to_string(plain));
                const std::string cmd = std::string(plain ? "COCKPIT_PLAIN=1 " : "") + COCKPIT_BINARY +
                                        (s.steps.empty() ? " render --frames 3 " : " run ") + COCKPIT_SOURCE_DIR +
                                        "/scenarios/" + name + " --out " + out.string() + " --scale " + scale +
                                        " --ops > /dev/null 2>&1";
                ASSERT_EQ(0, std::system(cmd.c_str())) << cmd;
                outputs[plain] = files_in(out);
            }
            EXPECT_GT(outputs[0].size(), 8u) << name;
            EXPECT_TRUE(outputs[0] == outputs[1]) << name << " at " << scale << "x";
        }
    fs::remove_all(dir);
}

// A placement whose inputs did not change is not composed again, and one
// that is never asked for is never composed.
TEST(Composition, UnchangedAndUnwantedPlacementsAreLeftAlone) {
    sim::Scenario s = sim::default_scenario();
    s.placements = panel_and_popups();
    sim::Host host;
    host.set_compose_on_demand(true);
    sim::start(host, s, 1.0);
    const int pfd = host.first_placement(module::G_PFD), popup = pfd + 1;
    const int ap = host.first_placement(module::G_AP);
    host.frame(1.0 / 18);
    host.picture(pfd);
    host.picture(ap);
    host.picture(popup);
    const uint64_t pfd_v = host.picture_version(pfd), ap_v = host.picture_version(ap),
                   popup_v = host.picture_version(popup);
    for (int i = 0; i < 3; ++i) host.frame(1.0 / 18);
    EXPECT_EQ(popup_v, host.picture_version(popup));  // hidden pop-up: not drawn, not composed
    host.picture(ap);
    EXPECT_EQ(ap_v, host.picture_version(ap));  // no light changed
    EXPECT_EQ(pfd_v, host.picture_version(pfd));  // drawn, but nobody asked
    host.picture(pfd);
    EXPECT_EQ(pfd_v + 1, host.picture_version(pfd));
}

}  // namespace

namespace {

// A placement resized between frames draws as one made at that size.
TEST(Composition, AResizedPlacementDrawsAsOneMadeAtItsSize) {
    const sim::Scenario s = sim::default_scenario();
    auto run = [&](double scale, bool resize) {
        sim::Host host;
        host.set_compose_on_demand(true);
        sim::start(host, s, scale);
        const int pfd = host.first_placement(module::G_PFD);
        host.frame(1.0 / 18);
        host.picture(pfd);
        if (resize) host.resize(pfd, 548, 648);
        host.frame(1.0 / 18);
        EXPECT_EQ(host.placements()[pfd].width, 548);
        return host.picture(pfd);
    };
    const std::vector<uint8_t> made = run(2.0, false);
    EXPECT_TRUE(run(1.0, true) == made);
}

}  // namespace

namespace {

// Displays draw straight into their pictures, the cover's corner painted
// over lent pixels; while the cover hides a display (power off) its canvas
// goes back to its own raster, and in again after. At this scale the PFD's
// lower canvas covers the upper one's last row: the upper one lends it and
// the lower one is copied. Whether the canvases are read before or after
// the picture is composed, each frame's picture is the one composed from
// scratch.
TEST(Composition, CanvasesDrawnIntoThePictureGiveTheBytesOfComposingFromScratch) {
    sim::Host host;
    host.set_compose_on_demand(true);
    sim::start(host, sim::default_scenario(), 1.6);
    const int pfd = host.first_placement(module::G_PFD);
    struct Frame {
        int power;
        bool canvases_first;
        bool placed;  // the PFD's upper canvas, once composed
    };
    const Frame frames[] = {{1, false, true}, {1, true, true},  {0, false, false}, {0, true, false},
                            {1, true, true},  {1, false, true}, {1, false, true},  {0, true, false},
                            {1, false, true}};
    int n = 0;
    for (const Frame& f : frames) {
        host.set_int(773, f.power);
        host.frame(1.0 / 18);
        ++n;
        for (size_t i = 0; i < host.placements().size(); ++i) {
            const sim::Placement& p = host.placements()[i];
            std::vector<uint8_t> lean, full(p.picture.size());
            if (!f.canvases_first) lean = host.picture(static_cast<int>(i));
            sim::compose_from_scratch({full.data(), p.width, p.height, p.fx, p.fy}, p.layers.shown, p.canvases);
            if (f.canvases_first) lean = host.picture(static_cast<int>(i));
            EXPECT_TRUE(full == lean) << "frame " << n << ", placement " << i;
        }
        EXPECT_EQ(f.placed, draw::canvas_in_place(*host.placements()[pfd].canvases.at(1))) << "frame " << n;
        EXPECT_FALSE(draw::canvas_in_place(*host.placements()[pfd].canvases.at(2))) << "frame " << n;
    }
}

}  // namespace
