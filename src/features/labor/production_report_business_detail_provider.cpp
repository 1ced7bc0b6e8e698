/*
 * Turns one labour report into the detail shown for an approval. fetch reads the report, then its
 * project and the dictionaries that give labels to its codes, and gathers them in one data value;
 * present builds the title, sections and item table from that value alone, without further reads.
 * When the project read fails, the dates stay empty and the manager comes from the report itself.
 * The registration at the end binds the pair to the production report business type during static
 * initialisation, so no code here calls it.
 */
#include "features/labor/production_report_business_detail_provider.h"

#include "core/json_fields.h"
#include "core/number_rule.h"
#include "core/time/app_time_formatter.h"
#include "features/approvals/shared/approval_status_vocabulary.h"
#include "features/approvals/todo/business_details/todo_business_detail_directory.h"
#include "features/labor/labor_scene_vocabulary.h"

namespace Rules = BusinessDetailRules;

namespace {

// Three empty dates, then the manager name saved with the report, in the order of the struct's
// fields. present still adds the date rows for them.
ProductionReportProjectDates fallbackDates(const ProductionReportVo &report)
{
    return {QString(), QString(), QString(), report.projectManagerNameSnapshot};
}

// The manager comes from projectManagerName, and from projectManager only when the first has no
// value. A value that is there but blank is still taken here; present then replaces it with the
// report's snapshot.
ProductionReportProjectDates datesOf(const Json &project)
{
    const JsonFields fields(project);
    const std::optional<QString> managerName = fields.optionalText("projectManagerName");
    return {Rules::date(fields.optionalText("establishDate")), Rules::date(fields.optionalText("entryDate")),
            Rules::date(fields.optionalText("exitDate")),
            managerName ? *managerName : fields.text("projectManager")};
}

// Blankness is judged on the trimmed text, but the text itself is returned untrimmed: {"  ", " Li
// "} gives " Li ". When no candidate has visible text, or the list is empty, the result is an
// empty string.
QString firstNonEmpty(std::initializer_list<QString> texts)
{
    for (const QString &text : texts) {
        if (!text.trimmed().isEmpty()) {
            return text;
        }
    }
    return QString();
}

// The vocabulary wins over the dictionary, so a scene code it knows keeps that label even when the
// dictionary has another one or none.
QString sceneLabel(const QList<DictItem> &items, const QString &code)
{
    const std::optional<QString> known = LaborSceneVocabulary::knownLabel(code);
    return known ? *known : Rules::label(items, code);
}

// Cells meet these columns by position alone: each row built in present lists its 13 values in
// this order. A column added or moved here needs the same change there, or values end up under the
// wrong headings.
QList<BusinessDetailTableColumnPresentation> itemColumns()
{
    static const QList<BusinessDetailTableColumnPresentation> columns = {
        {QStringLiteral("姓名"), 80},     {QStringLiteral("日期"), 96},     {QStringLiteral("工种"), 64},
        {QStringLiteral("类型"), 56},     {QStringLiteral("技能等级"), 72}, {QStringLiteral("正常班数"), 76},
        {QStringLiteral("正常单价"), 80}, {QStringLiteral("加班班数"), 76}, {QStringLiteral("加班时长"), 76},
        {QStringLiteral("加班单价"), 80}, {QStringLiteral("总工时"), 68},   {QStringLiteral("金额"), 80},
        {QStringLiteral("备注"), 100}};
    return columns;
}

// Never fails: a project that cannot be read gives the fallback.
QCoro::Task<ProductionReportProjectDates> loadProjectDates(TodoApi api, ProductionReportVo report)
{
    // Trimmed before the test, so an id of spaces only skips the request and takes the fallback at
    // once.
    const QString projectId = report.projectId.trimmed();
    if (projectId.isEmpty()) {
        co_return fallbackDates(report);
    }
    // Gets a value only when both the request and the conversion succeed. A project that was read
    // but has no dates counts as a success and still supplies its own manager.
    std::optional<ProductionReportProjectDates> dates;
    try {
        const Json project = co_await api.getProjectDetail(projectId);
        dates = datesOf(project);
    } catch (...) {
        // The report is shown without its project's dates.
        dates.reset();
    }
    co_return dates ? *dates : fallbackDates(report);
}

} // namespace

