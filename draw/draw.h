// Drawing services used by the gauges: a small GDI+ (flat-style) and GDI
// surface. Gauge code includes only this header; the implementation behind
// a Device (raster, recorder, or the platform's own) is the host's business.
#pragma once

#include <cstdint>
#include <vector>

namespace draw {

// The device context that the host attaches to a canvas element.
class Device;
namespace backend {
struct Context;
}

using ARGB = uint32_t;      // 0xAARRGGBB, always drawn opaque
using COLORREF = uint32_t;  // 0x00BBGGRR

constexpr COLORREF RGB(uint32_t r, uint32_t g, uint32_t b) {
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

struct PointF {
    float X = 0, Y = 0;
};
struct RectF {
    float X = 0, Y = 0, Width = 0, Height = 0;
};
struct SIZE {
    int32_t cx = 0, cy = 0;
};

enum SmoothingMode : int { SmoothingModeNone = 3, SmoothingModeAntiAlias = 4 };
enum TextRenderingHint : int { TextRenderingHintAntiAlias = 4 };
enum DashStyle : int { DashStyleSolid = 0, DashStyleDash = 1 };
enum FontStyle : int { FontStyleRegular = 0, FontStyleBold = 1 };
enum FillMode : int { FillModeAlternate = 0 };

// Library start and stop (version 1, no callback). Returns 0 on success.
int GdiplusStartup(uintptr_t* token);
void GdiplusShutdown(uintptr_t token);

class Pen {
public:
    explicit Pen(ARGB color, float width = 1.0f) : color_(color), width_(width) {}
    void SetDashStyle(DashStyle d) { dash_ = d; }
    ARGB color() const { return color_; }
    float width() const { return width_; }
    DashStyle dash() const { return dash_; }

private:
    ARGB color_;
    float width_;
    DashStyle dash_ = DashStyleSolid;
};

class SolidBrush {
public:
    explicit SolidBrush(ARGB color) : color_(color) {}
    ARGB color() const { return color_; }

private:
    ARGB color_;
};

class FontFamily {
public:
    explicit FontFamily(const wchar_t* name) : name_(name) {}
    const wchar_t* name() const { return name_; }

private:
    const wchar_t* name_;
};

// Vector font sized in pixels.
class Font {
public:
    Font(const FontFamily& family, float size_px, int style = FontStyleRegular)
        : family_(&family), size_(size_px), style_(style) {}
    float size() const { return size_; }
    int style() const { return style_; }
    const FontFamily& family() const { return *family_; }

private:
    const FontFamily* family_;
    float size_;
    int style_;
};

// A path of figures made of lines and arcs, in the coordinates given; the
// world transform applies when the path is drawn.
class GraphicsPath {
public:
    struct Segment {
        enum Kind { Line, Arc } kind = Line;
        PointF a, b;            // Line
        RectF box;              // Arc: bounding box
        float start = 0, sweep = 0;  // Arc: degrees clockwise from +x
    };
    struct Figure {
        std::vector<Segment> segs;
        bool closed = false;
    };

    explicit GraphicsPath(FillMode mode = FillModeAlternate) : mode_(mode) {}
    void StartFigure();
    void AddLine(float x1, float y1, float x2, float y2);
    void AddLines(const PointF* pts, int count);
    void AddArc(float x, float y, float w, float h, float start, float sweep);
    void CloseFigure();
    void Reset() { figures_.clear(); }

    const std::vector<Figure>& figures() const { return figures_; }
    FillMode mode() const { return mode_; }

private:
    Figure& open_figure();
    FillMode mode_;
    std::vector<Figure> figures_;
};

// Graphics context on a device context. Translate and rotate are prepended
// to the world transform, so "translate to pivot, rotate, draw about the
// origin" rotates about the pivot. Angles are degrees, clockwise on screen.
class Graphics {
public:
    explicit Graphics(Device* dc);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    void SetSmoothingMode(int mode);
    void SetTextRenderingHint(int hint);
    void Clear(ARGB color);

    void TranslateTransform(float dx, float dy);
    void RotateTransform(float degrees);
    void ResetTransform();

    // Keeps the world transform and smoothing on a stack; Restore takes back
    // the last kept state (nothing when none is kept).
    void Save();
    void Restore();

    void DrawLine(const Pen& pen, float x1, float y1, float x2, float y2);
    void DrawLines(const Pen& pen, const PointF* pts, int count);
    void DrawPolygon(const Pen& pen, const PointF* pts, int count);
    void FillPolygon(const SolidBrush& brush, const PointF* pts, int count);
    void DrawRectangle(const Pen& pen, float x, float y, float w, float h);
    void FillRectangle(const SolidBrush& brush, float x, float y, float w, float h);
    void DrawEllipse(const Pen& pen, float x, float y, float w, float h);
    void FillEllipse(const SolidBrush& brush, float x, float y, float w, float h);
    void DrawArc(const Pen& pen, float x, float y, float w, float h, float start, float sweep);
    void DrawPath(const Pen& pen, const GraphicsPath& path);
    void FillPath(const SolidBrush& brush, const GraphicsPath& path);

    // Text with its top-left at origin; no wrapping or clipping.
    void DrawString(const wchar_t* text, int length, const Font& font, PointF origin,
                    const SolidBrush& brush);
    // Bounding box of the text laid out at layout's top-left.
    RectF MeasureString(const wchar_t* text, int length, const Font& font, RectF layout) const;

    // Current world transform as (m11, m12, m21, m22, dx, dy):
    // x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
    const double* matrix() const { return m_; }

private:
    struct State {
        bool aa;
        double m[6];
    };
    backend::Context* ctx_;  // the platform's objects, null when dc is unusable
    bool aa_ = true;
    double m_[6] = {1, 0, 0, 1, 0, 0};
    std::vector<State> saved_;
};

// ---- GDI: device-context text ----------------------------------------------

struct GdiFont;
using HFONT = GdiFont*;

// Positive height is the cell height, width the average character width
// (0: the face's natural width). Weight 400 regular, 700 bold.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                  uint32_t italic, uint32_t underline, uint32_t strikeout, uint32_t charset,
                  uint32_t out_precision, uint32_t clip_precision, uint32_t quality,
                  uint32_t pitch_and_family, const char* face);
HFONT SelectObject(Device* dc, HFONT font);  // returns the previous font
COLORREF SetTextColor(Device* dc, COLORREF color);
COLORREF SetBkColor(Device* dc, COLORREF color);
// Windows-1252 text drawn by its top-left on an opaque box of the
// background colour.
bool TextOutA(Device* dc, int x, int y, const char* text, int length);
bool GetTextExtentPoint32A(Device* dc, const char* text, int length, SIZE* size);
bool DeleteObject(HFONT font);

}  // namespace draw
