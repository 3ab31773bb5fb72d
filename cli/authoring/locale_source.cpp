#include "cli/authoring/locale_source.h"

#include <cstdint>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "cli/common/codepage.h"
#include "host/platform.h"

namespace kvcli {

const char kDefaultLocalesDir[] = "/usr/share/i18n/locales";

namespace {

// Locale source files are a few hundred kilobytes at most; anything far
// larger is not one.
constexpr size_t kMaxFileBytes = 8u << 20;
// copy and include chains are one or two files long in practice.
constexpr int kMaxDepth = 16;
// Each locale file is read once however often it is copied; a locale that
// leads to more files than this is not one.
constexpr int kMaxFiles = 64;
// UTF-8's byte-order mark, which some editors put at a file's start.
const char kByteOrderMark[] = "\xef\xbb\xbf";

struct Token {
  enum Kind { kWord, kString, kSemicolon } kind;
  std::string word;
  std::u32string text;
};

struct Line {
  long number = 0;
  std::vector<Token> tokens;
};

// Splits a locale source into logical lines of tokens.
class Lexer {
 public:
  Lexer(const std::string& bytes, const std::string& file) : s_(bytes), file_(file) {}

  // The next logical line with at least one token; false at the end.
  bool next(Line* out) {
    out->tokens.clear();
    while (p_ < s_.size()) {
      const char c = s_[p_];
      if (c == '\n') {
        ++p_;
        ++line_;
        if (!out->tokens.empty()) return true;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++p_;
        continue;
      }
      if (c == escape_ && continuation()) continue;
      if (out->tokens.empty()) out->number = line_;
      if (c == comment_) {
        // To the line end. A comment after a value that ends in the escape
        // character still continues the line ("%nd  /" in uk_UA); a comment
        // line of its own never does.
        while (p_ < s_.size() && s_[p_] != '\n') ++p_;
        size_t last = p_;
        while (last > 0 && s_[last - 1] == '\r') --last;
        if (!out->tokens.empty() && p_ < s_.size() && last > 0 && s_[last - 1] == escape_) {
          ++p_;
          ++line_;
        }
        continue;
      }
      if (c == ';') {
        ++p_;
        out->tokens.push_back({Token::kSemicolon, "", {}});
        continue;
      }
      if (c == '"') {
        out->tokens.push_back({Token::kString, "", string()});
        continue;
      }
      Token word{Token::kWord, this->word(), {}};
      const bool directive = out->tokens.empty() && (word.word == "comment_char" || word.word == "escape_char");
      out->tokens.push_back(word);
      if (directive) read_directive(word.word == "comment_char" ? &comment_ : &escape_);
    }
    return !out->tokens.empty();
  }

  // Outside LC_TIME the reader only needs the lines: a string it cannot
  // read there is taken as empty instead of ending the reading.
  void set_strict(bool strict) { strict_ = strict; }

  [[noreturn]] void fail(const std::string& reason) const {
    throw LocaleError(file_ + ":" + std::to_string(line_) + ": " + reason);
  }

 private:
  // The escape character at p_ followed by the line end: steps past both.
  bool continuation() {
    size_t q = p_ + 1;
    if (q < s_.size() && s_[q] == '\r') ++q;
    if (q < s_.size() && s_[q] != '\n') return false;
    p_ = q < s_.size() ? q + 1 : q;
    ++line_;
    return true;
  }

  // "comment_char %": the character is the next one that is not a blank.
  void read_directive(char* target) {
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t')) ++p_;
    if (p_ >= s_.size() || s_[p_] == '\n' || s_[p_] == '\r') fail("no character after the directive");
    *target = s_[p_++];
    while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\r')) ++p_;
    if (p_ < s_.size() && s_[p_] != '\n') fail("more than one character after the directive");
  }

  std::string word() {
    std::string w;
    while (p_ < s_.size()) {
      const char c = s_[p_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';' || c == '"') break;
      if (c == escape_) {
        if (continuation()) break;
        if (p_ + 1 < s_.size()) ++p_;
      }
      w += s_[p_++];
    }
    return w;
  }

