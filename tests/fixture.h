// A running cockpit for tests: the stand-in host with a scenario applied and
// a freshly loaded module (gauges.so), recording every drawing operation.
// The module is reached through its records, as the host reaches it; the
// test program's own copy of the module code (linked in for unit tests of
// its functions) is not the one running.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "draw/canvas.h"
#include "host/inputs.h"
#include "host/simvars.h"
#include "module/common.h"
#include "module/gauges.h"
#include "sim/host.h"
#include "sim/module_link.h"
#include "sim/scenario.h"

namespace test {

struct Cockpit {
    sim::Host host;

    // `scenario_json` is a scenario text ("" for an all-zero start).
    explicit Cockpit(const std::string& scenario_json = "{}", double scale = 1.0) {
        const sim::Scenario s = sim::parse_scenario(scenario_json, "test scenario");
        host.set_recording(true);
        sim::start(host, s, scale);
    }

    void frames(int n = 1, double dt = 1.0 / 18) {
        for (int i = 0; i < n; ++i) host.frame(dt);
    }

    // One frame; then the operations of a gauge's canvas at chain index `index`.
    const std::vector<draw::Op>& frame_ops(module::GaugeId g, int index) {
        frames(1);
        return ops(g, index);
    }

    sim::Placement& placement(module::GaugeId g) { return host.placements()[host.first_placement(g)]; }

    // Recorded operations of a gauge's canvas at chain index `index`.
    const std::vector<draw::Op>& ops(module::GaugeId g, int index) {
        return placement(g).canvases.at(index)->ops();
    }

    // The loaded module's records.
    GaugeHeader* header(module::GaugeId g) { return sim::module_linkage().gauges[g]; }
    Element* root(module::GaugeId g) { return header(g)->elements[0]; }
    Element* element(module::GaugeId g, int index) { return module::element_at(root(g), index); }

    // The value the module's callback gives an icon or moving image.
    double icon_value(module::GaugeId g, int index) {
        Element* e = element(g, index);
        if (e->kind == ELEMENT_MOVING_IMAGE) return reinterpret_cast<MovingImage*>(e)->y_callback(e);
        return reinterpret_cast<IconImage*>(e)->callback(e);
    }

    bool hidden(module::GaugeId g, int index) { return (element(g, index)->image_flags & IMAGE_HIDDEN) != 0; }

    // A sim variable by its name (host/ids.h), in the form the catalogue
    // gives it: integer variables as whole numbers, the others as reals.
    void set(uint32_t id, double value) {
        const host::SimVarInfo* info = host::simvar_info(id);
        if (info && info->form == host::Form::Integer)
            host.set_int(id, static_cast<int32_t>(value));
        else
            host.set_real(id, value);
    }

    // One pre-draw of a display alone, its canvas's earlier operations
    // cleared first; the operations it recorded.
    const std::vector<draw::Op>& draw_once(module::GaugeId g, int canvas_index) {
        auto& canvas = *placement(g).canvases.at(canvas_index);
        canvas.clear_ops();
        GaugeHeader& h = placement(g).header;
        h.callback(&h, PANEL_SERVICE_PRE_DRAW, 0);
        return canvas.ops();
    }
};

// For unit tests of the module's functions in the test program's own copy:
// while it lives, that copy reaches the running stand-in through the same
// services table as the loaded module.
struct ModuleCode {
    explicit ModuleCode(sim::Host& host) { ImportTable.entries[0].ptr = host.services_table(); }
    ~ModuleCode() { ImportTable.entries[0].ptr = nullptr; }
    ModuleCode(const ModuleCode&) = delete;
    ModuleCode& operator=(const ModuleCode&) = delete;
};

// The text ops of a list, in order.
inline std::vector<const draw::Op*> texts(const std::vector<draw::Op>& ops) {
    std::vector<const draw::Op*> out;
    for (const auto& op : ops)
        if (op.op == draw::OpKind::Text) out.push_back(&op);
    return out;
}

inline const draw::Op* find_text(const std::vector<draw::Op>& ops, const std::string& text) {
    for (const auto& op : ops)
        if (op.op == draw::OpKind::Text && op.text == text) return &op;
    return nullptr;
}

inline bool near(const draw::PointF& p, double x, double y, double tol = 0.02) {
    return std::fabs(p.X - x) < tol && std::fabs(p.Y - y) < tol;
}

// A line in this colour and width from (x, y) out to `length` at `angle`
// (degrees clockwise from 3 o'clock).
inline const draw::Op* ray(const std::vector<draw::Op>& ops, uint32_t colour, float width, double x,
                           double y, double angle, double length) {
    const double a = angle * 3.14159265358979323846 / 180;
    for (const auto& op : ops)
        if (op.op == draw::OpKind::Line && op.color == colour && op.width == width && op.p.size() >= 2 &&
            near(op.p[0], x, y) && near(op.p[1], x + length * std::cos(a), y + length * std::sin(a)))
            return &op;
    return nullptr;
}

// True when a line in this colour runs from (x1, y1) to (x2, y2).
inline bool has_line(const std::vector<draw::Op>& ops, uint32_t colour, double x1, double y1, double x2,
                     double y2) {
    for (const auto& op : ops)
        if (op.op == draw::OpKind::Line && op.color == colour && near(op.p[0], x1, y1) && near(op.p[1], x2, y2))
            return true;
    return false;
}

// Values a simulator may hand over that no instrument expects.
inline const double kBadValues[] = {std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(),
                                    1e308, -1e308, 3.5e38, 2147483648.0};

// Sets every numeric sim variable a display declares it reads to v, except
// display power, so the display still shows its picture.
inline void set_all_read_by(sim::Host& host, const host::InputDecl& reader, double v) {
    for (size_t i = 0; i < reader.sim_count; ++i) {
        const host::SimInput& in = reader.sim[i];
        if (in.form != host::Form::Text && !in.for_others && in.id != host::DISPLAY_POWER) host.set_real(in.id, v);
    }
}

// After a first frame, every numeric variable `reader` reads set to v; then
// one draw of that display alone: what it recorded.
inline const std::vector<draw::Op>& draw_with_all_read_by(Cockpit& cp, const host::InputDecl& reader, double v,
                                                         module::GaugeId g, int canvas_index) {
    cp.frames(1);
    set_all_read_by(cp.host, reader, v);
    return cp.draw_once(g, canvas_index);
}

// Values and recorded colours (0xRRGGBB) of the displays' shared palette
// that the display tests share.
namespace common {
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kPi = 3.14159265358979323846;

inline constexpr uint32_t kWhite = 0xFFFFFF;
inline constexpr uint32_t kGreen = 0x00FF00;
inline constexpr uint32_t kMagenta = 0xFF80FF;
inline constexpr uint32_t kCyan = 0x00FFFF;
inline constexpr uint32_t kNearBlack = 0x030303;
}  // namespace common

// The operations of one kind in this colour (and pen width, unless 0).
inline std::vector<const draw::Op*> select(const std::vector<draw::Op>& ops,
                                           draw::OpKind kind, uint32_t color,
                                           float width = 0) {
    std::vector<const draw::Op*> out;
    for (const auto& op : ops)
        if (op.op == kind && op.color == color && (width == 0 || op.width == width))
            out.push_back(&op);
    return out;
}

// The first device-context text op showing exactly `text`.
inline const draw::Op* gdi_text(const std::vector<draw::Op>& ops, const std::string& text) {
    for (const auto& op : ops)
        if (op.op == draw::OpKind::Text && op.kind == "gdi" && op.text == text) return &op;
    return nullptr;
}

}  // namespace test
