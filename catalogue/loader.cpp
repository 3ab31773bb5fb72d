// The language loader: reads the seventeen messages of a language from host
// table 154 into the parameter table, the two settings records and the name
// table of a WorkArea.
#include "catalogue/loader.h"

#include "contract/services.h"
#include "contract/walks.h"
#include "text/field.h"

namespace kv {

namespace {

// Reads blank-separated unsigned numbers in 16-bit arithmetic that wraps. A
// byte that is neither a blank nor a digit stops the reading for the rest of
// the text: every later number is 0.
struct NumberReader {
  const uint8_t* text;
  int32_t left;
  bool stopped;

  int16_t next(const uint8_t* char_class) {
    if (stopped) return 0;
    while (left > 0 && *text == kBlank) {
      ++text;
      --left;
    }
    uint16_t value = 0;
    while (left > 0 && (char_class[*text] & kDigitClass)) {
      value = static_cast<uint16_t>(value * 10 + (*text - '0'));
      ++text;
      --left;
    }
    if (left > 0 && *text != kBlank) stopped = true;
    return static_cast<int16_t>(value);
  }

  void read(int16_t* numbers, int count, const uint8_t* char_class) {
    for (int i = 0; i < count; ++i) numbers[i] = 0;
    for (int i = 0; i < count; ++i) numbers[i] = next(char_class);
  }
};

int32_t message(int32_t number, const uint8_t** text, int32_t* length) {
  *text = nullptr;
  *length = 0;
  const int32_t answer = host_message_text(number, text, length);
  if (*length < 0 || !*text) *length = 0;
  return answer;
}

// Rows 0 to 11, and the settings that follow rows 3 and 4.
int32_t load_rows(int32_t base, WorkArea* area) {
  const uint8_t* char_class = g_host->char_class;
  const bool doubled = double_byte_text();
  for (int32_t row = 0; row < kParameterRows; ++row) {
    const uint8_t* text;
    int32_t length;
    if (message(base + row, &text, &length) != 0) return 1;
    NumberReader reader{text, length, false};
    int16_t* numbers = area->parameters[row];
    reader.read(numbers, kRowNumbers, char_class);
    if (row != 0 && doubled) {
      numbers[3] = static_cast<int16_t>(numbers[3] * 2);
      numbers[5] = static_cast<int16_t>(numbers[5] * 2);
    }
    int16_t extra[kWeekSettingNumbers];
    if (row == kHundfwdx) {
      reader.read(extra, kWordSettingNumbers, char_class);
      area->word_settings = WordDateSettings{extra[0], extra[1], extra[2], extra[3], extra[4]};
    }
    if (row == kHundfwkx) {
      reader.read(extra, kWeekSettingNumbers, char_class);
      area->week_settings =
          WeekDateSettings{extra[0], extra[1], extra[2], extra[3], extra[4], extra[5], extra[6]};
    }
  }
  return 0;
}

// The name text: the four name messages, each behind a zero byte, then the
// word message straight after them; blanks of the name messages and "!" of
// the word message become zero bytes, and the walk turns every zero byte
// into the length byte of the name after it.
//
// Nothing is ever written or read outside the 500 bytes. Once a message does
// not fit, no later message adds text either, so the names it would have
// given and every later name are empty rather than shifted onto the wrong
// entries. The fit tests compare the length with the room left, never a sum
// with the size: a length near 2^31 does not fit, as any too-long message. The text always ends in a zero byte, and names the walk does not
// reach (fewer than 45 in the messages) are empty names on that byte.
int32_t copy_names(int32_t base, WorkArea* area) {
  uint8_t* names = area->name_text;
  area->name_index[0] = names;
  int32_t used = 0;  // bytes of the name messages and their zero bytes
  bool full = false;
  for (int32_t m = 0; m < kNameMessages; ++m) {
    names[used] = 0;
    const uint8_t* text;
    int32_t length;
    if (message(base + kFirstNameMessage + m, &text, &length) < 0) return 1;
    if (!full && length <= kNameTextSize - 2 - used) {
      copy_padded(text, length, names + used + 1, length);
      used += 1 + length;
    } else {
      full = true;
    }
  }
  const uint8_t* text;
  int32_t length;
  if (message(base + kWordMessage, &text, &length) != 0) return 1;
  int32_t end = used;
  if (!full && length <= kNameTextSize - 1 - used) {
    copy_padded(text, length, names + used, length);
    replace_byte(names + used, length, 0, '!');
    end = used + length;
  }
  names[end] = 0;
  replace_byte(names, used, 0, kBlank);

  int32_t q = 0;
  for (int k = 0; k < kNameCount; ++k) {
    if (q >= end) {
      area->name_index[k] = names + end;
      continue;
    }
    int32_t n = 0;
    while (q + 1 + n < end && names[q + 1 + n] != 0) ++n;
    names[q] = static_cast<uint8_t>(n);
    area->name_index[k] = names + q;
    q += 1 + (n & 0xff);
  }
  return 0;
}

// A lookup that fails midway leaves the name text half rewritten, so the old
// index would no longer describe it: the table is emptied instead.
int32_t load_names(int32_t base, WorkArea* area) {
  if (copy_names(base, area) == 0) return 0;
  clear_names(area);
  return 1;
}

}  // namespace

void clear_names(WorkArea* area) {
  area->name_text[0] = 0;
  for (int k = 0; k < kNameCount; ++k) area->name_index[k] = area->name_text;
}

int32_t load_language(int32_t language, WorkArea* area) {
  const HostLocale* locale = host_locale();
  // A host without a locale record knows only language 0.
  const int32_t highest = locale ? locale->highest_language : 0;
  language = language_read(language, highest);
  if (area->loaded_language == language) return 0;
  const int32_t base = message_number(language, 0);
  if (load_rows(base, area) != 0) return 1;
  if (load_names(base, area) != 0) return 1;
  area->loaded_language = static_cast<int16_t>(language);
  return 0;
}

}  // namespace kv
