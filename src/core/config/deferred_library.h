#pragma once

// C libraries the application calls late and rarely (OpenSSL's ciphers at sign-in, the workbook
// writer at an export, the zip reader at an import): where the build sets APP_DEFERRED_LIBRARIES
// (Linux), the application library is not linked to them; each is loaded at the first call of one of
// its functions, so the start-up neither maps nor relocates it. APP_DEFERRED(file, function) is the
// function to call: the one the library of that file name holds, found at the first call and kept;
// in a build without deferred loading, the linked function itself.
namespace DeferredLibrary {

// The address of `symbol` in the library `file` (its soname), loading the library the first time.
// Throws StateError when either cannot be found.
void *resolve(const char *file, const char *symbol);

} // namespace DeferredLibrary

#if defined(APP_DEFERRED_LIBRARIES)
#define APP_DEFERRED(file, function)                                                                         \
    ([]() -> decltype(&::function) {                                                                         \
        static const auto resolved =                                                                         \
            reinterpret_cast<decltype(&::function)>(DeferredLibrary::resolve(file, #function));              \
        return resolved;                                                                                     \
    }())
#else
#define APP_DEFERRED(file, function) (&::function)
#endif

// The deferred libraries, under the sonames the build found.
#define APP_CRYPTO(function) APP_DEFERRED(APP_CRYPTO_LIBRARY, function)
#define APP_XLSXWRITER(function) APP_DEFERRED(APP_XLSXWRITER_LIBRARY, function)
#define APP_ZIP(function) APP_DEFERRED(APP_ZIP_LIBRARY, function)
