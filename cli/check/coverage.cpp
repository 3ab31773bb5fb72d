// check's finding on the languages a file covers: a file without language
// 0 serves only a host that reaches language 13 (root_causes.h).
#include <string>

#include "catalogue/loader.h"
#include "cli/check/root_causes.h"

namespace kvcli {
namespace check {

// Looks up the fallback language's message numbers in the table and appends one cause to out only
// if none is there; otherwise out stays as it was.
void missing_fallback_cause(const std::string& file, const kvhost::MessageTable& all,
                            std::vector<RootCause>* out) {
  for (int i = 0; i < kv::kMessagesPerLanguage; ++i) {
    // One message is enough to return: a language 0 with gaps, say with only its index 3 present,
    // gets no cause here.
    if (all.count(kv::message_number(kv::kFallbackLanguage, i))) return;
  }
  RootCause cause;
  // No real language number, as the cause concerns the file as a whole.
  cause.language = -1;
  // Both ends of the range are inclusive, hence the last index is the count less 1.
  cause.text = file + ": no language " + std::to_string(kv::kFallbackLanguage) + " (messages " +
               std::to_string(kv::message_number(kv::kFallbackLanguage, 0)) + " to " +
               std::to_string(kv::message_number(kv::kFallbackLanguage, kv::kMessagesPerLanguage - 1)) +
               "): the module reads language " + std::to_string(kv::kFallbackLanguage) +
               " when the host's highest language is below " + std::to_string(kv::kOwnLanguage) +
               " or language " + std::to_string(kv::kOwnLanguage) +
               " is incomplete, and such a host gets no data from this file; add it (kestrvol init "
               "writes English as language " + std::to_string(kv::kFallbackLanguage) + ")";
  out->push_back(cause);
}

}  // namespace check
}  // namespace kvcli
