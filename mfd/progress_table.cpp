// MFD progress table, at the top of the map format: the waypoint just
// passed, the active one, the next one and the destination, with distance,
// ETE and ETA, and the fuel expected at the destination. The identifiers and
// the distance to the active waypoint come from the GPS record; every other
// figure is a `serv_` value published by a gauge outside the module.
#include <cstring>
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
// and shown unsigned, so -1 reads 4294967295.
double shown(double serv) { return static_cast<double>(static_cast<uint32_t>(host::trunc_i32(serv))); }

std::string distance(double nm) { return module::format("%.0fNM", nm); }

std::string time_of(const Frame& f, const char* hours, const char* minutes) {
    return module::format("%02.0f:%02.0f", shown(f.in.serv(hours)), shown(f.in.serv(minutes)));
}

// The names each row shows, looked up in this order (hours before minutes).
struct RowNames {
    const char* distance;  // null: the record's own distance
    const char* ete_h, *ete_min, *eta_h, *eta_min;
};
constexpr RowNames kActive = {nullptr, "serv_ETE_WPTH", "serv_ETE_WPTMIN", "serv_ETA_WPTH", "serv_ETA_WPTMIN"};
constexpr RowNames kNext = {"serv_dist_next", "serv_ETE_WPTAFTERH", "serv_ETE_WPTAFTERMIN",
                            "serv_ETA_WPTAFTERH", "serv_ETA_WPTAFTERMIN"};
constexpr RowNames kDestination = {"serv_dist_total", "serv_ETE_WPTDESTH", "serv_ETE_WPTDESTMIN",
                                   "serv_ETA_WPTDESTH", "serv_ETA_WPTDESTMIN"};
constexpr const char* kFuel = "serv_RESTANTE_DESTWPT";

bool has_waypoint(const GpsRecord& r, int64_t index) { return index >= 0 && index < r.count; }

void look(Inputs& in, const char* name) {
    for (size_t i = 0; i < NAMED_COUNT; ++i)
        if (std::strcmp(kNamedInputs[i], name) == 0) in.named[i] = host::named_get(name);
}

void look_row(Inputs& in, const GpsRecord& r, int64_t index, const RowNames& n) {
    if (!has_waypoint(r, index)) return;
    for (const char* name : {n.distance, n.ete_h, n.ete_min, n.eta_h, n.eta_min})
        if (name) look(in, name);
}

// Right-aligned on a column edge at `edge` design pixels.
void right(Frame& f, double edge, int y, const std::string& s) { module::text(f, px(edge * f.sx - text_width(f, s)), y, s); }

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
    if (!has_waypoint(r, index)) return false;
    Waypoint w;
    if (read_waypoint(r, static_cast<uint32_t>(index), w)) module::text(f, 0, y, w.ident);
    return true;
}

}  // namespace

void read_progress_table(Inputs& in) {
    const GpsRecord r = read_gps(gps_memory());
    if (!r.usable || r.flight_plan == 0) return;
    look_row(in, r, r.active, kActive);
    look_row(in, r, int64_t{r.active} + 1, kNext);
    look_row(in, r, int64_t{r.count} - 1, kDestination);
    look(in, kFuel);
}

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
        ete_column(f, y, time_of(f, kActive.ete_h, kActive.ete_min));
        eta_column(f, y, time_of(f, kActive.eta_h, kActive.eta_min));
    } else {
        placeholders(f, y);
    }

    y = f.y(57);
    if (row(f, r, TEXT_WHITE, y, active + 1)) {
        dist_column(f, y, distance(shown(f.in.serv(kNext.distance))));
        ete_column(f, y, time_of(f, kNext.ete_h, kNext.ete_min));
        eta_column(f, y, time_of(f, kNext.eta_h, kNext.eta_min));
    } else {
        placeholders(f, y);
    }

    y = f.y(70);
    if (row(f, r, TEXT_WHITE, y, int64_t{r.count} - 1)) {
        dist_column(f, y, distance(shown(f.in.serv(kDestination.distance))));
        ete_column(f, y, time_of(f, kDestination.ete_h, kDestination.ete_min));
        eta_column(f, y, time_of(f, kDestination.eta_h, kDestination.eta_min));
    } else {
        placeholders(f, y);
    }
    // The fuel estimate is the other gauge's, not the array's: shown always.
    const std::string fuel = module::format("%.0fLB", shown(f.in.serv(kFuel)));
    module::text(f, px(f.W - text_width(f, fuel) - 10 * f.sx), y, fuel);
}

}  // namespace mfd
