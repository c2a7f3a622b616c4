// The host's device contexts: a cairo raster that can also record, and a
// record-only device for tests.

#include "draw/canvas.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "draw/cairo/coverage.h"
#include "draw/cairo/device.h"
#include "draw/cairo/fonts.h"
#include "draw/geometry.h"
#include "draw/cairo/rotated_text.h"
#include "draw/cairo/tiles.h"

namespace draw {
namespace {

void set_rgb(cairo_t* cr, uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
}

// Shapes are placed with pixel centres on integer coordinates, as the
// platform's default pixel offset does, so a 1-pixel line on a whole
// coordinate covers exactly one pixel row. Cairo's centres are at .5.
void shape_space(cairo_t* cr) {
    cairo_identity_matrix(cr);
    cairo_translate(cr, 0.5, 0.5);
}

// Sets the ellipse box of `op` as a unit-circle frame. False when the box
// has collapsed, where the matrix would not be invertible.
bool unit_circle_frame(cairo_t* cr, const Op& op, geom::UnitFrame& f) {
    if (!geom::unit_frame(op, f)) return false;
    cairo_matrix_t m;
    cairo_matrix_init(&m, f.ux, f.uy, f.vx, f.vy, f.cx, f.cy);
    cairo_transform(cr, &m);
    return true;
}

void polyline(cairo_t* cr, const std::vector<PointF>& p, bool close) {
    if (p.empty()) return;
    cairo_move_to(cr, p[0].X, p[0].Y);
    for (size_t i = 1; i < p.size(); ++i) cairo_line_to(cr, p[i].X, p[i].Y);
    if (close) cairo_close_path(cr);
}

bool valid_matrix(const double* m) {
    for (int i = 0; i < 6; ++i)
        if (!std::isfinite(m[i])) return false;
    return std::fabs(m[0] * m[3] - m[1] * m[2]) > 1e-9;
}

// The platform's pen defaults: flat caps, mitred joins, limit 10.
void pen_defaults(cairo_t* cr) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, 10.0);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
}

