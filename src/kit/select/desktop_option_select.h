#pragma once

#include "kit/select/desktop_option_menu_view.h"

#include <QtCore/QList>

#include <concepts>
#include <functional>
#include <optional>

class DesktopTextInput;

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

    DesktopTextInput *filterBox() const { return m_filter; }

protected:
    int optionCount() const override;
    QString optionLabel(int index) const override;
    DesktopOptionRow optionRow(int index) const override;
    void optionPicked(int index) override;
    DesktopTextInput *filterInput() const override { return m_filter; }

private:
    void rebuildMenu();

    QStringList m_labels;
    int m_selectedIndex = -1;
    bool m_searchable = false;
    std::function<void(int)> m_onPicked;
    std::function<void()> m_onClear;
    DesktopTextInput *m_filter = nullptr;
};

// One value from a local list in a drop-down menu, with an optional filter box. It keeps no value of its
// own: every pick goes to the change action and the owner sets the new value.
template <typename T>
class DesktopOptionSelect final : public DesktopOptionSelectView
{
public:
    using LabelOf = std::function<QString(const T &)>;

    explicit DesktopOptionSelect(LabelOf labelOf, QWidget *parent = nullptr)
        : DesktopOptionSelectView(parent)
        , m_labelOf(std::move(labelOf))
    {
        setOnPickedIndex([this](int index) {
            if (m_onChanged && index >= 0 && index < m_options.size()) {
                m_onChanged(m_options.at(index));
            }
        });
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
    void setValue(std::optional<T> value)
    {
        m_value = std::move(value);
        syncValue();
    }
    const std::optional<T> &value() const { return m_value; }
    void setOnChanged(std::function<void(const T &)> action) { m_onChanged = std::move(action); }
    void setOnClear(std::function<void()> action) { setOnClearAction(std::move(action)); }

private:
    void syncValue()
    {
        int index = -1;
        if constexpr (std::equality_comparable<T>) {
            if (m_value) {
                index = int(m_options.indexOf(*m_value));
            }
        }
        setValueLabel(m_value ? std::optional<QString>(m_labelOf(*m_value)) : std::nullopt, index);
    }

    LabelOf m_labelOf;
    QList<T> m_options;
    std::optional<T> m_value;
    std::function<void(const T &)> m_onChanged;
};
