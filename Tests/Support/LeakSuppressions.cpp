// What LeakSanitizer leaves out of its reports in test and fuzz programs, built into each.

extern "C" const char* __lsan_default_suppressions();

// Fontconfig's matches and patterns that cairo and Pango keep in their process-wide font caches
// (never reset by a library that shares them with its host) are lost from sight or dropped
// without release by them. Fontconfig is built without frame pointers, so the allocation stacks
// LeakSanitizer records end in it: only its library can be named. A hosted synthesizer of Debian's
// keeps allocations of its own past its close, which the tests cannot free for it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:amsynth_vst.so\n"; }