// A shape in device pixels, stroked or filled in its colour.
void draw_shape(cairo_t* cr, Kind kind, const Op& op) {
    shape_space(cr);
    cairo_set_antialias(cr, op.aa ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_new_path(cr);
    switch (kind) {
        case Kind::Line:
        case Kind::Lines: polyline(cr, op.p, false); break;
        case Kind::Polygon:
        case Kind::FillPolygon:
        case Kind::Rect:
        case Kind::FillRect: polyline(cr, op.p, true); break;
        case Kind::Ellipse:
        case Kind::FillEllipse:
        case Kind::Arc: {
            geom::UnitFrame f;
            if (op.p.size() != 4 || !unit_circle_frame(cr, op, f)) return;
            if (kind == Kind::Arc) {
                const double t0 = geom::arc_param(op.start, f.rx, f.ry);
                const double t1 = geom::arc_param(static_cast<double>(op.start) + op.sweep, f.rx, f.ry);
                if (op.sweep >= 0)
                    cairo_arc(cr, 0, 0, 1, t0, t1);
                else
                    cairo_arc_negative(cr, 0, 0, 1, t0, t1);
            } else {
                cairo_arc(cr, 0, 0, 1, 0, 2 * geom::kPi);
                cairo_close_path(cr);
            }
            shape_space(cr);  // back to pixels so the pen is not distorted
            break;
        }
        case Kind::Path:
        case Kind::FillPath:
            for (const Op::Figure& f : op.figures) polyline(cr, f.p, f.closed);
            break;
        case Kind::Clear:
        case Kind::Text: return;  // text goes through the text services
    }

    set_rgb(cr, op.color);
    if (kind_strokes(kind)) {
        const double w = op.width > 0 ? op.width : 1.0;  // zero width: one pixel
        cairo_set_line_width(cr, w);
        if (op.dash == DashStyleDash) {
            const double pattern[2] = {3 * w, w};
            cairo_set_dash(cr, pattern, 2, 0);
        } else {
            cairo_set_dash(cr, nullptr, 0, 0);
        }
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
}

}  // namespace

class CanvasDevice final : public Device {
public:
    CanvasDevice(int width, int height, bool record)
        : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0), record_(record) {
        own_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
        surface_ = own_;
        cr_ = cairo_create(surface_);
        raster_ = cairo_status(cr_) == CAIRO_STATUS_SUCCESS;
        pen_defaults(cr_);
        drawn_.reset(width_, height_);
    }
    ~CanvasDevice() override {
        if (scratch_) {
            cairo_destroy(scratch_cr_);
            cairo_surface_destroy(scratch_);
        }
        cairo_destroy(cr_);
        if (surface_ != own_) cairo_surface_destroy(surface_);
        cairo_surface_destroy(own_);
    }
    CanvasDevice(const CanvasDevice&) = delete;
    CanvasDevice& operator=(const CanvasDevice&) = delete;

    int width() const override { return width_; }
    int height() const override { return height_; }

    void shape(Kind kind, Op&& op) override {
        if (raster_) {
            if (kind == Kind::Clear && coverage::cache().options.savings) {
                // Painted once something else is drawn or the canvas is read,
                // so a clear that the next clear covers is never painted.
                pending_clear_ = true;
                clear_color_ = op.color;
            } else {
                settle();
                paint(kind, op);
            }
        }
        if (record_) ops_.push_back(std::move(op));
    }

    void text(Op&& op, const TextRun& run) override {
        if (raster_) {
            settle();
            paint_text(op, run);
        }
        if (record_) ops_.push_back(std::move(op));
    }

    const uint8_t* data() const {
        if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return nullptr;
        settle();
        cairo_surface_flush(surface_);
        return cairo_image_surface_get_data(surface_);
    }
    int stride() const { return cairo_image_surface_get_stride(surface_); }

    // Draws from now on into `data` (the canvas's size, `stride` bytes a
    // row), or into its own raster when null; its pixels go with it. Called
    // again where it is, it settles what it drew for the host to take up.
    bool move_to(uint8_t* data, int stride) {
        if (!raster_ || (data && (stride < width_ * 4 || !coverage::cache().options.savings))) return false;
        settle();
        if (data == (surface_ == own_ ? nullptr : cairo_image_surface_get_data(surface_))) return true;
        cairo_surface_t* to = data ? cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, width_, height_, stride)
                                   : own_;
        cairo_t* cr = cairo_create(to);
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
            cairo_destroy(cr);
            if (to != own_) cairo_surface_destroy(to);
            return false;
        }
        pen_defaults(cr);
        cairo_surface_flush(surface_);
        cairo_surface_flush(to);
        const coverage::Raster from = raster(), into = raster_of(to);
        for (int y = 0; y < height_; ++y) std::memcpy(into.row(y), from.row(y), static_cast<size_t>(width_) * 4);
        cairo_surface_mark_dirty(to);
        cairo_destroy(cr_);
        if (surface_ != own_) cairo_surface_destroy(surface_);
        surface_ = to;
        cr_ = cr;
        return true;
    }
    bool in_place() const { return surface_ != own_; }

    // The host paints over the box in place: the canvas's pixels there are
    // kept aside until it is next drawn on or read.
    void lend(coverage::PixelBox b) {
        b = {std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, width_), std::min(b.y1, height_)};
        if (b.empty() || !raster_ || !in_place()) return;
        cairo_surface_flush(surface_);
        if (lent_count_ == lent_.size()) lent_.emplace_back();
        Lent& l = lent_[lent_count_++];
        l.box = b;
        save(b, l.pixels);
    }
    bool lent() const { return lent_count_ > 0; }
    void reclaim() { give_back(); }

    bool recording() const override { return record_; }
    void set_recording(bool on) { record_ = on; }
    void set_raster(bool on) { raster_ = on && cairo_status(cr_) == CAIRO_STATUS_SUCCESS; }
    const std::vector<Op>& ops() const { return ops_; }
    void clear_ops() { ops_.clear(); }
    void add_op(Op&& op) { ops_.push_back(std::move(op)); }

