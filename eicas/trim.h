// EIC trim indications, drawn alike on the status page and the flight
// controls page: the aileron trim dial, the stabiliser scale with its moving
// readout box, and the rudder trim dial, with their labels.
#pragma once

#include "draw/draw.h"
#include "eicas/eicas.h"

namespace eicas {

struct TrimLayout {
    // Aileron trim dial centre (design frame); "-TRIM-", "AIL", "STAB", the
    // stabiliser scale and "LWD"/"RWD" sit at fixed offsets from it.
    double aileron_x, aileron_y;
    double rudder_x, rudder_y;  // rudder trim dial centre
    // The stabiliser readout box goes into this path as a closed figure and
    // the path is outlined; null draws the box as an open outline instead.
    draw::GraphicsPath* stab_box_path;
};

// Trim angles in degrees, converted by the page with its own constant.
struct TrimDegrees {
    double aileron, stab, rudder;
};

// Expects the large text font selected.
void trim_indications(Frame& f, const TrimLayout& layout, const TrimDegrees& trim);

}  // namespace eicas
