/*
 * Tells how many bytes of a text a pattern matches from its very start. The Lisp command passes
 * both strings on as bytes; the pattern is escaped, its operator runs are folded and its cost is
 * measured before the GNU matcher compiles it. Two guard objects change the thread's locale and
 * the global regex syntax and restore them when their scope ends. The result's flags keep a
 * refused pattern apart from an invalid one.
 */
#include "commands/string_match.h"

#include <locale.h>
#include <regex.h>

#include <climits>

#include "commands/regex_cost.h"
#include "commands/regex_repeats.h"
#include "commands/family.h"
#include "lisp/message.h"
#include "util/dbcs.h"

namespace commands {

namespace {

// The C locale for the duration of one compile and match: in a multibyte
// locale the matcher would decode the code page 932 bytes as that locale's
// characters. uselocale changes only this thread, and nothing else runs.
class ByteLocale {
public:
    ByteLocale() {
        static locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
        // If newlocale fails, previous_ stays null: the current locale remains in force and the
        // destructor has nothing to restore.
        if (c_locale) previous_ = uselocale(c_locale);
    }
    ~ByteLocale() {
        if (previous_) uselocale(previous_);
    }
    ByteLocale(const ByteLocale&) = delete;
    ByteLocale& operator=(const ByteLocale&) = delete;

private:
    locale_t previous_ = nullptr;
};

// The default syntax for this compile only; the setting is global.
class EmacsSyntax {
public:
    EmacsSyntax() : previous_(re_set_syntax(RE_SYNTAX_EMACS)) {}
    ~EmacsSyntax() { re_set_syntax(previous_); }
    EmacsSyntax(const EmacsSyntax&) = delete;
    EmacsSyntax& operator=(const EmacsSyntax&) = delete;

private:
    reg_syntax_t previous_;
};

}  // namespace

std::string escape_double_byte(std::string_view pattern) {
    std::string out;
    out.reserve(pattern.size() + 8);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        out += pattern[i];
        if (!util::is_lead_byte(pattern[i]) || i + 1 >= pattern.size()) continue;
        char trail = pattern[++i];
        // The bytes 0x83 0x5C become 0x83 0x5C 0x5C, an escaped backslash; unescaped, the 0x5C
        // would take the next pattern character into an escape.
        if (trail == '\\' || trail == '[') out += '\\';
        out += trail;
    }
    return out;
}

RegexMatch match_at_start(std::string_view pattern, std::string_view text) {
    RegexMatch result;
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return result;
    // Escaping comes first because the folding and the cost count scan single bytes and would take
    // such a second byte for an escape or the start of a list.
    std::string escaped = collapse_repeats(escape_double_byte(pattern));
    if (compile_cost(escaped) > kMaxRegexCompileCost) {
        result.too_large = true;
        return result;
    }
    ByteLocale bytes;
    re_pattern_buffer buffer{};  // no fast map, no translation table
    {
        EmacsSyntax syntax;
        if (re_compile_pattern(escaped.data(), escaped.size(), &buffer) != nullptr) {
            regfree(&buffer);
            return result;
        }
    }
    result.compiled = true;
    regoff_t matched = re_match(&buffer, text.data(), static_cast<regoff_t>(text.size()), 0, nullptr);
    // A negative result means no match or a matcher error and 0 an empty match, as "a*" gives on
    // "b"; length stays 0 for both.
    if (matched > 0) result.length = static_cast<int>(matched);
    regfree(&buffer);
    return result;
}

namespace {

Cell* bi_string_match(LispInterpreter& interpreter, Cell* args, int) {
    Cell* pattern = lisp::car(args);
    Cell* text = lisp::car(lisp::cdr(args));
    if (!lisp::is_string(pattern) || !pattern->text || !lisp::is_string(text) || !text->text) {
        lisp::lisp_message(1, "(string-match <pattern-string> <string>)\n");
        return nullptr;
    }
    RegexMatch match = match_at_start(pattern->text, text->text);
    // Tested before compiled, which is false for a refused pattern too.
    if (match.too_large) {
        lisp::lisp_message(1, "string-match: regex too large to compile.\n");
        return nullptr;
    }
    if (!match.compiled) {
        lisp::lisp_message(1, "string-match: illegal regex.\n");
        return nullptr;
    }
    return match.length > 0 ? lisp::make_integer(interpreter, match.length) : nullptr;
}

}  // namespace

const lisp::BuiltinEntry kStringMatchCommands[1] = {
    {"string-match", FunctionKind::Builtin, 2, bi_string_match},
};

}  // namespace commands
