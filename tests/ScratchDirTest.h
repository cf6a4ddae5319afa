#pragma once
// A fixture with a fresh scratch folder for every test, and the small file
// helpers the storage tests share.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/SystemSupport.h"

class ScratchDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeScratchFolder("varno_scratch_");
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
    // Tests may take rights away from the folder; give them back to remove it.
    std::error_code ignored;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string Path(const std::string& name) const { return (std::filesystem::path(dir_) / name).string(); }

  std::string Write(const std::string& name, const std::string& content) const {
    std::ofstream(FsPath(Path(name)), std::ios::binary) << content;
    return Path(name);
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(FsPath(path), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  size_t EntriesInDir() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir_), {}));
  }

  std::string dir_;
};
