#pragma once

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class DesktopIconButton;

// The outlined button of the range filter: a date-range icon and the label on one line.
class DesktopDateRangeButton final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopDateRangeButton)

public:
    explicit DesktopDateRangeButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// The list-filter control that shows a chosen range (or a placeholder). A press runs the owner's action
// with the filter as the ambient anchor, so a range picker that the action opens stands under it.
class DesktopDateRangeFilter final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopDateRangeFilter)

public:
    explicit DesktopDateRangeFilter(QWidget *parent = nullptr);

    void setLabel(const QString &label);
    QString label() const;
    void setOnPressed(std::function<void()> action);
    // Shows the clear button while an action is given.
    void setOnClear(std::function<void()> action);
    void setClearTooltip(const QString &tooltip);
    void setFilterEnabled(bool enabled);

    DesktopDateRangeButton *button() const { return m_button; }
    DesktopIconButton *clearButton() const { return m_clear; }

private:
    void refresh();

    DesktopDateRangeButton *m_button;
    DesktopIconButton *m_clear;
    std::function<void()> m_onPressed;
    std::function<void()> m_onClear;
    bool m_enabled = true;
};
