#pragma once
// Turns a scale's reply text into a reading. Dialect-agnostic: the first number is the weight,
// a unit word may follow it, a few words anywhere mark an unsteady weight.
#include <string>
#include <string_view>

#include "bridge/records.h"

namespace brelvik::services {

// Never fails: a reply without a usable weight gives ok false and a Spanish message.
ScaleReading parse_scale_frame(std::string_view frame);

// The number token without white space and with decimal commas turned into points.
std::string normalize_weight_number(std::string_view token);

}  // namespace brelvik::services
