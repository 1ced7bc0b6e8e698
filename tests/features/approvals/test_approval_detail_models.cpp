/*
 * Pins down how raw approval data becomes what a detail view shows: ordered opinions, field
 * groups, a header title and status, a failure strategy, entry capabilities and permitted actions.
 * Checks with a twin ending in _data are table driven: the twin fills rows, Qt Test runs the check
 * once per row, and QFETCH reads the cells by column name. Small helpers turn JSON text or a
 * compact layout string into input objects, so a row stays short. The checks share no state; each
 * builds its own input and can run alone or in any order.
 */
#include "core/json.h"
#include "features/approvals/todo/models/approval_action_policy.h"
#include "features/approvals/todo/models/approval_business_detail_failure_strategy.h"
#include "features/approvals/todo/models/approval_detail_capabilities.h"
#include "features/approvals/todo/models/approval_detail_header_summary.h"
#include "features/approvals/todo/models/approval_detail_model.h"
#include "features/approvals/todo/models/approval_opinion.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"

#include <QtTest/QtTest>

// Lets the enum travel in a QVariant, which is how the test tables carry their cells. The macro
// specialises a Qt template, so it has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(ApprovalStatus)
Q_DECLARE_METATYPE(ApprovalBusinessDetailFailureMode)

namespace {

// Takes the complete JSON object, including its "list" key, for checks that write out a whole
// history.
FlowHistoryListVo historyOf(const char *json)
{
    return FlowHistoryListVo::fromJson(JsonText::parse(json));
}

// Takes only the node array and supplies the object around it, so table rows hold nothing but
// nodes.
FlowHistoryListVo historyOfNodes(const QByteArray &nodes)
{
    // The text is pasted in unescaped, so it must be a complete JSON array: "[]" becomes
    // {"instanceId":"i1","list":[]}.
    return FlowHistoryListVo::fromJson(JsonText::parse(R"({"instanceId":"i1","list":)" + nodes + "}"));
}

// Reduces opinions to their names, so that one list comparison checks both the order and the
// number of nodes.
QStringList nodeNames(const QList<ApprovalOpinion> &opinions)
{
    QStringList names;
    for (const ApprovalOpinion &opinion : opinions) {
        names.append(opinion.nodeName);
    }
    return names;
}

// "组|标签=值|标签=值;组|…": groups of a model, compact for the tables.
QList<FieldGroup> groupsOf(const QString &layout)
{
    QList<FieldGroup> groups;
    // Skipping empty parts makes an empty layout yield no groups at all. Otherwise it would yield
    // one group with an empty title, and the rows for a model without fields would test something
    // else.
    for (const QString &groupLayout : layout.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = groupLayout.split(QLatin1Char('|'));
        // This split keeps empty parts, so there is at least one and first() has something to
        // read. It is the group title; the fields start at index 1.
        FieldGroup group{parts.first(), {}};
        for (qsizetype i = 1; i < parts.size(); ++i) {
            // Cuts at the first equals sign, so a value may contain more of them, and "项目名称="
            // gives an empty value. Without any sign the index is -1, and both label and value
            // become the whole text.
            const qsizetype equals = parts.at(i).indexOf(QLatin1Char('='));
            // The third member stays unset: the layout has no way to write the target that link
            // and attachment fields carry.
            group.items.append({parts.at(i).left(equals), parts.at(i).mid(equals + 1), std::nullopt});
        }
        groups.append(group);
    }
    return groups;
}

// Serves both task and instance entries, so the business key is the only thing that differs
// between those cases.
ApprovalDetailEntryValues taskValues(const QString &businessKey)
{
    ApprovalDetailEntryValues values;
    values.taskId = QStringLiteral("t1");
    values.instanceId = QStringLiteral("i1");
    values.businessId = QStringLiteral("5101");
    values.businessKey = businessKey;
    values.allowUnknownBusinessType = true;
    return values;
}

} // namespace

