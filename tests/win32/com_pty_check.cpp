// Run by com_pty_driver.py under Wine: the COM port is a pseudo-terminal whose other end plays
// the scale.
#include <cstdlib>

#include <gtest/gtest.h>

#include "services/scale_reader.h"

namespace brelvik::services {
namespace {

std::string port() {
  const char* v = std::getenv("BRELVIK_COM_PORT");
  return v == nullptr ? std::string() : std::string(v);
}

TEST(ComPort, TheScaleAnswersTheTorreyPoll) {
  ASSERT_FALSE(port().empty());
  ReadScaleRequest request;
  request.port = " " + port() + " ";
  auto reading = read_scale_weight(request, platform::system_serial_facility());
  ASSERT_TRUE(reading.has_value()) << reading.error();
  EXPECT_TRUE(reading->ok) << reading->error.value_or("");
  EXPECT_DOUBLE_EQ(reading->weight_kg, 1.25);
  EXPECT_EQ(reading->raw, "ST,GS,+001.250kg");
}

TEST(ComPort, TheScaleAnswersTheMettlerPollThroughTheDevicePath) {
  ReadScaleRequest request;
  request.port = "\\\\.\\" + port();
  request.protocol = "mettler";
  request.baud_rate = 4800;
  auto reading = read_scale_weight(request, platform::system_serial_facility());
  ASSERT_TRUE(reading.has_value()) << reading.error();
  EXPECT_TRUE(reading->ok) << reading->error.value_or("");
  EXPECT_DOUBLE_EQ(reading->weight_kg, 0.5);
}

TEST(ComPort, ThePortListAnswers) {
  // Wine's setup classes hold no ports and its device map only the ones it found at start.
  auto ports = platform::system_serial_facility().list_ports();
  ASSERT_TRUE(ports.has_value()) << ports.error().message;
  for (const auto& p : *ports) EXPECT_FALSE(p.name.empty());
}

TEST(ComPort, UnknownPortFailsToOpen) {
  ReadScaleRequest request;
  request.port = "COM250";
  auto reading = read_scale_weight(request, platform::system_serial_facility());
  ASSERT_FALSE(reading.has_value());
  EXPECT_TRUE(reading.error().starts_with("No se pudo abrir el puerto COM250 a 9600 bps: "))
      << reading.error();
}

}  // namespace
}  // namespace brelvik::services
