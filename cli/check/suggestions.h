// kestrvol check --suggest: the twelve row messages of each complete
// language, to paste into the file. A row that no finding of the data
// concerns stays as the author set it; the others are computed from the
// names (cli/authoring/suggest.h). The rows are checked as pasted: what
// they still leave is named. Names that stand in other entries (a name
// message with another number of names, an empty name) give no rows.
#ifndef KESTRVOL_CLI_CHECK_SUGGESTIONS_H
#define KESTRVOL_CLI_CHECK_SUGGESTIONS_H

#include <set>
#include <string>

#include "cli/common/conversion.h"
#include "cli/common/session.h"
#include "host/messages.h"

namespace kvcli {
namespace check {

// Writes the rows of each language to standard output, a comment line for
// each width problem, each finding the pasted rows would still give and
// each language with missing or shifted names; answers the exit status (1
// when there was any such line).
int print_suggestions(const std::string& file, const kvhost::MessageTable& all,
                      const std::set<int>& languages, Session& session,
                      const TextConverter& converter);

}  // namespace check
}  // namespace kvcli

#endif
