// PFD readouts along the top and bottom of the upper canvas: selected speed,
// barometric setting, Mach number, decision height, selected altitude,
// heading and radio height.
#include <cmath>
#include <string>

#include "host/units.h"
#include "module/display.h"
#include "module/text.h"
#include "pfd/pfd.h"

namespace pfd {
namespace {

using draw::PointF;
using module::px;

// Below the speed tape: the box, and the selected speed or, in Mach hold,
// the selected Mach number.
void draw_selected_speed(Frame& f, const Inputs& in) {
    const double s = f.sx, y = f.sy;
    const PointF box[] = {pt(px(s), px(f.H - 9 * y)),     pt(px(7 * s), px(f.H - 13 * y)),
                          pt(7 * s, px(f.H - 17 * y)),    pt(0, f.H - 17 * y),
                          pt(0, px(f.H - y)),             pt(7 * s, f.H - y),
                          pt(7 * s, px(f.H - 5 * y))};
    f.g.DrawPolygon(f.magenta1, box, 7);
    const std::string text = !in.mach_hold ? module::format("%.0f", in.ap_speed)
                                           : module::format("%.2f", in.ap_mach);
    module::text(f, TEXT_MAGENTA, px(11 * s), px(f.H + 3 * y - module::text_size(f, text).cy), text);
}

// At most 8 characters, right-aligned to the canvas edge.
void draw_baro(Frame& f, const Inputs& in) {
    const std::string text = in.baro_units != 0 ? module::format("%4.0f HPA", in.baro_hpa)
                                                : module::format("%5.2f IN", in.baro_inhg);
    const draw::SIZE size = module::text_size(f, text, 8);
    module::text(f, TEXT_WHITE, f.W - size.cx, px(f.H + 3 * f.sy - size.cy), text, 8);
}

void draw_mach(Frame& f, const Inputs& in) {
    const double mach = in.mach_raw * host::MACH_PER_RAW;
    if (!(mach >= 0.45)) return;
    const std::string text = module::format("M%.3f", mach);
    module::text(f, TEXT_WHITE, px(f.sx), px(40 * f.sy - module::text_size(f, text).cy), text);
}

void draw_decision_height(Frame& f, const Inputs& in) {
    const std::string text = module::format("%.0f DH", static_cast<double>(in.decision_height));
    const draw::SIZE size = module::text_size(f, text);
    module::text(f, TEXT_CYAN, px(f.W - 64 * f.sx - size.cx), px(40 * f.sy - size.cy), text);
}

void draw_selected_altitude(Frame& f, const Inputs& in) {
    const std::string text = module::format("%.0f", in.ap_altitude);
    const draw::SIZE size = module::text_size(f, text);
    module::text(f, TEXT_MAGENTA, px(f.W - size.cx - 10 * f.sx), px(30 * f.sy - size.cy), text);
}

// Returns the heading text's width: the radio height follows it.
int draw_heading(Frame& f, const Inputs& in) {
    const std::string text = module::format("%03.0f", in.heading_readout);
    const draw::SIZE size = module::text_size(f, text, 3);
    module::text(f, TEXT_WHITE, f.x(137) - size.cx / 2, f.H - size.cy, text, 3);
    return size.cx;
}

// Below 2500 feet; above 100 feet in steps of 10, always rounded up.
void draw_radio_height(Frame& f, const Inputs& in, int heading_width) {
    const float h = to_f32(in.height_agl_m * host::FT_PER_METRE);
    if (!(h < 2500)) return;
    const float shown = h <= 100 ? h : h - std::fmod(h, 10.0f) + 10;
    const std::string text = module::format("%.0f FT", static_cast<double>(shown));
    const draw::SIZE size = module::text_size(f, text);
    module::text(f, TEXT_GREEN, px(f.x(137) + heading_width + 15 * f.sx), f.H - size.cy, text);
}

}  // namespace

void draw_readouts(Frame& f, const Inputs& in) {
    draw_selected_speed(f, in);
    draw_baro(f, in);
    draw_mach(f, in);
    draw_decision_height(f, in);
    draw_selected_altitude(f, in);
    const int heading_width = draw_heading(f, in);
    draw_radio_height(f, in, heading_width);
}

}  // namespace pfd
