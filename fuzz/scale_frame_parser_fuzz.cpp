// Any bytes a scale may send: the parser answers a well-formed reading and never crashes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "services/scale_frame_parser.h"
#include "text/unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text =
      brelvik::text::decode_utf8_lossy(std::string_view(reinterpret_cast<const char*>(data), size));
  const brelvik::ScaleReading r = brelvik::services::parse_scale_frame(text);
  // Either outcome needs a raw text without NUL or outer whitespace. A failure must also look
  // blank: weight 0, unit kg, not stable, with an error set. isfinite is asked separately because
  // infinity would pass the >= 0 test.
  const bool well_formed =
      r.raw.find('\0') == std::string::npos && brelvik::text::trim(r.raw) == r.raw &&
      (r.ok ? (!r.error && std::isfinite(r.weight_kg) && r.weight_kg >= 0 &&
               (r.unit == "kg" || r.unit == "g" || r.unit == "lb"))
            : (r.error && r.weight_kg == 0 && r.unit == "kg" && !r.stable));
  if (!well_formed) std::abort();
  return 0;
}
