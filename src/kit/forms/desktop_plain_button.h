#pragma once

#include "kit/style/desktop_palette.h"

#include <QtWidgets/QAbstractButton>

#include <functional>

// The compact tinted action button of list pages ("新增", "修改", "删除", …): outlined in one of four
// tones, with an optional 14-pixel icon; disabled without an action.
class DesktopPlainButton final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopPlainButton)

public:
    DesktopPlainButton(const QString &label, DesktopPlainButtonTone tone, QWidget *parent = nullptr);

    void setOnPressed(std::function<void()> action);
    void setIconName(const QString &name);
    void setTone(DesktopPlainButtonTone tone);
    DesktopPlainButtonTone tone() const { return m_tone; }
    // The colours drawn in the current state.
    QColor currentForeground() const;
    QColor currentBorder() const;
    QColor currentFill() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DesktopPlainButtonTone m_tone;
    QString m_iconName;
    std::function<void()> m_action;
};
