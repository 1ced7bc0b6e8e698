#pragma once

#include <QtCore/QObject>

// A long-lived object whose listeners connect to `changed`. Disposing it stops every notification;
// the object itself is deleted by its owner.
class ChangeNotifier : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChangeNotifier)

public:
    explicit ChangeNotifier(QObject *parent = nullptr);
    ~ChangeNotifier() override;

    bool isDisposed() const { return m_disposed; }
    virtual void dispose();

signals:
    void changed();

protected:
    // Emits `changed` unless disposed.
    void notifyListeners();

private:
    bool m_disposed = false;
};

// Ends every connection of `listener` to `notifier` and disposes it: what a controller does with the
// notifier it took over when it is disposed itself. Nothing for none.
void releaseChangeNotifier(const QObject *listener, ChangeNotifier *notifier);

// A change notifier that another object owns and notifies (the registry's identity notifier).
class OwnedNotifier final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OwnedNotifier)

public:
    using ChangeNotifier::ChangeNotifier;
    void notify() { notifyListeners(); }
};
