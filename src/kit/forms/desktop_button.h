#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>

#include <functional>

class QVariantAnimation;

// The kit's painted push button: filled in a tone colour, outlined, or text only. It runs its action on
// a click; without an action, while busy or while the owner makes it inactive, it is disabled.
// While busy the label gives way to a white progress ring.
class DesktopButton final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopButton)

public:
    enum class Variant
    {
        Filled,
        Outlined,
        Text
    };

    DesktopButton(const QString &text, Variant variant, QWidget *parent = nullptr);

    void setOnPressed(std::function<void()> action);
    bool hasAction() const { return bool(m_action); }
    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // The fill of a filled button or the text colour of a text button.
    void setToneColor(const QColor &color);
    const QColor &toneColor() const { return m_tone; }
    void setIconName(const QString &name, int size = 14);
    const QString &iconName() const { return m_iconName; }
    void setMinimumButtonSize(const QSize &size);
    const QSize &minimumButtonSize() const { return m_minimumSize; }
    void setHorizontalPadding(int padding);
    int horizontalPadding() const { return m_padding; }
    void setRadius(qreal radius);
    Variant variant() const { return m_variant; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refreshEnabled();

    Variant m_variant;
    std::function<void()> m_action;
    bool m_active = true;
    bool m_busy = false;
    QColor m_tone;
    QString m_iconName;
    int m_iconSize = 14;
    QSize m_minimumSize{64, 32};
    int m_padding = 15;
    qreal m_radius = 10;
    qreal m_ringValue = 0;
    QVariantAnimation *m_ringAnimation = nullptr;
};

// A square button showing one icon, with a tooltip; disabled without an action.
class DesktopIconButton final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopIconButton)

public:
    DesktopIconButton(const QString &iconName, const QString &toolTip, int boxSize = 32, int iconSize = 16,
                      QWidget *parent = nullptr);

    void setOnPressed(std::function<void()> action);
    void setActive(bool active);
    void setColor(const QColor &color);
    const QColor &color() const { return m_color; }
    void setIconName(const QString &name);
    const QString &iconName() const { return m_iconName; }
    // The square box, the icon staying centred in it.
    void setBoxSize(int size);
    int boxSize() const { return m_boxSize; }
    // The plain text of the tooltip (the widget's tooltip holds it escaped).
    const QString &toolTipText() const { return m_toolTipText; }
    // A new tool tip (a failure that names its cause, say), also the accessible name.
    void setToolTipText(const QString &toolTip);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshEnabled();

    QString m_iconName;
    QString m_toolTipText;
    int m_boxSize;
    int m_iconSize;
    QColor m_color;
    std::function<void()> m_action;
    bool m_active = true;
};
