// The reading loop against a scripted port and clock: exact window edges, empty reads and
// failures that a real line cannot produce on cue.
#include "services/scale_reader.h"

#include <gtest/gtest.h>

#include <deque>
#include <variant>

namespace brelvik::services {
namespace {

using namespace std::chrono_literals;
using platform::PlatformError;
using platform::SerialReadError;
using platform::SerialReadFailure;

// Time stands still until a scripted read moves it. The edges of the window are therefore exact to
// the millisecond, and the tests never really wait.
struct FakeClock : platform::MonotonicClock {
  std::chrono::steady_clock::time_point t{};
  std::chrono::steady_clock::time_point now() const override { return t; }
};

// One scripted read: how long it takes, then bytes or a failure.
struct Read {
  // Added to the clock before the read returns, so the loop's next look at the time already
  // includes it.
  std::chrono::milliseconds takes;
  std::variant<std::string, SerialReadFailure> result;
};

// Kept in ScriptedSerial and not in the port, because the port is gone by the time a test looks at
// what happened.
struct Log {
  std::string name;
  std::uint32_t baud = 0;
  std::string written;
  int reads = 0;
  bool flushed = false;
  bool closed = false;
};

class ScriptedPort : public platform::SerialPort {
 public:
  // The port holds references to the log and the clock, so the ScriptedSerial that owns both must
  // outlive it.
  ScriptedPort(Log& log, FakeClock& clock, std::deque<Read> script, bool poll_fails)
      : log_(log), clock_(clock), script_(std::move(script)), poll_fails_(poll_fails) {}
  // Letting go of the port counts as closing it, so the closed flag holds whether the reader calls
  // close() or just destroys the port.
  ~ScriptedPort() override { close(); }
  std::expected<void, PlatformError> write_all(std::span<const std::uint8_t> b) override {
    // The bytes are recorded even when the write is set to fail.
    log_.written.append(b.begin(), b.end());
    if (poll_fails_) return std::unexpected(PlatformError{5, "Input/output error (os error 5)"});
    return {};
  }
  std::expected<void, PlatformError> flush() override {
    log_.flushed = true;
    if (poll_fails_) return std::unexpected(PlatformError{5, "Input/output error (os error 5)"});
    return {};
  }
  std::expected<std::size_t, SerialReadError> read(std::span<std::uint8_t> buf) override {
    ++log_.reads;
    // Also the upper limit for a scripted text, which is copied into this buffer in one piece.
    EXPECT_EQ(buf.size(), kScaleReadChunk);
    // Once the script is used up, the port is silent: each further read costs 350 ms and times
    // out. As this moves the clock, the loop still reaches the end of its window.
    if (script_.empty()) {
      clock_.t += 350ms;
      return std::unexpected(
          SerialReadError{SerialReadFailure::TimedOut, {110, "operation timed out"}});
    }
    Read r = std::move(script_.front());
    script_.pop_front();
    // Time passes for failures as well as for data.
    clock_.t += r.takes;
    if (auto* failure = std::get_if<SerialReadFailure>(&r.result)) {
      return std::unexpected(SerialReadError{*failure, {5, "Input/output error (os error 5)"}});
    }
    const auto& bytes = std::get<std::string>(r.result);
    std::copy(bytes.begin(), bytes.end(), buf.begin());
    return bytes.size();
  }
  void close() override { log_.closed = true; }

 private:
  Log& log_;
  FakeClock& clock_;
  std::deque<Read> script_;
  bool poll_fails_;
};

class ScriptedSerial : public platform::SerialFacility {
 public:
  Log log;
  FakeClock clock;
  std::deque<Read> script;
  bool poll_fails = false;
  // When set, no port is created, but the name and speed asked for are logged first.
  std::optional<PlatformError> open_error;

  std::expected<std::unique_ptr<platform::SerialPort>, PlatformError> open(
      std::string_view name, std::uint32_t baud) override {
    log.name = name;
    log.baud = baud;
    if (open_error) return std::unexpected(*open_error);
    // The script moves into the port, so it has to be set again before a second read with the same
    // object.
    return std::make_unique<ScriptedPort>(log, clock, std::move(script), poll_fails);
  }
  std::expected<std::vector<platform::SerialPortInfo>, PlatformError> list_ports() override {
    return {};
  }

  // Passes this object as the facility and its own clock as the time source, so the reader under
  // test sees nothing real.
  std::expected<ScaleReading, std::string> read(ReadScaleRequest req = {"COM3", std::nullopt,
                                                                        std::nullopt}) {
    return read_scale_weight(req, *this, clock);
  }
};

constexpr SerialReadFailure kTimeout = SerialReadFailure::TimedOut;

TEST(ScaleProtocol, ChoosesThePollByTheWholeUpperCasedText) {
  // The text must match as a whole once upper-cased. It is not trimmed, so a blank or a line feed
  // at either end leads to the "P" poll, just as a misspelling does.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"METTLER", "S\r\n"},
      {"mettler", "S\r\n"},
      {"MeTtLeR", "S\r\n"},
      {"GENERIC", "W\r\n"},
      {"generic", "W\r\n"},
      {"TORREY", "P"},
      {"", "P"},
      {" METTLER", "P"},
      {"METTLER ", "P"},
      {"metler", "P"},
      {"GENERIC\n", "P"},
  };
  for (const auto& [protocol, poll] : cases) {
    const auto bytes = scale_poll_command(scale_protocol(protocol));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), poll) << protocol;
  }
}

