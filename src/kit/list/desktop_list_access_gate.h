#pragma once

#include <QtWidgets/QWidget>

class DesktopStateView;
class QStackedLayout;

// A list page behind its read right: the page itself while the user may read the list, else a
// neutral state view with the message in place of all of it (filters, tool bar, table and any panel
// beside them). The page keeps its widgets and their values while it is withheld.
class DesktopListAccessGate final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopListAccessGate)

public:
    // Takes ownership of the page; the state view is named `objectName`.
    DesktopListAccessGate(QWidget *page, const QString &objectName, const QString &message,
                          QWidget *parent = nullptr);

    void setOpen(bool open);
    bool isOpen() const;
    DesktopStateView *closedView() const { return m_closed; }

private:
    QWidget *m_page;
    DesktopStateView *m_closed;
    QStackedLayout *m_stack;
};
