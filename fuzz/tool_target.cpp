// Target 4: the kestrvol tool's check and show commands on any messages
// file, through the commands' own code (cli/, linked in), as a user runs
// them: the input is written to a file, and standard output is caught in a
// file of its own.
//
// Input: byte 0 the options: bit 0 --double-byte, bit 1 --highest-language
// 0 (else 13), bit 2 --raw, bits 3-7 n: show's --width 3n (n = 0: the
// default widths). The rest: the messages file.
//
// Checks, for check: an exit status of 0 or 1 comes with one line per
// finding, each naming the file and a language, then the summary line,
// "clean" exactly for status 0; or the command refuses with one line (a
// usage or file error, status 2). For show: status 0 with a heading and a
// line per format for each value, every field line "  NAME W [FIELD]" with
// an optional status, FIELD exactly W bytes (with --raw); or one line
// refusing. Any other exception is a fault.
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/common/args.h"
#include "fuzz/targets.h"
#include "host/format_names.h"
#include "contract/date_range.h"

#include <unistd.h>

namespace kvfuzz {

namespace {

struct Files {
  std::string messages;
  std::string output;
};

const Files& files() {
  static const Files f = [] {
    const std::string base = "/tmp/kestrvol-tool-fuzz-" + std::to_string(getpid());
    return Files{base + ".msg", base + ".out"};
  }();
  return f;
}

// Runs a command as main does: its status, or 2 with the error line.
int run(int (*command)(int, char**), std::vector<std::string> args, std::string* error) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  try {
    return command(static_cast<int>(args.size()), argv.data());
  } catch (const kvcli::UsageError& e) {
    *error = e.what();
  } catch (const kvcli::FileError& e) {
    *error = e.what();
  } catch (const std::exception& e) {
    *error = std::string("unexpected exception: ") + e.what();
    return -1;
  }
  return 2;
}

// Standard output goes to files().output; answers what was written there.
std::string caught_output(const std::function<void()>& body) {
  std::fflush(stdout);
  if (!std::freopen(files().output.c_str(), "w+b", stdout)) return "";
  body();
  std::fflush(stdout);
  std::FILE* in = std::fopen(files().output.c_str(), "rb");
  std::string bytes;
  if (in) {
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) bytes.append(buffer, got);
    std::fclose(in);
  }
  return bytes;
}

std::vector<std::string> lines_of(const std::string& bytes, bool* ends_in_newline) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  *ends_in_newline = bytes.empty() || bytes.back() == '\n';
  return lines;
}

bool one_line(const std::string& text) {
  return !text.empty() && text.find('\n') == std::string::npos;
}

std::string check_check(const std::vector<std::string>& options) {
  const std::string& file = files().messages;
  std::vector<std::string> args = {"kestrvol", "check", file};
  args.insert(args.end(), options.begin(), options.end());
  std::string error;
  int status = 0;
  const std::string out = caught_output([&] { status = run(kvcli::run_check, args, &error); });
  if (status < 0) return "check: " + error;
  if (status == 2) return one_line(error) ? "" : "check: the refusal is not one line: " + error;
  bool newline = false;
  const std::vector<std::string> lines = lines_of(out, &newline);
  if (lines.empty() || !newline) return "check: status " + std::to_string(status) + " without a summary";
  const std::string& summary = lines.back();
  const std::string named = file + ": language";
  const std::string findings = std::to_string(lines.size() - 1) +
                               (lines.size() == 2 ? " finding" : " findings");
  const std::string ending = status == 0 ? ": clean" : ": " + findings;
  if (summary.compare(0, named.size(), named) != 0 ||
      summary.size() < ending.size() ||
      summary.compare(summary.size() - ending.size(), ending.size(), ending) != 0)
    return "check: status " + std::to_string(status) + ", summary \"" + summary + "\" after " +
           std::to_string(lines.size() - 1) + " lines";
  if (status == 0 && lines.size() != 1) return "check: status 0 with findings";
  // A finding names the file, and a language unless it concerns the whole
  // file.
  const std::string whole = file + ": ";
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].compare(0, whole.size(), whole) != 0)
      return "check: finding \"" + lines[i] + "\" does not name the file";
  }
  return "";
}

