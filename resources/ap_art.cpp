// Art of the flight control panel: the day and lit faces, the buttons, the
// mode annunciators and the vertical-speed wheel.
#include <algorithm>
#include <cmath>

#include "resources/art.h"

namespace resources::art {

namespace {

constexpr double kPi = 3.14159265358979323846;

enum class Shape { Button, Bar, Knob, Wheel };

struct Control {
    Box box;  // the mouse area; a knob's box is the union of its areas
    Shape shape;
    const char* label;
    Place place;
    double size = 8;  // label size in pixels
};

// Controls of the face, in the order of the panel's mouse areas.
const Control kControls[] = {
    {{41, 57, 23, 16}, Shape::Button, "FD", Place::Above},
    {{38, 20, 30, 19}, Shape::Knob, "CRS 1", Place::Above},
    {{227, 17, 23, 16}, Shape::Button, "SPEED", Place::Above},
    {{176, 17, 23, 16}, Shape::Button, "MACH", Place::Above},
    {{223, 51, 33, 32}, Shape::Knob, nullptr, Place::None},
    {{329, 17, 23, 16}, Shape::Button, "HDG", Place::Above},
    {{327, 58, 30, 19}, Shape::Knob, nullptr, Place::None},
    {{279, 57, 23, 16}, Shape::Button, "B/C", Place::Above},
    {{278, 17, 23, 16}, Shape::Button, "APPR", Place::Above},
    {{432, 17, 23, 16}, Shape::Button, "ALT", Place::Above},
    {{427, 50, 35, 34}, Shape::Knob, nullptr, Place::None},
    {{176, 57, 23, 16}, Shape::Button, "YAW DAMPER", Place::Above, 7},
    {{475, 15, 19, 65}, Shape::Wheel, nullptr, Place::None},
    {{108, 17, 23, 16}, Shape::Button, "AP ENG", Place::Above},
    {{88, 50, 65, 28}, Shape::Bar, "AP DISC", Place::Above},
    {{381, 17, 23, 16}, Shape::Button, "NAV", Place::Above},
    {{381, 57, 23, 16}, Shape::Button, "VNAV", Place::Above},
};

// Where the mode annunciators sit; the face shows them dark.
const Box kAnnunciators[] = {
    {33, 62, 38, 6},  {220, 22, 38, 6}, {169, 22, 38, 6}, {322, 22, 38, 6},
    {271, 22, 38, 6}, {271, 64, 38, 6}, {425, 22, 38, 6}, {100, 22, 38, 6},
    {373, 22, 38, 6}, {169, 62, 38, 6}, {373, 64, 38, 6},
};

// Engraved lines between the control groups.
const int kGroupLines[] = {79, 161, 214, 265, 316, 367, 419, 469};

// The disconnect bar picture is a little smaller than its mouse area.
constexpr Box kDiscBar{89, 51, 63, 26};
// The frame over the wheel strip, and the strip's own left edge.
constexpr Box kWheelFrame{475, 13, 15, 62};

constexpr double kLabelSize = 8;

void annunciator(cairo_t* cr, Box b, bool on) {
    fill_rect(cr, b.x, b.y, b.w, b.h, 0x121314);
    // The button covers the middle of the bar; the lamps show either side.
    for (double lx : {b.x + 1.0, b.x + b.w - 6.0}) {
        if (on) {
            fill_rect(cr, lx, b.y + 1, 5, b.h - 2, 0x22E040);
            fill_rect(cr, lx + 1, b.y + 2, 3, b.h - 4, 0xB8FFC0);
        } else {
            fill_rect(cr, lx, b.y + 1, 5, b.h - 2, 0x1E3322);
            fill_rect(cr, lx + 1, b.y + 2, 3, 1, 0x2C4A31);
        }
    }
}

// A ribbed drum seen through a window: a still view of the wheel, since the
// frame is drawn opaque over the moving strip.
void wheel_view(cairo_t* cr, Box win) {
    fill_rect(cr, win.x, win.y, win.w, win.h, 0x0C0D0E);
    const double cy = win.cy(), half = win.h / 2.0;
    // Ribs at equal angles on the drum crowd together toward the top and
    // bottom of the window, and darken as they turn away.
    for (int i = -12; i <= 12; ++i) {
        const double a = i * (kPi / 2 * 0.92) / 12;
        const double y = cy + std::sin(a) * half;
        const double shade = std::cos(a);
        cairo_set_line_width(cr, 1.0);
        set_color(cr, 0x8A8F94, 0.25 + 0.75 * shade);
        cairo_move_to(cr, win.x, std::floor(y) + 0.5);
        cairo_line_to(cr, win.x + win.w, std::floor(y) + 0.5);
        cairo_stroke(cr);
        set_color(cr, 0x2E3134, shade);
        cairo_move_to(cr, win.x, std::floor(y) + 1.5);
        cairo_line_to(cr, win.x + win.w, std::floor(y) + 1.5);
        cairo_stroke(cr);
    }
    // The drum turns away from the viewer at the top and bottom.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, win.y, 0, win.y + win.h);
    cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0.65);
    cairo_pattern_add_color_stop_rgba(g, 0.3, 0, 0, 0, 0.0);
    cairo_pattern_add_color_stop_rgba(g, 0.7, 0, 0, 0, 0.0);
    cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 0.65);
    cairo_set_source(cr, g);
    cairo_rectangle(cr, win.x, win.y, win.w, win.h);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // Index line at the middle of the window.
    fill_rect(cr, win.x, std::floor(cy), win.w, 1, 0xF0F0F0);
}

