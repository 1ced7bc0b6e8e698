// A weak reference to glibc's GLIBC_ABI_DT_RELR version: a library whose relative relocations are
// packed must name that version, or glibc refuses to load it. Linked into `app` only where the
// relocations are packed (src/CMakeLists.txt).
extern "C" {
extern const char appPackedRelocationsVersion __attribute__((weak));
__asm__(".symver appPackedRelocationsVersion, GLIBC_ABI_DT_RELR@GLIBC_ABI_DT_RELR");
__attribute__((used)) const void *const appPackedRelocationsReference = &appPackedRelocationsVersion;
}
