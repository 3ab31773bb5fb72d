// The code page of a messages file and the host's mapping table
// (cli/common/data_code_page.h).
#include "cli/common/data_code_page.h"

#include "cli/common/args.h"

namespace kvcli {

const char kDefaultEncoding[] = "ISO-8859-2";
const char kEncodingDeclaration[] = "# encoding: ";

namespace {

const char kByteOrderMark[] = "\xef\xbb\xbf";

// Where the declared name starts in bytes, and its length; false when the
// first line is no declaration.
bool find_declaration(const std::string& bytes, size_t* start, size_t* length) {
  size_t at = bytes.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0;
  const std::string prefix = kEncodingDeclaration;
  if (bytes.compare(at, prefix.size(), prefix) != 0) return false;
  at += prefix.size();
  size_t end = bytes.find('\n', at);
  if (end == std::string::npos) end = bytes.size();
  size_t last = end;
  while (last > at && (bytes[last - 1] == ' ' || bytes[last - 1] == '\t' || bytes[last - 1] == '\r')) --last;
  if (last == at) return false;
  *start = at;
  *length = last - at;
  return true;
}

}  // namespace

std::string encoding_declaration(const CodePage& code_page) {
  return std::string(kEncodingDeclaration) + code_page.name();
}

std::string declared_encoding(const std::string& bytes) {
  size_t start, length;
  return find_declaration(bytes, &start, &length) ? bytes.substr(start, length) : std::string();
}

const CodePage& settle_code_page(const std::string& bytes, const std::string& file,
                                 const std::string& given) {
  size_t start, length;
  if (!find_declaration(bytes, &start, &length)) return CodePage::get(given.empty() ? kDefaultEncoding : given);
  const std::string declared = bytes.substr(start, length);
  const CodePage* page = CodePage::find(declared);
  if (!page) {
    // The column counts characters; the line before the name is ASCII,
    // after a byte-order mark that counts as none.
    const size_t column = start - (bytes.compare(0, 3, kByteOrderMark) == 0 ? 3 : 0) + 1;
    const std::string reason = CodePage::refusal(declared);
    throw FileError(file + ":1:" + std::to_string(column) + ": the file declares the code page " + declared +
                    ", " + (reason.empty() ? "which is no code page (" + built_in_code_pages() + ")" : "which " + reason));
  }
  if (!given.empty()) {
    const CodePage& named = CodePage::get(given);
    if (&named != page)
      throw UsageError(file + ": --encoding " + given + ", but the file declares " + declared +
                       " in its first line; drop --encoding or change the declaration");
  }
  return *page;
}

const uint8_t* host_mapping_table(const CodePage& code_page,
                                  const std::vector<uint8_t>* host_table) {
  return host_table != nullptr ? host_table->data() : code_page.lower_case();
}

}  // namespace kvcli