std::string check_show(const std::vector<std::string>& options, bool raw, int width) {
  // The range's ends as day counts (whole numbers, so %.0f writes them).
  char first[32], last[32];
  std::snprintf(first, sizeof first, "@%.0f", kv::kFirstDay);
  std::snprintf(last, sizeof last, "@%.0f", kv::kLastDay);
  const char* const kValues[] = {"2004-06-16", "1848-03-15T08:30:05.25", "@nan", first, last,
                                 "@-1e300"};
  std::vector<std::string> args = {"kestrvol", "show", "--messages", files().messages};
  args.insert(args.end(), options.begin(), options.end());
  for (const char* v : kValues) args.push_back(v);
  std::string error;
  int status = 0;
  const std::string out = caught_output([&] { status = run(kvcli::run_show, args, &error); });
  if (status < 0) return "show: " + error;
  if (status == 2) return one_line(error) ? "" : "show: the refusal is not one line: " + error;
  if (status != 0) return "show: status " + std::to_string(status);
  bool newline = false;
  const std::vector<std::string> lines = lines_of(out, &newline);
  const size_t values = sizeof kValues / sizeof kValues[0];
  const size_t expected = values * (1 + kv::kFormatCount) + values - 1;
  if (!newline || lines.size() != expected) {
    // A raw field may hold a line feed only if the language data does,
    // and messages cannot: the count is exact.
    return "show: " + std::to_string(lines.size()) + " lines, expected " +
           std::to_string(expected);
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const size_t in_block = i % (kv::kFormatCount + 2);
    if (in_block == 0 || in_block == kv::kFormatCount + 1) continue;  // heading, blank
    const std::string& line = lines[i];
    const int format = static_cast<int>(in_block) - 1;
    char head[40];
    const int w = width;
    std::snprintf(head, sizeof head, "  %-8s ", kvhost::format_name(format));
    if (line.compare(0, std::strlen(head), head) != 0)
      return "show: line " + std::to_string(i + 1) + " \"" + line + "\" names another format";
    if (line.find("(no default width)") != std::string::npos) continue;
    const size_t open = line.find('[', 11);
    if (open == std::string::npos || open < 16 || line[open - 1] != ' ')
      return "show: line " + std::to_string(i + 1) + " \"" + line + "\": no field";
    const int shown = std::atoi(line.substr(11, open - 12).c_str());
    if (w != 0 && shown != w) return "show: line " + std::to_string(i + 1) + ": width " + std::to_string(shown);
    if (raw) {
      const size_t close = open + 1 + static_cast<size_t>(shown);
      if (close >= line.size() || line[close] != ']' ||
          !(line.size() == close + 1 || (line.size() == close + 10 && line[close + 1] == ' ')))
        return "show: line " + std::to_string(i + 1) + ": the field is not " +
               std::to_string(shown) + " bytes and a status";
    }
  }
  return "";
}

}  // namespace

std::string check_tool(const uint8_t* data, size_t size) {
  const uint8_t control = size > 0 ? data[0] : 0;
  {
    std::FILE* f = std::fopen(files().messages.c_str(), "wb");
    if (!f) return "set-up: cannot write " + files().messages;
    if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  }
  std::vector<std::string> options;
  if (control & 1) options.push_back("--double-byte");
  options.push_back("--highest-language");
  options.push_back(control & 2 ? "0" : "13");
  const bool raw = (control & 4) != 0;
  if (raw) options.push_back("--raw");
  std::string fault = check_check(options);
  if (!fault.empty()) return fault;
  const int width = 3 * (control >> 3);
  if (width > 0) {
    options.push_back("--width");
    options.push_back(std::to_string(width));
  }
  return check_show(options, raw, width);
}

}  // namespace kvfuzz
