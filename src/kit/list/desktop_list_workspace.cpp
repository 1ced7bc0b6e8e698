/*
 * Stacks five fixed regions in one vertical layout and refills it whenever a region, their order
 * or the showing of the filters changes. The constructor makes a lasting holder for each region,
 * so arranging only moves holders between layouts and leaves the widgets inside them alone. The
 * region setters go through place, which swaps the widget in its holder and then calls arrange.
 * Once capUpperArea has run, the summary and filters holders go into the scrolling area instead of
 * the scaffold's own layout, and fitUpper tells that area which page height and room it may count
 * on.
 */
#include "kit/list/desktop_list_workspace.h"

#include "kit/list/desktop_list_upper_area.h"

#include <QtWidgets/QVBoxLayout>

namespace {

// The order must match ListWorkspaceSlot: holders are created and named by this index but looked
// up by the enum's value, so "filters" at index 2 belongs to ListWorkspaceSlot::Filters.
const char *const slotNames[] = {"header", "summary", "filters", "toolbar", "body"};

} // namespace

DesktopListWorkspace::DesktopListWorkspace(QWidget *body, const QMargins &padding, int spacing,
                                           QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_spacing(spacing)
{
    setObjectName(QStringLiteral("desktop-list-workspace"));
    m_layout->setContentsMargins(padding);
    // Gaps are separate spacing items added by arrange, so a region left out takes its gap with
    // it; a layout spacing would come on top of them.
    m_layout->setSpacing(0);
    for (int i = 0; i < 5; ++i) {
        auto *holder = new QWidget(this);
        holder->setObjectName(QStringLiteral("desktop-list-slot-") + QLatin1String(slotNames[i]));
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        holder->hide();
        m_holders[i] = holder;
    }
    // Must come after the loop: placing the body runs arrange, which reads all five holders.
    setBody(body);
}

QWidget *DesktopListWorkspace::holder(ListWorkspaceSlot slot) const
{
    return m_holders[int(slot)];
}

// A holder's layout has at most one item, so the first one is the region; an empty holder gives
// nullptr.
QWidget *DesktopListWorkspace::region(ListWorkspaceSlot slot) const
{
    QLayout *layout = holder(slot)->layout();
    return layout->count() > 0 ? layout->itemAt(0)->widget() : nullptr;
}

void DesktopListWorkspace::place(ListWorkspaceSlot slot, QWidget *region)
{
    QWidget *previous = this->region(slot);
    // Placing the widget that is already there must return before the delete below, which would
    // destroy the very widget being placed.
    if (previous == region) {
        arrange();
        return;
    }
    // Deleting the old widget also takes it out of the holder's layout, so the new one becomes the
    // first item, the one region() reads.
    delete previous;
    if (region) {
        holder(slot)->layout()->addWidget(region);
        region->show();
    }
    arrange();
}

void DesktopListWorkspace::setHeader(QWidget *header)
{
    place(ListWorkspaceSlot::Header, header);
}

void DesktopListWorkspace::setFilters(QWidget *filters)
{
    place(ListWorkspaceSlot::Filters, filters);
}

void DesktopListWorkspace::setSummary(QWidget *summary)
{
    place(ListWorkspaceSlot::Summary, summary);
}

void DesktopListWorkspace::setToolbar(QWidget *toolbar)
{
    place(ListWorkspaceSlot::Toolbar, toolbar);
}

void DesktopListWorkspace::setBody(QWidget *body)
{
    place(ListWorkspaceSlot::Body, body);
}

void DesktopListWorkspace::setSummaryBeforeFilters(bool before)
{
    m_summaryBeforeFilters = before;
    arrange();
}

void DesktopListWorkspace::setFiltersShown(bool shown)
{
    m_filtersShown = shown;
    arrange();
}

void DesktopListWorkspace::capUpperArea(qreal share, const QString &objectName)
{
    if (m_upper) {
        return;
    }
    auto *content = new QWidget;
    content->setObjectName(objectName + QStringLiteral("-content"));
    m_upperLayout = new QVBoxLayout(content);
    m_upperLayout->setContentsMargins(0, 0, 0, 0);
    m_upperLayout->setSpacing(0);
    m_upper = new DesktopListUpperArea(content, share, this);
    m_upper->setObjectName(objectName);
    // The body takes what the capped area leaves, and only that: were its own preferred height (the
    // table's every row) counted, a page lower than both would take the shortfall from the area too.
    QWidget *body = holder(ListWorkspaceSlot::Body);
    QSizePolicy policy = body->sizePolicy();
    policy.setVerticalPolicy(QSizePolicy::Ignored);
    body->setSizePolicy(policy);
    // Moves a summary and filters that were placed earlier out of the scaffold's layout and into
    // the new area.
    arrange();
}

void DesktopListWorkspace::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitUpper();
}

