/*
 * Tests the project detail shown for an approval, from the record to the finished sections. One
 * group fills the detail data by hand and checks how it is presented: labels, amounts, dates,
 * status tones. The other group loads through a client from a local service and checks the result
 * together with the number of requests. The record is read first, and the attachment list and the
 * four dictionaries follow only if that succeeds. A failed attachment list costs just the files,
 * while a failed dictionary fails the whole detail.
 */
#include "core/dict/dict_cache.h"
#include "core/errors.h"
#include "features/approvals/business/business_detail_repository.h"
#include "features/approvals/todo/business_details/todo_business_detail_directory.h"
#include "features/projects/project_business_detail_provider.h"
#include "features/projects/project_detail_vo.h"

#include "features/approvals/business_detail_world.h"
#include "service/project_routes.h"
#include "service/tenant_routes.h"
#include "service/workflow_routes.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

using ordered_json = nlohmann::ordered_json;

using namespace BusinessDetailWorldSupport;

namespace {

Json jsonOf(const char *text)
{
    return JsonText::parse(text);
}

// The four dictionaries a project detail reads, as the service sends them.
std::map<std::string, ordered_json> projectDictionaries()
{
    // Each key is the type name that ends the dictionary route. An entry gives the label first and
    // then the code found in a record, so "processing" is shown as 进行中.
    return {
        {"erp_project_status",
         ordered_json::array({dictEntry("进行中", "processing"), dictEntry("已完成", "completed"),
                              dictEntry("已关闭", "closed")})},
        {"erp_approve_status",
         ordered_json::array({dictEntry("未提交", "not_submitted"), dictEntry("审批中", "approving"),
                              dictEntry("已通过", "approved"), dictEntry("已驳回", "rejected")})},
        {"erp_invoice_status",
         ordered_json::array({dictEntry("未开票", "unissued"), dictEntry("已开票", "issued")})},
        {"erp_receipt_status",
         ordered_json::array({dictEntry("未回款", "unreceived"), dictEntry("已全部回款", "all_received")})},
    };
}

// The qualified call is needed: inside this namespace the one-argument function hides the support
// function of the same name, and a plain call would not find the form with two arguments.
QList<DictItem> itemsOf(const std::string &type)
{
    return BusinessDetailWorldSupport::itemsOf(projectDictionaries(), type);
}

// The sample mixes the forms a value can take: amounts as number and as text, a zero, a null date,
// a date with "T" and a remark with outer spaces. Most tests parse a fresh copy and replace a
// single key, so changing a value here moves the expectations of many of them.
const char *fullProject = R"({
    "projectId": 1003, "projectName": "滨江花园装修", "clientName": "滨江置业", "clientPrincipal": "王经理",
    "projectManagerName": "李工", "laborCost": 1200.0, "materialCost": "350.50", "paymentAmount": 0,
    "reimbursementAmount": "0.00", "establishDate": "2026-03-05 09:30:00", "initialProjectAmount": "10000.00",
    "entryDate": "2026-03-10T08:00:00", "exitDate": null, "contractFinalPaymentTime": "2026-12-31 00:00:00",
    "projectStatus": "processing", "approveStatus": "approving", "attachmentUrl": "302,301",
    "finalReceivableAmount": "12000.00", "totalCostAmount": "1550.50", "profitAmount": "10449.50",
    "invoiceStatus": "issued", "receiptStatus": "unreceived", "remark": "  按期完工  "})";

// Stands in for the finished reads, so presentation can be tested without a service. The status
// items come from the same dictionaries that the service routes are seeded with, which keeps both
// groups of tests on the same labels.
ProjectBusinessDetailData dataOf(const Json &record, QList<OssFileVo> files = {})
{
    ProjectBusinessDetailData data;
    data.project = ProjectDetailVo::fromJson(record);
    data.attachments = std::move(files);
    data.projectStatusItems = itemsOf("erp_project_status");
    data.approveStatusItems = itemsOf("erp_approve_status");
    data.invoiceStatusItems = itemsOf("erp_invoice_status");
    data.receiptStatusItems = itemsOf("erp_receipt_status");
    return data;
}

