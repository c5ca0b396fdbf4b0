/*
 * Takes one argument of a command call by its key and words the refusal when that fails. The typed
 * readers look the value up, test its JSON type without converting, and put either failure into
 * the same frame, so their error can be sent to the page as it stands. look_up_argument gives the
 * bare reason instead, for callers that add the frame themselves.
 */
#include "bridge/argument_lookup.h"

#include "bridge/value_description.h"

namespace brelvik::bridge {

std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view reason) {
  std::string out;
  // The fixed pieces come to 14 + 15 + 3 = 32 characters, so 40 leaves room and the appends do not
  // reallocate.
  out.reserve(40 + key.size() + command.size() + reason.size());
  out += "invalid args `";
  out += key;
  out += "` for command `";
  out += command;
  out += "`: ";
  out += reason;
  return out;
}

// On success the pointer leads into args, so it is usable only while args lives unchanged.
std::expected<const nlohmann::json*, std::string> look_up_argument(std::string_view command,
                                                                   const desktop::InvokeArgs& args,
                                                                   std::string_view key) {
  const auto* json = std::get_if<nlohmann::json>(&args);
  if (json == nullptr) {
    return std::unexpected("command " + std::string(command) + " expected a value for key " +
                           std::string(key) + " but the IPC call used a bytes payload");
  }
  if (json->is_object()) {
    const auto& members = json->get_ref<const nlohmann::json::object_t&>();
    // Heterogeneous find: no std::string is built for the key.
    if (auto it = members.find(key); it != members.end()) return &it->second;
  }
  // JSON that is not an object, such as an array, also ends here and reads as a missing key.
  return std::unexpected("command " + std::string(command) + " missing required key " +
                         std::string(key));
}

std::expected<std::string, std::string> read_text_arg(std::string_view command,
                                                      const desktop::InvokeArgs& args,
                                                      std::string_view key) {
  auto value = look_up_argument(command, args, key);
  if (!value) return std::unexpected(invalid_args_text(key, command, value.error()));
  // A present null passes the lookup and is refused here as a wrong type.
  if (!(*value)->is_string()) {
    return std::unexpected(invalid_args_text(
        key, command, "invalid type: " + describe_json_value(**value) + ", expected a string"));
  }
  return (*value)->get<std::string>();
}

std::expected<bool, std::string> read_bool_arg(std::string_view command,
                                               const desktop::InvokeArgs& args,
                                               std::string_view key) {
  auto value = look_up_argument(command, args, key);
  if (!value) return std::unexpected(invalid_args_text(key, command, value.error()));
  if (!(*value)->is_boolean()) {
    return std::unexpected(invalid_args_text(
        key, command, "invalid type: " + describe_json_value(**value) + ", expected a boolean"));
  }
  return (*value)->get<bool>();
}

}  // namespace brelvik::bridge
