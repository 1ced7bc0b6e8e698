/*
 * Checks how the invoice request and view types are written to JSON and read back, by comparing
 * text. For writing, a builder fills a request, a row's JSON is parsed, and both are dumped and
 * compared. For reading, small JSON texts go through a type's fromJson and the fields are checked,
 * with care for the difference between an absent value and an empty one. The builders in the
 * anonymous namespace return fresh values, so a row can change its copy without touching another
 * row. Data functions supply rows to the test function of the same name.
 */
#include "core/json.h"
#include "features/invoices/invoice_apply_request.h"
#include "features/invoices/invoice_form_options.h"
#include "features/invoices/invoice_item.h"
#include "features/invoices/invoice_project_relation_vo.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

using namespace invoiceform;

Json parsed(const QString &text)
{
    // The literals hold Chinese text, so they are handed to the parser as UTF-8 bytes.
    return JsonText::parse(text.toUtf8());
}

QString dumped(const Json &json)
{
    // Tests compare these strings instead of Json objects, so a failed QCOMPARE prints both texts.
    // dump() also evens out the spacing of hand-written JSON.
    return QString::fromStdString(json.dump());
}

// Makes an optional comparable with a plain text column. The quotes keep a set but empty value,
// shown as '', apart from an unset one, shown as none; a value 5 becomes '5'.
QString textOr(const std::optional<QString> &value)
{
    return value ? QStringLiteral("'") + *value + QLatin1Char('\'') : QStringLiteral("none");
}

// Builds a new line: invoiceItemId and remark stay unset, so their keys must not appear in the
// written JSON. Amounts are text, which lets "1200.50" keep its final zero.
InvoiceItemRequest line()
{
    InvoiceItemRequest item;
    item.invoiceItemMasterId = QStringLiteral("31");
    item.invoiceItem = QStringLiteral("技术服务费");
    item.invoiceAmount = QStringLiteral("1200.50");
    item.invoiceType = QStringLiteral("special");
    item.invoiceStage = QStringLiteral("advance");
    item.taxRate = QStringLiteral("6");
    return item;
}

// Fills more than the two fields that are written, so that a display field slipping into toJson
// would break the "stored" row. With an empty projectId, relationId still becomes "r-" and is not
// empty.
ProjectRelationRequest relation(const QString &projectId, const QString &stage)
{
    ProjectRelationRequest related;
    related.relationId = QStringLiteral("r-") + projectId;
    related.projectId = projectId;
    related.invoiceStatus = stage;
    // Display data the form keeps; never sent.
    related.projectNo = QStringLiteral("XM-") + projectId;
    related.projectNameSnapshot = QStringLiteral("展厅改造");
    related.finalReceivableAmount = QStringLiteral("900");
    related.receiptStatus = QStringLiteral("partial");
    return related;
}

// The smallest application the tests use: no ids, no relations, one line. The header repeats the
// line's item, amount, type, stage and tax rate, so both can be compared with the same expected
// values.
InvoiceApplyRequest sampleRequest()
{
    InvoiceApplyRequest request;
    request.applyType = QStringLiteral("no_project");
    request.profileId = QStringLiteral("301");
    request.invoiceTitle = QStringLiteral("华东建设有限公司");
    request.invoiceItem = QStringLiteral("技术服务费");
    request.invoiceAmount = QStringLiteral("1200.50");
    request.invoiceType = QStringLiteral("special");
    request.invoiceStage = QStringLiteral("advance");
    request.taxRate = QStringLiteral("6");
    request.items = {line()};
    return request;
}

