// Device-context text on Cairo: fonts by cell height and average width,
// measured glyph by glyph as the platform's rasteriser would, and the runs
// the front placed drawn on their opaque boxes.

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_set>
#include <utility>

#include "draw/backend.h"
#include "draw/cairo/device.h"
#include "draw/cairo/fonts.h"
#include "draw/draw.h"
#include "draw/gdi.h"
#include "draw/geometry.h"
#include "host/num.h"

namespace draw {
namespace {

// Live font handles, so that a stale or foreign handle is refused rather than
// read after it was freed.
std::mutex g_font_mutex;
std::unordered_set<GdiFont*> g_live_fonts;

constexpr int kDefaultCell = 16;

int round_px(double v) { return host::trunc_i32(std::floor(v + 0.5)); }

// The platform's model of a width-scaled font: the em is a whole number of
// pixels, picked from the requested cell height (fractions below about 0.57
// round down, as measured), and the cell is the ascent and descent that em
// really gets, which may differ from the request by a pixel. A requested
// average width scales the glyphs by its ratio to the face's natural average
// width at that em, rounded to whole pixels.
GdiFont make_font(int height, int width, int weight) {
    GdiFont f;
    f.height = height;
    f.width = width;
    f.weight = weight;
    f.bold = weight >= 550;
    const double h = height;  // as double: -INT_MIN would overflow an int
    double em = 0;
    if (height > 0)
        em = std::floor(h * fonts::kUnitsPerEm / fonts::kCell + 0.43);
    else if (height < 0)
        em = -h;
    else
        em = std::floor(kDefaultCell * fonts::kUnitsPerEm / fonts::kCell + 0.43);
    if (!(em >= 1 && em <= geom::kMaxEm)) {
        f.em = em;  // refused by usable()
        return f;
    }
    f.em = em;
    f.ascent = round_px(em * fonts::kAscent / fonts::kUnitsPerEm);
    f.cell = f.ascent + round_px(em * fonts::kDescent / fonts::kUnitsPerEm);
    const double avg = f.bold ? fonts::kAverageWidthBold : fonts::kAverageWidth;
    f.natural = std::max(1, round_px(em * avg / fonts::kUnitsPerEm));
    const double asked = std::fabs(static_cast<double>(width));
    f.average = width != 0 && asked <= geom::kMaxEm ? static_cast<int>(asked) : f.natural;
    f.em_x = width != 0 ? (asked <= geom::kMaxEm ? em * f.average / f.natural : 0) : em;
    return f;
}

// A glyph's advance as the platform's rasteriser gives it: scaled to the em
// in 1/64 pixel, rounded to whole pixels (halves up), then scaled by the
// requested width over the natural one and rounded up.
double advance_px(const GdiFont& f, double units) {
    const int64_t a64 = static_cast<int64_t>(std::floor(units * f.em * 64 / fonts::kUnitsPerEm + 0.5));
    const int64_t hinted = (a64 + 32) >> 6;
    const int64_t s64 = (hinted * 64 * f.average + f.natural / 2) / f.natural;
    return static_cast<double>((s64 + 63) >> 6);
}

bool usable(const GdiFont& f) {
    return f.em > 0 && f.em <= geom::kMaxEm && f.em_x > 0 && f.em_x <= geom::kMaxEm;
}

}  // namespace

GdiFont default_gdi_font() {
    return make_font(kDefaultCell, 0, 400);
}

HFONT CreateFontA(int height, int width, int, int, int weight, uint32_t, uint32_t, uint32_t,
                  uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const char*) {
    auto* f = new GdiFont(make_font(height, width, weight));
    std::lock_guard<std::mutex> lock(g_font_mutex);
    g_live_fonts.insert(f);
    return f;
}

HFONT SelectObject(Device* dc, HFONT font) {
    if (!dc) return nullptr;
    GdiFont params = default_gdi_font();
    if (font) {
        std::lock_guard<std::mutex> lock(g_font_mutex);
        if (!g_live_fonts.count(font)) return nullptr;
        params = *font;
    }
    HFONT previous = dc->gdi.selected;
    dc->gdi.selected = font;
    dc->gdi.font = params;
    return previous;
}

bool DeleteObject(HFONT font) {
    if (!font) return false;
    {
        std::lock_guard<std::mutex> lock(g_font_mutex);
        if (g_live_fonts.erase(font) == 0) return false;
    }
    delete font;
    return true;
}

constexpr COLORREF kInvalidColor = 0xFFFFFFFF;

COLORREF SetTextColor(Device* dc, COLORREF color) {
    if (!dc) return kInvalidColor;
    return std::exchange(dc->gdi.text, color & 0xFFFFFF);
}

COLORREF SetBkColor(Device* dc, COLORREF color) {
    if (!dc) return kInvalidColor;
    return std::exchange(dc->gdi.bk, color & 0xFFFFFF);
}

namespace gdi {

void state(Device* dc, bool, State& s) {
    const GdiFont& f = dc->gdi.font;
    s.drawable = usable(f);
    s.glyphs = true;
    s.ascent = f.ascent;
    // The raster needs the colours whether or not the op is kept.
    s.color = geom::colorref_to_rgb(dc->gdi.text);
    s.bg = geom::colorref_to_rgb(dc->gdi.bk);
    s.font_height = f.height;
    s.font_width = f.width;
    s.font_weight = f.weight;
}

// Each advance rounded to whole pixels, the way the device context places
// glyphs.
bool measure(Device* dc, const char*, const char32_t* cps, int length, SIZE& extent, Glyph* glyphs) {
    const GdiFont& f = dc->gdi.font;
    const fonts::Face& face = fonts::face(f.bold);
    double pen = 0;
    for (int i = 0; i < length; ++i) {
        const uint32_t g = face.glyph(static_cast<uint32_t>(cps[i]));
        if (glyphs) glyphs[i] = {g, pen, 0};
        pen += advance_px(f, face.advance_of(g));
    }
    extent.cx = host::trunc_i32(pen);
    extent.cy = f.cell;
    return true;
}

bool size(Device* dc, int& width, int& height) {
    width = dc->width();
    height = dc->height();
    return true;
}

bool recording(Device* dc) { return dc->recording(); }

bool draw(Device* dc, const Run& r, Op&& op) {
    const GdiFont& f = dc->gdi.font;
    TextRun run;
    run.gdi = true;
    run.bold = f.bold;
    run.em_x = f.em_x;
    run.em_y = f.em;
    run.glyphs = r.glyphs;
    run.count = r.count;
    run.box = true;
    run.bg = op.bg;
    run.bx = r.x;
    run.by = r.y;
    run.bw = r.cx;
    run.bh = r.cy;
    dc->text(std::move(op), run);
    return true;
}

}  // namespace gdi
}  // namespace draw
