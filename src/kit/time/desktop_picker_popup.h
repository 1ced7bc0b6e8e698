#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <any>
#include <coroutine>
#include <memory>

// What a picker's caller awaits: resumes on a later turn of the event loop once the popup has closed,
// with its result (empty after Escape, a click outside, or when the window went away).
class DesktopPickerAwaitable final
{
public:
    struct State
    {
        bool done = false;
        std::any result;
        std::coroutine_handle<> waiter;
    };

    explicit DesktopPickerAwaitable(std::shared_ptr<State> state);

    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> waiter) noexcept;
    std::any await_resume();

private:
    std::shared_ptr<State> m_state;
};

// The transparent layer over the whole window on which a calendar popup stands: a click beside the
// panel or Escape closes it without a result. It remembers the control that had the focus and gives the
// focus back to it when it closes, by any path.
class DesktopPickerPopup final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopPickerPopup)

public:
    // Opens on the place's window; nullptr when the place has no window.
    static DesktopPickerPopup *open(QWidget *place, const QString &barrierLabel);
    ~DesktopPickerPopup() override;

    // Shows the content laid out at its fixed size inside scroll views, in a rounded frame at the given
    // rectangle of the window. The popup owns the content.
    void setContent(QWidget *content, const QRect &frame, bool verticalScroll);
    QWidget *frame() const { return m_frame; }
    QWidget *content() const { return m_content; }
    // The control that had the focus when the popup opened.
    QWidget *previousFocus() const { return m_previousFocus; }

    void finish(std::any result = {});
    bool isFinished() const { return m_state->done; }
    DesktopPickerAwaitable result() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DesktopPickerPopup(QWidget *window, const QString &barrierLabel);
    void resume();

    QPointer<QWidget> m_previousFocus;
    QPointer<QWidget> m_frame;
    QPointer<QWidget> m_content;
    std::shared_ptr<DesktopPickerAwaitable::State> m_state;
};