// Qt Test finds the checks through the meta-object: a new one runs only if it is declared under
// private slots, and its table only if the name is the same plus _data.
class TestApprovalDetailModels final : public QObject
{
    Q_OBJECT

private slots:
    void historyOrder_data();
    void historyOrder();
    void nodeStatusAndPerson_data();
    void nodeStatusAndPerson();
    void commentsTimesAndDurations();
    void modelFromPresentation();
    void neutralGroup_data();
    void neutralGroup();
    void headerSummary_data();
    void headerSummary();
    void failureStrategies_data();
    void failureStrategies();
    void capabilitiesPerEntryKind();
    void actionPolicy_data();
    void actionPolicy();
};

void TestApprovalDetailModels::historyOrder_data()
{
    // Column names and types must match the QFETCH lines, and cells are streamed in column order.
    // The JSON is wrapped in QByteArray because Qt Test stores a bare literal as a QString, which
    // would not fit this column.
    QTest::addColumn<QByteArray>("nodes");
    QTest::addColumn<QStringList>("order");
    // The time of b is padded with spaces and must still land in the middle. Compared as raw text,
    // its leading space would sort it ahead of a.
    QTest::newRow("all timed come out ascending")
        << QByteArray(R"([{"nodeName":"c","updateTime":"2026-12-03 08:00:00"},
                          {"nodeName":"a","updateTime":"2026-12-01 08:00:00"},
                          {"nodeName":"b","updateTime":" 2026-12-02 08:00:00 "}])")
        << QStringList{"a", "b", "c"};
    // Requires a stable sort: w moves to the front, while x stays ahead of y only because it was
    // received first.
    QTest::newRow("equal times keep the order received")
        << QByteArray(R"([{"nodeName":"x","updateTime":"2026-12-02 08:00:00"},
                          {"nodeName":"y","updateTime":"2026-12-02 08:00:00"},
                          {"nodeName":"w","updateTime":"2026-12-01 08:00:00"}])")
        << QStringList{"w", "x", "y"};
    // The untimed node keeps its place; the timed ones swap around it.
    QTest::newRow("an untimed node between two timed ones")
        << QByteArray(R"([{"nodeName":"late","updateTime":"2026-12-05 08:00:00"},
                          {"nodeName":"untimed"},
                          {"nodeName":"early","updateTime":"2026-12-01 08:00:00"}])")
        << QStringList{"early", "untimed", "late"};
    // Late has no update time and sorts by its create time. Early has a blank one, so its padded
    // create time is used, and a date without a clock time is enough. The text 昨天 08:00 does not
    // begin with a date, so that node counts as untimed and holds the middle slot.
    QTest::newRow("a create time counts only when it begins with a date")
        << QByteArray(R"([{"nodeName":"late","createTime":"2026-12-05 08:00:00"},
                          {"nodeName":"noDate","createTime":"昨天 08:00"},
                          {"nodeName":"early","updateTime":"  ","createTime":" 2026-12-01"}])")
        << QStringList{"early", "noDate", "late"};
    // 12/01/2026 does not count as a leading date either, so no node has a usable time and nothing
    // moves.
    QTest::newRow("nothing timed stays as sent")
        << QByteArray(R"([{"nodeName":"2"},{"nodeName":"1"},{"nodeName":"3","createTime":"12/01/2026"}])")
        << QStringList{"2", "1", "3"};
    QTest::newRow("empty history") << QByteArray("[]") << QStringList();
}

void TestApprovalDetailModels::historyOrder()
{
    QFETCH(QByteArray, nodes);
    QFETCH(QStringList, order);
    // Runs JSON parsing and opinion building together, so a change in either can alter the order
    // seen here.
    QCOMPARE(nodeNames(buildApprovalOpinions(historyOfNodes(nodes))), order);
}

