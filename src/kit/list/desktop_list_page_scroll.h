#pragma once

#include <QtWidgets/QScrollArea>

// The page of a list whose table panel keeps a least height: the workspace fills the view while that
// leaves the panel its least height, and grows past the view (which then scrolls) when it would not.
// A resizable scroll area would size the workspace to its preferred height instead, which counts
// the table's every row.
class DesktopListPageScroll final : public QScrollArea
{
public:
    DesktopListPageScroll(QWidget *workspace, QWidget *body, int leastBodyHeight);

protected:
    bool viewportEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The workspace's height at this width with the table panel at its least height.
    int leastHeight(int width) const;
    void fit();

    QWidget *m_body;
    int m_leastBodyHeight;
};
