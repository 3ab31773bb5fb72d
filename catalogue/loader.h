// The language loader and the numbering of the language data: language L
// owns the seventeen messages of host table 154 from 39 + 17 L on, in this
// order: parameter rows 0 to 11, the four name messages, the word message.
#ifndef KESTRVOL_CATALOGUE_LOADER_H
#define KESTRVOL_CATALOGUE_LOADER_H

#include "contract/formats.h"
#include "contract/work_area.h"

namespace kv {

constexpr int32_t kFirstMessage = KV_FIRST_MESSAGE;
constexpr int32_t kMessagesPerLanguage = KV_MESSAGES_PER_LANGUAGE;
// Within a language's messages.
constexpr int32_t kFirstNameMessage = 12;  // month names, month abbreviations,
constexpr int32_t kNameMessages = 4;       // weekday names, weekday abbreviations
constexpr int32_t kWordMessage = 16;       // the small words, each behind a "!"

// The message number of message i (0 to 16) of language L.
constexpr int32_t message_number(int32_t language, int32_t i) {
  return kFirstMessage + kMessagesPerLanguage * language + i;
}

// The language that owns message `number` (from kFirstMessage on).
constexpr int32_t message_language(int32_t number) {
  return (number - kFirstMessage) / kMessagesPerLanguage;
}

// The language the handler asks for, and the one it falls back to when
// that cannot be loaded.
constexpr int32_t kOwnLanguage = KV_OWN_LANGUAGE;
constexpr int32_t kFallbackLanguage = KV_FALLBACK_LANGUAGE;

// The language load_language reads when asked for language L on a host
// whose highest language number is `highest`.
constexpr int32_t language_read(int32_t language, int32_t highest) {
  return language > highest ? kFallbackLanguage : language;
}

// Row numbers the loader reads from each row message: eight, and after them
// the five word-date settings of row 3 and the seven weekday-date settings
// of row 4.
constexpr int32_t kWordSettingNumbers = 5;
constexpr int32_t kWeekSettingNumbers = 7;
constexpr int32_t row_numbers_read(int32_t row) {
  return kRowNumbers + (row == kHundfwdx   ? kWordSettingNumbers
                        : row == kHundfwkx ? kWeekSettingNumbers
                                           : 0);
}

// Points every name at one empty name: the table of a new WorkArea and of
// one whose names could not be read.
void clear_names(WorkArea* area);

// Loads language L into the area (0 on success, 1 when a message lookup
// fails). A language above the host's highest loads language 0.
int32_t load_language(int32_t language, WorkArea* area);

}  // namespace kv

#endif