void TestApprovalDetailModels::nodeStatusAndPerson_data()
{
    QTest::addColumn<QString>("flowStatus");
    QTest::addColumn<QString>("nodeCode");
    QTest::addColumn<QString>("approveName");
    QTest::addColumn<QString>("createByName");
    QTest::addColumn<ApprovalStatus>("status");
    QTest::addColumn<QString>("person");
    // Both the pass status and the apply node code are needed for initiated. The creator is then
    // preferred over the approver, and the name is trimmed.
    QTest::newRow("applicant's pass is the start") << "pass"
                                                   << "apply"
                                                   << "审批人"
                                                   << " 申请人 " << ApprovalStatus::initiated << "申请人";
    // A creator of spaces only counts as missing, so the approver is shown.
    QTest::newRow("start without applicant falls back to approver")
        << "pass"
        << "apply"
        << "审批人"
        << " " << ApprovalStatus::initiated << "审批人";
    // With any other node code the preference turns round: the approver comes first, also trimmed,
    // and the creator is only the fallback.
    QTest::newRow("another node's pass is an approval") << "pass"
                                                        << "manager"
                                                        << " 审批人 "
                                                        << "申请人" << ApprovalStatus::approved << "审批人";
    QTest::newRow("approval without approver falls back to creator")
        << "pass"
        << "manager"
        << ""
        << "申请人" << ApprovalStatus::approved << "申请人";
    // Status codes are case sensitive. The node code is still apply, yet the approver is shown, so
    // preferring the creator depends on the initiated status and not on the node code alone.
    QTest::newRow("upper case is unknown") << "PASS"
                                           << "apply"
                                           << "审批人"
                                           << "申请人" << ApprovalStatus::unknown << "审批人";
    // The accepted code is reject; this longer form is not an alias for it.
    QTest::newRow("rejected is unknown") << "rejected"
                                         << ""
                                         << "审批人"
                                         << "" << ApprovalStatus::unknown << "审批人";
    QTest::newRow("back") << "back"
                          << ""
                          << "审批人"
                          << "" << ApprovalStatus::rejected << "审批人";
    QTest::newRow("reject") << "reject"
                            << ""
                            << "审批人"
                            << "" << ApprovalStatus::rejected << "审批人";
    // Names are trimmed but the status code is not, so one leading space is enough to make it
    // unknown.
    QTest::newRow("padded status counts as written") << " back"
                                                     << ""
                                                     << "审批人"
                                                     << "" << ApprovalStatus::unknown << "审批人";
    // With both names empty the person is an empty string, not a placeholder.
    QTest::newRow("copy") << "copy"
                          << ""
                          << ""
                          << "" << ApprovalStatus::copy << "";
    // Several approvers in one string pass through unchanged, comma included.
    QTest::newRow("waiting") << "waiting"
                             << ""
                             << "甲,乙"
                             << "" << ApprovalStatus::waiting << "甲,乙";
    QTest::newRow("skip") << "skip"
                          << ""
                          << ""
                          << "" << ApprovalStatus::skipped << "";
    QTest::newRow("delegate") << "delegate"
                              << ""
                              << ""
                              << "" << ApprovalStatus::delegate << "";
}

void TestApprovalDetailModels::nodeStatusAndPerson()
{
    QFETCH(QString, flowStatus);
    QFETCH(QString, nodeCode);
    QFETCH(QString, approveName);
    QFETCH(QString, createByName);
    QFETCH(ApprovalStatus, status);
    QFETCH(QString, person);
    // Filled in directly rather than through JSON, so the strings reach the builder exactly as the
    // row gives them.
    FlowHistoryListVo history;
    FlowHistoryVo node;
    // Padded on purpose: the last comparison expects the spaces to survive, unlike those around
    // the person's name.
    node.nodeName = QStringLiteral(" 节点 ");
    node.flowStatus = flowStatus;
    node.nodeCode = nodeCode;
    node.approveName = approveName;
    node.createByName = createByName;
    history.list = {node};
    const QList<ApprovalOpinion> opinions = buildApprovalOpinions(history);
    // QCOMPARE leaves the function on failure, so first() below is not reached with an empty list.
    QCOMPARE(opinions.size(), 1);
    QCOMPARE(opinions.first().status, status);
    QCOMPARE(opinions.first().personName, person);
    QCOMPARE(opinions.first().nodeName, QStringLiteral(" 节点 "));
}

