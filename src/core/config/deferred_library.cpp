/*
 * Finds a function of a shared library at run time: the library is opened by name on first use,
 * its handle stays in a process-wide map behind a mutex, and the symbol is looked up in that
 * handle. The APP_DEFERRED macro keeps the returned address, so a call site that succeeded does
 * not come back here. Without APP_DEFERRED_LIBRARIES the function only throws.
 */
#include "core/config/deferred_library.h"

#include "core/errors.h"

#include <QtCore/QString>

#if defined(APP_DEFERRED_LIBRARIES)
#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>
#endif

void *DeferredLibrary::resolve(const char *file, const char *symbol)
{
#if defined(APP_DEFERRED_LIBRARIES)
    // Loaded once and kept for the life of the process, as a linked library is.
    static std::mutex mutex;
    static std::map<std::string, void *> libraries;
    const std::lock_guard lock(mutex);
    // A new name gets a null entry, and a failed dlopen leaves it null, so the next call tries
    // again.
    void *&library = libraries[file];
    if (!library) {
        library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            throw StateError(QStringLiteral("The library %1 cannot be loaded: %2")
                                 .arg(QString::fromUtf8(file), QString::fromUtf8(dlerror())));
        }
    }
    if (void *address = dlsym(library, symbol)) {
        return address;
    }
    throw StateError(QStringLiteral("The library %1 has no function %2.")
                         .arg(QString::fromUtf8(file), QString::fromUtf8(symbol)));
#else
    throw StateError(QStringLiteral("The library %1 is linked, not loaded: %2 is called directly.")
                         .arg(QString::fromUtf8(file), QString::fromUtf8(symbol)));
#endif
}
