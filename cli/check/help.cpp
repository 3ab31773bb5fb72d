// The text of kestrvol check --help (cli/check/help.h).
#include "cli/check/help.h"

#include "cli/common/conversion.h"
#include "cli/common/session.h"

namespace kvcli {
namespace check {

namespace {

// Builds the text of check --help from one fixed literal and the option lines that help() adds
// after it. kHelp ends with its options heading and a line break, so whatever help() appends must
// begin with an option line. The figures in the prose are typed by hand and tied to no constant:
// the split 12, 12, 7, 7, 7 and the limit of 255 bytes stand again in cli/check/names.cpp, and
// exit statuses 0 and 1 are what report() returns. When one of these changes in the code, the text
// stays stale until it is edited here too.
const char kHelp[] =
    "usage: kestrvol check FILE [--suggest] [--highest-language N] [--double-byte]\n"
    "\n"
    "Lints the language data of a messages file. Every language of the file up\n"
    "to the highest language (default 13) is loaded through the module and its\n"
    "messages are read once more here. Each finding is one line:\n"
    "  FILE: WHAT                                        (the whole file)\n"
    "  FILE: language L, message N: WHAT\n"
    "  FILE: language L, format NAME[, width W | widths A to B]: WHAT\n"
    "then a last line sums up. A finding that others follow from comes first\n"
    "and counts them (\"..., and N findings that follow from it\"): they are the\n"
    "findings the data no longer give once that cause is repaired, and are not\n"
    "listed. Such causes:\n"
    "  - a file that begins with a UTF-8 byte-order mark, which the host's\n"
    "    reader refuses (the rest is checked; the finding gives the command that\n"
    "    converts the file);\n"
    "  - messages typed in UTF-8 (every message is UTF-8 and some hold\n"
    "    multi-byte sequences): the module takes each byte for a character; the\n"
    "    finding gives the iconv command that converts the file to the code page\n"
    "    of --encoding, and the repair is that conversion;\n"
    "  - a name message (months, abbreviations, weekdays) that begins or ends\n"
    "    with a blank, which makes an empty name and moves the later names;\n"
    "  - a row number over 32767, with the value the module reads (16 bits,\n"
    "    wrapping; the repair reads 32767).\n"
    "Other findings:\n"
    "  - a language other than 13 and 0: the module never loads it (it asks for\n"
    "    language 13 and falls back to language 0);\n"
    "  - month abbreviations with capitals after the first letter, when routine\n"
    "    3 or 4 serves a format: those routines write the bytes after the first\n"
    "    through the host's mapping table (the table the module reads), routines\n"
    "    1 and 6 and the date part of HUNDFDT as stored;\n"
    "  - a missing message (the module cannot load the language);\n"
    "  - row numbers cut by a stray byte (neither digit nor blank), missing\n"
    "    numbers, text after the numbers, numbers over 32767 (they wrap);\n"
    "  - a row naming a routine outside 0 to 9 (stars, status 8001d816), row 1\n"
    "    naming routine 7 (the date part of HUNDFDT then uses routine 1);\n"
    "  - word-date settings (row 3) or weekday-date settings (row 4) that do\n"
    "    not ascend, naming each layout no width reaches;\n"
    "  - name messages that do not fit the 500-byte name text, a count of names\n"
    "    other than 45 (and per message other than 12, 12, 7, 7, 7), a word\n"
    "    message not beginning with \"!\", a name over 255 bytes, an empty name\n"
    "    (an empty month abbreviation writes nothing; an empty entry 44 gives a\n"
    "    blank date separator);\n"
    "  - a default width outside the smallest and largest width, a smallest\n"
    "    width above the largest or below 1, the same for the decimals;\n"
    "  - a word-date layout (routines 3 and 4) that can compose more than the\n"
    "    80 bytes of the routine's local text;\n"
    "  - widths at which the routine writes nothing (a blank field);\n"
    "  - for every format and every width from its smallest to its largest, a\n"
    "    text that is cut;\n"
    "  - HUNDFDT: a date area that cuts the date part, a width that writes less\n"
    "    of the time than the width below it, and widths that drop some of the\n"
    "    format's default decimals.\n"
    "\n"
    "What a width gives is computed by the module's own layout code: the text\n"
    "the routine composes there, for every month and weekday with a two-digit\n"
    "day from 2010 on, so that the longest names are reached. A width cuts when\n"
    "that text is longer than the field; the finding names such a date and\n"
    "shows the field the module writes for it. HUNDFDT is checked at its\n"
    "default decimals with its time part; the blank before a time the width\n"
    "has no room for is not text, and a field that ends inside the decimals\n"
    "drops decimals rather than cutting the text. Consecutive widths with the\n"
    "same cause are one finding (\"widths 22 to 32767\"), a field over 64 bytes\n"
    "is quoted as its first and last 32, and a kind of width finding has at\n"
    "most 32 lines a format, then one line that counts the rest.\n"
    "\n"
    "--suggest prints, instead of the findings, the twelve row messages of each\n"
    "complete language computed from its names, to paste into the file: the\n"
    "computation of kestrvol init (see kestrvol init --help), keeping each row's\n"
    "routine and HUNDFDT's decimals. A width the module fixes that the names do\n"
    "not fit, or a language with missing messages, is a comment line \"# ...\"\n"
    "and exit status 1.\n"
    "\n"
    "Exit status: 0 clean, 1 findings, 2 a file that cannot be used (unreadable,\n"
    "not a messages file, or no language data).\n"
    "\n"
    "Options:\n";

}  // namespace

// Composes a new string on each call and keeps no state, so the order of calls does not matter.
// The options that belong to check come first, then the two blocks shared through the cli/common
// headers, which are appended as they stand. An option added for check alone goes into the literal
// below. The default of 13 for --highest-language is printed here and also in the prose of kHelp,
// so both places have to change together.
std::string help() {
  // The explicit std::string makes the first + a string operation, since two plain character
  // arrays cannot be added. The literals in between are joined by the compiler before any + runs,
  // so a break in the source is no break in the output: "of the file " and "(default 13)\n" print
  // as one line, and the blank at the end of the first piece keeps the words apart. Only \n ends a
  // printed line. Descriptions start after 27 characters, and continuation lines carry 27 blanks
  // to stay in that column.
  return std::string(kHelp) +
         "  --suggest                print the row messages computed from each\n"
         "                           language's names instead of the findings\n"
         "  --highest-language N     check the languages 0 to N of the file "
         "(default 13)\n"
         "  --double-byte            load them as double-byte text (widths "
         "doubled)\n"
         "  --module PATH            the module file (default: KESTRVOL_MODULE, "
         "else\n"
         "                           kestrvol.so / kestrvol.dll next to bin/)\n" +
         kInputEncodingHelp + kTextOptionsHelp;
}

}  // namespace check
}  // namespace kvcli
