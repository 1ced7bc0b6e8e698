#pragma once

#include <QtWidgets/QWidget>

#include <any>
#include <coroutine>
#include <functional>
#include <memory>

class DesktopModalStack;

// One dialog shown in a window's overlay stack. The page closes it, with or without a result; the
// barrier does only for a dialog that asks for it (a chooser a click beside dismisses).
class DesktopModalRoute final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopModalRoute)

public:
    struct State
    {
        bool done = false;
        std::any result;
        std::coroutine_handle<> waiter;
    };

    ~DesktopModalRoute() override;

    // Closes without a result.
    void close();
    // Closes with a result; the awaiting caller receives it when its type matches.
    void closeWith(std::any result);
    bool isOpen() const { return !m_state->done; }
    // True: a press on the barrier beside the dialog closes it without a result; off by default.
    void setClosesOnOutsideClick(bool closes) { m_closesOnOutsideClick = closes; }
    bool closesOnOutsideClick() const { return m_closesOnOutsideClick; }
    QWidget *layer() const { return m_layer; }
    QWidget *content() const { return m_content; }
    const std::shared_ptr<State> &sharedState() const { return m_state; }

signals:
    void closed();

private:
    friend class DesktopModalStack;
    DesktopModalRoute(DesktopModalStack *stack, QWidget *layer, QWidget *content);
    void finish(std::any result);

    QPointer<DesktopModalStack> m_stack;
    QPointer<QWidget> m_layer;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_previousFocus;
    std::shared_ptr<State> m_state;
    bool m_closesOnOutsideClick = false;
};

// What showDesktopModalDialog awaits: resumes, on a later turn of the event loop, when the route closes.
class DesktopModalAwaitable final
{
public:
    explicit DesktopModalAwaitable(std::shared_ptr<DesktopModalRoute::State> state);

    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> waiter) noexcept;
    std::any await_resume();

private:
    std::shared_ptr<DesktopModalRoute::State> m_state;
};

// The overlay stack of one top-level window: each dialog stands on a half-black barrier that swallows
// the pointer; only the top dialog takes the keyboard. No nested event loops: callers co_await.
class DesktopModalStack final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopModalStack)

public:
    using Builder = std::function<QWidget *(DesktopModalRoute *route)>;

    // The stack of the place's window, made on first use; nullptr without a window.
    static DesktopModalStack *forWindow(QWidget *place);
    // The stack of the place's window if it has one.
    static DesktopModalStack *existingFor(const QWidget *place);
    // True when no dialog covers the place: no dialog is open, or the place is inside the top one.
    static bool isInTopmostRoute(const QWidget *place);

    DesktopModalRoute *push(const Builder &builder);
    QList<DesktopModalRoute *> routes() const;
    DesktopModalRoute *topRoute() const;
    // The route whose layer holds the widget, or nullptr.
    DesktopModalRoute *routeOf(const QWidget *widget) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit DesktopModalStack(QWidget *window);
    void remove(DesktopModalRoute *route);
    void followWindow();

    QList<QPointer<DesktopModalRoute>> m_routes;
    friend class DesktopModalRoute;
};

// Marks a child of a window (the toasts, an announcement) as standing above every dialog of the window:
// each dialog pushed raises the marked children over itself again.
void setDesktopAboveDialogs(QWidget *widget);
// Raises the window's marked children over whatever else it holds.
void raiseDesktopAboveDialogs(QWidget *window);

// Opens the dialog that the builder makes and completes with what it is closed with.
DesktopModalAwaitable openDesktopModalRoute(QWidget *context, const DesktopModalStack::Builder &builder);
