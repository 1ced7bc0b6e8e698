#pragma once

#include "kit/list/desktop_list_filter.h"
#include "kit/select/desktop_paged_option_select.h"

class DesktopFilterField;

// A choice filter of a list over options read a page at a time (projects, for example): its draft is
// the chosen id (empty: all), kept until a search applies it; choosing or clearing changes only the
// draft.
class DesktopListPagedSelectFilter final : public DesktopListChoiceFilter
{
public:
    struct Spec
    {
        DesktopListFilterKeys keys;
        QString label;
        QString objectName;
        int inputWidth = 220;
        int labelWidth = 68;
        // Makes the select (its loader, page size, labels and texts); the filter owns it.
        std::function<DesktopPagedOptionSelect *()> make;
    };

    explicit DesktopListPagedSelectFilter(Spec spec);

    DesktopPagedOptionSelect *select() const { return m_select; }
    void setEnabled(bool enabled);

    QWidget *widget() const override;

private:
    void draftChanged() override;
    QWidget *focusInput() const override;

    Spec m_spec;
    DesktopPagedOptionSelect *m_select;
    DesktopFilterField *m_field;
};
