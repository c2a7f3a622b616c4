// EIC synoptic pages: the symbols they share (engine, valve, boxes, pump
// circles) and the mapping of their design coordinates to pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "draw/draw.h"
#include "eicas/eicas.h"

namespace eicas {

// Where a page measures its design x coordinates from. The symmetric pages
// lay out from the centre line: design x 159 is W / 2 and every other x is
// W / 2 plus its scaled, truncated offset, so both halves stay mirror images
// on any canvas.
enum class Origin { Left, Centre };

// The design frame's centre line.
inline constexpr double XM = 159;

struct DesignPt {
    double x, y;
};
struct DesignBox {
    double x, y, w, h;
};

// Whole device pixels.
struct Px {
    int32_t x, y;
};
struct PxBox {
    int32_t x, y, w, h;
};

int32_t page_x(const Frame& f, double design_x, Origin origin = Origin::Left);
Px to_px(const Frame& f, DesignPt p, Origin origin = Origin::Left);
// Widths scale by sx, heights by sy: circles follow the canvas's aspect.
PxBox to_px(const Frame& f, DesignBox b, Origin origin = Origin::Left);

// ---- lines --------------------------------------------------------------------

void line(Frame& f, const draw::Pen& pen, Px a, Px b);
// A polyline drawn as one connected line.
void polyline(Frame& f, const draw::Pen& pen, std::span<const Px> pts);
void polyline(Frame& f, const draw::Pen& pen, std::span<const DesignPt> pts,
              Origin origin = Origin::Left);

// A page's fixed polyline as static data, up to eight points (more fails to
// compile in a constant table).
struct Polyline {
    int n = 0;
    DesignPt p[8] = {};
    constexpr Polyline(std::initializer_list<DesignPt> pts) {
        for (const DesignPt& q : pts) p[n++] = q;
    }
    std::span<const DesignPt> points() const { return {p, static_cast<size_t>(n)}; }
};

// The right-hand lines of a symmetric diagram: the left-hand ones reflected
// across the centre line.
template <size_t N>
constexpr std::array<Polyline, N> mirrored(const Polyline (&left)[N]) {
    std::array<Polyline, N> right{};
    for (size_t i = 0; i < N; ++i) {
        right[i] = left[i];
        for (int k = 0; k < right[i].n; ++k) right[i].p[k].x = 2 * XM - right[i].p[k].x;
    }
    return right;
}

// ---- boxes and circles --------------------------------------------------------

void outline_box(Frame& f, const draw::Pen& pen, PxBox b);
// Masks what lies below with the background, then outlines.
void filled_box(Frame& f, const draw::Pen& pen, PxBox b);
void ring(Frame& f, const draw::Pen& pen, PxBox b);
// Pump circle: filled with the background, then outlined.
void filled_circle(Frame& f, const draw::Pen& pen, PxBox b);
// Valve: a filled circle with a bar across it showing the valve's position;
// both in the same pen, under whatever smoothing the page has set.
void valve(Frame& f, const draw::Pen& pen, PxBox circle, PxBox bar);

// ---- the engine symbol ----------------------------------------------------------

// One figure drawn at several boxes and offsets across the synoptic pages:
// two arcs of an ellipse closed into a nacelle, filled near-black and
// outlined with the 2-pixel synoptic pen, and three base lines under it.
// Positions are design values from the left edge.
struct EngineSymbol {
    DesignBox ellipse;
    DesignPt base[4];  // the three base lines, end to end
};

// Adds the nacelle outline to `path`. Paths are not emptied within a frame,
// so this happens once per frame and every copy draws that one figure under
// its own translation.
void add_engine_outline(Frame& f, draw::GraphicsPath& path, const EngineSymbol& e);
// An engine pod: the two side arcs of the ellipse in the box, joined into one
// closed figure.
void add_pod(draw::GraphicsPath& path, float x, float y, float w, float h);
// Draws the symbol translated right by `dx` design pixels (scaled by sx, kept
// fractional); the transform is put back after.
void draw_engine(Frame& f, const draw::GraphicsPath& path, const EngineSymbol& e, double dx = 0);

// The engines in the lower corners of the fuel and anti-ice pages: this one
// at the left edge, the same translated by CORNER_ENGINE_OFFSET at the right.
inline constexpr EngineSymbol CORNER_ENGINE = {{0, 303, 26, 38},
                                               {{8, 335}, {11, 348}, {16, 348}, {19, 335}}};
inline constexpr double CORNER_ENGINE_OFFSET = 291;

}  // namespace eicas
