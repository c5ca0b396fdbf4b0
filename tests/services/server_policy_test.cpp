/*
 * Checks which server URLs are accepted, and which host and port come out of them. Each row of the
 * main table goes through `validate_server_url` and is compared as a whole `std::expected`, so the
 * exact refusal text counts as much as the target. The small helpers build those texts around the
 * part of the URL they quote. A second table covers removing the brackets from a host.
 */
#include "services/server_policy.h"

#include <gtest/gtest.h>

namespace brelvik::services {
namespace {

// Also the answer for input made only of white space, including the Unicode spaces U+00A0 and
// U+3000.
const std::string kEmpty = "La URL del servidor no puede estar vacía.";
std::string invalid(std::string_view s) {
  return "URL del servidor inválida: '" + std::string(s) + "'";
}
std::string no_host(std::string_view s) {
  return "La URL '" + std::string(s) + "' no incluye un host válido.";
}
std::string plain_http(std::string_view host) {
  return "Por seguridad, HTTP sin cifrar solo está permitido para localhost o red LAN privada (no "
         "'" +
         std::string(host) + "'). Usa HTTPS.";
}
std::string scheme(std::string_view s) {
  return "Protocolo no permitido ('" + std::string(s) +
         "://'). Solo se permite https:// o http:// en LAN local.";
}

TEST(ValidateServerUrl, AcceptsOrRefusesInCheckOrder) {
  struct Case {
    std::string_view input;
    std::expected<ServerTarget, std::string> want;
  } cases[] = {
      {"", std::unexpected(kEmpty)},
      {" \t\r\n\u00A0\u3000", std::unexpected(kEmpty)},
      {"192.168.1.10:8080", std::unexpected(invalid("192.168.1.10:8080"))},
      {"  not a url  ", std::unexpected(invalid("not a url"))},
      {"http://", std::unexpected(invalid("http://"))},
      {"https://a:99999", std::unexpected(invalid("https://a:99999"))},
      {"http://[::1", std::unexpected(invalid("http://[::1"))},
      // The host check comes before the scheme check.
      {"localhost:8080", std::unexpected(no_host("localhost:8080"))},
      {"mailto:caja@tienda.example", std::unexpected(no_host("mailto:caja@tienda.example"))},
      {"file:///etc/passwd", std::unexpected(no_host("file:///etc/passwd"))},
      {"foo:///x", std::unexpected(no_host("foo:///x"))},
      {"ftp://files.example", std::unexpected(scheme("ftp"))},
      {"ws://127.0.0.1:9000", std::unexpected(scheme("ws"))},
      {"wss://app.example", std::unexpected(scheme("wss"))},
      {"file://server/share", std::unexpected(scheme("file"))},
      {"FOO://host", std::unexpected(scheme("foo"))},
      // https: any host; the port as written, else 443.
      {"https://app.example", ServerTarget{"app.example", 443}},
      {"https://app.example:443/", ServerTarget{"app.example", 443}},
      {"https://app.example:8443/pos", ServerTarget{"app.example", 8443}},
      {"HTTPS://APP.Example.", ServerTarget{"app.example.", 443}},
      {"https://203.0.113.5", ServerTarget{"203.0.113.5", 443}},
      {"https://172.32.0.1", ServerTarget{"172.32.0.1", 443}},
      {"https://[fe80::1]:8443", ServerTarget{"[fe80::1]", 8443}},
      {"https://b\u00FCcher.example", ServerTarget{"xn--bcher-kva.example", 443}},
      {"https://XN--BCHER-KVA.example", ServerTarget{"xn--bcher-kva.example", 443}},
      // A Punycode label that decodes to a disallowed code point (U+0080) is no host.
      {"https://xn--a.com", std::unexpected(invalid("https://xn--a.com"))},
      {"http://XN--A.localhost", std::unexpected(invalid("http://XN--A.localhost"))},
      {"https://user:pw@app.example/", ServerTarget{"app.example", 443}},
      // http: this computer and private IPv4 networks only; the port as written, else 80.
      {"http://localhost", ServerTarget{"localhost", 80}},
      {"HTTP://LOCALHOST:80", ServerTarget{"localhost", 80}},
      {"http://localhost:8080/app", ServerTarget{"localhost", 8080}},
      {"http://10.0.0.5", ServerTarget{"10.0.0.5", 80}},
      {"http://127.0.0.1:3000", ServerTarget{"127.0.0.1", 3000}},
      {"http://127.1", ServerTarget{"127.0.0.1", 80}},
      {"http://0x7f.1", ServerTarget{"127.0.0.1", 80}},
      {"http://192.168.0.20", ServerTarget{"192.168.0.20", 80}},
      {"http://172.16.0.1", ServerTarget{"172.16.0.1", 80}},
      {"http://172.31.255.254", ServerTarget{"172.31.255.254", 80}},
      {"http://[::1]:8080", ServerTarget{"[::1]", 8080}},
      {"http://[0:0::1]", ServerTarget{"[::1]", 80}},
      {"\t http://192.168.1.50:8080 \n", ServerTarget{"192.168.1.50", 8080}},
      {"http://172.15.0.1", std::unexpected(plain_http("172.15.0.1"))},
      {"http://172.32.0.1", std::unexpected(plain_http("172.32.0.1"))},
      {"http://192.169.1.1", std::unexpected(plain_http("192.169.1.1"))},
      {"http://169.254.1.1", std::unexpected(plain_http("169.254.1.1"))},
      {"http://100.64.0.1", std::unexpected(plain_http("100.64.0.1"))},
      {"http://0.0.0.0", std::unexpected(plain_http("0.0.0.0"))},
      {"http://203.0.113.5", std::unexpected(plain_http("203.0.113.5"))},
      {"http://[fe80::1]", std::unexpected(plain_http("[fe80::1]"))},
      {"http://[fd00::1]", std::unexpected(plain_http("[fd00::1]"))},
      {"http://[::ffff:127.0.0.1]", std::unexpected(plain_http("[::ffff:7f00:1]"))},
      {"http://localhost.", std::unexpected(plain_http("localhost."))},
      {"http://app.localhost", std::unexpected(plain_http("app.localhost"))},
      {"http://caja-01", std::unexpected(plain_http("caja-01"))},
      {"http://app.example", std::unexpected(plain_http("app.example"))},
  };
  // Equality of two `std::expected` values needs the same state and the same content, so one
  // comparison serves both accepted and refused rows.
  for (const auto& c : cases) EXPECT_EQ(validate_server_url(c.input), c.want) << c.input;
}

// Either bracket is removed at either end, as many times as it occurs: "[[::1]]" gives "::1" and
// "]x[" gives "x". Brackets inside the text stay, and "[]" leaves an empty string.
TEST(TrimHostBrackets, RemovesBracketsOnlyAtTheEnds) {
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {"[::1]", "::1"}, {"[[::1]]", "::1"}, {"]x[", "x"}, {"a[b]c", "a[b]c"},
      {"[]", ""},       {"", ""},           {"[a", "a"},  {"localhost", "localhost"},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_host_brackets(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace brelvik::services
