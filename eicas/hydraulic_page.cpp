// EIC hydraulic page (eic_modo 3).
#include "eicas/eicas.h"

namespace eicas {

void hydraulic_page(Frame& f) {
    page_title(f, "HYDRAULIC", f.large_font);
}

}  // namespace eicas
