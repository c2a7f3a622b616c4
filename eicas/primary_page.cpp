// EIC primary page (eic_modo 0): engine instruments on the left, the gear,
// slats/flaps and fuel summaries at the lower right, and the crew alerting
// list last, its text boxes covering whatever lies below them.
#include "eicas/eicas.h"

namespace eicas {

void read_primary_page(Inputs& in) {
    read_engine_instruments(in);
    read_gear_flaps_fuel(in);
    read_crew_alerts(in);
}

void primary_page(Frame& f) {
    engine_instruments(f);
    gear_flaps_fuel(f);
    crew_alerts(f);
}

}  // namespace eicas
