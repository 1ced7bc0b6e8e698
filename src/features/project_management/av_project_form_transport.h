#pragma once

#include "features/av/av_form_transport.h"

// The av form gateway of the project-management area: the area's registered reads and saves under
// the create or edit right of one form. The features of the area add their own calls over it.
class AvProjectFormTransport final : public AvFormTransport
{
public:
    // Without an edit check the transport serves a form that creates a record (create mode); the
    // scope check reads "登录状态已变化，请重新进入项目管理".
    AvProjectFormTransport(AvFormTransportSession session, RightCheck canCreate,
                           std::optional<RightCheck> canEdit = std::nullopt);

    QCoro::Task<QList<UploadResult>> projectAttachments(QString ids) const;

    static bool isRegisteredReadPath(const QString &path);
    static bool isRegisteredSavePath(const QString &path);
};
