// check's findings on the name messages: the names read again (their
// count, lengths, empty entries, the 500-byte name text, the word message's
// first "!"), and month abbreviations the mapping table writes another way.
#include <cstdint>
#include <string>

#include "cli/authoring/suggest.h"
#include "cli/check/language.h"
#include "cli/check/reread.h"

namespace kvcli {
namespace check {

namespace {

// Judges the names of one language in two ways: from the message texts, and from the names the
// module has loaded. name_findings splits the five texts through reread_names and works before any
// load, while capital_findings needs the loaded area and the host's mapping table. Both attach
// their lines to the message a name came from, so the user knows which one to edit. These counts
// are in message order, from month names to small words.
constexpr int kExpectedNames[5] = {12, 12, 7, 7, 7};

// The first name entry after the weekday abbreviations: the small words.
constexpr int kFirstSmallWord = kv::kNameWeekdayAbbrev + 7;

// Gives the position of a name as people count it, from 1, except for small words, which keep
// their entry number. The month abbreviations have no + 1 because their base lies one entry before
// the first of them: month m is at kNameMonthAbbrev + m, which is also how capital_findings reads
// it. The tests run upwards, so each relies on the ones before it.
std::string entry_label(int k) {
  if (k < kv::kNameWeekday - 12) return "month name " + std::to_string(k - kv::kNameMonth + 1);
  if (k < kv::kNameWeekday) return "month abbreviation " + std::to_string(k - kv::kNameMonthAbbrev);
  if (k < kv::kNameWeekdayAbbrev) return "weekday name " + std::to_string(k - kv::kNameWeekday + 1);
  if (k < kFirstSmallWord) return "weekday abbreviation " + std::to_string(k - kv::kNameWeekdayAbbrev + 1);
  return "small word " + std::to_string(k);
}

}  // namespace

// All five name messages must be present, because the texts are dereferenced without a null test.
void name_findings(LanguageFindings& lang) {
  const std::string* texts[5];
  for (int m = 0; m < 5; ++m) texts[m] = lang.text(kNameMessage + m);
  const Reread r = reread_names(texts);
  const int total = static_cast<int>(r.names.size());

  if (r.unfit_message >= 0) {
    const int m = r.unfit_message;
    lang.at_message(kNameMessage + m,
                    "does not fit in the 500-byte name text: its " +
                        std::to_string(texts[m]->size()) + " bytes come after " +
                        std::to_string(r.unfit_after) + " in use; the module adds nothing from it" +
                        (m < 4 ? " or the name messages after it" : "") + ", so names " +
                        std::to_string(r.unfit_first_name) + " to 44 are empty");
  }
  // An empty word message is left to the count check below, where it shows as 0 names instead of
  // 7.
  if (!texts[4]->empty() && (*texts[4])[0] != '!') {
    const std::string& w = *texts[4];
    const size_t bang = w.find('!');
    // Without any "!", find gives npos and substr takes the whole text. For "ab!cd" the quoted
    // part is "ab".
    const std::string glued = w.substr(0, bang);
    lang.at_message(
        kWordMessage,
        "does not begin with \"!\": " +
            quoted(lang.converter(), reinterpret_cast<const uint8_t*>(glued.data()), glued.size()) +
            " is glued to the last weekday abbreviation");
  }
  for (int m = 0; m < 5; ++m) {
    if (r.per_message[m] == kExpectedNames[m]) continue;
    lang.at_message(kNameMessage + m,
                    "holds " + std::to_string(r.per_message[m]) + " names, " +
                        std::to_string(kExpectedNames[m]) + " expected (" + message_label(12 + m) +
                        (m == 4 ? ", one after each \"!\")" : ", separated by single blanks)") +
                        ": the names after it move to other entries");
  }
  // Entries are numbered from 0, so a total of 43 reports names 43 to 44 as empty, and a total of
  // 47 reports names 45 to 46 as never used. Totals of 44 and 46 have wording of their own because
  // just one name is concerned.
  if (total != kv::kNameCount) {
    const std::string what =
        total < kv::kNameCount
            ? total == 44 ? std::string("fewer than 45: name 44 is empty")
                          : "fewer than 45: names " + std::to_string(total) + " to 44 are empty"
            : total == 46 ? std::string("more than 45: name 45 is never used")
                          : "more than 45: names 45 to " + std::to_string(total - 1) +
                                " are never used";
    lang.at_message(kWordMessage, "the five name messages give " + std::to_string(total) +
                                      " names, " + what);
  }
  // The loop stops at the shorter of the two counts: entries past total do not exist in r.names,
  // and the finding above has already covered them.
  for (int k = 0; k < total && k < kv::kNameCount; ++k) {
    const NameInfo& n = r.names[static_cast<size_t>(k)];
    if (n.text.size() > 255) {
      lang.at_message(kNameMessage + n.message,
                      "name " + std::to_string(k) + " (" + entry_label(k) + ") is " +
                          std::to_string(n.text.size()) +
                          " bytes long, over 255: its length byte cannot hold it and the names "
                          "after it are misread");
    }
    // An empty small word gives no finding unless it is the date separator.
    if (!n.text.empty() || (k >= kFirstSmallWord && k != kv::kNameSeparator)) continue;
    std::string why = "the routines that write it write nothing in its place";
    if (k >= 12 && k < 24)
      why = "routines 1, 3, 4 and 6 and the date part of HUNDFDT write nothing in its place";
    if (k == kv::kNameSeparator) why = "routine 0 writes a blank as its date separator";
    lang.at_message(kNameMessage + n.message,
                    "name " + std::to_string(k) + " (" + entry_label(k) + ") is empty: " + why);
  }
}

// Routines 3 and 4 write the bytes of a month abbreviation after the
// first through the host's mapping table, routines 1 and 6 (and the date
// part of HUNDFDT) as they stand: a byte the table changes is written two
// ways.
void capital_findings(LanguageFindings& lang, const LoadedLanguage& loaded) {
  if (!uses_routine(loaded.area, kv::kRoutineWordDate) && !uses_routine(loaded.area, kv::kRoutineWeekdayWordDate)) return;
  int first = 0, count = 0;
  std::string stored, mapped;
  for (int m = 1; m <= 12; ++m) {
    const kv::Name name = kv::name_at(&loaded.area, kv::kNameMonthAbbrev + m);
    bool changed = false;
    std::string as_mapped(reinterpret_cast<const char*>(name.text), static_cast<size_t>(name.length));
    // Starts at 1 because the first byte is written as stored. With a table that maps capitals to
    // small letters, "JAN" becomes "Jan" and counts as changed, while "Jan" does not.
    for (int j = 1; j < name.length; ++j) {
      const uint8_t b = name.text[j];
      as_mapped[static_cast<size_t>(j)] = static_cast<char>(loaded.mapping[b]);
      changed = changed || loaded.mapping[b] != b;
    }
    if (!changed) continue;
    // Only the first changed abbreviation is quoted; with three changed, the line shows that one
    // and "(and 2 more)".
    if (count++ == 0) {
      first = m;
      stored = quoted(lang.converter(), name.text, static_cast<size_t>(name.length));
      mapped = quoted(lang.converter(), reinterpret_cast<const uint8_t*>(as_mapped.data()),
                      as_mapped.size());
    }
  }
  if (count == 0) return;
  lang.at_message(kNameMessage + 1,
                  "month abbreviation " + std::to_string(first) + " " + stored +
                      (count > 1 ? " (and " + std::to_string(count - 1) + " more)" : "") +
                      " holds capitals after its first letter: routines 3 and 4 write it " +
                      mapped +
                      " through the host's mapping table, routines 1 and 6 and the date part of "
                      "HUNDFDT as it stands; write the letters after the first as routines 3 and 4 "
                      "do");
}

}  // namespace check
}  // namespace kvcli
