// Target 7: the locale source reader of kestrvol init
// (cli/authoring/locale_source.h) in process, on any set of locale files.
//
// Input: up to kFiles files, separated by NUL bytes, written to a folder of
// this process under /dev/shm (or /tmp) as l0, l1, ... (a file's copy and
// include lines name the others: copy "l3"); the locale read is l0, in the
// date form (mon, abmon) or, when the input's last byte is odd, the
// standalone form. The files and the folder are removed after each input
// (libFuzzer may end the program without running exit handlers).
//
// Checks: the reading ends (libFuzzer's time limit holds it to seconds:
// each file is read once, however many lines copy it) with the names, or
// with a LocaleError of one line. Any other exception is a fault.
#include <cstdio>
#include <exception>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/authoring/locale_source.h"
#include "fuzz/targets.h"

namespace kvfuzz {

namespace {

constexpr int kFiles = 8;

std::string file(const std::string& dir, int i) { return dir + "/l" + std::to_string(i); }

const std::string& folder() {
  static const std::string f = [] {
    struct stat info;
    const std::string base = stat("/dev/shm", &info) == 0 ? "/dev/shm" : "/tmp";
    return base + "/kestrvol-locale-fuzz-" + std::to_string(getpid());
  }();
  return f;
}

// Removes the input's files and the folder when the reading is done.
struct Folder {
  Folder() { mkdir(folder().c_str(), 0700); }
  ~Folder() {
    for (int i = 0; i < kFiles; ++i) std::remove(file(folder(), i).c_str());
    rmdir(folder().c_str());
  }
};

}  // namespace

std::string check_locale(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const Folder made;
  size_t start = 0;
  for (int i = 0; i < kFiles; ++i) {
    const std::string path = file(folder(), i);
    if (start > bytes.size()) continue;
    size_t end = bytes.find('\0', start);
    if (end == std::string::npos || i == kFiles - 1) end = bytes.size();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return "set-up: cannot write " + path;
    std::fwrite(bytes.data() + start, 1, end - start, f);
    std::fclose(f);
    start = end + 1;
  }
  const kvcli::MonthForm form =
      size > 0 && (data[size - 1] & 1) ? kvcli::MonthForm::kStandalone : kvcli::MonthForm::kInDate;
  try {
    kvcli::read_locale_names("l0", folder(), form);
  } catch (const kvcli::LocaleError& e) {
    const std::string what = e.what();
    if (what.empty() || what.find('\n') != std::string::npos) return "a refusal that is not one line: " + what;
  } catch (const std::exception& e) {
    return std::string("unexpected exception: ") + e.what();
  }
  return "";
}

}  // namespace kvfuzz
