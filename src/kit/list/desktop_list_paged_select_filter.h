#pragma once

#include "kit/list/desktop_list_filter.h"
#include "kit/select/desktop_paged_option_select.h"

class DesktopFilterField;

// A choice filter of a list over options read a page at a time (projects, for example): its draft is
// the chosen id (empty: all), kept until a search applies it; choosing or clearing changes only the
// draft.
class DesktopListPagedSelectFilter final : public DesktopListFilter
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
    const QString &draft() const { return m_draft; }
    void setDraft(const QString &value);
    void setEnabled(bool enabled);

    QWidget *widget() const override;
    QString orderKey() const override;
    QList<DesktopListFilterKeys> keys() const override;
    void draftInto(Values &values) const override;
    void saveInto(Values &stored) const override;
    void restore(const Values &stored, const Current &current) override;
    void clear() override;
    std::optional<QString> focusKeyOf(const QWidget *now) const override;
    QWidget *focusTarget(const QString &key) const override;

private:
    Spec m_spec;
    DesktopPagedOptionSelect *m_select;
    DesktopFilterField *m_field;
    QString m_draft;
};
