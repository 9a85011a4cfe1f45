// A fresh folder for one test, removed afterwards, with helpers to write and read its files.
// With answers checked, the test also starts with no message-box answers queued and must use
// every one it queues.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/testing/answers.h"

class TempTreeTest : public ::testing::Test {
 protected:
  explicit TempTreeTest(std::string prefix, bool checkAnswers = true)
      : prefix_(std::move(prefix)), checkAnswers_(checkAnswers) {}

  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("kestrov-" + prefix_ + "-" + std::to_string(getpid()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    if (checkAnswers_) TestClearAnswers();
  }
  void TearDown() override {
    std::filesystem::remove_all(root_);
    if (checkAnswers_) {
      EXPECT_EQ(TestPendingAnswers(), 0);
    }
  }

  // Writes the bytes to the file named relative to the folder (making its folders); the path.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = (root_ / name).string();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::filesystem::path root_;

 private:
  std::string prefix_;
  bool checkAnswers_;
};
