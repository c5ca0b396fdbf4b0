/*
 * Tests the embedded asset map and the Brotli decoder against uncompressed copies of the same data
 * linked into the test. The map holds compressed bytes under exact keys; get returns the unpacked
 * page, or nothing when the key is unknown or the data does not decode, while entries shows the
 * bytes as stored.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/embedded_asset_map.h"
// Compressed at build time by the assets' own compressor: the stream sample, larger than the
// decoder's 4,096-byte buffers on both sides.
#include "stream_sample.inc"

namespace brelvik::embedded {
// The launcher page as the build wrote it, and the stream sample, uncompressed.
extern const unsigned char launcher_page_html[];
// The arrays are declared without a bound, so sizeof cannot measure them and each needs its size
// beside it.
extern const std::size_t launcher_page_html_size;
extern const unsigned char stream_sample_txt[];
extern const std::size_t stream_sample_txt_size;
}  // namespace brelvik::embedded

namespace brelvik {
namespace {

std::string text(const unsigned char* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

TEST(EmbeddedAssetMap, OnlyTheExactKeyFindsTheLauncherPage) {
  auto map = build_embedded_asset_map();
  auto page = map.get("/index.html");
  ASSERT_TRUE(page);
  EXPECT_EQ(std::string(page->begin(), page->end()),
            text(embedded::launcher_page_html, embedded::launcher_page_html_size));
  // Near misses must find nothing: there is no directory default, case folding, query stripping or
  // slash trimming.
  for (const char* key : {"/", "index.html", "/INDEX.HTML", "/Index.html", "/index.html?manual=1",
                          "/index.html/", ""})
    EXPECT_FALSE(map.get(key)) << key;
  auto entries = map.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].first, "/index.html");
  // The stored entry is smaller than the page that get returned, which shows entries hands out the
  // compressed form.
  EXPECT_LT(entries[0].second.size(), page->size());
  EXPECT_TRUE(map.csp_hashes("/index.html").global.empty());
  EXPECT_TRUE(map.csp_hashes("/index.html").page.empty());
}

TEST(EmbeddedAssetMap, DamagedPageDataAnswersNothing) {
  const auto stored = build_embedded_asset_map().entries().at(0).second;
  // One copy loses its last byte; the other has every bit of its first two bytes flipped.
  std::vector<std::uint8_t> cut(stored.begin(), stored.end() - 1);
  std::vector<std::uint8_t> foreign(stored.begin(), stored.end());
  foreign[0] ^= 0xff;
  foreign[1] ^= 0xff;
  for (const auto* data : {&cut, &foreign}) {
    // The span only points into the vector, which outlives the map built in each pass.
    EmbeddedAssetMap map({{"/index.html", std::span<const std::uint8_t>(*data)}});
    EXPECT_FALSE(map.get("/index.html")) << data->size();
  }
}

TEST(BrotliDecompress, StreamsLargerThanTheBuffersAndRefusesDamage) {
  const std::span<const std::uint8_t> packed(kStreamSampleBrotli, sizeof kStreamSampleBrotli);
  const std::string plain = text(embedded::stream_sample_txt, embedded::stream_sample_txt_size);
  // With more than 4,096 bytes of input the decoder cannot finish on a single fill of its buffer.
  // The length check below stops the test early if the packed and plain samples do not belong
  // together.
  ASSERT_GT(packed.size(), 4096u);
  ASSERT_EQ(plain.size(), kStreamSampleBrotliSize);
  auto out = brotli_decompress(packed);
  ASSERT_TRUE(out);
  EXPECT_EQ(std::string(out->begin(), out->end()), plain);

  std::vector<std::uint8_t> truncated(packed.begin(), packed.begin() + packed.size() / 2);
  EXPECT_FALSE(brotli_decompress(truncated));
  std::vector<std::uint8_t> trailing(packed.begin(), packed.end());
  // A complete stream followed by even one extra byte is refused, so the input must end where the
  // stream does.
  trailing.push_back(0);
  EXPECT_FALSE(brotli_decompress(trailing));
  std::vector<std::uint8_t> garbage(100, 0xff);
  EXPECT_FALSE(brotli_decompress(garbage));
  EXPECT_FALSE(brotli_decompress({}));
  // Here the key exists but its data is garbage, and get answers as it does for an unknown key.
  EmbeddedAssetMap damaged({{"/x", std::span<const std::uint8_t>(garbage)}});
  EXPECT_FALSE(damaged.get("/x"));
}

}  // namespace
}  // namespace brelvik
