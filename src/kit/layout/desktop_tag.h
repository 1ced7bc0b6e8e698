#pragma once

#include "kit/style/desktop_palette.h"

#include <QtWidgets/QWidget>

#include <optional>

// A small coloured label, only as large as its text (never stretched by its parent). Pages make tags
// through the three named constructors: by approval status word, by tone, or by business type.
class DesktopTag final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopTag)

public:
    struct Style
    {
        std::optional<DesktopTagColors> colors;
        std::optional<QColor> borderColor;
        qreal radius = 4;
        int horizontalPadding = 8;
        int minWidth = 0;
        int minHeight = 24;
        int verticalPadding = 0;
    };

    DesktopTag(const QString &label, const Style &style, QWidget *parent = nullptr);

    static DesktopTag *status(const QString &label, QWidget *parent = nullptr);
    static DesktopTag *web(const QString &label, DesktopTagTone tone, bool small = false,
                           QWidget *parent = nullptr);
    static DesktopTag *business(const QString &typeCode, const QString &label, QWidget *parent = nullptr);

    const QString &label() const { return m_label; }
    QColor textColor() const;
    QColor fillColor() const;
    const std::optional<QColor> &borderColor() const { return m_style.borderColor; }
    qreal radius() const { return m_style.radius; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    Style m_style;
};
