// EIC ECS page (eic_modo 2), set wholly in the medium text font.
#include "eicas/eicas.h"

namespace eicas {

void ecs_page(Frame& f) {
    page_title(f, "ECS", f.medium_font);
}

}  // namespace eicas
