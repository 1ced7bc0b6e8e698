#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>

class QPainter;

#include <functional>

// A card with a label and a figure: a selectable figure on report pages, or the large decorative
// dashboard form. Clickable only with an action.
class DesktopMetricCard final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopMetricCard)

public:
    struct Options
    {
        bool compact = false;
        bool dashboard = false;
        // Tight padding; a dense card with a title (not in the summary style) is one line: the
        // title at the left, the label and the figure at the right.
        bool dense = false;
        int valueFontSize = 24;
        bool summaryStyle = true;
        QList<QColor> gradientColors;
    };

    DesktopMetricCard(const Options &options, const QString &title, const QString &label,
                      const QString &value, QWidget *parent = nullptr);

    void setValue(const QString &value);
    // The line under the title ("3 条"); empty shows none.
    void setLabel(const QString &label);
    const QString &labelText() const { return m_label; }
    const QString &valueText() const { return m_value; }
    // The figure's pixel size; pages whose figures follow the window's width change it on resize.
    void setValueFontSize(int pixelSize);
    int valueFontSize() const { return m_options.valueFontSize; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    void setOnTap(std::function<void()> action);
    // The border drawn in the current state: width and colour (transparent when none).
    QPair<int, QColor> currentBorder() const;
    int minimumCardHeight() const;
    qreal cornerRadius() const;

    // Columns of a card grid for a width and text scale, between 1 and maxColumns.
    static int gridColumns(qreal width, qreal textScale, int maxColumns = 6);
    static qreal gridCardWidth(qreal width, int columns);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshAccessibility();
    QMargins cardPadding() const;
    bool isOneLine() const { return m_options.dense && !m_options.summaryStyle && !m_options.dashboard; }
    void paintOneLine(QPainter &painter, const QRect &content) const;

    Options m_options;
    QString m_title;
    QString m_label;
    QString m_value;
    bool m_selected = false;
    std::function<void()> m_action;
};
