#pragma once

#include "features/av/av_form_transport.h"
#include "features/labor/labor_gateway.h"

#include <functional>

// What the av labour gateways share of the adapter that made them: the session their requests are
// bound to and the live read right of the labour accounting feature.
struct AvLaborFormSession
{
    AvFormTransportSession session;
    std::function<bool()> canRead;
};

// The options gateway of the shared labour controller in an av workspace: the four labour
// dictionaries and the selectable projects, each read under the read right checked with the scope
// before and after. It saves nothing: the form repository does.
class AvLaborFilters : public LaborGateway
{
public:
    static inline const QString createRefused = QStringLiteral("AV 用工核算新增尚未接入");
    static inline const QString editRefused = QStringLiteral("AV 用工核算编辑尚未接入");

    explicit AvLaborFilters(AvLaborFormSession session);
    ~AvLaborFilters() override;

    // The labour area's texts over the area's name: "登录状态已变化，请重新进入用工核算", "当前无此操作
    // 权限" for a right not held, and a refused reply as a StateError of its "msg", else `refused`.
    static AvFormTransportTexts transportTexts(QString refused);

    // Only the four labour dictionaries: ArgumentError "未登记的用工字典" for any other type, and
    // nothing is sent. A refused reply is a StateError of its "msg", else "获取筛选项失败"; data that is
    // no list of objects (nor paged data whose "rows" are one) a FormatError "筛选项响应格式异常".
    QCoro::Task<QList<DictItemVo>> loadDict(QString dictType) override;
    // Always the first page (pageNum is not used), selectable projects only, the trimmed keyword as
    // "projectName" when not blank.
    QCoro::Task<QList<LaborProjectOptionVo>> loadProjectOptions(QString keyword = {}, int pageNum = 1,
                                                                int pageSize = 50) override;
    // StateError editRefused.
    QCoro::Task<LaborReportSubmitBo> loadForEdit(QString reportId) override;
    // StateError createRefused.
    QCoro::Task<void> submit(LaborReportSubmitBo report) override;
    // StateError editRefused.
    QCoro::Task<void> update(LaborReportSubmitBo report) override;

protected:
    // The reads themselves, for a gateway that keeps what they gave.
    static QCoro::Task<QList<DictItemVo>> dictOver(std::shared_ptr<const AvFormTransport> transport,
                                                   QString dictType);
    static QCoro::Task<QList<LaborProjectOptionVo>>
    projectsOver(std::shared_ptr<const AvFormTransport> transport, QString keyword, int pageSize);

    const AvLaborFormSession &formSession() const { return m_session; }
    const std::shared_ptr<const AvFormTransport> &optionTransport() const { return m_options; }

private:
    AvLaborFormSession m_session;
    std::shared_ptr<const AvFormTransport> m_options;
};
