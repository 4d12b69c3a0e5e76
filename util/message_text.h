// Message texts written in readable UTF-8 source and used as code page 932
// bytes inside the program, converted once on first use.
#pragma once

#include <string>

namespace util {

class MessageText {
public:
    constexpr explicit MessageText(const char* utf8) : utf8_(utf8) {}
    // The code page 932 bytes of the text (stable for the whole run).
    const char* c_str() const;
    operator const char*() const { return c_str(); }  // NOLINT: used as a printf format

private:
    const char* utf8_;
    mutable std::string internal_;
    mutable bool converted_ = false;
};

}  // namespace util
