// Shared drawing helpers and the painters of the panel art. Internal to the
// resources library: gauge code only sees resources.h.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "resources/resources.h"

namespace resources::art {

// Every painter has this shape: draw a width x height picture; `variant`
// selects the look (0 day, 1 lit) or the image of a multi-image icon.
using Painter = void (*)(cairo_t* cr, int width, int height, int variant);

// Paints a picture into a fresh opaque bitmap.
Bitmap render(uint32_t id, int width, int height, int depth, Painter paint, int variant);

// ---- colours and looks ---------------------------------------------------

constexpr uint32_t kNearBlack = 0x030303;

enum class Look { Day = 0, Lit = 1 };

// Colours of one look of the panel paint and its legends.
struct Palette {
    uint32_t paint;        // panel face
    uint32_t paint_light;  // bevel highlight of the face
    uint32_t paint_dark;   // bevel shadow, engraved lines
    uint32_t legend;       // label text
    uint32_t halo;         // glow around lit legends (0 = none)
    uint32_t cap;          // push-button cap
    uint32_t cap_light;
    uint32_t cap_dark;
    uint32_t cap_mark;     // legend strip on a cap
};
const Palette& palette(Look look);

void set_color(cairo_t* cr, uint32_t rgb, double alpha = 1.0);

// ---- shapes --------------------------------------------------------------

struct Box {
    int x, y, w, h;
    double cx() const { return x + w / 2.0; }
    double cy() const { return y + h / 2.0; }
};

void fill_rect(cairo_t* cr, double x, double y, double w, double h, uint32_t rgb);
// A one-pixel raised (or sunk) edge around a box, pixel-aligned.
void bevel(cairo_t* cr, Box b, uint32_t light, uint32_t dark, int thickness = 1);

// Base of every panel face: the paint, a raised outer edge and four screws.
void panel_base(cairo_t* cr, int width, int height, const Palette& p);
// The start of a face painter: the panel base in the day or lit palette,
// which it returns.
const Palette& face_base(cairo_t* cr, int width, int height, bool lit);
// An engraved line (dark with a light lower/right companion).
void engrave(cairo_t* cr, double x0, double y0, double x1, double y1, const Palette& p);

// A square push button filling the box; pressed sinks it by one pixel, lit
// makes the legend strip on its cap glow.
void push_button(cairo_t* cr, Box b, const Palette& p, bool pressed, bool lit);

// A round knurled knob; pointer_deg is clockwise from up, or NaN for none.
void knob(cairo_t* cr, double cx, double cy, double r, double pointer_deg, bool lit);
// A concentric pair: outer skirt of radius r_out and inner knob r_in.
void dual_knob(cairo_t* cr, double cx, double cy, double r_out, double r_in, bool lit);
// A small filled triangle pointing left (-1) or right (+1), up (-2) or down (+2).
void chevron(cairo_t* cr, double cx, double cy, double size, int dir, uint32_t rgb);

// ---- text ----------------------------------------------------------------

enum class Align { Left, Centre, Right };

// Text with its baseline at y; x is its left, centre or right edge. Lit
// palettes draw a soft halo behind the glyphs.
void text(cairo_t* cr, const char* s, double x, double y, double size, Align align,
          const Palette& p, bool bold = true);
void text_color(cairo_t* cr, const char* s, double x, double y, double size, Align align,
                uint32_t rgb, bool bold = true);
double text_width(cairo_t* cr, const char* s, double size, bool bold = true);

// Where a control's label sits relative to its box.
enum class Place { None, Above, Below, Left, Right, Inside };

// A label placed around a box, `gap` pixels from it.
void place_label(cairo_t* cr, const char* s, Box b, Place place, double size, const Palette& p,
                 double gap = 3);

// ---- painters ------------------------------------------------------------

// Display pictures: near-black fill, or black for the small cover square.
void paint_near_black(cairo_t* cr, int w, int h, int variant);
void paint_black(cairo_t* cr, int w, int h, int variant);

// Flight control panel.
void paint_ap_face(cairo_t* cr, int w, int h, int look);
void paint_ap_button(cairo_t* cr, int w, int h, int variant);  // bit0 pressed, bit1 lit
void paint_ap_annunciator(cairo_t* cr, int w, int h, int on);
void paint_ap_wheel_strip(cairo_t* cr, int w, int h, int variant);
void paint_ap_wheel_frame(cairo_t* cr, int w, int h, int variant);

// Radio tuning panel.
void paint_radio_face(cairo_t* cr, int w, int h, int look);
void paint_radio_audio_arrow(cairo_t* cr, int w, int h, int tilted);
void paint_radio_com_selector(cairo_t* cr, int w, int h, int variant);  // bit0 to 2, bit1 lit
void paint_radio_side_lamp(cairo_t* cr, int w, int h, int state);

// Display control panel.
void paint_mcp_face(cairo_t* cr, int w, int h, int look);
void paint_mcp_nav_source(cairo_t* cr, int w, int h, int right);
void paint_mcp_button(cairo_t* cr, int w, int h, int pressed);

// EICAS control panel.
void paint_eic_sel_face(cairo_t* cr, int w, int h, int look);

}  // namespace resources::art
