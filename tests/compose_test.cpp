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

#include "host/num.h"
#include "module/gauges.h"
#include "sim/output.h"
#include "sim/scenario.h"

namespace {

// Each gauge on the main panel and, for the displays and the radio, a
// larger copy in its own pop-up window: the view gating decides which draws.
std::vector<sim::PlacementSetup> panel_and_popups() {
    const std::pair<int, const char*> popups[] = {
        {module::G_PFD, "pfd"}, {module::G_MFD, "mfd"}, {module::G_EIC, "eic"}, {module::G_RADIO, "rad"}};
    std::vector<sim::PlacementSetup> out;
    for (int g = 0; g < module::GAUGE_COUNT; ++g) {
        const char* own = nullptr;
        for (const auto& [pg, param] : popups)
            if (pg == g) own = param;
        out.push_back({g, own ? "dp" : "", 0, 0});
        if (own) {
            const module::GaugeInfo& info = module::kGaugeInfo[g];
            out.push_back({g, own, host::trunc_i32(std::lround(info.design_width * 1.6)),
                           host::trunc_i32(std::lround(info.design_height * 1.6))});
        }
    }
    return out;
}

std::vector<std::pair<std::string, sim::Scenario>> all_scenarios() {
    std::vector<std::pair<std::string, sim::Scenario>> out;
    for (const auto& f : std::filesystem::directory_iterator(COCKPIT_SOURCE_DIR "/scenarios"))
        if (f.path().extension() == ".json")
            out.emplace_back(f.path().filename().string(), sim::load_scenario(f.path().string()));
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

// The scenario's own steps, or, for a plain scenario, frames long enough for
// its timeline to move while the pop-ups open and close.
std::vector<sim::Step> steps_of(const sim::Scenario& s) {
    if (!s.steps.empty()) return s.steps;
    std::vector<sim::Step> out;
    auto frames = [&](int n, double dt) {
        sim::Step st;
        st.frames = n;
        st.dt = dt;
        out.push_back(st);
    };
    auto windows = [&](std::map<uint32_t, bool> w) {
        sim::Step st;
        st.kind = sim::Step::Set;
        st.set.windows = std::move(w);
        out.push_back(st);
    };
    frames(1, 1.0 / 18);
    frames(3, 2.0);
    windows({{300, true}, {320, true}, {50, true}});
    frames(1, 1.0 / 18);
    frames(2, 3.0);
    windows({{300, false}, {310, true}});
    frames(1, 1.0 / 18);
    windows({{0, false}});
    frames(2, 1.0 / 18);
    return out;
}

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
