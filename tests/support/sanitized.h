#pragma once

// Whether this build runs under the address sanitizer, which brings an
// allocator of its own and reserves terabytes of address space up front.
// GCC says so with a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define DORBO3_ADDRESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DORBO3_ADDRESS_SANITIZED 1
#endif
#endif
#ifndef DORBO3_ADDRESS_SANITIZED
#define DORBO3_ADDRESS_SANITIZED 0
#endif

inline constexpr bool address_sanitized = DORBO3_ADDRESS_SANITIZED;