BusinessDetailPresentation present(const Json &record, QList<OssFileVo> files = {})
{
    return ProjectBusinessDetail::present(dataOf(record, std::move(files)));
}

// A signed-in client over the project, dictionary and object-storage routes, with a dictionary cache
// of its own.
struct ProjectDetailWorld
{
    // The project goes into the seed of one domain and the other seed stays empty. A detail that
    // read the wrong domain's route would therefore find no record.
    explicit ProjectDetailWorld(ordered_json project, bool av = false)
        : fixture(LocalService::Protocol::Http)
    {
        ProjectRoutesSeed seed;
        seed.projects = {std::move(project)};
        installProjectRoutes(fixture.service, av ? ProjectRoutesSeed() : seed,
                             av ? seed : ProjectRoutesSeed());
        TenantSeed tenant;
        tenant.dictionaries = projectDictionaries();
        installTenantRoutes(fixture.service, tenant);
        WorkflowSeed workflow;
        // No record in these tests refers to 303, so it would show up in a result if more files
        // were returned than were asked for.
        workflow.ossFiles = {ossFile("301", "合同.pdf", ".pdf"), ossFile("302", "现场照片.jpg", ".jpg"),
                             ossFile("303", "其他.docx", ".docx")};
        installWorkflowRoutes(fixture.service, workflow);
        // The result is kept for the tests to check. A QVERIFY in this constructor would leave
        // only the constructor, and the test body would carry on without a signed-in client.
        signedIn = fixture.signIn(QStringLiteral("access-1"),
                                  av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory);
        ApiClient *client = fixture.client.get();
        dictionaries =
            std::make_unique<DictCache>([client](QString path) { return client->get(std::move(path)); });
    }

    TodoApi api() { return TodoApi::of(*fixture.client, fixture.scope()); }
    BusinessDetailDictionaryReader reader()
    {
        // The lambda holds a plain pointer to the cache, so a reader, and any provider built with
        // one, must not outlive this world.
        DictCache *cache = dictionaries.get();
        return [cache](QString type) { return cache->get(std::move(type)); };
    }
    // Each call builds a new provider, but all of them read through the one dictionary cache of
    // this world.
    TodoBusinessDetailProvider<ProjectBusinessDetail> provider()
    {
        return TodoBusinessDetailProvider<ProjectBusinessDetail>(api(), reader());
    }

    // Counts GET requests that reached the service. A path may end in a star, as in the two
    // helpers below, to count every dictionary type or id list at once.
    std::size_t count(const std::string &path) const { return fixture.service.requestCount("GET", path); }
    std::size_t dictionaryReads() const { return count("/system/dict/data/type/*"); }
    std::size_t attachmentReads() const { return count("/resource/oss/listByIds/*"); }

    // The order of the members matters: the cache holds a pointer to the client inside the
    // fixture, and since members are destroyed in reverse order, the cache goes first.
    ApiFixture fixture;
    std::unique_ptr<DictCache> dictionaries;
    bool signedIn = false;
};

// A null pointer writes a JSON null, while an empty string is written as an empty text. The tests
// without attachments depend on that difference.
ordered_json projectRecord(const char *attachmentUrl)
{
    ordered_json record = ordered_json::parse(fullProject);
    record["projectId"] = "1003";
    record["attachmentUrl"] = attachmentUrl ? ordered_json(attachmentUrl) : ordered_json();
    return record;
}

} // namespace

class TestProjectBusinessDetail final : public QObject
{
    Q_OBJECT

private slots:
    void recordKeepsTextForms();
    void presentsEveryField();
    void remark_data();
    void remark();
    void statusFields_data();
    void statusFields();
    void dates_data();
    void dates();
    void missingFieldsShowEmpty();