void wheel_frame(cairo_t* cr, Box f) {
    fill_rect(cr, f.x, f.y, f.w, f.h, 0x0A0A0B);
    bevel(cr, {f.x + 1, f.y + 1, f.w - 2, f.h - 2}, 0x73777C, 0x26282B);
    const Box plate{f.x + 2, f.y + 2, f.w - 4, f.h - 4};
    fill_rect(cr, plate.x, plate.y, plate.w, plate.h, 0x45484C);
    const Box window{f.x + 3, f.y + 6, f.w - 6, f.h - 12};
    fill_rect(cr, window.x - 1, window.y - 1, window.w + 2, window.h + 2, 0x101112);
    wheel_view(cr, window);
    // Index notches on the bezel at the zero line.
    const double mid = std::floor(window.cy());
    fill_rect(cr, f.x + 1, mid - 1, 2, 3, 0xF0F0F0);
    fill_rect(cr, f.x + f.w - 3, mid - 1, 2, 3, 0xF0F0F0);
}

void paint_knob(cairo_t* cr, Box b, const Palette& p, bool lit) {
    // The turn hints either side lie within the box, over the halves that
    // turn the knob: the knob leaves them room.
    const double r = std::min(std::min(b.w, b.h) / 2.0 - 0.5, b.w / 2.0 - 6);
    knob(cr, b.cx(), b.cy(), r, 0, lit);
    const double off = r + (b.w / 2.0 - r) / 2 + 0.5;
    chevron(cr, b.cx() - off, b.cy(), 4, -1, p.legend);
    chevron(cr, b.cx() + off, b.cy(), 4, 1, p.legend);
}

}  // namespace

void paint_ap_face(cairo_t* cr, int w, int h, int look) {
    const bool lit = look == static_cast<int>(Look::Lit);
    const Palette& p = face_base(cr, w, h, lit);
    for (int x : kGroupLines) engrave(cr, x, 5, x, h - 6, p);

    for (const Box& a : kAnnunciators) annunciator(cr, a, false);

    for (const Control& c : kControls) {
        switch (c.shape) {
        case Shape::Button:
            push_button(cr, c.box, p, false, lit);
            break;
        case Shape::Bar:
            push_button(cr, kDiscBar, p, false, lit);
            break;
        case Shape::Knob:
            paint_knob(cr, c.box, p, lit);
            break;
        case Shape::Wheel: {
            wheel_frame(cr, kWheelFrame);
            const double x = c.box.x + c.box.w + 3;
            text(cr, "DN", x, kWheelFrame.y + 11, kLabelSize, Align::Left, p);
            chevron(cr, x + 5, kWheelFrame.y + 18, 5, 2, p.legend);
            chevron(cr, x + 5, kWheelFrame.y + kWheelFrame.h - 10, 5, -2, p.legend);
            text(cr, "UP", x, kWheelFrame.y + kWheelFrame.h + 1, kLabelSize, Align::Left, p);
            break;
        }
        }
        if (c.label) {
            const Box at = c.shape == Shape::Bar ? kDiscBar : c.box;
            place_label(cr, c.label, at, c.place, c.size, p, c.shape == Shape::Knob ? 4 : 3);
        }
    }
}

void paint_ap_button(cairo_t* cr, int w, int h, int variant) {
    const bool pressed = variant & 1, lit = variant & 2;
    push_button(cr, {0, 0, w, h}, palette(lit ? Look::Lit : Look::Day), pressed, lit);
}

void paint_ap_annunciator(cairo_t* cr, int w, int h, int on) { annunciator(cr, {0, 0, w, h}, on != 0); }

void paint_ap_wheel_strip(cairo_t* cr, int w, int h, int) {
    // The unrolled tread: ribs every four pixels, and a scale of thousands of
    // feet per minute down the left edge, zero in the middle.
    fill_rect(cr, 0, 0, w, h, 0x2A2C2F);
    for (int y = 1; y < h; y += 4) {
        fill_rect(cr, 6, y, w - 6, 1, 0x7A7F84);
        fill_rect(cr, 6, y + 1, w - 6, 1, 0x141516);
    }
    fill_rect(cr, 0, 0, 6, h, 0x1A1B1D);
    const int mid = h / 2;
    const int step = 27;
    for (int k = -4; k <= 4; ++k) {
        const int y = mid + k * step;
        if (k == 0) {
            fill_rect(cr, 0, y, w, 1, 0xF2F2F2);
            continue;
        }
        fill_rect(cr, 0, y, 3, 1, 0xE0E0E0);
        char digit[2] = {static_cast<char>('0' + std::abs(k)), 0};
        text_color(cr, digit, 3, y + 8, 7, Align::Centre, 0xE8E8E8, true);
    }
}

void paint_ap_wheel_frame(cairo_t* cr, int w, int h, int) { wheel_frame(cr, {0, 0, w, h}); }

}  // namespace resources::art