  // A quoted string from the opening quote at p_; answers its characters.
  std::u32string string() {
    if (strict_) return strict_string();
    const size_t start = p_;
    const long start_line = line_;
    try {
      return strict_string();
    } catch (const LocaleError&) {
      p_ = start + 1;
      line_ = start_line;
      while (p_ < s_.size() && s_[p_] != '\n' && s_[p_] != '"') ++p_;
      if (p_ < s_.size() && s_[p_] == '"') ++p_;
      return std::u32string();
    }
  }

  std::u32string strict_string() {
    const long first_line = line_;
    std::string utf8;
    ++p_;
    for (;;) {
      if (p_ >= s_.size() || s_[p_] == '\n') fail("unterminated string");
      const char c = s_[p_];
      if (c == '"') {
        ++p_;
        break;
      }
      if (c == escape_) {
        if (continuation()) continue;
        if (p_ + 1 >= s_.size() || s_[p_ + 1] == '\n') fail("unterminated string");
        utf8 += s_[p_ + 1];
        p_ += 2;
        continue;
      }
      if (c == '<') {
        append_utf8(utf8, symbol());
        continue;
      }
      utf8 += c;
      ++p_;
    }
    try {
      return decode_utf8(utf8, file_ + ":" + std::to_string(first_line));
    } catch (const CodePageError& e) {
      throw LocaleError(std::string(e.what()) + " in a string");
    }
  }

  // <Uxxxx> or <Uxxxxxxxx> at p_.
  uint32_t symbol() {
    const size_t close = s_.find('>', p_);
    const size_t line_end = s_.find('\n', p_);
    if (close == std::string::npos || close > line_end) fail("\"<\" with no \">\" in a string");
    const std::string name = s_.substr(p_ + 1, close - p_ - 1);
    bool hex = (name.size() == 5 || name.size() == 9) && name[0] == 'U';
    uint32_t code = 0;
    for (size_t i = 1; hex && i < name.size(); ++i) {
      const char d = name[i];
      const int v = d >= '0' && d <= '9' ? d - '0' : d >= 'A' && d <= 'F' ? d - 'A' + 10
                  : d >= 'a' && d <= 'f' ? d - 'a' + 10 : -1;
      if (v < 0) hex = false;
      code = code * 16 + static_cast<uint32_t>(v);
    }
    if (!hex) fail("symbolic character <" + name + "> (only <Uxxxx> is understood)");
    if (code == 0 || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
      fail("<" + name + "> is not a character");
    p_ = close + 1;
    return code;
  }

  const std::string& s_;
  const std::string& file_;
  size_t p_ = 0;
  long line_ = 1;
  char comment_ = '#';
  char escape_ = '\\';
  bool strict_ = false;
};

struct Value {
  std::vector<std::u32string> strings;
  std::vector<std::string> words;
  std::string file;
  long line = 0;
};
using Category = std::map<std::string, Value>;

// What one reading of a locale has read so far: the LC_TIME of every
// locale file read (each file is read once, however many copy and include
// lines name it), and the files whose reading is under way (a file met
// again among them leads back to itself).
struct Reading {
  std::map<std::string, Category> read;
  std::set<std::string> open;
  std::string first;  // the locale asked for
};

// A name from a file as a message shows it: control characters as "?".
std::string shown(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return text;
}

bool valid_locale_name(const std::string& name) {
  if (name.empty() || name[0] == '.' || name.size() > 100) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.' || c == '@';
    if (!ok) return false;
  }
  return true;
}

bool readable(const std::string& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string data;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    data.append(buffer, static_cast<size_t>(in.gcount()));
    if (data.size() > kMaxFileBytes) throw LocaleError(path + ": too large for a locale source");
  }
  if (in.bad()) return false;
  if (bytes) *bytes = std::move(data);
  return true;
}

// Whether a file is there to be read, without reading it: it opens, and
// its first byte (or its end) reads, which a folder's does not.
bool can_read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.peek();
  return !in.bad();
}

const std::set<std::string> kStringKeywords = {"mon",   "abmon",   "day",   "abday",   "alt_mon",
                                               "ab_alt_mon", "d_t_fmt", "d_fmt", "date_fmt"};

void read_category(const std::string& name, const std::string& dir, int depth, Reading& reading,
                   Category* out);

