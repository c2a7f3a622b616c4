// EIC AC electrical page (eic_modo 4).
#include "eicas/eicas.h"

namespace eicas {

void electrical_page(Frame& f) {
    page_title(f, "AC ELECTRICAL", f.large_font);
}

}  // namespace eicas
