/*
 * Opens the OpenCL loader library with dlopen, looks up its functions by name and lists the
 * devices through three of them. Load fills the name-to-address map that Entry reads and
 * ListDevices depends on; without a loaded library the lookups give null and the list is the
 * not-found text. No OpenCL header is used, so the types, constants and signatures needed are
 * declared here. The process-wide binding loads itself on first use.
 */
#include "platform/opencl_devices.h"

#include <dlfcn.h>

#include <cstdint>

namespace vardex {

namespace {

// The OpenCL 1.2 host interface and the extension entries the binding looks up.
constexpr const char* kEntryNames[] = {
    "clGetPlatformIDs",
    "clGetPlatformInfo",
    "clGetDeviceIDs",
    "clGetDeviceInfo",
    "clCreateSubDevices",
    "clRetainDevice",
    "clReleaseDevice",
    "clCreateContext",
    "clCreateContextFromType",
    "clRetainContext",
    "clReleaseContext",
    "clGetContextInfo",
    "clCreateCommandQueue",
    "clRetainCommandQueue",
    "clReleaseCommandQueue",
    "clGetCommandQueueInfo",
    "clCreateBuffer",
    "clCreateSubBuffer",
    "clCreateImage",
    "clRetainMemObject",
    "clReleaseMemObject",
    "clGetSupportedImageFormats",
    "clGetMemObjectInfo",
    "clGetImageInfo",
    "clSetMemObjectDestructorCallback",
    "clCreateSampler",
    "clRetainSampler",
    "clReleaseSampler",
    "clGetSamplerInfo",
    "clCreateProgramWithSource",
    "clCreateProgramWithBinary",
    "clCreateProgramWithBuiltInKernels",
    "clRetainProgram",
    "clReleaseProgram",
    "clBuildProgram",
    "clCompileProgram",
    "clLinkProgram",
    "clUnloadPlatformCompiler",
    "clGetProgramInfo",
    "clGetProgramBuildInfo",
    "clCreateKernel",
    "clCreateKernelsInProgram",
    "clRetainKernel",
    "clReleaseKernel",
    "clSetKernelArg",
    "clGetKernelInfo",
    "clGetKernelArgInfo",
    "clGetKernelWorkGroupInfo",
    "clWaitForEvents",
    "clGetEventInfo",
    "clCreateUserEvent",
    "clRetainEvent",
    "clReleaseEvent",
    "clSetUserEventStatus",
    "clSetEventCallback",
    "clGetEventProfilingInfo",
    "clFlush",
    "clFinish",
    "clEnqueueReadBuffer",
    "clEnqueueReadBufferRect",
    "clEnqueueWriteBuffer",
    "clEnqueueWriteBufferRect",
    "clEnqueueFillBuffer",
    "clEnqueueCopyBuffer",
    "clEnqueueCopyBufferRect",
    "clEnqueueReadImage",
    "clEnqueueWriteImage",
    "clEnqueueFillImage",
    "clEnqueueCopyImage",
    "clEnqueueCopyImageToBuffer",
    "clEnqueueCopyBufferToImage",
    "clEnqueueMapBuffer",
    "clEnqueueMapImage",
    "clEnqueueUnmapMemObject",
    "clEnqueueMigrateMemObjects",
    "clEnqueueNDRangeKernel",
    "clEnqueueTask",
    "clEnqueueNativeKernel",
    "clEnqueueMarkerWithWaitList",
    "clEnqueueBarrierWithWaitList",
    "clGetExtensionFunctionAddressForPlatform",
    "clCreateImage2D",
    "clCreateImage3D",
    "clEnqueueMarker",
    "clEnqueueWaitForEvents",
    "clEnqueueBarrier",
    "clUnloadCompiler",
    "clGetExtensionFunctionAddress",
    // OpenGL sharing
    "clCreateFromGLBuffer",
    "clCreateFromGLTexture",
    "clCreateFromGLRenderbuffer",
    "clGetGLObjectInfo",
    "clGetGLTextureInfo",
    "clEnqueueAcquireGLObjects",
    "clEnqueueReleaseGLObjects",
    "clCreateFromGLTexture2D",
    "clCreateFromGLTexture3D",
    "clGetGLContextInfoKHR",
    // ICD
    "clIcdGetPlatformIDsKHR",
};

using cl_int = int32_t;
using cl_uint = uint32_t;
using cl_ulong = uint64_t;
using PlatformId = void*;
using DeviceId = void*;
// These values and the function types below must match the OpenCL binary interface: the looked-up
// addresses are cast to them, and the compiler cannot check the fit.
constexpr cl_int CL_SUCCESS = 0;
constexpr cl_ulong CL_DEVICE_TYPE_CPU = 1 << 1;
constexpr cl_ulong CL_DEVICE_TYPE_GPU = 1 << 2;
constexpr cl_ulong CL_DEVICE_TYPE_ACCELERATOR = 1 << 3;
constexpr cl_uint CL_DEVICE_NAME = 0x102B;
constexpr cl_uint CL_DEVICE_VENDOR = 0x102C;

using GetPlatformIDsFn = cl_int (*)(cl_uint, PlatformId*, cl_uint*);
using GetDeviceIDsFn = cl_int (*)(PlatformId, cl_ulong, cl_uint, DeviceId*, cl_uint*);
using GetDeviceInfoFn = cl_int (*)(DeviceId, cl_uint, size_t, void*, size_t*);

}  // namespace

TOpenCLBinding::~TOpenCLBinding() { Unload(); }

// The earlier library is dropped first, so a failed load leaves the binding empty and not with the
// old entries. A missing entry point does not make the load fail.
bool TOpenCLBinding::Load(const std::filesystem::path& library) {
  Unload();
  // RTLD_NOW makes an unresolved function of the library fail here and not at some later call;
  // RTLD_LOCAL keeps its symbols out of the lookups of libraries loaded later.
  m_handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m_handle) return false;
  for (const char* name : kEntryNames) {
    void* p = ::dlsym(m_handle, name);
    // A missing name is stored with a null address, so Entry answers the same for it as for a name
    // that was not looked up at all.
    m_entries[name] = p;
    if (!p) m_missing.emplace_back(name);
  }
  return true;
}

