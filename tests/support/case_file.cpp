// Reading and running case files; the format is described in case_file.h.
#include "tests/support/case_file.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/calendar.h"
#include "host/double_bits.h"
#include "host/format_names.h"
#include "host/guarded_call.h"
#include "host/module_on_host.h"

namespace kvtest {
namespace {

// Inclusive upper limit for WIDTH. Because case_line checks it before the cast to int32_t, the
// cast cannot lose digits.
constexpr int32_t kMaxWidth = 4096;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string trim(const std::string& s) {
  size_t begin = 0;
  size_t end = s.size();
  while (begin < end && is_blank(s[begin])) ++begin;
  while (end > begin && is_blank(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

// Skips a run of blanks, then takes the run of other characters up to the next blank. The test on
// start drops the empty token that trailing blanks would otherwise leave, so "a  b " gives "a" and
// "b", and a text of blanks gives an empty list.
std::vector<std::string> split_blanks(const std::string& s) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && is_blank(s[i])) ++i;
    size_t start = i;
    while (i < s.size() && !is_blank(s[i])) ++i;
    if (i > start) tokens.push_back(s.substr(start, i - start));
  }
  return tokens;
}

// Returns -1 for a character that is no hex digit; the callers test for a negative result, so it
// must stay outside 0 to 15.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly `digits` hex digits, nothing else.
bool parse_hex(const std::string& s, size_t digits, uint64_t* out) {
  // The length is checked before any shift, so with the lengths used here, 8 and 16, the value
  // fits in 64 bits. On failure *out keeps its old value.
  if (s.size() != digits) return false;
  uint64_t v = 0;
  for (char c : s) {
    int d = hex_digit(c);
    if (d < 0) return false;
    v = (v << 4) | static_cast<uint64_t>(d);
  }
  *out = v;
  return true;
}

// A signed decimal integer within [low, high], all of the token.
bool parse_int(const std::string& s, int64_t low, int64_t high, int64_t* out) {
  const char* begin = s.data();
  const char* end = begin + s.size();
  // from_chars takes a leading "-" but no "+", so the plus sign is stepped over by hand.
  if (begin != end && *begin == '+') ++begin;
  int64_t v = 0;
  auto r = std::from_chars(begin, end, v);
  // The r.ptr test refuses trailing text such as "12x", and r.ec covers both a token without
  // digits and a number too large for int64_t. The limits are compared last, on a value known to
  // be complete.
  if (begin == end || r.ec != std::errc() || r.ptr != end || v < low || v > high) return false;
  *out = v;
  return true;
}

// A decimal floating number, "inf" or "nan" (any case, optional sign), all
// of the text. from_chars rounds correctly on every platform, so both builds
// see the same bits for the same text.
bool parse_double(const char* begin, const char* end, double* out) {
  bool negative = false;
  if (begin != end && (*begin == '+' || *begin == '-')) {
    negative = *begin == '-';
    ++begin;
  }
  // One sign has been consumed by now. A second one has to be refused here, because from_chars
  // would itself accept the "-" left over from "--1".
  if (begin == end || *begin == '+' || *begin == '-') return false;
  double v = 0;
  // Reads the magnitude without its sign. The sign is applied afterwards by negation, so "-0"
  // becomes negative zero. A number too large for a double, such as 1e999, sets r.ec and is
  // refused.
  auto r = std::from_chars(begin, end, v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != end) return false;
  *out = negative ? -v : v;
  return true;
}

// Reads n decimal digits at s[*i]; false when fewer are there.
bool take_digits(const std::string& s, size_t* i, size_t n, int* out) {
  // On failure *i may already have moved past some digits, so a caller has to give up on the token
  // rather than try another reading from there.
  int v = 0;
  for (size_t k = 0; k < n; ++k) {
    if (*i >= s.size() || s[*i] < '0' || s[*i] > '9') return false;
    v = v * 10 + (s[*i] - '0');
    ++*i;
  }
  *out = v;
  return true;
}

// YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS[.fff]; the caller has seen the "-"
// after the year digits. False when the token is malformed or no real date.
bool parse_date_value(const std::string& s, uint64_t* bits) {
  size_t i = 0;
  bool negative = false;
  // Reads s[0] without a length check, so the token must not be empty; parse_value refuses an
  // empty one before it calls this.
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  int64_t year = 0;
  size_t year_start = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    // A tenth year digit is refused. That keeps the year, and later days * 86400, well within
    // int64_t.
    if (i - year_start >= 9) return false;
    year = year * 10 + (s[i++] - '0');
  }
  if (i == year_start) return false;
  if (negative) year = -year;
  int month = 0;
  int day = 0;
  if (i >= s.size() || s[i++] != '-' || !take_digits(s, &i, 2, &month)) return false;
  if (i >= s.size() || s[i++] != '-' || !take_digits(s, &i, 2, &day)) return false;
  if (month < 1 || month > 12 || day < 1 || day > 31) return false;
  // The check above lets 30 February through. Turning the date into a day count and back must give
  // the same year, month and day, which a date missing from the calendar fails.
  int64_t days = kvhost::days_from_civil(year, month, day);
  kvhost::CivilDate back = kvhost::civil_from_days(days);
  if (back.year != year || back.month != month || back.day != day) return false;
  if (i == s.size()) {
    *bits = kvhost::bits_of(static_cast<double>(days));
    return true;
  }
  int hour = 0;
  int minute = 0;
  // i is below s.size() here, since the end of the token was handled just above; the later
  // separators need their own length checks.
  if (s[i++] != 'T' || !take_digits(s, &i, 2, &hour)) return false;
  if (i >= s.size() || s[i++] != ':' || !take_digits(s, &i, 2, &minute)) return false;
  if (i >= s.size() || s[i++] != ':') return false;
  // parse_double alone would also take "5", "+5" or "inf" as seconds, so two leading digits are
  // demanded first. The rest of the token, with any fraction, is then left to parse_double.
  if (s.size() - i < 2 || s[i] < '0' || s[i] > '9' || s[i + 1] < '0' || s[i + 1] > '9') return false;
  double seconds = 0;
  if (!parse_double(s.data() + i, s.data() + s.size(), &seconds)) return false;
  if (hour > 23 || minute > 59 || !(seconds >= 0 && seconds < 60)) return false;
  // Whole seconds are summed as integers and the fraction joins in a single floating addition,
  // which keeps rounding to a minimum. Day count 1 at 01:02:03.5 gives 86400 + 3600 + 120 = 90120,
  // then 90123.5.
  int64_t whole = days * 86400 + hour * 3600 + minute * 60;
  *bits = kvhost::bits_of(static_cast<double>(whole) + seconds);
  return true;
}

// Turns the written field into its bytes: \xHH and \\ are the escapes.
bool unescape(const std::string& raw, std::string* out, std::string* error) {
  out->clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      out->push_back(raw[i]);
      continue;
    }
    if (i + 1 < raw.size() && raw[i + 1] == '\\') {
      out->push_back('\\');
      ++i;
      continue;
    }
    // A position past the end of the text counts as a bad digit (-1), so a cut-off escape such as
    // \x4 fails in the same test as a wrong one.
    int high = i + 2 < raw.size() ? hex_digit(raw[i + 2]) : -1;
    int low = i + 3 < raw.size() ? hex_digit(raw[i + 3]) : -1;
    if (i + 1 >= raw.size() || raw[i + 1] != 'x' || high < 0 || low < 0) {
      *error = "bad escape in the field (only \\xHH and \\\\)";
      return false;
    }
    out->push_back(static_cast<char>(high * 16 + low));
    // Together with the loop's own ++i this passes all four characters of the escape. For \x41 the
    // byte pushed is 4 * 16 + 1 = 65.
    i += 3;
  }
  return true;
}

