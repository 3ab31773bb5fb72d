// The formats' names as text (host/format_names.h), made from the
// catalogue's names.
#include "host/format_names.h"

#include "contract/formats.h"

namespace kvhost {
namespace {

// Builds the zero-terminated names once, at compile time; one lookup then returns a text by its
// index and the other finds the index of a text.
struct NameTexts {
  char text[kv::kFormatCount][9];
};

constexpr NameTexts make_name_texts() {
  NameTexts t{};
  for (int k = 0; k < kv::kFormatCount; ++k) {
    const int n = kv::format_name_length(k);
    for (int i = 0; i < n; ++i) t.text[k][i] = kv::kFormatNames[k].bytes[i];
    t.text[k][n] = 0;
  }
  return t;
}

constexpr NameTexts kNameTexts = make_name_texts();

}  // namespace

// The index is not checked, so it must be 0 to kFormatCount - 1.
const char* format_name(int format) { return kNameTexts.text[format]; }

int format_index(const std::string& name) {
  for (int k = 0; k < kv::kFormatCount; ++k) {
    if (name == kNameTexts.text[k]) return k;
  }
  return -1;
}

}  // namespace kvhost