// The request of a table row: "new", "emptyOptionals" or "stored".
InvoiceApplyRequest requestOf(const QString &kind)
{
    InvoiceApplyRequest request = sampleRequest();
    if (kind == QLatin1String("emptyOptionals")) {
        // Assigning QString() to a std::optional field sets it to an empty text; it does not reset
        // it. The row therefore covers "present but empty", while the "new" row covers "never
        // set".
        request.remark = QString();
        request.invoiceIssuerName = QString();
        request.phone = QString();
        request.billNo = QString();
        // taxRate is plain text, not an optional, so emptying it must still write "taxRate":"" in
        // the header and in the line.
        request.taxRate = QString();
        request.items.front().taxRate = QString();
        request.items.front().remark = QString();
    } else if (kind == QLatin1String("stored")) {
        request.invoiceApplyId = QStringLiteral("88");
        request.billNo = QStringLiteral("FP2026001");
        request.applyType = QStringLiteral("project");
        request.projectId = QStringLiteral("501");
        request.invoiceIssuerId = QStringLiteral("11");
        request.invoiceIssuerName = QStringLiteral("本公司");
        request.taxNo = QStringLiteral("91310000");
        request.bankName = QStringLiteral("工行");
        request.bankAccount = QStringLiteral("6222");
        request.phone = QStringLiteral("021-1234");
        // The outer spaces are deliberate test input: the expected JSON holds them too, so writing
        // must not trim the remark.
        request.remark = QStringLiteral(" 三月 ");
        request.status = QStringLiteral("submitted");
        request.approveStatus = QStringLiteral("back");
        request.items.front().invoiceItemId = QStringLiteral("71");
        request.items.front().remark = QStringLiteral("行备注");
        // The middle relation has no project id. It must stay in projectRelations with
        // "projectId":"" but be left out of the derived projectIds, so the ids "501", "" and "502"
        // give ["501","502"].
        request.projectRelations = {relation(QStringLiteral("501"), QStringLiteral("advance")),
                                    relation(QString(), QStringLiteral("middle")),
                                    relation(QStringLiteral("502"), QStringLiteral("final"))};
    }
    // A kind that matches neither branch, such as "new", returns the sample unchanged.
    return request;
}

} // namespace

class TestInvoiceApplyRequest final : public QObject
{
    Q_OBJECT

private slots:
    void writesApplication_data();
    void writesApplication();
    void writesLine_data();
    void writesLine();
    void readsLinesAndRelations_data();
    void readsLinesAndRelations();
    void readsHeader();
    void readsRelation();
    void readsDictOption_data();
    void readsDictOption();
    void readsOptions();
    void readsDetailLine_data();
    void readsDetailLine();
    void readsDetailRelation();
};

// Each row names a request for requestOf() and the complete JSON expected from it, so an extra key
// fails the row just as a missing one does.
void TestInvoiceApplyRequest::writesApplication_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("json");
    // The fragment ends in a comma because taxRate always follows it. The rows add the braces, the
    // tax rate and the optional keys around it.
    const QString line = QStringLiteral(R"("invoiceItemMasterId":"31","invoiceItem":"技术服务费",)"
                                        R"("invoiceAmount":"1200.50","invoiceType":"special",)"
                                        R"("invoiceStage":"advance",)");
    // Same keys as the line fragment without invoiceItemMasterId, which is expected in the line
    // alone.
    const QString header = QStringLiteral(R"("invoiceItem":"技术服务费","invoiceAmount":"1200.50",)"
                                          R"("invoiceType":"special","invoiceStage":"advance",)");
    // The two empty collections are treated differently: projectRelations is written as [],
    // whereas projectIds has no key at all.
    QTest::newRow("new without relations: no ids, empty relation list, its one line")
        << "new"
        << R"({"applyType":"no_project","profileId":"301","invoiceTitle":"华东建设有限公司",)" + header +
               R"("taxRate":"6","items":[{)" + line + R"("taxRate":"6"}],"projectRelations":[]})";
    // billNo is emptied for this row as well, and its key is likewise absent from the expected
    // text.
    QTest::newRow("empty remark, issuer name, phone left out; empty tax rate sent")
        << "emptyOptionals"
        << R"({"applyType":"no_project","profileId":"301","invoiceTitle":"华东建设有限公司",)" + header +
               R"("taxRate":"","items":[{)" + line + R"("taxRate":""}],"projectRelations":[]})";
    // The display fields and the relationId set by relation() do not appear here; a relation is
    // written with projectId and invoiceStatus alone.
    QTest::newRow("stored: every key in order, project ids derived, two-key relations")
        << "stored"
        << R"({"invoiceApplyId":"88","billNo":"FP2026001","applyType":"project","projectId":"501",)"
           R"("projectIds":["501","502"],"profileId":"301","invoiceTitle":"华东建设有限公司",)"
           R"("invoiceIssuerId":"11","invoiceIssuerName":"本公司","taxNo":"91310000","bankName":"工行",)"
           R"("bankAccount":"6222","phone":"021-1234",)" +
               header +
               R"("taxRate":"6","remark":" 三月 ","status":"submitted","approveStatus":"back",)"
               R"("items":[{"invoiceItemId":"71",)" +
               line +
               R"("taxRate":"6","remark":"行备注"}],)"
               R"("projectRelations":[{"projectId":"501","invoiceStatus":"advance"},)"
               R"({"projectId":"","invoiceStatus":"middle"},{"projectId":"502","invoiceStatus":"final"}]})";
}

