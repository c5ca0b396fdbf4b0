// Our WebView2 declarations against the published generated header. A slot out of order or a
// wrong identifier passes every test with the fake loader and crashes on a real runtime, so this
// reads both files as text and compares interface by interface, slot by slot.
//
// The published header is not part of the project: give a copy's path in BRELVIK_WEBVIEW2_HEADER
// (the SDK package's build/native/include/WebView2.h). Without it only our own file is checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Method {
  std::string name;
  int arity = 0;
};

struct Interface {
  std::string base;
  std::string iid;  // lower case
  std::vector<Method> methods;
};

using Interfaces = std::map<std::string, Interface>;
using Enumerators = std::map<std::string, long>;

std::string read_text(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string strip_comments(const std::string& t) {
  static const std::regex block(R"(/\*[\s\S]*?\*/)");
  static const std::regex line(R"(//[^\n]*)");
  return std::regex_replace(std::regex_replace(t, block, " "), line, " ");
}

// Parameters of a declaration's list: "void" or nothing is none; else top-level commas + 1.
int arity_of(const std::string& params) {
  std::string p = params;
  p.erase(std::remove_if(p.begin(), p.end(), [](char c) { return std::isspace(c); }), p.end());
  if (p.empty() || p == "void") return 0;
  int depth = 0, n = 1;
  for (char c : p) {
    if (c == '(' || c == '<') ++depth;
    if (c == ')' || c == '>') --depth;
    if (c == ',' && depth == 0) ++n;
  }
  return n;
}

std::vector<Method> methods_of(const std::string& body) {
  static const std::regex method(
      R"(virtual\s+HRESULT\s+STDMETHODCALLTYPE\s+(\w+)\s*\(([^;]*?)\)\s*=\s*0\s*;)");
  std::vector<Method> out;
  for (std::sregex_iterator it(body.begin(), body.end(), method), end; it != end; ++it)
    out.push_back({(*it)[1].str(), arity_of((*it)[2].str())});
  return out;
}

int virtual_count(const std::string& text) {
  static const std::regex any_virtual(R"(\bvirtual\b)");
  return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), any_virtual),
                                        std::sregex_iterator()));
}

// Ours: "struct Name : IUnknown { static constexpr GUID iid = guid("..."); virtual ... };"
Interfaces parse_ours(const std::string& raw, std::vector<std::string>& faults) {
  std::string t = strip_comments(raw);
  static const std::regex head(R"(struct\s+(\w+)\s*:\s*(\w+)\s*\{)");
  static const std::regex iid(
      R"re(^\s*static\s+constexpr\s+GUID\s+iid\s*=\s*guid\(\s*"([0-9A-Fa-f-]{36})"\s*\)\s*;)re");
  Interfaces out;
  for (std::sregex_iterator it(t.begin(), t.end(), head), end; it != end; ++it) {
    std::size_t open = static_cast<std::size_t>(it->position(0) + it->length(0));
    std::size_t close = t.find("\n};", open);
    if (close == std::string::npos) {
      faults.push_back((*it)[1].str() + ": no end of the declaration");
      continue;
    }
    std::string body = t.substr(open, close - open);
    Interface i;
    i.base = (*it)[2].str();
    std::smatch m;
    if (std::regex_search(body, m, iid))
      i.iid = lower(m[1].str());
    else
      faults.push_back((*it)[1].str() + ": no iid as its first member");
    i.methods = methods_of(body);
    if (virtual_count(body) != static_cast<int>(i.methods.size()))
      faults.push_back((*it)[1].str() + ": a virtual declaration this check cannot read");
    out[(*it)[1].str()] = std::move(i);
  }
  return out;
}

// The published header opens each C++ interface with a macro that takes the IID as a quoted
// string, followed by the interface's name, its one base and the opening brace; the methods run
// to the first closing brace.
constexpr const char* kInterfaceMacro = "MIDL_INTERFACE";

Interfaces parse_published(const std::string& raw) {
  std::string t = strip_comments(raw);
  static const std::regex head(std::string(kInterfaceMacro) +
                               R"re(\(\s*"([0-9A-Fa-f-]{36})"\s*\))re"        // the IID
                               R"re(\s*(\w+)\s*:\s*public\s+(\w+)\s*\{)re");  // name, base
  Interfaces out;
  for (std::sregex_iterator it(t.begin(), t.end(), head), end; it != end; ++it) {
    std::size_t open = static_cast<std::size_t>(it->position(0) + it->length(0));
    std::size_t close = t.find("};", open);
    Interface i;
    i.iid = lower((*it)[1].str());
    i.base = (*it)[3].str();
    i.methods = methods_of(t.substr(open, close - open));
    out[(*it)[2].str()] = std::move(i);
  }
  return out;
}

// An enumerator's value is either a plain number or the previous enumerator plus one, the form
// the published header uses.
Enumerators parse_enumerators(const std::string& raw) {
  std::string t = strip_comments(raw);
  static const std::regex entry(
      R"(\b(COREWEBVIEW2_[A-Z0-9_]+)\s*=\s*(?:(\d+)|\(\s*(\w+)\s*\+\s*1\s*\)))");
  Enumerators out;
  for (std::sregex_iterator it(t.begin(), t.end(), entry), end; it != end; ++it) {
    const auto& m = *it;
    if (m[2].matched)
      out[m[1].str()] = std::stol(m[2].str());
    else if (auto prev = out.find(m[3].str()); prev != out.end())
      out[m[1].str()] = prev->second + 1;
  }
  return out;
}

