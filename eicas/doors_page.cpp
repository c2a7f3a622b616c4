// EIC doors page (eic_modo 8).
#include "eicas/eicas.h"

namespace eicas {

void doors_page(Frame& f) {
    page_title(f, "DOORS", f.large_font);
}

}  // namespace eicas