void TestInvoiceApplyRequest::writesApplication()
{
    QFETCH(QString, kind);
    QFETCH(QString, json);
    // The expected text takes the same route through dump() as the result, so how the row's
    // literal is split or spaced has no effect.
    QCOMPARE(dumped(requestOf(kind).toJson()), dumped(parsed(json)));
}

// In the first two columns "none" leaves the optional unset and "" sets it to an empty text. The
// first two rows expect the same JSON, which shows that both states are left out when written.
void TestInvoiceApplyRequest::writesLine_data()
{
    QTest::addColumn<QString>("lineId");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("json");
    // This fragment includes taxRate and has no trailing comma, because a line without a remark
    // ends there. The stored row therefore starts its remark part with a comma.
    const QString always = QStringLiteral(R"("invoiceItemMasterId":"31","invoiceItem":"技术服务费",)"
                                          R"("invoiceAmount":"1200.50","invoiceType":"special",)"
                                          R"("invoiceStage":"advance","taxRate":"6")");
    QTest::newRow("new line") << "none"
                              << "none"
                              << "{" + always + "}";
    QTest::newRow("empty id and remark left out") << ""
                                                  << ""
                                                  << "{" + always + "}";
    QTest::newRow("stored line: id first, remark last")
        << "71"
        << "开票说明"
        << R"({"invoiceItemId":"71",)" + always + R"(,"remark":"开票说明"})";
}

void TestInvoiceApplyRequest::writesLine()
{
    QFETCH(QString, lineId);
    QFETCH(QString, remark);
    QFETCH(QString, json);
    // Start from unset optionals and assign only when the row asks for it; assigning "none"
    // directly would write that word into the JSON.
    InvoiceItemRequest item = line();
    if (lineId != QLatin1String("none")) {
        item.invoiceItemId = lineId;
    }
    if (remark != QLatin1String("none")) {
        item.remark = remark;
    }
    QCOMPARE(dumped(item.toJson()), dumped(parsed(json)));
}

// Covers where lines, relations and the stage come from when several keys could supply them.
// Relations are looked for in relationItems, then projectRelations, then projectIds; lines come
// from items, then from the flat item fields of the header.
void TestInvoiceApplyRequest::readsLinesAndRelations_data()
{
    QTest::addColumn<QString>("json");
    // "line id|master id|item|stage" per line, "project id|stage|relation id" per relation.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("relations");
    QTest::addColumn<QString>("stage");
    // Numeric ids are read as text: 5 becomes "5" and 501 becomes "501". The number 7 in the list
    // is skipped. The second relation has no invoiceStatus and stays empty; it does not inherit
    // the header's "middle".
    QTest::newRow("null relationItems: projectRelations read, non-objects skipped")
        << R"({"invoiceStage":"middle","relationItems":null,"projectRelations":)"
           R"([{"relationId":5,"projectId":501,"invoiceStatus":"advance"},7,{"projectId":"502"}]})"
        << QStringList{} << QStringList{"501|advance|'5'", "502||none"} << "middle";
    // The sources are not merged: project 9 is the sole result although the other two keys name
    // projects 1 and 2.
    QTest::newRow("relationItems win over projectRelations and projectIds")
        << R"({"relationItems":[{"projectId":"9","invoiceStatus":"final"}],)"
           R"("projectRelations":[{"projectId":"1"}],"projectIds":["2"]})"
        << QStringList{} << QStringList{"9|final|none"} << "";
    // Bare ids carry no stage, so the relation takes the header's "advance". It has no relation id
    // either, hence "501|advance|none".
    QTest::newRow("only projectIds: a number, an empty text and null give one relation")
        << R"({"invoiceStage":"advance","projectIds":[501,"",null]})" << QStringList{}
        << QStringList{"501|advance|none"} << "advance";
    // An empty list counts as no relations at all, so the search goes on to projectIds instead of
    // stopping there.
    QTest::newRow("empty relation list falls back to projectIds")
        << R"({"invoiceStage":"final","relationItems":[],"projectIds":["601"]})" << QStringList{}
        << QStringList{"601|final|none"} << "final";
    // The flat fields make one line: master id 31 is read as "31", the stage comes from the
    // header, and with no line id given the first part is "none".
    QTest::newRow("empty items and a flat item: one line without id")
        << R"({"items":[],"invoiceItemMasterId":31,"invoiceItem":"服务费","invoiceStage":"final",)"
           R"("invoiceAmount":10})"
        << QStringList{"none|31|服务费|final"} << QStringList{} << "final";
    // A stage alone is not enough to build a flat line when invoiceItem is empty.
    QTest::newRow("empty items and an empty flat item: no line")
        << R"({"items":[],"invoiceItem":"","invoiceStage":"final"})" << QStringList{} << QStringList{}
        << "final";
    // The object under items is not taken as a single line, so its invoiceItem "x" is ignored.
    QTest::newRow("items that are not a list and no flat item: no line")
        << R"({"items":{"invoiceItem":"x"}})" << QStringList{} << QStringList{} << "";
    // The text "x" is skipped and two lines remain. The empty header stage takes "middle" from the
    // first of them, not "final" from the last. Inside items, an object with nothing but a stage
    // still counts as a line.
    QTest::newRow("object lines only; empty stage taken from the first line")
        << R"({"invoiceStage":"","items":["x",{"invoiceItemId":71,"invoiceItemMasterId":"31",)"
           R"("invoiceItem":"服务费","invoiceStage":"middle"},{"invoiceStage":"final"}]})"
        << QStringList{"'71'|31|服务费|middle", "none|||final"} << QStringList{} << "middle";
    QTest::newRow("missing stage and no line: empty") << R"({})" << QStringList{} << QStringList{} << "";
}

