// EIC fuel page (eic_modo 5).
#include "eicas/eicas.h"

namespace eicas {

void fuel_page(Frame& f) {
    page_title(f, "FUEL", f.large_font);
}

}  // namespace eicas
