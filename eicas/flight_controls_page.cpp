// EIC flight controls page (eic_modo 6).
#include "eicas/eicas.h"

namespace eicas {

void flight_controls_page(Frame& f) {
    page_title(f, "FLIGHT CONTROLS", f.large_font);
}

}  // namespace eicas
