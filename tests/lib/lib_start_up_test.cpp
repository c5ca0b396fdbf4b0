#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "lib/run.h"

namespace brelvik {
namespace {

// Starts the agent with a context builder that fails; gives the exit code and what was written
// to the standard error stream.
std::pair<int, std::string> start_with_failing_context(RunHooks hooks) {
  char name[] = "brelvik-print";
  char* argv[] = {name, nullptr};
  testing::internal::CaptureStderr();
  const int code = run(1, argv, std::move(hooks));
  return {code, testing::internal::GetCapturedStderr()};
}

TEST(StartUp, AFailedContextBuildEndsTheStartWithItsReason) {
  RunHooks refused;
  refused.build_context = [](std::unique_ptr<context::AssetProvider>)
      -> std::expected<context::ApplicationContext, std::string> {
    return std::unexpected("invalid window pattern `main[`: unclosed bracket");
  };
  EXPECT_EQ(start_with_failing_context(std::move(refused)),
            std::pair(101, std::string("the generated application context failed during creation: "
                                       "invalid window pattern `main[`: unclosed bracket\n")));

  RunHooks thrown;
  thrown.build_context = [](std::unique_ptr<context::AssetProvider>)
      -> std::expected<context::ApplicationContext, std::string> {
    throw std::runtime_error("std::bad_alloc while copying the access table");
  };
  EXPECT_EQ(start_with_failing_context(std::move(thrown)),
            std::pair(101, std::string("the generated application context failed during creation: "
                                       "std::bad_alloc while copying the access table\n")));
}

}  // namespace
}  // namespace brelvik
