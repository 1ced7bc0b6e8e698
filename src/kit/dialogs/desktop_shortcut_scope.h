#pragma once

#include <QtWidgets/QWidget>

#include <functional>

// Wraps a child and runs an action on Escape (no modifiers, repeats included). It takes the focus when
// first shown, so Escape works at once; an inner scope handles the key before an outer one.
class DesktopShortcutScope final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopShortcutScope)

public:
    DesktopShortcutScope(QWidget *child, std::function<void()> onEscape, QWidget *parent = nullptr);

    void setOnEscape(std::function<void()> onEscape);
    static bool isEscape(const QKeyEvent *event);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_onEscape;
    bool m_focusTaken = false;
};

// Wraps a list page and runs an action on Ctrl+F (Command+F on macOS), repeats included; the
// page's own controls see the key first and pass it on.
class DesktopFindShortcut final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFindShortcut)

public:
    DesktopFindShortcut(QWidget *child, std::function<void()> onFind, QWidget *parent = nullptr);

    static bool isFind(const QKeyEvent *event);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::function<void()> m_onFind;
    bool m_focusTaken = false;
};
