// Drawing helpers shared by the panel painters.
#include "resources/art.h"

#include "draw/cairo/fonts.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace resources::art {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Lets unique_ptr drop the cairo reference on every way out of render().
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// Blend a toward b by t (0..1), per channel.
uint32_t mix(uint32_t a, uint32_t b, double t) {
    // Works on bits 0, 8 and 16, so the top byte of the result stays 0. For example, 0xBFC3C7
    // mixed 0.22 toward black gives 0x95989B. A t outside 0..1 could push a channel past its eight
    // bits.
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= static_cast<uint32_t>(std::lround(ca + (cb - ca) * t)) << shift;
    }
    return out;
}

void select_font(cairo_t* cr, double size, bool bold) {
    // The same Liberation Sans faces the displays draw with.
    cairo_set_font_face(cr, draw::fonts::face(bold).cairo);
    // Face and size stay set in the context after the call, so each caller that draws or measures
    // selects its own first.
    cairo_set_font_size(cr, size);
}

}  // namespace

// Runs a painter on a temporary cairo surface and copies the result into a Bitmap of opaque
// pixels. The variant goes to the painter untouched; each painter gives it its own meaning, such
// as a look number or a set of flag bits.
Bitmap render(uint32_t id, int width, int height, int depth, Painter paint, int variant) {
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    {
        // The inner scope destroys the context, and with it its hold on the surface, before the
        // pixels are read.
        std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
        // Small legends stay crisp only with full hinting and grey antialiasing.
        cairo_font_options_t* fo = cairo_font_options_create();
        cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_FULL);
        // Hinted metrics round glyph advances to whole pixels, which also affects the widths
        // text_width() reports.
        cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_ON);
        cairo_set_font_options(cr.get(), fo);
        // The context keeps its own copy of the options, so they can be freed before painting.
        cairo_font_options_destroy(fo);
        // Start from black so that any pixel a painter misses is still opaque.
        cairo_set_source_rgb(cr.get(), 0, 0, 0);
        cairo_paint(cr.get());
        paint(cr.get(), width, height, variant);
    }
    // Cairo requires a flush before the surface memory is read directly, or pending drawing may be
    // absent from it.
    cairo_surface_flush(surface.get());

    Bitmap bm;
    bm.id = id;
    bm.width = width;
    bm.height = height;
    // Depth is only recorded here; the pixels below are stored as 32-bit values whatever it says.
    bm.depth = depth;
    bm.argb.resize(static_cast<size_t>(width) * height);
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // Stride is in bytes and may exceed width * 4, so every row is located from it rather than by
    // running on from the last pixel.
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        // ARGB32 holds each pixel as a native-endian 32-bit word, so reading it as uint32_t yields
        // alpha in the top byte and blue in the lowest. The copy keeps the colour bits and forces
        // alpha to 0xFF.
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x)
            bm.argb[static_cast<size_t>(y) * width + x] = 0xFF000000u | (row[x] & 0x00FFFFFFu);
    }
    return bm;
}

// The table is static, so the returned reference stays valid and painters may hold on to it. Any
// look other than Lit gets the day row, whose halo of 0 switches off the glow in text().
const Palette& palette(Look look) {
    // One row a look, its colours in the order of Palette's fields.
    static const Palette looks[] = {
        // paint   light     dark      legend    halo      cap       light     dark      mark
        {0x9A9FA4, 0xC4C8CC, 0x5C6065, 0x101214, 0x000000, 0xBFC3C7, 0xE6E8EA, 0x5E6266, 0x34373A},  // day
        {0x2A2D30, 0x464A4E, 0x141516, 0xFFEBC2, 0xFF9A2E, 0x3B3E42, 0x5A5E63, 0x18191B, 0xFFD890},  // lit
    };
    return looks[look == Look::Lit ? 1 : 0];
}

void set_color(cairo_t* cr, uint32_t rgb, double alpha) {
    // Replaces whatever source the context had, including a gradient set by an earlier step.
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                          (rgb & 0xFF) / 255.0, alpha);
}

