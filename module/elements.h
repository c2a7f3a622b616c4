// What every gauge's element chain is built from: the element records in the
// host's format, a canvas's row (chain index, place, design size, resource)
// and the linking of a chain in order. Resource ids, positions and host flag
// words go to the host unchanged; the module itself only toggles the hidden
// and on-screen bits.
#pragma once

#include <cstdint>

#include "host/panel.h"
#include "host/simvars.h"
#include "module/gauges.h"

namespace module {

// The failure list every failing element names: a key of 0 ends it.
inline constexpr FailureRecord kFailure[] = {{20, 3, nullptr}, {0, 0, nullptr}};

// Every field not named stays zero.
constexpr Element element_header(ElementKind kind, uint32_t res, int32_t x, int32_t y, uint32_t flags,
                                 const FailureRecord* fail) {
    Element e{};
    e.kind = kind;
    e.resource_id = res;
    e.position = {x, y};
    e.failures = fail;
    e.image_flags = flags;
    return e;
}

constexpr StaticImage stat(uint32_t res, int32_t x, int32_t y, uint32_t flags = IMAGE_FLAGS_BITMAP,
                           const FailureRecord* fail = nullptr) {
    StaticImage s{};
    s.header = element_header(ELEMENT_STATIC_IMAGE, res, x, y, flags, fail);
    return s;
}

constexpr IconImage icon(uint32_t res, int32_t count, int32_t x, int32_t y, uint32_t flags,
                         const FailureRecord* fail) {
    IconImage e{};
    e.header = element_header(ELEMENT_ICON, res, x, y, flags, fail);
    e.image_count = count;
    e.switch_type = ICON_SWITCH_STEP_TO;
    return e;
}

// An icon whose image the host picks by a sim variable...
constexpr IconImage icon_var(uint32_t res, int32_t count, int32_t x, int32_t y, uint32_t var,
                             uint32_t flags = IMAGE_FLAGS_BITMAP, const FailureRecord* fail = nullptr) {
    IconImage e = icon(res, count, x, y, flags, fail);
    e.source.id = var;
    return e;
}

// ...or by the gauge's callback.
constexpr IconImage icon_cb(uint32_t res, int32_t count, int32_t x, int32_t y, IconCallback cb,
                            uint32_t flags = IMAGE_FLAGS_BITMAP, const FailureRecord* fail = nullptr) {
    IconImage e = icon(res, count, x, y, flags, fail);
    e.callback = cb;
    return e;
}

// A strip slid vertically by a sim variable's value, through the callback.
constexpr MovingImage moving_y(uint32_t res, int32_t x, int32_t y, uint32_t var, double lo, double hi,
                               MovingCallback cb, const FailureRecord* fail) {
    MovingImage e{};
    e.header = element_header(ELEMENT_MOVING_IMAGE, res, x, y, IMAGE_FLAGS_BITMAP, fail);
    e.y_source.id = var;
    e.y_min = lo;
    e.y_max = hi;
    e.y_callback = cb;
    return e;
}

// A canvas the module draws: where it sits in its gauge's chain and on the
// gauge, its design size (what scale factors are taken against) and the
// resource the host sizes it by. The reciprocals of the design size are held
// as 64-bit reals, worked out once here: a frame's scale factors are pixel
// size times these.
struct CanvasRow {
    int index;
    int32_t x, y;
    int width, height;
    uint32_t resource;
    double inv_width, inv_height;
};

constexpr CanvasRow canvas_row(int index, int32_t x, int32_t y, int width, int height, uint32_t resource) {
    return {index, x, y, width, height, resource, 1.0 / width, 1.0 / height};
}

constexpr StaticImage canvas_image(const CanvasRow& row) {
    return stat(row.resource, row.x, row.y, IMAGE_FLAGS_CANVAS);
}

// A gauge's chain in order, with the element list its header names (the
// root, then null) and each element's successor list (the next element,
// then null). Elements are added at their named indexes when the module is
// built; a chain whose names and order disagree, or that ends short, is left
// unlinked, so that the host sees its root alone.
template <int N>
struct Links {
    Element* list[2] = {};
    Element* order[N] = {};
    Element* next[N][2] = {};
    int count = 0;
    bool in_order = true;

    constexpr Links& add(int index, Element& e) {
        if (index != count || count >= N) {
            in_order = false;
            return *this;
        }
        if (count == 0) list[0] = &e;
        order[count++] = &e;
        return *this;
    }
    template <class E>
    constexpr Links& add(int index, E& e) {
        return add(index, e.header);
    }
    template <int M, class E>
    constexpr Links& add(int first, E (&many)[M]) {
        for (int i = 0; i < M; ++i) add(first + i, many[i].header);
        return *this;
    }

    // The gauge's header. Its chain is linked first, when the module is
    // loaded, before the host reads any record.
    GaugeHeader header(GaugeId gauge, MouseRect* mouse, GaugeCallback cb) {
        link(module::header(gauge));
        return gauge_header(gauge, list, mouse, cb);
    }

private:
    void link(GaugeHeader* gauge) {
        if (!in_order || count != N) return;
        for (int i = 0; i < count; ++i) {
            order[i]->gauge = gauge;
            if (i + 1 < count) {
                next[i][0] = order[i + 1];
                order[i]->next = next[i];
            }
        }
    }
};

// A display drawn on one canvas: its background (the canvas's own picture),
// the canvas, then the cover that blanks it while the display is unpowered.
enum CoveredIndex { COVERED_BACKGROUND, COVERED_CANVAS, COVERED_COVER, COVERED_LENGTH };
struct CoveredCanvas {
    StaticImage background, canvas;
    IconImage cover;
};
constexpr CoveredCanvas covered_canvas(const CanvasRow& row, uint32_t cover_picture) {
    return {stat(row.resource, 0, 0), canvas_image(row), icon_var(cover_picture, 2, 0, 0, host::DISPLAY_POWER)};
}
constexpr Links<COVERED_LENGTH> covered_links(CoveredCanvas& c) {
    return Links<COVERED_LENGTH>()
        .add(COVERED_BACKGROUND, c.background)
        .add(COVERED_CANVAS, c.canvas)
        .add(COVERED_COVER, c.cover);
}

}  // namespace module