void TestApprovalDetailModels::commentsTimesAndDurations()
{
    // The nodes already stand in ascending time with the untimed one last, so the indexes below
    // match the order written here. In a raw string \t stays two characters, and the JSON parser
    // turns it into a tab.
    const QList<ApprovalOpinion> opinions = buildApprovalOpinions(historyOf(R"({"list":[
        {"nodeName":"w","flowStatus":"waiting","message":"请尽快","createTime":"2026-12-01 08:00:00 "},
        {"nodeName":"c","flowStatus":"copy","message":" 抄送【张三】  与\t【李四】 ","updateTime":" 2026-12-02 08:00:00 ",
         "runDuration":" 2分钟 "},
        {"nodeName":"b","flowStatus":"copy","message":"   ","updateTime":"2026-12-03 08:00:00","runDuration":"  "},
        {"nodeName":"p","flowStatus":"pass","message":" 同意 【备注】 ","updateTime":"2026-12-04 08:00:00"},
        {"nodeName":"n","flowStatus":"pass"}
    ]})"));
    // Must come before the at() calls, which require a valid index.
    QCOMPARE(opinions.size(), 5);
    // A waiting node never shows a comment; its time falls back to the create time as received.
    QCOMPARE(opinions.at(0).comment, std::nullopt);
    // The trailing space is kept: a create time used as fallback is passed on raw, while an update
    // time, as in the next node, is trimmed.
    QCOMPARE(opinions.at(0).time, std::optional<QString>(QStringLiteral("2026-12-01 08:00:00 ")));
    QCOMPARE(opinions.at(0).runDuration, std::nullopt);
    // The brackets go but the names inside them stay. The double space and the tab each shrink to
    // one space, and the ends are trimmed.
    QCOMPARE(opinions.at(1).comment, std::optional<QString>(QStringLiteral("抄送张三 与 李四")));
    QCOMPARE(opinions.at(1).time, std::optional<QString>(QStringLiteral("2026-12-02 08:00:00")));
    QCOMPARE(opinions.at(1).runDuration, std::optional<QString>(QStringLiteral("2分钟")));
    // Text of spaces only becomes an unset value rather than an empty string, and the duration
    // follows the same rule.
    QCOMPARE(opinions.at(2).comment, std::nullopt);
    QCOMPARE(opinions.at(2).runDuration, std::nullopt);
    // Only copy notices lose their brackets.
    QCOMPARE(opinions.at(3).comment, std::optional<QString>(QStringLiteral("同意 【备注】")));
    // With neither an update nor a create time the value is unset; no default is put in.
    QCOMPARE(opinions.at(4).time, std::nullopt);
    QCOMPARE(opinions.at(4).comment, std::nullopt);
}

