// The export and the static blocks the host reads.
#include "catalogue/handler.h"
#include "contract/services.h"
#include "kestrvol_version.h"

namespace kv {

HostContext* g_host = nullptr;

namespace {

const ModuleDescriptor kDescriptor = {
    -1, 0, 1024, 1024,
    {'k', 'e', 's', 't', 'r', 'v', 'o', 'l'},
    0, module_handler, 1, 0x25d3, 0x0051e458, 15, 0,
};

const ModuleDescriptor* const kModuleList[2] = {&kDescriptor, nullptr};

// The texts come from the project version and the release's date
// (cmake/version.cmake); their sizes are fixed here.
static_assert(sizeof KV_RELEASE_TEXT == 5 && KV_RELEASE_TEXT[1] == '.',
              "release text: a digit, a full stop, two digits");
static_assert(sizeof KV_BUILD_TEXT == 17, "build text: sixteen characters");
static_assert(sizeof KV_BUILD_DATE == 12, "build date: Mmm dd yyyy");
static_assert(KV_NOTICE[0] == ' ', "the notice begins with a blank");

const char kNotice[] = KV_NOTICE;

ImageInformation kImage = {
    "QVX_Image_Information=",  // 22 characters and two zero bytes
    kImageMagic,
    8,
    KV_RELEASE_TEXT,           // a digit, a full stop, two digits
    KV_BUILD_TEXT,             // sixteen characters
    "\0\0" KV_BUILD_DATE,     // two zero bytes, "Mmm dd yyyy", zero bytes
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
