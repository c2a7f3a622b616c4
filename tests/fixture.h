// A running cockpit for tests: the stand-in host with a scenario applied and
// the module loaded, recording every drawing operation.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "draw/canvas.h"
#include "module/gauges.h"
#include "sim/host.h"
#include "sim/scenario.h"

namespace test {

struct Cockpit {
    sim::Host host;

    // `scenario_json` is a scenario text ("" for an all-zero start).
    explicit Cockpit(const std::string& scenario_json = "{}", double scale = 1.0) {
        draw::init_fonts();
        const sim::Scenario s = sim::parse_scenario(scenario_json, "test scenario");
        host.set_recording(true);
        sim::apply_setup(host, s, scale);
        host.load();
        sim::apply_published(host, s);
    }

    void frames(int n = 1, double dt = 1.0 / 18) {
        for (int i = 0; i < n; ++i) host.frame(dt);
    }

    sim::Placement& placement(module::GaugeId g) { return host.placements()[host.first_placement(g)]; }

    // Recorded operations of a gauge's canvas at chain index `index`.
    const std::vector<draw::Op>& ops(module::GaugeId g, int index) {
        return placement(g).canvases.at(index)->ops();
    }

    Element* element(module::GaugeId g, int index) {
        Element* e = module::chain_root(g);
        for (int i = 0; i < index && e; ++i) e = e->next ? e->next[0] : nullptr;
        return e;
    }

    bool hidden(module::GaugeId g, int index) { return (element(g, index)->image_flags & IMAGE_HIDDEN) != 0; }
};

// The text ops of a list, in order.
inline std::vector<const draw::Op*> texts(const std::vector<draw::Op>& ops) {
    std::vector<const draw::Op*> out;
    for (const auto& op : ops)
        if (op.op == "text") out.push_back(&op);
    return out;
}

inline const draw::Op* find_text(const std::vector<draw::Op>& ops, const std::string& text) {
    for (const auto& op : ops)
        if (op.op == "text" && op.text == text) return &op;
    return nullptr;
}

}  // namespace test