    void fetchReadsRecordFilesAndDictionaries_data();
    void fetchReadsRecordFilesAndDictionaries();
    void noAttachmentIdsSendNoListRead_data();
    void noAttachmentIdsSendNoListRead();
    void failedAttachmentListDropsOnlyTheFiles_data();
    void failedAttachmentListDropsOnlyTheFiles();
    void failedRecordReadStartsNothingElse();
    void failedDictionaryFailsTheDetail();
    void directoryServesEveryKnownType();
};

void TestProjectBusinessDetail::recordKeepsTextForms()
{
    // Numbers become their text, so 1200.0 stays "1200.0" and 0 is "0". For the optional fields an
    // empty string and null both mean absent.
    const ProjectDetailVo project = ProjectDetailVo::fromJson(jsonOf(R"({
        "projectId": 1003, "laborCost": 1200.0, "paymentAmount": 0, "clientPrincipal": "",
        "projectManagerName": null, "remark": "  留 白  ", "projectStatus": null})"));
    QCOMPARE(project.projectId, QStringLiteral("1003"));
    QCOMPARE(project.laborCost, std::optional<QString>(QStringLiteral("1200.0")));
    QCOMPARE(project.paymentAmount, std::optional<QString>(QStringLiteral("0")));
    QVERIFY(!project.clientPrincipal);
    QVERIFY(!project.projectManagerName);
    // The remark is stored with all its spaces. Trimming is left to the presentation, as the
    // remark test shows.
    QCOMPARE(project.remark, std::optional<QString>(QStringLiteral("  留 白  ")));
    // Name and status are plain strings, not optionals, so an absent name and a null status both
    // read as empty.
    QCOMPARE(project.projectName, QString());
    QCOMPARE(project.projectStatus, QString());
    QVERIFY(!project.attachmentUrl);
}

void TestProjectBusinessDetail::presentsEveryField()
{
    // The files are given as 302 and then 301 and are expected in that order: presenting them must
    // not sort them.
    const QList<OssFileVo> files = {OssFileVo::fromJson(ossFile("302", "现场照片.jpg", ".jpg")),
                                    OssFileVo::fromJson(ossFile("301", "合同.pdf", ".pdf"))};
    const BusinessDetailPresentation presentation = present(jsonOf(fullProject), files);

    BusinessDetailPresentation expected;
    expected.title = QStringLiteral("项目详情");
    expected.subtitle = QStringLiteral("滨江花园装修");
    // Amounts are shown with two decimals, so 1200.0 becomes 1200.00 and 0 becomes 0.00. Dates
    // lose their time, with a space or a "T" before it. The null exit date keeps its field with an
    // empty value, so the layout does not shift. The remark is trimmed and takes the full width.
    expected.sections = {
        {QStringLiteral("项目基础信息"),
         {field("项目名称", "滨江花园装修"), field("客户名称", "滨江置业"), field("客户负责人", "王经理"),
          field("项目负责人", "李工"), field("立项日期", "2026-03-05"), field("进场时间", "2026-03-10"),
          field("撤场时间", ""), field("合同尾款时间", "2026-12-31"),
          amountField("初始立项金额", "10000.00")}},
        {QStringLiteral("经营信息"),
         {amountField("应收金额", "12000.00"), amountField("人工成本", "1200.00"),
          amountField("材料成本", "350.50"), amountField("项目付款", "0.00"), amountField("报销金额", "0.00"),
          amountField("总成本", "1550.50"), amountField("项目利润", "10449.50")}},
        {QStringLiteral("状态信息"),
         {statusField("项目状态", "进行中", BusinessDetailTone::primary),
          statusField("审批状态", "审批中", BusinessDetailTone::primary),
          statusField("发票状态", "已开票", BusinessDetailTone::normal),
          statusField("回款状态", "未回款", BusinessDetailTone::normal)}},
        {QStringLiteral("其他信息"),
         {field("备注", "按期完工", BusinessDetailValueKind::plain, BusinessDetailTone::normal, true)}},
    };
    expected.attachments = {
        {QStringLiteral("302"), QStringLiteral("现场照片.jpg"),
         QStringLiteral("https://files.example.test/302.jpg"), QStringLiteral(".jpg")},
        {QStringLiteral("301"), QStringLiteral("合同.pdf"),
         QStringLiteral("https://files.example.test/301.pdf"), QStringLiteral(".pdf")},
    };
    // Sizes are compared before any indexing, because a mismatch ends the test here and not with
    // an access past the end of a list.
    QCOMPARE(presentation.sections.size(), expected.sections.size());
    for (qsizetype index = 0; index < expected.sections.size(); ++index) {
        QCOMPARE(presentation.sections[index].title, expected.sections[index].title);
        const auto &fields = presentation.sections[index].fields;
        const auto &wanted = expected.sections[index].fields;
        QCOMPARE(fields.size(), wanted.size());
        for (qsizetype position = 0; position < wanted.size(); ++position) {
            // The label goes into each failure message. The comparison of the whole presentation
            // at the end would only say that something differs, not which field.
            const QString where = wanted[position].label;
            QVERIFY2(fields[position].label == wanted[position].label, qPrintable(where));
            QVERIFY2(fields[position].value == wanted[position].value,
                     qPrintable(where + QStringLiteral(": ") + fields[position].value));
            QVERIFY2(fields[position].kind == wanted[position].kind, qPrintable(where));
            QVERIFY2(
                fields[position].tone == wanted[position].tone,
                qPrintable(where + QStringLiteral(": ") + businessDetailToneText(fields[position].tone)));
            QVERIFY2(fields[position].fullWidth == wanted[position].fullWidth, qPrintable(where));
        }
    }
    // The header parts stay unset; the approval detail supplies its own status.
    QVERIFY(presentation == expected);
}

