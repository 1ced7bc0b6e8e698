#pragma once

#include "kit/forms/desktop_choice_input.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtWidgets/QWidget>

#include <functional>

class DesktopFilterField;
class DesktopSelectMenu;

// The select-looking trigger: a value or placeholder with a down arrow.
class DesktopSelectInput final : public DesktopChoiceInput
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSelectInput)

public:
    explicit DesktopSelectInput(const QString &placeholder = QStringLiteral("请选择"),
                                QWidget *parent = nullptr);
};

// A list filter choosing one value of a fixed option map; "全部" (the empty value) comes first.
class DesktopSelectFilter final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSelectFilter)

public:
    using Option = QPair<QString, QString>;

    DesktopSelectFilter(const QString &label, const QList<Option> &options, QWidget *parent = nullptr);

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

    DesktopSelectInput *input() const { return m_input; }
    DesktopSelectMenu *menu() const { return m_menu; }

private:
    void rebuild();

    QString m_label;
    QList<Option> m_options;
    QString m_value;
    bool m_enabled = true;
    bool m_offersAll = true;
    std::function<void(const QString &)> m_onChanged;
    DesktopSelectInput *m_input;
    DesktopSelectMenu *m_menu;
    DesktopFilterField *m_field;
};