// Prints all 16 digits with leading zeros, the length parse_value demands after "bits:", so a
// value from a report can be pasted into a case line.
std::string hex64(uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
  return buf;
}

std::string hex32(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08" PRIx32, v);
  return buf;
}

// State of one parse. It borrows the name, the output and the error string, which must outlive it.
// parse_case_file raises line before each parse_line call, so messages and stored cases carry line
// numbers counted from 1.
struct Parser {
  const std::string& name;
  CaseFile* out;
  std::string* error;
  int line = 0;

  // Always returns false, so that a caller can set the message and leave in one statement.
  bool fail(const std::string& reason) {
    *error = name + ":" + std::to_string(line) + ": " + reason;
    return false;
  }

  // The pointer goes into the blocks vector, so a push_back may leave it dangling; fetch it again
  // after adding a block.
  Block* current() { return out->blocks.empty() ? nullptr : &out->blocks.back(); }

  bool on_off(const std::string& word, bool* value) {
    if (word == "on") *value = true;
    else if (word == "off") *value = false;
    else return fail("expected on or off, not \"" + word + "\"");
    return true;
  }

  bool directive(const std::vector<std::string>& tokens) {
    const std::string& key = tokens[0];
    if (tokens.size() != 2) return fail(key + " takes one argument");
    if (key == "messages") {
      // A new Block carries the default settings, so nothing set for the previous block leaks into
      // this one.
      Block block;
      block.line = line;
      block.settings.messages = tokens[1];
      out->blocks.push_back(block);
      return true;
    }
    Block* block = current();
    if (!block) return fail(key + " before any messages directive");
    // Cases already read must keep the settings they were written under, so the change goes into a
    // copy. A second setting directive straight after finds the new block still without cases and
    // changes it in place. The settings are copied before push_back, and block is fetched again
    // after it, because the vector may move its elements.
    if (!block->cases.empty()) {
      Block next;
      next.line = line;
      next.settings = block->settings;
      out->blocks.push_back(next);
      block = current();
    }
    BlockSettings& s = block->settings;
    if (key == "highest-language") {
      int64_t v = 0;
      if (!parse_int(tokens[1], INT16_MIN, INT16_MAX, &v)) {
        return fail("highest-language needs a 16-bit number, not \"" + tokens[1] + "\"");
      }
      s.highest_language = static_cast<int16_t>(v);
      return true;
    }
    if (key == "double-byte") return on_off(tokens[1], &s.double_byte);
    if (key == "time-part-shift") {
      char* end = nullptr;
      s.time_part_shift = std::strtod(tokens[1].c_str(), &end);
      // When strtod finds no number it leaves end at the start of the token, so this one test
      // refuses both "abc" and "5x".
      if (*end != 0 || tokens[1].empty())
        return fail("time-part-shift needs a number, not \"" + tokens[1] + "\"");
      return true;
    }
    // What remains is split-fails, because parse_line passes on just the five known keys. A new
    // key needs its own branch above this line as well as an entry in parse_line.
    return on_off(tokens[1], &s.split_fails);
  }

