// A fresh engine in a scratch working directory for each kernel test, so that bases are named
// by short relative names; whatever the test leaves open is closed and removed at the end.
#pragma once

#include "objbase/base.h"
#include "objbase/db.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

class KernelTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    old_ = std::filesystem::current_path();
    // A parameterised test's names hold '/': the folder stays one, beside the others.
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = std::filesystem::temp_directory_path() /
           ("norva_kernel_" + name + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    DbInit();
  }
  void TearDown() override {
    BaseClose();
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

  // Creates base "B" with nb user words; fails the test when that does not work.
  void Create(int nb = 10) {
    int base = 0;
    ASSERT_EQ(DbCreateBase("B", &nb, &base), 0);
    ASSERT_EQ(base, 1);
  }
  void Reopen(int option = 0) {
    ASSERT_EQ(DbCloseBase(), 0);
    int nb = 0, base = 0;
    ASSERT_EQ(DbOpenBase("B", &option, &nb, &base), 0);
    ASSERT_EQ(base, 1);
  }
  int New() {
    int object = 0;
    EXPECT_EQ(DbNewObject(&object), 0);
    return object;
  }

  std::filesystem::path dir_;
  std::filesystem::path old_;
};
