// Root causes and their repairs (cli/check/root_causes.h).
#include "cli/check/root_causes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "catalogue/loader.h"
#include "cli/common/args.h"
#include "cli/common/codepage.h"
#include "cli/common/data_code_page.h"
#include "cli/common/session.h"

namespace kvcli {
namespace check {

namespace {

using kv::kFirstMessage;
constexpr int kNameMessage = kv::kFirstNameMessage;

// The three bytes that start a file with a UTF-8 byte-order mark. read_checked_file compares them
// with the file's start, and the 3 in its substr calls is their length.
const char kByteOrderMark[] = "\xef\xbb\xbf";
// Causes whose repair is checked; the findings of later ones are not folded.
constexpr int kMostRepairs = 16;

// Gives the bytes as two-digit hex with a blank between them: the bytes c3 a4 become "c3 a4", and
// an empty string stays empty. The loop variable is unsigned so that bytes from 0x80 up do not
// sign-extend into eight digits; b then needs at most a blank, two digits and the closing null.
std::string hex_bytes(const std::string& bytes) {
  std::string out;
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%s%02x", out.empty() ? "" : " ", c);
    out += b;
  }
  return out;
}

// The length of a UTF-8 multi-byte sequence at text[i], 0 when none is
// there (ASCII, or bytes that are not UTF-8).
size_t utf8_sequence(const std::string& text, size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  // The lead byte alone sets the length. 0xc0, 0xc1 and 0xf5 upward get 0 because no valid
  // sequence begins with them, and so do continuation bytes. The bytes after the lead are judged
  // by decode_utf8 below, which throws on a bad one.
  const size_t n = c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3 : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
  if (n == 0 || i + n > text.size()) return 0;
  try {
    decode_utf8(text.substr(i, n), "");
  } catch (const CodePageError&) {
    return 0;
  }
  return n;
}

// A file name as one word of a shell command line: as it is when it holds
// only characters no shell takes for anything else, else in single quotes.
std::string shell_word(const std::string& word) {
  // An empty word is not plain: unquoted it would vanish from the command line, while quoted it
  // stays as ''.
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string("._-/+,:=@%").find(c) != std::string::npos;
  });
  if (plain) return word;
  std::string out = "'";
  // A single quote cannot stand inside single quotes, so each one closes the quoting, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

// Without utf8_text the answer is the tail command whatever byte_order_mark says, so a caller
// passes false only for a file that has the mark. tail -c +4 starts at the fourth byte and so
// drops the three of the mark. With utf8_text the mark goes first and iconv reads the rest through
// the pipe; without a mark iconv reads the file itself.
std::string conversion_command(const std::string& file, const CodePage& code_page, bool byte_order_mark,
                               bool utf8_text) {
  const std::string source = shell_word(file);
  if (!utf8_text) return "tail -c +4 " + source + " > NEW";
  const char* target = code_page.iconv_name();
  if (target == nullptr) return "";
  return (byte_order_mark ? "tail -c +4 " + source + " | iconv -f UTF-8 -t " + std::string(target)
                          : "iconv -f UTF-8 -t " + std::string(target) + " " + source) +
         " > NEW";
}

// Adds at most one cause for the whole file. One message that is not valid UTF-8 ends the search
// with no cause, and so does a table with ASCII only. Messages below kFirstMessage are neither
// tested nor converted.
void utf8_cause(const std::string& file, const kvhost::MessageTable& all, const CodePage& code_page,
                bool byte_order_mark, std::vector<RootCause>* out) {
  int first = -1, holding = 0;
  std::string sample;
  for (const auto& message : all) {
    if (message.first < kFirstMessage) continue;
    const std::string& t = message.second;
    try {
      decode_utf8(t, "");
    } catch (const CodePageError&) {
      return;  // not UTF-8: a single-byte code page
    }
    bool holds = false;
    for (size_t i = 0; i < t.size(); ++i) {
      const size_t n = utf8_sequence(t, i);
      if (n == 0) continue;
      // Only the first sequence of the first message that has one becomes the sample; later
      // messages just raise the count.
      if (!holds && first < 0) {
        first = message.first;
        sample = t.substr(i, n);
      }
      holds = true;
      // Steps over the rest of the sequence; the loop's own ++i takes the last step. For three
      // bytes at 5, i becomes 7 here and 8 at the next turn.
      i += n - 1;
    }
    holding += holds ? 1 : 0;
  }
  if (first < 0) return;
  const std::string command = conversion_command(file, code_page, byte_order_mark, true);
  RootCause cause;
  cause.language = -1;
  cause.text = file + ": the messages are UTF-8 text (message " + std::to_string(first) +
               " holds \"" + sample + "\" as the bytes " + hex_bytes(sample) + ", " +
               std::to_string(holding) + (holding == 1 ? " message holds" : " messages hold") +
               " such sequences): the module takes each byte for a character and routines 3 and "
               "4 map the bytes after the first; convert the file to its code page " +
               code_page.name() + ": " + (command.empty() ? "" : command + " (or ") +
               "have the tool convert it as it reads: --input-encoding UTF-8" +
               (command.empty() ? "" : ")");
  // Every character must be in the code page for the repair to stand.
  kvhost::MessageTable converted;
  // The whole table is converted now, not when the repair is called, so that a character the code
  // page lacks shows up while the text can still say so. In that case the exception comes before
  // cause.repair is set: the cause is still reported, but fold_into_causes passes over it.
  try {
    for (const auto& message : all) {
      converted[message.first] =
          message.first < kFirstMessage
              ? message.second
              : utf8_to_code_page(message.second, code_page,
                                  file + ": message " + std::to_string(message.first));
    }
    // The lambda keeps its own copy of the converted table and ignores its argument, since the
    // result was computed from the same data.
    cause.repair = [converted](const kvhost::MessageTable&) { return converted; };
  } catch (const CodePageError& e) {
    cause.text += " (but " + std::string(e.what()) +
                  ": declare a code page that holds them in the first line, \"" +
                  kEncodingDeclaration + "NAME\")";
  }
  out->push_back(cause);
}

// A name message that begins or ends with a blank: the blank separates an

void blank_edge_causes(const std::string& file, int language, const kvhost::MessageTable& all,
                       std::vector<RootCause>* out) {
  // Each name message is judged alone and gives at most one cause, even with blanks at both ends.
  // For " Jan Feb", first is 1 and last is 7, the blank before the last name is at 4, so the names
  // quoted are Jan and Feb, and the repair keeps the 7 bytes from 1.
  for (int m = 0; m < kv::kNameMessages; ++m) {
    const int number = kv::message_number(language, kNameMessage + m);
    const auto found = all.find(number);
    if (found == all.end() || found->second.empty()) continue;
    const std::string& t = found->second;
    const bool begins = t.front() == ' ', ends = t.back() == ' ';
    if (!begins && !ends) continue;
    const size_t first = t.find_first_not_of(' ');
    if (first == std::string::npos) continue;  // blanks only: the name counts say it
    const size_t last = t.find_last_not_of(' ');
    // With a single name there is no later blank: find gives npos, the length becomes huge, and
    // substr cuts it at the end of the text.
    const std::string first_name = t.substr(first, t.find(' ', first) - first);
    const size_t last_start = t.rfind(' ', last);
    const std::string last_name =
        t.substr(last_start == std::string::npos ? 0 : last_start + 1,
                 last - (last_start == std::string::npos ? 0 : last_start + 1) + 1);
    std::string where = begins && ends ? "begins and ends with a blank"
                        : begins       ? "begins with a blank (before \"" + first_name + "\")"
                                       : "ends with a blank (after \"" + last_name + "\")";
    RootCause cause;
    cause.language = language;
    cause.text = file + ": language " + std::to_string(language) + ", message " +
                 std::to_string(number) + ": the line " + where +
                 ", which makes an empty name that moves every later name one entry on";
    // The positions were measured in the text of this table, so the repair fits only a table that
    // holds the same message. fold_into_causes keeps to that by giving each repair the original
    // data, never the result of another repair.
    cause.repair = [number, first, last](const kvhost::MessageTable& table) {
      kvhost::MessageTable repaired = table;
      repaired[number] = table.at(number).substr(first, last - first + 1);
      return repaired;
    };
    out->push_back(cause);
  }
}

// Row numbers over 32767: the loader reads them in 16 bits, wrapping. The

void wrapped_number_causes(const std::string& file, int language, const kvhost::MessageTable& all,
                           std::vector<RootCause>* out) {
  for (int row = 0; row < kv::kParameterRows; ++row) {
    const int number = kv::message_number(language, row);
    const auto found = all.find(number);
    if (found == all.end()) continue;
    const std::string& t = found->second;
    size_t pos = 0;
    // Follows the loader's reading number by number, so that n and the byte positions are those of
    // the numbers it would read. Each number that is too large gives its own cause, and its repair
    // leaves the others as they are.
    for (int n = 0; n < kv::row_numbers_read(row); ++n) {
      while (pos < t.size() && t[pos] == ' ') ++pos;
      const size_t start = pos;
      uint16_t value = 0;  // the loader's arithmetic
      bool over = false;
      int64_t exact = 0;
      while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') {
        // The cast keeps the low 16 bits after each digit. For 70000 the last step gives 70000 -
        // 65536 = 4464, which the finding shows; 40000 stays 40000 here and shows as -25536 once
        // taken as signed.
        value = static_cast<uint16_t>(value * 10 + (t[pos] - '0'));
        exact = exact * 10 + (t[pos] - '0');
        over = over || exact > 32767;
        // Holding the value at 32768 keeps it over the limit and stops a long run of digits from
        // overflowing the 64-bit count.
        if (exact > 32767) exact = 32768;
        ++pos;
      }
      if (start == pos) break;  // a stray byte or the end: the row findings say it
      if (over) {
        RootCause cause;
        cause.language = language;
        cause.text = file + ": language " + std::to_string(language) + ", message " +
                     std::to_string(number) + ": number " + std::to_string(n) + " is " +
                     t.substr(start, pos - start) + ", over 32767: the module reads it as " +
                     std::to_string(static_cast<int16_t>(value)) + " (in 16 bits, wrapping)";
        // start and pos are captured by value, because the loop moves pos on after this. Only the
        // digits between them are replaced, so blanks and the other numbers keep their places.
        cause.repair = [number, start, pos](const kvhost::MessageTable& table) {
          kvhost::MessageTable repaired = table;
          repaired[number] = table.at(number).substr(0, start) + "32767" + table.at(number).substr(pos);
          return repaired;
        };
        out->push_back(cause);
      }
      // A number that runs straight into another byte, as in "12x", still counts, but nothing
      // after it is read.
      if (pos < t.size() && t[pos] != ' ') break;
    }
  }
}

