// The page events both backends share: who hears an emitted event, what reaches the page's
// callback, and the event module's argument errors.
#include "desktop/event_hub.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "json/json_parser.h"

namespace brelvik::desktop {
namespace {

using json = nlohmann::json;

// One delivery as the page API's callback would receive it.
struct Delivered {
  // The number the page gave as handler when it listened, not the listener id that the hub
  // returns.
  std::uint64_t handler;
  json data;
};

// A window whose page only records what it is asked to evaluate.
class PageWindow final : public Window {
 public:
  explicit PageWindow(std::string label) : label_(std::move(label)) {}
  std::string_view label() const override { return label_; }
  Result<void> show() override { return {}; }
  Result<void> hide() override { return {}; }
  Result<void> unminimize() override { return {}; }
  Result<void> set_focus() override { return {}; }
  Result<bool> is_fullscreen() const override { return false; }
  Result<void> set_fullscreen(bool) override { return {}; }
  Result<bool> is_visible() const override { return true; }
  Result<void> navigate(std::string_view) override { return {}; }
  Result<void> eval(std::string_view script) override {
    // A refusing window returns before recording, so scripts holds just what was accepted.
    if (refuse) return std::unexpected(std::string("la página ya no existe"));
    scripts.emplace_back(script);
    // Runs inside eval, after the script is stored, so a test can call back into the hub in the
    // middle of an emit.
    if (on_eval) on_eval();
    return {};
  }

  // The deliveries, read back from the scripts: "<guard> && <internals>.runCallback(H,DATA)".
  std::vector<Delivered> delivered() const {
    static constexpr std::string_view kCall =
        "window.__BRELVIK_INTERNALS__ && window.__BRELVIK_INTERNALS__.runCallback(";
    std::vector<Delivered> out;
    for (const auto& s : scripts) {
      // These checks report a malformed script without stopping; the test further down then skips
      // it, so that no broken text reaches stoull or the parser.
      EXPECT_EQ(s.rfind(kCall, 0), 0u) << s;
      EXPECT_EQ(s.back(), ')') << s;
      // The first comma after the prefix ends the handler number; commas inside the JSON come
      // later. A tail of 4,{"id":1}) splits into 4 and {"id":1}: the length leaves out the comma
      // and the closing parenthesis.
      auto comma = s.find(',', kCall.size());
      if (s.rfind(kCall, 0) != 0 || comma == std::string::npos) continue;
      out.push_back({std::stoull(s.substr(kCall.size(), comma - kCall.size())),
                     json::parse(s.substr(comma + 1, s.size() - comma - 2))});
    }
    return out;
  }

  // Set by a test to make later eval calls fail, like a page that has gone away.
  bool refuse = false;
  std::function<void()> on_eval;
  std::vector<std::string> scripts;

