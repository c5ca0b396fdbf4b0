#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/invoke.h"

namespace brelvik::desktop {
namespace {

struct Sent {
  int count = 0;
  bool ok = false;
  std::string json;
};

ReplyChannel recording(Sent& sent) {
  return ReplyChannel([&sent](bool ok, std::string json) {
    ++sent.count;
    sent.ok = ok;
    sent.json = std::move(json);
  });
}

TEST(ReplyChannel, RejectSendsTheMessageAsAJsonString) {
  Sent sent;
  // A system error text is not always UTF-8; the page must still get a valid string.
  recording(sent).reject("No se pudo abrir \"COM3\": \xFF (os error 2)");
  EXPECT_EQ(sent.count, 1);
  EXPECT_FALSE(sent.ok);
  EXPECT_EQ(sent.json, "\"No se pudo abrir \\\"COM3\\\": \xEF\xBF\xBD (os error 2)\"");
}

TEST(ReplyChannel, CopiesAnswerOnceBetweenThem) {
  Sent sent;
  const ReplyChannel first = recording(sent);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([copy = first, i] {
      if (i % 2 == 0) {
        copy.resolve("true");
      } else {
        copy.reject("no");
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(sent.count, 1);
  EXPECT_TRUE(first.answered());
  ReplyChannel unset;
  unset.resolve("null");  // a channel without a sink is a no-op, not a crash
  EXPECT_FALSE(unset.answered());
}

}  // namespace
}  // namespace brelvik::desktop
