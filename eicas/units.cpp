// EIC unit conversions of the host's fixed units.
#include <limits>

#include "eicas/eicas.h"

namespace eicas {

float rankine_to_celsius(double rankine) {
    return to_f32((rankine - 459.67 - 32) * 0.5555555555555556);
}

// 0.006944444, a shade under 1/144, as the instrument's readouts use it.
float psf_to_psi(double psf) { return to_f32(psf * 0.006944444); }

}  // namespace eicas
