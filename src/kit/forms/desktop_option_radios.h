#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class QHBoxLayout;

// One round radio of a `DesktopOptionRadios` with its label beside it; a click on either reports it.
class DesktopOptionRadio final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopOptionRadio)

public:
    DesktopOptionRadio(const QString &value, const QString &label, QWidget *parent = nullptr);

    const QString &optionValue() const { return m_value; }
    void setChosen(bool chosen);
    bool isChosen() const { return m_chosen; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_value;
    bool m_chosen = false;
};

// A row of radios over ordered (value, label) options showing the value its owner passes. A current
// value that is none of the options (an empty one included) is appended as one more radio labelled
// with the value itself (an empty one with the blank label), so a stored code the options do not know
// stays visible and chosen. A click
// reports the radio's value and changes nothing by itself; without a change action every radio is
// disabled and greyed.
class DesktopOptionRadios final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopOptionRadios)

public:
    using Option = QPair<QString, QString>;
    using ChangeCallback = std::function<void(const QString &value)>;

    DesktopOptionRadios(const QList<Option> &options, const QString &value, QWidget *parent = nullptr);

    void setValue(const QString &value);
    const QString &value() const { return m_value; }
    // The label of the radio standing for an empty current value ("未设置"); empty by default.
    void setBlankLabel(const QString &label);
    // An empty current value chooses none of the options and adds no radio (a choice not made yet).
    void setEmptyChoosesNone(bool none);
    void setOnChanged(ChangeCallback onChanged);
    bool hasAction() const { return bool(m_onChanged); }
    // The options shown: the given ones, then the current value when it is none of them.
    QList<Option> shownOptions() const;
    // Named after this widget and their value ("…-enabled"; "…-blank" for an empty one).
    QList<DesktopOptionRadio *> radios() const { return m_radios; }

private:
    void rebuild();
    void renameRadios();

    QList<Option> m_options;
    QString m_value;
    QString m_blankLabel;
    bool m_emptyChoosesNone = false;
    ChangeCallback m_onChanged;
    QHBoxLayout *m_layout;
    QList<DesktopOptionRadio *> m_radios;
};
