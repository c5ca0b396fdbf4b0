#include "bridge/request_readers.h"

#include <gtest/gtest.h>

#include "bridge/argument_lookup.h"
#include "bridge/value_description.h"
#include "json/json_parser.h"

namespace brelvik::bridge {
namespace {

using nlohmann::json;

// The page's text as the bridge reads it: integers beyond 64 bits stay integers.
json parsed(std::string_view text) {
  auto value = brelvik::json::parse_json_text(text, 128);
  EXPECT_TRUE(value) << text;
  return value ? std::move(*value) : json();
}
desktop::InvokeArgs args_of(std::string_view text) { return parsed(text); }

std::string print_error(std::string_view args) {
  auto r = read_print_request_arg("print_escpos_silent", args_of(args), "req");
  EXPECT_FALSE(r.has_value()) << args;
  return r ? std::string("<read>") : r.error();
}

constexpr const char* kPrintFrame = "invalid args `req` for command `print_escpos_silent`: ";

TEST(RequestReaders, PrintRequestRejections) {
  const struct {
    const char* args;
    const char* reason;
  } cases[] = {
      {R"({})", "command print_escpos_silent missing required key req"},
      {R"([{"mode":"tcp"}])", "command print_escpos_silent missing required key req"},
      {R"("req")", "command print_escpos_silent missing required key req"},
      {R"({"Req":{"mode":"tcp"}})", "command print_escpos_silent missing required key req"},
      {R"({"req":{}})", "missing field `mode`"},
      {R"({"req":{"Mode":"tcp"}})", "missing field `mode`"},
      {R"({"req":null})", "invalid type: null, expected struct PrintEscPosRequest"},
      {R"({"req":"tcp"})", "invalid type: string \"tcp\", expected struct PrintEscPosRequest"},
      {R"({"req":7})", "invalid type: integer `7`, expected struct PrintEscPosRequest"},
      {R"({"req":true})", "invalid type: boolean `true`, expected struct PrintEscPosRequest"},
      {R"({"req":{"mode":null}})", "invalid type: null, expected a string"},
      {R"({"req":{"mode":5}})", "invalid type: integer `5`, expected a string"},
      {R"({"req":{"mode":"tcp","printerPort":65536}})",
       "invalid value: integer `65536`, expected u16"},
      {R"({"req":{"mode":"tcp","printerPort":-1}})", "invalid value: integer `-1`, expected u16"},
      {R"({"req":{"mode":"tcp","printerPort":9100.0}})",
       "invalid type: floating point `9100.0`, expected u16"},
      {R"({"req":{"mode":"tcp","printerPort":91e2}})",
       "invalid type: floating point `9100.0`, expected u16"},
      {R"({"req":{"mode":"tcp","printerPort":"9100"}})",
       "invalid type: string \"9100\", expected u16"},
      // Integers beyond 64 bits are integers too, named by their text as written; a number
      // with an exponent beyond the largest double is an infinity.
      {R"({"req":{"mode":"tcp","printerPort":18446744073709551616}})",
       "invalid value: integer `18446744073709551616`, expected u16"},
      {R"({"req":{"mode":"tcp","printerPort":-18446744073709551617}})",
       "invalid value: integer `-18446744073709551617`, expected u16"},
      {R"({"req":{"mode":"tcp","printerPort":1e400}})",
       "invalid type: floating point `inf`, expected u16"},
      {R"({"req":{"mode":"tcp","printerPort":-1E+400}})",
       "invalid type: floating point `-inf`, expected u16"},
      {R"({"req":{"mode":"tcp","copies":1e400}})",
       "invalid type: floating point `inf`, expected u8"},
      {R"({"req":{"mode":18446744073709551616}})",
       "invalid type: integer `18446744073709551616`, expected a string"},
      {R"({"req":{"mode":"tcp","openDrawer":-99999999999999999999}})",
       "invalid type: integer `-99999999999999999999`, expected a boolean"},
      {R"({"req":123456789012345678901234567890})",
       "invalid type: integer `123456789012345678901234567890`, expected struct "
       "PrintEscPosRequest"},
      {R"({"req":["tcp",null,18446744073709551616]})",
       "invalid value: integer `18446744073709551616`, expected u16"},
      {R"({"req":{"mode":"tcp","printerPort":-9223372036854775808}})",
       "invalid value: integer `-9223372036854775808`, expected u16"},
      {R"({"req":{"mode":"tcp","copies":256}})", "invalid value: integer `256`, expected u8"},
      {R"({"req":{"mode":"tcp","copies":1.5}})", "invalid type: floating point `1.5`, expected u8"},
      {R"({"req":{"mode":"tcp","copies":[1]}})", "invalid type: sequence, expected u8"},
      {R"({"req":{"mode":"tcp","openDrawer":1}})", "invalid type: integer `1`, expected a boolean"},
      {R"({"req":{"mode":"tcp","openDrawer":"true"}})",
       "invalid type: string \"true\", expected a boolean"},
      {R"({"req":{"mode":"tcp","text":{}}})", "invalid type: map, expected a string"},
      // Byte order of the keys decides which bad member is reported.
      {R"({"req":{"printerPort":70000,"copies":300,"mode":"tcp"}})",
       "invalid value: integer `300`, expected u8"},
      // A bad present member comes before the missing required one.
      {R"({"req":{"printerPort":70000}})", "invalid value: integer `70000`, expected u16"},
      {R"({"req":["tcp",null,null,null,null,null,null]})",
       "invalid length 7, expected struct PrintEscPosRequest with 8 elements"},
      {R"({"req":[]})", "invalid length 0, expected struct PrintEscPosRequest with 8 elements"},
      {R"({"req":["tcp",null,null,null,null,null,null,null,null]})",
       "invalid length 9, expected fewer elements in array"},
      // Elements before the end are read, and can fail, first.
      {R"({"req":["tcp",null,"9100"]})", "invalid type: string \"9100\", expected u16"},
      {R"({"req":[null,null,null,null,null,null,null,null]})",
       "invalid type: null, expected a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(print_error(c.args), kPrintFrame + std::string(c.reason));

  const std::string digits = "1" + std::string(399, '0');
  EXPECT_EQ(print_error(R"({"req":{"mode":"tcp","copies":)" + digits + "}}"),
            kPrintFrame + ("invalid value: integer `" + digits + "`, expected u8"));
}

TEST(RequestReaders, PrintRequestObjectForm) {
  auto r = read_print_request_arg(
      "print_escpos_silent",
      args_of(R"({"req":{"mode":"tcp","printerIp":"10.0.0.5","printerPort":65535,
                 "printerName":"","text":"Hola\n","rawBase64":"","openDrawer":false,"copies":255,
                 "extra":{"whatever":[1,2]},"MODE":7}})"),
      "req");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->mode, "tcp");
  EXPECT_EQ(r->printer_ip, "10.0.0.5");
  EXPECT_EQ(r->printer_port, 65535);
  EXPECT_EQ(r->printer_name, "");  // present and empty, not absent
  EXPECT_EQ(r->text, "Hola\n");
  EXPECT_EQ(r->raw_base64, "");
  EXPECT_EQ(r->open_drawer, false);
  EXPECT_EQ(r->copies, 255);

