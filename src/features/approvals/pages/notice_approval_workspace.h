#pragma once

#include "features/approvals/pages/desktop_approval_detail_panel.h"

#include <QtWidgets/QWidget>

// The destination that shows the approval of a work notice: a header and, filling the rest, the
// detail panel over the notice tab's own facade, without task, urging or resubmission.
class NoticeApprovalWorkspace final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NoticeApprovalWorkspace)

public:
    // The completion reloads the approval list and the messages together.
    NoticeApprovalWorkspace(DesktopApprovalDetailController *facade, DesktopApprovalAsyncAction onComplete,
                            DesktopApprovalCommentComposerServices files = {}, QWidget *parent = nullptr);

    DesktopApprovalDetailPanel *panel() const { return m_panel; }

private:
    DesktopApprovalDetailPanel *m_panel;
};