void TestProjectBusinessDetail::remark_data()
{
    QTest::addColumn<QString>("remarkJson");
    QTest::addColumn<QString>("shown");
    // The column holds JSON source, not plain text, so one table can supply a null as well as
    // strings. That is why the string rows carry quotes of their own.
    QTest::newRow("absent") << "null"
                            << "";
    QTest::newRow("blank") << R"("   ")"
                           << "";
    // Only the outer spaces go; the one between the words stays.
    QTest::newRow("trimmed") << R"(" 按期 完工 ")"
                             << "按期 完工";
}

void TestProjectBusinessDetail::remark()
{
    QFETCH(QString, remarkJson);
    QFETCH(QString, shown);
    Json record = jsonOf(fullProject);
    record["remark"] = JsonText::parse(remarkJson.toUtf8().constData());
    const BusinessDetailPresentation presentation = present(record);
    // Three sections are always there. The fourth exists only for the remark, so a null or blank
    // remark removes the section and not just its field.
    QStringList titles = {QStringLiteral("项目基础信息"), QStringLiteral("经营信息"),
                          QStringLiteral("状态信息")};
    if (!shown.isEmpty()) {
        titles.append(QStringLiteral("其他信息"));
    }
    QCOMPARE(sectionTitles(presentation), titles);
    if (!shown.isEmpty()) {
        const BusinessDetailSectionPresentation &other = presentation.sections.last();
        QCOMPARE(other.fields.size(), 1);
        QCOMPARE(other.fields.first().value, shown);
        QVERIFY(other.fields.first().fullWidth);
    }
    // True when the field is missing exactly in the rows that show nothing, so one line covers
    // both cases.
    QVERIFY(!findField(presentation, QStringLiteral("备注")) == shown.isEmpty());
}