// Reads the LC_TIME of one file into *out; the keywords of the file replace
// those a copy or include brought in.
void read_file(const std::string& path, const std::string& dir, int depth, Reading& reading,
               Category* out) {
  std::string bytes;
  if (!readable(path, &bytes)) throw LocaleError(path + ": cannot be read");
  if (bytes.compare(0, 3, kByteOrderMark) == 0) bytes.erase(0, 3);
  Lexer lexer(bytes, path);
  Line line;
  bool inside = false, found = false;
  Category own;
  while (lexer.next(&line)) {
    const std::vector<Token>& t = line.tokens;
    const auto fail = [&](const std::string& reason) {
      throw LocaleError(path + ":" + std::to_string(line.number) + ": " + reason);
    };
    if (!inside) {
      if (t[0].kind == Token::kWord && t[0].word == "LC_TIME" && t.size() == 1) {
        if (found) fail("a second LC_TIME");
        inside = found = true;
        lexer.set_strict(true);
      }
      continue;
    }
    if (t[0].kind != Token::kWord) fail("a line in LC_TIME that begins with no keyword");
    const std::string& keyword = t[0].word;
    if (keyword == "END") {
      if (t.size() != 2 || t[1].kind != Token::kWord || t[1].word != "LC_TIME") fail("LC_TIME ends with no \"END LC_TIME\"");
      inside = false;
      lexer.set_strict(false);
      continue;
    }
    if (keyword == "LC_TIME" || keyword.compare(0, 3, "LC_") == 0) fail("LC_TIME ends with no \"END LC_TIME\"");
    if (keyword == "copy" || keyword == "include") {
      if (t.size() < 2 || t[1].kind != Token::kString) fail(keyword + " with no quoted locale name");
      const std::string other = to_utf8(t[1].text);
      const std::string named = keyword + " \"" + shown(other) + "\"";
      if (depth >= kMaxDepth) fail(named + ": the chain is too long");
      std::string other_file;
      try {
        other_file = locale_file(other, dir);
      } catch (const LocaleError&) {
        fail(named + ": no such locale in " + dir);
      }
      if (reading.open.count(other_file)) fail(named + " leads back to itself");
      read_category(other, dir, depth + 1, reading, out);
      continue;
    }
    Value value;
    value.file = path;
    value.line = line.number;
    if (kStringKeywords.count(keyword)) {
      for (size_t i = 1; i < t.size(); ++i) {
        const bool want_string = i % 2 == 1;
        if (want_string && t[i].kind != Token::kString) fail(keyword + ": a quoted string expected");
        if (!want_string && t[i].kind != Token::kSemicolon) fail(keyword + ": \";\" expected between the strings");
        if (want_string) value.strings.push_back(t[i].text);
      }
      if (t.size() % 2 == 1) fail(keyword + ": a string expected after the last \";\"");
    } else {
      for (size_t i = 1; i < t.size(); ++i) {
        if (t[i].kind == Token::kWord) value.words.push_back(t[i].word);
      }
    }
    if (own.count(keyword)) fail(keyword + " given twice");
    own[keyword] = value;
  }
  if (!found) throw LocaleError(path + ": no LC_TIME");
  if (inside) throw LocaleError(path + ": LC_TIME ends with no \"END LC_TIME\"");
  for (auto& entry : own) (*out)[entry.first] = entry.second;
}

// The LC_TIME of locale `name` into *out, from the file at its first use
// and from what was read then at every use after it.
void read_category(const std::string& name, const std::string& dir, int depth, Reading& reading,
                   Category* out) {
  const std::string file = locale_file(name, dir);
  const auto done = reading.read.find(file);
  if (done == reading.read.end()) {
    if (static_cast<int>(reading.read.size()) >= kMaxFiles)
      throw LocaleError("locale " + reading.first + ": its copy and include lines lead to more than " +
                        std::to_string(kMaxFiles) + " files, the limit for a locale");
    Category category;
    reading.open.insert(file);
    read_file(dir + "/" + file, dir, depth, reading, &category);
    reading.open.erase(file);
    reading.read.emplace(file, category);
    for (auto& entry : category) (*out)[entry.first] = std::move(entry.second);
    return;
  }
  for (const auto& entry : done->second) (*out)[entry.first] = entry.second;
}

