// MFD flight plan: the GPS record's waypoints as circles with their
// identifiers, joined by legs, in the map and plan formats. First and last
// waypoint in cyan, the active waypoint and the leg flown to it in magenta.
#include <algorithm>

#include "mfd/mfd.h"
#include "module/display.h"

namespace mfd {
namespace {

using module::px;

struct Point {
    int x = 0, y = 0;
};

}  // namespace

// Waypoints and legs about the compass centre (cx, cy), turned by
// `rotation` radians, at `scale` design pixels per metre.
void plot_flight_plan(Frame& f, int cx, int cy, double rotation, float scale) {
    const GpsMemory mem = gps_memory();
    GpsRecord r = read_gps(mem);
    if (!r.usable || r.count == 0) return;

    // A skipped waypoint leaves the previous point where it was; before the
    // first plotted one there is none, so that one gets no leg.
    bool plotted = false;
    Point prev;
    // The count is read again before each waypoint.
    for (uint32_t i = 0; i < std::min(r.count, GPS_MAX_WAYPOINTS); ++i, r = read_gps(mem)) {
        Waypoint w;
        if (!read_waypoint(r, i, w) || w.size != WAYPOINT_BYTES) continue;
        const PixelOffset d = project(w.pos, r.aircraft, rotation, scale, f.sx, f.sy);
        const Point p{px(static_cast<double>(cx) + d.x), px(static_cast<double>(cy) + d.y)};
        const bool end = i == 0 || i == r.count - 1;
        const bool active = static_cast<int64_t>(i) == r.active;

        // The label offsets are bitmap pixels at every size.
        f.use_font(f.label_font);
        draw::SetBkColor(f.dc, TEXT_BOX_WAYPOINT);
        module::text(f, end ? TEXT_CYAN : active ? TEXT_MAGENTA : TEXT_WHITE, px(p.x + 7.0), px(p.y - 5.0), w.ident);

        if (plotted)
            f.g.DrawLine(active ? f.magenta1 : f.white1, static_cast<float>(prev.x), static_cast<float>(prev.y),
                         static_cast<float>(p.x), static_cast<float>(p.y));

        const draw::Pen& pen = end ? f.cyan1 : active ? f.magenta1 : f.white1;
        f.g.DrawEllipse(pen, static_cast<float>(px(p.x - 5 * f.sx)),
                        static_cast<float>(px(p.y - 5 * f.sy)), static_cast<float>(f.x(10)),
                        static_cast<float>(f.y(10)));
        prev = p;
        plotted = true;
    }
    // What the format draws next is measured in the display font; the
    // labels' box colour stays until the common items reset it.
    f.use_font(f.display_font);
}

}  // namespace mfd
