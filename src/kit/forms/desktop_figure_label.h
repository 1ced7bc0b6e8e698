#pragma once

#include <QtWidgets/QLabel>

// A label for a figure (an amount, a quantity, a total) that never shows part of its digits as if it
// were the whole: a text wider than the label is elided with "…" and the whole text is its tooltip,
// shown exactly as written; a text that fits is drawn as a plain label draws it and has no tooltip
// of its own. Plain text, one line.
class DesktopFigureLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFigureLabel)

public:
    explicit DesktopFigureLabel(QWidget *parent = nullptr);

    // Shows the figure; the tooltip follows whether it fits.
    void setFigure(const QString &text);
    // Whether the figure is shown elided at the label's present width.
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refreshToolTip();
};
