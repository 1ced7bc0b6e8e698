/*
 * Serves the labour form's options from the av routes and refuses loading, creating and updating a
 * report. The static dictOver and projectsOver do the reading over a transport they are given, so
 * a derived gateway can call them and keep the results; loadDict and loadProjectOptions run them
 * over the gateway's own m_options. Both pass through one row reader, which accepts a plain list
 * or paged data and fails as a whole on any other shape.
 */
#include "features/labor/av_labor_filters.h"

#include "core/async/completed_task.h"
#include "core/errors.h"
#include "core/json_fields.h"
#include "features/labor/labor_accounting_controller.h"
#include "features/labor/labor_av_routes.h"

namespace {

const QStringList &laborDictTypes()
{
    static const QStringList types{
        LaborAccountingController::sceneDictType, LaborAccountingController::workTypeDictType,
        LaborAccountingController::employmentTypeDictType, LaborAccountingController::skillLevelDictType};
    return types;
}

// The option rows of a registered read: its data, a list of objects, or the "rows" of the paged data
// the project selector answers.
QCoro::Task<QList<Json>> avLaborOptionRows(std::shared_ptr<const AvFormTransport> transport, QString path,
                                           QueryParameters query)
{
    // The transport and the arguments are taken by value because a coroutine's references may
    // dangle once it suspends; the shared pointer also keeps the transport alive until the reply
    // is there.
    const Json answer = co_await transport->get(std::move(path), std::move(query));
    // Both shapes end in the same list: [a, b] is read as it stands, {"rows": [a, b]} through its
    // member, and each gives the two rows a and b.
    const Json &data = answer.is_object() ? JsonFields::member(answer, "rows") : answer;
    if (!data.is_array()) {
        throw FormatError(QStringLiteral("筛选项响应格式异常"));
    }
    QList<Json> rows;
    for (const Json &row : data) {
        // One entry that is no object refuses the whole reply, so [{…}, 5] throws at the second
        // entry and the first is not handed out either.
        if (!row.is_object()) {
            throw FormatError(QStringLiteral("筛选项响应格式异常"));
        }
        rows.append(row);
    }
    co_return rows;
}

} // namespace

QCoro::Task<QList<DictItemVo>> AvLaborFilters::dictOver(std::shared_ptr<const AvFormTransport> transport,
                                                        QString dictType)
{
    // The type becomes the last part of the request path, so it is matched against the known four
    // before a request is made. As this is a coroutine, the error reaches the caller when the task
    // is awaited.
    if (!laborDictTypes().contains(dictType)) {
        throw ArgumentError(QStringLiteral("dictType"), QStringLiteral("未登记的用工字典"), dictType);
    }
    const QList<Json> rows =
        co_await avLaborOptionRows(transport, QStringLiteral("/system/dict/data/type/") + dictType, {});
    QList<DictItemVo> items;
    for (const Json &row : rows) {
        items.append(DictItemVo::fromJson(row));
    }
    co_return items;
}

QCoro::Task<QList<LaborProjectOptionVo>>
AvLaborFilters::projectsOver(std::shared_ptr<const AvFormTransport> transport, QString keyword, int pageSize)
{
    QueryParameters query{{QStringLiteral("pageNum"), QStringLiteral("1")},
                          {QStringLiteral("pageSize"), QString::number(pageSize)},
                          {QStringLiteral("selectable"), QStringLiteral("true")}};
    // A keyword of "  abc " is sent as "abc"; one of blanks alone adds no projectName, which
    // leaves the projects unfiltered by name.
    const QString name = keyword.trimmed();
    if (!name.isEmpty()) {
        query.append({QStringLiteral("projectName"), name});
    }
    const QList<Json> rows = co_await avLaborOptionRows(
        transport, QStringLiteral("/av/selector/project/options"), std::move(query));
    QList<LaborProjectOptionVo> projects;
    for (const Json &row : rows) {
        projects.append(LaborProjectOptionVo::fromJson(row));
    }
    co_return projects;
}

AvFormTransportTexts AvLaborFilters::transportTexts(QString refused)
{
    AvFormTransportTexts texts = AvFormTransportTexts::of(QStringLiteral("用工核算"));
    texts.createRefused = QStringLiteral("当前无此操作权限");
    texts.editRefused = texts.createRefused;
    texts.replyRefusal = AvFormTransportTexts::ReplyRefusal::stateError;
    texts.replyRefused = std::move(refused);
    return texts;
}

// m_session is declared before m_options and so initialised first, which the transport relies on
// as it reads both of its members. They are copied, not moved, since formSession() still gives
// them to derived gateways.
AvLaborFilters::AvLaborFilters(AvLaborFormSession session)
    : m_session(std::move(session))
    , m_options(std::make_shared<const AvFormTransport>(registeredLaborAvArea(),
                                                        transportTexts(QStringLiteral("获取筛选项失败")),
                                                        m_session.session, m_session.canRead))
{}

AvLaborFilters::~AvLaborFilters() = default;

QCoro::Task<QList<DictItemVo>> AvLaborFilters::loadDict(QString dictType)
{
    return dictOver(m_options, std::move(dictType));
}

// The page number stays unnamed because projectsOver asks for page 1 whatever is passed; a caller
// who wants more projects has to raise pageSize.
QCoro::Task<QList<LaborProjectOptionVo>> AvLaborFilters::loadProjectOptions(QString keyword, int,
                                                                            int pageSize)
{
    return projectsOver(m_options, std::move(keyword), pageSize);
}

QCoro::Task<LaborReportSubmitBo> AvLaborFilters::loadForEdit(QString)
{
    return refusedTask<LaborReportSubmitBo>(editRefused);
}

QCoro::Task<void> AvLaborFilters::submit(LaborReportSubmitBo)
{
    return refusedTask<void>(createRefused);
}

QCoro::Task<void> AvLaborFilters::update(LaborReportSubmitBo)
{
    return refusedTask<void>(editRefused);
}
