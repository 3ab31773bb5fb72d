// check's finding on double-byte text: for data whose code page is
// double-byte, at every width a format's descriptor allows, whether the
// field the module writes for a sample date (cli/authoring/suggest.h) keeps
// one byte of a two-byte character of the text the routine composes: the
// field ends in a lead byte without its trail byte, or begins with a trail
// byte without its lead byte. HUNDFDT: the date part in its date area.
// Texts and fields are the module's layout code's (kvtoolsteps); characters
// are the code page's longest matches (cli/common/codepage.h).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/authoring/suggest.h"
#include "cli/check/language.h"
#include "cli/common/codepage.h"
#include "cli/common/values.h"
#include "layouts/tool_steps.h"

namespace kvcli {
namespace check {

namespace {

// A two-byte character a field shows one byte of.
struct CharacterCut {
  bool found = false;
  bool at_end = true;  // the field ends in its first byte; else begins with its last
  std::string character;  // its bytes
};

// Whether the field (w bytes) the routine writes from text (length bytes)
// shows part of a character: the field's bytes between its blanks are found
// in the text, and either end of them that falls inside a character (the
// code page's longest match from the text's start; a byte in no sequence is
// one character) is a cut.
CharacterCut cut_character(const CodePage& code_page, const uint8_t* text, int32_t length,
                           const uint8_t* field, int32_t w) {
  CharacterCut cut;
  int32_t first = 0, last = w;
  while (first < last && field[first] == ' ') ++first;
  while (last > first && field[last - 1] == ' ') --last;
  if (first == last || length <= 0) return cut;
  const uint8_t* found = std::search(text, text + length, field + first, field + last);
  if (found == text + length) return cut;
  const size_t from = static_cast<size_t>(found - text);
  const size_t to = from + static_cast<size_t>(last - first);
  const size_t n = static_cast<size_t>(length);
  std::u32string ignored;
  for (size_t i = 0; i < n;) {
    size_t taken = 1;
    ignored.clear();
    if (!code_page.decode(text + i, n - i, &ignored, &taken) || taken == 0) taken = 1;
    const size_t end = i + taken;
    const bool cuts_start = i < from && from < end;
    const bool cuts_end = i < to && to < end;
    if (cuts_start || cuts_end) {
      cut.found = true;
      cut.at_end = cuts_end;
      cut.character.assign(reinterpret_cast<const char*>(text + i), taken);
      return cut;
    }
    if (i >= to) break;
    i = end;
  }
  return cut;
}

// The cut of a sample at width w, on the module's composition: the field
// itself, or for the date and time the date part in its date area. Only a
// text the width cuts (layout_fit) can cut a character. field: room for
// kFieldTextSize bytes; a field wider than that shows what one of that size
// shows, as every text a routine keeps fits it.
CharacterCut sample_cut(const CodePage& code_page, const LoadedLanguage& loaded, int r, int w,
                        int decimals, const Sample& s, uint8_t* field) {
  const Fit fit = layout_fit(loaded.area, loaded.mapping, r, w, decimals, s);
  int routine = r;
  int width = w;
  if (r == kv::kRoutineDateTime) {
    if (!fit.plan.date_cut) return CharacterCut{};
    routine = fit.plan.date_routine;
    width = fit.plan.date_width;
  } else if (!fit.cut) {
    return CharacterCut{};
  }
  const kv::DateParts date = sample_date(s);
  uint8_t text[kv::kUnboundedTextSize];
  const int32_t length = kv::compose_unbounded(routine, loaded.area, loaded.mapping, date, width, text);
  // The routine keeps its bounded composition; the field is written from it.
  uint8_t kept[kv::kFieldTextSize];
  const int32_t kept_length = kv::compose_layout(routine, loaded.area, loaded.mapping, date, width, kept);
  const int32_t field_width = std::min<int32_t>(width, kv::kFieldTextSize);
  kv::finish_layout(kept, kept_length, field_width, field);
  return cut_character(code_page, text, length, field, field_width);
}

// One finding for consecutive widths that cut a character, with the first
// width's date and the field the module writes for it.
void report(LanguageFindings& lang, int k, int r, int from, int to, const Sample& s,
            const CharacterCut& cut) {
  const kv::FormatDescriptor& d = lang.session().descriptor(k);
  const int decimals = std::max<int>(0, d.default_decimals);
  const int64_t day = sample_day(s);
  const double value = r == kv::kRoutineDateTime ? static_cast<double>(day) * 86400.0 + 30605.0
                                                 : static_cast<double>(day);
  std::vector<uint8_t> field(static_cast<size_t>(from));
  lang.session().format(k, from, decimals, value, field.data());
  const std::string where = from == to ? ", width " + std::to_string(from)
                                       : ", widths " + std::to_string(from) + " to " + std::to_string(to);
  const auto* character = reinterpret_cast<const uint8_t*>(cut.character.data());
  const std::string shown = quoted(lang.converter(), character, cut.character.size());
  const std::string part = r == kv::kRoutineDateTime ? "the date part" : "the field";
  const std::string what =
      cut.at_end ? part + " ends in the lead byte of " + shown + " without its trail byte"
                 : part + " begins with the trail byte of " + shown + " without its lead byte";
  lang.at_format(k, where,
                 "a two-byte character cut: " + what + " (" + iso_date(day) + ": the field shows " +
                     quoted(lang.converter(), field.data(), field.size()) +
                     "), which a double-byte host reads as another character");
}

}  // namespace

void double_byte_cut_findings(LanguageFindings& lang, const LoadedLanguage& loaded, int k) {
  const CodePage& code_page = lang.converter().code_page();
  if (!code_page.double_byte()) return;
  const int r = loaded.area.parameters[k][0];
  if (r < 0 || r >= kv::kRoutineCount) return;
  const kv::FormatDescriptor& d = lang.session().descriptor(k);
  const int decimals = std::max<int>(0, d.default_decimals);
  const int low = std::max<int>(1, d.min_width);
  int from = -1;
  Sample first_sample{1, 0};
  CharacterCut first_cut;
  uint8_t field[kv::kFieldTextSize];
  for (int w = low; w <= d.max_width; ++w) {
    bool cuts = false;
    for (int i = 0; i < kSampleCount && !cuts; ++i) {
      const Sample s = sample_at(i);
      const CharacterCut cut = sample_cut(code_page, loaded, r, w, decimals, s, field);
      if (!cut.found) continue;
      cuts = true;
      if (from < 0) {
        from = w;
        first_sample = s;
        first_cut = cut;
      }
    }
    if (!cuts && from >= 0) {
      report(lang, k, r, from, w - 1, first_sample, first_cut);
      from = -1;
    }
  }
  if (from >= 0) report(lang, k, r, from, d.max_width, first_sample, first_cut);
}

}  // namespace check
}  // namespace kvcli
