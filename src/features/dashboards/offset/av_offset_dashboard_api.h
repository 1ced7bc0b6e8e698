#pragma once

#include "core/net/api_operations.h"
#include "features/dashboards/offset/av_offset_records.h"

#include <QCoro/QCoroTask>

// The routes of the av offset dashboard under "/av/offset-dashboard": the summary, the settled projects
// and peer payables of a filter page by page, the recorded offsets (pages of 10) and one offset's
// detail, the submit of a new offset and the update of a returned one. It never decides whether a
// call is allowed: its repository supplies the operations and checks scope and rights around them.
//
// A body fails unless its "code" text is 0 or 200: ApiException with the text of "msg", else
// "同行看板查询失败" (reads) or "同行看板保存失败" (writes). Format errors: "同行看板响应格式异常",
// "同行看板分页格式异常", "金额格式异常", "冲账记录身份不一致", "同行看板保存响应缺少冲账身份"; an empty
// detail id is ArgumentError "缺少冲账记录身份" before anything is sent.
class AvOffsetDashboardApi final
{
public:
    static inline const QString prefix = QStringLiteral("/av/offset-dashboard");

    // Uses the raw get, raw post and raw put.
    explicit AvOffsetDashboardApi(ApiOperations operations);

    QCoro::Task<AvOffsetSummary> summary(AvOffsetQuery query) const;
    QCoro::Task<AvOffsetPage<AvOffsetProject>> projects(AvOffsetQuery query, int pageNum, int pageSize) const;
    QCoro::Task<AvOffsetPage<AvOffsetPayable>> payables(AvOffsetQuery query, int pageNum, int pageSize) const;
    QCoro::Task<AvOffsetPage<AvOffsetRecord>> records(int page) const;
    QCoro::Task<AvOffsetRecord> detail(QString offsetId) const;
    // The offset id of the reply, else the command's own.
    QCoro::Task<QString> update(AvOffsetUpdateCommand command) const;
    QCoro::Task<QString> submit(AvOffsetSubmitCommand command) const;

private:
    ApiOperations m_operations;
};
