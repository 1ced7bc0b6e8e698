#pragma once

#include <QtWidgets/QWidget>

#include <functional>

class DesktopBreakpointLayout;
class DesktopButton;
class DesktopFlowLayout;

// The "搜索" and "重置" buttons; a button without its action is disabled.
class DesktopFilterActions final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFilterActions)

public:
    explicit DesktopFilterActions(QWidget *parent = nullptr);

    void setOnSearch(std::function<void()> action);
    void setOnReset(std::function<void()> action);
    DesktopButton *searchButton() const { return m_search; }
    DesktopButton *resetButton() const { return m_reset; }

private:
    DesktopButton *m_search;
    DesktopButton *m_reset;
};

// A framed filter panel: an optional title, a wrapping flow of fields and actions, and an optional
// trailing group beside them from 480 pixels up, under them (right-aligned) below that.
class DesktopFilterToolbar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFilterToolbar)

public:
    DesktopFilterToolbar(const QString &title, const QList<QWidget *> &fields,
                         const QList<QWidget *> &actions, const QList<QWidget *> &trailing = {},
                         QWidget *parent = nullptr);

    QWidget *fieldsFlow() const { return m_fields; }
    QWidget *trailingGroup() const { return m_trailing; }
    bool trailingBesideFields() const;

private:
    QWidget *m_fields;
    QWidget *m_trailing = nullptr;
    DesktopBreakpointLayout *m_body;
};

// A plain wrapping flow of filters with wider spacing; pages frame it themselves.
class DesktopFilterRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFilterRow)

public:
    explicit DesktopFilterRow(const QList<QWidget *> &children, QWidget *parent = nullptr);
};
