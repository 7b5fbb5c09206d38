// halvenor-sim diff A B: the first divergence of two traces, in words or JSON.
#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <string>
#include <vector>

namespace sim {

struct DiffArguments {
  std::string a, b;
  std::size_t context = 0;
  std::vector<std::string> only;
  bool json = false;
  bool all = false;
};

CLI::App* AddDiffCommand(CLI::App& app, DiffArguments& arguments);
// 0 when the traces agree, 1 when they differ, 2 when one cannot be read.
int RunDiff(const DiffArguments& arguments);

}  // namespace sim