  auto bare = read_print_request_arg("print_escpos_silent",
                                     args_of(R"({"req":{"mode":"","printerIp":null}})"), "req");
  ASSERT_TRUE(bare) << bare.error();
  EXPECT_EQ(bare->mode, "");
  EXPECT_FALSE(bare->printer_ip || bare->printer_port || bare->printer_name || bare->text ||
               bare->raw_base64 || bare->open_drawer || bare->copies);
}

TEST(RequestReaders, PrintRequestArrayFormReadsLikeObjectForm) {
  auto r = read_print_request_arg(
      "print_escpos_silent", args_of(R"({"req":["tcp","127.0.0.1",9100,null,"Hola",null,true,0]})"),
      "req");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->mode, "tcp");
  EXPECT_EQ(r->printer_ip, "127.0.0.1");
  EXPECT_EQ(r->printer_port, 9100);
  EXPECT_FALSE(r->printer_name);
  EXPECT_EQ(r->text, "Hola");
  EXPECT_FALSE(r->raw_base64);
  EXPECT_EQ(r->open_drawer, true);
  EXPECT_EQ(r->copies, 0);
}

TEST(RequestReaders, BytesPayload) {
  desktop::InvokeArgs bytes = std::vector<std::uint8_t>{'{', '}'};
  auto r = read_scale_request_arg("read_scale_weight", bytes, "req");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "invalid args `req` for command `read_scale_weight`: command read_scale_weight "
            "expected a value for key req but the IPC call used a bytes payload");
  // The inner reader gives the bare reason.
  EXPECT_EQ(read_scale_request("read_scale_weight", bytes, "req").error(),
            "command read_scale_weight expected a value for key req but the IPC call used a bytes "
            "payload");
}

TEST(RequestReaders, CashDrawerRequest) {
  const std::string frame = "invalid args `req` for command `open_cash_drawer`: ";
  const struct {
    const char* args;
    const char* reason;  // null: reads
  } cases[] = {
      {R"({"req":{}})", "missing field `mode`"},
      {R"({"req":{"mode":"system","printerPort":65536}})",
       "invalid value: integer `65536`, expected u16"},
      {R"({"req":["tcp","127.0.0.1",9100]})",
       "invalid length 3, expected struct CashDrawerRequest with 4 elements"},
      {R"({"req":["tcp","127.0.0.1",9100,null,1]})",
       "invalid length 5, expected fewer elements in array"},
      {R"({"req":[]})", "invalid length 0, expected struct CashDrawerRequest with 4 elements"},
      {R"({"req":1.0})", "invalid type: floating point `1.0`, expected struct CashDrawerRequest"},
      {R"({"req":{"mode":"system","printerName":"Caja"}})", nullptr},
      {R"({"req":["tcp","127.0.0.1",9100,null]})", nullptr},
  };
  for (const auto& c : cases) {
    auto r = read_cash_drawer_request_arg("open_cash_drawer", args_of(c.args), "req");
    if (c.reason == nullptr) {
      EXPECT_TRUE(r) << c.args << ": " << r.error();
    } else {
      ASSERT_FALSE(r) << c.args;
      EXPECT_EQ(r.error(), frame + c.reason);
    }
  }
  auto r = read_cash_drawer_request_arg("open_cash_drawer",
                                        args_of(R"({"req":["tcp","127.0.0.1",9100,null]})"), "req");
  EXPECT_EQ(r->printer_port, 9100);
  EXPECT_FALSE(r->printer_name);
}

