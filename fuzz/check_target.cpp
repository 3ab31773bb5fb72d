// Target 6: kestrvol check and check --suggest in process, on any messages
// file: the check library's own report (cli/check/report.h) on a session
// that loads the module once, without the command line, files or
// standard output, so that thousands of inputs a second reach the
// findings, their root causes and repairs, and the rows --suggest computes.
//
// Input: byte 0 the options: bits 0 and 4 both set --suggest (which
// measures 300 widths of every format and so takes a hundred times as long
// as check: a quarter of the inputs), bit 1 --highest-language 0 (else 13),
// bit 2 --raw, bit 3 --double-byte (check only). The rest: the messages
// file.
//
// Checks: the report is 0 (clean) or 1 (findings); check's report is one
// line a finding, each naming the file, then the summary line, "clean"
// exactly for status 0; --suggest's is comment lines ("# ") and row
// messages ("NUMBER:numbers"); or a one-line refusal (FileError). Every
// line is at most kMostLineBytes and the whole report at most
// kBytesPerInputByte bytes an input byte (plus kReportBase): check's output
// is bounded by its input's size whatever widths the data give. Any other
// exception is a fault.
#include <cstdio>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalogue/loader.h"
#include "cli/check/report.h"
#include "cli/common/args.h"
#include "cli/common/conversion.h"
#include "cli/common/data_code_page.h"
#include "cli/common/session.h"
#include "fuzz/targets.h"
#include "host/messages.h"

namespace kvfuzz {

namespace {

constexpr size_t kMostLineBytes = 4096;
constexpr size_t kBytesPerInputByte = 64;
constexpr size_t kReportBase = 64 * 1024;
const char kFile[] = "fuzz.msg";

// The host options of check's session: each language is loaded as
// language 0.
kvcli::HostOptions session_options(bool double_byte) {
  kvcli::HostOptions options;
  options.highest_language = 0;
  options.double_byte = double_byte;
  return options;
}

// One session a kind (single-byte or double-byte), made at first use: the
// module is loaded once. Each input sets its code page on it.
kvcli::Session& session(bool double_byte) {
  static std::unique_ptr<kvcli::Session> sessions[2];
  std::unique_ptr<kvcli::Session>& s = sessions[double_byte ? 1 : 0];
  if (!s) s.reset(new kvcli::Session(session_options(double_byte)));
  return *s;
}

std::string check_lines(const std::string& out, int status, bool suggest, size_t input_size) {
  if (status != 0 && status != 1) return "status " + std::to_string(status);
  if (out.empty() || out.back() != '\n') return "the report does not end with a line feed";
  if (out.size() > kReportBase + kBytesPerInputByte * input_size)
    return std::to_string(out.size()) + " bytes of report for " + std::to_string(input_size) +
           " bytes of input";
  std::vector<std::string> lines;
  for (size_t start = 0; start < out.size();) {
    const size_t end = out.find('\n', start);
    lines.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  for (const std::string& line : lines) {
    if (line.size() > kMostLineBytes)
      return "a line of " + std::to_string(line.size()) + " bytes: " + line.substr(0, 200);
  }
  if (suggest) {
    for (const std::string& line : lines) {
      const size_t colon = line.find(':');
      const bool row = colon != std::string::npos && colon > 0 &&
                       line.find_first_not_of("0123456789") == colon;
      if (line.compare(0, 2, "# ") != 0 && !row) return "--suggest: line \"" + line + "\"";
    }
    return "";
  }
  const std::string whole = std::string(kFile) + ": ";
  for (const std::string& line : lines) {
    if (line.compare(0, whole.size(), whole) != 0) return "finding \"" + line + "\" does not name the file";
  }
  const std::string& summary = lines.back();
  const std::string ending =
      status == 0 ? ": clean"
                  : ": " + std::to_string(lines.size() - 1) + (lines.size() == 2 ? " finding" : " findings");
  if (summary.size() < ending.size() ||
      summary.compare(summary.size() - ending.size(), ending.size(), ending) != 0)
    return "summary \"" + summary + "\" after " + std::to_string(lines.size() - 1) + " lines";
  if (status == 0 && lines.size() != 1) return "status 0 with findings";
  return "";
}

}  // namespace

std::string check_check(const uint8_t* data, size_t size) {
  const uint8_t control = size > 0 ? data[0] : 0;
  const bool suggest = (control & 0x11) == 0x11;
  const int highest = control & 2 ? 0 : 13;
  kvcli::TextOptions text;
  text.raw = (control & 4) != 0;
  const bool double_byte = !suggest && (control & 8) != 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0),
                          size > 0 ? size - 1 : 0);
  kvhost::MessageTable all;
  std::string error;
  if (!kvhost::parse_messages(bytes, kFile, &all, &error)) {
    return error.empty() || error.find('\n') != std::string::npos ? "a refusal that is not one line: " + error
                                                                  : "";
  }
  std::set<int> languages;
  for (const auto& message : all) {
    if (message.first < kv::kFirstMessage) continue;
    const int language = kv::message_language(message.first);
    if (language <= highest) languages.insert(language);
  }
  if (languages.empty()) return "";
  std::string out;
  int status = 0;
  try {
    // The code page the file declares, else the default, as check takes it.
    const kvcli::CodePage& code_page = kvcli::settle_code_page(bytes, kFile, "");
    if (suggest && code_page.double_byte()) return "";  // refused by the command line
    const kvcli::TextConverter converter(text, code_page);
    kvcli::Session& s = session(double_byte);
    kvcli::use_code_page(s, code_page, session_options(double_byte));
    status = suggest ? kvcli::check::suggestions(kFile, all, languages, s, converter, &out)
                     : kvcli::check::report(kFile, all, languages, {}, false, code_page, s, converter, &out);
  } catch (const kvcli::UsageError& e) {
    const std::string what = e.what();
    return what.empty() || what.find('\n') != std::string::npos ? "a refusal that is not one line: " + what
                                                                : "";
  } catch (const kvcli::FileError& e) {
    const std::string what = e.what();
    return what.empty() || what.find('\n') != std::string::npos ? "a refusal that is not one line: " + what
                                                                : "";
  } catch (const std::exception& e) {
    return std::string("unexpected exception: ") + e.what();
  }
  const std::string fault = check_lines(out, status, suggest, size);
  return fault.empty() ? "" : std::string(suggest ? "check --suggest: " : "check: ") + fault;
}

}  // namespace kvfuzz
