// Every file the tool writes (cli/common/file_writer.h).
#include "cli/common/file_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "cli/common/args.h"
#include "host/platform.h"

namespace kvcli {

namespace {

// Names tried for the temporary file before giving up: another writer of
// this process number holds the name only when a run before was killed.
constexpr int kTemporaryNames = 100;

std::string reason(int error_number) { return std::strerror(error_number); }

[[noreturn]] void fail(const std::string& path, const std::string& what) {
  throw FileError(path + ": " + what);
}

// Writes and closes `file`; the errno value of the first failure, else 0.
int write_and_close(std::FILE* file, const std::string& bytes) {
  int error_number = 0;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
    error_number = kvhost::write_error_number(file, errno);
  if (error_number == 0 && (std::fflush(file) != 0 || std::ferror(file)))
    error_number = kvhost::write_error_number(file, errno);
  errno = 0;
  // fclose after a failed flush may answer 0 on some C runtimes: the flush
  // above is what tells.
  if (std::fclose(file) != 0 && error_number == 0) error_number = errno != 0 ? errno : EIO;
  return error_number;
}

}  // namespace

void write_file_whole(const std::string& path, const std::string& bytes) {
  const std::string device = kvhost::device_refusal(path);
  if (!device.empty()) throw FileError(device);
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == S_IFDIR)
    fail(path, "cannot write (" + reason(EISDIR) + ")");

  const std::string stem = path + ".partial-" + std::to_string(kvhost::process_id()) + "-";
  std::string temporary;
  std::FILE* file = nullptr;
  int error_number = 0;
  for (int n = 0; n < kTemporaryNames && file == nullptr; ++n) {
    temporary = stem + std::to_string(n);
    file = kvhost::create_new_file(temporary, &error_number);
    if (file == nullptr && error_number != EEXIST) break;
  }
  if (file == nullptr) fail(path, "cannot write (" + reason(error_number) + ")");

  error_number = write_and_close(file, bytes);
  if (error_number == 0 && !kvhost::replace_file(temporary, path, &error_number) &&
      error_number == 0) {
    error_number = EIO;
  }
  if (error_number != 0) {
    std::remove(temporary.c_str());
    fail(path, "cannot write (" + reason(error_number) + "); the file is as it was");
  }
}

}  // namespace kvcli
