// The export and the static blocks the host reads.
#include "catalogue/handler.h"
#include "module/services.h"

namespace kv {

HostContext* g_host = nullptr;

namespace {

const ModuleDescriptor kDescriptor = {
    -1, 0, 1024, 1024,
    {'k', 'e', 's', 't', 'r', 'v', 'o', 'l'},
    0, module_handler, 1, 0x25d3, 0x0051e458, 15, 0,
};

const ModuleDescriptor* const kModuleList[2] = {&kDescriptor, nullptr};

const char kNotice[] = " kestrvol national-language date formats, release 1.00";

ImageInformation kImage = {
    "QVX_Image_Information=",  // 22 characters and two zero bytes
    kImageMagic,
    8,
    "1.00",                    // a digit, a full stop, two digits
    "kestrvol-1.00-01",        // sixteen characters
    {0, 0, 'D', 'e', 'c', ' ', '2', '0', ' ', '2', '0', '2', '6'},
    kModuleList,
    kNotice,
    "001",
};

}  // namespace
}  // namespace kv

extern "C" {

// The host's entry: keeps the context for every later call and answers with
// the image information. The second argument has no meaning here.
__attribute__((visibility("default"))) kv::ImageInformation* KV_CDECL
mcn_main(kv::HostContext* context, int32_t /*word*/) {
  kv::g_host = context;
  return &kv::kImage;
}

#if defined(_WIN32)
// The library's operating-system entry: nothing to do on load or unload.
__attribute__((stdcall)) int kv_library_entry(void* /*instance*/, uint32_t /*reason*/,
                                              void* /*reserved*/) {
  return 1;
}
#endif
}
