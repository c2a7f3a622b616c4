#include "draw/cairo/rotated_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include <pixman.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "draw/cairo/fixed.h"
#include "draw/cairo/fonts.h"

namespace draw::rotated_text {
namespace {

// COCKPIT_PLAIN=1 leaves every run to cairo, to compare against.
bool enabled() {
    static const bool on = [] {
        const char* v = std::getenv("COCKPIT_PLAIN");
        return !(v && *v && *v != '0');
    }();
    return on;
}

// The backend's font options as load flags: grey anti-aliasing with slight
// hinting, global advances ignored, colour glyphs allowed.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_IGNORE_GLOBAL_ADVANCE_WIDTH | FT_LOAD_COLOR;
// FreeType's auto-hinter only serves shapes that keep the axes (a slant, a
// quarter turn); other turns get the font's own hinting.
bool keeps_axes(const FT_Matrix& m) { return (m.yx == 0 && m.xx != 0) || (m.xx == 0 && m.yx != 0); }

// Above this many pixels per em the backend fills glyph paths instead.
constexpr double kMaxScale = 100;

// How the backend splits a run's scale into a character size and a shape:
// the size sets the hinting, the shape turns the hinted outline.
struct Scale {
    FT_F26Dot6 x = 0, y = 0;
    FT_Matrix shape{};
    double x_scale = 1, y_scale = 1;
    double xx = 0, yx = 0, xy = 0, yy = 0;  // pixels per em unit, the run's matrix applied
};

bool split(const TextRun& run, Scale& out) {
    const double xx = run.em_x * run.m[0], yx = run.em_x * run.m[1];
    const double xy = run.em_y * run.m[2], yy = run.em_y * run.m[3];
    const double det = xx * yy - yx * xy;
    if (!std::isfinite(det) || det == 0) return false;
    double x_scale = std::hypot(xx, yx);
    double y_scale = x_scale != 0 ? std::fabs(det) / x_scale : 0.0;
    if (x_scale < 1.0) x_scale = 1.0;
    if (y_scale < 1.0) y_scale = 1.0;
    if (x_scale > kMaxScale || y_scale > kMaxScale) return false;
    const double sx = 1.0 / x_scale, sy = 1.0 / y_scale;
    out.shape.xx = static_cast<FT_Fixed>(sx * xx * 65536.0);
    out.shape.yx = -static_cast<FT_Fixed>(sx * yx * 65536.0);
    out.shape.xy = -static_cast<FT_Fixed>(sy * xy * 65536.0);
    out.shape.yy = static_cast<FT_Fixed>(sy * yy * 65536.0);
    out.x_scale = x_scale;
    out.y_scale = y_scale;
    out.xx = xx;
    out.yx = yx;
    out.xy = xy;
    out.yy = yy;
    out.x = static_cast<FT_F26Dot6>(x_scale * 64.0 + .5);
    out.y = static_cast<FT_F26Dot6>(y_scale * 64.0 + .5);
    return true;
}

// A hinted, untransformed outline and its metrics in font units.
struct Outline {
    FT_Glyph glyph = nullptr;  // null when the glyph has no outline to turn
    FT_Glyph_Metrics metrics{};
};

// Outlines by face, size and glyph, kept for the process.
class Outlines {
public:
    const Outline& get(bool bold, FT_F26Dot6 x, FT_F26Dot6 y, bool own_hints, uint32_t glyph) {
        const auto key = std::make_tuple(bold, x, y, own_hints, glyph);
        auto it = glyphs_.find(key);
        if (it != glyphs_.end()) return it->second;
        Outline out;
        FT_Glyph& g = out.glyph;
        FT_Face face = open(bold);
        if (face && (x != size_[bold][0] || y != size_[bold][1])) {
            if (FT_Set_Char_Size(face, x, y, 0, 0) == 0) {
                size_[bold][0] = x;
                size_[bold][1] = y;
            } else {
                face = nullptr;
                size_[bold][0] = size_[bold][1] = -1;
            }
        }
        if (!face || FT_Load_Glyph(face, glyph, kLoadFlags | (own_hints ? FT_LOAD_NO_AUTOHINT : 0)) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || FT_Get_Glyph(face->glyph, &g) != 0 ||
            !em_metrics(face, bold, glyph, out.metrics)) {
            if (g) FT_Done_Glyph(g);
            g = nullptr;
        }
        return glyphs_[key] = out;
    }

