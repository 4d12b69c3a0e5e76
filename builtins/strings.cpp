#include "builtins/strings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "builtins/family.h"
#include "builtins/format.h"
#include "builtins/messages.h"
#include "lisp/message.h"
#include "lisp/text_trace.h"
#include "util/dbcs.h"
#include "util/path.h"

namespace builtins {

namespace {

// Results beyond this size are refused as if memory had run out: a script
// asking for them is mistaken, and the process must not be taken down by one.
constexpr std::size_t kMaxResultBytes = std::size_t{16} << 20;

Cell* first_arg(Cell* args) { return lisp::car(args); }
Cell* second_arg(Cell* args) { return lisp::car(lisp::cdr(args)); }
Cell* third_arg(Cell* args) { return lisp::car(lisp::cdr(lisp::cdr(args))); }

std::string_view text_of(const Cell* c) { return c->text ? std::string_view(c->text) : std::string_view(); }
bool is_text(const Cell* c) { return lisp::is_string(c) && c->text; }

Cell* truth(bool yes) { return yes ? lisp::t_cell() : nullptr; }

// A fresh String, or nil with the memory message when the text registry
// refuses it.
Cell* fresh_string(LispInterpreter& interpreter, std::string_view text) {
    Cell* cell = lisp::make_string(interpreter, text);
    if (lisp::is_string(cell)) return cell;
    return lisp::fail(msg::kStrcatNoMemory);
}

Cell* position(LispInterpreter& interpreter, std::optional<std::size_t> at) {
    return at ? lisp::make_integer(interpreter, static_cast<std::int32_t>(*at)) : nullptr;
}

// --- concat -----------------------------------------------------------

// The text a value contributes to a concatenation: a String its text, a
// Symbol its name, an Integer its decimal form; anything else nothing.
std::string piece(const Cell* x) {
    if ((lisp::is_string(x) || lisp::is_symbol(x)) && x->text) return x->text;
    if (lisp::is_integer(x)) return std::to_string(x->value);
    return {};
}

std::optional<std::string> concatenate(Cell* args) {
    std::string out;
    for (; lisp::is_cons(args); args = args->cdr) {
        std::string p = piece(args->car);
        if (out.size() + p.size() > kMaxResultBytes) return std::nullopt;
        out += p;
    }
    return out;
}

Cell* bi_concat(LispInterpreter& interpreter, Cell* args, int) {
    std::optional<std::string> text = concatenate(args);
    if (!text) return lisp::fail(msg::kStrcatNoMemory);
    return fresh_string(interpreter, *text);
}

// --- sprintf ----------------------------------------------------------

Cell* report_format_error(const FormatResult& result) {
    switch (result.error) {
    case FormatError::MissingArgument: lisp::lisp_message(1, "sprintf: the format needs more arguments\n"); break;
    case FormatError::Mismatch:
        lisp::lisp_message(1, "sprintf: argument %d does not suit its conversion\n", result.argument);
        break;
    case FormatError::Unsupported: lisp::lisp_message(1, "sprintf: unsupported conversion in the format\n"); break;
    case FormatError::None: break;
    }
    return nullptr;
}

// A mismatch between the format and the arguments is a script error: it is
// reported and the result is nil (see builtins/format.h for the rules).
Cell* bi_sprintf(LispInterpreter& interpreter, Cell* args, int count) {
    if (count == 0) return nullptr;
    if (!is_text(first_arg(args))) return lisp::usage_error(interpreter);
    std::vector<const Cell*> values;
    for (Cell* rest = args->cdr; lisp::is_cons(rest); rest = rest->cdr) values.push_back(rest->car);
    FormatResult result = format_text(text_of(args->car), values);
    if (result.error != FormatError::None) return report_format_error(result);
    return fresh_string(interpreter, result.text);
}

// --- case conversion --------------------------------------------------

// Converts the bytes from start up to end. The walk starts at the beginning
// of the text so that a double-byte character is always passed over whole,
// even when start falls on its second byte; a lead byte just before end stays
// and ends the conversion.
void convert_case(char* text, std::int64_t start, std::int64_t end, unsigned char (*fold)(unsigned char)) {
    for (std::int64_t i = 0; i < end && text[i] != '\0'; ++i) {
        if (util::is_lead_byte(text[i])) {
            if (i + 1 >= end || text[i + 1] == '\0') return;
            ++i;
            continue;
        }
        if (i >= start) text[i] = static_cast<char>(fold(static_cast<unsigned char>(text[i])));
    }
}

Cell* change_case(LispInterpreter& interpreter, Cell* args, int count, const char* count_usage,
                  const util::MessageText& not_string, unsigned char (*fold)(unsigned char)) {
    if (count < 1 || count > 3) return lisp::fail(count_usage);
    Cell* copy = lisp::copy_tree(interpreter, first_arg(args));
    if (!is_text(copy)) return lisp::fail(not_string);
    std::int64_t length = static_cast<std::int64_t>(std::strlen(copy->text));
    std::int64_t start = count >= 2 ? lisp::int_value(second_arg(args)) : 0;
    std::int64_t end = length;
    if (count == 3) end = std::min<std::int64_t>(end, lisp::int_value(third_arg(args)));
    convert_case(copy->text, start, end, fold);
    return copy;
}

Cell* bi_string_downcase(LispInterpreter& interpreter, Cell* args, int count) {
    return change_case(interpreter, args, count, "string-downcase: (string-downcase string [startpoint] [endpoint])\n",
                       msg::kDowncaseNoString, util::ascii_lower);
}

Cell* bi_string_upcase(LispInterpreter& interpreter, Cell* args, int count) {
    return change_case(interpreter, args, count, "string-upcase: (string-upcase string [startpoint] [endpoint])\n",
                       msg::kUpcaseNoString, util::ascii_upper);
}

// --- subseq -----------------------------------------------------------

// The bytes from start up to end, with the halves of double-byte characters
// cut by either bound made spaces, so the result is exactly as wide as the
// range asked for (within the text). A negative start counts as 0.
std::string subsequence(std::string_view text, std::int64_t start, std::int64_t end, bool end_given) {
    std::string out;
    std::int64_t length = static_cast<std::int64_t>(text.size());
    std::int64_t pos = std::max<std::int64_t>(start, 0);
    if (pos >= length || pos >= end) return out;
    if (util::ends_in_lead_byte(text, static_cast<std::size_t>(pos))) {
        out += ' ';
        ++pos;
    }
    std::int64_t stop = std::min(end, length);
    if (pos < stop) out.append(text.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(stop - pos)));
    if (end_given && pos < stop && util::ends_in_lead_byte(text, static_cast<std::size_t>(stop))) out.back() = ' ';
    return out;
}

Cell* bi_subseq(LispInterpreter& interpreter, Cell* args, int count) {
    if (count != 2 && count != 3) return lisp::fail(msg::kSubseqUsage);
    Cell* copy = lisp::copy_tree(interpreter, first_arg(args));
    if (!is_text(copy)) {
        lisp::fail(msg::kSubseqUsage);
        return copy;
    }
    std::int64_t end = count == 3 ? lisp::int_value(third_arg(args)) : INT32_MAX;
    return fresh_string(interpreter, subsequence(copy->text, lisp::int_value(second_arg(args)), end, count == 3));
}

// --- single characters ------------------------------------------------

// The bytes of a character code: one byte up to 255 (negative values taken
// modulo 256), else the lead byte c >> 8 and the second byte c modulo 256. A
// NUL byte ends the text.
std::string character_bytes(std::int32_t c) {
    auto code = static_cast<std::uint32_t>(c);
    std::string out;
    if (c <= 255) {
        out += static_cast<char>(code & 0xFF);
    } else {
        out += static_cast<char>((code >> 8) & 0xFF);
        out += static_cast<char>(code & 0xFF);
    }
    return out.substr(0, out.find('\0'));
}

Cell* bi_string(LispInterpreter& interpreter, Cell* args, int) {
    return fresh_string(interpreter, character_bytes(lisp::int_value(first_arg(args))));
}

// n bytes of c; a double-byte c is written whole, so an odd n gives n + 1
// bytes (n counts screen columns).
Cell* bi_string_fill(LispInterpreter& interpreter, Cell* args, int) {
    Cell* c = first_arg(args);
    Cell* n = second_arg(args);
    if (!lisp::is_integer(c) || !lisp::is_integer(n)) return lisp::fail("(string-fill <char> <n>)\n");
    if (n->value <= 0) return fresh_string(interpreter, "");
    auto wanted = static_cast<std::size_t>(n->value);
    if (wanted > kMaxResultBytes) return lisp::fail("string-fill: the text would be too long\n");
    auto code = static_cast<std::uint32_t>(c->value);
    std::string out;
    if (c->value > 256) {
        const char pair[2] = {static_cast<char>((code >> 8) & 0xFF), static_cast<char>(code & 0xFF)};
        while (out.size() < wanted) out.append(pair, 2);
    } else {
        out.assign(wanted, static_cast<char>(code & 0xFF));
    }
    return fresh_string(interpreter, out.substr(0, out.find('\0')));
}

Cell* bi_char(LispInterpreter& interpreter, Cell* args, int) {
    Cell* s = first_arg(args);
    if (!is_text(s)) return lisp::usage_error(interpreter);
    std::string_view text = text_of(s);
    std::int32_t i = lisp::int_value(second_arg(args));
    if (i < 0 || static_cast<std::size_t>(i) >= text.size()) return nullptr;
    return lisp::make_integer(interpreter, static_cast<unsigned char>(text[static_cast<std::size_t>(i)]));
}

// --- searching --------------------------------------------------------

// Position of the first (or last) character c in text. A code up to 255
// finds single bytes only, never the second byte of a double-byte character;
// a larger code finds double-byte characters only.
std::optional<std::size_t> find_character(std::string_view text, std::int32_t c, bool last) {
    auto code = static_cast<std::uint32_t>(c);
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        bool match = false;
        if (util::is_lead_byte(byte)) {
            if (i + 1 >= text.size()) break;
            auto second = static_cast<unsigned char>(text[i + 1]);
            match = c > 255 && (code >> 8) == byte && (code & 0xFF) == second;
            if (match) found = i;
            ++i;
        } else {
            match = c >= 0 && code == byte;
            if (match) found = i;
        }
        if (match && !last) break;
    }
    return found;
}

