#pragma once

#include "core/json.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// One comment on a business record's approval.
struct ApprovalCommentVo
{
    QString commentId;
    QString content;
    // Comma-separated object-storage ids, trimmed; none when blank.
    std::optional<QString> attachmentIds;
    bool revoked = false;
    QString createBy;
    QString createByName;
    QString createTime;
    bool canRevoke = false;

    // Each id once, trimmed, in the order first seen.
    QStringList attachmentIdList() const;

    static ApprovalCommentVo fromJson(const Json &map);
    // true, or a text "1", "true", "y", "yes" in any case; false, null and absence are false.
    static bool truthOf(const Json &value);
};
