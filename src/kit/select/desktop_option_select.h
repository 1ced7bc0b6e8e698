#pragma once

#include "kit/select/desktop_option_menu_view.h"

#include <QtCore/QList>

#include <concepts>
#include <functional>
#include <optional>

class DesktopTextInput;

// What an option select shown with its state (`show`) says besides the chosen label.
struct DesktopOptionSelectTexts
{
    QString placeholder = QStringLiteral("请选择");
    // Shown, with the select inactive, while nothing is listed. Without it an empty select stays usable
    // and a tap runs its empty action instead of opening.
    std::optional<QString> empty = QStringLiteral("暂无可选项");
    // Shown while the list loads; the select is inactive meanwhile.
    QString loading;
};

// The untyped body of DesktopOptionSelect: labels in, picked indexes out.
class DesktopOptionSelectView : public DesktopOptionMenuView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopOptionSelectView)

public:
    explicit DesktopOptionSelectView(QWidget *parent = nullptr);

    void setLabels(const QStringList &labels);
    // The text of the chosen value (none: the hint shows) and its index among the options, if any.
    void setValueLabel(const std::optional<QString> &label, int selectedIndex = -1);
    void setSearchable(bool searchable);
    void setOnPickedIndex(std::function<void(int)> action);
    // Offers clearing while an action is given.
    void setOnClearAction(std::function<void()> action);
    // Names the input "<name>-input" and the menu "<name>-menu".
    void setPartNames(const QString &name);
    // The texts of a select shown with its state.
    void setTexts(DesktopOptionSelectTexts texts);
    // Runs on a tap while nothing is listed, for a select without an empty text.
    void setOnEmpty(std::function<void()> action);
    // Runs on a tap instead of opening at once (a list loaded first, say); it calls `openMenu` when the
    // options are there.
    void setOnOpen(std::function<void()> action);
    // Opens the menu over the options, or runs the empty action while nothing is listed.
    void openMenu();
    // The least width of the menu's rows; 0 for their natural width.
    void setEntryMinimumWidth(int width);
    // Something may be chosen: the select is enabled and, shown with its state, neither loading nor
    // refused while a save runs.
    bool isUsable() const { return isSelectEnabled(); }

    DesktopTextInput *filterBox() const { return m_filter; }

protected:
    int optionCount() const override;
    QString optionLabel(int index) const override;
    DesktopOptionRow optionRow(int index) const override;
    void optionPicked(int index) override;
    DesktopTextInput *filterInput() const override { return m_filter; }
    // Enables the select by its state and shows the placeholder, the loading or the empty text.
    void showUsable(bool submitting, bool loading);
    // Down in the filter box goes to the first shown option.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildMenu();
    void tap();

    QStringList m_labels;
    int m_selectedIndex = -1;
    bool m_searchable = false;
    std::function<void(int)> m_onPicked;
    std::function<void()> m_onClear;
    std::function<void()> m_onEmpty;
    std::function<void()> m_onOpen;
    DesktopOptionSelectTexts m_texts;
    int m_entryMinimumWidth = 0;
    DesktopTextInput *m_filter = nullptr;
};

// One value from a local list in a drop-down menu, with an optional filter box (searchable). It keeps
// no value of its own: every pick goes to the change action and the owner sets the new value.
//
// A form shows it with its state (`show`): the choices, the chosen option (its label kept when it is no
// longer listed), the placeholder or the empty or loading text; usable while something is listed,
// nothing loads and no save runs. Made with a name, its input is "<name>-input" and its menu
// "<name>-menu"; a key reader marks the chosen option among the choices.
template <typename T>
class DesktopOptionSelect final : public DesktopOptionSelectView
{
public:
    using LabelOf = std::function<QString(const T &)>;
    using Text = LabelOf;

    explicit DesktopOptionSelect(LabelOf labelOf, QWidget *parent = nullptr)
        : DesktopOptionSelectView(parent)
        , m_labelOf(std::move(labelOf))
    {
        setOnPickedIndex([this](int index) {
            if (m_onChanged && index >= 0 && index < m_options.size()) {
                // A copy: the action may show the select again.
                const T picked = m_options.at(index);
                m_onChanged(picked);
            }
        });
    }

    DesktopOptionSelect(const QString &name, LabelOf labelOf, LabelOf keyOf,
                        DesktopOptionSelectTexts texts = {}, QWidget *parent = nullptr)
        : DesktopOptionSelect(std::move(labelOf), parent)
    {
        m_keyOf = std::move(keyOf);
        setPartNames(name);
        setTexts(std::move(texts));
    }

    void setOptions(QList<T> options)
    {
        m_options = std::move(options);
        QStringList labels;
        for (const T &option : std::as_const(m_options)) {
            labels.append(m_labelOf(option));
        }
        setLabels(labels);
        syncValue();
    }
    const QList<T> &options() const { return m_options; }
    const QList<T> &choices() const { return m_options; }
    void setValue(std::optional<T> value)
    {
        m_value = std::move(value);
        syncValue();
    }
    const std::optional<T> &value() const { return m_value; }
    void setOnChanged(std::function<void(const T &)> action) { m_onChanged = std::move(action); }
    void setOnChosen(std::function<void(const T &)> action) { setOnChanged(std::move(action)); }
    void setOnClear(std::function<void()> action) { setOnClearAction(std::move(action)); }
    // What the box shows of the chosen option when it is shorter than its row (a name without the
    // details the menu lists beside it); the row's label unless given.
    void setChosenLabel(LabelOf label)
    {
        m_chosenLabel = std::move(label);
        syncValue();
    }

    // The choices and the chosen option as the form holds them, the select refused while a save runs
    // (`submitting`) or the list loads.
    void show(const QList<T> &choices, const std::optional<T> &chosen, bool submitting, bool loading = false)
    {
        m_value = chosen;
        setOptions(choices);
        showUsable(submitting, loading);
    }

private:
    void syncValue()
    {
        int index = -1;
        if (m_value) {
            if (m_keyOf) {
                const QString key = m_keyOf(*m_value);
                for (qsizetype at = 0; at < m_options.size() && index < 0; ++at) {
                    if (m_keyOf(m_options.at(at)) == key) {
                        index = int(at);
                    }
                }
            } else if constexpr (std::equality_comparable<T>) {
                index = int(m_options.indexOf(*m_value));
            }
        }
        const LabelOf &shown = m_chosenLabel ? m_chosenLabel : m_labelOf;
        setValueLabel(m_value ? std::optional<QString>(shown(*m_value)) : std::nullopt, index);
    }

    LabelOf m_labelOf;
    LabelOf m_keyOf;
    LabelOf m_chosenLabel;
    QList<T> m_options;
    std::optional<T> m_value;
    std::function<void(const T &)> m_onChanged;
};
