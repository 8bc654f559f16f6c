// The OpenCL device list through the ICD loader bound at run time.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/opencl_devices.h"

namespace vardex {
namespace {

TEST(OpenCLDevices, MissingLoaderGivesTheNotFoundEntry) {
  TOpenCLBinding b;
  // An explicit path that cannot be loaded fails outright, without falling back to an installed
  // loader.
  EXPECT_FALSE(b.Load("/nonexistent/libOpenCL.so.1"));
  EXPECT_FALSE(b.IsLoaded());
  // The list is never empty here: a single placeholder entry stands in for the devices.
  EXPECT_EQ(b.ListDevices(), std::vector<std::string>{"(OpenCL Devices not found)"});
}

TEST(OpenCLDevices, InstalledLoaderListsVendorAndNameOfEveryDevice) {
  TOpenCLBinding b;
  if (!b.Load()) GTEST_SKIP() << "no OpenCL ICD loader installed";
  EXPECT_NE(b.Entry("clGetPlatformIDs"), nullptr);
  EXPECT_NE(b.Entry("clGetDeviceIDs"), nullptr);
  EXPECT_NE(b.Entry("clGetDeviceInfo"), nullptr);
  EXPECT_EQ(b.Entry("clNoSuchEntry"), nullptr);
  const auto list = b.ListDevices();
  ASSERT_FALSE(list.empty());
  // A loader can be present without any device behind it. The placeholder must then be the sole
  // entry, not mixed with real ones.
  if (list.front() == "(OpenCL Devices not found)") {
    EXPECT_EQ(list.size(), 1u);
  } else {
    for (const auto& d : list) EXPECT_NE(d.find(": "), std::string::npos) << d;
  }
  // PoCL's CPU device, when PoCL is installed.
  if (std::filesystem::exists("/etc/OpenCL/vendors/pocl.icd")) {
    // One matching entry is enough, as other drivers may list devices too and the name differs
    // between PoCL builds.
    bool pocl = false;
    for (const auto& d : list)
      pocl |= d.find("pthread") != std::string::npos || d.find("cpu") != std::string::npos ||
              d.find("POCL") != std::string::npos || d.find("pocl") != std::string::npos;
    EXPECT_TRUE(pocl) << list.front();
  }
}

}  // namespace
}  // namespace vardex
