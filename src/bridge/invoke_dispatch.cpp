/*
 * Routes one call from its command name to the matching body and turns the outcome into a reply.
 * check_server_health is spawned on the app's async runtime and answers through a callback; the
 * other commands run on the caller's thread. Arguments and handles are checked before a body runs,
 * and a bad one is rejected at once. Exceptions on the synchronous path become rejections too. A
 * false result means the reply channel was not touched.
 */
#include "bridge/invoke_dispatch.h"

#include <exception>

#include "bridge/argument_lookup.h"
#include "bridge/command_names.h"
#include "bridge/request_readers.h"
#include "bridge/result_writers.h"
#include "desktop/app.h"

namespace brelvik::bridge {
namespace {

using desktop::InvokeCall;

constexpr std::string_view kNoAppText = "the application handle is not available";

// An empty std::function converts to false, and calling one would throw std::bad_function_call.
// The switch has no default, so a compiler can warn when a new CommandId lacks a case.
bool has_body(const CommandBodies& b, CommandId id) {
  switch (id) {
    case CommandId::kPrintEscposSilent:
      return static_cast<bool>(b.print_escpos_silent);
    case CommandId::kOpenCashDrawer:
      return static_cast<bool>(b.open_cash_drawer);
    case CommandId::kReadScaleWeight:
      return static_cast<bool>(b.read_scale_weight);
    case CommandId::kListSerialPorts:
      return static_cast<bool>(b.list_serial_ports);
    case CommandId::kListSystemPrinters:
      return static_cast<bool>(b.list_system_printers);
    case CommandId::kGetDesktopHardwareInfo:
      return static_cast<bool>(b.get_desktop_hardware_info);
    case CommandId::kCheckServerHealth:
      return static_cast<bool>(b.check_server_health);
    case CommandId::kGetAutostartEnabled:
      return static_cast<bool>(b.get_autostart_enabled);
    case CommandId::kSetAutostartEnabled:
      return static_cast<bool>(b.set_autostart_enabled);
    case CommandId::kToggleFullscreen:
      return static_cast<bool>(b.toggle_fullscreen);
    case CommandId::kHideToTray:
      return static_cast<bool>(b.hide_to_tray);
    case CommandId::kExitDesktopApp:
      return static_cast<bool>(b.exit_desktop_app);
  }
  return false;
}

// Resolves with the written reply or rejects with the body's message.
template <class T, class Writer>
void answer(const InvokeCall& call, CommandResult<T> result, Writer&& write) {
  if (result) {
    call.reply.resolve(write(*result));
  } else {
    // The body's error goes out unchanged, without the "invalid args" frame that argument errors
    // carry.
    call.reply.reject(result.error());
  }
}

// Each case that handles a command replies once and returns. The body for id must be filled, which
// invoke_dispatch has checked with has_body.
void run_synchronous(const CommandBodies& b, CommandId id, InvokeCall& call) {
  switch (id) {
    case CommandId::kPrintEscposSilent: {
      auto req = read_print_request_arg(call.command, call.args, "req");
      // Returning here keeps the call to one reply and keeps the body from running on a request
      // that could not be read.
      if (!req) return call.reply.reject(req.error());
      return answer(call, b.print_escpos_silent(std::move(*req)), write_print_result);
    }
    case CommandId::kOpenCashDrawer: {
      auto req = read_cash_drawer_request_arg(call.command, call.args, "req");
      if (!req) return call.reply.reject(req.error());
      return answer(call, b.open_cash_drawer(std::move(*req)), write_print_result);
    }
    case CommandId::kReadScaleWeight: {
      auto req = read_scale_request_arg(call.command, call.args, "req");
      if (!req) return call.reply.reject(req.error());
      return answer(call, b.read_scale_weight(std::move(*req)), write_scale_reading);
    }
    case CommandId::kListSerialPorts:
      return answer(call, b.list_serial_ports(),
                    [](const std::vector<ComPortEntry>& v) { return write_com_port_list(v); });
    case CommandId::kListSystemPrinters:
      return answer(call, b.list_system_printers(),
                    [](const std::vector<std::string>& v) { return write_text_list(v); });
    case CommandId::kGetDesktopHardwareInfo:
      // This body returns a plain record rather than a CommandResult, so there is no error to
      // reject with and answer() does not fit.
      return call.reply.resolve(write_hardware_info(b.get_desktop_hardware_info()));
    case CommandId::kGetAutostartEnabled:
      if (call.app == nullptr) return call.reply.reject(kNoAppText);
      return answer(call, b.get_autostart_enabled(*call.app), write_bool);
    case CommandId::kSetAutostartEnabled: {
      // `app` comes before `enabled`, so a bad `enabled` changes nothing.
      if (call.app == nullptr) return call.reply.reject(kNoAppText);
      auto enabled = read_bool_arg(call.command, call.args, "enabled");
      if (!enabled) return call.reply.reject(enabled.error());
      return answer(call, b.set_autostart_enabled(*call.app, *enabled), write_bool);
    }
    case CommandId::kToggleFullscreen:
      if (call.window == nullptr) return call.reply.reject(kNotAWebviewWindowText);
      return answer(call, b.toggle_fullscreen(*call.window), write_bool);
    case CommandId::kHideToTray:
      if (call.window == nullptr) return call.reply.reject(kNotAWebviewWindowText);
      return answer(call, b.hide_to_tray(*call.window), write_bool);
    case CommandId::kExitDesktopApp:
      if (call.app == nullptr) return call.reply.reject(kNoAppText);
      b.exit_desktop_app(*call.app);
      // The body returns nothing, so the page gets the JSON literal null, and only after the body
      // has come back.
      return call.reply.resolve("null");
    case CommandId::kCheckServerHealth:
      // invoke_dispatch sends this id to run_server_check; arriving here would leave the call
      // unanswered.
      break;  // never synchronous
  }
}

// A body that throws has a bug, but the page still gets an answer and the handler lives on.
template <class F>
void guarded(const InvokeCall& call, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    call.reply.reject("Error interno en el comando " + call.command + ": " + e.what());
  } catch (...) {
    // A thrown value that is not a std::exception has no message to pass on, so only the command
    // is named.
    call.reply.reject("Error interno en el comando " + call.command);
  }
}

// Runs inside the spawned task. A bad url is rejected here; otherwise the body is started and the
// reply is left to the callback.
void run_server_check(const ServerCheckBody& body, desktop::AsyncRuntime& runtime,
                      InvokeCall& call) {
  auto url = read_text_arg(call.command, call.args, "url");
  if (!url) return call.reply.reject(url.error());
  // The callback holds its own copies of the reply channel and the command name, because the call
  // belongs to the task and may be gone when the probe ends.
  body(std::move(*url), runtime,
       [reply = call.reply, command = call.command](CommandResult<ServerHealth> result) {
         // Runs on the worker that ended the probe: a throw here would leave the call unanswered.
         try {
           if (result) return reply.resolve(write_server_health(*result));
           reply.reject(result.error());
         } catch (const std::exception& e) {
           reply.reject("Error interno en el comando " + command + ": " + e.what());
         }
       });
}

}  // namespace

