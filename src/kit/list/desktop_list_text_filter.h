#pragma once

#include "kit/filters/desktop_text_filter.h"
#include "kit/list/desktop_list_filter.h"

// A text filter of a list: its draft is the text as typed; Enter runs `submitted`.
class DesktopListTextFilter final : public DesktopListFilter
{
public:
    struct Spec
    {
        DesktopListFilterKeys keys;
        QString label;
        QString objectName;
        // The inner input's object name.
        QString inputKey;
        DesktopTextFilter::Options options = {};
        // The search applies the text trimmed; the input and its kept draft stay as typed.
        bool appliesTrimmed = false;
    };

    DesktopListTextFilter(Spec spec, std::function<void()> submitted);

    DesktopTextFilter *filter() const { return m_filter; }
    QString draft() const;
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
    DesktopTextFilter *m_filter;
};
