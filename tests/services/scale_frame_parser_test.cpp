#include "services/scale_frame_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace brelvik::services {
namespace {

constexpr const char* kNoReply = "Sin respuesta de la báscula.";
constexpr const char* kNoNumber = "Trama de báscula sin valor numérico.";
constexpr const char* kNoDigits = "Trama de báscula sin dígitos válidos.";
constexpr const char* kInvalid = "Valor numérico inválido de báscula.";

struct Case {
  std::string frame;
  bool ok;
  double weight_kg;
  std::string unit;
  bool stable;
  std::string raw;
  const char* error;  // null when ok
};

Case weight(std::string frame, double kg, std::string unit, bool stable, std::string raw) {
  return {std::move(frame), true, kg, std::move(unit), stable, std::move(raw), nullptr};
}
Case failure(std::string frame, const char* error, std::string raw) {
  return {std::move(frame), false, 0.0, "kg", false, std::move(raw), error};
}

TEST(ParseScaleFrame, ReadsEveryKindOfFrame) {
  using namespace std::string_literals;
  const Case cases[] = {
      // dialects and stability words
      weight("ST,GS,+001.250kg\r\n", 1.25, "kg", true, "ST,GS,+001.250kg"),
      weight("US,GS,+  0.125kg", 0.125, "kg", false, "US,GS,+  0.125kg"),
      weight("moving 1.0 kg", 1.0, "kg", false, "moving 1.0 kg"),
      weight("1.0 kg UNSTABLE", 1.0, "kg", false, "1.0 kg UNSTABLE"),
      weight("S S     12.345 kg\r\n", 12.345, "kg", true, "S S     12.345 kg"),
      weight("P 0.000", 0.0, "kg", true, "P 0.000"),
      // NULs, white space, decimal comma; raw keeps the scale's own letters
      weight("\0\0  1,5 KG \r\n"s, 1.5, "kg", true, "1,5 KG"),
      weight("\u00A0 2.5Kg\u3000", 2.5, "kg", true, "2.5Kg"),
      weight("1\0.5kg"s, 1.5, "kg", true, "1.5kg"),
      // units
      weight("250 g", 0.25, "g", true, "250 g"),
      weight("1.000 LB", 0.454, "lb", true, "1.000 LB"),
      weight("2 lbs", 0.907, "lb", true, "2 lbs"),
      weight("12.50OZ", 12.5, "kg", true, "12.50OZ"),
      weight("3 K", 3.0, "kg", true, "3 K"),
      weight("3 T", 3.0, "kg", true, "3 T"),
      weight("7", 7.0, "kg", true, "7"),
      // the unit follows upper-casing: "ſ" would not match but "g" in any case does
      weight("500G", 0.5, "g", true, "500G"),
      // number forms
      weight("+.5 kg", 0.5, "kg", true, "+.5 kg"),
      weight(".5 kg", 5.0, "kg", true, ".5 kg"),  // a point outside a token is passed over
      weight("12. kg", 12.0, "kg", true, "12. kg"),
      weight("+,5kg", 0.5, "kg", true, "+,5kg"),
      weight("0", 0.0, "kg", true, "0"),
      weight("-0.000kg", 0.0, "kg", true, "-0.000kg"),
      // below the smallest double: a zero weight, not a malformed number
      weight("0." + std::string(400, '0') + "1 kg", 0.0, "kg", true,
             "0." + std::string(400, '0') + "1 kg"),
      // rounding to grams, halves away from zero
      weight("1.2344 kg", 1.234, "kg", true, "1.2344 kg"),
      weight("1.2346 kg", 1.235, "kg", true, "1.2346 kg"),
      weight("0.0005 kg", 0.001, "kg", true, "0.0005 kg"),
      weight("1.5 g", 0.002, "g", true, "1.5 g"),
      // only the first token counts
      weight("12 34 lb", 12.0, "kg", true, "12 34 lb"),
      weight("W1: 2.5 kg", 1.0, "kg", true, "W1: 2.5 kg"),
      weight("1-2 kg", 1.0, "kg", true, "1-2 kg"),
      weight("N\u00BA 3 kg", 3.0, "kg", true, "N\u00BA 3 kg"),
      // the readings without a weight
      failure("", kNoReply, ""),
      failure(" \r\n\t ", kNoReply, ""),
      failure("\0\0\0"s, kNoReply, ""),
      failure("\0 \r\n\0"s, kNoReply, ""),
      failure("ERROR", kNoNumber, "ERROR"),
      failure("  , . kg", kNoNumber, ", . kg"),
      failure("+ABC 12", kNoDigits, "+ABC 12"),
      failure("-- 5", kNoDigits, "-- 5"),
      failure("US +", kNoDigits, "US +"),
      failure("ST,NT,-0.500kg", kInvalid, "ST,NT,-0.500kg"),
      failure("1.234,5 kg", kInvalid, "1.234,5 kg"),
      failure("1..2", kInvalid, "1..2"),
      failure(std::string(400, '9') + " kg", kInvalid, std::string(400, '9') + " kg"),
      // Finite as read, but past the largest double once scaled to grams for the rounding.
      failure("3" + std::string(307, '0') + " kg", kInvalid, "3" + std::string(307, '0') + " kg"),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "frame \"" << c.frame << "\"");
    const ScaleReading r = parse_scale_frame(c.frame);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.weight_kg, c.weight_kg);
    EXPECT_FALSE(std::signbit(r.weight_kg));
    EXPECT_EQ(r.unit, c.unit);
    EXPECT_EQ(r.stable, c.stable);
    EXPECT_EQ(r.raw, c.raw);
    EXPECT_EQ(r.error, c.error ? std::optional<std::string>(c.error) : std::nullopt);
  }
}

TEST(ParseScaleFrame, FindsMotionWordsInAnyCaseAfterFullCaseMapping) {
  // "ſ" upper-cases to "S", so "Uſ" begins with "US".
  EXPECT_FALSE(parse_scale_frame("U\u017F 1.0kg").stable);
  EXPECT_FALSE(parse_scale_frame("1.0kg Mov").stable);
  EXPECT_TRUE(parse_scale_frame("ST 1.0kg").stable);
}

TEST(NormalizeWeightNumber, DropsWhiteSpaceAndTurnsCommasIntoPoints) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"+  0.125", "+0.125"}, {"1,5", "1.5"}, {"1.234,5", "1.234.5"},
      {"- \t1", "-1"},        {"12", "12"},   {"\u00A01,0\u2003", "1.0"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(normalize_weight_number(in), out) << in;
}

}  // namespace
}  // namespace brelvik::services