 private:
  std::string label_;
};

// Registers a listener for any target and returns the id the hub assigned. A failure is reported
// here and gives 0, so the calling test carries on.
std::uint64_t listen(EventHub& hub, Window& w, const std::string& event, std::uint64_t handler) {
  auto r =
      hub.listen(w, json{{"event", event}, {"target", {{"kind", "Any"}}}, {"handler", handler}});
  EXPECT_TRUE(r && r->is_number_unsigned()) << (r ? r->dump() : r.error());
  return r && r->is_number_unsigned() ? r->get<std::uint64_t>() : 0;
}

TEST(EventHub, EmitReachesEveryListenerOfTheEventWithItsIdAndPayload) {
  EventHub hub;
  PageWindow main("main"), other("other");
  const auto a = listen(hub, main, "ticket-printed", 4);
  const auto b = listen(hub, other, "ticket-printed", 9);
  // A listener for another event in the same window, which the emit below must pass over.
  listen(hub, main, "drawer-opened", 5);
  EXPECT_NE(a, b);

  auto r = hub.emit(json{{"event", "ticket-printed"}, {"payload", {{"copies", 2}, {"ok", true}}}});
  ASSERT_TRUE(r) << r.error();
  // Success carries a JSON null, which is what the page's call resolves to.
  EXPECT_EQ(*r, nullptr);

  auto in_main = main.delivered();
  ASSERT_EQ(in_main.size(), 1u);
  EXPECT_EQ(in_main[0].handler, 4u);
  // The data holds exactly event, id and payload. The id belongs to the listener, so one emit
  // sends a different id to each window.
  EXPECT_EQ(
      in_main[0].data,
      (json{{"event", "ticket-printed"}, {"id", a}, {"payload", {{"copies", 2}, {"ok", true}}}}));
  auto in_other = other.delivered();
  ASSERT_EQ(in_other.size(), 1u);
  EXPECT_EQ(in_other[0].handler, 9u);
  EXPECT_EQ(in_other[0].data["id"], b);

  // No payload is a null payload; the event name is matched exactly.
  main.scripts.clear();
  // The second name differs only by its capital letter and must find nobody, which leaves one
  // delivery.
  ASSERT_TRUE(hub.emit(json{{"event", "drawer-opened"}}));
  ASSERT_TRUE(hub.emit(json{{"event", "Drawer-opened"}}));
  ASSERT_EQ(main.delivered().size(), 1u);
  EXPECT_EQ(main.delivered()[0].data["payload"], nullptr);
}

TEST(EventHub, EmitToReachesOnlyTheWindowWithThatLabel) {
  EventHub hub;
  PageWindow main("main"), other("other");
  listen(hub, main, "tick", 1);
  listen(hub, other, "tick", 2);

  // The page API's target {kind, label}, and a bare label.
  ASSERT_TRUE(hub.emit_to(json{
      {"target", {{"kind", "AnyLabel"}, {"label", "other"}}}, {"event", "tick"}, {"payload", 1}}));
  ASSERT_TRUE(hub.emit_to(json{{"target", "other"}, {"event", "tick"}, {"payload", 2}}));
  // The main window listens to the same event, with a target of any kind, yet a labelled emit must
  // not reach it.
  EXPECT_TRUE(main.scripts.empty());
  ASSERT_EQ(other.delivered().size(), 2u);
  EXPECT_EQ(other.delivered()[1].data["payload"], 2);

  // A label that no listening window has is not an error; the event just goes nowhere.
  ASSERT_TRUE(hub.emit_to(json{{"target", "nobody"}, {"event", "tick"}}));
  EXPECT_TRUE(main.scripts.empty());
  EXPECT_EQ(other.scripts.size(), 2u);
}

TEST(EventHub, UnlistenTakesOnlyTheCallersOwnListenerOfThatEvent) {
  EventHub hub;
  PageWindow main("main"), other("other");
  const auto id = listen(hub, main, "tick", 1);

  // Another window's page, or the right id under another event name, removes nothing.
  ASSERT_TRUE(hub.unlisten(other, json{{"event", "tick"}, {"eventId", id}}));
  // Both calls succeed without removing anything, so the emit that follows still arrives. Removal
  // needs the window, the event name and the id to match together.
  ASSERT_TRUE(hub.unlisten(main, json{{"event", "tock"}, {"eventId", id}}));
  ASSERT_TRUE(hub.emit(json{{"event", "tick"}}));
  EXPECT_EQ(main.scripts.size(), 1u);

  auto r = hub.unlisten(main, json{{"event", "tick"}, {"eventId", id}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, nullptr);
  ASSERT_TRUE(hub.emit(json{{"event", "tick"}}));
  // Still the one script from the first emit: the listener is gone.
  EXPECT_EQ(main.scripts.size(), 1u);
  // Unknown ids are no error.
  EXPECT_TRUE(hub.unlisten(main, json{{"event", "tick"}, {"eventId", id + 100}}));
}

TEST(EventHub, AForgottenWindowHearsNothingAndTheOthersStillDo) {
  EventHub hub;
  PageWindow main("main"), other("other");
  listen(hub, main, "tick", 1);
  listen(hub, main, "tock", 2);
  listen(hub, other, "tick", 3);
  // One call must drop both of the window's listeners, although they are for different events, and
  // leave the other window's in place.
  hub.forget_window(main);
  ASSERT_TRUE(hub.emit(json{{"event", "tick"}}));
  ASSERT_TRUE(hub.emit(json{{"event", "tock"}}));
  EXPECT_TRUE(main.scripts.empty());
  EXPECT_EQ(other.scripts.size(), 1u);
}

TEST(EventHub, AWindowThatRefusesTheScriptDoesNotStopTheOthers) {
  EventHub hub;
  PageWindow gone("gone"), main("main");
  listen(hub, gone, "tick", 1);
  listen(hub, main, "tick", 2);
  // The refusing window registered first. If its error ended the loop, the second window would get
  // no script, and the emit as a whole must still succeed.
  gone.refuse = true;
  EXPECT_TRUE(hub.emit(json{{"event", "tick"}}));
  EXPECT_EQ(main.scripts.size(), 1u);
}

TEST(EventHub, AHandlerThatUnlistensOrEmitsWhileDeliveredIsSafe) {
  EventHub hub;
  PageWindow main("main");
  const auto first = listen(hub, main, "tick", 1);
  listen(hub, main, "tick", 2);
  listen(hub, main, "tick", 3);
  int depth = 0;
  // A page that evaluated at once: its first handler drops every listener and emits again.
  main.on_eval = [&] {
    // Only the first delivery runs the body. Without this, every later delivery would forget and
    // emit again.
    if (depth++ > 0) return;
    // This empties the listener list while the outer emit is still going through its deliveries,
    // so emit has to work from a selection made beforehand and not from the live list.
    hub.forget_window(main);
    (void)hub.emit(json{{"event", "tick"}});
  };
  ASSERT_TRUE(hub.emit(json{{"event", "tick"}}));
  // The three chosen before the first ran are all delivered, the nested emit finds none.
  auto got = main.delivered();
  ASSERT_EQ(got.size(), 3u);
  // Deliveries follow the order of registration, so the first listener's id comes first.
  EXPECT_EQ(got[0].data["id"], first);
}

TEST(EventHub, OversizedIntegersReachThePageAsTheDoubleItsReaderWouldMake) {
  EventHub hub;
  PageWindow main("main");
  listen(hub, main, "weight", 1);
  // Neither oversized number fits in 64 bits, so the parser cannot hand them on as ordinary
  // integers.
  auto args = ::brelvik::json::parse_json_text(
      R"({"event":"weight","payload":{"big":123456789012345678901234567890,"neg":[-99999999999999999999],"n":7}})",
      64);
  ASSERT_TRUE(args);
  ASSERT_TRUE(hub.emit(*args));
  auto got = main.delivered();
  ASSERT_EQ(got.size(), 1u);
  // The page must see plain numbers. A binary JSON value would be dumped as an object with a
  // "bytes" key, which is the word searched for in the script below.
  const json& payload = got[0].data["payload"];
  ASSERT_TRUE(payload["big"].is_number_float()) << payload.dump();
  EXPECT_DOUBLE_EQ(payload["big"].get<double>(), 123456789012345678901234567890.0);
  ASSERT_TRUE(payload["neg"][0].is_number_float());
  EXPECT_DOUBLE_EQ(payload["neg"][0].get<double>(), -99999999999999999999.0);
  EXPECT_EQ(payload["n"], 7);
  // The script holds no binary value's text: the payload is plain JSON a page can read.
  EXPECT_EQ(main.scripts[0].find("bytes"), std::string::npos) << main.scripts[0];
}

TEST(EventHub, BadArgumentsAreRefusedWithTheModulesTexts) {
  EventHub hub;
  PageWindow main("main");
  const std::string listen_text = "listen needs an event name and a handler";
  const std::string unlisten_text = "unlisten needs an event name and an eventId";
  const std::string emit_text = "emit needs an event name";
  const std::string target_text = "emit_to needs a target";
  struct Case {
    const char* command;
    const char* args;
    // A reference to one of the four strings above, which therefore have to outlive the table.
    const std::string& error;
  };
  // A handler or eventId must be a non-negative integer that fits, so -1, 1.5, "1" and a 30-digit
  // number are all refused. The target must be a string or an object with a string label. An
  // emit_to without an event gets the same text as emit.
  const Case cases[] = {
      {"listen", "null", listen_text},
      {"listen", "[]", listen_text},
      {"listen", R"({"handler":1})", listen_text},
      {"listen", R"({"event":"tick"})", listen_text},
      {"listen", R"({"event":7,"handler":1})", listen_text},
      {"listen", R"({"event":"tick","handler":-1})", listen_text},
      {"listen", R"({"event":"tick","handler":1.5})", listen_text},
      {"listen", R"({"event":"tick","handler":"1"})", listen_text},
      {"listen", R"({"event":"tick","handler":123456789012345678901234567890})", listen_text},
      {"unlisten", R"({"event":"tick"})", unlisten_text},
      {"unlisten", R"({"eventId":1})", unlisten_text},
      {"unlisten", R"({"event":"tick","eventId":-3})", unlisten_text},
      {"emit", "{}", emit_text},
      {"emit", R"({"event":null,"payload":1})", emit_text},
      {"emit_to", R"({"target":"main"})", emit_text},
      {"emit_to", R"({"event":"tick"})", target_text},
      {"emit_to", R"({"event":"tick","target":{"kind":"Any"}})", target_text},
      {"emit_to", R"({"event":"tick","target":{"kind":"AnyLabel","label":5}})", target_text},
      {"emit_to", R"({"event":"tick","target":["main"]})", target_text},
  };
  // A live listener shows whether a refused call had an effect after all: a delivery would leave a
  // script, and a removal would silence the last emit.
  listen(hub, main, "tick", 1);
  for (const auto& c : cases) {
    auto args = ::brelvik::json::parse_json_text(c.args, 64);
    // Each text is valid JSON, so the refusal has to come from the hub and not from the parser.
    ASSERT_TRUE(args) << c.args;
    const std::string command = c.command;
    Result<json> r = command == "listen"     ? hub.listen(main, *args)
                     : command == "unlisten" ? hub.unlisten(main, *args)
                     : command == "emit"     ? hub.emit(*args)
                                             : hub.emit_to(*args);
    // Stops at a call that was accepted, since the next line reads the error, which exists only on
    // failure.
    ASSERT_FALSE(r) << c.command << " " << c.args;
    EXPECT_EQ(r.error(), c.error) << c.command << " " << c.args;
  }
  // None of them delivered anything or removed the listener.
  EXPECT_TRUE(main.scripts.empty());
  ASSERT_TRUE(hub.emit(json{{"event", "tick"}}));
  EXPECT_EQ(main.scripts.size(), 1u);
}

}  // namespace
}  // namespace brelvik::desktop
