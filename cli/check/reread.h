// kestrvol check reads the five name messages of a language again, the way
// the loader reads them but without its limits: the names each message
// gives, and the first message the 500-byte name text cannot hold.
#ifndef KESTRVOL_CLI_CHECK_REREAD_H
#define KESTRVOL_CLI_CHECK_REREAD_H

#include <string>
#include <vector>

namespace kvcli {
namespace check {

struct NameInfo {
  std::string text;
  int message;  // 12 to 16 within the language
};

struct Reread {
  std::vector<NameInfo> names;
  int per_message[5] = {0, 0, 0, 0, 0};
  int unfit_message = -1;  // first name message that the 500 bytes do not hold
  int unfit_after = 0;     // bytes of the name text before it
  int unfit_first_name = 0;
};

// texts: the five name messages of a language (12 to 16), in order.
Reread reread_names(const std::string* texts[5]);

}  // namespace check
}  // namespace kvcli

#endif
