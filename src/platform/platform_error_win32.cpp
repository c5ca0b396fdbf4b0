#include "platform/platform_error.h"

#include <windows.h>

#include <string_view>

#include "platform/wide_text.h"

namespace brelvik::platform {
namespace {

// Windows (and Wine above all) has no message text for several Winsock and resolver codes; the
// page should still read what went wrong.
std::string_view fallback_text(DWORD code) {
  switch (code) {
    case WSAEINTR:
      return "A blocking operation was interrupted.";
    case WSAEACCES:
      return "An attempt was made to access a socket in a way forbidden by its access permissions.";
    case WSAEINVAL:
      return "An invalid argument was supplied.";
    case WSAEWOULDBLOCK:
      return "A non-blocking socket operation could not be completed immediately.";
    case WSAEAFNOSUPPORT:
      return "An address incompatible with the requested protocol was used.";
    case WSAEADDRINUSE:
      return "Only one usage of each socket address is normally permitted.";
    case WSAEADDRNOTAVAIL:
      return "The requested address is not valid in its context.";
    case WSAENETDOWN:
      return "A socket operation encountered a dead network.";
    case WSAENETUNREACH:
      return "A socket operation was attempted to an unreachable network.";
    case WSAECONNABORTED:
      return "An established connection was aborted by the software in your host machine.";
    case WSAECONNRESET:
      return "An existing connection was forcibly closed by the remote host.";
    case WSAENOTCONN:
      return "A request to send or receive data was disallowed because the socket is not "
             "connected.";
    case WSAETIMEDOUT:
      return "A connection attempt failed because the connected party did not properly respond "
             "after a "
             "period of time, or established connection failed because connected host has failed "
             "to respond.";
    case WSAECONNREFUSED:
      return "No connection could be made because the target machine actively refused it.";
    case WSAEHOSTUNREACH:
      return "A socket operation was attempted to an unreachable host.";
    case WSANOTINITIALISED:
      return "Either the application has not called WSAStartup, or WSAStartup failed.";
    case WSAHOST_NOT_FOUND:
      return "No such host is known.";
    case WSATRY_AGAIN:
      return "This is usually a temporary error during hostname resolution.";
    case WSANO_RECOVERY:
      return "A non-recoverable error occurred during a database lookup.";
    case WSANO_DATA:
      return "The requested name is valid, but no data of the requested type was found.";
    default:
      return {};
  }
}

std::string system_text(DWORD code) {
  wchar_t* buf = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::string text;
  if (n != 0 && buf != nullptr) text = from_wide(std::wstring_view(buf, n));
  if (buf != nullptr) LocalFree(buf);
  // The system's texts end with a line break.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text;
}

}  // namespace

std::string describe_os_error(int code) {
  const auto dw = static_cast<DWORD>(code);
  std::string text = system_text(dw);
  if (text.empty()) text = fallback_text(dw);
  if (text.empty()) text = "Unknown error";
  return text + " (os error " + std::to_string(code) + ")";
}

PlatformError os_error(int code) {
  return {static_cast<std::uint32_t>(code), describe_os_error(code)};
}

}  // namespace brelvik::platform
