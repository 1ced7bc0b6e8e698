#pragma once

#include <QtWidgets/QWidget>

class DesktopElidedLabel;
class DesktopFlowLayout;
class DesktopHalvesLayout;

// Title, subtitle and actions of a page: one row from 760 pixels up, the actions under the heading
// below that. Buttons passed as actions are narrowed to the header's compact size.
class DesktopWorkspaceHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkspaceHeader)

public:
    static constexpr int breakpoint = 760;

    DesktopWorkspaceHeader(const QString &title, const QString &subtitle, const QList<QWidget *> &actions,
                           int titleFontSize = 24, bool compactActions = false, QWidget *parent = nullptr);

    QWidget *heading() const;
    QWidget *actionsGroup() const { return m_actions; }
    bool isOneRow() const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

private:
    class Heading;

    Heading *m_heading;
    QWidget *m_actions;
    DesktopHalvesLayout *m_layout;
};