TEST(ReadScaleWeight, OpensTheTrimmedNameAtTheAskedSpeed) {
  // The port name, unlike the protocol, is trimmed, and that includes the no-break space.
  const struct {
    ReadScaleRequest req;
    std::string name;
    std::uint32_t baud;
  } cases[] = {
      {{"COM3", std::nullopt, std::nullopt}, "COM3", 9600},
      {{"\u00A0 COM3\t", 4800, std::nullopt}, "COM3", 4800},
      {{"COM3", 0, std::nullopt}, "COM3", 0},  // passed on unchanged; the facility decides
  };
  for (const auto& c : cases) {
    ScriptedSerial serial;
    serial.script = {{0ms, std::string("1 kg\r\n")}};
    ASSERT_TRUE(serial.read(c.req));
    EXPECT_EQ(serial.log.name, c.name);
    EXPECT_EQ(serial.log.baud, c.baud);
  }
}

TEST(ReadScaleWeight, ReportsAnOpenFailureWithTheNameAsGiven) {
  ScriptedSerial serial;
  serial.open_error = PlatformError{16, "Device or resource busy (os error 16)"};
  auto r = serial.read({" COM3 ", std::nullopt, std::nullopt});
  ASSERT_FALSE(r);
  // The blanks of the name as given add to those of the message, which makes two on each side.
  EXPECT_EQ(r.error(),
            "No se pudo abrir el puerto  COM3  a 9600 bps: Device or resource busy (os error 16)");
}

TEST(ReadScaleWeight, GoesOnWhenThePollCannotBeSent) {
  ScriptedSerial serial;
  serial.poll_fails = true;
  serial.script = {{10ms, std::string("2 kg\r\n")}};
  auto r = serial.read();
  ASSERT_TRUE(r);
  // The flush is still tried after the write has failed, and reading goes on after both. A scale
  // that sends without being asked can thus still be read.
  EXPECT_TRUE(serial.log.flushed);
  EXPECT_EQ(r->weight_kg, 2.0);
}

TEST(ReadScaleWeight, FollowsTheWindowAndTheStopRule) {
  // Each row gives the script, the number of reads it must take and the text that must result. The
  // loop starts a read only while less than 1.2 s have passed, so 1199 ms allows another and 1200
  // ms does not. A line end stops it only in the read that brought it and with more than 3 bytes
  // collected: "ab\n" is exactly 3 and goes on, "\r\n" and then "5\r\n" make 5 and stop. In
  // silence, reads end at 350, 700, 1050 and 1400 ms, hence four.
  const struct {
    const char* what;
    std::deque<Read> script;
    int reads;
    std::string raw;
  } cases[] = {
      {"a read that ends exactly at 1.2 s is the last",
       {{1200ms, kTimeout}, {0ms, std::string("1 kg\r\n")}},
       1,
       ""},
      {"one just before the end is followed by another",
       {{1199ms, kTimeout}, {0ms, std::string("1 kg\r\n")}},
       2,
       "1 kg"},
      {"a read that is running when the window closes still counts",
       {{1100ms, kTimeout}, {300ms, std::string("3 kg")}},
       2,
       "3 kg"},
      {"empty reads go on",
       {{10ms, std::string()}, {10ms, std::string()}, {10ms, std::string("1 kg\r\n")}},
       3,
       "1 kg"},
      {"a line end within the first 3 bytes does not stop",
       {{0ms, std::string("\r\n")}, {0ms, std::string("5\r\n")}},
       2,
       "5"},
      {"only this read's bytes count for the line end",
       {{0ms, std::string("ab\n")}, {0ms, std::string("cd")}, {0ms, kTimeout}},
       3,
       "ab\ncd"},
      {"a time-out after data ends the reply",
       {{0ms, std::string("7 kg")}, {350ms, kTimeout}, {0ms, std::string("junk\r\n")}},
       2,
       "7 kg"},
      {"a time-out before data waits on",
       {{350ms, kTimeout}, {350ms, kTimeout}, {0ms, std::string("8 kg\r")}},
       3,
       "8 kg"},
      {"silence costs four time-outs", {}, 4, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedSerial serial;
    serial.script = c.script;
    auto r = serial.read();
    ASSERT_TRUE(r) << r.error();
    // The count shows where the loop stopped; the text alone would not reveal a needless extra
    // read.
    EXPECT_EQ(serial.log.reads, c.reads);
    EXPECT_EQ(r->raw, c.raw);
    EXPECT_TRUE(serial.log.closed);
  }
}

TEST(ReadScaleWeight, FailsOnAReadErrorAndStillCloses) {
  ScriptedSerial serial;
  // The same bytes followed by a time-out would be a complete reply. A failed read instead
  // discards them and becomes the error of the call.
  serial.script = {{0ms, std::string("1 kg")}, {0ms, SerialReadFailure::Failed}};
  auto r = serial.read({"COM9", std::nullopt, std::nullopt});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Error leyendo báscula en COM9: Input/output error (os error 5)");
  EXPECT_TRUE(serial.log.closed);
}

}  // namespace
}  // namespace brelvik::services
