// read_scale_weight against a fake scale on a real pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>

#include "fixtures/pty_scale.h"
#include "platform/serial_linux.h"
#include "services/scale_reader.h"

namespace brelvik::services {
namespace {

using namespace std::chrono_literals;
using test::PtyScale;

// Without a speed and a protocol the reader falls back to 9600 and the "P" poll.
ReadScaleRequest request_for(const PtyScale& scale) {
  return {scale.port_name(), std::nullopt, std::nullopt};
}

struct ScaleReaderOnPty : testing::Test {
  std::unique_ptr<platform::SerialFacility> serial = platform::make_linux_serial_facility();
  PtyScale scale;

  std::expected<ScaleReading, std::string> read(const ReadScaleRequest& req) {
    auto result = read_scale_weight(req, *serial);
    // Runs after successes and failures alike, so no path through the reader may keep the port
    // open. It looks only at the fixture's own scale; tests that use another port call
    // read_scale_weight directly.
    EXPECT_EQ(test::open_descriptors_to(scale.port_name()), 0) << "port left open";
    return result;
  }
};

TEST_F(ScaleReaderOnPty, SendsThePollOfEachDialectAtTheAskedSpeed) {
  // The protocol is compared whole and without regard to case. A leading blank or an extra letter
  // makes it unknown, and unknown is treated like absent: "P".
  struct Case {
    std::optional<std::string> protocol;
    std::optional<std::uint32_t> baud;
    std::string poll;
    unsigned speed;
  } cases[] = {
      {std::nullopt, std::nullopt, "P", 9600},
      {"TORREY", 4800, "P", 4800},
      {"mettler", std::nullopt, "S\r\n", 9600},
      {"METTLER", 19200, "S\r\n", 19200},
      {" METTLER", std::nullopt, "P", 9600},
      {"Generic", std::nullopt, "W\r\n", 9600},
      {"", std::nullopt, "P", 9600},
      {"mettlers", std::nullopt, "P", 9600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.protocol.value_or("(absent)"));
    // A new scale for each row, so the poll and speed read back below cannot stem from an earlier
    // row.
    PtyScale fresh;
    fresh.answer({{0ms, "ST,GS,+001.250kg\r\n"}});
    auto result = read_scale_weight({fresh.port_name(), c.baud, c.protocol}, *serial);
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_TRUE(result->ok);
    EXPECT_EQ(fresh.received(), c.poll);
    EXPECT_EQ(fresh.speed_at_poll(), c.speed);
  }
}

TEST_F(ScaleReaderOnPty, ReadsAnAnswerGivenAtOnce) {
  scale.answer({{0ms, "ST,GS,+001.250kg\r\n"}});
  auto r = read(request_for(scale));
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->ok);
  EXPECT_EQ(r->weight_kg, 1.25);
  EXPECT_EQ(r->unit, "kg");
  EXPECT_TRUE(r->stable);
  EXPECT_EQ(r->raw, "ST,GS,+001.250kg");
}

TEST_F(ScaleReaderOnPty, JoinsAReplyThatComesInTwoPieces) {
  // The first piece has no line end, and the second arrives before a read times out, so the loop
  // goes on and joins both before parsing.
  scale.answer({{0ms, "ST,GS,"}, {100ms, "+001.250kg\r\n"}});
  auto r = read(request_for(scale));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->raw, "ST,GS,+001.250kg");
  EXPECT_EQ(r->weight_kg, 1.25);
}

TEST_F(ScaleReaderOnPty, DoesNotStopAtALeadingLineEnd) {
  // The two bytes are too few to count as a reply, so their line end does not stop the loop.
  // Stopping there would give an empty frame and no weight.
  scale.answer({{0ms, "\r\n"}, {100ms, "US,GS,+  0.125kg\r\n"}});
  auto r = read(request_for(scale));
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->ok);
  EXPECT_EQ(r->weight_kg, 0.125);
  EXPECT_FALSE(r->stable);
}

