/*
 * Pins how cost entry records are read from the service's JSON and written back to it. Submit
 * records are read and written again to show which fields are sent, trimmed, defaulted or left
 * out; detail records and menu options are read and compared field by field. The cases lean on the
 * difference between an absent value, an empty text and a text of blanks, since the records do not
 * treat these alike. The last cases check the labels the options show in menus.
 */
#include "features/cost_entries/cost_entry_peer_option.h"
#include "features/cost_entries/cost_entry_project_option.h"
#include "features/cost_entries/cost_entry_supplier_option.h"
#include "features/cost_entries/cost_entry_type_option.h"
#include "features/cost_entries/project_cost_entry_business_detail_vo.h"
#include "features/cost_entries/project_cost_entry_submit_bo.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// Goes through UTF-8 bytes because the samples hold Chinese text.
Json parsed(const QString &text)
{
    return JsonText::parse(text.toUtf8());
}

// Joins the keys in the order the object yields them, so a moved key fails the test just as a
// missing one does.
QString keysOf(const Json &map)
{
    QStringList keys;
    for (auto it = map.begin(); it != map.end(); ++it) {
        keys.append(QString::fromStdString(it.key()));
    }
    return keys.join(QLatin1Char(','));
}

} // namespace

class TestCostEntryRecords final : public QObject
{
    Q_OBJECT

private slots:
    void payloadKeys_data();
    void payloadKeys();
    void payloadKeepsRequiredTextsAsHeld();
    void codesRead_data();
    void codesRead();
    void storedEntryReadsForEditing();
    void detailReads_data();
    void detailReads();
    void reserveLoan_data();
    void reserveLoan();
    void optionsRead();
    void menuLabels_data();
    void menuLabels();
};

// Each row gives a stored entry, the keys expected in the payload and the payload's exact text.
// The keys column makes it quick to see which field was added or lost.
void TestCostEntryRecords::payloadKeys_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("json");
    // An admin payment belongs to no project, so the given projectId "12" is not sent.
    QTest::newRow("new company entry drops its project")
        << R"({"entryType":"admin_payment","projectId":"12","costType":"3","costAmount":"10.00",)"
           R"("costDate":"2026-03-01 00:00:00","paymentMethod":"cash","payeeName":"张三"})"
        << "entryType,costType,costAmount,costDate,paymentMethod,payeeName"
        << R"({"entryType":"admin_payment","costType":"3","costAmount":"10.00","costDate":"2026-03-01 00:00:00","paymentMethod":"cash","payeeName":"张三"})";
    // Optional texts are trimmed and dropped when nothing is left, so " 8 " becomes "8" and the
    // blank remark disappears. The empty payeeName stays because it is a required field, and the
    // missing entryType is sent as project_payment. The date "d" shows that dates are passed on
    // without being parsed.
    QTest::newRow("blank remark left out, padded texts trimmed")
        << R"({"costEntryId":" 8 ","projectId":" 12 ","costType":"3","costAmount":"1.00","costDate":"d",)"
           R"("paymentMethod":"credit","supplierId":" 5 ","supplierName":" 华建 ","payeeName":"",)"
           R"("remark":"   ","bankName":" 工行 ","projectNo":" XM1 ","status":" draft ","approveStatus":"back"})"
        << "costEntryId,entryType,projectId,costType,costAmount,costDate,paymentMethod,supplierId,"
           "supplierName,"
           "payeeName,bankName,projectNo,status,approveStatus"
        << R"({"costEntryId":"8","entryType":"project_payment","projectId":"12","costType":"3","costAmount":"1.00","costDate":"d","paymentMethod":"credit","supplierId":"5","supplierName":"华建","payeeName":"","bankName":"工行","projectNo":"XM1","status":"draft","approveStatus":"back"})";
    // Only the outer blanks of the remark go. The missing payment method is sent as bank_transfer,
    // the default.
    QTest::newRow("remark around a word")
        << R"({"costType":"3","costAmount":"1.00","costDate":"d","payeeName":"李","remark":"  补录  "})"
        << "entryType,costType,costAmount,costDate,paymentMethod,payeeName,remark"
        << R"({"entryType":"project_payment","costType":"3","costAmount":"1.00","costDate":"d","paymentMethod":"bank_transfer","payeeName":"李","remark":"补录"})";
    // Peer id and name are read but not written, even when the method is peer_company. The empty
    // required texts are still sent as empty strings.
    QTest::newRow("peer fields never sent")
        << R"({"peerProfileId":"7","peerName":"同行","costType":"","costAmount":"","costDate":"","paymentMethod":"peer_company"})"
        << "entryType,costType,costAmount,costDate,paymentMethod,payeeName"
        << R"({"entryType":"project_payment","costType":"","costAmount":"","costDate":"","paymentMethod":"peer_company","payeeName":""})";
}