void TestProjectBusinessDetail::statusFields_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("codeJson");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<BusinessDetailTone>("tone");
    QTest::newRow("project status label") << "projectStatus"
                                          << R"("completed")"
                                          << "项目状态"
                                          << "已完成" << BusinessDetailTone::success;
    // The dictionary has no such code, so the code itself is shown. It still gets the danger tone,
    // which means the tone does not depend on a dictionary match.
    QTest::newRow("project status without item shows the code") << "projectStatus"
                                                                << R"("驳回待查")"
                                                                << "项目状态"
                                                                << "驳回待查" << BusinessDetailTone::danger;
    // The leading space keeps " closed" from matching the item "closed", so neither the label 已关闭
    // nor a trimmed code appears.
    QTest::newRow("project status not trimmed against items") << "projectStatus"
                                                              << R"(" closed")"
                                                              << "项目状态"
                                                              << " closed" << BusinessDetailTone::normal;
    QTest::newRow("approved") << "approveStatus"
                              << R"("approved")"
                              << "审批状态"
                              << "已通过" << BusinessDetailTone::success;
    QTest::newRow("rejected") << "approveStatus"
                              << R"("rejected")"
                              << "审批状态"
                              << "已驳回" << BusinessDetailTone::danger;
    QTest::newRow("not submitted") << "approveStatus"
                                   << R"("not_submitted")"
                                   << "审批状态"
                                   << "未提交" << BusinessDetailTone::muted;
    // An unknown code with nothing telling in its text is shown as it is, in the normal tone.
    QTest::newRow("approval code nobody knows") << "approveStatus"
                                                << R"("archived")"
                                                << "审批状态"
                                                << "archived" << BusinessDetailTone::normal;
    // Approval is the one status with a fallback: null is presented as 审批中 in the primary tone.
    // The row for a missing invoice status shows the contrast, with an empty value and the normal
    // tone.
    QTest::newRow("no approval status is under approval") << "approveStatus"
                                                          << "null"
                                                          << "审批状态"
                                                          << "审批中" << BusinessDetailTone::primary;
    QTest::newRow("invoice status label") << "invoiceStatus"
                                          << R"("unissued")"
                                          << "发票状态"
                                          << "未开票" << BusinessDetailTone::normal;
    QTest::newRow("no invoice status") << "invoiceStatus"
                                       << "null"
                                       << "发票状态"
                                       << "" << BusinessDetailTone::normal;
    QTest::newRow("receipt status label") << "receiptStatus"
                                          << R"("all_received")"
                                          << "回款状态"
                                          << "已全部回款" << BusinessDetailTone::normal;
    // The receipt statuses found in the dictionary are normal in these rows, but this unmatched
    // code is toned danger by its wording.
    QTest::newRow("receipt code toned by its text") << "receiptStatus"
                                                    << R"("回款失败")"
                                                    << "回款状态"
                                                    << "回款失败" << BusinessDetailTone::danger;
}

void TestProjectBusinessDetail::statusFields()
{
    QFETCH(QString, key);
    QFETCH(QString, codeJson);
    QFETCH(QString, label);
    QFETCH(QString, shown);
    QFETCH(BusinessDetailTone, tone);
    Json record = jsonOf(fullProject);
    // Only the tested status is replaced. The key and the label come from the row, so this one
    // body serves all four status fields.
    record[key.toStdString()] = JsonText::parse(codeJson.toUtf8().constData());
    const std::optional<BusinessDetailFieldPresentation> status = findField(present(record), label);
    // The lookup gives an empty optional when no field has the label, so this must hold before the
    // value is read.
    QVERIFY(status);
    QCOMPARE(status->value, shown);
    QCOMPARE(status->kind, BusinessDetailValueKind::status);
    // The tones are compared as text so that a failure prints their names.
    QCOMPARE(businessDetailToneText(status->tone), businessDetailToneText(tone));
}

void TestProjectBusinessDetail::dates_data()
{
    QTest::addColumn<QString>("dateJson");
    QTest::addColumn<QString>("shown");
    QTest::newRow("date and time") << R"("2026-03-05 09:30:00")"
                                   << "2026-03-05";
    QTest::newRow("date only") << R"("2026-03-05")"
                               << "2026-03-05";
    // Text that is no date is not dropped: "  下周一  " is shown as 下周一, so the user still sees what
    // was entered.
    QTest::newRow("unreadable, trimmed") << R"("  下周一  ")"
                                         << "下周一";
    QTest::newRow("absent") << "null"
                            << "";
    QTest::newRow("empty") << R"("")"
                           << "";
}