TEST_F(ScaleReaderOnPty, EndsAnUnterminatedReplyAtTheFirstSilence) {
  // The second piece comes well inside the window but after a read time-out: it is not waited for.
  scale.answer({{0ms, "ST,GS,+001.250kg"}, {900ms, "9\r\n"}});
  auto r = read(request_for(scale));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->raw, "ST,GS,+001.250kg");
}

TEST_F(ScaleReaderOnPty, TakesTheFirstNumberOfAStreamingScale) {
  // The text starts after the stability word and ends with the beginning of another frame, as when
  // a reader joins in midway. The weight must still be that of the first number.
  scale.stream("GS,+002.500kg\r\nST,");
  auto r = read(request_for(scale));
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->ok);
  EXPECT_EQ(r->weight_kg, 2.5);
  // Stopped at the first read with a line end, not at the end of the window.
  EXPECT_LE(r->raw.size(), 64u);
}

TEST_F(ScaleReaderOnPty, AnswersASilentScaleWithAReadingAfterTheWindow) {
  scale.stay_silent();
  const auto before = std::chrono::steady_clock::now();
  auto r = read(request_for(scale));
  const auto took = std::chrono::steady_clock::now() - before;
  ASSERT_TRUE(r) << r.error();
  // A silent scale is not an error of the call: the result has a value, and its ok flag and
  // message tell of the missing reply.
  EXPECT_FALSE(r->ok);
  EXPECT_EQ(r->error, "Sin respuesta de la báscula.");
  EXPECT_EQ(r->raw, "");
  // The window is checked between reads, so a read under way when it closes can carry the call
  // past it. That is why the upper bound is loose.
  EXPECT_GE(took, kScaleReadingWindow);
  EXPECT_LT(took, 10s);
  EXPECT_EQ(scale.received(), "P");
}

TEST_F(ScaleReaderOnPty, ReplacesInvalidUtf8) {
  // The literal is split because a hex escape takes in every hex digit that follows, and the "1"
  // would become part of it. 0xC3 announces a second byte, but "k" cannot be one, so only 0xC3 is
  // replaced and the "k" survives.
  scale.answer({{0ms,
                 "\xFF"
                 "1.5\xC3kg\r\n"}});
  auto r = read(request_for(scale));
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->raw,
            "\uFFFD"
            "1.5\uFFFDkg");
  EXPECT_EQ(r->weight_kg, 1.5);
}

TEST_F(ScaleReaderOnPty, RefusesAPortInUseAndShowsTheNameAsGiven) {
  auto held = serial->open(scale.port_name(), 9600);
  ASSERT_TRUE(held) << held.error().message;
  // Called directly and not through read(), which would count the descriptor held above as a port
  // left open.
  auto r = read_scale_weight({"  " + scale.port_name() + " ", 4800, std::nullopt}, *serial);
  ASSERT_FALSE(r);
  // The name is shown untrimmed: its own two blanks and the message's one make three before it,
  // and there are two after it.
  EXPECT_EQ(r.error(), "No se pudo abrir el puerto   " + scale.port_name() +
                           "  a 4800 bps: Device or resource busy (os error 16)");
  (*held)->close();
  // Trimmed, the same name opens once the port is free.
  scale.answer({{0ms, "1 kg\r\n"}});
  auto again = read({"  " + scale.port_name() + " ", std::nullopt, std::nullopt});
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->weight_kg, 1.0);
}

TEST_F(ScaleReaderOnPty, RefusesAPortThatDoesNotExist) {
  auto r = read_scale_weight({"/dev/ttyBRELVIK-absent", std::nullopt, std::nullopt}, *serial);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "No se pudo abrir el puerto /dev/ttyBRELVIK-absent a 9600 bps: No such file or "
            "directory (os error 2)");
}

TEST_F(ScaleReaderOnPty, FailsWhenTheLineGoesAwayMidReply) {
  // The last piece carries no bytes and drops the line. The text already received is given up, and
  // the caller gets the read error in place of a partial frame.
  scale.answer({{0ms, "ST,GS,"}, {100ms, "", true}});
  auto r = read(request_for(scale));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "Error leyendo báscula en " + scale.port_name() + ": Input/output error (os error 5)");
}

}  // namespace
}  // namespace brelvik::services
