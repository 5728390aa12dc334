// Forced into every translation unit that clang compiles.
#pragma clang system_header

// clang 16 implements conditionally trivial special members, which libstdc++ 12's <expected> is
// written against, but still reports the concepts level from before them; <expected> keys on it.
#if __cpp_concepts < 202002L
#undef __cpp_concepts
#define __cpp_concepts 202002L
#endif
