#pragma once

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

// One entry of a pop-up menu: at least 34 high, bold in the accent colour when selected.
class DesktopMenuItemButton final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopMenuItemButton)

public:
    DesktopMenuItemButton(const QString &label, bool selected = false, QWidget *parent = nullptr);

    void setOnPressed(std::function<void()> action);
    bool isSelected() const { return m_selected; }
    bool hasAction() const { return bool(m_action); }
    // Runs the action (the menu closes afterwards).
    void activate();

    QSize sizeHint() const override;

signals:
    void activated();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_selected;
    std::function<void()> m_action;
};

// A pop-up menu anchored to a trigger. It opens in the window's own overlay below the trigger, moved
// to stay inside the window; arrow keys move between entries, Enter activates, Escape and a click
// outside close it. Focus moves into the menu when it opens and back to the trigger when it closes.
// A disabled menu cannot be used and an open one closes after the event loop turns.
class DesktopSelectMenu final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSelectMenu)

public:
    explicit DesktopSelectMenu(QWidget *parent = nullptr);
    ~DesktopSelectMenu() override;

    // The trigger is shown in place of the menu; the menu owns it.
    void setTrigger(QWidget *trigger);
    QWidget *trigger() const { return m_trigger; }
    // The entries, in order; the menu owns them.
    void setItems(const QList<QWidget *> &items);
    QList<QWidget *> items() const;
    void setMenuEnabled(bool enabled);
    bool isMenuEnabled() const { return m_enabled; }
    void setFocusFirstItemOnOpen(bool focus);
    void setOnOpen(std::function<void()> action);
    void setOnClose(std::function<void()> action);

    void open();
    void close();
    void toggle();
    bool isOpen() const { return m_open; }
    // The painted panel of the open menu (nullptr before the first opening).
    QWidget *panel() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Overlay;
    class Panel;
    Panel *makePanel();
    void place();
    void refreshItems();

    QWidget *m_trigger = nullptr;
    QList<QWidget *> m_items;
    QPointer<Overlay> m_overlay;
    QPointer<Panel> m_panel;
    bool m_enabled = true;
    bool m_focusFirst = true;
    bool m_open = false;
    std::function<void()> m_onOpen;
    std::function<void()> m_onClose;
};
