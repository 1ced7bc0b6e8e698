#pragma once

#include <QtWidgets/QScrollArea>

// The page of a list whose table panel keeps a least height: the workspace fills the view while that
// leaves the panel its least height, and grows past the view (which then scrolls) when it would not,
// the panel then as high as the view. With `upperYields`, a list workspace's capped upper area takes
// its share of the view, not of the grown page, and yields to the panel's least height while it keeps
// its own; without it the page scrolls to the panel with the area at its share of the page.
// A resizable scroll area would size the workspace to its preferred height instead, which counts
// the table's every row. A wheel turn over a list that scrolls moves that list alone: when the list
// reaches its end the rest of the turn does not move the page on (a list that cannot scroll at all
// lets the page scroll).
class DesktopListPageScroll final : public QScrollArea
{
public:
    DesktopListPageScroll(QWidget *workspace, QWidget *body, int leastBodyHeight, bool upperYields = false);

protected:
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The workspace's height at this width with the table panel at the given height.
    int leastHeight(int width, int bodyHeight) const;
    // Whether a wheel turn at this point of the viewport belongs to a list inside the page that scrolls.
    bool innerListScrolls(const QPoint &at) const;
    void fit();

    QWidget *m_body;
    int m_leastBodyHeight;
    bool m_upperYields;
};

// The least height of a list's table panel that shows `rows` rows of `rowHeight` beside the panel's
// toolbar, header and pager (a little under 220 together): the least body height to give the scroll.
int desktopListBodyHeightShowing(int rows, int rowHeight);