void TestProjectBusinessDetail::dates()
{
    QFETCH(QString, dateJson);
    QFETCH(QString, shown);
    Json record = jsonOf(fullProject);
    // The value is parsed as JSON before it replaces the date, so the row "null" sets a real null
    // and not the word.
    record["establishDate"] = JsonText::parse(dateJson.toUtf8().constData());
    const std::optional<BusinessDetailFieldPresentation> date =
        findField(present(record), QStringLiteral("立项日期"));
    QVERIFY(date);
    QCOMPARE(date->value, shown);
}

void TestProjectBusinessDetail::missingFieldsShowEmpty()
{
    // An empty object has not even a project id, and still it must be presented without an error.
    const BusinessDetailPresentation presentation = present(jsonOf("{}"));
    QCOMPARE(presentation.title, QStringLiteral("项目详情"));
    QCOMPARE(presentation.subtitle, QString());
    QCOMPARE(sectionTitles(presentation),
             QStringList(
                 {QStringLiteral("项目基础信息"), QStringLiteral("经营信息"), QStringLiteral("状态信息")}));
    // The loop also covers the amounts: a missing amount stays empty, whereas a real zero is shown
    // as 0.00. Only the approval status is exempt.
    for (const BusinessDetailSectionPresentation &section : presentation.sections) {
        for (const BusinessDetailFieldPresentation &entry : section.fields) {
            if (entry.label != QStringLiteral("审批状态")) {
                QVERIFY2(entry.value.isEmpty(), qPrintable(entry.label));
            }
        }
    }
    // Without a code the approval status reads as under approval.
    QCOMPARE(findField(presentation, QStringLiteral("审批状态"))->value, QStringLiteral("审批中"));
    QVERIFY(presentation.attachments.isEmpty());
}

void TestProjectBusinessDetail::fetchReadsRecordFilesAndDictionaries_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("route");
    // Record and expectations are the same for both domains; only the route of the record read
    // differs.
    QTest::newRow("factory") << false << "/erp/project/1003";
    QTest::newRow("av") << true << "/av/project/1003";
}

void TestProjectBusinessDetail::fetchReadsRecordFilesAndDictionaries()
{
    QFETCH(bool, av);
    QFETCH(QString, route);
    // The ids are stored with a space after the comma, but the request path checked below is
    // "302,301", so each id is trimmed before the list is joined again. The project id " 1003 " is
    // trimmed in the same way.
    ProjectDetailWorld world(projectRecord("302, 301"), av);
    QVERIFY(world.signedIn);
    const auto outcome = awaitOutcome(world.provider().load(QStringLiteral(" 1003 ")));
    // The failure text is passed along, so a failed load reports its cause and not just a missing
    // value.
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    const BusinessDetailPresentation &presentation = *outcome.value;
    QCOMPARE(presentation.subtitle, QStringLiteral("滨江花园装修"));
    QCOMPARE(findField(presentation, QStringLiteral("项目状态"))->value, QStringLiteral("进行中"));
    QCOMPARE(findField(presentation, QStringLiteral("审批状态"))->value, QStringLiteral("审批中"));
    QCOMPARE(findField(presentation, QStringLiteral("发票状态"))->value, QStringLiteral("已开票"));
    QCOMPARE(findField(presentation, QStringLiteral("回款状态"))->value, QStringLiteral("未回款"));
    // In the order the list read gives them, named by their original names.
    QCOMPARE(attachmentIds(presentation), QStringList({QStringLiteral("302"), QStringLiteral("301")}));
    QCOMPARE(presentation.attachments.first().name, QStringLiteral("现场照片.jpg"));
    QCOMPARE(presentation.attachments.first().url, QStringLiteral("https://files.example.test/302.jpg"));
    QCOMPARE(presentation.attachments.first().fileSuffix, QStringLiteral(".jpg"));

    QCOMPARE(world.count(route.toStdString()), std::size_t(1));
    QCOMPARE(world.attachmentReads(), std::size_t(1));
    QCOMPARE(world.fixture.service.requests("GET", "/resource/oss/listByIds/*").front().path,
             std::string("/resource/oss/listByIds/302,301"));
    // Each of the four types is read once. The total of four after the loop then rules out a read
    // of any other dictionary.
    for (const char *type :
         {"erp_project_status", "erp_approve_status", "erp_invoice_status", "erp_receipt_status"}) {
        QCOMPARE(world.count(std::string("/system/dict/data/type/") + type), std::size_t(1));
    }
    QCOMPARE(world.dictionaryReads(), std::size_t(4));
}

