#pragma once

#include <QtWidgets/QWidget>

class DesktopFilterField;
class DesktopTextInput;

struct DesktopTextFilterOptions
{
    QString hint;
    int inputWidth = 240;
    int labelWidth = 68;
    Qt::Alignment textAlign = Qt::AlignLeft;
};

// A labelled one-line text filter; the page reads its text when it searches. Enter submits.
class DesktopTextFilter final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopTextFilter)

public:
    using Options = DesktopTextFilterOptions;

    DesktopTextFilter(const QString &label, const Options &options, QWidget *parent = nullptr);
    explicit DesktopTextFilter(const QString &label, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    void setFilterEnabled(bool enabled);
    // The object name of the inner text field, so it keeps its identity across rebuilds.
    void setInputKey(const QString &key);
    DesktopTextInput *input() const { return m_input; }
    DesktopFilterField *field() const { return m_field; }
    QString hint() const;

signals:
    void textEdited(const QString &text);
    void submitted(const QString &text);

private:
    DesktopTextInput *m_input;
    DesktopFilterField *m_field;
    QString m_hint;
};

// Two amount inputs, minimum "~" maximum, in a 390-wide cell; it neither checks nor orders them.
class DesktopNumberRangeFilter final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopNumberRangeFilter)

public:
    DesktopNumberRangeFilter(const QString &label, const QString &minKey, const QString &maxKey,
                             QWidget *parent = nullptr);

    DesktopTextFilter *minimum() const { return m_min; }
    DesktopTextFilter *maximum() const { return m_max; }
    void setFilterEnabled(bool enabled);

signals:
    void submitted(const QString &text);

private:
    DesktopTextFilter *m_min;
    DesktopTextFilter *m_max;
};
