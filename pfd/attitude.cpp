// PFD attitude indicator: sky and ground with the pitch ladder, attitude
// symbol, flight director, bank pointer and slip, the fixed bank scale and
// the localizer and glide-slope deviation scales.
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

void ladder_line(Frame& f, double half_width, double y) {
    f.g.DrawLine(f.white1, to_f32(-half_width * f.sx), to_f32(y * f.sy),
                 to_f32(half_width * f.sx), to_f32(y * f.sy));
}

// The pair of degree numbers beside a 10-degree line: one right-aligned to
// the line's left end, one starting at its right end.
void ladder_labels(Frame& f, int degrees, double y) {
    const std::wstring label = module::wformat("%2.0f", static_cast<double>(degrees));
    const double width = measure(f, label, f.small).Width;
    const double top = (y - 9) * f.sy;
    draw_text(f, label, f.small, -17 * f.sx - width, top, f.white);
    draw_text(f, label, f.small, 17 * f.sx, top, f.white);
}

}  // namespace

void draw_sphere(Frame& f, const Inputs& in) {
    const double P = in.pitch;
    const double B = in.bank;
    const double b = B * host::RAD_PER_DEG;
    const module::ScopedState saved(f.g);
    module::turn(f.g, f.xc + 2.8 * f.sy * P * std::sin(b), f.yc - 2.8 * f.sy * P * std::cos(b),
                 B);

    // The rectangles differ in width; where the turned sphere leaves the
    // canvas uncovered, the background shows.
    f.g.FillRectangle(f.sky, to_f32(-208 * f.sx), to_f32(-234 * f.sy),
                      to_f32(415 * f.sx), to_f32(389 * f.sy));
    f.g.FillRectangle(f.ground, to_f32(-208 * f.sx), 0, to_f32(389 * f.sx),
                      to_f32(389 * f.sy));
    f.g.DrawLine(f.white2, to_f32(-52 * f.sx), 0, to_f32(52 * f.sx), 0);

    // The ladder's window moves with twice the pitch (not 2.8 times). Above
    // the horizon each mark is tested alone; below, a 10-degree group of
    // four marks is drawn only as a whole.
    const double w = 2 * P - 49;
    for (int k = 1; k <= 6; ++k) {
        const double y = -28.0 * k;
        if (y > w) ladder_line(f, 17, y);
        if (y + 21 > w) ladder_line(f, 6, y + 21);
        if (y + 14 > w) ladder_line(f, 12, y + 14);
        if (y + 7 > w) ladder_line(f, 6, y + 7);
        if (y > w) ladder_labels(f, 10 * k, y);
    }
    for (int k = 1; k <= 6; ++k) {
        const double y = 28.0 * k;
        if (!(2 * P + 56 > y)) continue;
        ladder_line(f, 17, y);
        ladder_line(f, 6, y - 21);
        ladder_line(f, 12, y - 14);
        ladder_line(f, 6, y - 7);
        ladder_labels(f, 10 * k, y);
    }
}

void draw_attitude_symbol(Frame& f) {
    const int wing_w = f.x(10), wing_h = f.y(5);
    const int wing_y = px(f.yc - 2 * f.sy);
    for (int wing_x : {px(f.xc - 57 * f.sx), px(f.xc + 47 * f.sx)}) {
        f.g.FillRectangle(f.near_black, wing_x, wing_y, wing_w, wing_h);
        f.g.DrawRectangle(f.white1, wing_x, wing_y, wing_w, wing_h);
    }
    // Two flat wedges joined at the apex just below the centre.
    const PointF p[] = {pt(f.xc - 40 * f.sx, f.yc + 15 * f.sy), pt(f.xc, f.yc + 1 * f.sy),
                        pt(f.xc + 40 * f.sx, f.yc + 15 * f.sy), pt(f.xc + 22 * f.sx, f.yc + 15 * f.sy),
                        pt(f.xc, f.yc + 1 * f.sy),              pt(f.xc - 22 * f.sx, f.yc + 15 * f.sy)};
    draw::GraphicsPath path(draw::FillModeAlternate);
    path.AddLines(p, 6);
    path.CloseFigure();
    f.g.FillPath(f.near_black, path);
    f.g.DrawPath(f.white1, path);
}

void draw_flight_director(Frame& f, const Inputs& in) {
    const module::ScopedState saved(f.g);
    module::turn(f.g, f.xc, f.yc + 2 * f.sy * (in.fd_pitch - in.pitch), in.bank - in.fd_bank);
    for (double side : {-1.0, 1.0}) {
        const PointF bar[] = {pt(side * 5 * f.sx, 0), pt(side * 45 * f.sx, 8 * f.sy),
                              pt(side * 45 * f.sx, 16 * f.sy)};
        f.g.DrawPolygon(f.magenta1, bar, 3);
        const PointF inner = pt(side * 40 * f.sx, 11 * f.sy);
        f.g.DrawLine(f.magenta1, bar[0].X, bar[0].Y, inner.X, inner.Y);
        f.g.DrawLine(f.magenta1, inner.X, inner.Y, bar[1].X, bar[1].Y);
        f.g.DrawLine(f.magenta1, inner.X, inner.Y, bar[2].X, bar[2].Y);
    }
}

