#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

class DesktopIconButton;

// The field-shaped box that opens a chooser (the select and date inputs are built on it). It is active
// with an enabled flag and a tap action; Enter, Space and Arrow Down open the chooser, Delete and
// Backspace clear a value when a clear action is given; its clear button shows left of the icon.
// Under an open dialog it ignores activation.
class DesktopChoiceInput : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopChoiceInput)

public:
    DesktopChoiceInput(const QString &iconName, const QString &placeholder, QWidget *parent = nullptr);

    void setValue(const QString &value);
    const QString &value() const { return m_value; }
    void setPlaceholder(const QString &placeholder);
    const QString &placeholder() const { return m_placeholder; }
    // Shown instead of the value text (chips of a multiple choice, for example).
    void setContent(QWidget *content);
    void setChoiceEnabled(bool enabled);
    void setOnTap(std::function<void()> action);
    void setOnClear(std::function<void()> action);

    bool isActive() const;
    bool hasValue() const;
    QString displayText() const;
    QColor currentBorderColor() const;
    bool clearButtonShown() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void activate();
    void clear();
    bool canAct() const;
    void refresh();
    // Where the value text or the content stands: left of the clear button and the icon.
    QRect textArea() const;

    QString m_iconName;
    QString m_value;
    QString m_placeholder;
    QWidget *m_content = nullptr;
    bool m_enabled = true;
    bool m_hovered = false;
    std::function<void()> m_onTap;
    std::function<void()> m_onClear;
    DesktopIconButton *m_clearButton;
};
