// MFD flight plan: the plot of the GPS record's waypoints and legs (map and
// plan formats) and the progress table (map format). Until the GPS record
// is read here, both draw nothing and the formats are complete without them.
#include "mfd/mfd.h"

namespace mfd {

// Waypoints and legs about the compass centre (cx, cy), turned by
// `rotation` radians, at `scale` design pixels per metre.
void plot_flight_plan(Frame&, int, int, double, float) {}

// Previous, active, next and destination rows at the top of the map format.
void draw_progress_table(Frame&) {}

// The GPS record's aircraft heading in radians; north until it is read.
double gps_heading() { return 0; }

}  // namespace mfd