void TestInvoiceApplyRequest::readsLinesAndRelations()
{
    QFETCH(QString, json);
    const InvoiceApplyRequest request = InvoiceApplyRequest::fromJson(parsed(json));
    QStringList lines;
    // Each line becomes one string, so a single list comparison checks count, order and content
    // together. The parts must stay in the order given at the "lines" column.
    for (const InvoiceItemRequest &item : request.items) {
        lines.append(QStringList{textOr(item.invoiceItemId), item.invoiceItemMasterId, item.invoiceItem,
                                 item.invoiceStage}
                         .join(QLatin1Char('|')));
    }
    QStringList relations;
    for (const ProjectRelationRequest &related : request.projectRelations) {
        relations.append(
            QStringList{related.projectId, related.invoiceStatus, textOr(related.relationId)}.join(
                QLatin1Char('|')));
    }
    // QTEST compares with the current row's column of that name, so the expected lists need no
    // QFETCH.
    QTEST(lines, "lines");
    QTEST(relations, "relations");
    QTEST(request.invoiceStage, "stage");
}

// Mixes numbers, nulls, empty texts and padded text in one header, because the reading rule
// differs from field to field. The single line carries other values than the header to show that
// they do not leak upwards.
void TestInvoiceApplyRequest::readsHeader()
{
    const InvoiceApplyRequest request = InvoiceApplyRequest::fromJson(
        parsed(R"({"invoiceApplyId":88,"billNo":"","applyType":"project","projectId":"","profileId":301,)"
               R"("invoiceTitle":null,"invoiceIssuerId":11,"invoiceIssuerName":" 本公司 ","taxNo":null,)"
               R"("invoiceAmount":1200.0,"invoiceType":"special","taxRate":6,"remark":"",)"
               R"("status":"submitted","approveStatus":"back","items":[{"invoiceItem":"行","taxRate":"9",)"
               R"("invoiceAmount":"5","invoiceType":"normal","remark":"行备注"}]})"));
    QCOMPARE(request.invoiceApplyId, std::optional<QString>(QStringLiteral("88")));
    // An empty billNo stays set to an empty text, while the equally empty projectId on the next
    // line is read as unset. Keep the two rules apart when changing how optionals are read.
    QCOMPARE(request.billNo, std::optional<QString>(QString()));
    QVERIFY(!request.projectId);
    QCOMPARE(request.profileId, QStringLiteral("301"));
    // A plain QString field has no unset state, so null reads as empty text.
    QCOMPARE(request.invoiceTitle, QString());
    QCOMPARE(request.invoiceIssuerId, std::optional<QString>(QStringLiteral("11")));
    QCOMPARE(request.invoiceIssuerName, std::optional<QString>(QStringLiteral(" 本公司 ")));
    QVERIFY(!request.taxNo);
    // The empty header remark is kept and not replaced by the remark of the line.
    QCOMPARE(request.remark, std::optional<QString>(QString()));
    QCOMPARE(request.status, std::optional<QString>(QStringLiteral("submitted")));
    QCOMPARE(request.approveStatus, std::optional<QString>(QStringLiteral("back")));
    // The header keeps its own values; only the stage is ever taken from the line.
    QCOMPARE(request.invoiceItem, QString());
    // The number keeps its written form: 1200.0 becomes "1200.0", not "1200".
    QCOMPARE(request.invoiceAmount, QStringLiteral("1200.0"));
    QCOMPARE(request.invoiceType, QStringLiteral("special"));
    QCOMPARE(request.taxRate, QStringLiteral("6"));
    QCOMPARE(request.items.size(), 1);
    QCOMPARE(request.items.front().remark, std::optional<QString>(QStringLiteral("行备注")));
    // Neither id is in the line's JSON: the master id is plain text and becomes empty, the line id
    // is an optional and stays unset.
    QCOMPARE(request.items.front().invoiceItemMasterId, QString());
    QVERIFY(!request.items.front().invoiceItemId);
}