void TestApprovalDetailModels::modelFromPresentation()
{
    BusinessDetailPresentation presentation;
    presentation.title = QStringLiteral("出库单");
    presentation.operationType = QStringLiteral("outbound");
    presentation.metadata = {{QStringLiteral("单号"), QStringLiteral("CK-1")}};
    // One field of each value kind used here, plus a group without fields, to show which kinds
    // gain a target and that an empty group is kept.
    presentation.sections = {
        {QStringLiteral("基础信息"),
         {{QStringLiteral("项目名称"), QStringLiteral("浦东机场货运站维修"), BusinessDetailValueKind::plain},
          {QStringLiteral("总金额"), QStringLiteral("4320.00"), BusinessDetailValueKind::amount},
          {QStringLiteral("状态"), QStringLiteral("审批中"), BusinessDetailValueKind::status},
          {QStringLiteral("合同"), QStringLiteral("https://oss.example.com/a.pdf"),
           BusinessDetailValueKind::link},
          {QStringLiteral("附件"), QStringLiteral("b.png"), BusinessDetailValueKind::attachment}}},
        {QStringLiteral("空组"), {}}};
    // Table, metadata and attachments are filled in so that the comparison of field groups would
    // fail if any of them were turned into a group; only sections are expected there.
    BusinessDetailTablePresentation table;
    table.title = QStringLiteral("明细");
    table.columns = {{QStringLiteral("物料"), 120}};
    table.rows = {QStringList{QStringLiteral("角钢")}};
    presentation.tables = {table};
    presentation.attachments = {
        {QStringLiteral("9"), QStringLiteral("c.pdf"), QString(), QStringLiteral(".pdf")}};
    TaskDetailVo task;
    task.taskId = QStringLiteral("t1");

    // The history is passed newest first, so the expected order a, b shows that the model sorts
    // its opinions too. The status label is padded to tell the stored text from the header text.
    const ApprovalDetailModel model = buildApprovalDetailModelFromBusinessPresentation(
        AppBusinessType::materialIssue, QStringLiteral("陈杰"), QStringLiteral("2026-12-08 14:05:00"),
        QStringLiteral("出库申请"),
        historyOf(
            R"({"list":[{"nodeName":"b","updateTime":"2026-12-09"},{"nodeName":"a","updateTime":"2026-12-08"}]})"),
        presentation, task, QStringLiteral(" 审批中 "));

    QCOMPARE(model.businessType, AppBusinessType::materialIssue);
    QCOMPARE(model.operationType, std::optional<QString>(QStringLiteral("outbound")));
    QCOMPARE(model.applicantName, QStringLiteral("陈杰"));
    QCOMPARE(model.createTime, QStringLiteral("2026-12-08 14:05:00"));
    QCOMPARE(model.flowName, QStringLiteral("出库申请"));
    // The model keeps the label as given; trimming happens only when headerStatus() is asked, as
    // the last comparison shows.
    QCOMPARE(model.statusLabel, QStringLiteral(" 审批中 "));
    QCOMPARE(model.taskDetail, std::optional<TaskDetailVo>(task));
    // Link and attachment fields repeat their value as the target, while plain, amount and status
    // fields leave it unset. The amount stays 4320.00, without regrouping or a currency sign.
    const QList<FieldGroup> expected = {
        {QStringLiteral("基础信息"),
         {{QStringLiteral("项目名称"), QStringLiteral("浦东机场货运站维修"), std::nullopt},
          {QStringLiteral("总金额"), QStringLiteral("4320.00"), std::nullopt},
          {QStringLiteral("状态"), QStringLiteral("审批中"), std::nullopt},
          {QStringLiteral("合同"), QStringLiteral("https://oss.example.com/a.pdf"),
           QStringLiteral("https://oss.example.com/a.pdf")},
          {QStringLiteral("附件"), QStringLiteral("b.png"), QStringLiteral("b.png")}}},
        {QStringLiteral("空组"), {}}};
    QCOMPARE(model.fieldGroups, expected);
    // The extra parentheses are needed because the preprocessor would take the comma inside the
    // braces as separating macro arguments.
    QCOMPARE(nodeNames(model.opinions), (QStringList{"a", "b"}));
    // The project name from the fields wins over both the presentation title 出库单 and the flow name
    // 出库申请.
    QCOMPARE(model.headerTitle(), std::optional<QString>(QStringLiteral("浦东机场货运站维修")));
    QCOMPARE(model.headerStatus(), QStringLiteral("审批中"));
}

void TestApprovalDetailModels::neutralGroup_data()
{
    QTest::addColumn<QString>("applicant");
    QTest::addColumn<QString>("createTime");
    QTest::addColumn<QString>("flowName");
    QTest::addColumn<QString>("items");
    // The seconds are cut, so 09:30:00 shows as 09:30. The fixed explanatory item comes last.
    QTest::newRow("all known") << "张伟"
                               << "2026-12-08 09:30:00"
                               << "合同签订审批"
                               << "详情信息|流程名称=合同签订审批|申请人=张伟|申请时间=2026-12-08 "
                                  "09:30|说明=当前可查看流程基础信息和审批记录。";
    // A blank value drops its whole item, label included, so only the fixed explanation remains.
    QTest::newRow("blanks are left out") << "  "
                                         << " "
                                         << ""
                                         << "详情信息|说明=当前可查看流程基础信息和审批记录。";
}

void TestApprovalDetailModels::neutralGroup()
{
    QFETCH(QString, applicant);
    QFETCH(QString, createTime);
    QFETCH(QString, flowName);
    QFETCH(QString, items);
    // The items column holds the entire group, title included. Comparing complete lists also fixes
    // the order of the fields.
    QCOMPARE(buildUnknownApprovalDetailFieldGroups(applicant, createTime, flowName), groupsOf(items));
}