// A null, an empty and a blank attachment value must all behave alike: no file ids, so no request
// for the list.
void TestProjectBusinessDetail::noAttachmentIdsSendNoListRead_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("ids");
    QTest::newRow("absent") << false << "";
    QTest::newRow("empty") << true << "";
    QTest::newRow("blank") << true << "   ";
}

void TestProjectBusinessDetail::noAttachmentIdsSendNoListRead()
{
    // In this body the fetched flag hides the present helper, which is not needed here because the
    // detail comes from the provider.
    QFETCH(bool, present);
    QFETCH(QString, ids);
    const std::string text = ids.toStdString();
    ProjectDetailWorld world(projectRecord(present ? text.c_str() : nullptr));
    QVERIFY(world.signedIn);
    const auto outcome = awaitOutcome(world.provider().load(QStringLiteral("1003")));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    QVERIFY(outcome.value->attachments.isEmpty());
    // Only the file list is skipped; the four dictionaries are still read.
    QCOMPARE(world.attachmentReads(), std::size_t(0));
    QCOMPARE(world.dictionaryReads(), std::size_t(4));
}

void TestProjectBusinessDetail::failedAttachmentListDropsOnlyTheFiles_data()
{
    QTest::addColumn<int>("httpStatus");
    // The two rows fail at different levels. With 200 the HTTP reply succeeds and its envelope
    // carries the code 500; with 502 the HTTP request itself fails. The detail must treat both
    // alike.
    QTest::newRow("refused by the service") << 200;
    QTest::newRow("server error") << 502;
}

void TestProjectBusinessDetail::failedAttachmentListDropsOnlyTheFiles()
{
    QFETCH(int, httpStatus);
    ProjectDetailWorld world(projectRecord("301,302"));
    QVERIFY(world.signedIn);
    // The fault is set after sign-in and before the load, so it meets the attachment read alone.
    world.fixture.service.fault("GET", "/resource/oss/listByIds/*",
                                httpStatus == 200 ? Fault::envelopeCode(500, "附件服务不可用")
                                                  : Fault::status(httpStatus));
    const auto outcome = awaitOutcome(world.provider().load(QStringLiteral("1003")));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    QVERIFY(outcome.value->attachments.isEmpty());
    // A count of one shows that the failed list was really requested and was not tried again.
    QCOMPARE(world.attachmentReads(), std::size_t(1));
    QCOMPARE(outcome.value->sections.size(), 4);
    QCOMPARE(findField(*outcome.value, QStringLiteral("项目状态"))->value, QStringLiteral("进行中"));
}