    std::mutex mutex;
    double units_per_em(bool bold) {
        FT_Face f = open(bold);
        return f ? f->units_per_EM : 2048;
    }

private:
    // The backend measures glyphs at one pixel per font unit, unturned.
    bool em_metrics(FT_Face face, bool bold, uint32_t glyph, FT_Glyph_Metrics& out) {
        const FT_F26Dot6 em = static_cast<FT_F26Dot6>(face->units_per_EM * 64.0 + .5);
        size_[bold][0] = size_[bold][1] = -1;
        if (FT_Set_Char_Size(face, em, em, 0, 0) != 0 || FT_Load_Glyph(face, glyph, kLoadFlags) != 0) return false;
        out = face->glyph->metrics;
        return true;
    }

    FT_Face open(bool bold) {
        if (tried_[bold]) return faces_[bold];
        tried_[bold] = true;
        if (!library_ && FT_Init_FreeType(&library_) != 0) library_ = nullptr;
        const fonts::Face& f = fonts::face(bold);
        if (library_ && FT_New_Face(library_, f.file.c_str(), f.index, &faces_[bold]) != 0) faces_[bold] = nullptr;
        return faces_[bold];
    }

    FT_Library library_ = nullptr;
    FT_Face faces_[2] = {};
    bool tried_[2] = {};
    FT_F26Dot6 size_[2][2] = {{-1, -1}, {-1, -1}};
    std::map<std::tuple<bool, FT_F26Dot6, FT_F26Dot6, bool, uint32_t>, Outline> glyphs_;
};

Outlines& outlines() {
    static Outlines* o = new Outlines;  // lives for the process, like the faces
    return *o;
}

struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open
};

// One rendered glyph: its coverage and where its top-left lands.
struct Mask {
    int x = 0, y = 0, width = 0, height = 0, stride = 0;
    std::vector<uint8_t> alpha;
};

// Positions round as the backend's do: to nearest, halves upwards.
int round_pos(double v) { return static_cast<int>(std::floor(v + 0.5)); }

struct Box {
    int32_t x1 = INT32_MAX, y1 = INT32_MAX, x2 = INT32_MIN, y2 = INT32_MIN;
};

// A glyph's box on the device from its metrics, relative to its origin, as
// the backend measures it (the box decides the run's extents and whether
// its glyphs overlap).
Box metric_box(const Scale& s, const FT_Glyph_Metrics& m, double units_per_em) {
    const double xf = 1 / units_per_em, yf = 1 / units_per_em;
    const double xb = (m.horiBearingX / 64.0) * xf, yb = (-m.horiBearingY / 64.0) * yf;
    const double w = (m.width / 64.0) * xf, h = (m.height / 64.0) * yf;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool first = true;
    for (double hm = 0.0; hm <= 1.0; hm += 1.0)
        for (double wm = 0.0; wm <= 1.0; wm += 1.0) {
            const double fx = xb + w * wm, fy = yb + h * hm;
            const double dx = s.xx * fx + s.xy * fy, dy = s.yx * fx + s.yy * fy;
            if (first) {
                x0 = x1 = dx;
                y0 = y1 = dy;
                first = false;
            } else {
                x0 = std::min(x0, dx);
                x1 = std::max(x1, dx);
                y0 = std::min(y0, dy);
                y1 = std::max(y1, dy);
            }
        }
    return {to_fixed(x0), to_fixed(y0), to_fixed(x1), to_fixed(y1)};
}

int fixed_floor(int32_t f) { return f >> 8; }
int fixed_ceil(int32_t f) { return f > 0 ? ((f - 1) >> 8) + 1 : -((-f) >> 8); }

// The masks of a run's glyphs, the union of their metric boxes rounded out,
// and whether any two boxes overlap (then the backend draws them through
// one mask over that union).
bool render(const TextRun& run, std::vector<Mask>& masks, PixelBox& within, bool& one_mask) {
    Scale s;
    if (!split(run, s)) return false;
    Outlines& o = outlines();
    std::lock_guard<std::mutex> lock(o.mutex);
    Box all;
    for (int i = 0; i < run.count; ++i) {
        const Outline& cached = o.get(run.bold, s.x, s.y, !keeps_axes(s.shape), run.glyphs[i].index);
        if (!cached.glyph) return false;
        {
            const double gx = run.glyphs[i].x, gy = run.glyphs[i].y;
            const int32_t ox = round_pos(run.m[0] * gx + run.m[2] * gy + run.m[4]) * 256;
            const int32_t oy = round_pos(run.m[1] * gx + run.m[3] * gy + run.m[5]) * 256;
            const Box b = metric_box(s, cached.metrics, o.units_per_em(run.bold));
            const Box g{ox + b.x1, oy + b.y1, ox + b.x2, oy + b.y2};
            // Glyphs whose boxes overlap are drawn through one mask.
            if (g.x1 != g.x2 && g.y1 != g.y2 && g.x2 > all.x1 && g.x1 < all.x2 && g.y2 > all.y1 && g.y1 < all.y2)
                one_mask = true;
            all.x1 = std::min(all.x1, ox + b.x1);
            all.y1 = std::min(all.y1, oy + b.y1);
            all.x2 = std::max(all.x2, ox + b.x2);
            all.y2 = std::max(all.y2, oy + b.y2);
        }
        FT_Glyph g = nullptr;
        if (FT_Glyph_Copy(cached.glyph, &g) != 0) return false;
        if (FT_Glyph_Transform(g, &s.shape, nullptr) != 0 || FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
            FT_Done_Glyph(g);
            return false;
        }
        const auto* bg = reinterpret_cast<FT_BitmapGlyph>(g);
        const FT_Bitmap& b = bg->bitmap;
        if (b.pixel_mode != FT_PIXEL_MODE_GRAY && b.rows * b.width != 0) {
            FT_Done_Glyph(g);
            return false;
        }
        Mask m;
        m.width = static_cast<int>(b.width);
        m.height = static_cast<int>(b.rows);
        if (m.width > 0 && m.height > 0) {
            const double gx = run.glyphs[i].x, gy = run.glyphs[i].y;
            m.x = round_pos(run.m[0] * gx + run.m[2] * gy + run.m[4]) + bg->left;
            m.y = round_pos(run.m[1] * gx + run.m[3] * gy + run.m[5]) - bg->top;
            m.stride = (m.width + 3) & ~3;
            m.alpha.assign(static_cast<size_t>(m.stride) * m.height, 0);
            for (int r = 0; r < m.height; ++r)
                std::memcpy(&m.alpha[static_cast<size_t>(r) * m.stride], b.buffer + static_cast<ptrdiff_t>(r) * b.pitch,
                            static_cast<size_t>(m.width));
            masks.push_back(std::move(m));
        }
        FT_Done_Glyph(g);
    }
    if (all.x1 < all.x2)
        within = {fixed_floor(all.x1), fixed_floor(all.y1), fixed_ceil(all.x2), fixed_ceil(all.y2)};
    else
        within = {};
    return true;
}

}  // namespace

