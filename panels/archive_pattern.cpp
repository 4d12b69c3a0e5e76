#include "panels/archive_pattern.h"

#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <limits>

namespace panels {

namespace {

// The matcher follows the locale's character set; in a UTF-8 locale '.'
// would not match a byte that starts no valid character. Listing lines may
// hold any bytes, so compiling and matching run in the C locale.
class ByteLocale {
public:
    ByteLocale() {
        static locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
        if (c_locale) saved_ = uselocale(c_locale);
    }
    ~ByteLocale() {
        if (saved_) uselocale(saved_);
    }
    ByteLocale(const ByteLocale&) = delete;
    ByteLocale& operator=(const ByteLocale&) = delete;

private:
    locale_t saved_{};
};

}  // namespace

ArchivePattern::ArchivePattern(const char* pattern, Groups groups) {
    ByteLocale bytes;
    // The syntax is a process-wide setting; it is put back at once.
    reg_syntax_t saved = re_syntax_options;
    re_syntax_options = RE_SYNTAX_EMACS;
    compiled_ = re_compile_pattern(pattern, std::strlen(pattern), &buffer_) == nullptr;
    re_syntax_options = saved;
    buffer_.regs_allocated = REGS_UNALLOCATED;
    buffer_.no_sub = groups == Groups::None ? 1 : 0;
}

ArchivePattern::~ArchivePattern() {
    regfree(&buffer_);
    std::free(registers_.start);
    std::free(registers_.end);
}

bool ArchivePattern::match(std::string_view text) {
    text_ = text;
    if (!compiled_ || text.size() > static_cast<std::size_t>(std::numeric_limits<regoff_t>::max())) return false;
    ByteLocale bytes;
    auto size = static_cast<regoff_t>(text.size());
    regoff_t matched = re_match(&buffer_, text.data(), size, 0, buffer_.no_sub ? nullptr : &registers_);
    length_ = matched >= 0 ? static_cast<std::size_t>(matched) : 0;
    return matched >= 0;
}

long ArchivePattern::start(int n) const {
    if (n < 0 || static_cast<unsigned>(n) >= registers_.num_regs) return -1;
    return registers_.start[n];
}

std::string_view ArchivePattern::group(int n) const {
    long from = start(n);
    if (from < 0) return {};
    long to = registers_.end[n];
    if (to < from || static_cast<std::size_t>(to) > text_.size()) return {};
    return text_.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

}  // namespace panels
