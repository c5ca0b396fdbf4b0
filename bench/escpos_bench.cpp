// Ticket encoding: a 4 KiB Spanish ticket text to ESC/POS bytes, and the strict Base64 decode of
// a ready-made job of the same size.
#include <benchmark/benchmark.h>

#include "services/escpos_document.h"
#include "text/base64.h"

namespace brelvik::services {
namespace {

std::string spanish_ticket() {
  const std::string line =
      "Señor Muñoz · Avenida Perú 123 · Piña, jamón, café y azúcar: 12,50 € ¡Gracias!\n";
  std::string text;
  while (text.size() + line.size() <= 4096) text += line;
  while (text.size() < 4096) text += 'x';
  return text;
}

void BM_BuildEscPosDocument(benchmark::State& state) {
  const std::string text = spanish_ticket();
  for (auto _ : state) {
    auto doc = build_escpos_document(text, true);
    benchmark::DoNotOptimize(doc.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_BuildEscPosDocument);

void BM_DecodeBase64Job(benchmark::State& state) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  for (std::size_t i = 0; i < 4096 / 3 * 4; ++i) encoded += kAlphabet[(i * 7) % 64];
  for (auto _ : state) {
    auto bytes = text::decode_base64(encoded);
    benchmark::DoNotOptimize(bytes->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * encoded.size()));
}
BENCHMARK(BM_DecodeBase64Job);

}  // namespace
}  // namespace brelvik::services
