#pragma once

#include <QtWidgets/QWidget>

class DesktopFlowLayout;
class DesktopHalvesLayout;

// The bar above a list's table: the page's action buttons at the left, the tool buttons (search,
// refresh, export, column settings) at the right; one row from 560 pixels up, a column below. The two
// groups are the same widgets in both layouts, so focus and open menus survive the switch.
class DesktopListToolbar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopListToolbar)

public:
    static constexpr int breakpoint = 560;
    static constexpr int gap = 8;

    DesktopListToolbar(const QList<QWidget *> &leading, const QList<QWidget *> &trailing,
                       QWidget *parent = nullptr);

    // Replaces a group's controls; the tool bar owns them, and controls left out are deleted.
    void setLeading(const QList<QWidget *> &controls);
    void setTrailing(const QList<QWidget *> &controls);
    QWidget *leadingGroup() const { return m_leadingGroup; }
    QWidget *trailingGroup() const { return m_trailingGroup; }
    bool isOneRow() const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

private:
    static void fill(QWidget *group, DesktopFlowLayout *flow, QList<QWidget *> &current,
                     const QList<QWidget *> &controls);

    QWidget *m_leadingGroup;
    QWidget *m_trailingGroup;
    DesktopFlowLayout *m_leadingFlow;
    DesktopFlowLayout *m_trailingFlow;
    DesktopHalvesLayout *m_layout;
    QList<QWidget *> m_leading;
    QList<QWidget *> m_trailing;
};
