#pragma once
// How a found JSON value is named in an argument's rejection reason: "integer `65536`",
// "floating point `9100.0`", "string \"9600\"", "sequence", "map".
#include <string>

#include <nlohmann/json.hpp>

namespace brelvik::bridge {

std::string describe_json_value(const nlohmann::json& value);

}  // namespace brelvik::bridge
