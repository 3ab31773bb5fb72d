// Runs every case file of tests/cases natively, one test per file; each
// failing case is reported with its file and line.
#include <gtest/gtest.h>

#include <string>

#include "host/host.h"
#include "tests/support/case_file.h"

namespace {

// Turns each case file found under the source root into a test of its own. The module is loaded
// once, before the first test, into a runner that the tests share through static members; whether
// it loaded, and why not, is kept there too. Each test then parses its file and hands it to that
// runner.
class CaseFiles : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {
    runner_ = new kvtest::CaseRunner;
    loaded_ = runner_->load_module(kvhost::default_module_path(), &load_error_);
  }
  static void TearDownTestSuite() {
    delete runner_;
    runner_ = nullptr;
  }

  static kvtest::CaseRunner* runner_;
  static bool loaded_;
  static std::string load_error_;
};

kvtest::CaseRunner* CaseFiles::runner_ = nullptr;
bool CaseFiles::loaded_ = false;
std::string CaseFiles::load_error_;

TEST_P(CaseFiles, EveryCasePasses) {
  ASSERT_TRUE(loaded_) << load_error_;
  const std::string root = KV_SOURCE_ROOT;
  const std::string name = GetParam().substr(root.size() + 1);
  kvtest::CaseFile file;
  std::string error;
  ASSERT_TRUE(kvtest::load_case_file(GetParam(), name, &file, &error)) << error;
  // A file with no case would yield no failures and so pass without having checked anything.
  ASSERT_GT(file.case_count(), 0) << name << " holds no case";
  kvtest::FileResult result = runner_->run(file, root);
  for (const std::string& failure : result.failures) ADD_FAILURE() << failure;
  EXPECT_EQ(result.failed, 0) << result.passed << " passed";
}

std::string test_name(const ::testing::TestParamInfo<std::string>& info) {
  std::string stem = info.param.substr(info.param.rfind('/') + 1);
  stem = stem.substr(0, stem.rfind('.'));
  // GoogleTest needs unique names of letters, digits and underscores here, so a-b becomes a_b and
  // must not clash with another file's stem.
  for (char& c : stem) {
    bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!word) c = '_';
  }
  return stem;
}

INSTANTIATE_TEST_SUITE_P(Cases, CaseFiles,
                         ::testing::ValuesIn(kvtest::default_case_files(KV_SOURCE_ROOT)),
                         test_name);

}  // namespace
