// Every input that ever failed a fuzz target, run through the same check in
// the ordinary builds: tests/fuzz_regressions/TARGET/NAME, one file an input.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fuzz/targets.h"

namespace {

namespace fs = std::filesystem;

using Check = std::string (*)(const uint8_t*, size_t);

void run_inputs(const char* target, Check check) {
  std::string error;
  ASSERT_TRUE(kvfuzz::load_module(&error)) << error;
  const fs::path dir = fs::path(KV_SOURCE_ROOT) / "tests" / "fuzz_regressions" / target;
  std::vector<fs::path> inputs;
  std::error_code ec;  // a target without regression inputs has no folder
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file() && entry.path().extension() != ".md") inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  for (const auto& path : inputs) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    EXPECT_EQ(check(reinterpret_cast<const uint8_t*>(data.data()), data.size()), "")
        << path.filename().string();
  }
}

TEST(FuzzRegression, LanguageData) { run_inputs("language", kvfuzz::check_language); }
TEST(FuzzRegression, Requests) { run_inputs("request", kvfuzz::check_request); }
TEST(FuzzRegression, Parsers) { run_inputs("parsers", kvfuzz::check_parsers); }
TEST(FuzzRegression, Services) { run_inputs("services", kvfuzz::check_services); }

}  // namespace