std::filesystem::path our_header() {
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "src" /
         "desktop" / "win32" / "webview2_api.h";
}

std::string join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += "\n  " + x;
  return s;
}

TEST(WebView2ApiSlots, OurDeclarationsAreReadableAndComplete) {
  std::string text = read_text(our_header());
  ASSERT_FALSE(text.empty()) << our_header();
  std::vector<std::string> faults;
  Interfaces ours = parse_ours(text, faults);
  EXPECT_TRUE(faults.empty()) << join(faults);
  // The host's whole road: a parse that lost one of these would let the comparison pass
  // vacuously.
  for (const char* name :
       {"ICoreWebView2Environment", "ICoreWebView2Controller", "ICoreWebView2",
        "ICoreWebView2Settings", "ICoreWebView2WebMessageReceivedEventArgs",
        "ICoreWebView2WebResourceRequestedEventArgs", "ICoreWebView2WebResourceRequest",
        "ICoreWebView2WebResourceResponse", "ICoreWebView2NewWindowRequestedEventArgs",
        "ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler",
        "ICoreWebView2CreateCoreWebView2ControllerCompletedHandler",
        "ICoreWebView2WebMessageReceivedEventHandler",
        "ICoreWebView2WebResourceRequestedEventHandler"}) {
    auto it = ours.find(name);
    ASSERT_NE(it, ours.end()) << name;
    EXPECT_FALSE(it->second.methods.empty()) << name;
  }
  std::map<std::string, std::string> seen;
  for (const auto& [name, i] : ours) {
    EXPECT_EQ(i.base, "IUnknown") << name;
    auto [at, fresh] = seen.emplace(i.iid, name);
    EXPECT_TRUE(fresh) << name << " shares its iid with " << at->second;
  }
  EXPECT_EQ(ours.at("ICoreWebView2").methods.size(), 56u);
  EXPECT_EQ(ours.at("ICoreWebView2Controller").methods.size(), 23u);
}

TEST(WebView2ApiSlots, MatchThePublishedHeader) {
  const char* path = std::getenv("BRELVIK_WEBVIEW2_HEADER");
  if (!path || !*path) GTEST_SKIP() << "BRELVIK_WEBVIEW2_HEADER names no published WebView2.h";
  std::string published_text = read_text(path);
  ASSERT_FALSE(published_text.empty()) << "cannot read " << path;
  std::vector<std::string> faults;
  std::string ours_text = read_text(our_header());
  Interfaces ours = parse_ours(ours_text, faults);
  Interfaces published = parse_published(published_text);
  ASSERT_GT(published.size(), 50u) << "not a generated WebView2.h";

  int slots = 0;
  for (const auto& [name, mine] : ours) {
    auto it = published.find(name);
    if (it == published.end()) {
      faults.push_back(name + ": not in the published header");
      continue;
    }
    const Interface& theirs = it->second;
    if (mine.iid != theirs.iid)
      faults.push_back(name + ": iid " + mine.iid + ", published " + theirs.iid);
    if (mine.base != theirs.base)
      faults.push_back(name + ": derives from " + mine.base + ", published " + theirs.base);
    for (std::size_t k = 0; k < mine.methods.size(); ++k) {
      // Slot 0..2 are IUnknown's; the interface's own start at 3.
      std::string slot = name + " slot " + std::to_string(k + 3) + " ";
      if (k >= theirs.methods.size()) {
        faults.push_back(slot + mine.methods[k].name + ": the published interface ends before it");
        continue;
      }
      ++slots;
      if (mine.methods[k].name != theirs.methods[k].name)
        faults.push_back(slot + mine.methods[k].name + ", published " + theirs.methods[k].name);
      else if (mine.methods[k].arity != theirs.methods[k].arity)
        faults.push_back(slot + mine.methods[k].name + ": " +
                         std::to_string(mine.methods[k].arity) + " parameters, published " +
                         std::to_string(theirs.methods[k].arity));
    }
  }
  Enumerators my_values = parse_enumerators(ours_text);
  Enumerators their_values = parse_enumerators(published_text);
  for (const auto& [name, value] : my_values) {
    auto it = their_values.find(name);
    if (it == their_values.end())
      faults.push_back(name + ": not in the published header");
    else if (it->second != value)
      faults.push_back(name + " = " + std::to_string(value) + ", published " +
                       std::to_string(it->second));
  }
  static const std::regex loader_export(
      R"(STDAPI\s+CreateCoreWebView2EnvironmentWithOptions\s*\(\s*PCWSTR\s+\w+\s*,\s*PCWSTR\s+\w+\s*,\s*ICoreWebView2EnvironmentOptions\s*\*\s*\w+\s*,\s*ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler\s*\*\s*\w+\s*\))");
  if (!std::regex_search(published_text, loader_export))
    faults.push_back("CreateCoreWebView2EnvironmentWithOptions: other signature than ours");

  EXPECT_TRUE(faults.empty()) << join(faults);
  RecordProperty("interfaces", static_cast<int>(ours.size()));
  RecordProperty("slots", slots);
  std::printf("compared %zu interfaces, %d slots, %zu enumerators with %s\n", ours.size(), slots,
              my_values.size(), path);
}

}  // namespace