void TestProjectBusinessDetail::failedRecordReadStartsNothingElse()
{
    ProjectDetailWorld world(projectRecord("301"));
    QVERIFY(world.signedIn);
    // The seed holds only project 1003, so this read fails at the service.
    const auto outcome = awaitOutcome(world.provider().load(QStringLiteral("9999")));
    // Checking done as well separates a load that failed from one that never finished; both would
    // have no value.
    QVERIFY(outcome.done && !outcome.value);
    // The read's own failure text, unchanged.
    QCOMPARE(apiMessageOf(outcome.error), QStringLiteral("获取项目详情失败"));
    QCOMPARE(world.count("/erp/project/9999"), std::size_t(1));
    // No request for files or dictionaries may go out, which shows that they wait for the record
    // instead of starting beside it.
    QCOMPARE(world.attachmentReads(), std::size_t(0));
    QCOMPARE(world.dictionaryReads(), std::size_t(0));
}

void TestProjectBusinessDetail::failedDictionaryFailsTheDetail()
{
    ProjectDetailWorld world(projectRecord("301"));
    QVERIFY(world.signedIn);
    // One of the four dictionaries fails while the record and the file list are still served. Its
    // own message must reach the caller.
    world.fixture.service.fault("GET", "/system/dict/data/type/erp_invoice_status",
                                Fault::envelopeCode(500, "字典服务不可用"));
    const auto outcome = awaitOutcome(world.provider().load(QStringLiteral("1003")));
    QVERIFY(outcome.done && !outcome.value);
    QCOMPARE(apiMessageOf(outcome.error), QStringLiteral("字典服务不可用"));
    // Every read had started with the failed one.
    QCOMPARE(world.dictionaryReads(), std::size_t(4));
    QCOMPARE(world.attachmentReads(), std::size_t(1));
}

void TestProjectBusinessDetail::directoryServesEveryKnownType()
{
    ProjectDetailWorld world(projectRecord("301"));
    QVERIFY(world.signedIn);
    const BusinessDetailRepository repository(buildTodoBusinessDetailDirectory(world.api(), world.reader()));
    const AppBusinessDirectory &directory = repository.directory();
    for (AppBusinessType type : allAppBusinessTypes()) {
        // A type has a provider exactly when it is not one of these two. A new type added to the
        // full list without a provider therefore fails here, with its name in the message.
        const bool none = type == AppBusinessType::unknown || type == AppBusinessType::avOffsetRecord;
        QVERIFY2(bool(directory.detailProviderFor(type)) != none, qPrintable(appBusinessTypeName(type)));
    }
    // The five batch payment types are served by one instance.
    const auto batch = directory.detailProviderFor(AppBusinessType::batchPayment);
    for (AppBusinessType type :
         {AppBusinessType::wagePayment, AppBusinessType::performancePayment,
          AppBusinessType::batchReimbursementPayment, AppBusinessType::supplierPayablePayment}) {
        QVERIFY2(directory.detailProviderFor(type) == batch, qPrintable(appBusinessTypeName(type)));
    }
    // The payment of a single project is a different case and must not share the provider of the
    // batch payments.
    QVERIFY(directory.detailProviderFor(AppBusinessType::projectPayment) != batch);

    // Goes through the repository this time, which picks the provider by type. The padded id must
    // still lead to one read of /erp/project/1003.
    const auto project = awaitOutcome(repository.load(QStringLiteral(" 1003 "), AppBusinessType::project));
    QVERIFY2(project.value, qPrintable(failureMessage(project.error)));
    QCOMPARE(project.value->title, QStringLiteral("项目详情"));
    QCOMPARE(attachmentIds(*project.value), QStringList{QStringLiteral("301")});
    QCOMPARE(world.count("/erp/project/1003"), std::size_t(1));

    // A type without a provider must end in a failed outcome with a readable message, not in a
    // load that stays pending.
    const auto offset =
        awaitOutcome(repository.load(QStringLiteral("5101"), AppBusinessType::avOffsetRecord));
    QVERIFY(offset.done && !offset.value);
    QCOMPARE(apiMessageOf(offset.error), QStringLiteral("该业务类型暂不支持详情"));
}

// The tests use no widgets, so they run without a GUI application.
APP_TEST_GUILESS_MAIN(TestProjectBusinessDetail)
#include "test_project_business_detail.moc"