void TestCostEntryRecords::payloadKeys()
{
    QFETCH(QString, stored);
    const Json map = ProjectCostEntrySubmitBo::fromJson(parsed(stored)).toJson();
    QTEST(keysOf(map), "keys");
    // dump writes compact JSON, so the expected texts hold no spaces or line breaks between their
    // parts.
    QTEST(QString::fromStdString(map.dump()), "json");
}

// Required texts are sent exactly as held, with their blanks, and even a payee of two blanks goes
// out. The optional projectId made of blanks is left out instead, so the two kinds of field must
// not share one trimming rule.
void TestCostEntryRecords::payloadKeepsRequiredTextsAsHeld()
{
    ProjectCostEntrySubmitBo entry;
    entry.costType = QStringLiteral(" 3 ");
    entry.costAmount = QStringLiteral(" 1200.50");
    entry.costDate = QStringLiteral("2026-05-01 00:00:00 ");
    entry.payeeName = QStringLiteral("  ");
    entry.projectId = QStringLiteral("  ");
    const Json map = entry.toJson();
    QCOMPARE(map.at("costType"), Json(" 3 "));
    QCOMPARE(map.at("costAmount"), Json(" 1200.50"));
    QCOMPARE(map.at("costDate"), Json("2026-05-01 00:00:00 "));
    QCOMPARE(map.at("payeeName"), Json("  "));
    QVERIFY(!map.contains("projectId"));
}

// Whatever is not a known code falls back to project payment and bank transfer, be it missing,
// null, unknown or written differently.
void TestCostEntryRecords::codesRead_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("entryType");
    QTest::addColumn<int>("paymentMethod");
    QTest::newRow("no codes") << "{}" << int(CostEntryType::projectPayment)
                              << int(CostPaymentMethod::bankTransfer);
    QTest::newRow("company, peer") << R"({"entryType":"admin_payment","paymentMethod":"peer_company"})"
                                   << int(CostEntryType::adminPayment) << int(CostPaymentMethod::peerCompany);
    // Codes are compared with case, so "CASH" is not cash and becomes a bank transfer.
    QTest::newRow("capitals are another code")
        << R"({"entryType":"ADMIN_PAYMENT","paymentMethod":"CASH"})" << int(CostEntryType::projectPayment)
        << int(CostPaymentMethod::bankTransfer);
    QTest::newRow("unknown method") << R"({"paymentMethod":"wechat"})" << int(CostEntryType::projectPayment)
                                    << int(CostPaymentMethod::bankTransfer);
    QTest::newRow("null codes") << R"({"entryType":null,"paymentMethod":null})"
                                << int(CostEntryType::projectPayment) << int(CostPaymentMethod::bankTransfer);
    QTest::newRow("credit") << R"({"paymentMethod":"credit"})" << int(CostEntryType::projectPayment)
                            << int(CostPaymentMethod::credit);
}

void TestCostEntryRecords::codesRead()
{
    QFETCH(QString, stored);
    const ProjectCostEntrySubmitBo entry = ProjectCostEntrySubmitBo::fromJson(parsed(stored));
    // Cast to int because the columns hold plain ints.
    QTEST(int(entry.entryType), "entryType");
    QTEST(int(entry.paymentMethod), "paymentMethod");
}

