// Whether this build runs under AddressSanitizer, as GCC and clang each say
// it. The program's pools then take every block from the heap, so that an
// overrun or a use after free is caught where it happens.
#pragma once

namespace util {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace util