  // FORMAT WIDTH DECIMALS VALUE => [FIELD] STATUS
  bool case_line(const std::string& text) {
    Block* block = current();
    if (!block) return fail("case before any messages directive");
    // The first "=>" is the separator, so the field itself may contain "=>".
    size_t arrow = text.find("=>");
    if (arrow == std::string::npos) return fail("neither a directive nor a case (no \"=>\")");
    std::vector<std::string> left = split_blanks(text.substr(0, arrow));
    if (left.size() != 4) return fail("a case needs FORMAT WIDTH DECIMALS VALUE before \"=>\"");
    Case c;
    c.line = line;
    c.text = text;
    c.format = kvhost::format_index(left[0]);
    if (c.format < 0) return fail("unknown format \"" + left[0] + "\"");
    int64_t number = 0;
    if (!parse_int(left[1], 0, kMaxWidth, &number)) {
      return fail("bad width \"" + left[1] + "\" (0 to " + std::to_string(kMaxWidth) + ")");
    }
    c.width = static_cast<int32_t>(number);
    if (!parse_int(left[2], INT32_MIN, INT32_MAX, &number)) {
      return fail("bad decimals \"" + left[2] + "\"");
    }
    c.decimals = static_cast<int32_t>(number);
    if (!parse_value(left[3], &c.value_bits)) return fail("bad value \"" + left[3] + "\"");
    size_t open = arrow + 2;
    while (open < text.size() && is_blank(text[open])) ++open;
    // Searching from the end lets the field hold "]" itself: [a]b] gives the field a]b.
    size_t close = text.rfind(']');
    if (open >= text.size() || text[open] != '[' || close == std::string::npos || close <= open) {
      return fail("expected [FIELD] after \"=>\"");
    }
    std::string reason;
    if (!unescape(text.substr(open + 1, close - open - 1), &c.field, &reason)) return fail(reason);
    // Counted in bytes after unescaping, so \x41 is one byte and a non-ASCII character in UTF-8
    // counts as several. A miscounted field is thus reported as an error in the case file and not
    // as a wrong result of the routine.
    if (c.field.size() != static_cast<size_t>(c.width)) {
      return fail("the field holds " + std::to_string(c.field.size()) + " bytes, the width is " +
                  std::to_string(c.width));
    }
    std::string rest = text.substr(close + 1);
    // The comment is cut off before splitting, or its words would count as extra tokens after the
    // status. With nothing left, status keeps its 0.
    size_t hash = rest.find('#');
    if (hash != std::string::npos) rest.erase(hash);
    std::vector<std::string> tail = split_blanks(rest);
    uint64_t status = 0;
    if (tail.size() > 1 || (tail.size() == 1 && !parse_hex(tail[0], 8, &status))) {
      return fail("expected an 8-digit hex status after the field");
    }
    c.status = static_cast<uint32_t>(status);
    block->cases.push_back(c);
    return true;
  }

