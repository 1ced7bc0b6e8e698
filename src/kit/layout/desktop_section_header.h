#pragma once

#include <QtWidgets/QWidget>

class DesktopBreakpointLayout;
class DesktopFlowLayout;

// A heading (title and, when not blank, a trimmed subtitle) with its actions beside it from 560 pixels
// up, under it below that.
class DesktopSectionHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSectionHeader)

public:
    DesktopSectionHeader(const QString &title, const QString &subtitle, const QList<QWidget *> &actions,
                         QWidget *parent = nullptr);

    // True when the actions stand beside the heading at the current width.
    bool actionsBesideHeading() const;

private:
    DesktopBreakpointLayout *m_layout;
    DesktopFlowLayout *m_actions = nullptr;
};

// The header of a form page: a section header set off from the page's edges.
class DesktopFormPageHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopFormPageHeader)

public:
    DesktopFormPageHeader(const QString &title, const QString &subtitle = {},
                          const QList<QWidget *> &actions = {}, QWidget *parent = nullptr);

    DesktopSectionHeader *header() const { return m_header; }

private:
    DesktopSectionHeader *m_header;
};