bool invoke_dispatch(const CommandBodies& bodies, InvokeCall call) {
  const std::optional<CommandId> id = find_command(call.command);
  // An unknown name and an empty body are treated alike, and both leave before a reply is made.
  if (!id || !has_body(bodies, *id)) return false;

  if (*id != CommandId::kCheckServerHealth) {
    // Capturing by reference works because guarded runs the lambda before it returns.
    guarded(call, [&] { run_synchronous(bodies, *id, call); });
    return true;
  }

  // The runtime is reached through the app, so without one the check has nowhere to run. The call
  // still counts as handled.
  if (call.app == nullptr) {
    call.reply.reject(kNoAppText);
    return true;
  }
  desktop::AsyncRuntime& runtime = call.app->async_runtime();
  // Kept to answer the call if the runtime refuses the task (the call itself moves into it).
  const desktop::ReplyChannel reply = call.reply;
  // Copied before the move below, since call.command can no longer be relied on in the catch
  // block.
  const std::string command = call.command;
  try {
    // The task has its own copy of the body and so does not depend on bodies staying alive. The
    // runtime is only referenced and must outlive the task. The lambda is mutable because
    // run_server_check takes the call by non-const reference.
    runtime.spawn([body = bodies.check_server_health, &runtime, call = std::move(call)]() mutable {
      guarded(call, [&] { run_server_check(body, runtime, call); });
    });
  } catch (const std::exception& e) {
    reply.reject("Error interno en el comando " + command + ": " + e.what());
  }
  return true;
}

std::function<bool(desktop::InvokeCall)> make_command_handler(CommandBodies bodies) {
  // std::function copies its target when it is copied; through the shared pointer those copies use
  // one set of bodies.
  auto shared = std::make_shared<const CommandBodies>(std::move(bodies));
  return [shared](desktop::InvokeCall call) { return invoke_dispatch(*shared, std::move(call)); };
}

}  // namespace brelvik::bridge
