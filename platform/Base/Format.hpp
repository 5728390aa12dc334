#pragma once

// fmt, with its formatting engine for char text taken from the fmt library instead of compiled
// again in every file that formats into a buffer (each logging call, each fmt::format_to, every
// formatter written in terms of another). The library exports that instantiation; declaring it
// here keeps a few hundred kilobytes of float and integer writers out of each object file.
// Project headers include this in place of <fmt/format.h>.

#include <fmt/format.h>

// clang mangles the signature's dependent argument types apart from g++, which built the library,
// so it cannot name the exported copy and instantiates its own.
#if !defined(__clang__)
extern template void fmt::detail::vformat_to<char>(fmt::detail::buffer<char>&, fmt::basic_string_view<char>,
                                                   fmt::basic_format_args<fmt::buffer_context<char>>,
                                                   fmt::detail::locale_ref);
#endif
