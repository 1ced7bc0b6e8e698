#pragma once

#include "kit/filters/desktop_select_filter.h"
#include "kit/list/desktop_list_filter.h"

class DesktopFilterStatusTools;

// A choice filter of a list: its draft is the chosen value (empty: all), kept until a search applies
// it. A choice sets the draft and the shown value, then runs `chosen`.
class DesktopListSelectFilter final : public DesktopListChoiceFilter
{
public:
    using Option = QPair<QString, QString>;

    struct Spec
    {
        DesktopListFilterKeys keys;
        QString label;
        QString objectName;
        // The inner input's object name.
        QString inputKey;
        QList<Option> options;
        int inputWidth = 160;
        int labelWidth = 68;
        // Empty keeps the filter's own.
        QString placeholder = {};
        // Non-empty: the chosen option's label is kept beside the draft under "draft.<labelKey>" (read
        // back from there, else from "<labelKey>"), so a choice no longer offered can still be named.
        QString labelKey = {};
        // Non-empty: no "全部" is offered, and the draft is this value until another is chosen (after a
        // clear, and when nothing was stored).
        QString defaultValue = {};
        // True: the menu has a search box that narrows the options by label as the user types.
        bool searchable = false;
        // True: no "全部" is offered; the trigger's clear button (while a draft is chosen) empties the
        // draft and runs `chosen` with the empty value.
        bool clearable = false;
        // True: a spinner and a retry button stand beside the select (`statusTools`), shown by the owner.
        bool statusTools = false;
    };

    DesktopListSelectFilter(Spec spec, std::function<void(const QString &value)> chosen);

    DesktopSelectFilter *filter() const { return m_filter; }
    // The spinner and retry beside the select; nullptr unless the spec asks for them.
    DesktopFilterStatusTools *statusTools() const { return m_tools; }
    const QList<Option> &fixedOptions() const { return m_spec.options; }
    // The label the draft was chosen under (empty without a label key or a choice).
    const QString &draftLabel() const { return m_draftLabel; }
    // Shows the draft where it differs from the shown value; with `onlyOffered`, a draft none of the
    // fixed options offers (one kept from before) shows as all.
    void showDraft(bool onlyOffered = false);
    // Each call rebuilds the menu, so only a change is passed on.
    void setEnabled(bool enabled);

    QWidget *widget() const override;
    // With the chosen label where the spec keeps it, and back to the default value.
    void saveInto(Values &stored) const override;
    void restore(const Values &stored, const Current &current) override;
    void clear() override;

private:
    void draftChanged() override;
    // None while the select is hidden.
    QWidget *focusInput() const override;
    Spec m_spec;
    DesktopSelectFilter *m_filter;
    DesktopFilterStatusTools *m_tools = nullptr;
    QString m_draftLabel;
    std::optional<bool> m_enabled;
};
