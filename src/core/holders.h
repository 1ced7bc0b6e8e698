#pragma once

#include "core/errors.h"

#include <QtCore/QObject>

#include <functional>

// Process-wide slots for the long-lived services the bootstrap creates. A holder owns its object:
// registering another one disposes and deletes the one held before.
namespace Holders {
// Registers the release of a slot, so that releaseAll empties it.
void addReleaser(std::function<void()> release);
// Disposes and deletes every held object; called before the QApplication goes away. Running it again
// releases what was created since, and nothing when nothing was.
void releaseAll();
} // namespace Holders

template <typename T>
void disposeAndDelete(T *object)
{
    object->dispose();
    if constexpr (std::is_base_of_v<QObject, T>) {
        // Coroutines suspended inside the object check a QPointer when they resume.
        delete object;
    } else {
        delete object;
    }
}

// Derived names the slot: `static QString typeName()` gives the name used in the failure text.
template <typename Derived, typename T>
class Holder
{
public:
    // Holds the object (taking ownership); the same object again does nothing.
    static void registerInstance(T *object)
    {
        if (object == s_object) {
            return;
        }
        ensureReleaser();
        T *previous = s_object;
        s_object = object;
        if (previous) {
            disposeAndDelete(previous);
        }
    }

    static T &instance()
    {
        if (!s_object) {
            throw StateError(Derived::typeName() + QStringLiteral(" has not been initialized."));
        }
        return *s_object;
    }

    // Reads without failing, for callers that treat an empty holder as "nothing".
    static T *tryInstance() { return s_object; }

    static void release()
    {
        T *previous = s_object;
        s_object = nullptr;
        if (previous) {
            disposeAndDelete(previous);
        }
    }

private:
    static void ensureReleaser()
    {
        if (!s_releaserAdded) {
            s_releaserAdded = true;
            Holders::addReleaser([] { release(); });
        }
    }

    inline static T *s_object = nullptr;
    inline static bool s_releaserAdded = false;
};
