/*
 * Shortens a text by dropping its middle, shifting either cut that would split a pair.
 */
#include "util/text_fit.h"

#include "util/dbcs.h"

namespace util {

std::string fit_middle(std::string_view text, int width) {
    if (width <= 0) return {};
    if (text.size() <= static_cast<std::size_t>(width)) return std::string(text);
    if (width == 1) return std::string(1, kCutMark);
    std::size_t room = static_cast<std::size_t>(width) - 1;
    // Width 10 leaves room 9: head 6, tail 3. If the head gives up a byte, the tail grows to 4.
    std::size_t head = room - room / 3;
    if (ends_in_lead_byte(text, head)) --head;
    std::size_t tail = room - head;
    std::size_t start = text.size() - tail;
    if (tail > 0 && ends_in_lead_byte(text, start)) ++start;
    std::string fitted(text.substr(0, head));
    fitted += kCutMark;
    fitted.append(text.substr(start));
    return fitted;
}

}  // namespace util
