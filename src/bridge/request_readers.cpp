/*
 * Turns a JSON value into one of the three request records, or into a text saying why it cannot be
 * done. A Shape for each record lists its keys in field order and reads one field by its number;
 * read_record drives it by key for an object and by position for an array, stopping at the first
 * bad field. The public functions enter at three levels: from a value, from a call's arguments by
 * key, and by key with the rejection frame added.
 */
#include "bridge/request_readers.h"

#include <array>
#include <limits>
#include <optional>

#include "bridge/argument_lookup.h"
#include "bridge/value_description.h"
#include "json/json_parser.h"

namespace brelvik::bridge {
namespace {

using nlohmann::json;
// Empty when the field was read; else the reason.
using FieldError = std::optional<std::string>;

std::string invalid_type(const json& found, std::string_view expected) {
  std::string out = "invalid type: ";
  out += describe_json_value(found);
  out += ", expected ";
  out += expected;
  return out;
}

// The required form: null is refused like any other value that is not a string.
FieldError read_text(std::string& out, const json& v) {
  if (!v.is_string()) return invalid_type(v, "a string");
  out = v.get_ref<const std::string&>();
  return std::nullopt;
}

// The optional form: null leaves out untouched, which in a fresh record means empty, so a null
// member and an absent one end up the same.
FieldError read_text(std::optional<std::string>& out, const json& v) {
  if (v.is_null()) return std::nullopt;
  if (!v.is_string()) return invalid_type(v, "a string");
  out = v.get_ref<const std::string&>();
  return std::nullopt;
}

FieldError read_bool(std::optional<bool>& out, const json& v) {
  if (v.is_null()) return std::nullopt;
  if (!v.is_boolean()) return invalid_type(v, "a boolean");
  out = v.get<bool>();
  return std::nullopt;
}

// Reads an optional integer that must fit U. An integer out of range is an "invalid value", while
// something that is no integer is an "invalid type". For a u16, 9100 is stored, 70000 and -1 are
// invalid values, and 80.0 is an invalid type.
template <class U>
FieldError read_unsigned(std::optional<U>& out, const json& v, std::string_view short_name) {
  if (v.is_null()) return std::nullopt;
  // Only a number written without fraction or exponent is an integer; the parser keeps that
  // distinction in the value's type, and holds one beyond 64 bits as its text.
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    // Compared in 64 bits before narrowing; casting first would turn 70000 into 4464 for a u16.
    if (n <= std::numeric_limits<U>::max()) {
      out = static_cast<U>(n);
      return std::nullopt;
    }
  } else if (v.is_number_integer()) {
    // Parsed negative numbers land here. A JSON value built in code from a signed integer does
    // too, even when it is positive, so the range is tested again.
    const auto n = v.get<std::int64_t>();
    if (n >= 0 && static_cast<std::uint64_t>(n) <= std::numeric_limits<U>::max()) {
      out = static_cast<U>(n);
      return std::nullopt;
    }
  } else if (!brelvik::json::oversized_integer_text(v)) {
    // An integer too large for 64 bits does not stop here; it falls through to the "invalid value"
    // text.
    return invalid_type(v, short_name);
  }
  std::string reason = "invalid value: ";
  reason += describe_json_value(v);
  reason += ", expected ";
  reason += short_name;
  return reason;
}

// What the generic reader needs to know of one record.
template <class R>
struct Shape;

// The position of a key in keys, its case number in read and its place in the array form are one
// and the same, so they must change together. type_description is used when the value is neither
// object nor array, length_description when an array is too short.
template <>
struct Shape<PrintEscPosRequest> {
  static constexpr std::array<std::string_view, 8> keys = {
      "mode", "printerIp", "printerPort", "printerName",
      "text", "rawBase64", "openDrawer",  "copies"};
  static constexpr std::string_view type_description = "struct PrintEscPosRequest";
  static constexpr std::string_view length_description =
      "struct PrintEscPosRequest with 8 elements";
  static FieldError read(PrintEscPosRequest& r, std::size_t field, const json& v) {
    switch (field) {
      case 0:
        return read_text(r.mode, v);
      case 1:
        return read_text(r.printer_ip, v);
      case 2:
        return read_unsigned(r.printer_port, v, "u16");
      case 3:
        return read_text(r.printer_name, v);
      case 4:
        return read_text(r.text, v);
      case 5:
        return read_text(r.raw_base64, v);
      case 6:
        return read_bool(r.open_drawer, v);
      // Stands for the last key, index 7; read_record passes no number beyond the end of keys.
      default:
        return read_unsigned(r.copies, v, "u8");
    }
  }
};

// The four fields repeat the first four of PrintEscPosRequest, with the same order and type rules.
template <>
struct Shape<CashDrawerRequest> {
  static constexpr std::array<std::string_view, 4> keys = {"mode", "printerIp", "printerPort",
                                                           "printerName"};
  static constexpr std::string_view type_description = "struct CashDrawerRequest";
  static constexpr std::string_view length_description = "struct CashDrawerRequest with 4 elements";
  static FieldError read(CashDrawerRequest& r, std::size_t field, const json& v) {
    switch (field) {
      case 0:
        return read_text(r.mode, v);
      case 1:
        return read_text(r.printer_ip, v);
      case 2:
        return read_unsigned(r.printer_port, v, "u16");
      default:
        return read_text(r.printer_name, v);
    }
  }
};

// Here the required field is port, and baudRate may use the full 32-bit range.
template <>
struct Shape<ReadScaleRequest> {
  static constexpr std::array<std::string_view, 3> keys = {"port", "baudRate", "protocol"};
  static constexpr std::string_view type_description = "struct ReadScaleRequest";
  static constexpr std::string_view length_description = "struct ReadScaleRequest with 3 elements";
  static FieldError read(ReadScaleRequest& r, std::size_t field, const json& v) {
    switch (field) {
      case 0:
        return read_text(r.port, v);
      case 1:
        return read_unsigned(r.baud_rate, v, "u32");
      default:
        return read_text(r.protocol, v);
    }
  }
};

// An array of two for ReadScaleRequest gives "invalid length 2, expected struct ReadScaleRequest
// with 3 elements".
std::string invalid_length(std::size_t found, std::string_view expected) {
  std::string out = "invalid length ";
  out += std::to_string(found);
  out += ", expected ";
  out += expected;
  return out;
}

// The required field is always the first one of these records.
template <class R>
ReadResult<R> read_record(const json& value) {
  using S = Shape<R>;
  R record;
  if (value.is_object()) {
    bool has_required = false;
    // The object's map visits its keys in ascending byte order, which fixes which bad member
    // is reported first.
    for (const auto& [key, member] : value.get_ref<const json::object_t&>()) {
      // A key that matches no field runs off the end of this loop, so unknown members are ignored.
      for (std::size_t field = 0; field < S::keys.size(); ++field) {
        if (key != S::keys[field]) continue;
        if (FieldError e = S::read(record, field, member)) return std::unexpected(std::move(*e));
        // Reached only after the field was read without error, so a null mode is reported as a
        // wrong type and not as missing.
        has_required |= field == 0;
        break;
      }
    }
    // Checked after the walk, so a bad member is reported ahead of a missing one: {"copies": 300}
    // complains about copies, not mode.
    if (!has_required) {
      return std::unexpected("missing field `" + std::string(S::keys[0]) + "`");
    }
    return record;
  }
  if (value.is_array()) {
    const auto& elements = value.get_ref<const json::array_t&>();
    const std::size_t n = elements.size();
    // Elements are read before the length is judged. For ReadScaleRequest, [5] is refused for its
    // type, while ["COM3"] is refused for its length of 1.
    for (std::size_t field = 0; field < S::keys.size() && field < n; ++field) {
      if (FieldError e = S::read(record, field, elements[field])) {
        return std::unexpected(std::move(*e));
      }
    }
    // The array form has no optional tail: a field without a value has to be written as null.
    if (n < S::keys.size()) return std::unexpected(invalid_length(n, S::length_description));
    if (n > S::keys.size()) return std::unexpected(invalid_length(n, "fewer elements in array"));
    return record;
  }
  // Scalars and null end here.
  return std::unexpected(invalid_type(value, S::type_description));
}

template <class R>
ReadResult<R> read_by_key(std::string_view command, const desktop::InvokeArgs& args,
                          std::string_view key) {
  auto value = look_up_argument(command, args, key);
  if (!value) return std::unexpected(std::move(value.error()));
  // The first dereference opens the expected, the second follows the pointer into args. The record
  // takes copies of the texts, so it does not depend on args afterwards.
  return read_record<R>(**value);
}

template <class R>
ReadResult<R> read_arg(std::string_view command, const desktop::InvokeArgs& args,
                       std::string_view key) {
  auto record = read_by_key<R>(command, args, key);
  // A failed lookup and a bad record get the same frame, which names the key and the command.
  if (!record) return std::unexpected(invalid_args_text(key, command, record.error()));
  return record;
}

}  // namespace