// Weekday index, 0 = Monday, of a date given as YYYYMMDD.
bool weekday_of(const std::string& text, int* index) {
  if (text.size() != 8) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  int y = std::stoi(text.substr(0, 4));
  const int m = std::stoi(text.substr(4, 2)), d = std::stoi(text.substr(6, 2));
  if (m < 1 || m > 12 || d < 1 || d > 31) return false;
  static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  const int sunday_based = (y + y / 4 - y / 100 + y / 400 + offsets[m - 1] + d) % 7;
  *index = (sunday_based + 6) % 7;
  return true;
}

const Value& require(const Category& category, const std::string& keyword, size_t count, const std::string& file) {
  const auto it = category.find(keyword);
  if (it == category.end()) throw LocaleError(file + ": LC_TIME has no " + keyword);
  const Value& value = it->second;
  if (value.strings.size() != count)
    throw LocaleError(value.file + ":" + std::to_string(value.line) + ": " + keyword + " holds " +
                      std::to_string(value.strings.size()) + " names, " + std::to_string(count) + " expected");
  return value;
}

}  // namespace

std::string locale_file(const std::string& locale, const std::string& dir) {
  if (!valid_locale_name(locale))
    throw LocaleError("locale " + shown(locale) + ": not a locale name (such as hu_HU, de_DE.UTF-8, de_DE@euro)");
  std::string base = locale, modifier;
  const size_t at = base.find('@');
  if (at != std::string::npos) {
    modifier = base.substr(at);
    base.erase(at);
  }
  const size_t dot = base.find('.');
  if (dot != std::string::npos) base.erase(dot);
  if (base.empty()) throw LocaleError("locale " + locale + ": not a locale name (such as hu_HU, de_DE.UTF-8)");
  // On Windows "con" or "nul" is a device in every folder, not a file.
  const std::string device = kvhost::device_refusal(dir + "/" + base);
  if (!device.empty()) throw LocaleError("locale " + locale + ": " + device);
  if (!modifier.empty() && can_read(dir + "/" + base + modifier)) return base + modifier;
  if (!modifier.empty() && modifier != "@euro")
    throw LocaleError("locale " + locale + ": not found in " + dir);
  if (!can_read(dir + "/" + base)) throw LocaleError("locale " + locale + ": not found in " + dir);
  return base;
}

LocaleNames read_locale_names(const std::string& locale, const std::string& dir, MonthForm form) {
  LocaleNames names;
  names.file = dir + "/" + locale_file(locale, dir);
  Category category;
  Reading reading;
  reading.first = locale;
  read_category(locale, dir, 0, reading, &category);
  const bool standalone = form == MonthForm::kStandalone;
  const bool alt_mon = standalone && category.count("alt_mon");
  const bool ab_alt_mon = standalone && category.count("ab_alt_mon");
  const Value& months = require(category, alt_mon ? "alt_mon" : "mon", 12, names.file);
  const Value& abbrevs = require(category, ab_alt_mon ? "ab_alt_mon" : "abmon", 12, names.file);
  const Value& days = require(category, "day", 7, names.file);
  const Value& abdays = require(category, "abday", 7, names.file);
  int first = 6;  // the lists begin on Sunday unless week says otherwise
  const auto week = category.find("week");
  if (week != category.end() && week->second.words.size() >= 2 && !weekday_of(week->second.words[1], &first))
    throw LocaleError(week->second.file + ":" + std::to_string(week->second.line) + ": week: \"" +
                      week->second.words[1] + "\" is not a date YYYYMMDD");
  for (int i = 0; i < 12; ++i) {
    names.months[i] = months.strings[i];
    names.month_abbrevs[i] = abbrevs.strings[i];
  }
  for (int j = 0; j < 7; ++j) {
    names.weekdays[(first + j) % 7] = days.strings[j];
    names.weekday_abbrevs[(first + j) % 7] = abdays.strings[j];
  }
  const auto format = [&](const char* keyword) {
    const auto it = category.find(keyword);
    return it != category.end() && !it->second.strings.empty() ? it->second.strings[0] : std::u32string();
  };
  names.date_time_format = format("d_t_fmt");
  names.date_format = format("d_fmt");
  names.long_date_format = format("date_fmt");
  return names;
}

}  // namespace kvcli
