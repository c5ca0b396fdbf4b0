#include "lib/embedded_asset_map.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "launcher_page.inc"

namespace brelvik {

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> data) {
  constexpr std::size_t kBuffer = 4096;
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> dec(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!dec) return std::nullopt;
  std::vector<std::uint8_t> result;
  result.reserve(data.size());
  std::uint8_t in_buf[kBuffer];
  std::uint8_t out_buf[kBuffer];
  std::size_t offset = 0;
  std::size_t avail_in = 0;
  const std::uint8_t* next_in = in_buf;
  for (;;) {
    if (avail_in == 0 && offset < data.size()) {
      avail_in = std::min(kBuffer, data.size() - offset);
      std::memcpy(in_buf, data.data() + offset, avail_in);
      offset += avail_in;
      next_in = in_buf;
    }
    std::size_t avail_out = kBuffer;
    std::uint8_t* next_out = out_buf;
    auto rc = BrotliDecoderDecompressStream(dec.get(), &avail_in, &next_in, &avail_out, &next_out,
                                            nullptr);
    result.insert(result.end(), out_buf, next_out);
    switch (rc) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean the data is not what was stored.
        if (avail_in != 0 || offset != data.size()) return std::nullopt;
        return result;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (offset >= data.size()) return std::nullopt;
        break;
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

std::optional<std::vector<std::uint8_t>> EmbeddedAssetMap::get(std::string_view key) const {
  for (const auto& e : entries_)
    if (e.key == key) return brotli_decompress(e.brotli);
  return std::nullopt;
}

std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> EmbeddedAssetMap::entries()
    const {
  std::vector<std::pair<std::string_view, std::span<const std::uint8_t>>> out;
  for (const auto& e : entries_) out.emplace_back(e.key, e.brotli);
  return out;
}

EmbeddedAssetMap build_embedded_asset_map() {
  return EmbeddedAssetMap({{"/index.html", std::span<const std::uint8_t>(
                                               kLauncherPageBrotli, sizeof kLauncherPageBrotli)}});
}

}  // namespace brelvik
