#pragma once

#include "features/dashboards/pages/desktop_workbench_kind.h"

#include <QtWidgets/QAbstractButton>

// A legend chip of one event kind: the kind's dot and title. It stands faded while another kind is
// selected; the page decides what a tap does.
class DesktopWorkbenchLegendChip final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkbenchLegendChip)

public:
    explicit DesktopWorkbenchLegendChip(const DesktopWorkbenchKind &kind, QWidget *parent = nullptr);

    const DesktopWorkbenchKind &kind() const { return m_kind; }
    // Opaque without a filter or when its kind is the filter, else faded.
    void setFilter(DesktopWorkbenchKindFilter filter);
    qreal opacity() const { return m_opacity; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    DesktopWorkbenchKind m_kind;
    qreal m_opacity = 1;
    bool m_hovered = false;
};
