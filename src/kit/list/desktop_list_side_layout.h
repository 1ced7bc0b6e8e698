#pragma once

#include <QtWidgets/QWidget>

class QBoxLayout;

// A panel beside a list (a department tree, say) and the list: the panel at the left while the space
// is at least `besideFrom` wide (always, for 0), else above the list, `heightAbove` high and as wide
// as the list. The panel keeps its own width beside the list.
class DesktopListSideLayout final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopListSideLayout)

public:
    struct Options
    {
        int besideFrom = 0;
        int heightAbove = 160;
        // Between the panel and the list.
        int gap = 0;
        QMargins margins = QMargins(15, 15, 0, 15);
    };

    DesktopListSideLayout(QWidget *panel, QWidget *list, Options options, QWidget *parent = nullptr);

    bool isPanelAbove() const { return m_above; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place(int width);

    QWidget *m_panel;
    QBoxLayout *m_layout;
    Options m_options;
    int m_panelWidth;
    bool m_above = false;
};
