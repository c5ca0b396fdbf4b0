/*
 * Builds the text forms of a parsed Url from its stored components. href joins them all, while the
 * other accessors each give one part with its punctuation.
 */
#include "url/url.h"

namespace brelvik::url {

bool Url::is_special() const { return is_special_scheme(scheme); }

std::string Url::pathname() const {
  if (has_opaque_path) return opaque_path;
  std::string out;
  for (const auto& segment : path) {
    out.push_back('/');
    out += segment;
  }
  return out;
}

std::string Url::href() const {
  std::string out = scheme;
  out.push_back(':');
  if (host) {
    out += "//";
    if (!username.empty() || !password.empty()) {
      out += username;
      if (!password.empty()) {
        out.push_back(':');
        out += password;
      }
      out.push_back('@');
    }
    out += host->text;
    if (port) {
      out.push_back(':');
      out += std::to_string(*port);
    }
  } else if (!has_opaque_path && path.size() > 1 && path[0].empty()) {
    // Keeps "//x" in a path from reading back as a host.
    out += "/.";
  }
  // Without a host, the segments "" and "x" give "//x" here, preceded by the "/." written above.
  out += pathname();
  // A query that is present but empty keeps its '?', whereas search() gives "" for it.
  if (query) {
    out.push_back('?');
    out += *query;
  }
  if (fragment) {
    out.push_back('#');
    out += *fragment;
  }
  return out;
}

std::string Url::origin() const {
  if (scheme == "blob") {
    auto inner = parse_url(pathname());
    // The recursion goes one level deep, because an http or https inner address takes the branch
    // below.
    if (inner && (inner->scheme == "http" || inner->scheme == "https")) return inner->origin();
    return "null";
  }
  if (scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
      scheme == "ftp") {
    return scheme + "://" + host_and_port();
  }
  return "null";
}

std::string Url::protocol() const { return scheme + ":"; }

std::string Url::hostname() const { return host ? host->text : std::string(); }

std::string Url::host_and_port() const {
  if (!host) return {};
  if (!port) return host->text;
  return host->text + ":" + std::to_string(*port);
}

std::string Url::port_text() const { return port ? std::to_string(*port) : std::string(); }

std::string Url::search() const {
  return query && !query->empty() ? "?" + *query : std::string();
}

std::string Url::hash() const {
  return fragment && !fragment->empty() ? "#" + *fragment : std::string();
}

}  // namespace brelvik::url
