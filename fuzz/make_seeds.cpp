// Writes the seed corpora of the fuzz targets from the tree's own
// data: the messages files of data/ and tests/data/ and the cases of
// tests/cases/*.cases.
//
//   make_seeds ROOT OUT   writes OUT/language, OUT/request, OUT/parsers,
//                         OUT/tool, OUT/services, OUT/check and OUT/locale
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "catalogue/loader.h"
#include "host/double_bits.h"
#include "host/format_names.h"
#include "host/messages.h"
#include "tests/support/case_file.h"

namespace fs = std::filesystem;

namespace {

bool write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::vector<fs::path> files_in(const fs::path& dir, const std::string& extension) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file() && entry.path().extension() == extension)
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Host settings and failing lookups the language seeds start from: byte 0
// and byte 1 of the language target's input.
const uint8_t kLanguageSettings[][2] = {
    {0x00, 0}, {0x01, 0}, {0x02, 0}, {0x04, 3}, {0x0c, 0}, {0x04, 12}, {0x1c, 16}, {0x20, 0},
};

int language_seeds(const std::vector<fs::path>& messages_files, const fs::path& out) {
  int n = 0;
  for (const auto& file : messages_files) {
    kvhost::MessageTable table;
    std::string error;
    if (!kvhost::load_messages_file(file.string(), &table, &error)) {
      std::fprintf(stderr, "make_seeds: %s\n", error.c_str());
      continue;
    }
    for (int language = 0; language <= 13; ++language) {
      std::string messages;
      bool any = false;
      for (int i = 0; i < 17; ++i) {
        auto found = table.find(kv::message_number(language, i));
        if (found != table.end()) any = true;
        messages += (i ? "\n" : "") + (found != table.end() ? found->second : std::string());
      }
      if (!any) continue;
      for (const auto& s : kLanguageSettings) {
        const std::string seed = std::string(reinterpret_cast<const char*>(s), 2) + messages;
        write_file(out / ("seed-" + std::to_string(n++)), seed);
      }
    }
  }
  return n;
}

template <typename T>
void put(std::string& bytes, T v) {
  bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
}

int request_and_batch_seeds(const std::vector<fs::path>& case_files, const fs::path& requests,
                            const fs::path& parsers, int parser_seeds) {
  int n = 0;
  for (const auto& file : case_files) {
    kvtest::CaseFile cases;
    std::string error;
    if (!kvtest::load_case_file(file.string(), file.filename().string(), &cases, &error)) {
      std::fprintf(stderr, "make_seeds: %s\n", error.c_str());
      continue;
    }
    std::string batch;
    for (const auto& block : cases.blocks) {
      const uint8_t setting = block.settings.split_fails               ? 3
                              : block.settings.highest_language < 13   ? 2
                              : block.settings.double_byte             ? 1
                                                                       : 0;
      for (const auto& c : block.cases) {
        std::string seed;
        put<uint8_t>(seed, setting);
        put<uint8_t>(seed, static_cast<uint8_t>(c.format));
        put<int16_t>(seed, static_cast<int16_t>(c.width));
        put<int32_t>(seed, c.decimals);
        put<uint64_t>(seed, c.value_bits);
        write_file(requests / ("seed-" + std::to_string(n++)), seed);
        const double value = kvhost::double_of(c.value_bits);
        char line[160];
        std::snprintf(line, sizeof line, "%s %d %d %.17g\n", kvhost::format_name(c.format),
                      static_cast<int>(c.width), static_cast<int>(c.decimals), value);
        batch += line;
      }
    }
    write_file(parsers / ("seed-" + std::to_string(parser_seeds++)), batch);
  }
  return n;
}

// The tool target: each messages file under a few option bytes (plain,
// double-byte, language 0, raw, width 12).
int tool_seeds(const std::vector<fs::path>& messages_files, const fs::path& out) {
  int n = 0;
  for (const auto& f : messages_files) {
    const std::string bytes = read_file(f);
    for (const uint8_t options : {0x00, 0x01, 0x02, 0x04, 0x20})
      write_file(out / ("seed-" + std::to_string(n++)), std::string(1, static_cast<char>(options)) + bytes);
  }
  return n;
}

// The check target: each language of each messages file that parses, as
// a file of its own (its messages as the file has them), for check and for
// check with --highest-language 0, and the bundled data for check
// --suggest; one language a seed keeps each run short.
int check_seeds(const std::vector<fs::path>& messages_files, const fs::path& out) {
  int n = 0;
  for (const auto& f : messages_files) {
    kvhost::MessageTable table;
    std::string error;
    if (!kvhost::parse_messages(read_file(f), f.string(), &table, &error)) continue;
    std::map<int, std::string> languages;
    for (const auto& message : table) {
      if (message.first < kv::kFirstMessage) continue;
      languages[kv::message_language(message.first)] +=
          std::to_string(message.first) + ":" + message.second + "\n";
    }
    if (f.filename() == "languages.msg")
      write_file(out / ("seed-" + std::to_string(n++)), std::string(1, '\x11') + read_file(f));
    for (const auto& language : languages) {
      for (const uint8_t options : {0x00, 0x02})
        write_file(out / ("seed-" + std::to_string(n++)),
                   std::string(1, static_cast<char>(options)) + language.second);
    }
  }
  return n;
}