  // Blank and comment lines succeed without adding anything. Trimming the line cannot shorten a
  // field, because the field ends at its closing bracket.
  bool parse_line(const std::string& raw) {
    std::string text = raw;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::string trimmed = trim(text);
    if (trimmed.empty() || trimmed[0] == '#') return true;
    std::vector<std::string> tokens = split_blanks(trimmed);
    const std::string& key = tokens[0];
    if (key == "messages" || key == "highest-language" || key == "double-byte" ||
        key == "split-fails" || key == "time-part-shift") {
      return directive(split_blanks(trimmed.substr(0, trimmed.find('#'))));
    }
    // The line goes on whole, without cutting at "#" as for a directive, because a "#" inside the
    // brackets belongs to the field.
    return case_line(trimmed);
  }
};

}  // namespace

int CaseFile::case_count() const {
  int n = 0;
  for (const Block& b : blocks) n += static_cast<int>(b.cases.size());
  return n;
}

bool parse_value(const std::string& token, uint64_t* bits) {
  if (token.empty()) return false;
  if (token.compare(0, 5, "bits:") == 0) return parse_hex(token.substr(5), 16, bits);
  // Tells a date from a number by what follows the leading digits. In 2004-06-16 and -5-01-01 that
  // is a "-", while -138054.5 stops at "." and 1e-5 at "e", so these go to parse_double.
  size_t i = (token[0] == '+' || token[0] == '-') ? 1 : 0;
  size_t digits = i;
  while (i < token.size() && token[i] >= '0' && token[i] <= '9') ++i;
  if (i > digits && i < token.size() && token[i] == '-') return parse_date_value(token, bits);
  double v = 0;
  if (!parse_double(token.data(), token.data() + token.size(), &v)) return false;
  *bits = kvhost::bits_of(v);
  return true;
}