void fill_rect(cairo_t* cr, double x, double y, double w, double h, uint32_t rgb) {
    set_color(cr, rgb);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// Draws one-pixel rings, each a pixel further in. The dark edges come after the light ones, so the
// top-right and bottom-left corners end up dark.
void bevel(cairo_t* cr, Box b, uint32_t light, uint32_t dark, int thickness) {
    for (int i = 0; i < thickness; ++i) {
        const int x = b.x + i, y = b.y + i, w = b.w - 2 * i, h = b.h - 2 * i;
        // Stops once the rings use up the box: a 3 by 3 box has rings of size 3 and 1, and a third
        // would have size -1.
        if (w <= 0 || h <= 0) break;
        fill_rect(cr, x, y, w, 1, light);
        fill_rect(cr, x, y, 1, h, light);
        fill_rect(cr, x, y + h - 1, w, 1, dark);
        fill_rect(cr, x + w - 1, y, 1, h, dark);
    }
}

// A dark line with a fainter light one beside it reads as a groove cut into the paint.
void engrave(cairo_t* cr, double x0, double y0, double x1, double y1, const Palette& p) {
    cairo_set_line_width(cr, 1.0);
    set_color(cr, p.paint_dark);
    // The half pixel centres a one-pixel stroke on a pixel column or row; on whole coordinates it
    // would smear over two.
    cairo_move_to(cr, x0 + 0.5, y0 + 0.5);
    cairo_line_to(cr, x1 + 0.5, y1 + 0.5);
    cairo_stroke(cr);
    set_color(cr, p.paint_light, 0.7);
    // The light line goes one pixel right of a vertical groove and one pixel below any other. A
    // vertical groove at x = 79 is dark in column 79 and light in column 80.
    const bool vertical = std::fabs(x1 - x0) < std::fabs(y1 - y0);
    const double dx = vertical ? 1 : 0, dy = vertical ? 0 : 1;
    cairo_move_to(cr, x0 + dx + 0.5, y0 + dy + 0.5);
    cairo_line_to(cr, x1 + dx + 0.5, y1 + dy + 0.5);
    cairo_stroke(cr);
}

// The larger dark disc sits half a pixel right and down, so it shows as a shadow around the head.
static void screw(cairo_t* cr, double cx, double cy, const Palette& p) {
    set_color(cr, p.paint_dark);
    cairo_arc(cr, cx + 0.5, cy + 0.5, 2.6, 0, 2 * kPi);
    cairo_fill(cr);
    set_color(cr, mix(p.paint, p.paint_light, 0.5));
    cairo_arc(cr, cx, cy, 2.1, 0, 2 * kPi);
    cairo_fill(cr);
    set_color(cr, p.paint_dark);
    cairo_set_line_width(cr, 1.0);
    cairo_move_to(cr, cx - 1.6, cy + 1.1);
    cairo_line_to(cr, cx + 1.6, cy - 1.1);
    cairo_stroke(cr);
}

// Paints from back to front, so the order matters: the sheen must come before the outline, bevel
// and screws or it would tint them.
void panel_base(cairo_t* cr, int width, int height, const Palette& p) {
    fill_rect(cr, 0, 0, width, height, p.paint);
    // A faint vertical sheen keeps large areas of paint from looking flat.
    cairo_pattern_t* sheen = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgba(sheen, 0, 1, 1, 1, 0.06);
    cairo_pattern_add_color_stop_rgba(sheen, 1, 0, 0, 0, 0.08);
    cairo_set_source(cr, sheen);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_pattern_destroy(sheen);

    fill_rect(cr, 0, 0, width, 1, p.paint_dark);
    fill_rect(cr, 0, height - 1, width, 1, p.paint_dark);
    fill_rect(cr, 0, 0, 1, height, p.paint_dark);
    fill_rect(cr, width - 1, 0, 1, height, p.paint_dark);
    // Inset by one pixel so that the dark outline just drawn stays visible.
    bevel(cr, {1, 1, width - 2, height - 2}, p.paint_light, mix(p.paint, p.paint_dark, 0.6));

    screw(cr, 5, 5, p);
    screw(cr, width - 6, 5, p);
    screw(cr, 5, height - 6, p);
    screw(cr, width - 6, height - 6, p);
}

// Returns the palette it painted with, so the caller draws the controls in matching colours.
const Palette& face_base(cairo_t* cr, int width, int height, bool lit) {
    const Palette& p = palette(lit ? Look::Lit : Look::Day);
    panel_base(cr, width, height, p);
    return p;
}

void push_button(cairo_t* cr, Box b, const Palette& p, bool pressed, bool lit) {
    // Dark well the cap sits in.
    fill_rect(cr, b.x, b.y, b.w, b.h, 0x141516);
    // The cap has the same size in both states and moves one pixel right and down when pressed. A
    // 23 by 16 box has a 20 by 13 cap, at offset (1, 1) released and (2, 2) pressed.
    Box cap = pressed ? Box{b.x + 2, b.y + 2, b.w - 3, b.h - 3} : Box{b.x + 1, b.y + 1, b.w - 3, b.h - 3};
    const uint32_t face = pressed ? mix(p.cap, 0x000000, 0.22) : p.cap;

    cairo_pattern_t* g = cairo_pattern_create_linear(0, cap.y, 0, cap.y + cap.h);
    auto stop = [g](double at, uint32_t c) {
        cairo_pattern_add_color_stop_rgb(g, at, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                         (c & 0xFF) / 255.0);
    };
    // A released cap runs from lighter to darker and looks domed; a pressed one is nearly flat.
    stop(0, mix(face, 0xFFFFFF, pressed ? 0.0 : 0.12));
    stop(1, mix(face, 0x000000, pressed ? 0.05 : 0.12));
    cairo_set_source(cr, g);
    cairo_rectangle(cr, cap.x, cap.y, cap.w, cap.h);
    cairo_fill(cr);
    cairo_pattern_destroy(g);

    // Pressing puts the dark edge at the top and left, which makes the cap look sunk.
    if (pressed)
        bevel(cr, cap, p.cap_dark, mix(face, p.cap_light, 0.4));
    else
        bevel(cr, cap, p.cap_light, p.cap_dark);
    // These lines fall in the well just outside the released cap; a pressed cap covers that row
    // and column.
    if (!pressed) {
        // Drop shadow below and right of the released cap.
        fill_rect(cr, b.x + 2, b.y + b.h - 2, b.w - 3, 1, 0x0A0A0B);
        fill_rect(cr, b.x + b.w - 2, b.y + 2, 1, b.h - 3, 0x0A0A0B);
    }

    // Legend strip across the cap; it glows on the lit pictures.
    const double sw = std::max(4.0, std::floor(cap.w * 0.55)), sh = cap.h >= 12 ? 2 : 1;
    // Flooring keeps the strip on whole pixels. For a 20 by 13 cap at (1, 1) the strip is 11 by 2,
    // placed at (5, 6).
    const double sx = std::floor(cap.x + (cap.w - sw) / 2), sy = std::floor(cap.y + (cap.h - sh) / 2);
    if (lit) {
        // A palette without a halo colour glows in the colour of the mark instead.
        set_color(cr, p.halo ? p.halo : p.cap_mark, 0.35);
        cairo_rectangle(cr, sx - 1, sy - 1, sw + 2, sh + 2);
        cairo_fill(cr);
    }
    // The strip dims with a pressed cap only on unlit pictures; a lit one keeps its full colour.
    fill_rect(cr, sx, sy, sw, sh, pressed && !lit ? mix(p.cap_mark, face, 0.3) : p.cap_mark);
}

// Builds the knob in layers from shadow to pointer. The save and restore keep its line width,
// round caps and colours from leaking into the caller's later drawing.
void knob(cairo_t* cr, double cx, double cy, double r, double pointer_deg, bool lit) {
    cairo_save(cr);
    set_color(cr, 0x000000, 0.35);
    cairo_arc(cr, cx + 0.8, cy + 1.0, r + 0.6, 0, 2 * kPi);
    cairo_fill(cr);

    // Knurled skirt.
    set_color(cr, 0x1C1E20);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_fill(cr);
    // The tooth count grows with the radius but never falls below 12: r = 10.5 gives 27, while r =
    // 4 would give 10 and gets 12.
    const int teeth = std::max(12, static_cast<int>(r * 2.6));
    cairo_set_line_width(cr, 1.0);
    set_color(cr, 0x54585D);
    for (int i = 0; i < teeth; ++i) {
        const double a = 2 * kPi * i / teeth;
        cairo_move_to(cr, cx + std::cos(a) * r * 0.80, cy + std::sin(a) * r * 0.80);
        cairo_line_to(cr, cx + std::cos(a) * (r - 0.4), cy + std::sin(a) * (r - 0.4));
    }
    // All the teeth are gathered in one path and stroked together.
    cairo_stroke(cr);
    set_color(cr, 0xA0A5AA, 0.45);
    cairo_set_line_width(cr, 1.0);
    // With y pointing down, cairo angles run clockwise, so this highlight goes from the left side
    // over the top to the upper right.
    cairo_arc(cr, cx, cy, r - 0.5, kPi * 1.05, kPi * 1.7);
    cairo_stroke(cr);

    // Domed cap.
    const double rc = r * 0.70;
    // The inner circle is shifted up and left, which puts the bright spot where light from that
    // side would fall.
    cairo_pattern_t* g = cairo_pattern_create_radial(cx - rc * 0.35, cy - rc * 0.4, rc * 0.1, cx, cy, rc);
    cairo_pattern_add_color_stop_rgb(g, 0, 0x7A / 255.0, 0x7F / 255.0, 0x84 / 255.0);
    cairo_pattern_add_color_stop_rgb(g, 1, 0x26 / 255.0, 0x28 / 255.0, 0x2B / 255.0);
    cairo_set_source(cr, g);
    cairo_arc(cr, cx, cy, rc, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(g);

    // NaN asks for a knob without a pointer, as dual_knob() does.
    if (!std::isnan(pointer_deg)) {
        // Subtracting 90 makes 0 degrees point straight up, with positive angles turning
        // clockwise; 90 points right.
        const double a = (pointer_deg - 90) * kPi / 180;
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_width(cr, std::max(1.4, r * 0.14));
        set_color(cr, lit ? 0xFFE2A8 : 0xF2F2F2);
        cairo_move_to(cr, cx + std::cos(a) * r * 0.15, cy + std::sin(a) * r * 0.15);
        cairo_line_to(cr, cx + std::cos(a) * r * 0.92, cy + std::sin(a) * r * 0.92);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// The outer knob must be drawn first, because the gap and the inner knob are painted over its
// middle.
void dual_knob(cairo_t* cr, double cx, double cy, double r_out, double r_in, bool lit) {
    knob(cr, cx, cy, r_out, NAN, lit);
    // A dark gap and a lit rim set the inner knob apart from the outer ring.
    set_color(cr, 0x070708);
    cairo_arc(cr, cx, cy, r_in + 1.3, 0, 2 * kPi);
    cairo_fill(cr);
    knob(cr, cx, cy, r_in, NAN, lit);
    set_color(cr, 0xB0B5BA, 0.55);
    cairo_set_line_width(cr, 1.0);
    cairo_arc(cr, cx, cy, r_in - 0.5, 0, 2 * kPi);
    cairo_stroke(cr);
}

// Fills a triangle whose tip points left for -1, right for 1 and up for -2; any other value,
// including the 2 that callers pass, points down.
void chevron(cairo_t* cr, double cx, double cy, double size, int dir, uint32_t rgb) {
    set_color(cr, rgb);
    const double s = size / 2;
    switch (dir) {
    case -1:
        cairo_move_to(cr, cx - s, cy);
        cairo_line_to(cr, cx + s, cy - s);
        cairo_line_to(cr, cx + s, cy + s);
        break;
    case 1:
        cairo_move_to(cr, cx + s, cy);
        cairo_line_to(cr, cx - s, cy - s);
        cairo_line_to(cr, cx - s, cy + s);
        break;
    case -2:
        cairo_move_to(cr, cx, cy - s);
        cairo_line_to(cr, cx + s, cy + s);
        cairo_line_to(cr, cx - s, cy + s);
        break;
    default:
        cairo_move_to(cr, cx, cy + s);
        cairo_line_to(cr, cx + s, cy - s);
        cairo_line_to(cr, cx - s, cy - s);
        break;
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Returns the advance rather than the inked width, so trailing spaces count. The font stays
// selected in the context.
double text_width(cairo_t* cr, const char* s, double size, bool bold) {
    select_font(cr, size, bold);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, s, &ext);
    return ext.x_advance;
}

// Turns the anchor x into the left edge of the text, rounded to a whole pixel so glyphs stay
// sharp. Centred text 10 wide at x = 52.5 starts at 48.
static double aligned_x(cairo_t* cr, const char* s, double x, double size, Align align, bool bold) {
    if (align == Align::Left) return std::round(x);
    const double w = text_width(cr, s, size, bold);
    return std::round(align == Align::Centre ? x - w / 2 : x - w);
}

void text_color(cairo_t* cr, const char* s, double x, double y, double size, Align align,
                uint32_t rgb, bool bold) {
    const double left = aligned_x(cr, s, x, size, align, bold);
    // Needed even after aligned_x(), which returns without selecting a font for left-aligned text.
    select_font(cr, size, bold);
    set_color(cr, rgb);
    cairo_move_to(cr, left, std::round(y));
    cairo_show_text(cr, s);
}

void text(cairo_t* cr, const char* s, double x, double y, double size, Align align,
          const Palette& p, bool bold) {
    // The glow is a wide, faint stroke of the glyph outlines, laid down first so that the legend
    // drawn by text_color() lands on top at the same position.
    if (p.halo) {
        const double left = aligned_x(cr, s, x, size, align, bold);
        select_font(cr, size, bold);
        // Keeps the wide line and round joins from affecting later strokes.
        cairo_save(cr);
        cairo_move_to(cr, left, std::round(y));
        cairo_text_path(cr, s);
        set_color(cr, p.halo, 0.22);
        cairo_set_line_width(cr, 2.2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    text_color(cr, s, x, y, size, align, p.legend, bold);
}

void place_label(cairo_t* cr, const char* s, Box b, Place place, double size, const Palette& p,
                 double gap) {
    const double cap = std::round(size * 0.72);  // cap height of the face
    switch (place) {
    case Place::None:
        return;
    case Place::Above:
        // The y passed to text() is a baseline, so a label above needs only the gap: a box at y =
        // 17 with gap 3 puts it at 14.
        text(cr, s, b.cx(), b.y - gap, size, Align::Centre, p);
        return;
    case Place::Below:
        // Below the box the cap height is added too, or the letters would rise into the box; at
        // size 8 that is 6 pixels.
        text(cr, s, b.cx(), b.y + b.h + gap + cap, size, Align::Centre, p);
        return;
    case Place::Left:
        // Half the cap height below the box's centre puts the middle of the capitals on that
        // centre.
        text(cr, s, b.x - gap, b.cy() + cap / 2, size, Align::Right, p);
        return;
    case Place::Right:
        text(cr, s, b.x + b.w + gap, b.cy() + cap / 2, size, Align::Left, p);
        return;
    case Place::Inside:
        text(cr, s, b.cx(), b.cy() + cap / 2, size, Align::Centre, p);
        return;
    }
}

// The unnamed last parameter is the variant, kept so the signature fits what render() calls.
void paint_near_black(cairo_t* cr, int w, int h, int) { fill_rect(cr, 0, 0, w, h, kNearBlack); }

void paint_black(cairo_t* cr, int w, int h, int) { fill_rect(cr, 0, 0, w, h, 0x000000); }

}  // namespace resources::art
