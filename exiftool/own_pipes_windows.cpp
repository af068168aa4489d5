/*
 * Gives a constant no on Windows, without examining the path.
 */
#include "exiftool/own_pipes.h"

namespace kestrova {

bool leads_to_own_pipe(const QByteArray &) { return false; }

} // namespace kestrova