// Stops at the first bad line, and the blocks read before it stay in *out, so the result should be
// used only after a return of true. Empty input succeeds with no blocks.
bool parse_case_file(const std::string& bytes, const std::string& name, CaseFile* out,
                     std::string* error) {
  out->name = name;
  out->blocks.clear();
  Parser parser{name, out, error};
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    // The last line may lack its newline. When it has one, start ends up equal to the size and no
    // extra empty line is parsed.
    if (end == std::string::npos) end = bytes.size();
    ++parser.line;
    if (!parser.parse_line(bytes.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

bool load_case_file(const std::string& path, const std::string& name, CaseFile* out,
                    std::string* error) {
  // Binary mode keeps the bytes as they are in the file on every platform; parse_line takes care
  // of a "\r" before the newline.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = name + ": cannot read the file";
    return false;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return parse_case_file(bytes.str(), name, out, error);
}

std::string visible(const std::string& bytes) {
  std::string out;
  // Going through unsigned char matters: where char is signed, bytes from 0x80 up would be
  // negative and print as more than two hex digits.
  for (unsigned char c : bytes) {
    if (c == ' ') {
      out += "\xe2\x90\xa3";  // U+2423 OPEN BOX
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x21 || c > 0x7e) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

std::vector<std::string> default_case_files(const std::string& root) {
  std::vector<std::string> files;
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::path(root) / "tests" / "cases";
  // With the error code overload a missing or unreadable directory gives an empty list instead of
  // an exception.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.is_regular_file() && entry.path().extension() == ".cases") {
      files.push_back(root + "/tests/cases/" + entry.path().filename().string());
    }
  }
  // Directory order is unspecified; sorting makes the files run in the same order everywhere.
  std::sort(files.begin(), files.end());
  return files;
}

// The checks do not stop at the first difference: each adds its part, joined by "; ", so one
// report shows everything that went wrong in the call. An empty string is what CaseRunner::run
// counts as a pass.
std::string run_case(kv::LayoutRoutine routine, const Case& c) {
  const kvhost::GuardedCall call = kvhost::guarded_call(routine, c.width, c.decimals, c.value_bits);
  std::string diff;
  auto add = [&diff](const std::string& part) { diff += (diff.empty() ? "" : "; ") + part; };
  if (call.field != c.field) {
    add("expected [" + visible(c.field) + "] got [" + visible(call.field) + "]");
  }
  if (call.status != c.status) {
    add("status expected " + hex32(c.status) + " got " + hex32(call.status));
  }
  if (call.result_length != c.width) {
    add("result_length " + std::to_string(call.result_length) + ", expected " +
        std::to_string(c.width));
  }
  if (call.written_before > 0) {
    add("wrote up to " + std::to_string(call.written_before) + " bytes before the field");
  }
  if (call.written_past > 0) {
    add("wrote up to " + std::to_string(call.written_past) + " bytes past the field");
  }
  // Compares bit patterns and not doubles: a not-a-number would differ from itself, and a change
  // from 0.0 to -0.0 would go unnoticed.
  if (call.value_bits != c.value_bits) {
    add("value changed from bits:" + hex64(c.value_bits) + " to bits:" + hex64(call.value_bits));
  }
  return diff;
}

bool CaseRunner::load_module(const std::string& path, std::string* error) {
  return module_.load(path, error);
}

// Prepares the caller's host for one block and starts the module on it. Errors are prefixed with
// the line of the directive that opened the block, and *routines is set only on success.
bool CaseRunner::start_block(const CaseFile& file, const Block& block, const std::string& root,
                             kvhost::Host& host, kv::RoutineList** routines, std::string* error) {
  std::string where = file.name + ":" + std::to_string(block.line) + ": ";
  kvhost::MessageTable messages;
  std::string reason;
  // The messages are read before the host is touched, so an unreadable file leaves it neither
  // activated nor changed.
  if (!kvhost::load_messages_file(root + "/" + block.settings.messages, &messages, &reason)) {
    *error = where + reason;
    return false;
  }
  host.activate();
  host.set_messages(std::move(messages));
  host.set_highest_language(block.settings.highest_language);
  host.set_double_byte(block.settings.double_byte);
  host.set_split_fails(block.settings.split_fails);
  host.set_time_part_shift(block.settings.time_part_shift);
  kvhost::Catalogue catalogue;
  // Comes after all the setters, so that the module already starts under the block's messages and
  // settings.
  if (!kvhost::start_module(module_, host, &catalogue, &reason)) {
    *error = where + reason;
    return false;
  }
  *routines = catalogue.routines;
  return true;
}

FileResult CaseRunner::run(const CaseFile& file, const std::string& root) {
  FileResult result;
  for (const Block& block : file.blocks) {
    // Declared inside the loop, so each block gets its own host, which lives until the last case
    // of that block has run.
    kvhost::Host host;
    kv::RoutineList* routines = nullptr;
    std::string error;
    if (!start_block(file, block, root, host, &routines, &error)) {
      // All cases of a block that cannot start count as failed, but they share one report: with 5
      // cases, failed grows by 5 and failures by one entry. The later blocks still run.
      result.failed += static_cast<int>(block.cases.size());
      result.failures.push_back(error + " (" + std::to_string(block.cases.size()) +
                                " cases not run)");
      continue;
    }
    for (const Case& c : block.cases) {
      // Entry 0 is skipped, so format 0 uses entry 1. A null entry is reported as a failure of the
      // case instead of being called.
      kv::LayoutRoutine routine = routines->routines[1 + c.format];
      std::string diff = routine ? run_case(routine, c)
                                 : std::string("the routine list has no routine for ") +
                                       kvhost::format_name(c.format);
      if (diff.empty()) {
        ++result.passed;
      } else {
        ++result.failed;
        result.failures.push_back(file.name + ":" + std::to_string(c.line) + ": " + c.text +
                                  "\n    " + diff);
      }
    }
  }
  return result;
}

}  // namespace kvtest
