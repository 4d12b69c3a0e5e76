/*
 * Converts the text on the first c_str call and returns the kept bytes afterwards.
 */
#include "util/message_text.h"

#include "util/encoding.h"

namespace util {

const char* MessageText::c_str() const {
    if (!converted_) {
        internal_ = utf8_to_internal(utf8_);
        converted_ = true;
    }
    return internal_.c_str();
}

}  // namespace util