private:
    void clear(uint32_t rgb) const {
        const uint32_t pixel = 0xFF000000u | (rgb & 0xFFFFFF);
        coverage::Cache& cache = coverage::cache();
        if (!(cache.options.savings && plain_ && pixel == plain_pixel_ && clear_drawn(pixel, cache))) {
            cairo_identity_matrix(cr_);
            cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
            set_rgb(cr_, rgb);
            cairo_paint(cr_);
            cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
        }
        plain_ = cache.options.savings;
        plain_pixel_ = pixel;
        drawn_.clear();
    }

    // Paints the tiles drawn on since the last clear; in verify mode checks
    // that the whole canvas is then the colour, false if not.
    bool clear_drawn(uint32_t pixel, coverage::Cache& cache) const {
        cairo_surface_flush(surface_);
        const coverage::Raster r = raster();
        drawn_.stretches([&](int x0, int y0, int x1, int y1) {
            for (int y = y0; y < y1; ++y) coverage::fill(r.row(y) + x0, x1 - x0, pixel);
        });
        cairo_surface_mark_dirty(surface_);
        ++cache.stats.limited_clears;
        if (!cache.options.verify) return true;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (r.row(y)[x] != pixel) {
                    ++cache.stats.mismatches;
                    return false;
                }
        return true;
    }

    // What an op drew on, for the next clear: `marked` is false when that
    // could not be told, and the next clear paints everything.
    void drawn_on(bool marked) {
        if (!marked) plain_ = false;
    }

    // Before anything is drawn or read: lent pixels back, a pending clear painted.
    void settle() const {
        give_back();
        if (!pending_clear_) return;
        pending_clear_ = false;
        clear(clear_color_);
    }
    void give_back() const {
        if (lent_count_ == 0) return;
        for (size_t i = 0; i < lent_count_; ++i) restore(lent_[i].box, lent_[i].pixels);
        lent_count_ = 0;
        cairo_surface_mark_dirty(surface_);
    }

    void paint(Kind kind, const Op& op) {
        if (kind == Kind::Clear) {
            clear(op.color);
            return;
        }
        coverage::Cache& cache = coverage::cache();
        auto draw = [&](cairo_t* cr) { draw_shape(cr, kind, op); };
        if (plain_) drawn_on(drawn_.shape(kind, op));
        if (!(cache.options.savings && coverage::make_key(kind, op, width_, height_, key_) &&
              cached(op.color, nullptr, cache, draw)))
            draw(cr_);
    }

    coverage::Raster raster() const { return raster_of(surface_); }
    coverage::Raster raster_of(cairo_surface_t* s) const {
        return {cairo_image_surface_get_data(s), width_, height_, cairo_image_surface_get_stride(s)};
    }

    // The canvas's pixels within the box, row after row.
    void save(const coverage::PixelBox& b, std::vector<uint32_t>& out) const {
        const coverage::Raster r = raster();
        const int w = b.x1 - b.x0;
        out.resize(static_cast<size_t>(w) * (b.y1 - b.y0));
        for (int y = b.y0; y < b.y1; ++y)
            std::memcpy(&out[static_cast<size_t>(y - b.y0) * w], r.row(y) + b.x0, static_cast<size_t>(w) * 4);
    }
    void restore(const coverage::PixelBox& b, const std::vector<uint32_t>& in) const {
        const coverage::Raster r = raster();
        const int w = b.x1 - b.x0;
        for (int y = b.y0; y < b.y1; ++y)
            std::memcpy(r.row(y) + b.x0, &in[static_cast<size_t>(y - b.y0) * w], static_cast<size_t>(w) * 4);
    }

    // Lays the entry in `rgb`; in verify mode `draw` (cairo) draws it too
    // and the two are compared, cairo's pixels kept.
    template <class Draw>
    void lay(const coverage::Entry& e, uint32_t rgb, coverage::Cache& cache, const Draw& draw) {
        const uint32_t pixel = 0xFF000000u | (rgb & 0xFFFFFF);
        cairo_surface_flush(surface_);
        ++cache.stats.hits;
        if (cache.options.verify) {
            save(key_.box, before_);
            coverage::lay(e, key_.ox, key_.oy, pixel, raster());
            save(key_.box, laid_);
            restore(key_.box, before_);
            cairo_surface_mark_dirty(surface_);
            draw(cr_);
            cairo_surface_flush(surface_);
            save(key_.box, before_);
            if (before_ != laid_) ++cache.stats.mismatches;
            return;
        }
        coverage::lay(e, key_.ox, key_.oy, pixel, raster());
        cairo_surface_mark_dirty(surface_);
    }

    // Cairo draws on the canvas and, alone, on a coverage scratch of the
    // canvas's size, so both see the same geometry and clip.
    template <class Draw>
    void capture(uint32_t rgb, const TextRun* run, coverage::Cache& cache, const Draw& draw) {
        if (!scratch_) {
            scratch_ = cairo_image_surface_create(CAIRO_FORMAT_A8, width_, height_);
            scratch_cr_ = cairo_create(scratch_);
            pen_defaults(scratch_cr_);
        }
        if (cairo_status(scratch_cr_) != CAIRO_STATUS_SUCCESS) {
            draw(cr_);
            return;
        }
        cairo_surface_flush(surface_);
        save(key_.box, before_);
        draw(cr_);
        cairo_surface_flush(surface_);
        draw(scratch_cr_);
        cairo_surface_flush(scratch_);
        uint8_t* alpha = cairo_image_surface_get_data(scratch_);
        const int stride = cairo_image_surface_get_stride(scratch_);
        coverage::Entry e =
            coverage::capture(key_, before_, raster(), alpha, stride, 0xFF000000u | (rgb & 0xFFFFFF), run != nullptr);
        // The scratch is left clear for the next shape.
        const coverage::PixelBox& b = key_.box;
        for (int y = b.y0; y < b.y1 && e.bias; ++y)
            std::memset(alpha + static_cast<ptrdiff_t>(y) * stride + b.x0, 0, static_cast<size_t>(b.x1 - b.x0));
        // Glyphs that share a pixel go on one after the other, which one
        // coverage does not give.
        if (e.bias && run && run->count > 1 && glyphs_meet(rgb, *run, alpha, stride)) e.bias = 0;
        if (!e.bias) {
            std::memset(alpha, 0, static_cast<size_t>(stride) * height_);
            ++cache.stats.refused;
        }
        cairo_surface_mark_dirty(scratch_);
        ++cache.stats.captures;
        cache.add(key_, std::move(e));
    }

    // Whether two of the run's glyphs cover one pixel: each is drawn alone
    // on the (clear) scratch within the key's box, which is left clear.
    bool glyphs_meet(uint32_t rgb, const TextRun& run, uint8_t* alpha, int stride) {
        const coverage::PixelBox& b = key_.box;
        const int w = b.x1 - b.x0;
        meet_.assign(static_cast<size_t>(w) * (b.y1 - b.y0), 0);
        bool meet = false;
        TextRun one = run;
        one.count = 1;
        for (int i = 0; i < run.count && !meet; ++i) {
            one.glyphs = run.glyphs + i;
            show_glyphs(scratch_cr_, rgb, one);
            cairo_surface_flush(scratch_);
            for (int y = b.y0; y < b.y1; ++y) {
                uint8_t* a = alpha + static_cast<ptrdiff_t>(y) * stride + b.x0;
                uint8_t* m = &meet_[static_cast<size_t>(y - b.y0) * w];
                for (int x = 0; x < w; ++x)
                    if (a[x]) {
                        meet = meet || m[x];
                        m[x] = 1;
                    }
                std::memset(a, 0, static_cast<size_t>(w));
            }
            cairo_surface_mark_dirty(scratch_);
        }
        return meet;
    }

    // Through the cache when it holds the key_ just made; false when cairo
    // must draw as usual.
    template <class Draw>
    bool cached(uint32_t rgb, const TextRun* run, coverage::Cache& cache, const Draw& draw) {
        const coverage::Entry* e = nullptr;
        switch (cache.find(key_, e)) {
            case coverage::Cache::Found::Hit: lay(*e, rgb, cache, draw); return true;
            case coverage::Cache::Found::Second: capture(rgb, run, cache, draw); return true;
            case coverage::Cache::Found::Refused:
            case coverage::Cache::Found::First: return false;
        }
        return false;
    }

    // A GDI box on whole pixels is exactly the pixels cairo fills for it
    // without anti-aliasing. False for a box that is not.
    bool fill_box(const TextRun& run) {
        auto whole = [](double v) { return std::fabs(v) < 1e9 && v == std::floor(v); };
        if (!whole(run.bx) || !whole(run.by) || !whole(run.bw) || !whole(run.bh)) return false;
        const int x0 = static_cast<int>(std::max(run.bx, 0.0)), y0 = static_cast<int>(std::max(run.by, 0.0));
        const int x1 = static_cast<int>(std::min(run.bx + run.bw, static_cast<double>(width_)));
        const int y1 = static_cast<int>(std::min(run.by + run.bh, static_cast<double>(height_)));
        if (x0 >= x1 || y0 >= y1) return true;
        cairo_surface_flush(surface_);
        const coverage::Raster r = raster();
        for (int y = y0; y < y1; ++y) coverage::fill(r.row(y) + x0, x1 - x0, 0xFF000000u | (run.bg & 0xFFFFFF));
        cairo_surface_mark_dirty(surface_);
        return true;
    }

    void paint_text(const Op& op, const TextRun& run) {
        cairo_t* cr = cr_;
        if (run.box && plain_) drawn_on(drawn_.text_box(run));
        if (run.box && !(coverage::cache().options.savings && fill_box(run))) {
            cairo_identity_matrix(cr);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            cairo_new_path(cr);
            cairo_rectangle(cr, run.bx, run.by, run.bw, run.bh);
            set_rgb(cr, run.bg);
            cairo_fill(cr);
        }
        if (run.count <= 0) return;
        if (!run.gdi && !valid_matrix(run.m)) return;
        if (plain_) drawn_on(drawn_.glyphs(run));
        if (!run.gdi && rotated_text::show(surface_, run, op.color)) return;
        coverage::Cache& cache = coverage::cache();
        auto draw = [&](cairo_t* c) { show_glyphs(c, op.color, run); };
        if (cache.options.savings && coverage::make_text_key(run, width_, height_, key_) &&
            cached(op.color, &run, cache, draw))
            return;
        draw(cr);
    }

    void show_glyphs(cairo_t* cr, uint32_t rgb, const TextRun& run) {
        if (run.gdi) {
            cairo_identity_matrix(cr);
        } else {
            cairo_matrix_t m;
            cairo_matrix_init(&m, run.m[0], run.m[1], run.m[2], run.m[3], run.m[4], run.m[5]);
            cairo_set_matrix(cr, &m);
        }
        cairo_set_font_face(cr, fonts::face(run.bold).cairo);
        cairo_matrix_t fm;
        cairo_matrix_init_scale(&fm, run.em_x, run.em_y);
        cairo_set_font_matrix(cr, &fm);
        cairo_set_font_options(cr, fonts::options());
        set_rgb(cr, rgb);

        glyphs_.resize(static_cast<size_t>(run.count));
        for (int i = 0; i < run.count; ++i) {
            glyphs_[i].index = run.glyphs[i].index;
            glyphs_[i].x = run.glyphs[i].x;
            glyphs_[i].y = run.glyphs[i].y;
        }
        cairo_show_glyphs(cr, glyphs_.data(), run.count);
    }

    int width_, height_;
    bool record_;
    bool raster_ = true;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    std::vector<Op> ops_;
    std::vector<cairo_glyph_t> glyphs_;
    mutable bool pending_clear_ = false;
    uint32_t clear_color_ = 0;
    // Whether the canvas is one colour but where it was drawn on since its
    // last clear: a clear in that colour paints only there.
    mutable bool plain_ = false;
    mutable uint32_t plain_pixel_ = 0;
    mutable tiles::Drawn drawn_;
    cairo_surface_t* own_ = nullptr;   // the canvas's own raster; surface_ is where it draws
    struct Lent {
        coverage::PixelBox box;
        std::vector<uint32_t> pixels;  // the canvas's, under what the host painted
    };
    std::vector<Lent> lent_;  // the first lent_count_ are out
    mutable size_t lent_count_ = 0;
    coverage::Key key_;
    std::vector<uint32_t> before_, laid_;
    std::vector<uint8_t> meet_;
    cairo_surface_t* scratch_ = nullptr;  // A8, the canvas's size, clear between captures
    cairo_t* scratch_cr_ = nullptr;
};

