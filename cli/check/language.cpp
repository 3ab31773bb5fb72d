// One language of the file: the helpers its findings share, and the order
// in which the jobs give them (cli/check/language.h).
#include "cli/check/language.h"

#include "host/format_names.h"

namespace kvcli {
namespace check {

// Turns a language's messages into an ordered list of finding lines. lint_languages makes one
// LanguageFindings per language over a shared session, and check_language passes it to each job,
// which appends its lines through it. Jobs that need only the message texts run first; the others
// run after the session has loaded the language, which takes all its messages. The order of the
// calls is therefore also the order of the printed findings.
std::string message_label(int i) {
  if (i < 9) return "row " + std::to_string(i) + " (" + kvhost::format_name(i) + ")";
  if (i < 12) return "row " + std::to_string(i) + " (unused)";
  // Index 0 stands for message 12, so i must not pass 16: message 13 gives kLabels[1], "month
  // abbreviations".
  static const char* const kLabels[5] = {"month names", "month abbreviations", "weekday names",
                                         "weekday abbreviations", "small words"};
  return kLabels[i - 12];
}

// A field or text for a finding: quoted, in UTF-8 unless --raw.
std::string quoted(const TextConverter& converter, const uint8_t* bytes, size_t length) {
  return "\"" + converter.convert(bytes, length) + "\"";
}

// The copy holds only messages that exist, so the result can be incomplete. A caller that passes
// null for missing gets no sign of that and must have checked beforehand, as check_language does.
kvhost::MessageTable as_language_zero(const kvhost::MessageTable& all, int language, std::string* missing) {
  kvhost::MessageTable own;
  for (int i = 0; i < kPerLanguage; ++i) {
    const auto found = all.find(kv::message_number(language, i));
    if (found != all.end()) own[kv::message_number(0, i)] = found->second;
    else if (missing) *missing += (missing->empty() ? "" : ", ") + std::to_string(kv::message_number(language, i));
  }
  return own;
}

void LanguageFindings::at_format(int k, const std::string& where, const std::string& what) {
  out_->push_back(prefix() + ", format " + kvhost::format_name(k) + where + ": " + what);
}

void check_language(LanguageFindings& lang) {
  if (lang.language() != kv::kOwnLanguage && lang.language() != kv::kFallbackLanguage) {
    lang.add(lang.prefix() + ", messages " + std::to_string(lang.base()) + " to " +
             std::to_string(lang.base() + kPerLanguage - 1) +
             ": never loaded: the module asks for language " +
             std::to_string(kv::kOwnLanguage) + " and, when the host has none, for " +
             "language " + std::to_string(kv::kFallbackLanguage) +
             "; number the messages from " +
             std::to_string(kv::message_number(kv::kOwnLanguage, 0)) + " or " +
             std::to_string(kv::message_number(kv::kFallbackLanguage, 0)));
  }
  bool complete = true;
  for (int i = 0; i < kPerLanguage; ++i) {
    if (!lang.text(i)) {
      complete = false;
      lang.at_message(i, "missing (" + message_label(i) + "): the module cannot load language " +
                             std::to_string(lang.language()));
    }
  }
  for (int i = 0; i < 12; ++i) {
    if (lang.text(i)) row_number_findings(lang, i);
  }
  // name_findings reads all five name texts without a null test, so one missing name message skips
  // it. A missing row message does not.
  bool names_complete = true;
  for (int i = kNameMessage; i < kPerLanguage; ++i) names_complete = names_complete && lang.text(i);
  if (names_complete) name_findings(lang);
  control_byte_findings(lang);
  if (!complete) return;

  // The load comes before the LoadedLanguage is made, because that struct refers to the area and
  // the mapping table instead of copying them. The next language loads into the same session.
  lang.session().load(as_language_zero(lang.all(), lang.language(), nullptr));
  const LoadedLanguage loaded{lang.session().area(), lang.session().host().context()->char_mapping};
  capital_findings(lang, loaded);
  routine_findings(lang, loaded);
  setting_findings(lang, loaded);
  // Separate loops keep findings of one kind together across the formats; a single loop would mix
  // the kinds.
  for (int k = 0; k < kv::kFormatCount; ++k) descriptor_findings(lang, k);
  for (int k = 0; k < kv::kFormatCount; ++k) width_findings(lang, loaded, k);
  for (int k = 0; k < kv::kFormatCount; ++k) glued_findings(lang, loaded, k);
  for (int k = 0; k < kv::kFormatCount; ++k) double_byte_cut_findings(lang, loaded, k);
}

std::map<int, std::vector<std::string>> lint_languages(const std::string& file,
                                                       const kvhost::MessageTable& all,
                                                       const std::set<int>& languages,
                                                       Session& session,
                                                       const TextConverter& converter) {
  std::map<int, std::vector<std::string>> findings;
  for (int language : languages) {
    // Indexing creates the list, so a language without findings still gets an empty entry. Map
    // elements do not move when others are added, so the pointer stays valid.
    LanguageFindings lang(file, language, all, session, converter, &findings[language]);
    check_language(lang);
  }
  return findings;
}

}  // namespace check
}  // namespace kvcli
