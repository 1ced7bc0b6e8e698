#pragma once

#include "features/av/av_form_transport.h"
#include "features/projects/desktop_project_record.h"

class AvProjectUpdateCommand;

// The av form gateway of the project-management area, with the project edit's own reads and update.
class AvProjectFormTransport final : public AvFormTransport
{
public:
    // Without an edit check the transport serves a form that creates a record (create mode); the
    // scope check reads "登录状态已变化，请重新进入项目管理".
    AvProjectFormTransport(AvFormTransportSession session, RightCheck canCreate,
                           std::optional<RightCheck> canEdit = std::nullopt);

    void authorizeProjectEdit() const { authorizeEdit(); }

    QCoro::Task<QList<UploadResult>> projectAttachments(QString ids) const;
    QCoro::Task<AvProjectRecord> projectForEdit(QString projectId) const;
    QCoro::Task<void> updateProject(AvProjectUpdateCommand command) const;

    static bool isRegisteredReadPath(const QString &path);
    static bool isRegisteredSavePath(const QString &path);
};
