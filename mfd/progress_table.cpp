// MFD progress table, at the top of the map format: the waypoint just
// passed, the active one, the next one and the destination, with distance,
// ETE and ETA, and the fuel expected at the destination. The identifiers and
// the distance to the active waypoint come from the GPS record; every other
// figure is a `serv_` value published by a gauge outside the module.
#include <string>

#include "host/num.h"
#include "host/services.h"
#include "host/units.h"
#include "mfd/mfd.h"
#include "module/display.h"
#include "module/text.h"

namespace mfd {
namespace {

using module::px;

// A `serv_` value as the display prints it: truncated to a 32-bit integer
// and shown unsigned, so -1 reads 4294967295. Looked up by name each time.
double serv(const char* name) {
    return static_cast<double>(static_cast<uint32_t>(host::trunc_i32(host::named_get(name))));
}

std::string distance(double nm) { return module::format("%.0fNM", nm); }

// Hours are read before minutes.
std::string time_of(const char* hours, const char* minutes) {
    const double h = serv(hours);
    const double m = serv(minutes);
    return module::format("%02.0f:%02.0f", h, m);
}

// Right-aligned on a column edge at `edge` design pixels.
void right(Frame& f, double edge, int y, const std::string& s) { text(f, px(edge * f.sx - text_width(f, s)), y, s); }

void dist_column(Frame& f, int y, const std::string& s) { right(f, 107, y, s); }
void ete_column(Frame& f, int y, const std::string& s) { right(f, 157, y, s); }
void eta_column(Frame& f, int y, const std::string& s) { right(f, 207, y, s); }

// The figures of a row with no waypoint behind them.
void placeholders(Frame& f, int y) {
    dist_column(f, y, "----NM");
    ete_column(f, y, "--:--");
    eta_column(f, y, "--:--");
}

// Starts a row: its colour and the identifier of waypoint `index`. False
// when the flight plan has no such waypoint; the row then shows its
// placeholders instead of reading outside the array.
bool row(Frame& f, const GpsRecord& r, draw::COLORREF color, int y, int64_t index) {
    draw::SetTextColor(f.dc, color);
    if (index < 0 || index >= r.count) return false;
    Waypoint w;
    if (read_waypoint(r, static_cast<uint32_t>(index), w)) text(f, 0, y, w.ident);
    return true;
}

}  // namespace

void draw_progress_table(Frame& f) {
    const GpsRecord r = read_gps(gps_memory());
    if (!r.usable || r.flight_plan == 0) return;
    const int64_t active = r.active;

    int y = f.y(31);
    row(f, r, TEXT_CYAN, y, active - 1);
    placeholders(f, y);

    y = f.y(44);
    if (row(f, r, TEXT_MAGENTA, y, active)) {
        dist_column(f, y,
                    distance(r.active_distance * host::NM_PER_METRE));  // rounded by the format
        ete_column(f, y, time_of("serv_ETE_WPTH", "serv_ETE_WPTMIN"));
        eta_column(f, y, time_of("serv_ETA_WPTH", "serv_ETA_WPTMIN"));
    } else {
        placeholders(f, y);
    }

    y = f.y(57);
    if (row(f, r, TEXT_WHITE, y, active + 1)) {
        dist_column(f, y, distance(serv("serv_dist_next")));
        ete_column(f, y, time_of("serv_ETE_WPTAFTERH", "serv_ETE_WPTAFTERMIN"));
        eta_column(f, y, time_of("serv_ETA_WPTAFTERH", "serv_ETA_WPTAFTERMIN"));
    } else {
        placeholders(f, y);
    }

    y = f.y(70);
    if (row(f, r, TEXT_WHITE, y, int64_t{r.count} - 1)) {
        dist_column(f, y, distance(serv("serv_dist_total")));
        ete_column(f, y, time_of("serv_ETE_WPTDESTH", "serv_ETE_WPTDESTMIN"));
        eta_column(f, y, time_of("serv_ETA_WPTDESTH", "serv_ETA_WPTDESTMIN"));
    } else {
        placeholders(f, y);
    }
    // The fuel estimate is the other gauge's, not the array's: shown always.
    const std::string fuel = module::format("%.0fLB", serv("serv_RESTANTE_DESTWPT"));
    text(f, px(f.W - text_width(f, fuel) - 10 * f.sx), y, fuel);
}

}  // namespace mfd