// Reading for an edit keeps the stored texts as they are, blanks included; trimming happens only
// when the payload is written.
void TestCostEntryRecords::storedEntryReadsForEditing()
{
    const ProjectCostEntrySubmitBo entry = ProjectCostEntrySubmitBo::fromJson(
        parsed(R"({"costEntryId":42,"costAmount":1200.5,"remark":null,"payeeName":" 王五 ","peerName":"",)"
               R"("projectNameSnapshot":" 滨江 ","costDate":"2026-01-02 00:00:00"})"));
    // The id 42 and the amount 1200.5 arrive as JSON numbers and are held as text.
    QCOMPARE(entry.costEntryId, std::optional<QString>(QStringLiteral("42")));
    QCOMPARE(entry.costAmount, QStringLiteral("1200.5"));
    // A null remark and a missing supplierId both read as no value.
    QVERIFY(!entry.remark);
    QVERIFY(!entry.supplierId);
    // An empty text counts as a value here, so it must not turn into an empty optional.
    QCOMPARE(entry.peerName, std::optional<QString>(QString()));
    QCOMPARE(entry.payeeName, QStringLiteral(" 王五 "));
    QCOMPARE(entry.projectNameSnapshot, std::optional<QString>(QStringLiteral(" 滨江 ")));
    // A required field that is missing becomes an empty text, as it has no optional to leave
    // empty.
    QCOMPARE(entry.costType, QString());
}

// The detail record follows other rules than the submit record: remark and time are trimmed on
// reading, and a missing or null one becomes an empty text.
void TestCostEntryRecords::detailReads_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("hasId");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("createTime");
    // An empty id counts as no id, whereas the submit record keeps an empty peerName as a value.
    QTest::newRow("empty id")
        << R"({"costEntryId":"","remark":"  备注  ","createTime":"2026-01-01 08:00:00"})" << false << ""
        << "备注"
        << "2026-01-01 08:00:00";
    QTest::newRow("number id, no time") << R"({"costEntryId":42,"remark":null})" << true << "42"
                                        << ""
                                        << "";
    QTest::newRow("null id") << R"({"costEntryId":null,"createTime":" 2026-02-02 "})" << false << ""
                             << ""
                             << "2026-02-02";
}

void TestCostEntryRecords::detailReads()
{
    QFETCH(QString, stored);
    QFETCH(bool, hasId);
    const ProjectCostEntryBusinessDetailVo detail =
        ProjectCostEntryBusinessDetailVo::fromJson(parsed(stored));
    // Checked apart from the text, because value_or would make a missing id look the same as an
    // empty one.
    QCOMPARE(detail.costEntryId.has_value(), hasId);
    QTEST(detail.costEntryId.value_or(QString()), "id");
    QTEST(detail.remark, "remark");
    QTEST(detail.createTime, "createTime");
}

// The name has to match in full once its outer blanks are gone; a name that merely starts with it
// or contains it is not a loan.
void TestCostEntryRecords::reserveLoan_data()
{
    QTest::addColumn<QString>("typeName");
    QTest::addColumn<bool>("reserveLoan");
    QTest::newRow("exact") << "备用金借款" << true;
    QTest::newRow("blanks around") << "  备用金借款 " << true;
    QTest::newRow("only begins with it") << "备用金借款（差旅）" << false;
    QTest::newRow("contains it") << "临时备用金借款" << false;
    QTest::newRow("other") << "材料费" << false;
}

void TestCostEntryRecords::reserveLoan()
{
    QFETCH(QString, typeName);
    // The JSON is built here instead of parsed, with a numeric id and the row's name as it stands.
    Json map = Json::object();
    map["typeId"] = 1;
    map["typeName"] = typeName.toStdString();
    const CostEntryTypeOption option = CostEntryTypeOption::fromJson(map);
    QTEST(option.isReserveLoan(), "reserveLoan");
    // The name is kept as sent.
    QCOMPARE(option.typeName, typeName);
}

