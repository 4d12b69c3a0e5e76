/*
 * Recursive-descent reader over a tokenizer that always holds one token of lookahead.
 * read_expression takes the current token, moves past it and dispatches on its kind; lists and
 * quotes call back into it for their parts. Errors travel in the interpreter's parse_error flag,
 * not in the result, since a null result is also a valid nil. Each read_expression clears the flag
 * on entry, so a caller has to look at it before reading anything more.
 */
#include "lisp/reader.h"

#include <cstring>

#include "lisp/evaluator.h"
#include "lisp/interpreter.h"
#include "lisp/message.h"
#include "lisp/tokenizer.h"

namespace lisp {

namespace {

// Returns null so that callers can report and leave in one statement; the flag tells this null
// from nil.
Cell* syntax_error(LispInterpreter& interpreter, const char* message) {
    lisp_message(1, "%s", message);
    interpreter.parse_error = true;
    return nullptr;
}

// Expects the opening parenthesis to be consumed already. An immediate closing one makes the empty
// list, which is nil.
Cell* read_list(LispInterpreter& interpreter, Tokenizer& tokens) {
    if (tokens.kind() == TokenKind::RightParen) {
        tokens.advance();
        return nullptr;
    }
    Cell* first = read_expression(interpreter);
    if (interpreter.parse_error) return nullptr;
    Cell* list = make_cons(interpreter, first, nullptr);
    Cell* last = list;
    // Text that ends inside the list does not loop forever: the end is a BadToken, which
    // read_expression turns into a syntax error.
    while (tokens.kind() != TokenKind::RightParen && tokens.kind() != TokenKind::Dot) {
        Cell* element = read_expression(interpreter);
        if (interpreter.parse_error) return list;
        Cell* node = make_cons(interpreter, element, nullptr);
        if (last) last->cdr = node;
        last = node;
    }
    if (tokens.kind() == TokenKind::RightParen) {
        tokens.advance();
        return list;
    }
    tokens.advance();  // the dot
    // An error in the tail needs no test here, because nothing below clears the flag and the
    // caller still sees it.
    Cell* tail = read_expression(interpreter);
    if (last) last->cdr = tail;
    TokenKind closing = tokens.kind();
    tokens.advance();
    // Only reported: parse_error is not set for this, and the list is returned.
    if (closing != TokenKind::RightParen) lisp_message(1, "Right parensis doesn't exist after dotted pair.\n");
    return list;
}

Cell* read_quoted(LispInterpreter& interpreter) {
    Cell* quoted = read_expression(interpreter);
    if (interpreter.parse_error) return nullptr;
    // Builds (quote x), so 'a reads the same as (quote a).
    return make_cons(interpreter, make_symbol(interpreter, "quote", 5), make_cons(interpreter, quoted, nullptr));
}

// Counts the reader's nesting so that deeply nested text is refused with a
// message instead of exhausting the native stack.
class NestingGuard {
public:
    explicit NestingGuard(LispInterpreter& interpreter) : interpreter_(interpreter) { ++interpreter_.read_depth; }
    // Runs on every return path of read_expression, so the depth is restored after errors too.
    ~NestingGuard() { --interpreter_.read_depth; }
    bool too_deep() const { return interpreter_.read_depth > kMaxReadDepth; }

private:
    LispInterpreter& interpreter_;
};

}  // namespace

Cell* read_expression(LispInterpreter& interpreter) {
    interpreter.parse_error = false;
    Tokenizer& tokens = *interpreter.current_tokenizer;
    NestingGuard guard(interpreter);
    // Checked before the token is consumed. A depth of exactly kMaxReadDepth is still accepted.
    if (guard.too_deep()) return syntax_error(interpreter, "lisp: S-expression nested too deeply.\n");
    TokenKind kind = tokens.kind();
    // Copied before advance(), which overwrites the tokenizer's fields with the next token. The
    // pointer stays usable because it points into the text itself.
    const char* token = tokens.token();
    std::size_t length = tokens.length();
    std::int32_t number = tokens.number();
    tokens.advance();
    switch (kind) {
    case TokenKind::LeftParen: return read_list(interpreter, tokens);
    case TokenKind::RightParen: return syntax_error(interpreter, "lisp: Right parensis exists instead of atom or list.\n");
    case TokenKind::Dot: return syntax_error(interpreter, "lisp: Dot exists instead of atom or list.\n");
    case TokenKind::StringToken: return make_string_from_token(interpreter, token, length);
    case TokenKind::SymbolToken:
        // The token is not NUL-terminated, so the length is compared as well: nilx has length 4
        // and becomes a symbol. The match is case-sensitive.
        if (length == 3 && std::strncmp(token, "nil", 3) == 0) return nullptr;
        return make_symbol(interpreter, token, length);
    case TokenKind::IntegerToken: return make_integer(interpreter, number);
    case TokenKind::QuoteToken: return read_quoted(interpreter);
    case TokenKind::BadToken: return syntax_error(interpreter, "lisp: Error in token-analyzer.\n");
    }
    lisp_message(1, "lisp parser: Internal error\n");
    return nullptr;
}

Cell* read_from_string(LispInterpreter& interpreter, const char* text, bool* trailing) {
    Tokenizer tokens(text);
    Tokenizer* outer = interpreter.current_tokenizer;
    interpreter.current_tokenizer = &tokens;
    Cell* expression = read_expression(interpreter);
    // The lookahead has already skipped blanks and comments, so "a ; note" leaves nothing trailing
    // while "a b" does.
    if (trailing) *trailing = !tokens.at_end();
    // The tokenizer is a local, so the interpreter must not keep pointing at it after the return.
    interpreter.current_tokenizer = outer;
    return expression;
}

namespace {

Cell* bi_lisp_parser(LispInterpreter& interpreter, Cell* args, int /*count*/) {
    // As a special form this gets its argument unevaluated and evaluates it itself.
    Cell* source = copy_tree(interpreter, eval(interpreter, args->car));
    if (!argcheck(interpreter, is_string(source))) return nullptr;
    bool trailing = false;
    // The tokenizer reads the cell's text in place, so that text has to stay unchanged until this
    // returns.
    Cell* expression = read_from_string(interpreter, source->text, &trailing);
    if (trailing) lisp_message(1, "lisp-parser: Invalid character exists after S-expression.\n");
    return expression;
}

}  // namespace

const BuiltinEntry kReaderBuiltins[1] = {
    {"lisp-parser", FunctionKind::SpecialForm, 1, bi_lisp_parser, 0, "(lisp-parser \"S-expression\")\n"},
};

}  // namespace lisp