// Tries the bytes as they are first, and without their first three only when that fails and they
// are the mark. The code page is settled before either parse, so *code_page is set whenever a
// table is returned. Failures to read or parse throw FileError, a code page that cannot be settled
// throws UsageError.
kvhost::MessageTable read_checked_file(const std::string& file, const HostOptions& options,
                                       std::vector<RootCause>* causes, bool* byte_order_mark,
                                       const CodePage** code_page) {
  kvhost::MessageTable table;
  std::string error;
  *byte_order_mark = false;
  std::string bytes;
  if (!kvhost::read_messages_file(file, &bytes, &error)) throw FileError(error);
  try {
    *code_page = &settle_code_page(bytes, file, options.encoding);
  } catch (const CodePageError& e) {
    throw UsageError(e.what());
  }
  if (kvhost::parse_messages(bytes, file, &table, &error)) return table;
  if (bytes.compare(0, 3, kByteOrderMark) != 0) throw FileError(error);
  std::string rest_error;
  // When the rest fails too, the error of the first parse is thrown, as that is what the host says
  // of the file as it stands.
  if (!kvhost::parse_messages(bytes.substr(3), file, &table, &rest_error)) throw FileError(error);
  *byte_order_mark = true;
  // After the mark, text in UTF-8 is converted; text already in the code
  // page (no UTF-8, or ASCII only) only loses the mark.
  bool utf8_text = false;
  try {
    const std::u32string rest = decode_utf8(bytes.substr(3), file);
    utf8_text = std::any_of(rest.begin(), rest.end(), [](char32_t c) { return c >= 0x80; });
  } catch (const CodePageError&) {
  }
  const std::string command = conversion_command(file, **code_page, true, utf8_text);
  // This cause gets no repair: the table returned was already read without the mark, so there are
  // no findings for a repair to remove.
  RootCause cause;
  cause.language = -1;
  cause.text = file + ": begins with a UTF-8 byte-order mark (ef bb bf), which the host's reader "
               "takes for text of the first line and refuses the file (" + error + "); " +
               (utf8_text ? "convert it to its code page " + std::string((*code_page)->name()) +
                                " without the mark: " + (command.empty() ? "" : command + " (or ") +
                                "have the tool convert it as it reads: --input-encoding UTF-8" +
                                (command.empty() ? "" : ")")
                          : "drop the mark: " + command);
  causes->push_back(cause);
  return table;
}