void DesktopListWorkspace::fitUpperArea(int seenHeight, int room)
{
    // Both values are kept, so later resizes and rearrangements fit the area by them again.
    m_seenHeight = seenHeight;
    m_upperRoom = room;
    fitUpper();
}

void DesktopListWorkspace::fitUpper()
{
    if (m_upper) {
        // For example, with a scaffold 900 high, a seen height of 600 and a share of 0.5, the area
        // is capped at 300, not 450.
        m_upper->fitWithin(m_seenHeight > 0 ? m_seenHeight : height(), m_upperRoom);
    }
}

QWidget *DesktopListWorkspace::header() const
{
    return region(ListWorkspaceSlot::Header);
}

QWidget *DesktopListWorkspace::filters() const
{
    return region(ListWorkspaceSlot::Filters);
}

QWidget *DesktopListWorkspace::summary() const
{
    return region(ListWorkspaceSlot::Summary);
}

QWidget *DesktopListWorkspace::toolbar() const
{
    return region(ListWorkspaceSlot::Toolbar);
}

QWidget *DesktopListWorkspace::body() const
{
    return region(ListWorkspaceSlot::Body);
}

QWidget *DesktopListWorkspace::slotHolder(const QString &name) const
{
    // Matches the bare name, such as "filters", without the prefix in the holder's object name; an
    // unknown name gives nullptr.
    for (int i = 0; i < 5; ++i) {
        if (name == QLatin1String(slotNames[i])) {
            return m_holders[i];
        }
    }
    return nullptr;
}

void DesktopListWorkspace::arrange()
{
    while (m_layout->count() > 0) {
        // takeAt hands over the layout item, and deleting that leaves its widget alive, so holders
        // and the capped area survive each refill.
        delete m_layout->takeAt(0);
    }
    if (m_upperLayout) {
        while (m_upperLayout->count() > 0) {
            delete m_upperLayout->takeAt(0);
        }
    }
    // Whether the region is placed (in the scaffold, or in the capped area for the summary and the
    // filters).
    auto append = [this](ListWorkspaceSlot slot, bool present, int gap, QVBoxLayout *into) {
        QWidget *holder = this->holder(slot);
        if (!present || !region(slot)) {
            holder->hide();
            return false;
        }
        // In the capped area the gap goes before the second region only; in the scaffold it
        // follows the region. With a spacing of 16, header, tool bar and body stand as header, 16,
        // tool bar, 8, body.
        if (into->count() > 0 && into == m_upperLayout) {
            into->addSpacing(gap);
        }
        into->addWidget(holder);
        holder->show();
        if (into == m_layout) {
            into->addSpacing(gap);
        }
        return true;
    };
    append(ListWorkspaceSlot::Header, true, m_spacing, m_layout);
    QVBoxLayout *upper = m_upperLayout ? m_upperLayout : m_layout;
    bool anyUpper = false;
    if (m_summaryBeforeFilters) {
        // The call stands left of the || so that it runs even when anyUpper is already true; the
        // other way round the second region could be skipped.
        anyUpper = append(ListWorkspaceSlot::Summary, true, m_spacing, upper) || anyUpper;
    }
    anyUpper = append(ListWorkspaceSlot::Filters, m_filtersShown, m_spacing, upper) || anyUpper;
    if (!m_summaryBeforeFilters) {
        anyUpper = append(ListWorkspaceSlot::Summary, true, m_spacing, upper) || anyUpper;
    }
    if (m_upper) {
        m_upper->keepInView(m_filtersShown ? holder(ListWorkspaceSlot::Filters) : nullptr);
        // With neither region present the area is hidden and stays out of the layout, so it leaves
        // no gap.
        m_upper->setVisible(anyUpper);
        if (anyUpper) {
            m_layout->addWidget(m_upper);
            m_layout->addSpacing(m_spacing);
            fitUpper();
        }
    }
    append(ListWorkspaceSlot::Toolbar, true, toolbarGap, m_layout);
    QWidget *body = holder(ListWorkspaceSlot::Body);
    // The only item with a stretch factor, so spare height goes to the body.
    m_layout->addWidget(body, 1);
    body->setVisible(region(ListWorkspaceSlot::Body) != nullptr);
}
