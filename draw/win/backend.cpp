// The Windows backend: shapes and vector text through GDI+ on the device
// context the host attached. The front hands over device pixels, so shapes
// are drawn with an identity world transform; only text, whose glyphs must
// turn with the drawing, takes the world matrix.

#include <cmath>
#include <utility>

#include "draw/backend.h"
#include "draw/geometry.h"
#include "draw/win/platform.h"
#include "host/num.h"
#include "host/services.h"

namespace draw {
namespace backend {

using namespace win;

struct Context {
    Device* dc = nullptr;
    // The host's recorder, looked for once per canvas per frame; a host
    // without one runs no recording code.
    const DrawRecorder* recorder = nullptr;
    void (*record)(Context* ctx, const Op& op) = nullptr;
    GpGraphics* g = nullptr;
    int width = 0, height = 0;
    // Created on first use, kept for the context: the family and the format.
    GpFontFamily* family = nullptr;
    GpStringFormat* format = nullptr;
};

namespace {

constexpr int kUnitWorld = 0, kUnitPixel = 2;
constexpr int kFillModeAlternate = 0;
// Typographic layout with trailing spaces measured: the ink starts at the
// layout point and the width is the advance, as on every platform we draw on.
constexpr int kFormatFlags = 0x4 | 0x800 | 0x2000 | 0x4000;

void record_nothing(Context*, const Op&) {}
void record_to_host(Context* ctx, const Op& op) { ctx->recorder->record(ctx->dc, op_to_json(op).c_str()); }

ARGB opaque(uint32_t rgb) { return 0xFF000000u | (rgb & 0xFFFFFF); }

// Families and formats are made once per context and released with it.
bool text_objects(Context* ctx) {
    if (!ctx->family && GdipCreateFontFamilyFromName(L"Arial", nullptr, &ctx->family) != 0)
        ctx->family = nullptr;
    if (!ctx->format) {
        GpStringFormat* generic = nullptr;
        if (GdipStringFormatGetGenericTypographic(&generic) == 0 && generic &&
            GdipCloneStringFormat(generic, &ctx->format) == 0)
            GdipSetStringFormatFlags(ctx->format, kFormatFlags);
        else
            ctx->format = nullptr;
    }
    return ctx->family && ctx->format;
}

struct FontHandle {
    GpFont* font = nullptr;
    FontHandle(const Context* ctx, double em, bool bold) {
        if (GdipCreateFont(ctx->family, host::to_f32(em), bold ? 1 : 0, kUnitPixel, &font) != 0)
            font = nullptr;
    }
    ~FontHandle() {
        if (font) GdipDeleteFont(font);
    }
    FontHandle(const FontHandle&) = delete;
    FontHandle& operator=(const FontHandle&) = delete;
};

struct Path {
    GpPath* p = nullptr;
    Path() {
        if (GdipCreatePath(kFillModeAlternate, &p) != 0) p = nullptr;
    }
    ~Path() {
        if (p) GdipDeletePath(p);
    }
    Path(const Path&) = delete;
    Path& operator=(const Path&) = delete;
};

// The box of an ellipse or arc as the frame of a unit circle. False when
// the box has collapsed.
bool unit_frame(const Op& op, GpMatrix** m, geom::UnitFrame& f) {
    if (!geom::unit_frame(op, f)) return false;
    return GdipCreateMatrix2(host::to_f32(f.ux), host::to_f32(f.uy), host::to_f32(f.vx), host::to_f32(f.vy),
                             host::to_f32(f.cx), host::to_f32(f.cy), m) == 0;
}

// Builds the op's outline in device pixels. False when there is none.
bool outline(Kind kind, const Op& op, GpPath* path) {
    switch (kind) {
        case Kind::Line:
        case Kind::Lines:
            return op.p.size() >= 2 &&
                   GdipAddPathLine2(path, op.p.data(), static_cast<int>(op.p.size())) == 0;
        case Kind::Polygon:
        case Kind::FillPolygon:
        case Kind::Rect:
        case Kind::FillRect:
            if (op.p.size() < 2) return false;
            GdipAddPathLine2(path, op.p.data(), static_cast<int>(op.p.size()));
            GdipClosePathFigure(path);
            return true;
        case Kind::Ellipse:
        case Kind::FillEllipse:
        case Kind::Arc: {
            GpMatrix* m = nullptr;
            geom::UnitFrame f;
            if (op.p.size() != 4 || !unit_frame(op, &m, f)) return false;
            if (kind == Kind::Arc) {
                // The angles are directions on the ellipse; on the unit circle
                // they become the parametric angles of the same points.
                const double t0 = geom::arc_param(op.start, f.rx, f.ry);
                const double t1 = geom::arc_param(static_cast<double>(op.start) + op.sweep, f.rx, f.ry);
                constexpr double kDeg = 180.0 / geom::kPi;
                GdipAddPathArc(path, -1, -1, 2, 2, host::to_f32(t0 * kDeg),
                               host::to_f32((t1 - t0) * kDeg));
            } else {
                GdipAddPathEllipse(path, -1, -1, 2, 2);
            }
            GdipTransformPath(path, m);
            GdipDeleteMatrix(m);
            return true;
        }
        case Kind::Path:
        case Kind::FillPath: {
            bool any = false;
            for (const Op::Figure& f : op.figures) {
                if (f.p.size() < 2) continue;
                GdipStartPathFigure(path);
                GdipAddPathLine2(path, f.p.data(), static_cast<int>(f.p.size()));
                if (f.closed) GdipClosePathFigure(path);
                any = true;
            }
            return any;
        }
        case Kind::Clear:
        case Kind::Text: return false;  // text goes through the text services
    }
    return false;
}

void paint(Context* ctx, Kind kind, const Op& op) {
    if (kind == Kind::Clear) {
        GdipGraphicsClear(ctx->g, opaque(op.color));
        return;
    }
    GdipSetSmoothingMode(ctx->g, op.aa ? SmoothingModeAntiAlias : SmoothingModeNone);
    Path path;
    if (!path.p || !outline(kind, op, path.p)) return;
    if (kind_strokes(kind)) {
        GpPen* pen = nullptr;
        if (GdipCreatePen1(opaque(op.color), op.width > 0 ? op.width : 1.0f, kUnitWorld, &pen) != 0)
            return;
        if (op.dash == DashStyleDash) GdipSetPenDashStyle(pen, DashStyleDash);
        GdipDrawPath(ctx->g, pen, path.p);
        GdipDeletePen(pen);
    } else {
        GpBrush* brush = nullptr;
        if (GdipCreateSolidFill(opaque(op.color), &brush) != 0) return;
        GdipFillPath(ctx->g, brush, path.p);
        GdipDeleteBrush(brush);
    }
}

}  // namespace

Context* open(Device* dc) {
    const HDC hdc = hdc_of(dc);
    BITMAP bm{};
    HGDIOBJ bitmap = GetCurrentObject(hdc, OBJ_BITMAP);
    if (!bitmap || GetObjectA(bitmap, sizeof bm, &bm) == 0) return nullptr;
    auto* ctx = new Context;
    ctx->dc = dc;
    ctx->recorder = host::draw_recorder();
    ctx->record = ctx->recorder ? record_to_host : record_nothing;
    ctx->width = bm.bmWidth;
    ctx->height = bm.bmHeight;
    if (GdipCreateFromHDC(hdc, &ctx->g) != 0 || !ctx->g) {
        delete ctx;
        return nullptr;
    }
    GdipSetTextRenderingHint(ctx->g, TextRenderingHintAntiAlias);
    return ctx;
}

void close(Context* ctx) {
    if (ctx->format) GdipDeleteStringFormat(ctx->format);
    if (ctx->family) GdipDeleteFontFamily(ctx->family);
    GdipDeleteGraphics(ctx->g);
    delete ctx;
}

void size(const Context* ctx, int& width, int& height) {
    width = ctx->width;
    height = ctx->height;
}

bool recording(const Context*) { return true; }

void shape(Context* ctx, Kind kind, Op&& op) {
    paint(ctx, kind, op);
    ctx->record(ctx, op);
}

void text(Context* ctx, Op&& op, const VectorText& run) {
    if (text_objects(ctx)) {
        FontHandle font(ctx, run.em, run.bold);
        GpMatrix* m = nullptr;
        if (font.font &&
            GdipCreateMatrix2(host::to_f32(run.m[0]), host::to_f32(run.m[1]),
                              host::to_f32(run.m[2]), host::to_f32(run.m[3]),
                              host::to_f32(run.m[4]), host::to_f32(run.m[5]), &m) == 0) {
            GpBrush* brush = nullptr;
            if (GdipCreateSolidFill(opaque(op.color), &brush) == 0) {
                GdipSetSmoothingMode(ctx->g, op.aa ? SmoothingModeAntiAlias : SmoothingModeNone);
                GdipSetWorldTransform(ctx->g, m);
                const GpRectF at{host::to_f32(run.x), host::to_f32(run.y), 0, 0};
                GdipDrawString(ctx->g, run.text, run.length, font.font, &at, ctx->format, brush);
                GdipResetWorldTransform(ctx->g);
                GdipDeleteBrush(brush);
            }
            GdipDeleteMatrix(m);
        }
    }
    ctx->record(ctx, op);
}

void measure(const Context* ctx, const wchar_t* text, int length, double em, bool bold,
             double& width, double& height) {
    width = height = 0;
    auto* c = const_cast<Context*>(ctx);
    if (!text_objects(c)) return;
    FontHandle font(ctx, em, bold);
    if (!font.font) return;
    const GpRectF layout{0, 0, 0, 0};
    GpRectF box{};
    if (GdipMeasureString(c->g, text, length, font.font, &layout, c->format, &box, nullptr,
                          nullptr) != 0)
        return;
    width = box.Width;
    // One line is as tall as the font's line spacing; asking the font keeps
    // the fraction that a measured box may have rounded away.
    float spacing = 0;
    height = GdipGetFontHeight(font.font, c->g, &spacing) == 0 && spacing > 0 ? spacing : box.Height;
}

int startup(uintptr_t* token) {
    const GdiplusStartupInput input{1, nullptr, FALSE, FALSE};
    ULONG_PTR t = 0;
    const int status = win::GdiplusStartup(&t, &input, nullptr);
    *token = t;
    return status;
}

void shutdown(uintptr_t token) { win::GdiplusShutdown(token); }

}  // namespace backend
}  // namespace draw
