// kestrvol check --suggest (cli/check/suggestions.h).
#include "cli/check/suggestions.h"

#include <utility>

#include "catalogue/loader.h"
#include "cli/authoring/suggest.h"
#include "cli/check/language.h"
#include "cli/check/report.h"
#include "cli/common/output.h"
#include "host/format_names.h"

namespace kvcli {
namespace check {

int print_suggestions(const std::string& file, const kvhost::MessageTable& all,
                      const std::set<int>& languages, Session& session) {
  std::string out;
  const int status = suggestions(file, all, languages, session, &out);
  write_all(stdout, out);
  finish_output(stdout);
  return status;
}

int suggestions(const std::string& file, const kvhost::MessageTable& all,
                const std::set<int>& languages, Session& session, std::string* result) {
  std::string& out = *result;
  out.clear();
  bool problems = false;
  for (int language : languages) {
    out += "# " + file + ", language " + std::to_string(language) +
           ": rows computed from its names\n";
    std::string missing;
    kvhost::MessageTable own = as_language_zero(all, language, &missing);
    if (!missing.empty()) {
      out += "# none: messages " + missing + " are missing (kestrvol check " + file +
             " tells more)\n";
      problems = true;
      continue;
    }
    session.load(std::move(own));
    const SuggestedRows rows = suggest_rows(session.area(), session.host().context()->char_mapping);
    for (const WidthProblem& p : rows.problems) {
      out += std::string("# ") + kvhost::format_name(p.format) + (p.width > 0 ? ", width " + std::to_string(p.width) : "") +
             ": " + p.what + (p.month > 0 ? " (month abbreviation " + std::to_string(p.month) + ")" : "") +
             "\n";
      problems = true;
    }
    for (int r = 0; r < kv::kParameterRows; ++r) {
      out += std::to_string(kv::message_number(language, r)) + ":";
      for (size_t i = 0; i < rows.rows[r].size(); ++i)
        out += (i ? " " : "") + std::to_string(rows.rows[r][i]);
      out += "\n";
    }
  }
  return problems ? 1 : 0;
}

}  // namespace check
}  // namespace kvcli
