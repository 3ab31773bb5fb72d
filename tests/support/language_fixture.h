// Made-up language data for tests: the seventeen messages of one language,
// as a record that a test changes in the one place its case is about.
#ifndef KESTRVOL_TESTS_LANGUAGE_FIXTURE_H
#define KESTRVOL_TESTS_LANGUAGE_FIXTURE_H

#include <string>

#include "catalogue/loader.h"
#include "host/host.h"

namespace kvtest {

struct Language {
  std::string rows[12];
  std::string names[4];
  std::string words;

  // Message number of message i (0 to 16) of language L.
  static int32_t number(int language, int i) { return kv::message_number(language, i); }

  void add_to(kvhost::MessageTable& table, int language) const {
    for (int i = 0; i < kv::kParameterRows; ++i) table[number(language, i)] = rows[i];
    for (int i = 0; i < kv::kNameMessages; ++i)
      table[number(language, kv::kFirstNameMessage + i)] = names[i];
    table[number(language, kv::kWordMessage)] = words;
  }
};

// A complete language: row k serves format k with routine `first_routine`
// + k (mod 10), widths that differ per row, and 45 names that say what they
// are (m01 ... m12, a01 ... a12, d0 ... d6, w0 ... w6, seven small words).
inline Language sample_language(const std::string& tag, int first_routine = 0) {
  Language l;
  for (int k = 0; k < 12; ++k) {
    const int routine = (first_routine + k) % 10;
    l.rows[k] = std::to_string(routine) + " " + std::to_string(2 + k) + " 1 " +
                std::to_string(20 + k) + " 2 " + std::to_string(10 + k) + " 3 7";
  }
  l.rows[3] += " 0 3 6 12 18";
  l.rows[4] += " 0 3 9 14 18 24 30";
  std::string months, abbreviations, weekdays, weekday_abbreviations;
  for (int m = 1; m <= 12; ++m) {
    const std::string two = (m < 10 ? "0" : "") + std::to_string(m);
    months += (m > 1 ? " " : "") + tag + "m" + two;
    abbreviations += (m > 1 ? " " : "") + tag + "a" + two;
  }
  for (int k = 0; k < 7; ++k) {
    weekdays += (k ? " " : "") + tag + "d" + std::to_string(k);
    weekday_abbreviations += (k ? " " : "") + tag + "w" + std::to_string(k);
  }
  l.names[0] = months;
  l.names[1] = abbreviations;
  l.names[2] = weekdays;
  l.names[3] = weekday_abbreviations;
  l.words = "!" + tag + "x38!. !" + tag + "x40!x41!. !x43!.";
  return l;
}

}  // namespace kvtest

#endif
