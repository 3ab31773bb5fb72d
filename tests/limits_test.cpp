// The replacement host's limits on what it reads: the messages file and its
// lines, and a module file that does not hold the whole library. Both
// builds run these (the Windows one under Wine, against kestrvol.dll).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/messages.h"
#include "host/module.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own for the files a test writes, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    path_ = fs::temp_directory_path() /
            ("kestrvol-limits-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + "-" +
             std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string file(const std::string& name, const std::string& bytes) const {
    const std::string p = (path_ / name).string();
    std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
  }
  std::string path() const { return path_.string(); }

 private:
  fs::path path_;
};

// ---------------------------------------------------------------------------
// Messages: the line limit, at it and past it, whatever ends the line
// ---------------------------------------------------------------------------
TEST(MessagesLimits, LineAtTheLimitIsReadAndOneByteMoreIsRefused) {
  const size_t limit = kvhost::kMessagesLineLimit;
  const std::string at_limit = "39:" + std::string(limit - 3, 'a');
  const std::string over = "39:" + std::string(limit - 2, 'a');
  const std::string refused =
      "x.msg:2: line longer than " + std::to_string(limit) + " bytes, the limit for a messages line";
  struct Case {
    const char* name;
    std::string bytes;
    bool read;
  };
  const Case cases[] = {
      {"at the limit, \\n", "# c\n" + at_limit + "\n", true},
      {"at the limit, \\r\\n (the \\r is the line end)", "# c\n" + at_limit + "\r\n", true},
      {"at the limit, no line end", "# c\n" + at_limit, true},
      {"over, \\n", "# c\n" + over + "\n", false},
      {"over, \\r\\n", "# c\n" + over + "\r\n", false},
      {"over, no line end", "# c\n" + over, false},
      {"a comment over the limit", "# c\n#" + std::string(limit, 'c') + "\n", false},
      {"a \\r at the end of a file belongs to the line", "# c\n" + at_limit + "\r", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvhost::MessageTable table{{-1, "untouched"}};
    std::string error;
    const bool read = kvhost::parse_messages(c.bytes, "x.msg", &table, &error);
    EXPECT_EQ(read, c.read) << error;
    if (c.read) {
      ASSERT_EQ(table.count(39), 1u);
      EXPECT_EQ(table[39].size(), limit - 3);
    } else {
      EXPECT_EQ(error, refused);
      EXPECT_EQ(table.count(-1), 1u) << "a refused file changed the caller's table";
    }
  }
}

// The file limit: a file of exactly the limit is read; one byte more is
// refused before it is parsed (its last line is good, so only the size can
// refuse it).
TEST(MessagesLimits, FileAtTheLimitIsReadAndOneByteMoreIsRefused) {
  const TempFolder folder;
  const size_t limit = kvhost::kMessagesFileLimit;
  std::string bytes;
  bytes.reserve(limit + 1);
  const std::string comment = "#" + std::string(1022, '-') + "\n";  // 1 KiB a line
  while (bytes.size() + comment.size() <= limit - 9) bytes += comment;
  bytes += "39:0 2 3\n";
  bytes += std::string(limit - bytes.size(), '\n');
  ASSERT_EQ(bytes.size(), limit);
  const std::string at_limit = folder.file("at.msg", bytes);
  const std::string over = folder.file("over.msg", bytes + "\n");

  kvhost::MessageTable table;
  std::string error;
  ASSERT_TRUE(kvhost::load_messages_file(at_limit, &table, &error)) << error;
  EXPECT_EQ(table.at(39), "0 2 3");
  EXPECT_FALSE(kvhost::load_messages_file(over, &table, &error));
  EXPECT_EQ(error, over + ": larger than " + std::to_string(limit) +
                       " bytes, the limit for a messages file");
}

TEST(MessagesLimits, FolderIsRefusedInTheSameWordsEverywhere) {
  const TempFolder folder;
  kvhost::MessageTable table;
  std::string error;
  EXPECT_FALSE(kvhost::load_messages_file(folder.path(), &table, &error));
  EXPECT_EQ(error, folder.path() + ": cannot read (Is a directory)");
}

#ifndef _WIN32
// A file with no end is read no further than the limit.
TEST(MessagesLimits, EndlessFileIsRefusedAtTheLimit) {
  kvhost::MessageTable table;
  std::string error;
  EXPECT_FALSE(kvhost::load_messages_file("/dev/zero", &table, &error));
  EXPECT_EQ(error, "/dev/zero: larger than " + std::to_string(kvhost::kMessagesFileLimit) +
                       " bytes, the limit for a messages file");
}
#endif

// ---------------------------------------------------------------------------
// The module file cut short: refused with one line, never loaded
// ---------------------------------------------------------------------------
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ModuleFile, ModuleCutShortIsRefusedWithOneLine) {
  const std::string path = kvhost::default_module_path();
  const std::string whole = read_file(path);
  ASSERT_GT(whole.size(), 20000u) << path;
  const TempFolder folder;
  const std::string extension = path.substr(path.find_last_of('.'));
  const size_t cuts[] = {0, 1, 10, 63, 64, 100, 1000, 4096, 10000, 20000};
  for (size_t cut : cuts) {
    SCOPED_TRACE(cut);
    // A name of its own for every cut: a library once loaded stays known
    // to the loader by its name.
    const std::string file =
        folder.file("cut" + std::to_string(cut) + extension, whole.substr(0, cut));
    kvhost::Module module;
    std::string error;
    EXPECT_FALSE(module.load(file, &error));
    EXPECT_EQ(error.compare(0, 12 + file.size() + 2, "cannot load " + file + ": "), 0) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  const std::string copy = folder.file("whole" + extension, whole);
  kvhost::Module module;
  std::string error;
  EXPECT_TRUE(module.load(copy, &error)) << error;
}

}  // namespace
