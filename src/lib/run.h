#pragma once

namespace brelvik {
// The program's entry: starts the agent and gives the process exit code.
int run_entry(int argc, char** argv);
}  // namespace brelvik
