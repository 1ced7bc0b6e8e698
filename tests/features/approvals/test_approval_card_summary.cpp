/*
 * Checks how approval cards are condensed: fields from a card and a JSON text of variables go into
 * ApprovalCardSummary, and the resulting label and value pairs are compared as text. Three stages
 * are covered: adapt, which merges and relabels fields, buildSummaryFields, which picks a few of
 * them by business type or flow code, and the two resolvers that find the stock direction and the
 * displayed type name. Qt Test runs each data slot before the test slot of the same name, and the
 * rows it adds supply the inputs. Small helpers turn compact table text into the argument types
 * and back, so expected results are exact in wording, number format and order.
 */
#include "features/approvals/business/app_business_type.h"
#include "features/approvals/todo/apis/approval_card_summary.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"

#include <QtTest/QtTest>

#include <optional>

namespace {

// "label=value" pairs keep the tables short and make a failing comparison readable.
QList<ApprovalCardField> fieldsOf(const QStringList &pairs)
{
    // Order is kept, since many rows depend on which field comes first on the card.
    QList<ApprovalCardField> fields;
    for (const QString &pair : pairs) {
        // Only the first "=" splits a pair, so a value may hold further ones. Without any "=",
        // indexOf gives -1, and left(-1) and mid(0) both return the whole text, making label and
        // value equal. Each table entry therefore needs its "=".
        const qsizetype separator = pair.indexOf(QLatin1Char('='));
        // Nothing is trimmed here. The rows with padded or blank labels and values rely on the
        // spaces reaching the code under test.
        fields.append({pair.left(separator), pair.mid(separator + 1)});
    }
    return fields;
}

QStringList pairsOf(const QList<ApprovalCardField> &fields)
{
    QStringList pairs;
    for (const ApprovalCardField &field : fields) {
        // Joins without trimming, so a stray space in a result makes the comparison fail rather
        // than being hidden.
        pairs.append(field.label + QLatin1Char('=') + field.value);
    }
    return pairs;
}

// A null text in a table stands for an absent value.
std::optional<QString> optionalText(const QString &text)
{
    // The test is for null, not for empty: QString() becomes nullopt, while "" or "  " is passed
    // on as a present value. Rows for "absent" and "blank" therefore exercise different inputs.
    return text.isNull() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

class TestApprovalCardSummary final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its data function by the _data suffix, so both names have to
    // change together. A slot without such a partner, like the last one here, runs once with no
    // table.
    void fixedFieldSummaries_data();
    void fixedFieldSummaries();
    void labelMatching_data();
    void labelMatching();
    void inventorySummaries_data();
    void inventorySummaries();
    void materialIssueSummaries_data();
    void materialIssueSummaries();
    void keywordAndFallbackSummaries_data();
    void keywordAndFallbackSummaries();
    void unusableVariablesLeaveTheCard_data();
    void unusableVariablesLeaveTheCard();
    void systemKeysAndNoiseDropped_data();
    void systemKeysAndNoiseDropped();
    void variableValuesShown_data();
    void variableValuesShown();
    void listFields_data();
    void listFields();
    void operationType_data();
    void operationType();
    void businessTypeName_data();
    void businessTypeName();
    void stockOutFormPathNamesTheCard();

private:
    // Shared by the four tables that feed buildSummaryFields. Being outside the slots section,
    // these helpers are not run as tests themselves.
    static void addSummaryColumns();
    static void compareSummary();
};

void TestApprovalCardSummary::addSummaryColumns()
{
    // Columns have to exist before the first newRow, and each row streams its values in this
    // order. Qt Test checks the type of a streamed value but not its meaning, so swapping flowCode
    // with variables, or card with expected, would go unnoticed until the comparison.
    QTest::addColumn<AppBusinessType>("type");
    QTest::addColumn<QString>("flowCode");
    QTest::addColumn<QStringList>("card");
    QTest::addColumn<QString>("variables");
    QTest::addColumn<QStringList>("expected");
}

void TestApprovalCardSummary::compareSummary()
{
    QFETCH(AppBusinessType, type);
    QFETCH(QString, flowCode);
    QFETCH(QStringList, card);
    QFETCH(QString, variables);
    QFETCH(QStringList, expected);
    // The argument order differs from the column order: the card comes before the flow code here.
    // A null flow code or null variables text is passed as nullopt.
    const auto summary = ApprovalCardSummary::buildSummaryFields(type, fieldsOf(card), optionalText(flowCode),
                                                                 optionalText(variables));
    // On failure QCOMPARE returns from this helper only, not from the calling slot, so it has to
    // stay the last step and callers should do nothing after it.
    QCOMPARE(pairsOf(summary), expected);
}

void TestApprovalCardSummary::fixedFieldSummaries_data()
{
    addSummaryColumns();
    // The card lists amount, payee, project, and the summary has to reverse that, so the order
    // comes from the type and not from the card. It also shortens the label 项目名称 to 项目 and writes
    // 1200 as 1200.00.
    QTest::newRow("project, payee and amount in that order")
        << AppBusinessType::projectPayment << QString()
        << QStringList{"付款金额=1200", "收款人=李四", "项目名称=一号楼"} << QString()
        << QStringList{"项目=一号楼", "收款人=李四", "付款金额=1200.00"};
    // A missing field leaves no gap or empty entry, and the following one simply takes its place.
    QTest::newRow("project payment without payee moves the amount up")
        << AppBusinessType::projectPayment << QString() << QStringList{"项目名称=一号楼", "付款金额=1200"}
        << QString() << QStringList{"项目=一号楼", "付款金额=1200.00"};
    // With an empty card the variables alone have to fill the summary. The numeric 88.5 is padded
    // to 88.50.
    QTest::newRow("general payment from variables")
        << AppBusinessType::generalPayment << QString() << QStringList{}
        << R"({"feeType":"办公费","payeeName":"张三","amount":88.5})"
        << QStringList{"费用类型=办公费", "收款人=张三", "付款金额=88.50"};
    // The amount arrives as JSON text here and as a number in the row above. Both have to end with
    // two decimals.
    QTest::newRow("reimbursement by actual expense")
        << AppBusinessType::reimbursement << QString() << QStringList{}
        << R"({"reimbursementUserName":"张三","actualExpense":"320.00","projectName":"一号楼"})"
        << QStringList{"报销人=张三", "报销金额=320.00", "项目=一号楼"};
    QTest::newRow("invoice")
        << AppBusinessType::invoiceApply << QString() << QStringList{}
        << R"({"invoiceTitle":"某建设公司","invoiceAmount":10000,"invoiceItemSummary":"工程款"})"
        << QStringList{"开票抬头=某建设公司", "开票金额=10000.00", "开票项目=工程款"};
    QTest::newRow("project initiation")
        << AppBusinessType::project << QString() << QStringList{}
        << R"({"projectName":"一号楼","clientName":"甲方","initialProjectAmount":2000000.0})"
        << QStringList{"项目=一号楼", "客户=甲方", "立项金额=2000000.00"};
    // Card and variables are combined in one summary: the project comes from the card and the
    // amount from the JSON number, where 10002.0 has to read 10002.00.
    QTest::newRow("a float amount reads as the card's own text")
        << AppBusinessType::project << QString() << QStringList{"项目名称=张江三号楼精装修"}
        << R"({"initialProjectAmount":10002.0})" << QStringList{"项目=张江三号楼精装修", "立项金额=10002.00"};
    QTest::newRow("settlement by snapshots")
        << AppBusinessType::projectSettlement << QString() << QStringList{}
        << R"({"projectNameSnapshot":"一号楼","clientNameSnapshot":"甲方","finalReceivableAmount":"1500"})"
        << QStringList{"项目=一号楼", "客户=甲方", "结算金额=1500.00"};
    // The cost shown is laborCost, 300, even though materialCost is present too. These two cost
    // fields keep the plain number, unlike the amounts in the other rows, which gain two decimals.
    QTest::newRow("cost entry by labour cost")
        << AppBusinessType::projectCostEntry << QString() << QStringList{}
        << R"({"projectName":"一号楼","laborCost":300,"materialCost":600,"totalCostAmount":900})"
        << QStringList{"项目=一号楼", "成本=300", "总成本=900"};
    // Totals are added over the list, with numbers given as text counting as well: 1.5 + 2 = 3.5
    // for the work days and 150 + 200.25 = 350.25 for the pay. The two raw strings are adjacent
    // literals and join into one JSON text.
    QTest::newRow("labour from a list of workers")
        << AppBusinessType::productionReport << QString() << QStringList{}
        << R"({"projectName":"一号楼","items":[{"userName":"甲","workDays":1.5,"salaryAmount":150},)"
           R"({"userName":"乙","workDays":"2","salaryAmount":"200.25"}]})"
        << QStringList{"项目=一号楼", "工时=3.5", "合计金额=350.25"};
    QTest::newRow("wage batch payment")
        << AppBusinessType::wagePayment << QString() << QStringList{}
        << R"({"payeeNames":"张三、李四","projectNames":"一号楼","totalAmount":5000})"
        << QStringList{"人员摘要=张三、李四", "项目=一号楼", "合计金额=5000.00"};
    // The payee stands in for the summary of people when the variables give no payee names, but it
    // is shown under the label 人员摘要.
    QTest::newRow("supplier batch payment by payee")
        << AppBusinessType::supplierPayablePayment << QString() << QStringList{"收款人=乙方", "付款金额=70"}
        << QString() << QStringList{"人员摘要=乙方", "合计金额=70.00"};
    QTest::newRow("receipt mark") << AppBusinessType::receivableReceiptMark << QString() << QStringList{}
                                  << R"({"invoiceAmount":1000,"receivedAmount":400,"unreceivedAmount":600})"
                                  << QStringList{"开票金额=1000.00", "当前累计已回款金额=400.00",
                                                 "当前未回款金额=600.00"};
    // An empty card without variables has to give an empty list, not placeholders.
    QTest::newRow("no field at all") << AppBusinessType::projectPayment << QString() << QStringList{}
                                     << QString() << QStringList{};
}

void TestApprovalCardSummary::fixedFieldSummaries()
{
    compareSummary();
}

void TestApprovalCardSummary::labelMatching_data()
{
    addSummaryColumns();
    // This row and the next swap the order of the same two fields, so together they show that an
    // exact label beats the general 金额 wherever it stands.
    QTest::newRow("exact amount wins over an earlier plain amount")
        << AppBusinessType::projectPayment << QString() << QStringList{"金额=5", "付款金额=1200"} << QString()
        << QStringList{"付款金额=1200.00"};
    QTest::newRow("exact amount wins over a later plain amount")
        << AppBusinessType::projectPayment << QString() << QStringList{"付款金额=1200", "金额=5"} << QString()
        << QStringList{"付款金额=1200.00"};
    QTest::newRow("exact amount wins over an earlier containing label")
        << AppBusinessType::projectPayment << QString() << QStringList{"本次付款金额=7", "付款金额=1200"}
        << QString() << QStringList{"付款金额=1200.00"};
    // A label that merely contains the wanted one is accepted when no exact match exists. The
    // summary then shows its own label 付款金额, not the longer one from the card.
    QTest::newRow("containing label serves")
        << AppBusinessType::projectPayment << QString() << QStringList{"本次付款金额=7"} << QString()
        << QStringList{"付款金额=7.00"};
    // The exact label matches first but holds only spaces, so the search has to continue to 本次付款金额
    // instead of stopping with no amount.
    QTest::newRow("blank value goes on to the next matching field")
        << AppBusinessType::projectPayment << QString() << QStringList{"付款金额=  ", "本次付款金额=800"}
        << QString() << QStringList{"付款金额=800.00"};
    // The blank here comes from the variables: a paymentAmount of spaces must not hide the card's
    // general 金额 of 300.
    QTest::newRow("blank value goes on to the next candidate")
        << AppBusinessType::projectPayment << QString() << QStringList{"金额=300"}
        << R"({"paymentAmount":"   "})" << QStringList{"付款金额=300.00"};
    // 项目负责人 contains 项目, so plain containment would show a person as the project. This row and the
    // next two guard the labels that are excluded from that matching.
    QTest::newRow("project lead never serves the project")
        << AppBusinessType::projectPayment << QString() << QStringList{"项目负责人=王五", "收款人=李四"}
        << QString() << QStringList{"收款人=李四"};
    QTest::newRow("project manager and number never serve the project")
        << AppBusinessType::projectPayment << QString()
        << QStringList{"项目经理=王五", "项目编号=XM01", "收款人=李四"} << QString()
        << QStringList{"收款人=李四"};
    QTest::newRow("client principal never serves the client")
        << AppBusinessType::project << QString() << QStringList{"客户负责人=赵六", "立项金额=10"} << QString()
        << QStringList{"立项金额=10.00"};
    // 借款金额 contains 金额 but means something other than the payment, so the summary ends after the
    // project instead of showing 500.
    QTest::newRow("loan amount never serves the amount")
        << AppBusinessType::projectPayment << QString() << QStringList{"项目=一号楼", "借款金额=500"}
        << QString() << QStringList{"项目=一号楼"};
}

void TestApprovalCardSummary::labelMatching()
{
    compareSummary();
}

void TestApprovalCardSummary::inventorySummaries_data()
{
    addSummaryColumns();
    // Material and quantity fill the summary, and the project and amount on the card are left out.
    // The unit is joined to the quantity with a space, giving "3 吨".
    QTest::newRow("material and quantity with unit")
        << AppBusinessType::inventoryLedger << QString()
        << QStringList{"项目=一号楼", "金额=90", "物料名称=钢筋", "数量=3", "单位=吨"} << QString()
        << QStringList{"物料=钢筋", "数量=3 吨"};
    // The quantity 12.0 loses its decimal part before the unit is added, giving "12 袋". The
    // operation type is present but is not shown while material and quantity are.
    QTest::newRow("from variables")
        << AppBusinessType::inventoryLedger << QString() << QStringList{}
        << R"({"operationType":"inbound","materialName":"水泥","quantity":12.0,"unitName":"袋"})"
        << QStringList{"物料=水泥", "数量=12 袋"};
    // Without a material the quantity moves to the front and the project fills the second place,
    // so the amount of 90 still stays out.
    QTest::newRow("without material: quantity then project")
        << AppBusinessType::inventoryLedger << QString() << QStringList{"数量=3", "项目=一号楼", "金额=90"}
        << QString() << QStringList{"数量=3", "项目=一号楼"};
    // A unit without a number must not produce a quantity entry. The project and the amount follow
    // instead.
    QTest::newRow("unit alone shows no quantity")
        << AppBusinessType::inventoryLedger << QString() << QStringList{"单位=吨", "项目=一号楼", "金额=90"}
        << QString() << QStringList{"项目=一号楼", "总金额=90.00"};
    // The code outbound in the variables has to be shown as the word 出库, not as the raw code.
    QTest::newRow("operation code from variables")
        << AppBusinessType::inventoryLedger << QString() << QStringList{}
        << R"({"operationType":"outbound","totalAmount":90})" << QStringList{"类型=出库", "总金额=90.00"};
    QTest::newRow("operation type and amount")
        << AppBusinessType::inventoryLedger << QString() << QStringList{"金额=90", "操作类型=入库"}
        << QString() << QStringList{"类型=入库", "总金额=90.00"};
}

void TestApprovalCardSummary::inventorySummaries()
{
    compareSummary();
}

void TestApprovalCardSummary::materialIssueSummaries_data()
{
    addSummaryColumns();
    // The two quantities add up to 2 + 3.5 = 5.5, and 吨 is used because it is the only unit given;
    // the second row has none. The list is shown as its first material with the count of rows. The
    // total of 1000.50 is left out, as three facts are already there.
    QTest::newRow("project, material list and quantity")
        << AppBusinessType::materialIssue << QString() << QStringList{}
        << R"({"projectName":"一号楼","materialItems":[{"materialName":"钢筋","quantity":2,"unitName":"吨"},)"
           R"({"materialName":"水泥","quantity":"3.5"}],"totalAmount":"1000.50"})"
        << QStringList{"项目=一号楼", "物料=钢筋等 2 项", "数量=5.5 吨"};
    // 明细数量 counts rows, but it serves as the quantity when no real quantity is known. It is shown
    // under the label 数量.
    QTest::newRow("item count stands in for the quantity")
        << AppBusinessType::materialIssue << QString() << QStringList{"金额=20", "明细数量=4", "项目=一号楼"}
        << QString() << QStringList{"项目=一号楼", "数量=4", "总金额=20.00"};
    QTest::newRow("missing facts move the amount up")
        << AppBusinessType::materialIssue << QString() << QStringList{"物料=钢筋", "总金额=20"} << QString()
        << QStringList{"物料=钢筋", "总金额=20.00"};
}

void TestApprovalCardSummary::materialIssueSummaries()
{
    compareSummary();
}

void TestApprovalCardSummary::keywordAndFallbackSummaries_data()
{
    addSummaryColumns();
    // The type is unknown, so the flow code chooses the keywords, whatever its case. The contract
    // number comes before the client although the card lists them the other way round, and after
    // two hits the amount and the remaining field are left out.
    QTest::newRow("contract keywords, code in capitals")
        << AppBusinessType::unknown << "ERP_CONTRACT"
        << QStringList{"金额=100", "客户=甲方", "合同编号=HT-01", "其他=X"} << QString()
        << QStringList{"合同编号=HT-01", "客户=甲方"};
    // The code is padded with spaces and has to be trimmed before it is looked up. Only the amount
    // answers a keyword, so the other field fills the second place even though it stands first on
    // the card.
    QTest::newRow("keyword pick first, then other fields")
        << AppBusinessType::unknown << " erp_contract " << QStringList{"其他=X", "金额=100"} << QString()
        << QStringList{"金额=100.00", "其他=X"};
    // 物料金额 can match both a material and an amount keyword. It must not take both places, so 其他
    // fills the second one. The amount is still written with two decimals, under its own label.
    QTest::newRow("one field answering two keywords is shown once")
        << AppBusinessType::unknown << "erp_purchase" << QStringList{"其他=X", "物料金额=50", "供应商=乙方"}
        << QString() << QStringList{"物料金额=50.00", "其他=X"};
    QTest::newRow("fallback shows the first two fields")
        << AppBusinessType::unknown << "erp_unheard_of" << QStringList{"甲=1", "乙=2", "丙=3"} << QString()
        << QStringList{"甲=1", "乙=2"};
    // Repetition is judged on label and value together: the second 甲=1 is skipped, while 甲=2 has
    // the same label but another value and stays.
    QTest::newRow("fallback skips repeated pairs")
        << AppBusinessType::avOffsetRecord << QString() << QStringList{"甲=1", "甲=1", "甲=2"} << QString()
        << QStringList{"甲=1", "甲=2"};
    // For an unknown type the flow code can lead to a registered type, and the summary then
    // follows that type's fixed order, as in the first row of the fixed field table.
    QTest::newRow("flow code of a registered type")
        << AppBusinessType::unknown << "ERP_PROJECT_PAYMENT_ADD"
        << QStringList{"付款金额=1200", "收款人=李四", "项目名称=一号楼"} << QString()
        << QStringList{"项目=一号楼", "收款人=李四", "付款金额=1200.00"};
    // The contract number would be picked if the flow code decided. As the type is known, only the
    // payee remains.
    QTest::newRow("the type wins over the flow code")
        << AppBusinessType::generalPayment << "erp_contract" << QStringList{"合同编号=HT-01", "收款人=李四"}
        << QString() << QStringList{"收款人=李四"};
}

void TestApprovalCardSummary::keywordAndFallbackSummaries()
{
    compareSummary();
}

void TestApprovalCardSummary::unusableVariablesLeaveTheCard_data()
{
    // This table needs just one column, since the card and the expected result are the same for
    // each row.
    QTest::addColumn<QString>("variables");
    QTest::newRow("absent") << QString();
    QTest::newRow("blank") << "  ";
    QTest::newRow("not json") << R"({"projectName": )";
    // The list and the bare text are valid JSON but not objects. Both name 二号楼, so using them by
    // mistake would show up as a different project.
    QTest::newRow("a list") << R"([{"projectName":"二号楼"}])";
    QTest::newRow("a text") << R"("二号楼")";
}

void TestApprovalCardSummary::unusableVariablesLeaveTheCard()
{
    QFETCH(QString, variables);
    const auto card = fieldsOf({"项目名称=一号楼", "收款人=李四"});
    // The expected list is wrapped in parentheses because QCOMPARE is a macro: commas inside
    // braces alone would split it into extra arguments.
    QCOMPARE(pairsOf(ApprovalCardSummary::adapt(card, optionalText(variables))),
             (QStringList{"项目=一号楼", "收款人=李四"}));
    // The same input goes through the summary as well, so unusable variables must neither lose the
    // card's fields nor change their order there.
    QCOMPARE(pairsOf(ApprovalCardSummary::buildSummaryFields(AppBusinessType::projectPayment, card,
                                                             std::nullopt, optionalText(variables))),
             (QStringList{"项目=一号楼", "收款人=李四"}));
}

void TestApprovalCardSummary::systemKeysAndNoiseDropped_data()
{
    QTest::addColumn<QStringList>("card");
    QTest::addColumn<QString>("variables");
    QTest::addColumn<bool>("includeDocuments");
    QTest::addColumn<QStringList>("expected");
    // The keys appear in capitals and in small letters, so the comparison has to ignore case.
    // Documents are switched on here, which shows that system keys are dropped regardless of that
    // flag.
    QTest::newRow("system keys of the card")
        << QStringList{"projectId=7", "ossIds=1,2",       "FORMPATH=/a",
                       "formpath=/b", "fileUrl=http://x", "项目名称=一号楼"}
        << QString() << true << QStringList{"项目=一号楼"};
    QTest::newRow("system keys of the variables")
        << QStringList{}
        << R"({"projectId":7,"ossIds":[1,2],"FormPath":"/a","attachmentList":[{"name":"a.pdf"}],)"
           R"("businessKey":"k","projectName":"一号楼"})"
        << true << QStringList{"项目=一号楼"};
    // Both 备注 and the longer 付款备注 have to go, so remarks are recognised by a label containing the
    // word.
    QTest::newRow("remarks dropped") << QStringList{"备注=加急", "付款备注=无", "项目=一号楼"} << QString()
                                     << false << QStringList{"项目=一号楼"};
    QTest::newRow("remarks kept with documents")
        << QStringList{"备注=加急", "付款备注=无", "项目=一号楼"} << QString() << true
        << QStringList{"备注=加急", "付款备注=无", "项目=一号楼"};
    QTest::newRow("document fields of the variables dropped")
        << QStringList{} << R"({"createByName":"张三","deptName":"工程部","billNo":"FK-1","payee":"李四"})"
        << false << QStringList{"收款人=李四"};
    // With the flag set the same variables give four fields instead of one. The keys are
    // translated into labels, and the order is that of the JSON text as written.
    QTest::newRow("document fields of the variables kept")
        << QStringList{} << R"({"createByName":"张三","deptName":"工程部","billNo":"FK-1","payee":"李四"})"
        << true << QStringList{"申请人=张三", "部门=工程部", "单据号=FK-1", "收款人=李四"};
    // Trimming comes before relabelling, otherwise " 客户名称 " would not become 客户. A blank label and
    // a blank value each remove the whole pair.
    QTest::newRow("card labels and values trimmed, blanks skipped")
        << QStringList{" 客户名称 = 甲方 ", " = x", "y=  "} << QString() << false << QStringList{"客户=甲方"};
}

void TestApprovalCardSummary::systemKeysAndNoiseDropped()
{
    QFETCH(QStringList, card);
    QFETCH(QString, variables);
    QFETCH(bool, includeDocuments);
    QFETCH(QStringList, expected);
    QCOMPARE(pairsOf(ApprovalCardSummary::adapt(fieldsOf(card), optionalText(variables), includeDocuments)),
             expected);
}

void TestApprovalCardSummary::variableValuesShown_data()
{
    // Each json entry is a raw JSON token, so text values carry their own quotes. An empty shown
    // text means that the field is expected to be missing.
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("shown");
    QTest::newRow("integral float") << "12.0"
                                    << "12";
    QTest::newRow("integer") << "12"
                             << "12";
    QTest::newRow("negative integral float") << "-3.0"
                                             << "-3";
    // The form of the number in the JSON does not matter: 1e3 has to be written out as 1000,
    // without an exponent.
    QTest::newRow("exponent") << "1e3"
                              << "1000";
    QTest::newRow("fraction") << "12.5"
                              << "12.5";
    QTest::newRow("shortest fraction") << "0.1"
                                       << "0.1";
    QTest::newRow("true") << "true"
                          << "是";
    QTest::newRow("false") << "false"
                           << "否";
    QTest::newRow("trimmed text") << R"(" 吨 ")"
                                  << "吨";
    // The word null given as text counts as no value, just like a real JSON null.
    QTest::newRow("text null") << R"("null")"
                               << "";
    QTest::newRow("empty text") << R"("")"
                                << "";
    QTest::newRow("null") << "null"
                          << "";
    QTest::newRow("object") << R"({"a":1})"
                            << "";
}

void TestApprovalCardSummary::variableValuesShown()
{
    QFETCH(QString, json);
    QFETCH(QString, shown);
    // The token is pasted in unquoted, which lets one pattern carry numbers, booleans, texts and
    // objects. The key quantity is used because it has a known label, 数量.
    const auto fields = ApprovalCardSummary::adapt({}, QStringLiteral(R"({"quantity":%1})").arg(json));
    QCOMPARE(pairsOf(fields), shown.isEmpty() ? QStringList{} : QStringList{"数量=" + shown});
}

void TestApprovalCardSummary::listFields_data()
{
    QTest::addColumn<QString>("variables");
    QTest::addColumn<QStringList>("expected");
    // The units differ, so the quantities are not added but listed side by side as "2 吨、3.5 袋".
    // The list also yields a row count and an entry of its own.
    QTest::newRow("two material rows")
        << R"({"materialItems":[{"materialName":"钢筋","quantity":2,"unitName":"吨"},)"
           R"({"materialName":"水泥","quantity":"3.5","unitName":"袋"}]})"
        << QStringList{"明细数量=2", "物料=钢筋等 2 项", "数量=2 吨、3.5 袋", "物料明细=2 项"};
    // Rows are grouped by unit in order of first appearance: 米 gives 120 + 20 = 140 although 套
    // stands between the two, and 套 keeps 300.
    QTest::newRow("quantities of one unit add up, of two units stay apart")
        << R"({"items":[{"quantity":120.0,"unitName":"米"},{"quantity":300.0,"unitName":"套"},)"
           R"({"quantity":"20","unitName":"米"}]})"
        << QStringList{"明细数量=3", "数量=140 米、300 套", "明细=3 项"};
    QTest::newRow("single row has no suffix")
        << R"({"items":[{"projectName":"一号楼","materialName":"钢筋","quantity":"1.25"}]})"
        << QStringList{"明细数量=1", "项目=一号楼", "物料=钢筋", "数量=1.25", "明细=1 项"};
    // Names are read from userName or workerName. The count is 3 because it covers the rows,
    // including the one without a name. The amount that is not a number is skipped, so 10.005 + 5
    // = 15.005, rounded to 15.01.
    QTest::newRow("workers of a plain list")
        << R"({"rows":[{"userName":"甲","amount":"10.005"},{"workerName":"乙","amount":"abc"},{"amount":5}]})"
        << QStringList{"人员=甲等 3 人", "总金额=15.01"};
    // A row adds only one amount even if it has several keys: 100 from totalAmount, not 101, plus
    // 2 from the next row makes 102.
    QTest::newRow("first amount key of a row counts")
        << R"({"rows":[{"totalAmount":"100","amount":"1"},{"amount":"2"}]})" << QStringList{"总金额=102"};
    // Sums from a list drop needless decimals, so 1.5 + 1.5 reads 3 here. The fixed two decimals
    // belong to the amounts in buildSummaryFields.
    QTest::newRow("fractions adding up to a whole")
        << R"({"rows":[{"amount":"1.5"},{"amount":1.5}]})" << QStringList{"总金额=3"};
    QTest::newRow("trailing zero dropped")
        << R"({"rows":[{"amount":"1.10"},{"amount":"2.40"}]})" << QStringList{"总金额=3.5"};
    // Different keys feed one total: days are 1 + 0.5 = 1.5 from the shift count and workDays, and
    // hours are 8 + 2.5 = 10.5 from normal and overtime hours.
    QTest::newRow("days and hours")
        << R"({"items":[{"workHours":"8","normalShiftCount":1},{"overtimeHours":2.5,"workDays":0.5}]})"
        << QStringList{"明细数量=2", "工日=1.5", "工时=10.5", "明细=2 项"};
    QTest::newRow("invoice items")
        << R"({"invoiceItems":[{"invoiceItem":"工程款","invoiceAmount":100},{"itemName":"材料款","invoiceAmount":50.5}]})"
        << QStringList{"明细数量=2", "总金额=150.5", "开票项目=工程款等 2 项", "开票明细=2 项"};
    // The row count and the totals still appear for such a list, but there is no closing entry
    // like 明细=1 项.
    QTest::newRow("detail list without a label of its own")
        << R"({"bonusItems":[{"userName":"甲","amount":10}]})"
        << QStringList{"明细数量=1", "人员=甲", "总金额=10"};
    QTest::newRow("blank unit left out")
        << R"({"rows":[{"quantity":1,"unitName":" "},{"quantity":2}]})" << QStringList{"数量=3"};
    // Entries that are not objects do not count as rows, so not even a count is shown. The result
    // equals that of an empty list.
    QTest::newRow("rows that are not objects") << R"({"items":[1,"a",null]})" << QStringList{};
    QTest::newRow("empty list") << R"({"items":[]})" << QStringList{};
}

void TestApprovalCardSummary::listFields()
{
    QFETCH(QString, variables);
    QFETCH(QStringList, expected);
    // No third argument is given, so these rows depend on the default for including documents.
    QCOMPARE(pairsOf(ApprovalCardSummary::adapt({}, variables)), expected);
}

void TestApprovalCardSummary::operationType_data()
{
    QTest::addColumn<AppBusinessType>("type");
    QTest::addColumn<QStringList>("card");
    QTest::addColumn<QString>("flowCode");
    QTest::addColumn<QString>("formPath");
    QTest::addColumn<QString>("variables");
    // A null expected text means that no operation should be found.
    QTest::addColumn<QString>("expected");
    QTest::newRow("card says stock-in") << AppBusinessType::materialIssue << QStringList{"操作类型=入库"}
                                        << QString() << QString() << QString() << "inbound";
    // The short form OUT, padded and in capitals, has to come back as the normalised outbound.
    QTest::newRow("variables say out") << AppBusinessType::inventoryLedger << QStringList{} << QString()
                                       << QString() << R"({"operationType":" OUT "})"
                                       << "outbound";
    // The sources have a rank: the card says out and the flow code says in, and the card has to
    // win.
    QTest::newRow("card wins over the flow code")
        << AppBusinessType::materialIssue << QStringList{"操作类型=出库"} << "erp_other_inbound" << QString()
        << QString() << "outbound";
    // 盘点 is neither in nor out, so it must not end the search; the flow code after it still
    // decides.
    QTest::newRow("unknown operation falls to the flow code")
        << AppBusinessType::inventoryLedger << QStringList{"操作类型=盘点"} << "erp_inventory_record"
        << QString() << QString() << "inbound";
    QTest::newRow("consume flow code") << AppBusinessType::inventoryLedger << QStringList{}
                                       << " ERP_INVENTORY_CONSUME " << QString() << QString() << "outbound";
    QTest::newRow("other outbound flow code") << AppBusinessType::materialIssue << QStringList{}
                                              << "erp_other_outbound" << QString() << QString() << "outbound";
    // This flow code gives no direction, so the path is what decides. It has to be trimmed,
    // compared without regard to case, and matched despite the query after "?".
    QTest::newRow("stock-in form path with query")
        << AppBusinessType::materialIssue << QStringList{} << "erp_material_issue_add"
        << " /Warehouse-In/Form?id=3" << QString() << "inbound";
    QTest::newRow("nothing known") << AppBusinessType::materialIssue << QStringList{"物料=钢筋"}
                                   << "erp_material_issue_add"
                                   << "/warehouse/form" << QString() << QString();
    // Card, flow code and path all point to stock-in, yet a type outside stock handling must give
    // no operation.
    QTest::newRow("other types have none")
        << AppBusinessType::projectPayment << QStringList{"操作类型=入库"} << "erp_other_inbound"
        << "/warehouse-in/form" << QString() << QString();
}

void TestApprovalCardSummary::operationType()
{
    QFETCH(AppBusinessType, type);
    QFETCH(QStringList, card);
    QFETCH(QString, flowCode);
    QFETCH(QString, formPath);
    QFETCH(QString, variables);
    QFETCH(QString, expected);
    const auto operation = ApprovalCardSummary::resolveApprovalOperationType(
        type, fieldsOf(card), optionalText(flowCode), optionalText(formPath), optionalText(variables));
    // "-" reads better than an unprintable optional when a case fails.
    QCOMPARE(operation.value_or(QStringLiteral("-")), expected.isNull() ? QStringLiteral("-") : expected);
}

void TestApprovalCardSummary::businessTypeName_data()
{
    QTest::addColumn<AppBusinessType>("type");
    QTest::addColumn<QString>("fallbackName");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("expected");
    QTest::newRow("safe fallback trimmed")
        << AppBusinessType::unknown << "  采购申请 " << QString() << "采购申请";
    // This row and the next fix the limit from both sides: 24 characters are shown as they are,
    // and one more brings the general name 业务申请.
    QTest::newRow("24 characters are safe")
        << AppBusinessType::unknown << QString(24, QChar(u'申')) << QString() << QString(24, QChar(u'申'));
    QTest::newRow("25 characters are not")
        << AppBusinessType::unknown << QString(25, QChar(u'申')) << QString() << "业务申请";
    // From here on each row has a single reason to reject the fallback name: an underscore, a
    // hyphen, a slash, a digit or a word such as 流程. Names that look like internal codes thus give
    // way to the general one.
    QTest::newRow("underscore") << AppBusinessType::unknown << "erp_purchase" << QString() << "业务申请";
    QTest::newRow("hyphen") << AppBusinessType::unknown << "采购-申请" << QString() << "业务申请";
    QTest::newRow("slash") << AppBusinessType::unknown << "采购/申请" << QString() << "业务申请";
    QTest::newRow("digit") << AppBusinessType::unknown << "采购申请2" << QString() << "业务申请";
    QTest::newRow("noise word") << AppBusinessType::unknown << "采购流程" << QString() << "业务申请";
    QTest::newRow("absent") << AppBusinessType::unknown << QString() << QString() << "业务申请";
    QTest::newRow("blank") << AppBusinessType::unknown << "   " << QString() << "业务申请";
    QTest::newRow("ledger inbound") << AppBusinessType::inventoryLedger << QString() << "inbound"
                                    << "库存录入";
    // The operation is normalised here too, so callers may pass raw text such as " OUT " and not
    // only the result of resolveApprovalOperationType.
    QTest::newRow("ledger outbound normalised") << AppBusinessType::inventoryLedger << QString() << " OUT "
                                                << "库存消耗";
    QTest::newRow("ledger neither") << AppBusinessType::inventoryLedger << QString() << "sideways"
                                    << "库存流水";
    // The Chinese word is accepted as well as the code. The same direction gives another name than
    // for the ledger: 入库申请 here, 库存录入 there.
    QTest::newRow("issue inbound") << AppBusinessType::materialIssue << QString() << "入库"
                                   << "入库申请";
    QTest::newRow("issue outbound") << AppBusinessType::materialIssue << QString() << "outbound"
                                    << "出库申请";
    // Without a known direction the name covers both, so the card does not claim one of them.
    QTest::newRow("issue neither") << AppBusinessType::materialIssue << QString() << QString()
                                   << "出入库申请";
    QTest::newRow("fallback ignored for known types")
        << AppBusinessType::projectPayment << "采购申请" << QString() << "项目付款";
    QTest::newRow("cost entry") << AppBusinessType::projectCostEntry << QString() << QString()
                                << "项目成本录入";
    QTest::newRow("wage") << AppBusinessType::wagePayment << QString() << QString() << "工资付款";
    QTest::newRow("history batch") << AppBusinessType::batchPayment << QString() << QString() << "批量付款";
    QTest::newRow("offset record") << AppBusinessType::avOffsetRecord << QString() << QString() << "同行冲账";
}

void TestApprovalCardSummary::businessTypeName()
{
    QFETCH(AppBusinessType, type);
    QFETCH(QString, fallbackName);
    QFETCH(QString, operation);
    QFETCH(QString, expected);
    // The arguments follow the column order, with a null fallback name or operation passed as
    // nullopt.
    QCOMPARE(ApprovalCardSummary::resolveApprovalBusinessTypeName(type, optionalText(fallbackName),
                                                                  optionalText(operation)),
             expected);
}

// Runs the two resolvers in sequence, with the result of the first fed into the second, which the
// tables test only apart.
void TestApprovalCardSummary::stockOutFormPathNamesTheCard()
{
    // The card has no operation type, and the flow code used below gives no direction in the
    // operation table either, so the form path alone has to supply it.
    const auto card = fieldsOf({"项目名称=一号楼", "物料=钢筋"});
    const auto operation = ApprovalCardSummary::resolveApprovalOperationType(
        AppBusinessType::materialIssue, card, QStringLiteral("erp_material_issue_add"),
        QStringLiteral("/warehouse-out/form?id=12&mode=view"), std::nullopt);
    // An absent operation turns into an empty text here, so the check fails with a readable
    // difference instead of reading an empty optional.
    QCOMPARE(operation.value_or(QString()), QStringLiteral("outbound"));
    // The optional is passed on unchanged. The fallback 出入库 would be acceptable as a name by its
    // form, but a known type has to ignore it and use the direction.
    QCOMPARE(ApprovalCardSummary::resolveApprovalBusinessTypeName(AppBusinessType::materialIssue,
                                                                  QStringLiteral("出入库"), operation),
             QStringLiteral("出库申请"));
}

// The class with Q_OBJECT is declared in this .cpp, so the generated moc code has to be included
// after it; without that the slots and the meta-object would be undefined when linking.
APP_TEST_GUILESS_MAIN(TestApprovalCardSummary)
#include "test_approval_card_summary.moc"
