#include "bridge/result_writers.h"

#include <limits>

#include <gtest/gtest.h>

namespace brelvik::bridge {
namespace {

TEST(ResultWriters, PrintResult) {
  EXPECT_EQ(write_print_result({.ok = true, .bytes_sent = 0, .mode = "tcp", .detail = ""}),
            R"({"ok":true,"bytesSent":0,"mode":"tcp","detail":""})");
  EXPECT_EQ(
      write_print_result({.ok = true,
                          .bytes_sent = 1234,
                          .mode = "system",
                          .detail = "Impresión enviada a \"Caja 1\"\n\tcopia"}),
      R"({"ok":true,"bytesSent":1234,"mode":"system","detail":"Impresión enviada a \"Caja 1\"\n\tcopia"})");
}

TEST(ResultWriters, ScaleReading) {
  EXPECT_EQ(
      write_scale_reading({.ok = true,
                           .weight_kg = 1.234,
                           .unit = "kg",
                           .stable = true,
                           .raw = "ST,GS,  1.234kg",
                           .error = std::nullopt}),
      R"({"ok":true,"weightKg":1.234,"unit":"kg","stable":true,"raw":"ST,GS,  1.234kg","error":null})");
  EXPECT_EQ(
      write_scale_reading({.ok = false,
                           .weight_kg = 0.0,
                           .unit = "kg",
                           .stable = false,
                           .raw = std::string("a\0b", 3),
                           .error = "Sin lectura de la báscula"}),
      R"({"ok":false,"weightKg":0.0,"unit":"kg","stable":false,"raw":"a\u0000b","error":"Sin lectura de la báscula"})");
  EXPECT_EQ(write_scale_reading({.ok = true,
                                 .weight_kg = std::numeric_limits<double>::quiet_NaN(),
                                 .unit = "g",
                                 .stable = true,
                                 .raw = "",
                                 .error = std::nullopt}),
            R"({"ok":true,"weightKg":null,"unit":"g","stable":true,"raw":"","error":null})");
}

TEST(ResultWriters, ServerHealth) {
  EXPECT_EQ(write_server_health({.ok = true, .host = "pos.example", .port = 443, .latency_ms = 0}),
            R"({"ok":true,"host":"pos.example","port":443,"latencyMs":0,"error":null})");
  EXPECT_EQ(
      write_server_health({.ok = false,
                           .host = "::1",
                           .port = 65535,
                           .latency_ms = 3000,
                           .error = "connection timed out"}),
      R"({"ok":false,"host":"::1","port":65535,"latencyMs":3000,"error":"connection timed out"})");
}

TEST(ResultWriters, HardwareInfo) {
  EXPECT_EQ(
      write_hardware_info({.os = "windows",
                           .arch = "x86_64",
                           .version = "2.0.0",
                           .capabilities = {"escpos_tcp", "autostart"}}),
      R"({"os":"windows","arch":"x86_64","version":"2.0.0","capabilities":["escpos_tcp","autostart"]})");
  EXPECT_EQ(write_hardware_info({}), R"({"os":"","arch":"","version":"","capabilities":[]})");
}

TEST(ResultWriters, Lists) {
  EXPECT_EQ(write_com_port_list({}), "[]");
  EXPECT_EQ(write_text_list({}), "[]");
  const std::vector<std::string> printers = {"EPSON TM-T20", "Caja \"2\""};
  EXPECT_EQ(write_text_list(printers), R"(["EPSON TM-T20","Caja \"2\""])");
  const std::vector<ComPortEntry> ports = {
      {.name = "/dev/ttyS0", .port_type = "Serial"},
      {.name = "/dev/ttyUSB0", .port_type = "USB", .manufacturer = "FTDI", .product = "FT232R"},
  };
  EXPECT_EQ(
      write_com_port_list(ports),
      R"([{"name":"/dev/ttyS0","portType":"Serial","manufacturer":null,"product":null},)"
      R"({"name":"/dev/ttyUSB0","portType":"USB","manufacturer":"FTDI","product":"FT232R"}])");
  std::string appended = "x";
  write_com_port_entry(appended, ports[0]);
  EXPECT_EQ(appended,
            R"(x{"name":"/dev/ttyS0","portType":"Serial","manufacturer":null,"product":null})");
  EXPECT_EQ(write_bool(true), "true");
  EXPECT_EQ(write_bool(false), "false");
}

}  // namespace
}  // namespace brelvik::bridge