void TestApprovalDetailModels::headerSummary_data()
{
    QTest::addColumn<AppBusinessType>("type");
    QTest::addColumn<QString>("groups");
    QTest::addColumn<QString>("flowName");
    QTest::addColumn<QString>("title");
    // The project name is taken although the claimant's group comes first.
    QTest::newRow("reimbursement of a project")
        << AppBusinessType::reimbursement << "基本|报销人=张伟;项目基础信息|项目名称=张江三号楼精装修"
        << "报销审批"
        << "张江三号楼精装修";
    QTest::newRow("reimbursement without project") << AppBusinessType::reimbursement << "基本|报销人=张伟"
                                                   << "报销审批"
                                                   << "张伟";
    // Here the project name sits in 基本 instead of 项目基础信息 and is not used. The claimant is blank,
    // so the title drops to the model's applicant.
    QTest::newRow("reimbursement with blank claimant")
        << AppBusinessType::reimbursement << "基本|报销人=  |项目名称=项目 1"
        << "报销审批"
        << "申请人";
    // A label whose value is blank does not end the search; the next label for the type is tried.
    QTest::newRow("invoice takes the second label")
        << AppBusinessType::invoiceApply << "基本|抬头公司= |开票抬头=上海张江科技园开发有限公司"
        << ""
        << "上海张江科技园开发有限公司";
    // 人员摘要 ranks above 业务名称 and wins even from a later group, so the search goes label by label
    // and not group by group.
    QTest::newRow("labels before groups")
        << AppBusinessType::wagePayment << "甲|业务名称=三月工资;乙|人员摘要=张伟等 3 人"
        << ""
        << "张伟等 3 人";
    // Within one label the groups are read in order: the empty value in 甲 is passed over and 乙 is
    // used before 丙.
    QTest::newRow("first matching field across groups")
        << AppBusinessType::project << "甲|项目名称=;乙|项目名称=项目 A;丙|项目名称=项目 B"
        << ""
        << "项目 A";
    QTest::newRow("payee of a general payment")
        << AppBusinessType::generalPayment << "基本|项目名称=项目 A|收款人=杭州立方"
        << ""
        << "杭州立方";
    // For a known type the fallback is the applicant, even though a flow name is present.
    QTest::newRow("no field gives the applicant") << AppBusinessType::projectPayment << "基本|付款金额=1"
                                                  << "项目付款审批"
                                                  << "申请人";
    // An unknown type ignores its fields, so the project name here has no effect.
    QTest::newRow("unknown takes the flow name") << AppBusinessType::unknown << "基本|项目名称=项目 A"
                                                 << "合同签订审批"
                                                 << "合同签订审批";
    QTest::newRow("unknown with blank flow name") << AppBusinessType::unknown << ""
                                                  << "   "
                                                  << "申请人";
    // Has its own enum value but is titled like an unknown type: the flow name is used and the
    // project name ignored.
    QTest::newRow("unlisted receipt mark is unknown")
        << AppBusinessType::receivableReceiptMark << "基本|项目名称=项目 A"
        << "标记回款审批"
        << "标记回款审批";
    QTest::newRow("unlisted offset record is unknown") << AppBusinessType::avOffsetRecord << ""
                                                       << ""
                                                       << "申请人";
}

void TestApprovalDetailModels::headerSummary()
{
    QFETCH(AppBusinessType, type);
    QFETCH(QString, groups);
    QFETCH(QString, flowName);
    QFETCH(QString, title);
    ApprovalDetailModel model;
    model.businessType = type;
    // A fixed text that serves as the last fallback, so a row expecting it says that neither a
    // field nor the flow name was used.
    model.applicantName = QStringLiteral("申请人");
    model.flowName = flowName;
    model.statusLabel = QStringLiteral("  已退回 ");
    model.fieldGroups = groupsOf(groups);
    const ApprovalDetailHeaderSummary summary = buildApprovalDetailHeaderSummary(model);
    QCOMPARE(summary.title, std::optional<QString>(title));
    QCOMPARE(summary.status, QStringLiteral("已退回"));
    // The model's own accessor must agree with the summary, so the title rules cannot drift apart
    // between the two.
    QCOMPARE(model.headerTitle(), summary.title);
}