struct Canvas::Impl {
    Impl(int w, int h, bool record) : dev(w, h, record) {}
    CanvasDevice dev;
};

Canvas::Canvas(int width, int height, bool record)
    : impl_(std::make_unique<Impl>(width, height, record)) {}
Canvas::~Canvas() = default;

Device* Canvas::device() {
    return &impl_->dev;
}
void* Canvas::bitmap() {
    return nullptr;
}
int Canvas::width() const {
    return impl_->dev.width();
}
int Canvas::height() const {
    return impl_->dev.height();
}
const uint8_t* Canvas::data() const {
    return impl_->dev.data();
}
int Canvas::stride() const {
    return impl_->dev.stride();
}
bool Canvas::recording() const {
    return impl_->dev.recording();
}
void Canvas::set_recording(bool on) {
    impl_->dev.set_recording(on);
}
const std::vector<Op>& Canvas::ops() const {
    return impl_->dev.ops();
}
void Canvas::clear_ops() {
    impl_->dev.clear_ops();
}
void Canvas::add_op(Op&& op) {
    impl_->dev.add_op(std::move(op));
}

bool draw_canvas_in(Canvas& canvas, uint8_t* data, int stride) {
    return static_cast<CanvasDevice*>(canvas.device())->move_to(data, stride);
}
bool canvas_in_place(Canvas& canvas) { return static_cast<CanvasDevice*>(canvas.device())->in_place(); }
void lend_canvas_pixels(Canvas& canvas, int x0, int y0, int x1, int y1) {
    static_cast<CanvasDevice*>(canvas.device())->lend({x0, y0, x1, y1});
}
void reclaim_canvas_pixels(Canvas& canvas) { static_cast<CanvasDevice*>(canvas.device())->reclaim(); }
bool canvas_pixels_lent(Canvas& canvas) { return static_cast<CanvasDevice*>(canvas.device())->lent(); }

// The recorder is a recording canvas that skips rasterising; layout and
// measuring happen in the front end, so its ops match a raster canvas's.
Recorder::Recorder(int width, int height) : canvas_(std::make_unique<Canvas>(width, height, true)) {
    static_cast<CanvasDevice*>(canvas_->device())->set_raster(false);
}
Recorder::~Recorder() = default;
Device* Recorder::device() {
    return canvas_->device();
}
const std::vector<Op>& Recorder::ops() const {
    return canvas_->ops();
}
void Recorder::clear() {
    canvas_->clear_ops();
}

}  // namespace draw

namespace draw {

// Cairo canvases record their own ops as they draw.
bool canvas_record(Device*, const char*) { return false; }

}  // namespace draw