// Runs the lint again on the data as each cause's repair leaves it and compares the findings by
// their exact text. A finding that is gone, or worded differently, counts as following from the
// cause. With three findings before and one of them left, follows grows by two.
std::map<int, std::vector<bool>> fold_into_causes(const kvhost::MessageTable& all,
                                                  const std::set<int>& languages,
                                                  std::map<int, std::vector<std::string>>& findings,
                                                  const Lint& lint,
                                                  std::vector<RootCause>* causes) {
  std::map<int, std::vector<bool>> claimed;
  for (const auto& language : findings) claimed[language.first].assign(language.second.size(), false);
  int repairs = 0;
  for (RootCause& cause : *causes) {
    // Each repair checks the data again: a bounded number of them.
    if (!cause.repair || ++repairs > kMostRepairs) continue;
    std::set<int> which = languages;
    if (cause.language >= 0) which = {cause.language};
    // A cause of one language is checked on that language alone, which saves linting the others.
    // The lint must answer for every language it is asked about, even with an empty list, since
    // at() throws on a missing one.
    const std::map<int, std::vector<std::string>> after = lint(cause.repair(all), which);
    for (int language : which) {
      const std::vector<std::string>& before = findings[language];
      const std::vector<std::string>& left = after.at(language);
      for (size_t i = 0; i < before.size(); ++i) {
        // A finding already claimed stays with the earlier cause, so no finding is counted twice.
        if (claimed[language][i]) continue;
        if (std::find(left.begin(), left.end(), before[i]) != left.end()) continue;
        claimed[language][i] = true;
        ++cause.follows;
      }
    }
  }
  return claimed;
}

}  // namespace check
}  // namespace kvcli
