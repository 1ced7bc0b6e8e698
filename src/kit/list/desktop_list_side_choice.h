#pragma once

#include "kit/list/desktop_list_filter.h"

// The choice of a panel beside a list's table (a node of its department tree, say) as one of the
// page's filters: a draft under its query field that a search applies with the others, cleared by a
// reset and restored like them. Its widget is the panel, which stands beside the table rather than
// in the filter bar, so it has none there, and the panel keeps its own focus.
class DesktopListSideChoice final : public DesktopListChoiceFilter
{
public:
    explicit DesktopListSideChoice(const QString &key, const QString &draftPrefix = QStringLiteral("draft."))
        : DesktopListChoiceFilter(DesktopListFilterKeys::of(key, QString(), draftPrefix))
    {}

    // None: the filter bar leaves it out.
    QWidget *widget() const override { return nullptr; }

private:
    // The panel shows the choice itself.
    void draftChanged() override {}
    QWidget *focusInput() const override { return nullptr; }
};
