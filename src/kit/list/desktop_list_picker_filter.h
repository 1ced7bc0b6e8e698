#pragma once

#include "kit/list/desktop_list_filter.h"

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QPointer>

#include <memory>

class DesktopFilterField;
class DesktopFilterStatusTools;
class DesktopSelectInput;
struct DesktopPickerSpec;

// A choice filter of a list whose box opens a picker dialog over options the page loads on its own
// (projects, for example): its draft is the chosen id (empty: all), kept until a search applies it.
// The box shows the chosen option's label, a pending label for an id none of the options names, or the
// placeholder. Beside it: a spinner while the options load, else a retry button after a failed load,
// and a clear button while a draft is chosen.
class DesktopListPickerFilter final : public DesktopListChoiceFilter
{
public:
    using Option = QPair<QString, QString>;

    struct Spec
    {
        DesktopListFilterKeys keys;
        QString label;
        QString objectName;
        std::function<QList<Option>()> options;
        int inputWidth = 220;
        int labelWidth = 68;
        QString placeholder;
        QString pendingLabel;
        QString clearTooltip;
        // Whether a choice or a clear may change the draft now; always without it.
        std::function<bool()> changeable = {};
        QString pickerTitle;
        int pickerWidth = 1000;
        int pickerHeight = 720;
        QString searchHint;
        QString closeLabel;
        // Whether the options still load, for the picker's own spinner.
        std::function<bool()> loading = {};
    };

    // `chosen` runs after a choice or a clear changed the draft.
    DesktopListPickerFilter(Spec spec, std::function<void(const QString &value)> chosen);
    ~DesktopListPickerFilter() override;

    DesktopSelectInput *input() const { return m_input; }
    DesktopFilterStatusTools *statusTools() const { return m_tools; }
    // The box enabled or not, the tools as the options' load stands (the retry's tool tip as given), the
    // clear button's state, and the label of the draft among the options now.
    void sync(bool enabled, bool loading, const std::optional<QString> &retryTooltip);
    // Opens the picker (the box's tap); the choice it closes with becomes the draft.
    void pick();
    // The picker as it opens now: the options as entries, filtered locally by name.
    DesktopPickerSpec pickerSpec() const;

    QWidget *widget() const override;

private:
    void draftChanged() override;
    QWidget *focusInput() const override;
    static QCoro::Task<void> runPicker(QPointer<QObject> alive, DesktopListPickerFilter *self);
    bool changeable() const;
    void choose(const QString &value);
    void showDraft();

    Spec m_spec;
    std::function<void(const QString &value)> m_chosen;
    // Gone with the filter: a picker still open when the page goes away changes nothing.
    std::unique_ptr<QObject> m_alive;
    DesktopSelectInput *m_input;
    DesktopFilterStatusTools *m_tools;
    DesktopFilterField *m_field;
    // The options' load as the last sync saw it, for the tools a new draft shows again.
    bool m_loading = false;
    std::optional<QString> m_retryTooltip;
};
