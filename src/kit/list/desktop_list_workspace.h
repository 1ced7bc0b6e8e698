#pragma once

#include <QtCore/QMargins>
#include <QtWidgets/QWidget>

#include <limits>

class DesktopListUpperArea;
class QVBoxLayout;

// The scaffold of every list page: an optional header, the filter region, a summary region and an
// optional tool bar above the body, which takes all remaining height. The scaffold itself never
// scrolls. Regions keep their widgets (typed text, focus, open menus) when others come and go; a
// hidden region leaves no gap behind.
class DesktopListWorkspace final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopListWorkspace)

public:
    static constexpr int toolbarGap = 8;

    // Every page states its padding and spacing; there is no default.
    DesktopListWorkspace(QWidget *body, const QMargins &padding, int spacing, QWidget *parent = nullptr);

    // Each region is owned by the scaffold; nullptr removes (and deletes) it.
    void setHeader(QWidget *header);
    void setFilters(QWidget *filters);
    void setSummary(QWidget *summary);
    void setToolbar(QWidget *toolbar);
    void setBody(QWidget *body);
    void setSummaryBeforeFilters(bool before);
    // Hidden filters keep their widget and values; the region is simply left out.
    void setFiltersShown(bool shown);
    bool filtersShown() const { return m_filtersShown; }
    // The summary and the filters (in their order) stand in one area that is at most this share of
    // the scaffold's height and scrolls on its own beyond it, so a low window keeps the body in view.
    // Set once; the area is named `objectName`.
    void capUpperArea(qreal share, const QString &objectName);
    // The capped area, or nullptr while the summary and filters stand in the scaffold itself.
    DesktopListUpperArea *upperArea() const { return m_upper; }
    // Inside a page that scrolls the scaffold may be higher than what shows: the capped area takes its
    // share of `seenHeight` instead, and at most `room` (`DesktopListUpperArea::fitWithin`).
    void fitUpperArea(int seenHeight, int room);

    QWidget *header() const;
    QWidget *filters() const;
    QWidget *summary() const;
    QWidget *toolbar() const;
    QWidget *body() const;
    // The holder of a region, keyed "desktop-list-slot-" and the region's name.
    QWidget *slotHolder(const QString &name) const;

private:
    enum class ListWorkspaceSlot
    {
        Header,
        Summary,
        Filters,
        Toolbar,
        Body
    };

    void place(ListWorkspaceSlot slot, QWidget *region);
    QWidget *region(ListWorkspaceSlot slot) const;
    QWidget *holder(ListWorkspaceSlot slot) const;
    void arrange();
    void fitUpper();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QVBoxLayout *m_layout;
    DesktopListUpperArea *m_upper = nullptr;
    QVBoxLayout *m_upperLayout = nullptr;
    QWidget *m_holders[5];
    int m_spacing;
    bool m_summaryBeforeFilters = false;
    bool m_filtersShown = true;
    // 0: the scaffold's own height.
    int m_seenHeight = 0;
    int m_upperRoom = std::numeric_limits<int>::max();
};