TEST(RequestReaders, ScaleRequest) {
  const std::string frame = "invalid args `req` for command `read_scale_weight`: ";
  const struct {
    const char* args;
    const char* reason;
  } cases[] = {
      {R"({"req":{}})", "missing field `port`"},
      {R"({"req":{"baudRate":"9600","port":"COM3"}})",
       "invalid type: string \"9600\", expected u32"},
      {R"({"req":{"baudRate":4294967296,"port":"COM3"}})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"req":{"baudRate":42949672960000000000,"port":"COM3"}})",
       "invalid value: integer `42949672960000000000`, expected u32"},
      {R"({"req":{"baudRate":96e2,"port":"COM3"}})",
       "invalid type: floating point `9600.0`, expected u32"},
      {R"({"req":{"port":"COM3","protocol":false}})",
       "invalid type: boolean `false`, expected a string"},
      {R"({"req":["COM3"]})", "invalid length 1, expected struct ReadScaleRequest with 3 elements"},
      {R"({"req":["COM3",9600,"TORREY",1]})", "invalid length 4, expected fewer elements in array"},
  };
  for (const auto& c : cases) {
    auto r = read_scale_request_arg("read_scale_weight", args_of(c.args), "req");
    ASSERT_FALSE(r) << c.args;
    EXPECT_EQ(r.error(), frame + c.reason);
  }
  auto ok = read_scale_request_arg(
      "read_scale_weight", args_of(R"({"req":{"port":"/dev/ttyUSB0","baudRate":9600}})"), "req");
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->port, "/dev/ttyUSB0");
  EXPECT_EQ(ok->baud_rate, 9600u);
  EXPECT_FALSE(ok->protocol);
  auto max = read_scale_request_arg("read_scale_weight",
                                    args_of(R"({"req":["COM1",4294967295,null]})"), "req");
  ASSERT_TRUE(max) << max.error();
  EXPECT_EQ(max->baud_rate, 4294967295u);
}

TEST(ValueDescription, FoundValues) {
  const struct {
    const char* json;
    const char* text;
  } cases[] = {
      {"null", "null"},
      {"false", "boolean `false`"},
      {"0", "integer `0`"},
      {"-0", "integer `0`"},
      {"-42", "integer `-42`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"2.5", "floating point `2.5`"},
      {"1e2", "floating point `100.0`"},
      {"-0.0", "floating point `-0.0`"},
      {"1e-7", "floating point `1e-7`"},
      {"1e300", "floating point `1e300`"},
      {"1e400", "floating point `inf`"},
      {"-1e400", "floating point `-inf`"},
      {"18446744073709551616", "integer `18446744073709551616`"},
      {"-9223372036854775809", "integer `-9223372036854775809`"},
      {R"("a\"b\\c")", R"(string "a\"b\\c")"},
      {R"("tab\tnl\ncr\r\u0001\u007f")", R"(string "tab\tnl\ncr\r\u0001\u007f")"},
      {R"("ñandú")", R"(string "ñandú")"},
      {"[1]", "sequence"},
      {"{}", "map"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe_json_value(parsed(c.json)), c.text) << c.json;
}

TEST(ArgumentLookup, TextAndBooleanArguments) {
  EXPECT_EQ(*read_text_arg("check_server_health", args_of(R"({"url":"https://a.example"})"), "url"),
            "https://a.example");
  EXPECT_EQ(read_text_arg("check_server_health", args_of(R"({"url":443})"), "url").error(),
            "invalid args `url` for command `check_server_health`: invalid type: integer `443`, "
            "expected a string");
  EXPECT_EQ(read_text_arg("check_server_health", args_of(R"({"url":18446744073709551616})"), "url")
                .error(),
            "invalid args `url` for command `check_server_health`: invalid type: integer "
            "`18446744073709551616`, expected a string");
  EXPECT_EQ(read_text_arg("check_server_health", args_of("null"), "url").error(),
            "invalid args `url` for command `check_server_health`: command check_server_health "
            "missing required key url");
  EXPECT_EQ(*read_bool_arg("set_autostart_enabled", args_of(R"({"enabled":false})"), "enabled"),
            false);
  EXPECT_EQ(
      read_bool_arg("set_autostart_enabled", args_of(R"({"enabled":null})"), "enabled").error(),
      "invalid args `enabled` for command `set_autostart_enabled`: invalid type: null, "
      "expected a boolean");
}

}  // namespace
}  // namespace brelvik::bridge
