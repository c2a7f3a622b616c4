// EIC anti-ice page (eic_modo 7).
#include "eicas/eicas.h"

namespace eicas {

void anti_ice_page(Frame& f) {
    page_title(f, "ANTI-ICE", f.large_font);
}

}  // namespace eicas
