// The vector front end: world transform, shapes, paths and vector text.
// Everything is brought to device pixels here, checked and culled, and only
// then handed to the device.

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <utility>
#include <vector>

#include "draw/backend.h"
#include "draw/draw.h"
#include "draw/geometry.h"
#include "draw/text.h"
#include "host/num.h"

namespace draw {

using geom::Bounds;

// Maps drawing calls from user coordinates to device pixels and passes them to the backend as ops.
// A Graphics holds a backend context, a world matrix and a smoothing flag. A shape call fills an
// op from its pen or brush, runs its points through the matrix while gathering bounds, and submits
// the op only if those bounds, grown by a pad, touch the device. GraphicsPath keeps its segments
// untransformed and they are flattened when drawn, so the matrix in force at the draw call is the
// one that counts. Text is measured by the backend first, then culled by its four mapped corners.
int GdiplusStartup(uintptr_t* token) {
    if (!token) return 2;  // invalid parameter
    return backend::startup(token);
}

void GdiplusShutdown(uintptr_t token) { backend::shutdown(token); }

// ---- paths -------------------------------------------------------------------

GraphicsPath::Figure& GraphicsPath::open_figure() {
    // A closed figure is not extended: the next segment after CloseFigure begins a new one.
    if (figures_.empty() || figures_.back().closed) figures_.emplace_back();
    return figures_.back();
}

void GraphicsPath::StartFigure() {
    // An empty last figure is reused, so repeated calls do not pile up empty figures.
    if (figures_.empty() || !figures_.back().segs.empty()) figures_.emplace_back();
}

void GraphicsPath::AddLine(float x1, float y1, float x2, float y2) {
    Segment s;
    s.kind = Segment::Line;
    s.a = {x1, y1};
    s.b = {x2, y2};
    open_figure().segs.push_back(s);
}

void GraphicsPath::AddLines(const PointF* pts, int count) {
    if (!pts || count < 2) return;
    // Neighbouring lines store their shared point twice, so 4 points give 3 segments; push_unique
    // drops the repeats when the path is flattened.
    for (int i = 1; i < count; ++i) AddLine(pts[i - 1].X, pts[i - 1].Y, pts[i].X, pts[i].Y);
}

void GraphicsPath::AddArc(float x, float y, float w, float h, float start, float sweep) {
    Segment s;
    s.kind = Segment::Arc;
    s.box = {x, y, w, h};
    s.start = start;
    s.sweep = sweep;
    open_figure().segs.push_back(s);
}

void GraphicsPath::CloseFigure() {
    // Only a figure with segments is closed, so an empty figure is still open and can take the
    // next segment.
    if (!figures_.empty() && !figures_.back().segs.empty()) figures_.back().closed = true;
}

// ---- helpers -------------------------------------------------------------------

namespace {

constexpr uint32_t rgb_of(ARGB c) {
    // Drops the alpha byte: 0x80FF0000 becomes 0xFF0000.
    return c & 0xFFFFFF;
}

// A non-finite width gives a non-finite pad, which culling refuses.
double pen_pad(const Pen& pen) {
    if (!std::isfinite(pen.width())) return std::nan("");
    // A zero or negative width counts as one pixel for culling only; pen_op passes the width on as
    // given.
    const double w = pen.width() > 0 ? pen.width() : 1.0;
    // Half the stroke lies on each side of the line, plus one spare pixel: width 3 gives 2.5,
    // width 0 gives 1.5. The pad is in device pixels without going through the matrix, which holds
    // only rotations and translations; a scaling transform would need the pad scaled too.
    return 0.5 * w + 1.0;
}
constexpr double kFillPad = 1.0;

Op pen_op(Kind k, const Pen& pen, bool aa) {
    Op op;
    op.op = k;
    op.color = rgb_of(pen.color());
    op.width = pen.width();
    op.dash = static_cast<int>(pen.dash());
    op.aa = aa;
    return op;
}

Op brush_op(Kind k, const SolidBrush& brush, bool aa) {
    Op op;
    op.op = k;
    op.color = rgb_of(brush.color());
    op.aa = aa;
    return op;
}

void add_point(const double* m, double x, double y, std::vector<PointF>& out, Bounds& b) {
    double dx, dy;
    geom::apply(m, x, y, dx, dy);
    // Bounds see the double value before it is narrowed. An unusable point is still appended, but
    // it marks the bounds bad and so the whole op is dropped in submit.
    b.add(dx, dy);
    out.push_back({host::to_f32(dx), host::to_f32(dy)});
}

bool on_device(const backend::Context* ctx, const Bounds& b, double pad) {
    int w = 0, h = 0;
    backend::size(ctx, w, h);
    return geom::on_device(w, h, b, pad);
}

void submit(backend::Context* dc, Kind k, Op&& op, const Bounds& b, double pad) {
    if (!on_device(dc, b, pad)) return;
    backend::shape(dc, k, std::move(op));
}

void submit_points(backend::Context* dc, const double* m, Kind k, Op&& op, const PointF* pts, int n,
                   double pad) {
    Bounds b;
    // n must not be negative, as it is converted to an unsigned size; the public callers check
    // their counts first.
    op.p.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) add_point(m, pts[i].X, pts[i].Y, op.p, b);
    submit(dc, k, std::move(op), b, pad);
}

// Rectangles, ellipses and arcs carry the four corners of their box.
void submit_box(backend::Context* dc, const double* m, Kind k, Op&& op, float x, float y, float w, float h,
                double pad) {
    // Written as a negated test so that a NaN size fails it too. An infinite size gets past, but
    // its far corner then marks the bounds bad.
    if (!(w > 0 && h > 0)) return;  // empty or non-finite box: nothing to draw
    Bounds b;
    op.p.reserve(4);
    // The sums are made in double: in float, 1000000 + 0.01 would round back to 1000000, where the
    // steps are 0.0625.
    const double x0 = x, y0 = y, x1 = x0 + static_cast<double>(w), y1 = y0 + static_cast<double>(h);
    // The order TL, TR, BR, BL is what geom::unit_frame reads back. Four corners rather than two
    // let the box stay exact under rotation.
    add_point(m, x0, y0, op.p, b);
    add_point(m, x1, y0, op.p, b);
    add_point(m, x1, y1, op.p, b);
    add_point(m, x0, y1, op.p, b);
    submit(dc, k, std::move(op), b, pad);
}

// Chord count keeping a flattened arc within a tenth of a pixel of the curve.
int arc_steps(double span, double radius) {
    constexpr double kTolerance = 0.1;
    // A chord spanning an angle s strays from its circle by r * (1 - cos(s / 2)); solving for a
    // stray of 0.1 gives this step. Radius 10 gives about 0.283 radians, so a full turn takes 23
    // chords. Tiny radii take quarter turns instead, since below 0.05 the acos argument would drop
    // under -1 and yield NaN.
    const double step =
        radius > kTolerance ? 2 * std::acos(1 - kTolerance / radius) : geom::kPi / 2;
    const double n = std::ceil(std::fabs(span) / step);
    // A zero span or a NaN ends up here as one step, so flatten does not divide by zero.
    if (!(n >= 1)) return 1;
    // The cap outranks the tolerance: a full circle with a radius beyond roughly 21000 pixels
    // strays by more than a tenth of a pixel.
    return n > 1024 ? 1024 : static_cast<int>(n);
}

void push_unique(std::vector<PointF>& out, double x, double y, Bounds& b) {
    b.add(x, y);
    const PointF p{host::to_f32(x), host::to_f32(y)};
    // Compares the values after narrowing, and only with the point just before, so a path that
    // returns to an earlier point keeps it.
    if (!out.empty() && out.back().X == p.X && out.back().Y == p.Y) return;
    out.push_back(p);
}

// Flattens the path's figures to device points. Within a figure each segment
// joins the previous one, as the platform's paths do.
void flatten(const double* m, const GraphicsPath& path, std::vector<Op::Figure>& out, Bounds& b) {
    for (const GraphicsPath::Figure& fig : path.figures()) {
        Op::Figure f;
        f.closed = fig.closed;
        for (const GraphicsPath::Segment& s : fig.segs) {
            double dx, dy;
            if (s.kind == GraphicsPath::Segment::Line) {
                geom::apply(m, s.a.X, s.a.Y, dx, dy);
                // The start point vanishes if it equals the previous segment's end; otherwise it
                // stays and becomes a joining edge. With the identity matrix, (0,0)-(10,0)
                // followed by (10,0)-(10,5) gives three points.
                push_unique(f.p, dx, dy, b);
                geom::apply(m, s.b.X, s.b.Y, dx, dy);
                push_unique(f.p, dx, dy, b);
                continue;
            }
            const RectF& r = s.box;
            if (!std::isfinite(r.X) || !std::isfinite(r.Y) || !std::isfinite(r.Width) ||
                !std::isfinite(r.Height) || !std::isfinite(s.start) || !std::isfinite(s.sweep)) {
                // One non-finite arc spoils the bounds and with them the whole path, whereas an
                // empty box below only skips its own segment.
                b.bad = true;
                continue;
            }
            if (!(r.Width > 0 && r.Height > 0)) continue;  // an empty box adds nothing
            const double rx = r.Width / 2.0, ry = r.Height / 2.0;
            const double cx = r.X + rx, cy = r.Y + ry;
            const double sweep = geom::clamp_sweep(s.sweep);
            // Both ends are converted to parametric angles, which differ from the given ones
            // unless the radii match: with rx 20 and ry 10, 45 degrees becomes about 63.4, the
            // point (8.94, 8.94) from the centre.
            const double t0 = geom::arc_param(s.start, rx, ry);
            const double t1 = geom::arc_param(static_cast<double>(s.start) + sweep, rx, ry);
            // The larger radius gives the finer step. User radii serve as pixel radii because the
            // matrix does not scale.
            const int n = arc_steps(t1 - t0, rx > ry ? rx : ry);
            // Runs through n inclusive, giving n + 1 points so that the arc's exact end is among
            // them.
            for (int i = 0; i <= n; ++i) {
                const double t = t0 + (t1 - t0) * i / n;
                geom::apply(m, cx + rx * std::cos(t), cy + ry * std::sin(t), dx, dy);
                push_unique(f.p, dx, dy, b);
            }
        }
        if (!f.p.empty()) out.push_back(std::move(f));
    }
}

void submit_path(backend::Context* dc, const double* m, Kind k, Op&& op, const GraphicsPath& path,
                 double pad) {
    Bounds b;
    flatten(m, path, op.figures, b);
    if (op.figures.empty()) return;
    submit(dc, k, std::move(op), b, pad);
}

// Cosine and sine of an angle in degrees, exact at the quarter turns so that
// right-angle rotations stay on the pixel grid.
void cos_sin_degrees(double degrees, double& c, double& s) {
    if (!std::isfinite(degrees)) {
        // The NaN enters the matrix, so later shapes and text are culled until ResetTransform, or
        // a Restore to a state kept before, brings back finite values.
        c = s = std::nan("");
        return;
    }
    double r = std::fmod(degrees, 360.0);
    // fmod keeps the sign, so -90 becomes 270 and picks the fourth quarter, (0, -1).
    if (r < 0) r += 360.0;
    if (std::fmod(r, 90.0) == 0) {
        static constexpr double kQuarter[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        // A tiny negative angle plus 360 can round to exactly 360, which gives 4; the mask wraps
        // it to 0 and keeps the index inside the table.
        const int q = static_cast<int>(r / 90.0) & 3;  // r is in [0, 360]
        c = kQuarter[q][0];
        s = kQuarter[q][1];
        return;
    }
    const double a = r * (geom::kPi / 180.0);
    c = std::cos(a);
    s = std::sin(a);
}

int text_length(const wchar_t* text, int length) {
    if (!text) return 0;
    // A negative length means the text is null-terminated.
    if (length < 0) {
        const size_t n = std::wcslen(text);
        return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(n);
    }
    return length;
}

}  // namespace

// ---- Graphics -------------------------------------------------------------------

Graphics::Graphics(Device* dc) : ctx_(dc ? backend::open(dc) : nullptr) {}

Graphics::~Graphics() {
    if (ctx_) backend::close(ctx_);
}

void Graphics::SetSmoothingMode(int mode) {
    if (!ctx_) return;
    switch (mode) {
        case 2:  // high quality
        case SmoothingModeAntiAlias:
        case 5:  // anti-alias 8x4
            aa_ = true;
            break;
        case 0:  // default
        case 1:  // high speed
        case SmoothingModeNone: aa_ = false; break;
        default: break;  // invalid: unchanged
    }
}

// Text is always grey anti-aliased; there is nothing else to select.
void Graphics::SetTextRenderingHint(int) {}

void Graphics::Clear(ARGB color) {
    if (!ctx_) return;
    // Goes to the backend directly, with neither matrix nor culling, as there are no points to
    // test.
    backend::shape(ctx_, Kind::Clear, brush_op(Kind::Clear, SolidBrush(color), aa_));
}

// Both prepend: M = T * M with row vectors, i.e. the new operation acts on
// coordinates before everything already in the matrix.
void Graphics::TranslateTransform(float dx, float dy) {
    if (!ctx_) return;
    // The offset is turned by the matrix so far: after a 90 degree rotation, a translation by (10,
    // 0) moves the origin 10 pixels down the screen.
    m_[4] += m_[0] * dx + m_[2] * dy;
    m_[5] += m_[1] * dx + m_[3] * dy;
}

void Graphics::RotateTransform(float degrees) {
    if (!ctx_) return;
    double c, s;
    cos_sin_degrees(degrees, c, s);
    // All four values are computed before any is stored, since each needs the old ones. The offset
    // is left alone, so the turn is about the current origin: translate by (50, 50), rotate by 90,
    // and the point (10, 0) lands on (50, 60).
    const double m11 = c * m_[0] + s * m_[2];
    const double m12 = c * m_[1] + s * m_[3];
    const double m21 = -s * m_[0] + c * m_[2];
    const double m22 = -s * m_[1] + c * m_[3];
    m_[0] = m11;
    m_[1] = m12;
    m_[2] = m21;
    m_[3] = m22;
}

void Graphics::ResetTransform() {
    if (!ctx_) return;
    m_[0] = 1;
    m_[1] = 0;
    m_[2] = 0;
    m_[3] = 1;
    m_[4] = 0;
    m_[5] = 0;
}

void Graphics::Save() {
    // Needs no context, so Save and Restore stay paired on an unusable device as well.
    State s{aa_, {}};
    std::copy(m_, m_ + 6, s.m);
    saved_.push_back(s);
}

void Graphics::Restore() {
    if (saved_.empty()) return;
    aa_ = saved_.back().aa;
    std::copy(saved_.back().m, saved_.back().m + 6, m_);
    saved_.pop_back();
}

void Graphics::DrawLine(const Pen& pen, float x1, float y1, float x2, float y2) {
    if (!ctx_) return;
    const PointF pts[2] = {{x1, y1}, {x2, y2}};
    submit_points(ctx_, m_, Kind::Line, pen_op(Kind::Line, pen, aa_), pts, 2, pen_pad(pen));
}

void Graphics::DrawLines(const Pen& pen, const PointF* pts, int count) {
    if (!ctx_ || !pts || count < 2) return;
    submit_points(ctx_, m_, Kind::Lines, pen_op(Kind::Lines, pen, aa_), pts, count, pen_pad(pen));
}

void Graphics::DrawPolygon(const Pen& pen, const PointF* pts, int count) {
    // The first point is not repeated at the end; the Polygon kind is what distinguishes the op
    // from an open Lines op.
    if (!ctx_ || !pts || count < 2) return;
    submit_points(ctx_, m_, Kind::Polygon, pen_op(Kind::Polygon, pen, aa_), pts, count,
                  pen_pad(pen));
}

void Graphics::FillPolygon(const SolidBrush& brush, const PointF* pts, int count) {
    if (!ctx_ || !pts || count < 3) return;
    submit_points(ctx_, m_, Kind::FillPolygon, brush_op(Kind::FillPolygon, brush, aa_), pts, count,
                  kFillPad);
}

void Graphics::DrawRectangle(const Pen& pen, float x, float y, float w, float h) {
    if (!ctx_) return;
    submit_box(ctx_, m_, Kind::Rect, pen_op(Kind::Rect, pen, aa_), x, y, w, h, pen_pad(pen));
}

void Graphics::FillRectangle(const SolidBrush& brush, float x, float y, float w, float h) {
    if (!ctx_) return;
    submit_box(ctx_, m_, Kind::FillRect, brush_op(Kind::FillRect, brush, aa_), x, y, w, h, kFillPad);
}

void Graphics::DrawEllipse(const Pen& pen, float x, float y, float w, float h) {
    if (!ctx_) return;
    submit_box(ctx_, m_, Kind::Ellipse, pen_op(Kind::Ellipse, pen, aa_), x, y, w, h, pen_pad(pen));
}

void Graphics::FillEllipse(const SolidBrush& brush, float x, float y, float w, float h) {
    if (!ctx_) return;
    submit_box(ctx_, m_, Kind::FillEllipse, brush_op(Kind::FillEllipse, brush, aa_), x, y, w, h,
               kFillPad);
}

void Graphics::DrawArc(const Pen& pen, float x, float y, float w, float h, float start,
                       float sweep) {
    // The angles are checked here because submit_box tests only the corners of the box.
    if (!ctx_ || !std::isfinite(start) || !std::isfinite(sweep)) return;
    Op op = pen_op(Kind::Arc, pen, aa_);
    // The op carries plain degrees, not the parametric angles flatten uses. Culling goes by the
    // full box, even where the swept part lies off the device.
    op.start = start;
    op.sweep = geom::clamp_sweep(sweep);
    submit_box(ctx_, m_, Kind::Arc, std::move(op), x, y, w, h, pen_pad(pen));
}

void Graphics::DrawPath(const Pen& pen, const GraphicsPath& path) {
    if (!ctx_) return;
    submit_path(ctx_, m_, Kind::Path, pen_op(Kind::Path, pen, aa_), path, pen_pad(pen));
}

void Graphics::FillPath(const SolidBrush& brush, const GraphicsPath& path) {
    if (!ctx_) return;
    submit_path(ctx_, m_, Kind::FillPath, brush_op(Kind::FillPath, brush, aa_), path, kFillPad);
}

void Graphics::DrawString(const wchar_t* text, int length, const Font& font, PointF origin,
                          const SolidBrush& brush) {
    if (!ctx_) return;
    const int n = text_length(text, length);
    const double em = font.size();
    // The negated test also refuses a NaN size.
    if (n == 0 || !(em > 0 && em <= geom::kMaxEm)) return;

    const bool bold = (font.style() & FontStyleBold) != 0;
    double w = 0, h = 0;
    // The size is taken in user units, before the matrix, so the box corners are mapped
    // afterwards. All four are needed because rotated text can reach out at any corner.
    backend::measure(ctx_, text, n, em, bold, w, h);

    Bounds b;
    double x, y, cx, cy;
    geom::apply(m_, origin.X, origin.Y, x, y);
    b.add(x, y);
    geom::apply(m_, origin.X + w, origin.Y, cx, cy);
    b.add(cx, cy);
    geom::apply(m_, origin.X + w, origin.Y + h, cx, cy);
    b.add(cx, cy);
    geom::apply(m_, origin.X, origin.Y + h, cx, cy);
    b.add(cx, cy);
    if (!on_device(ctx_, b, kFillPad)) return;

    Op op;
    op.op = OpKind::Text;
    op.kind = "vector";
    op.color = rgb_of(brush.color());
    op.aa = aa_;
    if (backend::recording(ctx_)) op.text = enc::to_utf8(enc::from_wide(text, n));
    // Position is in device pixels, but the width and height below remain the unrotated measured
    // size.
    op.x = host::to_f32(x);
    op.y = host::to_f32(y);
    op.w = host::to_f32(w);
    op.h = host::to_f32(h);
    op.font_size = font.size();
    op.font_style = bold ? FontStyleBold : FontStyleRegular;

    VectorText run;
    run.text = text;
    run.length = n;
    run.em = em;
    run.bold = bold;
    // The run takes the untransformed origin together with the matrix; giving it the op's device
    // position would apply the transform twice.
    run.x = origin.X;
    run.y = origin.Y;
    run.m = m_;
    backend::text(ctx_, std::move(op), run);
}

RectF Graphics::MeasureString(const wchar_t* text, int length, const Font& font,
                              RectF layout) const {
    // Only the layout's corner is used, its size does not limit the text. Without a context, text
    // or usable font size the result is this empty box.
    RectF r{layout.X, layout.Y, 0, 0};
    if (!ctx_) return r;
    const int n = text_length(text, length);
    const double em = font.size();
    // Unlike DrawString this has no upper size limit, so a 3000 pixel font is measured though it
    // would not be drawn.
    if (n == 0 || !(em > 0) || !std::isfinite(em)) return r;
    double w = 0, h = 0;
    backend::measure(ctx_, text, n, em, (font.style() & FontStyleBold) != 0, w, h);
    r.Width = host::to_f32(w);
    r.Height = host::to_f32(h);
    return r;
}

}  // namespace draw
