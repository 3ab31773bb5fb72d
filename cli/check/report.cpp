// kestrvol check's report (cli/check/report.h): the root causes, the
// findings of each language that no cause claims, and the summary.
#include "cli/check/report.h"

#include <map>
#include <utility>

#include "cli/check/language.h"

namespace kvcli {
namespace check {

// Collects root causes, lints every requested language, and prints the causes ahead of the
// findings they do not explain. Causes must be complete before fold_into_causes runs, since that
// call marks the findings each one claims. The summary counts printed lines, so a cause with its
// followers counts once, and the status is 1 as soon as one line exists.
int report(const std::string& file, const kvhost::MessageTable& all, const std::set<int>& languages,
           std::vector<RootCause> causes, bool byte_order_mark, const CodePage& code_page,
           Session& session, const TextConverter& converter, std::string* result) {
  utf8_cause(file, all, code_page, byte_order_mark, &causes);
  missing_fallback_cause(file, all, &causes);
  for (int language : languages) {
    blank_edge_causes(file, language, all, &causes);
    wrapped_number_causes(file, language, all, &causes);
  }
  // Wrapped as a callback so that fold_into_causes can lint a message table other than the one
  // read from the file.
  const Lint lint = [&](const kvhost::MessageTable& table, const std::set<int>& which) {
    return lint_languages(file, table, which, session, converter);
  };
  std::map<int, std::vector<std::string>> findings = lint(all, languages);
  // The flags match the findings by position, so the lists must not be reordered or filtered
  // before the loop below has used them.
  const std::map<int, std::vector<bool>> claimed =
      fold_into_causes(all, languages, findings, lint, &causes);
  std::vector<std::string> lines;
  auto add_cause = [&](const RootCause& cause) {
    lines.push_back(cause.text + (cause.follows == 0 ? ""
                                  : cause.follows == 1
                                      ? ", and 1 finding that follows from it"
                                      : ", and " + std::to_string(cause.follows) +
                                            " findings that follow from it"));
  };
  // A negative language marks a cause of the whole file, printed before any language.
  for (const RootCause& cause : causes) {
    if (cause.language < 0) add_cause(cause);
  }
  std::string names;
  for (int language : languages) {
    for (const RootCause& cause : causes) {
      if (cause.language == language) add_cause(cause);
    }
    const std::vector<std::string>& own = findings[language];
    for (size_t i = 0; i < own.size(); ++i) {
      if (!claimed.at(language)[i]) lines.push_back(own[i]);
    }
    names += (names.empty() ? "" : ", ") + std::to_string(language);
  }
  std::string& out = *result;
  out.clear();
  for (const std::string& line : lines) out += line + "\n";
  out += file + ": " + (languages.size() == 1 ? "language " : "languages ") + names + ": " +
         (lines.empty() ? "clean"
                        : std::to_string(lines.size()) + (lines.size() == 1 ? " finding" : " findings")) +
         "\n";
  return lines.empty() ? 0 : 1;
}

}  // namespace check
}  // namespace kvcli