// Reads a relation with its display fields and then writes it again, so one test covers both
// directions.
void TestInvoiceApplyRequest::readsRelation()
{
    const ProjectRelationRequest related = ProjectRelationRequest::fromJson(
        parsed(R"({"relationId":"","projectId":501,"invoiceStatus":"advance","projectNo":"XM-1",)"
               R"("projectNameSnapshot":"展厅","clientNameSnapshot":null,"finalReceivableAmount":900.5,)"
               R"("receiptStatus":""})"));
    // An empty relationId means no relation id, whereas the empty receiptStatus further down is
    // kept as a set, empty text.
    QVERIFY(!related.relationId);
    QCOMPARE(related.projectId, QStringLiteral("501"));
    QCOMPARE(related.projectNo, std::optional<QString>(QStringLiteral("XM-1")));
    QCOMPARE(related.projectNameSnapshot, std::optional<QString>(QStringLiteral("展厅")));
    // A null key and a missing key lead to the same unset optional; the two lines check one case
    // each.
    QVERIFY(!related.clientNameSnapshot);
    QVERIFY(!related.projectManagerNameSnapshot);
    QCOMPARE(related.finalReceivableAmount, std::optional<QString>(QStringLiteral("900.5")));
    QCOMPARE(related.receiptStatus, std::optional<QString>(QString()));
    // What is read for display is still never written.
    QCOMPARE(dumped(related.toJson()), QStringLiteral(R"({"projectId":"501","invoiceStatus":"advance"})"));
}

// Shows the order in which an option picks its keys: dictValue before value, and dictLabel before
// label.
void TestInvoiceApplyRequest::readsDictOption_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("label");
    QTest::newRow("dictionary keys")
        << R"({"dictValue":"special","dictLabel":"专票","value":"x","label":"y"})"
        << "special"
        << "专票";
    // Null counts as missing, so value supplies "normal". dictLabel is absent and label is used in
    // the same way.
    QTest::newRow("null dictValue: value taken") << R"({"dictValue":null,"value":"normal","label":"普票"})"
                                                 << "normal"
                                                 << "普票";
    QTest::newRow("neither: empty") << R"({"dictValue":null})"
                                    << ""
                                    << "";
    // Only null or a missing key triggers the fallback. An empty dictValue is a real value and
    // hides "normal"; the numeric label 6 is read as "6".
    QTest::newRow("empty dictValue is kept") << R"({"dictValue":"","value":"normal","dictLabel":6})"
                                             << ""
                                             << "6";
}

void TestInvoiceApplyRequest::readsDictOption()
{
    QFETCH(QString, json);
    const DictOption option = DictOption::fromJson(parsed(json));
    QTEST(option.value, "value");
    QTEST(option.label, "label");
}