Cell* search_character(LispInterpreter& interpreter, Cell* args, bool last, const char* usage_text) {
    Cell* s = first_arg(args);
    Cell* c = second_arg(args);
    if (!is_text(s) || !c) return lisp::fail(usage_text);
    return position(interpreter, find_character(text_of(s), lisp::int_value(c), last));
}

Cell* bi_index(LispInterpreter& interpreter, Cell* args, int) {
    return search_character(interpreter, args, false, "(strchr <string> <char>)\n");
}
Cell* bi_rindex(LispInterpreter& interpreter, Cell* args, int) {
    return search_character(interpreter, args, true, "(strrchr <string> <char>)\n");
}

// By memmem: string_view::find tries every place where the first byte
// matches, and in a list of " p:k " tags that is every few bytes.
std::optional<std::size_t> find_bytes(std::string_view text, std::string_view what) {
    if (what.empty()) return 0;
    const void* at = memmem(text.data(), text.size(), what.data(), what.size());
    if (!at) return std::nullopt;
    return static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
}

Cell* bi_strstr(LispInterpreter& interpreter, Cell* args, int) {
    Cell* s = first_arg(args);
    Cell* t = second_arg(args);
    if (!is_text(s) || !is_text(t)) return lisp::usage_error(interpreter);
    return position(interpreter, find_bytes(text_of(s), text_of(t)));
}

