// The module on the replacement host for the commands: the host options,
// the bundled data and the session (cli/common/session.h).
#include "cli/common/session.h"

#include <cstdio>

#include <cstdlib>
#include <utility>
#include <vector>

#include "catalogue/loader.h"
#include "cli/common/codepage.h"
#include "cli/common/data_code_page.h"
#include "cli/common/output.h"
#include "host/module.h"
#include "host/platform.h"
#include "kestrvol_version.h"

namespace kvcli {

// Shared by the host options' help and check's.
#define KV_INPUT_ENCODING_HELP \
    "  --input-encoding UTF-8   the messages file is UTF-8 (a byte-order mark is\n" \
    "                           dropped): it is converted to the data's code page\n" \
    "                           (the first line's \"# encoding: NAME\", else\n" \
    "                           --encoding, else ISO-8859-2) as it is read; a\n" \
    "                           character the code page lacks is an error naming\n" \
    "                           its line and column\n"

const char kInputEncodingHelp[] = KV_INPUT_ENCODING_HELP;

const char kHostOptionsHelp[] =
    "  --messages FILE          language data: a messages file (default: the\n"
    "                           bundled data, data/languages.msg of this build,\n"
    "                           or the file KESTRVOL_DATA names); at most 16 MiB,\n"
    "                           each line at most 64 KiB\n"
    KV_INPUT_ENCODING_HELP
    "  --highest-language N     the host's highest language number, -32768 to\n"
    "                           32767 (default 13: the module loads language 13,\n"
    "                           Hungarian in the bundled data; below 13 it loads\n"
    "                           language 0, English in the bundled data)\n"
    "  --double-byte            the host's text is double-byte (the module then\n"
    "                           doubles the largest and default widths); so is\n"
    "                           the text of a double-byte code page (BIG5 ...)\n"
    "  --mapping-table FILE     the host's character mapping table: a file of 256\n"
    "                           bytes, byte b mapped to byte b of the file (default:\n"
    "                           the lower case of the data's code page)\n"
    "  --module PATH            the module file (default: KESTRVOL_MODULE, else\n"
    "                           kestrvol.so / kestrvol.dll of this build, next to\n"
    "                           bin/); a module of another release or build is\n"
    "                           refused\n";

static_assert(kvhost::kMessagesFileLimit == 16u << 20 && kvhost::kMessagesLineLimit == 64u << 10,
              "the help above gives the messages file limits as 16 MiB and 64 KiB");

const char kDataEncodingHelp[] =
    "  --encoding NAME          the data's code page (its mapping table, and what\n"
    "                           --input-encoding UTF-8 converts to): a glibc\n"
    "                           charmap name or alias of one or two bytes a\n"
    "                           character; default: the file's first line's\n"
    "                           \"# encoding: NAME\", else ISO-8859-2; one that\n"
    "                           disagrees with the declaration is an error\n";

// For commands whose only options are the host's and --encoding. False means the help was written
// and flushed, so the caller has nothing left to run; an argument that nothing here takes goes to
// args.reject().
bool read_host_options_only(Args& args, const char* help, HostOptions* options) {
  while (!args.done()) {
    if (args.flag("--help") || args.flag("-h")) {
      write_all(stdout, std::string(help) + kHostOptionsHelp + kDataEncodingHelp);
      finish_output(stdout);
      return false;
    }
    if (take_host_option(args, options)) continue;
    if (args.value("--encoding", &options->encoding)) continue;
    args.reject();
  }
  return true;
}

// Takes at most one option per call and mostly just stores it: files are opened and the
// --input-encoding name is checked later, in read_messages and the Session constructor. Only the
// language number and empty file names are checked here.
bool take_host_option(Args& args, HostOptions* options) {
  std::string value;
  if (args.value("--messages", &value)) {
    if (value.empty()) throw UsageError("--messages needs a file name");
    options->messages = value;
    return true;
  }
  if (args.value("--input-encoding", &value)) {
    options->input_encoding = value;
    return true;
  }
  if (args.value("--highest-language", &value)) {
    // The locale record holds it as a signed 16-bit number.
    options->highest_language = parse_int(value, "--highest-language", INT16_MIN, INT16_MAX);
    return true;
  }
  if (args.flag("--double-byte")) {
    options->double_byte = true;
    return true;
  }
  if (args.value("--module", &value)) {
    options->module = value;
    return true;
  }
  if (args.value("--mapping-table", &value)) {
    if (value.empty()) throw UsageError("--mapping-table needs a file name");
    options->mapping_table = value;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Language data
// ---------------------------------------------------------------------------
std::string bundled_data_path() {
  const char* chosen = std::getenv("KESTRVOL_DATA");
  // A variable that is set but empty counts as not set.
  if (chosen != nullptr && chosen[0] != '\0') return chosen;
  const char s = kvhost::path_separator();
  const std::string tail = std::string() + s + ".." + s + "data" + s + "languages.msg";
  const std::string program = kvhost::executable_path();
  const size_t cut = program.find_last_of("/\\");
  // A program path without a separator stands for the current folder. A program at
  // /opt/kv/bin/tool gives /opt/kv/bin/../data/languages.msg.
  const std::string folder = cut == std::string::npos ? std::string(".") : program.substr(0, cut);
  return folder + tail;
}

namespace {

// Compares without hyphens, underscores and ASCII case, so UTF-8, utf8 and Utf_8 all reduce to
// "utf8". The case is folded by hand so that the locale has no say.
bool is_utf8_name(const std::string& name) {
  std::string key;
  for (char c : name) {
    if (c == '-' || c == '_') continue;
    key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  }
  return key == "utf8";
}

}  // namespace

// Reads the file, settles its code page, converts it if it is UTF-8, then parses it, in that
// order: the conversion needs the code page as its target, and the parser is given text already in
// that code page. code_page may be null when the caller does not need it.
kvhost::MessageTable read_messages(const std::string& path, const HostOptions& options,
                                   const CodePage** code_page) {
  // Checked before the file is touched, so a wrong option is reported even when the file cannot be
  // read.
  if (!options.input_encoding.empty() && !is_utf8_name(options.input_encoding))
    throw UsageError("--input-encoding takes only UTF-8, not " + options.input_encoding);
  std::string bytes;
  std::string error;
  if (!kvhost::read_messages_file(path, &bytes, &error)) throw FileError(error);
  const CodePage* settled;
  try {
    // The unconverted bytes are enough for this, as the declaration is looked for behind a
    // byte-order mark too.
    settled = &settle_code_page(bytes, path, options.encoding);
  } catch (const CodePageError& e) {
    // A CodePageError here comes from the name given with --encoding, so it is a usage error. A
    // bad name declared in the file arrives as a FileError and passes through.
    throw UsageError(e.what());
  }
  if (code_page) *code_page = settled;
  if (!options.input_encoding.empty()) {
    try {
      bytes = messages_file_to_code_page(bytes, *settled, path);
    } catch (const CodePageError& e) {
      // The same exception type is the file's fault here: its text does not convert to the settled
      // code page.
      throw FileError(e.what());
    }
  }
  kvhost::MessageTable table;
  // The byte-order mark is looked for only once parsing has failed, so a file that parses is never
  // refused for it.
  if (!kvhost::parse_messages(bytes, path, &table, &error)) {
    // The mark is invisible in the line the reader quotes: named instead.
    if (bytes.compare(0, 3, "\xef\xbb\xbf") == 0)
      throw FileError(path + ": begins with a UTF-8 byte-order mark (the bytes ef bb bf), which the "
                      "host's reader takes for text of the first line; drop it (tail -c +4 " + path +
                      " > NEW), or read the file with --input-encoding UTF-8 if it is UTF-8 text");
    throw FileError(error);
  }
  return table;
}

// Sets what the host derives from the data's code page, so it belongs before Session::load asks
// the module for the catalogue. --double-byte can only switch the mode on: without it, a
// double-byte code page still does.
void use_code_page(Session& session, const CodePage& code_page, const HostOptions& options) {
  kvhost::Host& host = session.host();
  host.set_char_mapping(host_mapping_table(code_page, session.host_table()));
  host.set_double_byte(options.double_byte || code_page.double_byte());
}

// ---------------------------------------------------------------------------
// The session
// ---------------------------------------------------------------------------
std::vector<uint8_t> read_mapping_table(const HostOptions& options) {
  // An empty result means that no table was given; a table that was read is never empty, as its
  // size is checked below.
  if (options.mapping_table.empty()) return {};
  std::string bytes;
  std::string error;
  // One byte more than a table: a longer file is told apart without reading it all.
  if (!kvhost::read_file_prefix(options.mapping_table, kMappingTableSize + 1, &bytes, &error))
    throw FileError(error);
  // With the read capped at one byte over, the true size of a longer file is unknown, so the
  // message says "more"; for a shorter file it gives the count.
  if (bytes.size() != kMappingTableSize)
    throw FileError(options.mapping_table + ": a mapping table is " +
                    std::to_string(kMappingTableSize) + " bytes, this file " +
                    (bytes.size() > kMappingTableSize ? "more" : std::to_string(bytes.size())));
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

namespace {

// A text of the image information: its bytes up to the first zero byte,
// never past the field.
template <size_t kSize>
std::string image_text(const char (&text)[kSize]) {
  // The bound is tested before the byte, so a field filled to its end without a zero byte is not
  // read past.
  size_t n = 0;
  while (n < kSize && text[n] != 0) ++n;
  return std::string(text, n);
}

// Refuses a module of another release or build than the tool's.
void require_own_build(const kvhost::ModuleOnHost& loaded) {
  const kv::ImageInformation& image = *loaded.image();
  const std::string release = image_text(image.release);
  const std::string build = image_text(image.build);
  // Both texts must match: the same release built differently may lay out the work area otherwise,
  // and session.area() is read directly through the tool's own types.
  if (release == KV_RELEASE_TEXT && build == KV_BUILD_TEXT) return;
  throw FileError(loaded.module_path() + ": a module of release " + release + " (" + build +
                  "), not the tool's own " KV_RELEASE_TEXT " (" KV_BUILD_TEXT
                  "): the tool reads its work area, whose layout is the tool's build's");
}

}  // namespace

// Sets up the host, opens the module and checks its build, but loads no messages: area_ stays null
// until load succeeds. Any failure throws, so a constructed session has a module of the tool's own
// build.
Session::Session(const HostOptions& options) {
  kvhost::Host& host = loaded_.host();
  host.set_highest_language(static_cast<int16_t>(options.highest_language));
  host.set_double_byte(options.double_byte);
  // Held in a member, since the host is handed a pointer to its bytes and use_code_page asks for
  // the table again later.
  host_table_ = read_mapping_table(options);
  // Null is passed explicitly because data() of an empty vector need not be null. use_code_page
  // puts the code page's own table in its place.
  host.set_char_mapping(host_table_.empty() ? nullptr : host_table_.data());
  std::string error;
  if (!loaded_.open(options.module, &error)) throw FileError(error);
  require_own_build(loaded_);
}

// May be called repeatedly on one session. area_ is replaced only after the module has accepted
// the catalogue, and then refers to the newest environment's work area.
void Session::load(kvhost::MessageTable messages) {
  // Every load gets a task environment of its own, so that the module
  // builds a fresh WorkArea for it.
  kvhost::Host& host = loaded_.host();
  int index = 0;
  // A null area_ marks the first load, which uses environment 0; later loads add one.
  if (area_ != nullptr) index = host.add_environment();
  host.set_current_environment(index);
  // Goes to the environment made current just above, and must be in place before ask_catalogue has
  // the module read it.
  host.set_messages(std::move(messages));
  std::string error;
  if (!loaded_.ask_catalogue(&error)) throw FileError(error);
  // Looked up by this load's index, as an earlier pointer belongs to another environment.
  area_ = kvhost::work_area(host, index);
  if (!area_) throw FileError(loaded_.module_path() + ": the module set up no work area");
}

namespace {

// The messages of a language the table lacks: "message 262", "messages 262
// and 270", "messages 39 to 55".
std::string missing_messages(const kvhost::MessageTable& table, int language) {
  std::vector<std::string> runs;
  int32_t count = 0;
  // Walks the language's messages in order and gathers missing neighbours into runs. i moves on
  // either here, past a message that is present, or in the inner loop, past a whole run.
  for (int32_t i = 0; i < kv::kMessagesPerLanguage;) {
    const int32_t first = kv::message_number(language, i);
    if (table.find(first) != table.end()) {
      ++i;
      continue;
    }
    int32_t last = first;
    while (++i < kv::kMessagesPerLanguage && table.find(last + 1) == table.end()) ++last;
    // Counts messages, not runs: 39 to 55 adds 17. The total only chooses between "message" and
    // "messages".
    count += last - first + 1;
    // A run of one is written "262", of two "262 and 263", of three or more "39 to 55".
    runs.push_back(std::to_string(first) +
                   (last == first ? "" : (last == first + 1 ? " and " : " to ") + std::to_string(last)));
  }
  // Runs are joined by commas with "and" before the last: "messages 12, 39 to 55 and 70".
  std::string out = count == 1 ? "message " : "messages ";
  for (size_t r = 0; r < runs.size(); ++r)
    out += (r == 0 ? "" : r + 1 == runs.size() ? " and " : ", ") + runs[r];
  return out;
}

// The full range of message numbers a language occupies, whether or not the table has them.
std::string messages_of(int language) {
  return "messages " + std::to_string(kv::message_number(language, 0)) + " to " +
         std::to_string(kv::message_number(language, kv::kMessagesPerLanguage - 1));
}

}  // namespace

// Reads the data, applies its code page to the host, loads it into the session, then judges from
// the work area which language the module took. Returns the settled code page for converting the
// text later; throws FileError when no language is complete.
const CodePage& load_language_data(Session& session, const HostOptions& options) {
  const std::string path = options.messages.empty() ? bundled_data_path() : options.messages;
  const CodePage* code_page = nullptr;
  // Reading comes first, so a bad file throws before the session is changed.
  kvhost::MessageTable messages = read_messages(path, options, &code_page);
  use_code_page(session, *code_page, options);
  // The table is moved away here, so the checks below look at the host's copy instead.
  session.load(std::move(messages));
  // The module records the language it loaded, and none when neither
  // language could be loaded in full: the formats would then work on
  // whatever part of the data it read.
  const kvhost::MessageTable& kept = session.host().messages();
  // The language the module tries first: its own one, or the fallback when the highest language
  // number is below that.
  const int first = kv::language_read(kv::kOwnLanguage, options.highest_language);
  // A negative number is the module's mark for no language loaded.
  if (session.area().loaded_language >= 0) {
    // The fallback, said: the formats are then in another language than
    // the one asked for, with the same exit status.
    if (session.area().loaded_language != first) {
      // Names the range and the gaps, so that the user can see which messages to add to get the
      // language asked for.
      const std::string warning = "kestrvol: warning: " + path + ": language " + std::to_string(first) +
                                  " (" + messages_of(first) + ") lacks " + missing_messages(kept, first) +
                                  ": the module formats with language " +
                                  std::to_string(session.area().loaded_language) + "\n";
      // Goes to stderr, so the command's output on stdout stays as it would be without the
      // warning.
      std::fputs(warning.c_str(), stderr);
    }
    return *code_page;
  }
  // The parenthesis opened here is closed in both branches below.
  std::string why = path + ": no complete language to format with: the module reads language " +
                    std::to_string(first) + " (" + messages_of(first);
  // Here the fallback was the only language tried, so the text explains why the module's own was
  // passed over: with --highest-language 5, "the highest language 5 is below 13". The other branch
  // lists the gaps of the first language, then names the fallback.
  if (first != kv::kOwnLanguage) {
    why += "; the highest language " + std::to_string(options.highest_language) + " is below " +
           std::to_string(kv::kOwnLanguage) + ")";
  } else {
    why += ")";
    why += ", which lacks " + missing_messages(kept, first) + ", then language " +
           std::to_string(kv::kFallbackLanguage) + " (" + messages_of(kv::kFallbackLanguage) +
           ")";
  }
  // Completes both branches, as each ends by naming the fallback language.
  why += ", which lacks " + missing_messages(kept, kv::kFallbackLanguage);
  throw FileError(why);
}

}  // namespace kvcli
