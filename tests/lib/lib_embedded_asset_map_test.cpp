#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <string>

#include "lib/embedded_asset_map.h"

namespace brelvik {
namespace {

std::vector<std::uint8_t> compress(const std::string& text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                    out.data()));
  out.resize(size);
  return out;
}

TEST(EmbeddedAssetMap, OnlyTheExactKeyFindsTheLauncherPage) {
  auto map = build_embedded_asset_map();
  auto page = map.get("/index.html");
  ASSERT_TRUE(page);
  std::string text(page->begin(), page->end());
  EXPECT_NE(text.find("<html"), std::string::npos);
  for (const char* key : {"/", "index.html", "/INDEX.HTML", "/index.html?manual=1", ""})
    EXPECT_FALSE(map.get(key)) << key;
  auto entries = map.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].first, "/index.html");
  EXPECT_LT(entries[0].second.size(), page->size());
  EXPECT_TRUE(map.csp_hashes("/index.html").global.empty());
}

TEST(BrotliDecompress, StreamsLargerThanTheBuffersAndRefusesDamage) {
  std::string big;
  for (int i = 0; i < 20000; ++i) big += std::to_string(i * 7919 % 10007) + ",";
  auto packed = compress(big);
  ASSERT_GT(packed.size(), 4096u);
  auto out = brotli_decompress(packed);
  ASSERT_TRUE(out);
  EXPECT_EQ(std::string(out->begin(), out->end()), big);

  auto truncated = packed;
  truncated.resize(truncated.size() / 2);
  EXPECT_FALSE(brotli_decompress(truncated));
  auto trailing = packed;
  trailing.push_back(0);
  EXPECT_FALSE(brotli_decompress(trailing));
  std::vector<std::uint8_t> garbage(100, 0xff);
  EXPECT_FALSE(brotli_decompress(garbage));
  EmbeddedAssetMap damaged({{"/x", std::span<const std::uint8_t>(garbage)}});
  EXPECT_FALSE(damaged.get("/x"));
}

}  // namespace
}  // namespace brelvik