// Both texts are case-converted copies, so positions are those of s.
Cell* bi_stristr(LispInterpreter& interpreter, Cell* args, int) {
    Cell* s = first_arg(args);
    Cell* t = second_arg(args);
    if (!is_text(s) || !is_text(t)) return lisp::usage_error(interpreter);
    std::string text(text_of(s));
    std::string what(text_of(t));
    util::to_lower_dbcs(text);
    util::to_lower_dbcs(what);
    return position(interpreter, find_bytes(text, what));
}

// --- comparing --------------------------------------------------------

// strcmp's value: the difference of the first differing bytes, unsigned.
std::optional<int> compare_texts(Cell* args) {
    Cell* s = first_arg(args);
    Cell* t = second_arg(args);
    if (!is_text(s) || !is_text(t)) {
        lisp::fail("(strcmp <string1> <string2>)\n");
        return std::nullopt;
    }
    auto a = reinterpret_cast<const unsigned char*>(s->text);
    auto b = reinterpret_cast<const unsigned char*>(t->text);
    while (*a && *a == *b) ++a, ++b;
    return int{*a} - int{*b};
}

Cell* bi_strcmp(LispInterpreter& interpreter, Cell* args, int) {
    std::optional<int> order = compare_texts(args);
    return order ? lisp::make_integer(interpreter, *order) : nullptr;
}

template <typename Relation>
Cell* compare_with(Cell* args, Relation relation) {
    std::optional<int> order = compare_texts(args);
    return order ? truth(relation(*order, 0)) : nullptr;
}

Cell* bi_string_less(LispInterpreter&, Cell* args, int) { return compare_with(args, [](int a, int b) { return a < b; }); }
Cell* bi_string_less_equal(LispInterpreter&, Cell* args, int) { return compare_with(args, [](int a, int b) { return a <= b; }); }
Cell* bi_string_equal(LispInterpreter&, Cell* args, int) { return compare_with(args, [](int a, int b) { return a == b; }); }
Cell* bi_string_not_equal(LispInterpreter&, Cell* args, int) { return compare_with(args, [](int a, int b) { return a != b; }); }
Cell* bi_string_greater(LispInterpreter&, Cell* args, int) { return compare_with(args, [](int a, int b) { return a > b; }); }
Cell* bi_string_greater_equal(LispInterpreter&, Cell* args, int) { return compare_with(args, [](int a, int b) { return a >= b; }); }