// These three take the value itself, so their errors are bare reasons without key or command.
ReadResult<PrintEscPosRequest> read_print_request_value(const json& value) {
  return read_record<PrintEscPosRequest>(value);
}
ReadResult<CashDrawerRequest> read_cash_drawer_request_value(const json& value) {
  return read_record<CashDrawerRequest>(value);
}
ReadResult<ReadScaleRequest> read_scale_request_value(const json& value) {
  return read_record<ReadScaleRequest>(value);
}

// These three add the lookup by key. A lookup error names the command itself; an error from the
// record does not.
ReadResult<PrintEscPosRequest> read_print_request(std::string_view command,
                                                  const desktop::InvokeArgs& args,
                                                  std::string_view key) {
  return read_by_key<PrintEscPosRequest>(command, args, key);
}
ReadResult<CashDrawerRequest> read_cash_drawer_request(std::string_view command,
                                                       const desktop::InvokeArgs& args,
                                                       std::string_view key) {
  return read_by_key<CashDrawerRequest>(command, args, key);
}
ReadResult<ReadScaleRequest> read_scale_request(std::string_view command,
                                                const desktop::InvokeArgs& args,
                                                std::string_view key) {
  return read_by_key<ReadScaleRequest>(command, args, key);
}

// These three serve run_synchronous, which sends their error to the page unchanged.
ReadResult<PrintEscPosRequest> read_print_request_arg(std::string_view command,
                                                      const desktop::InvokeArgs& args,
                                                      std::string_view key) {
  return read_arg<PrintEscPosRequest>(command, args, key);
}
ReadResult<CashDrawerRequest> read_cash_drawer_request_arg(std::string_view command,
                                                           const desktop::InvokeArgs& args,
                                                           std::string_view key) {
  return read_arg<CashDrawerRequest>(command, args, key);
}
ReadResult<ReadScaleRequest> read_scale_request_arg(std::string_view command,
                                                    const desktop::InvokeArgs& args,
                                                    std::string_view key) {
  return read_arg<ReadScaleRequest>(command, args, key);
}

}  // namespace brelvik::bridge
