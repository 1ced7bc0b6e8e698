#pragma once

#include "kit/list/desktop_list_range_filter.h"

class DesktopTimeScopeFilter;

// The time scope of a list: segments for the kind of period and the period itself. A choice is kept
// as the draft and then runs `chosen`.
class DesktopListTimeScopeFilter final : public DesktopListRangeFilter
{
public:
    struct Spec
    {
        QString label;
        QString customLabel;
        QString objectName;
        QString focusKey;
        int labelWidth = 68;
        // False: the kind of period is not kept in the page context, and a restored range shows as a
        // custom one (a whole year too).
        bool keepsMode = true;
        // The kinds of period offered (`DesktopTimeScope::modeAll`, …); every kind without.
        QStringList modes = {};
        // The page-context keys of the two ends; the list page's own without.
        Ends ends = {};
    };

    DesktopListTimeScopeFilter(Spec spec, std::function<void(const DesktopTimeScope &scope)> chosen);

    DesktopTimeScopeFilter *filter() const { return m_filter; }
    const DesktopTimeScope &scope() const { return m_scope; }
    void setScope(const DesktopTimeScope &scope);
    void setEnabled(bool enabled);
    // The scope a range shows as: a whole calendar year as that year while the mode is kept, any other
    // range as a custom one, no range as all.
    DesktopTimeScope scopeOfRange(const std::optional<DesktopDateRange> &range) const;

    std::optional<QString> begin() const override;
    std::optional<QString> end() const override;
    void showApplied(const std::optional<QString> &begin, const std::optional<QString> &end) override;
    QWidget *widget() const override;
    void saveInto(Values &stored) const override;
    void restore(const Values &stored, const Current &current) override;
    std::optional<QString> focusKeyOf(const QWidget *now) const override;
    QWidget *focusTarget(const QString &key) const override;

private:
    Spec m_spec;
    DesktopTimeScope m_scope;
    DesktopTimeScopeFilter *m_filter;
};
