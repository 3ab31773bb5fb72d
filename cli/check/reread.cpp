// The name messages read again (cli/check/reread.h).
#include "cli/check/reread.h"

#include "catalogue/loader.h"

namespace kvcli {
namespace check {

// Splits the five name messages into one list of names, noting where the 500-byte name text runs
// out but still splitting what comes after.
Reread reread_names(const std::string* texts[5]) {
  Reread r;
  int used = 0;
  for (int m = 0; m < 5; ++m) {
    const std::string& text = *texts[m];
    const int length = static_cast<int>(text.size());
    // The first four messages take one byte more than their length: 86 bytes with nothing in use
    // need 88 and leave 87 used.
    const int need = m < 4 ? used + 1 + length + 1 : used + length + 1;
    if (r.unfit_message < 0) {
      if (need <= kv::kNameTextSize) {
        used += m < 4 ? 1 + length : 0;
      } else {
        r.unfit_message = m;
        r.unfit_after = used;
        r.unfit_first_name = static_cast<int>(r.names.size());
      }
    }
    const char separator = m < 4 ? ' ' : '!';
    // A name is already open here, so a leading blank leaves it empty.
    if (m < 4) r.names.push_back(NameInfo{"", m});
    for (char c : text) {
      if (c == separator || c == '\0') {
        r.names.push_back(NameInfo{"", m});
        ++r.per_message[m];
      } else if (!r.names.empty()) {
        r.names.back().text += c;
      }
    }
    if (m < 4) ++r.per_message[m];
  }
  return r;
}

}  // namespace check
}  // namespace kvcli
