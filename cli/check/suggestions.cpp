// kestrvol check --suggest (cli/check/suggestions.h).
#include "cli/check/suggestions.h"

#include <utility>
#include <vector>

#include "catalogue/loader.h"
#include "cli/authoring/suggest.h"
#include "cli/check/language.h"
#include "cli/check/report.h"
#include "cli/check/reread.h"
#include "cli/common/output.h"
#include "host/format_names.h"

namespace kvcli {
namespace check {

namespace {

constexpr int kExpectedNames[5] = {12, 12, 7, 7, 7};

// Why the names of a language cannot be measured: a name message that
// gives another number of names, or an empty name, moves names to other
// entries. Empty when they can.
std::string shifted_names(const kvhost::MessageTable& own) {
  const std::string* texts[5];
  for (int m = 0; m < 5; ++m)
    texts[m] = &own.at(kv::message_number(0, kNameMessage + m));
  const Reread r = reread_names(texts);
  for (int m = 0; m < 5; ++m) {
    if (r.per_message[m] != kExpectedNames[m])
      return message_label(kNameMessage + m) + " give " + std::to_string(r.per_message[m]) + " names, " +
             std::to_string(kExpectedNames[m]) + " expected";
  }
  for (size_t k = 0; k < r.names.size() && k < static_cast<size_t>(kv::kNameWeekdayAbbrev + 7); ++k) {
    if (r.names[k].text.empty())
      return message_label(kNameMessage + r.names[k].message) + " hold an empty name (two blanks together)";
  }
  return std::string();
}

// The row (0 to 11) a finding of the language is about, -1 when it is
// about no row: findings name the message of the row or the format the row
// describes (LanguageFindings::at_message and at_format).
int finding_row(const std::string& line, const std::string& prefix, int language) {
  if (line.compare(0, prefix.size(), prefix) != 0) return -1;
  const std::string rest = line.substr(prefix.size());
  for (int r = 0; r < kv::kParameterRows; ++r) {
    const std::string message = ", message " + std::to_string(kv::message_number(language, r)) + ":";
    if (rest.compare(0, message.size(), message) == 0) return r;
  }
  for (int k = 0; k < kv::kFormatCount; ++k) {
    const std::string format = std::string(", format ") + kvhost::format_name(k);
    if (rest.compare(0, format.size(), format) != 0) continue;
    const char after = rest.size() > format.size() ? rest[format.size()] : ':';
    if (after == ':' || after == ' ' || after == ',') return k;
  }
  return -1;
}

std::string row_text(const std::vector<int>& row) {
  std::string out;
  for (size_t i = 0; i < row.size(); ++i) out += (i ? " " : "") + std::to_string(row[i]);
  return out;
}

// The rows as the loader reads them back (the numbers the file's row
// messages give, as the module holds them).
std::vector<int> loaded_row(const kv::WorkArea& area, int r) {
  std::vector<int> row;
  for (int n = 0; n < kv::kRowNumbers; ++n) row.push_back(area.parameters[r][n]);
  if (r == kv::kHundfwdx) {
    const kv::WordDateSettings& s = area.word_settings;
    for (int v : {s.year_mode, s.abbrev_width, s.month_width, s.short_width, s.long_width}) row.push_back(v);
  }
  if (r == kv::kHundfwkx) {
    const kv::WeekDateSettings& s = area.week_settings;
    for (int v : {s.year_mode, s.abbrev_width, s.weekday_width, s.short_width, s.medium_width, s.wide_width,
                  s.long_width})
      row.push_back(v);
  }
  return row;
}

}  // namespace

int print_suggestions(const std::string& file, const kvhost::MessageTable& all,
                      const std::set<int>& languages, Session& session,
                      const TextConverter& converter) {
  std::string out;
  const int status = suggestions(file, all, languages, session, converter, &out);
  write_all(stdout, out);
  finish_output(stdout);
  return status;
}

int suggestions(const std::string& file, const kvhost::MessageTable& all,
                const std::set<int>& languages, Session& session, const TextConverter& converter,
                std::string* result) {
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
    const std::string shifted = shifted_names(own);
    if (!shifted.empty()) {
      out += "# none: the " + shifted + ", so names stand in other entries and widths computed "
             "from them would be wrong; mend the names first (kestrvol check " + file + " tells more)\n";
      problems = true;
      continue;
    }
    session.load(own);
    const SuggestedRows rows = suggest_rows(session.area(), session.host().context()->char_mapping);
    // A row the data's findings do not concern stays as the author set it;
    // the others are the computed ones.
    std::vector<bool> replace(kv::kParameterRows, false);
    const std::string prefix = file + ": language " + std::to_string(language);
    const auto lint = [&](const kvhost::MessageTable& table) {
      return lint_languages(file, table, {language}, session, converter)[language];
    };
    for (const std::string& line : lint(all)) {
      const int r = finding_row(line, prefix, language);
      if (r >= 0) replace[static_cast<size_t>(r)] = true;
    }
    session.load(own);
    std::vector<int> chosen[kv::kParameterRows];
    kvhost::MessageTable pasted = all;
    for (int r = 0; r < kv::kParameterRows; ++r) {
      chosen[r] = replace[static_cast<size_t>(r)] ? rows.rows[r] : loaded_row(session.area(), r);
      pasted[kv::message_number(language, r)] = row_text(chosen[r]);
    }
    for (const WidthProblem& p : rows.problems) {
      out += std::string("# ") + kvhost::format_name(p.format) + (p.width > 0 ? ", width " + std::to_string(p.width) : "") +
             ": " + p.what + (p.month > 0 ? " (month abbreviation " + std::to_string(p.month) + ")" : "") +
             "\n";
      problems = true;
    }
    // What the rows below, pasted, still leave.
    for (const std::string& line : lint(pasted)) {
      out += "# not mended by these rows: " + line + "\n";
      problems = true;
    }
    for (int r = 0; r < kv::kParameterRows; ++r)
      out += std::to_string(kv::message_number(language, r)) + ":" + row_text(chosen[r]) + "\n";
  }
  return problems ? 1 : 0;
}

}  // namespace check
}  // namespace kvcli