// Addresses obtained from Entry must not be used after this, since the library may be unmapped.
// Calling it twice is harmless because the handle is reset.
void TOpenCLBinding::Unload() {
  m_entries.clear();
  m_missing.clear();
  if (m_handle) ::dlclose(m_handle);
  m_handle = nullptr;
}

void* TOpenCLBinding::Entry(const std::string& name) const {
  auto it = m_entries.find(name);
  return it == m_entries.end() ? nullptr : it->second;
}

std::vector<std::string> TOpenCLBinding::ListDevices() const {
  const std::vector<std::string> none{kOpenCLNoDevices};
  auto getPlatforms = reinterpret_cast<GetPlatformIDsFn>(Entry("clGetPlatformIDs"));
  auto getDevices = reinterpret_cast<GetDeviceIDsFn>(Entry("clGetDeviceIDs"));
  auto getInfo = reinterpret_cast<GetDeviceInfoFn>(Entry("clGetDeviceInfo"));
  if (!getPlatforms || !getDevices || !getInfo) return none;
  cl_uint nplatforms = 0;
  // The first call asks for the count alone, the second fills an array of that size.
  if (getPlatforms(0, nullptr, &nplatforms) != CL_SUCCESS || nplatforms == 0) return none;
  std::vector<PlatformId> platforms(nplatforms);
  if (getPlatforms(nplatforms, platforms.data(), nullptr) != CL_SUCCESS) return none;

  // The (platform, type) pairs that have devices, in order.
  struct Pair {
    PlatformId platform;
    cl_ulong type;
    cl_uint count;
  };
  std::vector<Pair> pairs;
  for (PlatformId p : platforms)
    for (cl_ulong type : {CL_DEVICE_TYPE_CPU, CL_DEVICE_TYPE_GPU, CL_DEVICE_TYPE_ACCELERATOR}) {
      cl_uint n = 0;
      // A platform without devices of a type reports that as an error, so a failure here just
      // skips the pair. In the second pass below a failure ends the listing.
      if (getDevices(p, type, 0, nullptr, &n) == CL_SUCCESS && n > 0) pairs.push_back(Pair{p, type, n});
    }

  std::vector<std::string> list;
  auto text = [&](DeviceId d, cl_uint what, std::string& out) {
    char buf[1024] = {};
    if (getInfo(d, what, sizeof buf, buf, nullptr) != CL_SUCCESS) return false;
    // The driver may fill all 1024 bytes without a terminator; the forced zero keeps the
    // assignment below inside the buffer.
    buf[sizeof buf - 1] = 0;
    out = buf;  // cut at the first zero byte
    return true;
  };
  for (const Pair& pr : pairs) {
    std::vector<DeviceId> devices(pr.count);
    if (getDevices(pr.platform, pr.type, pr.count, devices.data(), nullptr) != CL_SUCCESS) break;
    bool failed = false;
    for (DeviceId d : devices) {
      std::string vendor, name;
      // Devices already listed stay in the result: if the second of three fails, the first is
      // still returned and the third is not asked.
      if (!text(d, CL_DEVICE_VENDOR, vendor) || !text(d, CL_DEVICE_NAME, name)) {
        failed = true;
        break;
      }
      list.push_back(vendor + ": " + name);
    }
    if (failed) break;
  }
  return list.empty() ? none : list;
}

TOpenCLBinding& OpenCL() {
  // Released with the process: unloading an ICD loader while vendor drivers
  // keep threads of their own is not safe at exit.
  static TOpenCLBinding* binding = [] {
    // The result of Load is not needed, because an unloaded binding gives the not-found text. The
    // initialiser of the static runs once, even with several threads, so a failed load is not
    // tried again by later calls.
    auto* b = new TOpenCLBinding;
    b->Load();
    return b;
  }();
  return *binding;
}

std::vector<std::string> OpenCLDeviceList() { return OpenCL().ListDevices(); }

}  // namespace vardex