// Options turn numeric ids into text and keep names with their blanks. What happens to missing
// fields depends on the field: some become empty texts, others empty optionals.
void TestCostEntryRecords::optionsRead()
{
    const auto type = CostEntryTypeOption::fromJson(parsed(R"({"typeId":7,"typeName":" 材料 "})"));
    // The outer parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    QCOMPARE(type, (CostEntryTypeOption{QStringLiteral("7"), QStringLiteral(" 材料 "), QString()}));

    const auto project = CostEntryProjectOption::fromJson(
        parsed(R"({"projectId":"1001","projectName":" 滨江 ","projectNo":"XM1001","clientName":null})"));
    QCOMPARE(project.id, QStringLiteral("1001"));
    QCOMPARE(project.projectName, QStringLiteral(" 滨江 "));
    // Null reads as an empty text here, while the supplier's details below stay optional.
    QCOMPARE(project.clientName, QString());
    // Even an empty object gives an option, with an empty id, instead of failing.
    QCOMPARE(CostEntryProjectOption::fromJson(parsed("{}")).id, QString());

    const auto supplier =
        CostEntrySupplierOption::fromJson(parsed(R"({"partnerId":5,"partnerName":"华建","bankAccount":""})"));
    QCOMPARE(supplier.id, QStringLiteral("5"));
    // The missing bank name is no value, while the bank account sent as "" is an empty one.
    QVERIFY(!supplier.bankName);
    QCOMPARE(supplier.bankAccount, std::optional<QString>(QString()));
    QVERIFY(!supplier.principalName);

    const auto peer =
        CostEntryPeerOption::fromJson(parsed(R"({"profileId":7001,"customerShortName":"同行一"})"));
    // The two fields that were not sent are expected as empty texts.
    QCOMPARE(peer,
             (CostEntryPeerOption{QStringLiteral("7001"), QStringLiteral("同行一"), QString(), QString()}));
}

// A label is the name followed by the details that are not blank, joined with a middle dot. For
// suppliers the order is bank, principal, phone.
void TestCostEntryRecords::menuLabels_data()
{
    QTest::addColumn<QString>("bankName");
    QTest::addColumn<QString>("principal");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("supplierLabel");
    QTest::addColumn<QString>("projectLabel");
    // The bank name is trimmed for the label, so " 招商银行 " appears without its blanks.
    QTest::newRow("all details") << " 招商银行 "
                                 << "王五"
                                 << "138"
                                 << "华东建设"
                                 << "钢材行 · 招商银行 · 王五 · 138"
                                 << "滨江改造 · 华东建设";
    // Empty and blank details take their separator with them, leaving "钢材行 · 138" with a single
    // dot.
    QTest::newRow("blank details left out") << ""
                                            << "  "
                                            << "138"
                                            << "  "
                                            << "钢材行 · 138"
                                            << "滨江改造";
    QTest::newRow("none") << ""
                          << ""
                          << ""
                          << ""
                          << "钢材行"
                          << "滨江改造";
}

void TestCostEntryRecords::menuLabels()
{
    QFETCH(QString, bankName);
    QFETCH(QString, principal);
    QFETCH(QString, phone);
    QFETCH(QString, client);
    QFETCH(QString, supplierLabel);
    QFETCH(QString, projectLabel);
    CostEntrySupplierOption supplier;
    supplier.partnerName = QStringLiteral("钢材行");
    // An empty column still sets the optional, so the bank name and principal cover the case of a
    // value that is present but empty.
    supplier.bankName = bankName;
    supplier.principalName = principal;
    // The phone is left without a value when its column is empty, so the row "none" covers a
    // missing detail next to the empty ones.
    supplier.contactPhone = phone.isEmpty() ? std::nullopt : std::optional<QString>(phone);
    QCOMPARE(supplier.menuLabel(), supplierLabel);
    CostEntryProjectOption project;
    project.projectName = QStringLiteral("滨江改造");
    project.clientName = client;
    QCOMPARE(project.menuLabel(), projectLabel);
}

// Records and labels need no widgets, so the GUI-less main is enough.
APP_TEST_GUILESS_MAIN(TestCostEntryRecords)
#include "test_cost_entry_records.moc"
