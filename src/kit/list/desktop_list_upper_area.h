#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QScrollArea>

#include <limits>

// The upper part of a list page (its summary and, while shown, its filters) held in an area of its
// own that scrolls once that part would take more than its share of the page's height: a low window
// keeps the table in view and scrolls the cards and filters instead. It is as high as its content up
// to that cap, never higher, so a tall window shows the upper part whole and without a scroll bar.
// While it scrolls it keeps the end of its kept widget (the filters, their buttons and notices) in
// view until the user scrolls it: what must be pressed or read stays in view, cards above scroll off.
class DesktopListUpperArea final : public QScrollArea
{
public:
    DesktopListUpperArea(QWidget *content, qreal share, QWidget *parent = nullptr);

    qreal share() const { return m_share; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Fits the area to its content, at most its share of this height (the page's as it shows) and at
    // most `room`, what the table below leaves it at its least height, while that room is at least the
    // area's least height; a page lower still scrolls as a whole and the area keeps its share.
    void fitWithin(int pageHeight, int room = std::numeric_limits<int>::max());
    // The widget of the content whose end stays in view while the user has not scrolled (none: the top).
    void keepInView(QWidget *kept);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The least height of a page too low for its share.
    static constexpr int leastHeight = 48;

    // The content's height at the width it has now.
    int contentHeight() const;
    void fit();
    void showKept();

    qreal m_share;
    int m_pageHeight = 0;
    int m_room = std::numeric_limits<int>::max();
    bool m_fitting = false;
    QPointer<QWidget> m_kept;
    bool m_userScrolled = false;
};
