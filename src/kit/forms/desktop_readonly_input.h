#pragma once

#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QLabel;

// A read-only value in an input-shaped box: selectable text, or the placeholder when empty; the whole
// value shows as a tooltip. A box of more than one line wraps its value and grows to it; a value with
// a piece longer than the line shows on one line cut with an ellipsis.
class DesktopReadonlyInput final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopReadonlyInput)

public:
    struct Style
    {
        int maxLines = 1;
        Qt::Alignment alignment = Qt::AlignLeft;
        QColor textColor;
        QColor borderColor;
        int minHeight = 32;
    };

    DesktopReadonlyInput(const QString &value, const QString &placeholder, QWidget *parent = nullptr);
    DesktopReadonlyInput(const QString &value, const QString &placeholder, const Style &style,
                         QWidget *parent = nullptr);

    void setValue(const QString &value);
    const QString &value() const { return m_value; }
    // What shows while the value is empty (a value still loading says so).
    void setPlaceholder(const QString &placeholder);
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showText();

    QString m_value;
    QString m_placeholder;
    Style m_style;
    QLabel *m_label;
};
