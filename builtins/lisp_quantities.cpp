/*
 * Converts file sizes and local times to Lisp values and back. Each pair agrees on one form:
 * size_of reads both the integer and the digit string that size_value makes, and date_of reads the
 * six-integer list of date_value. The readers answer false for other input and write their output
 * argument only on success.
 */
#include "builtins/lisp_quantities.h"

#include <cstdint>
#include <limits>
#include <string>

namespace builtins {

lisp::Cell* size_value(lisp::LispInterpreter& interpreter, std::uint64_t size) {
    // 2147483647 is still an integer; 2147483648 becomes the string "2147483648".
    if (size <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        return lisp::make_integer(interpreter, static_cast<std::int32_t>(size));
    return lisp::make_string(interpreter, std::to_string(size));
}

bool size_of(const lisp::Cell* value, std::uint64_t& size) {
    if (lisp::is_integer(value)) {
        if (value->value < 0) return false;
        size = static_cast<std::uint64_t>(value->value);
        return true;
    }
    if (!lisp::is_string(value) || !value->text || value->text[0] == '\0') return false;
    std::uint64_t total = 0;
    for (const char* p = value->text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        auto digit = static_cast<std::uint64_t>(*p - '0');
        // Tested before multiplying, so total never wraps. After 1844674407370955161 a final 5
        // just fits in 64 bits, while a 6 lowers the limit to 1844674407370955160 and is refused.
        if (total > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
        total = total * 10 + digit;
    }
    size = total;
    return true;
}

lisp::Cell* date_value(lisp::LispInterpreter& interpreter, const util::LocalStamp& stamp) {
    lisp::ListBuilder list(interpreter);
    for (int field : {int{stamp.year}, int{stamp.month}, int{stamp.day}, int{stamp.hour}, int{stamp.minute},
                      int{stamp.second}})
        list.append(lisp::make_integer(interpreter, field));
    return list.failed() ? nullptr : list.list();
}

bool date_of(const lisp::Cell* value, util::LocalStamp& stamp) {
    int fields[6];
    for (int& field : fields) {
        const lisp::Cell* item = lisp::car(value);
        if (!lisp::is_integer(item)) return false;
        field = item->value;
        value = lisp::cdr(value);
    }
    // A seventh element or a dotted tail leaves value non-null here.
    if (value) return false;
    // Fields out of range are clamped, not refused: hour 25 becomes 23, month -1 becomes 0.
    auto small = [](int v, int low, int high) { return static_cast<std::uint8_t>(v < low ? low : v > high ? high : v); };
    stamp.year = static_cast<std::int16_t>(fields[0] < -32768 ? -32768 : fields[0] > 32767 ? 32767 : fields[0]);
    stamp.month = small(fields[1], 0, 12);
    stamp.day = small(fields[2], 0, 31);
    stamp.hour = small(fields[3], 0, 23);
    stamp.minute = small(fields[4], 0, 59);
    stamp.second = small(fields[5], 0, 60);
    return true;
}

}  // namespace builtins
