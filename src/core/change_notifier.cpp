/*
 * Relays changes through one signal, gated by a flag that dispose() sets for good.
 */
#include "core/change_notifier.h"

ChangeNotifier::ChangeNotifier(QObject *parent)
    : QObject(parent)
{}

ChangeNotifier::~ChangeNotifier() = default;

void ChangeNotifier::dispose()
{
    m_disposed = true;
}

void ChangeNotifier::notifyListeners()
{
    if (!m_disposed) {
        emit changed();
    }
}

void releaseChangeNotifier(const QObject *listener, ChangeNotifier *notifier)
{
    if (notifier) {
        // The null signal and slot match every connection between these two objects.
        QObject::disconnect(notifier, nullptr, listener, nullptr);
        notifier->dispose();
    }
}
