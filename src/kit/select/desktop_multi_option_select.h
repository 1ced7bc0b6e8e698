/*
 * Lets the user hold several values at once, shown as tags and ticked in a drop-down menu. A view
 * without a value type deals in labels, flags and list positions, and a template above it turns
 * those positions back into values of T. The setters for options, selection and locks go through
 * sync, which sends fresh states down to the view. A user action comes back as an index, from
 * which the template builds a new list for the change callback. The stored selection stays as it
 * is until the owner passes the new list to setSelected.
 */
#pragma once

#include "kit/select/desktop_option_menu_view.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

#include <concepts>
#include <functional>
#include <optional>

class DesktopFlowLayout;
class DesktopIconButton;
class DesktopTextInput;

// A small grey tag of a chosen option, with a remove button when it may be removed.
class DesktopSelectChip final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSelectChip)

public:
    DesktopSelectChip(const QString &label, const QString &toolTip, std::function<void()> onRemove,
                      QWidget *parent = nullptr);

    const QString &label() const { return m_label; }
    DesktopIconButton *removeButton() const { return m_remove; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    DesktopIconButton *m_remove = nullptr;
};

// The untyped body of DesktopMultiOptionSelect.
class DesktopMultiOptionSelectView : public DesktopOptionMenuView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopMultiOptionSelectView)

public:
    struct Option
    {
        QString label;
        bool checked = false;
        bool locked = false;
    };
    struct Chosen
    {
        QString label;
        bool locked = false;
    };
    // Builds one further menu entry after the options (the menu owns what it returns).
    using ExtraItem = std::function<QWidget *()>;

    explicit DesktopMultiOptionSelectView(QWidget *parent = nullptr);

    void setOptionStates(const QList<Option> &options);
    void setChosenStates(const QList<Chosen> &chosen);
    void setSearchable(bool searchable);
    void setMaxTags(std::optional<int> maxTags);
    // With a remote search the owner filters: every option shows, and searching runs on Enter or the button.
    void setRemoteSearch(bool remote, bool searchEnabled);
    void setSearchFieldKey(const QString &key);
    void setExtraItems(QList<ExtraItem> items);
    // The template looks optionIndex up in its full option list, so it must count all options, not
    // just the rows a filter leaves.
    void setOnToggle(std::function<void(int optionIndex, bool checked)> action);
    void setOnRemoveChosen(std::function<void(int chosenIndex)> action);
    void setOnClearAction(std::function<void()> action);
    void setOnSearchText(std::function<void(const QString &)> action);

    DesktopTextInput *searchBox() const { return m_searchBox; }
    QList<DesktopSelectChip *> chips() const;
    QString joinedLabels() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    int optionCount() const override;
    QString optionLabel(int index) const override;
    DesktopOptionRow optionRow(int index) const override;
    void optionPicked(int index) override;
    // Null as long as there is no search box; openList in the base checks for that before it
    // clears the text.
    DesktopTextInput *filterInput() const override { return m_searchBox; }
    // With a remote search this turns off the label match in shownIndexes and keeps openList from
    // clearing the typed text.
    bool filtersLocally() const override { return !m_remote; }
    void enabledChanged() override;

private:
    void rebuildMenu();
    void rebuildChips();
    void refreshInput();
    void runSearch();
    void fitInputHeight();

    QList<Option> m_options;
    QList<Chosen> m_chosen;
    bool m_searchable = false;
    bool m_remote = false;
    bool m_searchEnabled = true;
    std::optional<int> m_maxTags;
    QString m_searchKey;
    QList<ExtraItem> m_extraItems;
    std::function<void(int, bool)> m_onToggle;
    std::function<void(int)> m_onRemove;
    std::function<void()> m_onClear;
    std::function<void(const QString &)> m_onSearch;
    QWidget *m_chipBox = nullptr;
    DesktopFlowLayout *m_chipFlow = nullptr;
    DesktopTextInput *m_searchBox = nullptr;
    DesktopIconButton *m_searchButton = nullptr;
};

// A set of values shown as tags, picked with check boxes in the menu; locked values stay chosen.
template <typename T>
requires std::equality_comparable<T>
class DesktopMultiOptionSelect final : public DesktopMultiOptionSelectView
{
public:
    using LabelOf = std::function<QString(const T &)>;

    explicit DesktopMultiOptionSelect(LabelOf labelOf, QWidget *parent = nullptr)
        : DesktopMultiOptionSelectView(parent)
        , m_labelOf(std::move(labelOf))
    {
        setOnToggle([this](int index, bool checked) {
            if (index < 0 || index >= m_options.size()) {
                return;
            }
            QList<T> next = m_selected;
            // Removing before appending keeps a value from being listed twice and puts a newly
            // ticked one last: with A and B selected, ticking C reports A, B, C, and unticking A
            // reports B.
            next.removeAll(m_options.at(index));
            if (checked) {
                next.append(m_options.at(index));
            }
            report(next);
        });
        // The index is a position in m_selected, because sync builds the tags from that list in
        // the same order.
        setOnRemoveChosen([this](int index) {
            if (index >= 0 && index < m_selected.size()) {
                QList<T> next = m_selected;
                next.removeAt(index);
                report(next);
            }
        });
        // Clearing keeps the selected values that are locked, in their order: A, B, C with B
        // locked reports just B. A locked value that is not selected is not added.
        setOnClearAction([this] {
            QList<T> kept;
            for (const T &value : std::as_const(m_selected)) {
                if (m_locked.contains(value)) {
                    kept.append(value);
                }
            }
            report(kept);
        });
    }

    void setOptions(QList<T> options)
    {
        m_options = std::move(options);
        sync();
    }
    // Does not call the change callback, so an owner may call it from inside that callback without
    // starting a loop.
    void setSelected(QList<T> selected)
    {
        m_selected = std::move(selected);
        sync();
    }
    const QList<T> &selected() const { return m_selected; }
    void setLocked(QList<T> locked)
    {
        m_locked = std::move(locked);
        sync();
    }
    void setOnChanged(std::function<void(const QList<T> &)> action) { m_onChanged = std::move(action); }
    void setOnSearch(std::function<void(const QString &)> action, bool searchEnabled = true)
    {
        // The test for an action has to come before the move below, which may leave it empty. An
        // empty action switches back to local filtering.
        setRemoteSearch(bool(action), searchEnabled);
        setOnSearchText(std::move(action));
    }

private:
    void report(const QList<T> &next)
    {
        if (m_onChanged) {
            m_onChanged(next);
        }
    }
    // Must run after every change to the three lists, as the view holds only copies of labels and
    // flags. The label function must be set by the time there is a value to show, since calling an
    // empty std::function throws.
    void sync()
    {
        QList<Option> options;
        for (const T &option : std::as_const(m_options)) {
            options.append(Option{m_labelOf(option), m_selected.contains(option), m_locked.contains(option)});
        }
        QList<Chosen> chosen;
        // Tags come from the selection and not from the options, so a selected value missing from
        // the current options still gets its tag.
        for (const T &value : std::as_const(m_selected)) {
            chosen.append(Chosen{m_labelOf(value), m_locked.contains(value)});
        }
        setOptionStates(options);
        setChosenStates(chosen);
    }

    LabelOf m_labelOf;
    QList<T> m_options;
    QList<T> m_selected;
    QList<T> m_locked;
    std::function<void(const QList<T> &)> m_onChanged;
};
