// kestrvol check --suggest: the twelve row messages of each complete
// language computed from its names (cli/authoring/suggest.h), to paste
// into the file.
#ifndef KESTRVOL_CLI_CHECK_SUGGESTIONS_H
#define KESTRVOL_CLI_CHECK_SUGGESTIONS_H

#include <set>
#include <string>

#include "cli/common/session.h"
#include "host/messages.h"

namespace kvcli {
namespace check {

// Writes the rows of each language to standard output, a comment line for
// each width problem and each language with missing messages; answers the
// exit status (1 when there was any such line).
int print_suggestions(const std::string& file, const kvhost::MessageTable& all,
                      const std::set<int>& languages, Session& session);

}  // namespace check
}  // namespace kvcli

#endif
