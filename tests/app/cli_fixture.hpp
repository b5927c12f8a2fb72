#pragma once
// A test of prisk3k-cli run in-process: a scratch folder of its own, the
// program's standard output and error captured, files read and written as
// bytes.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli.hpp"
#include "app/cli_common.hpp"

namespace prisk::cli {

class CliFixture : public ::testing::Test {
 protected:
  // `prefix` names the scratch folder, beside the test's own name.
  explicit CliFixture(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           (prefix_ + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    // The decimal separator by default comes from the environment: a point.
    setenv("LC_ALL", "C", 1);
  }
  void TearDown() override {
    std::filesystem::remove_all(dir_);
    unsetenv("LC_ALL");
  }

  std::string P(const std::string& name) const { return (dir_ / name).string(); }

  int Run(std::vector<std::string> args) {
    out_.str("");
    err_.str("");
    return RunProgram(std::move(args), AllSubcommands(), out_, err_);
  }

  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string prefix_;
  std::filesystem::path dir_;
  std::ostringstream out_, err_;
};

}  // namespace prisk::cli
