// Build-time tool: compresses one file with Brotli and writes it as a C++ byte array.
// Usage: embed_asset INPUT OUTPUT SYMBOL
#include <brotli/encode.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s INPUT OUTPUT SYMBOL\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "embed_asset: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(data.size()) + 64);
  size_t out_size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                             data.size(), reinterpret_cast<const std::uint8_t*>(data.data()),
                             &out_size, out.data())) {
    std::fprintf(stderr, "embed_asset: compression failed\n");
    return 1;
  }
  std::ostringstream s;
  const std::string sym = argv[3];
  s << "// Generated at build time; do not edit.\n#pragma once\n#include <cstddef>\n\n";
  s << "inline constexpr unsigned char " << sym << "[] = {";
  for (size_t i = 0; i < out_size; ++i) {
    if (i % 16 == 0) s << "\n ";
    s << ' ' << static_cast<unsigned>(out[i]) << ',';
  }
  s << "\n};\n";
  s << "inline constexpr std::size_t " << sym << "Size = " << data.size() << ";\n";
  std::ofstream o(argv[2], std::ios::binary | std::ios::trunc);
  o << s.str();
  if (!o) {
    std::fprintf(stderr, "embed_asset: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
