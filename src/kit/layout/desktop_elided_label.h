#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

// Plain text on at most a number of lines, the last one cut with an ellipsis; never rich text.
// An optional prefix in its own colour (the red "* " of required fields) leads the text.
class DesktopElidedLabel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopElidedLabel)

public:
    explicit DesktopElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    void setPrefix(const QString &prefix, const QColor &color);
    void setColor(const QColor &color);
    const QColor &color() const { return m_color; }
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }
    void setAlignment(Qt::Alignment alignment);
    // Shows the whole text as a tooltip on hover (escaped, so it stays plain text).
    void setFullTextToolTip(bool enabled);
    // True when the text did not fit into the lines at the current width.
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Lines
    {
        QStringList lines;
        bool elided = false;
    };
    Lines layoutLines(int width) const;
    QString fullText() const;
    void refreshToolTip();

    QString m_text;
    QString m_prefix;
    QColor m_prefixColor;
    QColor m_color;
    int m_maxLines = 1;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_fullTextToolTip = false;
};
