#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class DesktopProgressRing;
class DesktopProjectCostEntryListController;
class QLabel;
struct DesktopProjectManagementReadPolicy;

// The amount total of the applied cost entry query as the list controller holds it: a ring while it
// loads, the domain's failure text in red after a failure, else the total with two decimals. The
// factory layout shows it as a bar with the record count at its end, the av layout as a card with
// a note on what the total covers.
class DesktopProjectCostEntryListSummary final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProjectCostEntryListSummary)

public:
    DesktopProjectCostEntryListSummary(DesktopProjectCostEntryListController *controller,
                                       const DesktopProjectManagementReadPolicy &policy, bool avLayout,
                                       QWidget *parent = nullptr);

    QString title() const;
    // The total or the failure text; empty while loading.
    QString valueText() const;
    bool isFailed() const;
    bool isLoading() const;
    // "共 N 条" in the factory layout; empty in the av layout.
    QString countText() const;

private:
    void sync();

    QPointer<DesktopProjectCostEntryListController> m_controller;
    QLabel *m_title = nullptr;
    QLabel *m_amount = nullptr;
    QLabel *m_failure = nullptr;
    QLabel *m_count = nullptr;
    DesktopProgressRing *m_ring = nullptr;
};
