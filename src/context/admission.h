#pragma once
// The script bridge's admission of one incoming call, before anything runs.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "context/command_access_table.h"
#include "context/command_authority.h"

namespace brelvik::context {

// The framework's internal command through which a page fetches data the application sent it
// over a channel. It passes the admission from any page.
inline constexpr std::string_view kChannelFetchCommand = "plugin:__brelvik|fetch_channel_data";

// Local when the address has the scheme and host of the local origin; otherwise remote with the
// address's parts. An address that does not parse is a remote caller no pattern matches.
// Give it the web view's page address (not a page-supplied text); parsing costs about a
// microsecond, so a bridge may classify once per page load and keep the result.
CallerOrigin classify_caller(std::string_view page_address);

struct IncomingCall {
  std::string_view invoke_key;     // as the call carries it
  std::string_view command;        // the key as called
  std::string_view window_label;   // the window hosting the calling web view
  std::string_view webview_label;  // the calling web view
  const CallerOrigin* caller = nullptr;
};

struct Admission {
  enum class Kind : std::uint8_t {
    kDropped,   // wrong invoke key: nothing runs and the call gets no answer
    kRejected,  // answer the call with `rejection` as a JSON string
    kModule,    // hand to the framework module `module`, command `module_command`; when no
                // module or facility answers it, reject with command_not_found(command)
    kDispatch,  // hand to invoke_dispatch; a false from it means command_not_found(command)
  };
  Kind kind = Kind::kDropped;
  std::string rejection{};
  std::string_view module{};  // views into the call's command text
  std::string_view module_command{};
};

Admission admit_call(const CommandAuthority& authority, std::string_view app_invoke_key,
                     const IncomingCall& call);

std::string command_not_allowed(std::string_view key);  // "Command {} not allowed by ACL"
std::string command_not_found(std::string_view key);    // "Command {} not found"

// Splits "plugin:<module>|<command>[|...]"; false for a native command name.
bool split_module_key(std::string_view key, std::string_view& module, std::string_view& command);

}  // namespace brelvik::context