void TestApprovalDetailModels::failureStrategies_data()
{
    QTest::addColumn<AppBusinessType>("type");
    QTest::addColumn<ApprovalBusinessDetailFailureMode>("mode");
    QTest::addColumn<QString>("title");
    // Only the two recoverable rows expect a section title; the page-fatal ones expect none.
    QTest::newRow("receipt mark") << AppBusinessType::receivableReceiptMark
                                  << ApprovalBusinessDetailFailureMode::sectionRecoverable << "标记回款详情";
    QTest::newRow("offset record") << AppBusinessType::avOffsetRecord
                                   << ApprovalBusinessDetailFailureMode::sectionRecoverable << "同行冲账详情";
    // The column is a plain QString, so an empty one stands for no title and is turned into
    // nullopt before comparing.
    QTest::newRow("project") << AppBusinessType::project << ApprovalBusinessDetailFailureMode::pageFatal
                             << QString();
    QTest::newRow("unknown") << AppBusinessType::unknown << ApprovalBusinessDetailFailureMode::pageFatal
                             << QString();
}

void TestApprovalDetailModels::failureStrategies()
{
    QFETCH(AppBusinessType, type);
    QFETCH(ApprovalBusinessDetailFailureMode, mode);
    QFETCH(QString, title);
    const ApprovalBusinessDetailFailureStrategy strategy =
        ApprovalBusinessDetailFailureStrategyRegistry::resolve(type);
    QCOMPARE(strategy.mode, mode);
    QCOMPARE(strategy.title, title.isEmpty() ? std::nullopt : std::optional<QString>(title));
}

void TestApprovalDetailModels::capabilitiesPerEntryKind()
{
    using C = ApprovalDetailCapabilities;
    // A flow of an unknown record type: history only.
    QCOMPARE(C::fromEntry(ApprovalDetailEntry::task(taskValues(QStringLiteral("contract_sign")))),
             (C{false, true, false}));
    // An instance entry must give the same flags as a task entry with the same key, here and in
    // the known-type pair below.
    QCOMPARE(C::fromEntry(ApprovalDetailEntry::instance(taskValues(QStringLiteral("contract_sign")))),
             (C{false, true, false}));
    // A recognised key switches on the first and third flags; the second was already on for the
    // unknown type.
    QCOMPARE(C::fromEntry(ApprovalDetailEntry::task(taskValues(QStringLiteral("project_payment")))),
             (C{true, true, true}));
    QCOMPARE(C::fromEntry(ApprovalDetailEntry::instance(taskValues(QStringLiteral("project_payment")))),
             (C{true, true, true}));
    // An embedded approval section never has a task context.
    QCOMPARE(C::fromEntry(
                 ApprovalDetailEntry::business(QStringLiteral("5101"), QStringLiteral("project_payment"))),
             (C{true, true, false}));
    // Passing false as the third argument clears the first flag and leaves the other two as in the
    // case above.
    QCOMPARE(C::fromEntry(ApprovalDetailEntry::business(QStringLiteral("5101"),
                                                        QStringLiteral("project_payment"), false)),
             (C{false, true, false}));
}

void TestApprovalDetailModels::actionPolicy_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<bool>("resubmit");
    QTest::addColumn<bool>("canApprove");
    QTest::addColumn<bool>("canReject");
    QTest::newRow("both") << QStringList{"approve", "reject"} << false << true << true;
    // Other action names in the list are ignored and do not stop approve from counting.
    QTest::newRow("approve only") << QStringList{"urge", "approve"} << false << true << false;
    // Action names are matched exactly, so neither a change of case nor, in the next row, padding
    // is forgiven.
    QTest::newRow("other case allows neither") << QStringList{"Approve", "REJECT"} << false << false << false;
    QTest::newRow("padded allows neither") << QStringList{" approve", "reject "} << false << false << false;
    // The resubmit flag overrides the list: both actions are present and both are still refused.
    QTest::newRow("resubmission allows neither")
        << QStringList{"approve", "reject"} << true << false << false;
    // An empty list permits nothing, so the absence of data does not open an action.
    QTest::newRow("no task detail") << QStringList() << false << false << false;
}

void TestApprovalDetailModels::actionPolicy()
{
    QFETCH(QStringList, actions);
    QFETCH(bool, resubmit);
    QFETCH(bool, canApprove);
    QFETCH(bool, canReject);
    QCOMPARE(ApprovalActionPolicy::resolve(actions, resubmit), (ApprovalActionPolicy{canApprove, canReject}));
}

// The moc output is included after this because the Q_OBJECT class is defined in a source file,
// and the generated code needs the full class definition ahead of it.
APP_TEST_GUILESS_MAIN(TestApprovalDetailModels)
#include "test_approval_detail_models.moc"
