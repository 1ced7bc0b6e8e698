#pragma once

#include <QtWidgets/QWidget>

// The compact look of a filter region, for everything inside it, also what is added later: buttons at
// least 64 by 32 with 15 pixels of side padding, icon buttons exactly 32 by 32, segments at 14 pixels,
// one-line inputs 32 high.
class DesktopFilterTheme final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFilterTheme)

public:
    explicit DesktopFilterTheme(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    // True for a widget that stands inside a filter theme.
    static bool covers(const QWidget *widget);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void adoptPolished(QEvent *event);
    // Follows the widget and everything below it, giving each the compact look.
    void adopt(QWidget *root);
    static void style(QWidget *widget);

    QWidget *m_child;
};
