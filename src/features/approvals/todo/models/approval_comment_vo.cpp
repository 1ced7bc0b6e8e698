/*
 * Reads a comment from loosely typed JSON and splits its attachment ids on request.
 */
#include "features/approvals/todo/models/approval_comment_vo.h"

#include "core/json_fields.h"

QStringList ApprovalCommentVo::attachmentIdList() const
{
    QStringList ids;
    if (!attachmentIds) {
        return ids;
    }
    // "a, b,,a" gives a and b: blank pieces and repeats are dropped, and appending only unseen ids
    // keeps the first-seen order.
    for (const QString &piece : attachmentIds->split(QLatin1Char(','))) {
        const QString id = piece.trimmed();
        if (!id.isEmpty() && !ids.contains(id)) {
            ids.append(id);
        }
    }
    return ids;
}

bool ApprovalCommentVo::truthOf(const Json &value)
{
    if (value.is_boolean()) {
        return value.get<bool>();
    }
    if (value.is_null()) {
        return false;
    }
    // Non-boolean values are compared as trimmed lower-case text, so " Yes " counts as true and
    // "2" as false.
    const QString text = JsonText::textOf(value).trimmed().toLower();
    return text == QLatin1String("1") || text == QLatin1String("true") || text == QLatin1String("y") ||
           text == QLatin1String("yes");
}

ApprovalCommentVo ApprovalCommentVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    ApprovalCommentVo comment;
    comment.commentId = fields.text("commentId");
    comment.content = fields.text("content");
    // A blank text leaves attachmentIds unset, so readers need not tell absent ids from blank
    // ones.
    if (const std::optional<QString> ids = fields.optionalText("attachmentIds")) {
        const QString trimmed = ids->trimmed();
        if (!trimmed.isEmpty()) {
            comment.attachmentIds = trimmed;
        }
    }
    comment.revoked = truthOf(fields.value("revoked"));
    comment.createBy = fields.text("createBy");
    comment.createByName = fields.text("createByName");
    comment.createTime = fields.text("createTime");
    comment.canRevoke = truthOf(fields.value("canRevoke"));
    return comment;
}
