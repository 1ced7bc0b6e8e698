#pragma once

#include "kit/forms/desktop_choice_input.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtWidgets/QWidget>

#include <functional>

class DesktopFilterField;
class DesktopOptionSelectView;
class DesktopSelectMenu;
template <typename T>
class DesktopOptionSelect;

// The select-looking trigger: a value or placeholder with a down arrow.
class DesktopSelectInput final : public DesktopChoiceInput
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSelectInput)

public:
    explicit DesktopSelectInput(const QString &placeholder = QStringLiteral("请选择"),
                                QWidget *parent = nullptr);
};

// A list filter choosing one value of a fixed option map; "全部" (the empty value) comes first. A
// searchable one lists its options in an option select whose menu has a search box over the labels.
class DesktopSelectFilter final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSelectFilter)

public:
    using Option = QPair<QString, QString>;

    DesktopSelectFilter(const QString &label, const QList<Option> &options, QWidget *parent = nullptr);
    DesktopSelectFilter(const QString &label, const QList<Option> &options, bool searchable,
                        QWidget *parent = nullptr);
    ~DesktopSelectFilter() override;

    void setValue(const QString &value);
    const QString &value() const { return m_value; }
    // Options that arrive later (a dictionary the page loads after it is built).
    void setOptions(const QList<Option> &options);
    const QList<Option> &options() const { return m_options; }
    void setOnChanged(std::function<void(const QString &)> action);
    void setFilterEnabled(bool enabled);
    void setPlaceholder(const QString &placeholder);
    // The object name of the trigger.
    void setInputKey(const QString &key);
    void setWidths(int inputWidth, int labelWidth);
    // False: the options alone, without "全部" first.
    void setOffersAll(bool offers);
    // The trigger's clear button (while a value is chosen, under the pointer or the focus) runs it.
    void setOnClear(std::function<void()> action);
    // Stands right of the trigger inside the field (a spinner, a retry button); the filter owns it.
    void addBeside(QWidget *widget);

    DesktopSelectInput *input() const { return m_input; }
    DesktopSelectMenu *menu() const { return m_menu; }
    // The option select of a searchable filter; nullptr otherwise.
    DesktopOptionSelectView *searchSelect() const;

private:
    void rebuild();
    void placeField(int inputWidth, int labelWidth);

    QString m_label;
    QList<Option> m_options;
    QString m_value;
    bool m_enabled = true;
    bool m_offersAll = true;
    std::function<void(const QString &)> m_onChanged;
    DesktopOptionSelect<Option> *m_search = nullptr;
    DesktopSelectInput *m_input;
    DesktopSelectMenu *m_menu;
    // What the field holds: the menu or the option select, alone or in a row with what stands beside.
    QWidget *m_control;
    QWidget *m_row = nullptr;
    int m_inputWidth = 160;
    int m_labelWidth = 68;
    DesktopFilterField *m_field = nullptr;
};
