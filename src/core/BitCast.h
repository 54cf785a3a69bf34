// std::bit_cast where the C++ library has it; the compiler's builtin (which std::bit_cast is made
// of) where it does not, as in the WebAssembly toolchain's library.
#pragma once

#include <bit>
#include <type_traits>

namespace kestrava {

#if defined(__cpp_lib_bit_cast)
using std::bit_cast;
#else
template <class To, class From>
    requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept
{
    return __builtin_bit_cast(To, from);
}
#endif

}  // namespace kestrava