void draw_bank_pointer(Frame& f, const Inputs& in) {
    const module::ScopedState saved(f.g);
    module::turn(f.g, f.xc, f.yc, in.bank);
    const PointF pointer[] = {pt(0, -52 * f.sy), pt(f.x(6), -41 * f.sy), pt(-6 * f.sx, -41 * f.sy)};
    f.g.DrawPolygon(f.white2, pointer, 3);
    // The slip rectangle slides sideways below the pointer.
    f.g.DrawRectangle(f.white2, px(0.08 * f.sx * in.slip - 6 * f.sx),
                      to_f32(-38 * f.sy), f.x(11), f.y(4));
}

namespace {

// The fixed bank scale's left half as offsets from (xc, yc) in design units,
// x to the left of xc and y above it; the right half mirrors x.
struct BankMark {
    int count;  // 2: a line, 3: a closed outline
    double p[3][2];
    bool heavy;  // white 3 rather than white 2
};
constexpr BankMark kBankMarks[] = {
    {2, {{8, 33}, {10, 39}}, false},             // 10 degrees
    {2, {{18, 31}, {21, 37}}, false},            // 20 degrees
    {2, {{27, 25}, {33, 33}}, true},             // 30 degrees
    {3, {{43, 16}, {49, 18}, {42, 23}}, false},  // 45 degrees
    {2, {{47, 4}, {58, 10}}, true},              // 60 degrees
};
// Drawn once, tip down at (137, 76) before the shift.
constexpr double kZeroIndex[3][2] = {{0, 34}, {-5, 43}, {5, 43}};

}  // namespace

void draw_bank_scale(Frame& f) {
    const module::ScopedState saved(f.g);
    f.g.TranslateTransform(0, to_f32(-18 * f.sy));
    auto at = [&f](double side, const double* d) {
        return pt(f.xc + side * d[0] * f.sx, f.yc - d[1] * f.sy);
    };
    for (const BankMark& m : kBankMarks) {
        const draw::Pen& pen = m.heavy ? f.white3 : f.white2;
        for (double side : {-1.0, 1.0}) {
            PointF p[3];
            for (int i = 0; i < m.count; ++i) p[i] = at(side, m.p[i]);
            if (m.count == 2)
                f.g.DrawLine(pen, p[0].X, p[0].Y, p[1].X, p[1].Y);
            else
                f.g.DrawPolygon(pen, p, m.count);
        }
    }
    // After the shift its tip is where the bank pointer's tip sits at zero bank.
    PointF zero[3];
    for (int i = 0; i < 3; ++i) zero[i] = at(-1, kZeroIndex[i]);
    f.g.DrawPolygon(f.white2, zero, 3);
}

void draw_deviation_scales(Frame& f, const Inputs& in) {
    const int dot_w = f.x(6), dot_h = f.y(6);

    // Localizer, along the bottom; its diamond is drawn even without a signal.
    const int loc_top = px(f.H - 30 * f.sy);
    for (double dx : {-36.0, -18.0, 12.0, 30.0})
        f.g.DrawEllipse(f.white2, px(f.xc + dx * f.sx), loc_top, dot_w, dot_h);
    f.g.DrawLine(f.white3, f.xc, px(f.H - 33 * f.sy), f.xc, px(f.H - 23 * f.sy));
    {
        const module::ScopedState saved(f.g);
        f.g.TranslateTransform(to_f32(0.28 * f.sx * in.nav1_deviation), 0);
        const PointF loc[] = {pt(f.xc - 7 * f.sx, f.H - 27 * f.sy), pt(f.xc, f.H - 31 * f.sy),
                              pt(f.xc + 7 * f.sx, f.H - 27 * f.sy), pt(f.xc, f.H - 23 * f.sy)};
        f.g.DrawPolygon(f.magenta2, loc, 4);
    }

    // Glide slope, right of the sphere.
    const int gs_x = px(f.xc + 61 * f.sx);
    for (double dy : {-44.0, -22.0, 16.0, 38.0})
        f.g.DrawEllipse(f.white2, gs_x, px(f.yc + dy * f.sy), dot_w, dot_h);
    f.g.DrawLine(f.white3, gs_x, f.yc, px(f.xc + 69 * f.sx), f.yc);
    if (in.glide_slope) {
        const module::ScopedState saved(f.g);
        f.g.TranslateTransform(
            0, to_f32(0.37 * f.sy * in.glide_slope_deviation));
        const PointF gs[] = {pt(f.xc + 60 * f.sx, f.yc), pt(f.xc + 64 * f.sx, px(f.yc - 7 * f.sy)),
                             pt(f.xc + 68 * f.sx, f.yc), pt(f.xc + 64 * f.sx, f.yc + 8 * f.sy)};
        f.g.DrawPolygon(f.magenta2, gs, 4);
    }
}

}  // namespace pfd
