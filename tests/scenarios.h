// Every example scenario, and the steps the whole-run tests take through it.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/num.h"
#include "module/gauges.h"
#include "sim/scenario.h"

namespace scenarios {

// Each gauge on the main panel and, for the displays and the radio, a
// larger copy in its own pop-up window: the view gating decides which draws.
inline std::vector<sim::PlacementSetup> panel_and_popups() {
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

inline std::vector<std::pair<std::string, sim::Scenario>> all_scenarios() {
    std::vector<std::pair<std::string, sim::Scenario>> out;
    for (const auto& f : std::filesystem::directory_iterator(COCKPIT_SOURCE_DIR "/scenarios"))
        if (f.path().extension() == ".json")
            out.emplace_back(f.path().filename().string(), sim::load_scenario(f.path().string()));
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

// The scenario's own steps, or, for a plain scenario, frames long enough for
// its timeline to move while the pop-ups open and close.
inline std::vector<sim::Step> steps_of(const sim::Scenario& s) {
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

}  // namespace scenarios
