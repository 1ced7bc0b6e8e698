#pragma once

#include <QtCore/QObject>

#include <functional>

class QWidget;

// The channel through which anything inside a protected workspace tab (a page, a form, a kit control)
// reports unsaved changes, saves and running submissions without knowing about tabs. The host attaches
// a scope to the container widget of the tab's page; components find the nearest one by walking up
// their parent widgets. Every operation does nothing where no scope encloses the caller.
class DesktopWorkspaceEditScope final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkspaceEditScope)

public:
    using Action = std::function<void()>;
    using BusyAction = std::function<void(bool)>;

    // Attaches the scope to the host widget, which owns it.
    DesktopWorkspaceEditScope(QWidget *host, Action onChanged, Action onSaved, BusyAction onBusy);

    // Replaces the callbacks; dependants learn of it through callbacksReplaced. Hosts make new
    // callbacks on every update, so every replacement notifies.
    void setCallbacks(Action onChanged, Action onSaved, BusyAction onBusy);
    const Action &onChanged() const { return m_onChanged; }
    const Action &onSaved() const { return m_onSaved; }
    const BusyAction &onBusy() const { return m_onBusy; }
    QWidget *host() const;

    // The nearest scope attached to the place or one of its ancestors, or nullptr.
    static DesktopWorkspaceEditScope *maybeOf(const QWidget *place);
    static void markChanged(const QWidget *place);
    // Marks only when the values differ; equal values leave an existing mark in place.
    template <typename T>
    static void markValueChanged(const QWidget *place, const T &initial, const T &current)
    {
        if (!(initial == current)) {
            markChanged(place);
        }
    }
    static void markSaved(const QWidget *place);
    static void markBusy(const QWidget *place, bool busy);
    // A save went out and its answer never came: the record may be stored, so a question before
    // closing must not say the work is lost. Kept until the next markSaved.
    static void markMaybeSaved(const QWidget *place);
    bool maybeSaved() const { return m_maybeSaved; }

signals:
    void callbacksReplaced();
    void maybeSavedChanged(bool maybeSaved);

private:
    Action m_onChanged;
    Action m_onSaved;
    BusyAction m_onBusy;
    bool m_maybeSaved = false;
};
