// Art of the display control panel: the day and lit faces, the NAV SOURCE
// pointer and the push-button pictures.
#include <algorithm>
#include <cmath>

#include "resources/art.h"

namespace resources::art {

namespace {

constexpr double kPi = 3.14159265358979323846;

enum class Shape { TurnKnob, Button, IconButton, FormatRange, NavSource, Reversion };

struct Control {
    Box box;  // the mouse area; a knob's box is the union of its areas
    Shape shape;
    const char* label;
    Place place;
    int icon = -1;   // IconButton: which button picture sits over it
    int arrows = 0;  // bearing pointer symbol beside it: single or double
};

// Controls of the face, in the order of the panel's mouse areas; TFC and the
// reversion switch have none and come last, at places of their own.
const Control kControls[] = {
    {{72, 135, 53, 31}, Shape::TurnKnob, "DH/MDA", Place::Below},
    {{144, 102, 21, 21}, Shape::IconButton, "HPA/IN", Place::Above, 0},
    {{145, 129, 50, 36}, Shape::TurnKnob, "BARO", Place::Below},
    {{144, 47, 30, 32}, Shape::NavSource, "NAV SOURCE", Place::Above},
    {{36, 155, 21, 21}, Shape::IconButton, "BRG", Place::Above, 1, 1},
    {{36, 181, 21, 21}, Shape::IconButton, nullptr, Place::None, 2, 2},
    {{96, 76, 16, 19}, Shape::FormatRange, nullptr, Place::None},
    {{60, 78, 20, 20}, Shape::Button, "TFC", Place::Above},
    {{89, 236, 24, 24}, Shape::Reversion, nullptr, Place::None},
};

// Pictures of the buttons with a press light (HPA/IN, BRG 1, BRG 2); the face
// draws the released button where they go.
const Box kButtonIcons[] = {{146, 102, 20, 22}, {37, 154, 20, 22}, {40, 180, 20, 22}};
constexpr Box kNavSourceIcon{158, 57, 12, 12};
constexpr double kNavSourceR = 11;
constexpr double kFormatCx = 104, kFormatCy = 87;

constexpr double kLabelSize = 7.5;

// The buttons keep one picture for day and night: a dark cap that reads on
// both paints.
void mcp_button(cairo_t* cr, Box b, bool pressed) {
    Palette dark_cap = palette(Look::Day);
    dark_cap.cap = 0x44474B;
    dark_cap.cap_light = 0x6E7277;
    dark_cap.cap_dark = 0x1A1B1D;
    dark_cap.cap_mark = 0xC8CCD0;
    push_button(cr, b, dark_cap, pressed, false);
}

void nav_source_knob(cairo_t* cr, bool right) {
    knob(cr, kNavSourceIcon.x + 6, kNavSourceIcon.y + 6, kNavSourceR, right ? 45 : -45, false);
}

// Bearing pointer symbols beside the BRG buttons.
void bearing_symbol(cairo_t* cr, double x0, double x1, double y, bool twin, uint32_t rgb) {
    set_color(cr, rgb);
    cairo_set_line_width(cr, 1.0);
    if (twin) {
        for (double dy : {-2.0, 2.0}) {
            cairo_move_to(cr, x0, y + dy + 0.5);
            cairo_line_to(cr, x1 - 4, y + dy + 0.5);
        }
        cairo_stroke(cr);
    } else {
        cairo_move_to(cr, x0, y + 0.5);
        cairo_line_to(cr, x1 - 4, y + 0.5);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, x1, y + 0.5);
    cairo_line_to(cr, x1 - 5, y - 3.5);
    cairo_line_to(cr, x1 - 5, y + 4.5);
    cairo_close_path(cr);
    cairo_fill(cr);
}

}  // namespace

void paint_mcp_face(cairo_t* cr, int w, int h, int look) {
    const bool lit = look == static_cast<int>(Look::Lit);
    const Palette& p = face_base(cr, w, h, lit);
    engrave(cr, 6, 214, w - 7, 214, p);

    for (const Control& c : kControls) {
        const Box& b = c.box;
        switch (c.shape) {
        case Shape::TurnKnob: {
            const double r = std::min(b.w, b.h) / 2.0 - 0.5;
            knob(cr, b.cx(), b.cy(), r, 0, lit);
            chevron(cr, b.cx() - r - 4, b.cy(), 4, -1, p.legend);
            chevron(cr, b.cx() + r + 4, b.cy(), 4, 1, p.legend);
            break;
        }
        case Shape::Button:
            mcp_button(cr, b, false);
            break;
        case Shape::IconButton: {
            const Box& icon = kButtonIcons[c.icon];
            mcp_button(cr, icon, false);
            if (c.arrows) bearing_symbol(cr, 8, 30 + 3 * c.arrows, icon.cy(), c.arrows == 2, p.legend);
            break;
        }
        case Shape::NavSource: {
            const double cx = kNavSourceIcon.x + 6;
            nav_source_knob(cr, false);
            text(cr, "VOR", cx - 9, b.y + 6, 6.5, Align::Right, p);
            text(cr, "FMS", cx + 9, b.y + 6, 6.5, Align::Left, p);
            break;
        }
        case Shape::FormatRange:
            dual_knob(cr, kFormatCx, kFormatCy, 11, 6.5, lit);
            text(cr, "FORMAT", kFormatCx, kFormatCy - 15, kLabelSize, Align::Centre, p);
            text(cr, "RANGE", kFormatCx, kFormatCy + 21, kLabelSize, Align::Centre, p);
            break;
        case Shape::Reversion: {
            const double cx = b.cx(), cy = b.cy();
            knob(cr, cx, cy, 11, 0, lit);
            set_color(cr, p.legend);
            cairo_set_line_width(cr, 1.2);
            for (double deg : {-55.0, 0.0, 55.0}) {
                const double a = (deg - 90) * kPi / 180;
                cairo_move_to(cr, cx + std::cos(a) * 13.5, cy + std::sin(a) * 13.5);
                cairo_line_to(cr, cx + std::cos(a) * 16.5, cy + std::sin(a) * 16.5);
            }
            cairo_stroke(cr);
            text(cr, "NORM", cx, cy - 19, kLabelSize, Align::Centre, p);
            text(cr, "PFD 2", cx - 19, cy - 9, kLabelSize, Align::Right, p);
            text(cr, "EICAS", cx + 19, cy - 9, kLabelSize, Align::Left, p);
            break;
        }
        }
        if (c.label) {
            const Box at = c.shape == Shape::IconButton ? kButtonIcons[c.icon] : b;
            place_label(cr, c.label, at, c.place, kLabelSize, p, c.place == Place::Below ? 4 : 3);
        }
    }
}

void paint_mcp_nav_source(cairo_t* cr, int, int, int right) {
    cairo_translate(cr, -kNavSourceIcon.x, -kNavSourceIcon.y);
    nav_source_knob(cr, right != 0);
}

void paint_mcp_button(cairo_t* cr, int w, int h, int pressed) { mcp_button(cr, {0, 0, w, h}, pressed != 0); }

}  // namespace resources::art
