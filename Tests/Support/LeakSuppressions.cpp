// What LeakSanitizer leaves out of its reports in test and fuzz programs, built into each, and
// the sanitizer options they start with.

extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __asan_default_options();

// Fontconfig's matches and patterns that cairo and Pango keep in their process-wide font caches
// (never reset by a library that shares them with its host) are lost from sight or dropped
// without release by them. Fontconfig is built without frame pointers, so the allocation stacks
// LeakSanitizer records end in it: only its library can be named. A hosted synthesizer of Debian's
// keeps allocations of its own past its close, which the tests cannot free for it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:amsynth_vst.so\n"; }

// The runtime of GCC 12 records a dynamic TLS block from __tls_get_addr as carrying the header of
// glibc 2.19 whenever its address ends in 16 within a page, and takes the two words before it as
// start and size. No glibc since 2.25 writes that header, so about one process in a few hundred
// that loads a module with dynamic TLS (a hosted plug-in, a bundle) ends with the leak check's
// tracer scanning a made-up range and dying ("Tracer caught signal 11"), every test having passed.
// Without the interception those blocks are not recorded; they are malloc'd by the dynamic
// linker, whose allocations the leak check counts as reachable.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
