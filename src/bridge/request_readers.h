#pragma once
// Reading the request records from a call's `req` argument: the object form by key, in
// ascending byte order of the keys, and the array form by position with its exact length.
#include <expected>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/records.h"
#include "desktop/invoke.h"

namespace brelvik::bridge {

template <class T>
using ReadResult = std::expected<T, std::string>;

// The record read from a value; the error is the reason.
ReadResult<PrintEscPosRequest> read_print_request_value(const nlohmann::json& value);
ReadResult<CashDrawerRequest> read_cash_drawer_request_value(const nlohmann::json& value);
ReadResult<ReadScaleRequest> read_scale_request_value(const nlohmann::json& value);

// Looks key up in the call's arguments and reads the record; the error is the reason.
ReadResult<PrintEscPosRequest> read_print_request(std::string_view command,
                                                  const desktop::InvokeArgs& args,
                                                  std::string_view key);
ReadResult<CashDrawerRequest> read_cash_drawer_request(std::string_view command,
                                                       const desktop::InvokeArgs& args,
                                                       std::string_view key);
ReadResult<ReadScaleRequest> read_scale_request(std::string_view command,
                                                const desktop::InvokeArgs& args,
                                                std::string_view key);

// As above; the error is the full rejection text "invalid args `KEY` for command `NAME`: ...".
ReadResult<PrintEscPosRequest> read_print_request_arg(std::string_view command,
                                                      const desktop::InvokeArgs& args,
                                                      std::string_view key);
ReadResult<CashDrawerRequest> read_cash_drawer_request_arg(std::string_view command,
                                                           const desktop::InvokeArgs& args,
                                                           std::string_view key);
ReadResult<ReadScaleRequest> read_scale_request_arg(std::string_view command,
                                                    const desktop::InvokeArgs& args,
                                                    std::string_view key);

}  // namespace brelvik::bridge
