// One language of a messages file as kestrvol check sees it: its messages,
// what the module made of them, and the findings they give. Each kind of
// finding is the job of a file of its own (declared below); check_language
// runs them in the order the findings are listed.
#ifndef KESTRVOL_CLI_CHECK_LANGUAGE_H
#define KESTRVOL_CLI_CHECK_LANGUAGE_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "contract/formats.h"
#include "catalogue/loader.h"
#include "cli/common/conversion.h"
#include "cli/common/session.h"
#include "host/messages.h"

namespace kvcli {
namespace check {

using kv::kFirstMessage;
constexpr int kPerLanguage = kv::kMessagesPerLanguage;
constexpr int kNameMessage = kv::kFirstNameMessage;
using kv::kWordMessage;

// "row 3 (WORDDATE)", "month abbreviations": what message i of a language
// (0 to 16) holds.
std::string message_label(int i);

// A field or text for a finding: quoted, in UTF-8 unless --raw.
std::string quoted(const TextConverter& converter, const uint8_t* bytes, size_t length);

// The messages of `language` in `all` numbered as language 0's, as the
// session loads a language. The numbers of those missing are added to
// *missing, separated by ", ", when missing is given.
kvhost::MessageTable as_language_zero(const kvhost::MessageTable& all, int language,
                                      std::string* missing);

// What the module made of a loaded language: its WorkArea, and the host's
// mapping table; what the layout library needs besides the date.
struct LoadedLanguage {
  const kv::WorkArea& area;
  const uint8_t* mapping;
};

// One language's messages, the session that loads it and the list its
// findings go to, each a line that names the file and the language.
class LanguageFindings {
 public:
  LanguageFindings(const std::string& file, int language, const kvhost::MessageTable& all,
                   Session& session, const TextConverter& converter, std::vector<std::string>* out)
      : file_(file),
        language_(language),
        base_(kv::message_number(language, 0)),
        all_(all),
        session_(session),
        converter_(converter),
        out_(out) {}

  int language() const { return language_; }
  // The number of the language's first message.
  int base() const { return base_; }
  const kvhost::MessageTable& all() const { return all_; }
  // Message i of the language (0 to 16); null when the file lacks it.
  const std::string* text(int i) const {
    const auto found = all_.find(base_ + i);
    return found == all_.end() ? nullptr : &found->second;
  }
  Session& session() const { return session_; }
  const TextConverter& converter() const { return converter_; }

  // "FILE: language L"
  std::string prefix() const { return file_ + ": language " + std::to_string(language_); }
  void add(const std::string& line) { out_->push_back(line); }
  void at_message(int i, const std::string& what) {
    out_->push_back(prefix() + ", message " + std::to_string(base_ + i) + ": " + what);
  }
  void at_format(int k, const std::string& where, const std::string& what);

 private:
  const std::string& file_;
  int language_;
  int base_;
  const kvhost::MessageTable& all_;
  Session& session_;
  const TextConverter& converter_;
  std::vector<std::string>* out_;
};

// The findings of one language, as the data stand: the jobs below in turn;
// those that need the module's view of the language run when every message
// is there.
void check_language(LanguageFindings& lang);

// The findings of each language of `languages`.
std::map<int, std::vector<std::string>> lint_languages(const std::string& file,
                                                       const kvhost::MessageTable& all,
                                                       const std::set<int>& languages,
                                                       Session& session,
                                                       const TextConverter& converter);

// The jobs, each in the file named.
// row_numbers.cpp: the numbers of a row message (0 to 11), read as the
// loader reads them.
void row_number_findings(LanguageFindings& lang, int row);
// names.cpp: the five name messages, read again (cli/check/reread.h); and
// month abbreviations that the mapping table writes another way.
void name_findings(LanguageFindings& lang);
void capital_findings(LanguageFindings& lang, const LoadedLanguage& loaded);
// settings.cpp: the routines the rows name, layout settings that do not
// ascend, and each format descriptor's widths and decimals.
void routine_findings(LanguageFindings& lang, const LoadedLanguage& loaded);
void setting_findings(LanguageFindings& lang, const LoadedLanguage& loaded);
void descriptor_findings(LanguageFindings& lang, int format);
// widths.cpp: what every width of a format gives (cut texts, blank
// fields, the date and time's time part and decimals, word dates over
// the local text).
void width_findings(LanguageFindings& lang, const LoadedLanguage& loaded, int format);
// glued.cpp: widths at which a format's text runs the month name into the
// day.
void glued_findings(LanguageFindings& lang, const LoadedLanguage& loaded, int format);
// double_byte_cut.cpp: for a double-byte code page, widths at which the
// field keeps one byte of a two-byte character.
void double_byte_cut_findings(LanguageFindings& lang, const LoadedLanguage& loaded, int format);
// control_bytes.cpp: a tab or other control byte inside a name message.
void control_byte_findings(LanguageFindings& lang);

}  // namespace check
}  // namespace kvcli

#endif
