// EIC status page (eic_modo 1): trim, cabin, oxygen, brake temperatures,
// APU and memo messages. It has no title; "FLT NO." heads it instead.
#include "eicas/eicas.h"

namespace eicas {

void status_page(Frame& f) {
    (void)f;  // page contents to come
}

}  // namespace eicas