// The 1-based number of the first ending that s has, ignoring ASCII case.
// Endings after the first that are not strings never match.
Cell* bi_string_tail_equal(LispInterpreter& interpreter, Cell* args, int count) {
    const char* usage_text = "(string-tail= <str> <ext> <ext2> ...)\n";
    if (count < 2 || !is_text(first_arg(args)) || !is_text(second_arg(args))) return lisp::fail(usage_text);
    std::string_view text = text_of(args->car);
    std::int32_t number = 1;
    for (Cell* e = args->cdr; lisp::is_cons(e); e = e->cdr, ++number)
        if (is_text(e->car) && util::has_suffix_ignore_case(text, text_of(e->car)))
            return lisp::make_integer(interpreter, number);
    return nullptr;
}

// --- string-split -----------------------------------------------------

Cell* bi_string_split(LispInterpreter& interpreter, Cell* args, int) {
    std::optional<std::string> text = concatenate(args);
    if (!text) return lisp::fail(msg::kStrcatNoMemory);
    SplitWords split = split_words(*text);
    if (split.unbalanced) lisp::lisp_message(1, "string-split: unballanced double quotation.\n");
    lisp::ListBuilder list(interpreter);
    for (const std::string& word : split.words) {
        Cell* cell = lisp::make_string(interpreter, word);
        if (!lisp::is_string(cell)) return lisp::fail(msg::kStrcatNoMemory);
        list.append(cell);
    }
    if (list.failed()) return lisp::fail(msg::kStrcatNoMemory);
    return list.list();
}

constexpr FunctionKind kEvaluated = FunctionKind::Builtin;

}  // namespace

SplitWords split_words(std::string_view text) {
    SplitWords result;
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && text[i] == ' ') ++i;
        if (i >= text.size()) return result;
        std::string word;
        bool quoted = false;
        for (; i < text.size() && (quoted || text[i] != ' '); ++i) {
            if (text[i] != '"') {
                word += text[i];
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                word += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        }
        if (quoted) result.unbalanced = true;
        result.words.push_back(std::move(word));
    }
}

// What the rows promise (see lisp/builtin.h): every handler here only
// borrows its arguments; the tests and searches are repeatable too.
constexpr unsigned kBorrows = lisp::kBorrowsArguments;
constexpr unsigned kPure = lisp::kRepeatable | lisp::kBorrowsArguments;

const BuiltinEntry kStringBuiltins[26] = {
    {"char", kEvaluated, 2, bi_char, kPure, "(char <string> <index>)\n"},
    {"concat", kEvaluated, kAnyArity, bi_concat, kBorrows},
    {"index", kEvaluated, 2, bi_index, kPure},
    {"rindex", kEvaluated, 2, bi_rindex, kPure},
    {"sprintf", kEvaluated, kAnyArity, bi_sprintf, kBorrows, "(sprintf <format> <arg> ...)\n"},
    {"strcat", kEvaluated, kAnyArity, bi_concat, kBorrows},
    {"strchr", kEvaluated, 2, bi_index, kPure},
    {"strcmp", kEvaluated, 2, bi_strcmp, kPure},
    {"string", kEvaluated, 1, bi_string, kBorrows},
    {"string!=", kEvaluated, 2, bi_string_not_equal, kPure},
    {"string-downcase", kEvaluated, kAnyArity, bi_string_downcase, kBorrows},
    {"string-fill", kEvaluated, 2, bi_string_fill, kBorrows},
    {"string-split", kEvaluated, kAnyArity, bi_string_split, kBorrows},
    {"string-tail=", kEvaluated, kAnyArity, bi_string_tail_equal, kPure | lisp::kTestsEndings},
    {"string-upcase", kEvaluated, kAnyArity, bi_string_upcase, kBorrows},
    {"string/=", kEvaluated, 2, bi_string_not_equal, kPure},
    {"string<", kEvaluated, 2, bi_string_less, kPure},
    {"string<=", kEvaluated, 2, bi_string_less_equal, kPure},
    {"string=", kEvaluated, 2, bi_string_equal, kPure},
    {"string==", kEvaluated, 2, bi_string_equal, kPure},
    {"string>", kEvaluated, 2, bi_string_greater, kPure},
    {"string>=", kEvaluated, 2, bi_string_greater_equal, kPure},
    {"stristr", kEvaluated, 2, bi_stristr, kPure, "(stristr <string> <string>)\n"},
    {"strrchr", kEvaluated, 2, bi_rindex, kPure},
    {"strstr", kEvaluated, 2, bi_strstr, kPure, "(strstr <string> <string>)\n"},
    {"subseq", kEvaluated, kAnyArity, bi_subseq, kBorrows},
};

}  // namespace builtins
