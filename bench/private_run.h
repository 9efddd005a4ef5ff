#pragma once
// The main of a benchmark program: runs the benchmarks with a private runtime folder and registry.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

inline int runInPrivateFolder(int argc, char** argv) {
  char folder[] = "/tmp/zamo-bench-XXXXXX";
  if (!mkdtemp(folder)) return 2;
  setenv("ZAMO_RUNTIME_DIR", (std::string(folder) + "/run").c_str(), 1);
  setenv("ZAMO_REGISTRY", (std::string(folder) + "/registry.db").c_str(), 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
