// EIC synoptic symbols and design-to-pixel mapping.
#include "eicas/symbols.h"

#include <vector>

#include "eicas/eicas.h"

namespace eicas {

namespace {

float fl(int32_t v) { return static_cast<float>(v); }

}  // namespace

// With Origin::Centre the offset from XM is scaled and truncated on its own, then added to W / 2.
// At sx 1.5, x 44 and its mirror 274 give offsets of -172.5 and 172.5, which truncate to -172 and
// 172.
int32_t page_x(const Frame& f, double design_x, Origin origin) {
    if (origin == Origin::Left) return f.x(design_x);
    return f.W / 2 + f.x(design_x - XM);
}

Px to_px(const Frame& f, DesignPt p, Origin origin) { return {page_x(f, p.x, origin), f.y(p.y)}; }

PxBox to_px(const Frame& f, DesignBox b, Origin origin) {
    // Only the position depends on the origin. Sizes truncate separately, so x + w can fall a
    // pixel short of the mapped right edge.
    return {page_x(f, b.x, origin), f.y(b.y), f.x(b.w), f.y(b.h)};
}

// Whole-pixel points: the toolkit's line, which keeps them as they are.
void line(Frame& f, const draw::Pen& pen, Px a, Px b) { module::line(f.g, pen, a.x, a.y, b.x, b.y); }

void polyline(Frame& f, const draw::Pen& pen, std::span<const Px> pts) {
    std::vector<draw::PointF> out;
    out.reserve(pts.size());
    for (const Px& p : pts) out.push_back({fl(p.x), fl(p.y)});
    f.g.DrawLines(pen, out.data(), static_cast<int>(out.size()));
}

// Each vertex is rounded by to_px before the pixel overload joins them, so line ends meet boxes
// mapped from the same design points.
void polyline(Frame& f, const draw::Pen& pen, std::span<const DesignPt> pts, Origin origin) {
    std::vector<Px> out;
    out.reserve(pts.size());
    for (const DesignPt& p : pts) out.push_back(to_px(f, p, origin));
    polyline(f, pen, out);
}

void outline_box(Frame& f, const draw::Pen& pen, PxBox b) {
    f.g.DrawRectangle(pen, fl(b.x), fl(b.y), fl(b.w), fl(b.h));
}

void filled_box(Frame& f, const draw::Pen& pen, PxBox b) {
    // Fill first, or the background would cover the inner part of the outline.
    f.g.FillRectangle(f.background_brush, fl(b.x), fl(b.y), fl(b.w), fl(b.h));
    outline_box(f, pen, b);
}

void ring(Frame& f, const draw::Pen& pen, PxBox b) {
    f.g.DrawEllipse(pen, fl(b.x), fl(b.y), fl(b.w), fl(b.h));
}

void filled_circle(Frame& f, const draw::Pen& pen, PxBox b) {
    f.g.FillEllipse(f.background_brush, fl(b.x), fl(b.y), fl(b.w), fl(b.h));
    ring(f, pen, b);
}

void valve(Frame& f, const draw::Pen& pen, PxBox circle, PxBox bar) {
    filled_circle(f, pen, circle);
    outline_box(f, pen, bar);
}

// The arcs span 120 to 240 degrees (left side) and 300 to 60 (right side); straight lines join
// their ends.
void add_pod(draw::GraphicsPath& path, float x, float y, float w, float h) {
    path.AddArc(x, y, w, h, 120, 120);
    path.AddArc(x, y, w, h, 300, 120);
    path.CloseFigure();
}

void add_engine_outline(Frame& f, draw::GraphicsPath& path, const EngineSymbol& e) {
    const PxBox b = to_px(f, e.ellipse);
    add_pod(path, fl(b.x), fl(b.y), fl(b.w), fl(b.h));
}

// Only the base points of `e` are read here; the nacelle comes from `path`, which
// add_engine_outline must have filled already.
void draw_engine(Frame& f, const draw::GraphicsPath& path, const EngineSymbol& e, double dx) {
    const module::ScopedState saved(f.g);
    if (dx != 0) f.g.TranslateTransform(to_f32(dx * f.sx), 0);
    f.g.FillPath(f.background_brush, path);
    f.g.DrawPath(f.blue2, path);
    for (int i = 0; i < 3; ++i) line(f, f.blue2, to_px(f, e.base[i]), to_px(f, e.base[i + 1]));
}

}  // namespace eicas
