/*
 * Checks on Linux that describe_os_error appends the errno number to the system's text and that
 * os_error keeps the code.
 */
#include <cerrno>

#include <gtest/gtest.h>

#include "platform/platform_error.h"

namespace brelvik::platform {
namespace {

TEST(DescribeOsError, AppendsTheNumber) {
  EXPECT_EQ(describe_os_error(ECONNREFUSED), "Connection refused (os error 111)");
  EXPECT_EQ(os_error(ENOENT).code, 2u);
}

}  // namespace
}  // namespace brelvik::platform