// A locale source cut to what the reader reads: the comment and escape
// character lines, and LC_TIME.
std::string time_part(const std::string& source) {
  std::istringstream in(source);
  std::string line, out;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.compare(0, 12, "comment_char") == 0 || line.compare(0, 11, "escape_char") == 0) out += line + "\n";
    if (line.compare(0, 7, "LC_TIME") == 0) inside = true;
    if (inside) out += line + "\n";
    if (line.compare(0, 11, "END LC_TIME") == 0) inside = false;
  }
  return out;
}

// The locale target: each locale source of the tests (made-up ones) and a
// few of glibc's, cut to LC_TIME, alone, and with the file it copies after
// it as l1 (its copy line renamed).
int locale_seeds(const fs::path& root, const fs::path& out) {
  int n = 0;
  std::vector<fs::path> sources;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root / "tests" / "data" / "locales", ec))
    if (entry.is_regular_file() && entry.path().filename() != "SUPPORTED") sources.push_back(entry.path());
  for (const char* name : {"hu_HU", "de_DE", "de_AT", "en_US", "fr_FR", "pl_PL", "uk_UA", "ar_SA", "ja_JP"})
    if (fs::exists(fs::path("/usr/share/i18n/locales") / name)) sources.push_back(fs::path("/usr/share/i18n/locales") / name);
  std::sort(sources.begin(), sources.end());
  for (const auto& f : sources) {
    const std::string bytes = time_part(read_file(f));
    write_file(out / ("seed-" + std::to_string(n++)), bytes);
    const size_t copy = bytes.find("copy \"");
    if (copy == std::string::npos) continue;
    const size_t close = bytes.find('"', copy + 6);
    if (close == std::string::npos) continue;
    const fs::path other = f.parent_path() / bytes.substr(copy + 6, close - copy - 6);
    if (!fs::is_regular_file(other)) continue;
    const std::string renamed = bytes.substr(0, copy) + "copy \"l1\"" + bytes.substr(close + 1);
    write_file(out / ("seed-" + std::to_string(n++)),
               renamed + std::string(1, '\0') + time_part(read_file(other)));
  }
  return n;
}

// The services target: every request seed in its layout, once with the
// host's own services and once with the input's answers for the services
// a mask chooses (answers that a host could give: 2004-06-16, 08:30:05).
int services_seeds(const fs::path& requests, const fs::path& out) {
  int n = 0;
  for (const auto& f : files_in(requests, "")) {
    std::string r = read_file(f);
    r.resize(16, '\0');
    std::string s(86, '\0');
    s[0] = r[1];
    int16_t width16;
    std::memcpy(&width16, &r[2], 2);
    const int32_t width = width16;
    std::memcpy(&s[1], &width, 4);
    std::memcpy(&s[5], &r[4], 4);
    std::memcpy(&s[9], &r[8], 8);
    const double answers[8] = {16238, 2004, 16, 16238, 30605, 8, 30, 5};
    std::memcpy(&s[18], answers, sizeof answers);
    s[82] = 5;  // June
    s[84] = '7';
    write_file(out / ("seed-" + std::to_string(n++)), s);
    s[17] = static_cast<char>((n * 37) % 256);
    write_file(out / ("seed-" + std::to_string(n++)), s);
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(stderr, "usage: make_seeds ROOT OUT\n"
                         "writes the seed corpora OUT/language, OUT/request, OUT/parsers,\n"
                         "OUT/tool, OUT/services, OUT/check and OUT/locale\n");
    return argc == 2 ? 0 : 2;
  }
  const fs::path root = argv[1], out = argv[2];
  for (const char* target : {"language", "request", "parsers", "tool", "services", "check", "locale"}) {
    fs::remove_all(out / target);
    fs::create_directories(out / target);
  }
  std::vector<fs::path> messages_files = files_in(root / "data", ".msg");
  for (const auto& f : files_in(root / "tests" / "data", ".msg")) messages_files.push_back(f);
  int parser_seeds = 0;
  for (const auto& f : messages_files)
    write_file(out / "parsers" / ("seed-" + std::to_string(parser_seeds++)), read_file(f));
  const int languages = language_seeds(messages_files, out / "language");
  const auto case_files = files_in(root / "tests" / "cases", ".cases");
  const int requests =
      request_and_batch_seeds(case_files, out / "request", out / "parsers", parser_seeds);
  const int tools = tool_seeds(messages_files, out / "tool");
  const int services = services_seeds(out / "request", out / "services");
  const int checks = check_seeds(messages_files, out / "check");
  const int locales = locale_seeds(root, out / "locale");
  std::printf("make_seeds: %d language seeds, %d request seeds, %zu parser seeds, %d tool seeds, "
              "%d services seeds, %d check seeds, %d locale seeds\n",
              languages, requests, messages_files.size() + case_files.size(), tools, services, checks,
              locales);
  return 0;
}
