#pragma once

#include "core/net/api_operations.h"
#include "features/labor/dict_item_vo.h"
#include "features/labor/labor_project_option_vo.h"
#include "features/labor/labor_report_submit_bo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

// The factory-domain routes of the labour report form. A failed envelope throws ApiException with the
// server's message, or the operation's own text when that is blank, and the body code. Lists are read
// leniently: their object elements, or no rows when the data is no list.
class LaborApi final
{
public:
    // Over the management realm's client, read at each call.
    LaborApi();
    // Uses the get, post and put.
    explicit LaborApi(ApiOperations operations);

    // The stored report without its rule snapshot; the id travels as one path segment. Data that is
    // no object counts as a failed envelope ("获取用工核算失败"); a report whose trimmed id is not the
    // trimmed id asked for throws "用工核算详情与当前业务单据不一致" without a code.
    QCoro::Task<LaborReportSubmitBo> getForEdit(QString reportId) const;
    // POST; "提交失败".
    QCoro::Task<void> submit(LaborReportSubmitBo report) const;
    // PUT on the same path, the id in the body; "保存用工核算失败".
    QCoro::Task<void> update(LaborReportSubmitBo report) const;
    // "获取字典失败"; an entry whose "dictSort" is no number fails the read.
    QCoro::Task<QList<DictItemVo>> getDict(QString dictType) const;
    // The first page of selectable projects; a non-blank keyword is sent trimmed as "projectName";
    // "获取项目列表失败".
    QCoro::Task<QList<LaborProjectOptionVo>> listProjectOptions(QString keyword, int pageSize) const;

private:
    ApiOperations m_operations;
};