// The report is awaited first because the project id comes from it. If that read fails or the
// report is malformed, the exception leaves through the task before any other read has started.
QCoro::Task<ProductionReportBusinessDetailData>
ProductionReportBusinessDetail::fetch(TodoApi api, BusinessDetailDictionaryReader readDictionary,
                                      QString businessId)
{
    const Json map = co_await api.getProductionReport(std::move(businessId));
    ProductionReportBusinessDetailData data;
    data.detail = ProductionReportVo::fromJson(map);

    // Every read starts here; the awaits below only collect them.
    QCoro::Task<ProductionReportProjectDates> dates = loadProjectDates(api, data.detail);
    // The six assignments below rely on the order of these codes: index 0 is the scene type, index
    // 5 the approval status. Reordering one side alone would mix up the labels without any error.
    Rules::DictionaryReads dictionaries(readDictionary,
                                        {"erp_report_scene_type", "erp_employment_type", "erp_skill_level",
                                         "erp_price_work_type", "erp_bill_status", "erp_approve_status"});

    // loadProjectDates handles its own failures, so an unreadable project does not stop the
    // dictionaries from being collected.
    data.projectDates = co_await std::move(dates);
    const QList<QList<DictItem>> items = co_await Rules::DictionaryReads::collect(std::move(dictionaries));
    data.sceneTypeItems = items[0];
    data.employmentTypeItems = items[1];
    data.skillLevelItems = items[2];
    data.workTypeItems = items[3];
    data.billStatusItems = items[4];
    data.approveStatusItems = items[5];
    co_return data;
}

namespace {

// A line's figures with the two places the labour form shows them in.
QString figure(const QString &text)
{
    // The dash is applied after formatting, so it also covers a text for which the formatter gives
    // nothing back.
    return Rules::orDash(NumberRule::displayFixed(text, 2));
}

} // namespace

BusinessDetailPresentation ProductionReportBusinessDetail::present(const Data &data)
{
    const ProductionReportVo &report = data.detail;
    const ProductionReportProjectDates &dates = data.projectDates;
    // The lines carry no date of their own, so this one text serves both the date row of the first
    // section and the date cell of every line.
    const QString reportDate = AppTimeFormatter::businessDate(report.reportDate);

    BusinessDetailPresentation presentation;
    presentation.title = QStringLiteral("用工核算详情");
    presentation.subtitle = report.projectNameSnapshot;
    presentation.sections.append(
        {QStringLiteral("用工信息"),
         {Rules::plain(QStringLiteral("申请人"), report.createByName),
          Rules::plain(QStringLiteral("项目名称"), report.projectNameSnapshot),
          Rules::plain(QStringLiteral("客户名称"), report.clientNameSnapshot),
          Rules::plain(QStringLiteral("客户负责人"), report.clientPrincipalSnapshot),
          Rules::plain(QStringLiteral("项目经理"),
                       firstNonEmpty({dates.projectManagerName, report.projectManagerNameSnapshot})),
          Rules::plain(QStringLiteral("立项时间"), dates.establishDate),
          Rules::plain(QStringLiteral("进场时间"), dates.entryDate),
          Rules::plain(QStringLiteral("撤场时间"), dates.exitDate),
          Rules::plain(QStringLiteral("用工日期"), reportDate),
          Rules::plain(QStringLiteral("用工场景"), sceneLabel(data.sceneTypeItems, report.sceneType)),
          Rules::amount(QStringLiteral("合计金额"), report.totalSalaryAmount)}});

    // The vocabulary receives the raw code as well as the dictionary's label and decides the final
    // label and tone. The bill status below takes its label from the dictionary directly.
    const ApprovalStatusDescriptor approval = ApprovalStatusVocabulary::approvalResult(
        report.approveStatus, Rules::label(data.approveStatusItems, report.approveStatus));
    presentation.sections.append(
        {QStringLiteral("状态信息"),
         {Rules::status(QStringLiteral("流程状态"), Rules::label(data.billStatusItems, report.status)),
          {QStringLiteral("审批状态"), approval.label, BusinessDetailValueKind::status,
           businessDetailToneOf(approval.tone), false}}});

    // A remark of spaces only counts as none, and its whole section is left out.
    const QString remark = report.remark.trimmed();
    if (!remark.isEmpty()) {
        presentation.sections.append(
            {QStringLiteral("其他信息"), {Rules::plain(QStringLiteral("备注"), remark, true)}});
    }

    // A report without lines gets no table at all, rather than headings over nothing.
    if (!report.items.isEmpty()) {
        BusinessDetailTablePresentation table{QStringLiteral("明细列表"), itemColumns(), {}};
        for (const ProductionReportItem &item : report.items) {
            table.rows.append(QStringList{
                Rules::orDash(item.userName), reportDate,
                Rules::orDash(Rules::label(data.workTypeItems, item.workType)),
                Rules::orDash(Rules::label(data.employmentTypeItems, item.employmentType)),
                Rules::orDash(Rules::label(data.skillLevelItems, item.skillLevel)),
                figure(item.normalShiftCount), figure(item.normalUnitPrice), figure(item.overtimeShiftCount),
                figure(item.overtimeHours), figure(item.overtimeUnitPrice), figure(item.workHours),
                figure(item.salaryAmount), Rules::orDash(item.remark)});
        }
        presentation.tables.append(table);
    }
    return presentation;
}

namespace {

// Attached to the approvals' business directory when the library loads.
const auto productionReportDetailRegistration =
    TodoBusinessDetailRegistration::of<ProductionReportBusinessDetail>({AppBusinessType::productionReport});

} // namespace
