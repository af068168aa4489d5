/*
 * Values are equal when they hold the same alternative with equal content, so member order counts.
 */
#include "metadata/json_value.h"

namespace kestrova {

bool operator==(const JsonValue &a, const JsonValue &b) { return a.data == b.data; }

} // namespace kestrova