// Reads the entries offered for choice in the form: profiles, issuers, items and projects.
void TestInvoiceApplyRequest::readsOptions()
{
    const InvoiceProfileVo profile = InvoiceProfileVo::fromJson(
        parsed(R"({"profileId":301,"invoiceTitle":"华东","customerShortName":"","taxNo":"913",)"
               R"("bankName":null,"address":"上海","status":"enabled"})"));
    QCOMPARE(profile.profileId, QStringLiteral("301"));
    QCOMPARE(profile.invoiceTitle, QStringLiteral("华东"));
    // Empty text stays set here, while the null bankName and the missing phone are unset.
    QCOMPARE(profile.customerShortName, std::optional<QString>(QString()));
    QCOMPARE(profile.taxNo, std::optional<QString>(QStringLiteral("913")));
    QVERIFY(!profile.bankName);
    QVERIFY(!profile.phone);

    const InvoiceIssuerVo issuer = InvoiceIssuerVo::fromJson(parsed(R"({"issuerId":11,"issuerName":null})"));
    // Comparing whole objects checks both fields at once; the null name has to become an empty
    // text.
    QCOMPARE(issuer, (InvoiceIssuerVo{QStringLiteral("11"), QString()}));
    const InvoiceItemVo item = InvoiceItemVo::fromJson(parsed(R"({"itemId":"31","itemName":"服务费"})"));
    QCOMPARE(item, (InvoiceItemVo{QStringLiteral("31"), QStringLiteral("服务费")}));
    // An empty object must read the same as a default-built value, without failing on the missing
    // keys.
    QCOMPARE(InvoiceItemVo::fromJson(parsed(R"({})")), InvoiceItemVo{});

    const InvoiceProjectVo project = InvoiceProjectVo::fromJson(
        parsed(R"({"projectId":501,"projectNo":null,"projectName":"展厅","clientName":"华东",)"
               R"("finalReceivableAmount":1200.0})"));
    QCOMPARE(project.projectId, QStringLiteral("501"));
    // projectNo is plain text, so null gives an empty string; the missing clientPrincipal is an
    // optional and stays unset.
    QCOMPARE(project.projectNo, QString());
    QCOMPARE(project.clientName, std::optional<QString>(QStringLiteral("华东")));
    QVERIFY(!project.clientPrincipal);
    QCOMPARE(project.finalReceivableAmount, std::optional<QString>(QStringLiteral("1200.0")));
}

// InvoiceItem has its own reading rules: a missing or null amount or tax rate becomes "0", and an
// empty remark becomes unset. In InvoiceApplyRequest an empty header remark stays set.
void TestInvoiceApplyRequest::readsDetailLine_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("taxRate");
    QTest::addColumn<QString>("remark");
    QTest::newRow("missing amount and tax rate read 0") << R"({"invoiceItem":"服务费"})"
                                                        << "0"
                                                        << "0"
                                                        << "none";
    QTest::newRow("null amount and tax rate read 0, empty remark none")
        << R"({"invoiceAmount":null,"taxRate":null,"remark":""})"
        << "0"
        << "0"
        << "none";
    // Numbers keep their written form, and a remark with outer spaces is neither trimmed nor
    // treated as empty.
    QTest::newRow("numbers in their text form") << R"({"invoiceAmount":1200.0,"taxRate":6,"remark":" 备注 "})"
                                                << "1200.0"
                                                << "6"
                                                << "' 备注 '";
}

void TestInvoiceApplyRequest::readsDetailLine()
{
    QFETCH(QString, json);
    const InvoiceItem item = InvoiceItem::fromJson(parsed(json));
    QTEST(item.invoiceAmount, "amount");
    QTEST(item.taxRate, "taxRate");
    // textOr() lets the column tell an unset remark, none, from a text, which appears in quotes.
    QTEST(textOr(item.remark), "remark");
}

// Compared with ProjectRelationRequest the kinds of field are swapped: here projectId is optional
// and the name snapshots are plain text. So a null or missing snapshot reads as empty, and an
// empty projectId reads as unset.
void TestInvoiceApplyRequest::readsDetailRelation()
{
    const InvoiceProjectRelationVo numbered = InvoiceProjectRelationVo::fromJson(
        parsed(R"({"relationId":3,"projectId":501,"projectNameSnapshot":"展厅","clientNameSnapshot":null})"));
    QCOMPARE(numbered.projectId, std::optional<QString>(QStringLiteral("501")));
    QCOMPARE(numbered.projectNameSnapshot, QStringLiteral("展厅"));
    QCOMPARE(numbered.clientNameSnapshot, QString());
    QCOMPARE(numbered.projectManagerNameSnapshot, QString());
    QVERIFY(!InvoiceProjectRelationVo::fromJson(parsed(R"({"projectId":""})")).projectId);
}

APP_TEST_GUILESS_MAIN(TestInvoiceApplyRequest)
#include "test_invoice_apply_request.moc"
