// PFD flight mode annunciations: the mode row along the top, the VNAV
// vertical-speed block and the "AP" and "FD1" labels.
#include <cmath>
#include <string>

#include "module/display.h"
#include "module/text.h"
#include "pfd/pfd.h"

namespace pfd {
namespace {

using module::px;

using module::line_unsnapped;

// The flight-management vertical-speed target with its arrow.
void draw_vnav_block(Frame& f, const Inputs& in, int x0) {
    module::text(f, TEXT_GREEN, x0, f.y(13), "FMS1");
    const float v = to_f32(in.vertical_speed_fps * 0.06);  // thousands of feet per minute
    const std::string vs = module::format("VS %0.1f", std::fabs(static_cast<double>(v)));
    module::text(f, TEXT_GREEN, x0, f.y(26), vs);
    const draw::SIZE size = module::text_size(f, vs);
    const double xa = 69 * f.sx + size.cx;
    const int shaft_x = px(xa), shaft_top = f.y(27), shaft_bottom = px(23 * f.sy + size.cy);
    if (v >= 0.1 || v <= -0.1) line_unsnapped(f.g, f.green1, shaft_x, shaft_top, shaft_x, shaft_bottom);
    if (v >= 0.1) {
        line_unsnapped(f.g, f.green1, shaft_x, shaft_top, px(xa - 2 * f.sx), f.y(30));
        line_unsnapped(f.g, f.green1, shaft_x, shaft_top, px(xa + 2 * f.sx), f.y(30));
    }
    if (v <= -0.1) {
        const int tip = px(size.cy + 23 * f.sy), barb = px(size.cy + 20 * f.sy);
        line_unsnapped(f.g, f.green1, shaft_x, tip, px(xa - 2 * f.sx), barb);
        line_unsnapped(f.g, f.green1, shaft_x, tip, px(xa + 2 * f.sx), barb);
    }
    const int sep = px(xa + 7 * f.sx);
    line_unsnapped(f.g, f.white1, sep, f.y(14), sep, f.y(38));
}

// Each column starts after the widest text of the one before it, whether or
// not anything is shown there, so the columns never move.
void draw_mode_row(Frame& f, const Inputs& in, int x0) {
    const int x1 = px(x0 + module::text_size(f, "MACH").cx + 4 * f.sx);
    const int x2 = px(x1 + module::text_size(f, "HDG").cx + 4 * f.sx);
    const int x3 = px(x2 + module::text_size(f, "LNAV").cx + 4 * f.sx);
    const int x4 = px(x3 + module::text_size(f, "ALT").cx + 4 * f.sx);
    if (in.speed_hold) module::text(f, TEXT_GREEN, x0, 0, "SPD");
    if (in.mach_hold) module::text(f, TEXT_GREEN, x0, 0, "MACH");
    if (in.heading_hold) module::text(f, TEXT_GREEN, x1, 0, "HDG");
    if (in.nav_hold) module::text(f, TEXT_GREEN, x2, 0, in.gps_nav ? "LNAV" : "LOC");
    if (in.yaw_damper) module::text(f, TEXT_GREEN, x2, f.y(15), "YD");
    if (in.altitude_hold) module::text(f, TEXT_GREEN, x3, 0, "ALT");
    if (in.back_course) module::text(f, TEXT_GREEN, x4, 0, "BC");
    if (in.approach && !in.back_course) module::text(f, TEXT_GREEN, x4, px(f.sy), "G/S");
}

void draw_labels(Frame& f, const Inputs& in) {
    if (in.ap_engaged) {
        draw_text(f, L"AP", f.small, 64 * f.sx, 40 * f.sy, f.green);
        // A small arrow pointing left at the label.
        const int y = f.y(48), barb_x = f.x(93);
        line_unsnapped(f.g, f.green1, f.x(90), y, f.x(100), y);
        line_unsnapped(f.g, f.green1, 90 * f.sx, 48 * f.sy, barb_x, f.y(45));
        line_unsnapped(f.g, f.green1, 90 * f.sx, 48 * f.sy, barb_x, f.y(51));
    }
    if (in.fd_on) draw_text(f, L"FD1", f.small, 64 * f.sx, 50 * f.sy, f.green);
}

}  // namespace

void draw_annunciations(Frame& f, const Inputs& in) {
    const int x0 = f.x(64);
    if (in.vnav) draw_vnav_block(f, in, x0);
    draw_mode_row(f, in, x0);
    draw_labels(f, in);
}

}  // namespace pfd
