#include <windows.h>

#include <gtest/gtest.h>

#include "platform/platform_error.h"

namespace brelvik::platform {
namespace {

// Whatever text the system (or Wine) has, the message ends with the number and never with the
// system's line break; codes without a system text still get a readable one.
TEST(DescribeOsError, SystemTextThenNumber) {
  struct Case {
    int code;
    const char* suffix;
  };
  for (const Case c :
       {Case{ERROR_ACCESS_DENIED, " (os error 5)"}, Case{WSAECONNREFUSED, " (os error 10061)"},
        Case{WSAETIMEDOUT, " (os error 10060)"}, Case{WSAHOST_NOT_FOUND, " (os error 11001)"},
        Case{0x7FFF, " (os error 32767)"}}) {
    const std::string text = describe_os_error(c.code);
    SCOPED_TRACE(text);
    ASSERT_GT(text.size(), std::string_view(c.suffix).size() + 3);
    EXPECT_TRUE(text.ends_with(c.suffix));
    const std::string head = text.substr(0, text.size() - std::string_view(c.suffix).size());
    EXPECT_EQ(head.find_first_of("\r\n"), std::string::npos);
    EXPECT_NE(head.back(), ' ');
  }
  EXPECT_EQ(describe_os_error(0x7FFF), "Unknown error (os error 32767)");
  EXPECT_EQ(os_error(ERROR_FILE_NOT_FOUND).code, 2u);
}

}  // namespace
}  // namespace brelvik::platform
