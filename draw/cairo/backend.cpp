// The Cairo backend's side of the front: a graphics context is the canvas
// device itself, vector text is laid out with the face's own advances.

#include <utility>
#include <vector>

#include "draw/backend.h"
#include "draw/cairo/device.h"
#include "draw/cairo/fonts.h"
#include "draw/text.h"

namespace draw::backend {

struct Context {
    Device* dc;
};

Context* open(Device* dc) { return new Context{dc}; }
void close(Context* ctx) { delete ctx; }

void size(const Context* ctx, int& width, int& height) {
    width = ctx->dc->width();
    height = ctx->dc->height();
}

bool recording(const Context* ctx) { return ctx->dc->recording(); }

void shape(Context* ctx, Kind kind, Op&& op) { ctx->dc->shape(kind, std::move(op)); }

void text(Context* ctx, Op&& op, const VectorText& run) {
    const fonts::Face& face = fonts::face(run.bold);
    thread_local std::vector<Glyph> glyphs;  // reused: a run's glyphs are only read while it is drawn
    glyphs.clear();
    const double baseline = run.y + run.em * fonts::kAscent / fonts::kUnitsPerEm;
    double units = 0;  // summed as measure() does, so both agree exactly
    enc::each_wide(run.text, run.length, [&](uint32_t c) {
        const uint32_t g = face.glyph(c);
        glyphs.push_back({g, run.x + units * run.em / fonts::kUnitsPerEm, baseline});
        units += face.advance_of(g);
    });
    TextRun r;
    r.bold = run.bold;
    r.em_x = r.em_y = run.em;
    for (int i = 0; i < 6; ++i) r.m[i] = run.m[i];
    r.glyphs = glyphs.data();
    r.count = static_cast<int>(glyphs.size());
    ctx->dc->text(std::move(op), r);
}

// Unhinted advance width; the height is the face's line spacing.
void measure(const Context*, const wchar_t* text, int length, double em, bool bold, double& width,
             double& height) {
    const fonts::Face& face = fonts::face(bold);
    double units = 0;
    enc::each_wide(text, length, [&](uint32_t c) { units += face.advance_of(face.glyph(c)); });
    width = units * em / fonts::kUnitsPerEm;
    height = em * fonts::kLineSpacing / fonts::kUnitsPerEm;
}

// Cairo needs no start: any token will do.
int startup(uintptr_t* token) {
    *token = 1;
    return 0;
}
void shutdown(uintptr_t) {}

}  // namespace draw::backend
