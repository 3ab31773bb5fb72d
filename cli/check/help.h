// The text of kestrvol check --help.
#ifndef KESTRVOL_CLI_CHECK_HELP_H
#define KESTRVOL_CLI_CHECK_HELP_H

#include <string>

namespace kvcli {
namespace check {

// What check does, each finding it gives, and its options.
std::string help();

}  // namespace check
}  // namespace kvcli

#endif