bool show(cairo_surface_t* surface, const TextRun& run, uint32_t rgb) {
    if (!enabled() || run.gdi || run.count <= 0 || (run.m[1] == 0 && run.m[2] == 0)) return false;
    std::vector<Mask> masks;
    PixelBox within;
    bool one_mask = false;
    if (!render(run, masks, within, one_mask)) return false;

    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height,
                                                   reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface)),
                                                   cairo_image_surface_get_stride(surface));
    const pixman_color_t color{static_cast<uint16_t>(((rgb >> 16) & 0xFF) * 257),
                               static_cast<uint16_t>(((rgb >> 8) & 0xFF) * 257), static_cast<uint16_t>((rgb & 0xFF) * 257),
                               0xFFFF};
    pixman_image_t* src = pixman_image_create_solid_fill(&color);
    // Overlapping glyphs add up in one mask over the run's extents, within
    // the canvas; the others go on one by one.
    const int ex0 = std::max(within.x0, 0), ey0 = std::max(within.y0, 0);
    const int ex1 = std::min(within.x1, width), ey1 = std::min(within.y1, height);
    pixman_image_t* sum = nullptr;
    if (one_mask) {
        if (ex0 >= ex1 || ey0 >= ey1) masks.clear();
        else sum = pixman_image_create_bits(PIXMAN_a8, ex1 - ex0, ey1 - ey0, nullptr, 0);
    }
    for (Mask& m : masks) {
        pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, m.width, m.height,
                                                        reinterpret_cast<uint32_t*>(m.alpha.data()), m.stride);
        if (sum)
            pixman_image_composite32(PIXMAN_OP_ADD, mask, nullptr, sum, 0, 0, 0, 0, m.x - ex0, m.y - ey0, m.width,
                                     m.height);
        else
            pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, m.x, m.y, m.width, m.height);
        pixman_image_unref(mask);
    }
    if (sum) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, sum, dst, 0, 0, 0, 0, ex0, ey0, ex1 - ex0, ey1 - ey0);
        pixman_image_unref(sum);
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    cairo_surface_mark_dirty(surface);
    return true;
}

}  // namespace draw::rotated_text
