#pragma once

#include "kit/filters/desktop_text_filter.h"
#include "kit/list/desktop_list_filter.h"

// Two free-text bounds of a list (amounts, for example), each a draft under its own keys; Enter in
// either runs `submitted`.
class DesktopListNumberRangeFilter final : public DesktopListFilter
{
public:
    struct Spec
    {
        QString label;
        QString objectName;
        DesktopListFilterKeys minimum;
        DesktopListFilterKeys maximum;
    };

    DesktopListNumberRangeFilter(Spec spec, std::function<void()> submitted);

    DesktopNumberRangeFilter *filter() const { return m_filter; }

    QWidget *widget() const override;
    // The minimum's query field.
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
    DesktopNumberRangeFilter *m_filter;
};
