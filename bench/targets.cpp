/*
 * Reads the speed targets from a JSON file and finds those that apply to a measured row.
 * load_targets takes the whole file into memory, has Reader build a tree of Values by recursive
 * descent, and copies the tree's "targets" list into Target records. targets_for then filters
 * these by measure and by row pattern. Reading stops at the first error, whose text travels back
 * through the error argument.
 */
#include "bench/targets.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace kvbench {

namespace {

// A JSON value, as much of JSON as the targets file uses: objects, arrays,
// strings (with \" and \\), numbers.
struct Value {
  // Tells which of the fields below was filled; the others keep their empty defaults.
  enum Kind { kNull, kNumber, kString, kArray, kObject } kind = kNull;
  double number = 0.0;
  std::string text;
  std::vector<Value> items;
  std::map<std::string, Value> members;
};

class Reader {
 public:
  // Keeps a reference, so the text must outlive the Reader.
  explicit Reader(const std::string& text) : s_(text) {}
  // Looks at the first byte without consuming it; object, array and string each take their own
  // opening sign through expect.
  bool value(Value* out) {
    blanks();
    if (i_ >= s_.size()) return fail("unexpected end");
    const char c = s_[i_];
    if (c == '{') return object(out);
    if (c == '[') return array(out);
    if (c == '"') {
      out->kind = Value::kString;
      return string(&out->text);
    }
    char* end = nullptr;
    // strtod follows LC_NUMERIC for the decimal point, which set_up_locales leaves alone by
    // setting LC_TIME only. Words such as true or null convert nothing and end as an error.
    out->number = std::strtod(s_.c_str() + i_, &end);
    if (end == s_.c_str() + i_) return fail("unexpected character");
    out->kind = Value::kNumber;
    i_ = static_cast<size_t>(end - s_.c_str());
    return true;
  }
  bool at_end() {
    blanks();
    return i_ == s_.size();
  }
  const std::string& error() const { return error_; }

 private:
  void blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r'))
      ++i_;
  }
  // Answers false so that callers can return it directly. They pass a false on without calling
  // fail again, so the message keeps the innermost place.
  bool fail(const char* what) {
    error_ = std::string(what) + " at byte " + std::to_string(i_);
    return false;
  }
  bool expect(char c) {
    blanks();
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return fail((std::string("expected ") + c).c_str());
  }
  bool string(std::string* out) {
    if (!expect('"')) return false;
    out->clear();
    while (i_ < s_.size() && s_[i_] != '"') {
      // Drops the backslash and lets the next byte through untested, so an escaped quote does not
      // end the string.
      if (s_[i_] == '\\' && i_ + 1 < s_.size()) ++i_;
      *out += s_[i_++];
    }
    return expect('"');
  }
  bool array(Value* out) {
    out->kind = Value::kArray;
    if (!expect('[')) return false;
    blanks();
    // The empty list is settled before the loop, which demands a value after the bracket and after
    // each comma; a trailing comma is therefore an error.
    if (i_ < s_.size() && s_[i_] == ']') return expect(']');
    for (;;) {
      out->items.emplace_back();
      if (!value(&out->items.back())) return false;
      blanks();
      if (i_ < s_.size() && s_[i_] == ',') {
        ++i_;
        continue;
      }
      return expect(']');
    }
  }
  bool object(Value* out) {
    out->kind = Value::kObject;
    if (!expect('{')) return false;
    blanks();
    if (i_ < s_.size() && s_[i_] == '}') return expect('}');
    for (;;) {
      std::string key;
      blanks();
      // The order matters: members[key] is evaluated only once the key has been read. A repeated
      // key reads into the same Value, so a later number or string replaces the earlier one.
      if (!string(&key) || !expect(':') || !value(&out->members[key])) return false;
      blanks();
      if (i_ < s_.size() && s_[i_] == ',') {
        ++i_;
        continue;
      }
      return expect('}');
    }
  }

  const std::string& s_;
  size_t i_ = 0;
  std::string error_;
};

std::vector<std::string> strings_of(const Value& v) {
  std::vector<std::string> out;
  for (const Value& item : v.items) {
    if (item.kind == Value::kString) out.push_back(item.text);
  }
  return out;
}

}  // namespace

std::string targets_path() { return std::string(KV_SOURCE_ROOT) + "/bench/targets.json"; }

bool load_targets(const std::string& path, std::vector<Target>* targets, std::string* error) {
  std::ifstream file(path);
  if (!file) {
    *error = path + ": cannot be read";
    return false;
  }
  std::stringstream buffer;
  buffer << file.rdbuf();
  const std::string text = buffer.str();
  Reader reader(text);
  Value root;
  // An empty error means that the value itself was read and only at_end failed.
  if (!reader.value(&root) || !reader.at_end()) {
    *error = path + ": " + (reader.error().empty() ? "text after the object" : reader.error());
    return false;
  }
  const auto list = root.members.find("targets");
  if (root.kind != Value::kObject || list == root.members.end() ||
      list->second.kind != Value::kArray) {
    *error = path + ": no list \"targets\"";
    return false;
  }
  // Emptied only once the list is found; earlier failures leave the caller's targets as they were.
  targets->clear();
  for (const Value& item : list->second.items) {
    Target t;
    auto text_of = [&item](const char* key) {
      const auto found = item.members.find(key);
      return found == item.members.end() ? std::string() : found->second.text;
    };
    t.name = text_of("name");
    t.what = text_of("what");
    t.measure = text_of("measure");
    const auto rows = item.members.find("rows");
    if (rows != item.members.end()) t.rows = strings_of(rows->second);
    const auto inputs = item.members.find("inputs");
    if (inputs != item.members.end()) t.inputs = strings_of(inputs->second);
    const auto least = item.members.find("at_least");
    const auto most = item.members.find("at_most");
    // The two missing tests are equal when both limits are given or neither is, so exactly one
    // gets through.
    if ((least == item.members.end()) == (most == item.members.end()) || t.measure.empty()) {
      *error = path + ": target \"" + t.name + "\" needs a measure and one of at_least, at_most";
      return false;
    }
    t.at_least = least != item.members.end();
    t.limit = (t.at_least ? least : most)->second.number;
    targets->push_back(t);
  }
  return true;
}

bool pattern_takes(const std::string& pattern, const std::string& row) {
  if (!pattern.empty() && pattern.back() == '*') {
    return row.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
  }
  return pattern == row;
}

// The pointers lead into the caller's vector and hold only as long as it is neither changed nor
// destroyed.
std::vector<const Target*> targets_for(const std::vector<Target>& targets,
                                       const std::string& measure, const std::string& row) {
  std::vector<const Target*> out;
  for (const Target& t : targets) {
    if (t.measure != measure) continue;
    for (const std::string& p : t.rows) {
      if (pattern_takes(p, row)) {
        out.push_back(&t);
        // One matching pattern is enough; going on could list the target twice.
        break;
      }
    }
  }
  return out;
}

}  // namespace kvbench
