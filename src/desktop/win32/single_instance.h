#pragma once
// One running instance per user session: a named mutex tells a later start that an instance runs,
// and a hidden message window of that instance receives the later start's arguments.
#include <windows.h>

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace brelvik::desktop::win32 {

// What a later start hands to the running instance.
struct HandOver {
  std::vector<std::string> argv;
  std::string cwd;
  friend bool operator==(const HandOver&, const HandOver&) = default;
};

// WM_COPYDATA identifier of a hand-over.
inline constexpr ULONG_PTR kHandOverDataId = 1543;

// The payload: the working directory, then for each argument one NUL byte and the argument, UTF-8.
std::string encode_hand_over(const HandOver& hand_over);
HandOver decode_hand_over(std::string_view payload);

// This process's argument list and working directory.
HandOver current_hand_over();

class SingleInstance {
 public:
  using Callback = std::function<void(HandOver)>;
  enum class Outcome {
    first,        // this process is the instance; keep the object for the process's life
    handed_over,  // another instance runs and was told (or could not be found): exit with code 0
  };
  struct Claim {
    Outcome outcome = Outcome::first;
    std::unique_ptr<SingleInstance> instance;  // set for first
  };

  // Names come from identifier: mutex "{}-sim", window class "{}-sic", window title "{}-siw".
  // The first instance's hidden window belongs to the calling thread, whose message loop delivers
  // the hand-overs to callback.
  static std::expected<Claim, std::string> claim(const std::string& identifier,
                                                 const HandOver& mine, Callback callback);

  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  HWND window() const { return window_; }

 private:
  SingleInstance() = default;
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

  HANDLE mutex_ = nullptr;
  HWND window_ = nullptr;
  std::wstring class_name_;
  Callback callback_;
};

}  // namespace brelvik::desktop::win32
