/*
 * Checks the functions that turn stored codes into display labels, and the small records read from
 * dictionary and user JSON. The table tests pass a function name and a code as text, look the
 * function up and compare its label, so a new code needs only a new row. Other tests cover labels
 * handed in by the caller, which come before the fixed ones, and the ordered label list that can
 * be turned into a lookup map. The JSON tests fix which kinds of value are converted, which count
 * as absent and which are refused.
 */
#include "core/dict/desktop_dictionary_labels.h"
#include "core/dict/desktop_status_labels.h"
#include "core/dict/dict_item.h"
#include "core/dict/system_user_vo.h"
#include "core/errors.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

#include <functional>

using ordered = nlohmann::ordered_json;

namespace {

using LabelFunction = std::function<QString(const QString &)>;

// Finds a label function by the name used in the test rows. An unknown name gives an empty
// function, which the caller must check before calling.
LabelFunction labelFunction(const QString &name)
{
    // Two entries are wrapped in lambdas because their functions can also take a map of caller
    // labels; the bare name would not fit the one-argument signature.
    static const QHash<QString, LabelFunction> functions{
        {QStringLiteral("projectStatus"), desktopProjectStatusLabel},
        {QStringLiteral("paymentStatus"), desktopPaymentStatusLabel},
        {QStringLiteral("invoiceStatus"), desktopInvoiceStatusLabel},
        {QStringLiteral("payableType"), desktopPayableTypeLabel},
        {QStringLiteral("materialOperationType"), desktopMaterialOperationTypeLabel},
        {QStringLiteral("invoiceType"), desktopInvoiceTypeLabel},
        {QStringLiteral("paymentMethod"), desktopPaymentMethodLabel},
        {QStringLiteral("entryType"), desktopEntryTypeLabel},
        {QStringLiteral("paymentStage"), desktopPaymentStageLabel},
        {QStringLiteral("invoiceStage"), desktopInvoiceStageLabel},
        {QStringLiteral("invoiceApplyType"), desktopInvoiceApplyTypeLabel},
        {QStringLiteral("receiptStatus"), desktopReceiptStatusLabel},
        {QStringLiteral("approveStatus"), desktopApproveStatusLabel},
        {QStringLiteral("projectInvoiceStatus"),
         [](const QString &c) { return desktopProjectInvoiceStatusLabel(c); }},
        {QStringLiteral("adminFeeType"), [](const QString &c) { return desktopAdminFeeTypeLabel(c); }},
        {QStringLiteral("taxRate"), desktopTaxRateLabel},
    };
    return functions.value(name);
}

} // namespace

class TestDictLabels final : public QObject
{
    Q_OBJECT

private slots:
    void fixedMaps_data();
    void fixedMaps();
    void approveStatusSpellings_data();
    void approveStatusSpellings();
    void callerLabelsComeFirst();
    void dictItems_data();
    void dictItems();
    void systemUsers();
    void systemUserRefusesWrongKinds_data();
    void systemUserRefusesWrongKinds();
    void statusLabelsKeepOrderAndReplaceInPlace();
};

void TestDictLabels::fixedMaps_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    // Besides the plain pairs, some rows fix the edge cases. Spaces around a code are ignored, so
    // "  cash  " gives 现金. A blank code gives "-", and an unknown one comes back trimmed, as "
    // cheque " gives "cheque". A tax rate gets a percent sign unless it has one: "13" becomes
    // "13%", while " 6% " becomes "6%".
    const QList<std::tuple<const char *, const char *, const char *>> rows{
        {"projectStatus", "processing", "执行中"},
        {"projectStatus", "settled", "已结算"},
        {"projectStatus", "closed", "已完结"},
        {"paymentStatus", "unpaid", "未支付"},
        {"paymentStatus", "paid", "已支付"},
        {"invoiceStatus", "unissued", "未开"},
        {"invoiceStatus", "issued", "已开"},
        {"invoiceStatus", "not_required", "无需"},
        {"payableType", "project", "项目挂账"},
        {"payableType", "admin", "综合挂账"},
        {"materialOperationType", "inbound", "入库"},
        {"materialOperationType", "outbound", "出库"},
        {"invoiceType", "special", "专票"},
        {"invoiceType", "normal", "普票"},
        {"invoiceType", "not_required", "无需发票"},
        {"paymentMethod", "bank_transfer", "电汇"},
        {"paymentMethod", "  cash  ", "现金"},
        {"paymentMethod", "credit", "供应商挂账"},
        {"paymentMethod", "", "-"},
        {"paymentMethod", "   ", "-"},
        {"paymentMethod", " cheque ", "cheque"},
        {"entryType", "project_payment", "项目付款"},
        {"entryType", "admin_payment", "综合付款"},
        {"paymentStage", "advance", "预付款"},
        {"paymentStage", "middle", "中期款"},
        {"paymentStage", "final", "尾款"},
        {"paymentStage", "all_issued", "全款"},
        {"invoiceStage", "advance", "预付款"},
        {"invoiceStage", "all_issued", "全款"},
        {"invoiceApplyType", "project", "项目开票"},
        {"invoiceApplyType", "no_project", "无项目开票"},
        {"receiptStatus", "unreceived", "未标记"},
        {"receiptStatus", "all_received", "已标记回款"},
        {"receiptStatus", "middle", "已回中期款"},
        {"receiptStatus", "final", "已回尾款"},
        {"projectInvoiceStatus", "all_issued", "已开"},
        {"projectInvoiceStatus", "advance", "已开预付款"},
        {"projectInvoiceStatus", " middle ", "已开中期款"},
        {"projectInvoiceStatus", "final", "已开尾款"},
        {"projectInvoiceStatus", "not_required", "无需"},
        {"adminFeeType", "office", "办公"},
        {"adminFeeType", "daily", "日常"},
        {"adminFeeType", "rent", "租赁"},
        {"adminFeeType", " ", "-"},
        {"adminFeeType", "travel", "travel"},
        {"taxRate", "", "-"},
        {"taxRate", "none", "无"},
        {"taxRate", "13", "13%"},
        {"taxRate", " 6% ", "6%"},
        {"taxRate", "1.5", "1.5%"},
    };
    // The code goes into the row name unchanged, so spaces in it show up in a failure report.
    for (const auto &[function, code, label] : rows) {
        QTest::addRow("%s(%s)", function, code)
            << function << QString::fromUtf8(code) << QString::fromUtf8(label);
    }
}

void TestDictLabels::fixedMaps()
{
    QFETCH(QString, function);
    QFETCH(QString, code);
    const LabelFunction label = labelFunction(function);
    // A mistyped function name in a row stops here; calling an empty std::function would throw
    // instead.
    QVERIFY(label);
    QTEST(label(code), "label");
}

void TestDictLabels::approveStatusSpellings_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    // Several spellings share one label. Note that "pending" means 审批中 while "waiting" means 待审批,
    // so the two groups must not be merged. The last row shows that case matters: "Approved"
    // matches nothing and is returned as it came.
    const QList<std::pair<QStringList, const char *>> groups{
        {{"not_submitted"}, "未提交"},
        {{"pending", "approving", "approve_pending", "process", "processing"}, "审批中"},
        {{"waiting", "approve_wait"}, "待审批"},
        {{"approved", "pass", "agree", "agreed"}, "已通过"},
        {{"rejected", "reject", "refused", "refuse", "denied"}, "已驳回"},
        {{"back", "returned", "return"}, "已退回"},
        {{"withdrawn"}, "已撤回"},
        {{"canceled", "cancelled"}, "已取消"},
        {{"voided"}, "已作废"},
        {{"terminated"}, "已终止"},
        {{"completed", "finished"}, "已完成"},
        {{"copied"}, "已抄送"},
        {{"timeout"}, "超时待办"},
        {{"Approved"}, "Approved"},
    };
    for (const auto &[codes, label] : groups) {
        // One row for each spelling, so a failure names the exact code.
        for (const QString &code : codes) {
            QTest::addRow("%s", qPrintable(code)) << code << QString::fromUtf8(label);
        }
    }
}

void TestDictLabels::approveStatusSpellings()
{
    QFETCH(QString, code);
    QTEST(desktopApproveStatusLabel(code), "label");
}

void TestDictLabels::callerLabelsComeFirst()
{
    // The fixed label for "issued" would differ, so this result can only come from the caller's
    // map.
    const DesktopLabelMap dynamic{{QStringLiteral("issued"), QStringLiteral("已全部开票")}};
    QCOMPARE(desktopProjectInvoiceStatusLabel(QStringLiteral("issued"), dynamic),
             QStringLiteral("已全部开票"));
    // A code the caller's map lacks falls through to the fixed labels, so a partial map is enough.
    QCOMPARE(desktopProjectInvoiceStatusLabel(QStringLiteral("unissued"), dynamic), QStringLiteral("未开"));
    const DesktopLabelMap fees{{QStringLiteral("office"), QStringLiteral("办公费用")}};
    // The code is trimmed before the caller's map is searched, not just before the fixed one: "
    // office " finds "office".
    QCOMPARE(desktopAdminFeeTypeLabel(QStringLiteral(" office "), fees), QStringLiteral("办公费用"));
    QCOMPARE(desktopAdminFeeTypeLabel(QStringLiteral("rent"), fees), QStringLiteral("租赁"));
    QCOMPARE(desktopDictionaryLabel(QStringLiteral(" x "), {{QStringLiteral("x"), QStringLiteral("叉")}}),
             QStringLiteral("叉"));
}

void TestDictLabels::dictItems_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    QTest::newRow("texts") << R"({"dictLabel":"现金","dictValue":"cash"})"
                           << "现金"
                           << "cash";
    QTest::newRow("number value") << R"({"dictLabel":"是","dictValue":1})"
                                  << "是"
                                  << "1";
    // A missing key and an explicit null both give an empty text, and neither is an error.
    QTest::newRow("absent and null") << R"({"dictValue":null})"
                                     << ""
                                     << "";
    // Other simple kinds are turned into text as JSON would write them. DictItem is more lenient
    // here than SystemUserVo, which refuses a bool or a number as a name.
    QTest::newRow("bool label") << R"({"dictLabel":true,"dictValue":2.5})"
                                << "true"
                                << "2.5";
}

void TestDictLabels::dictItems()
{
    QFETCH(QString, json);
    const DictItem item = DictItem::fromJson(ordered::parse(json.toStdString()));
    QTEST(item.label, "label");
    QTEST(item.value, "value");
}

void TestDictLabels::systemUsers()
{
    // The userId lies far above 2^53, where a double no longer holds each integer. It must
    // therefore go from integer to text directly, or its last digits would change.
    const SystemUserVo full = SystemUserVo::fromJson(ordered::parse(
        R"({"userId":1790000000000000001,"userName":"zhang","nickName":"张三","deptId":103,"deptName":"财务部"})"));
    QCOMPARE(full.userId, QStringLiteral("1790000000000000001"));
    QCOMPARE(full.userName, QStringLiteral("zhang"));
    QCOMPARE(full.nickName, QStringLiteral("张三"));
    QCOMPARE(full.deptId, std::optional<QString>(QStringLiteral("103")));
    QCOMPARE(full.deptName, std::optional<QString>(QStringLiteral("财务部")));

    // Required fields fall back to an empty text whether they are missing or null. The optional
    // department fields become absent instead, and for deptId an empty text counts as absent too.
    const SystemUserVo bare = SystemUserVo::fromJson(ordered::parse(R"({"deptId":"","nickName":null})"));
    QCOMPARE(bare.userId, QString());
    QCOMPARE(bare.userName, QString());
    QCOMPARE(bare.nickName, QString());
    QVERIFY(!bare.deptId);
    QVERIFY(!bare.deptName);
}

// Ids may arrive as numbers, but names must be text. Each row breaks one name field and leaves
// userId valid, so the exception can only stem from that field.
void TestDictLabels::systemUserRefusesWrongKinds_data()
{
    QTest::addColumn<QString>("json");
    QTest::newRow("userName a number") << R"({"userId":1,"userName":7})";
    QTest::newRow("nickName a list") << R"({"userId":1,"nickName":[]})";
    QTest::newRow("deptName a bool") << R"({"userId":1,"deptName":false})";
}

void TestDictLabels::systemUserRefusesWrongKinds()
{
    QFETCH(QString, json);
    QVERIFY_THROWS_EXCEPTION(TypeError, SystemUserVo::fromJson(ordered::parse(json.toStdString())));
}

void TestDictLabels::statusLabelsKeepOrderAndReplaceInPlace()
{
    DesktopStatusLabels labels;
    putStatusLabel(labels, QStringLiteral("unissued"), QStringLiteral("未开"));
    putStatusLabel(labels, QStringLiteral("issued"), QStringLiteral("已开"));
    // Putting an existing code again changes its label but keeps its position, so "unissued" stays
    // first. An empty code with an empty label is kept as an entry like the others.
    putStatusLabel(labels, QStringLiteral("unissued"), QStringLiteral("未开票"));
    putStatusLabel(labels, QStringLiteral(""), QStringLiteral(""));
    // The extra parentheses are needed: the macro would otherwise split the braced list at its
    // commas.
    QCOMPARE(labels, (DesktopStatusLabels{{"unissued", "未开票"}, {"issued", "已开"}, {"", ""}}));
    const DesktopLabelMap map = desktopLabelMapOf(labels);
    QCOMPARE(map.size(), 3);
    QCOMPARE(map.value(QStringLiteral("unissued")), QStringLiteral("未开票"));
    // The map holds "issued" without spaces; desktopDictionaryLabel trims the code before the
    // lookup.
    QCOMPARE(desktopDictionaryLabel(QStringLiteral(" issued "), map), QStringLiteral("已开"));
}

APP_TEST_MAIN(TestDictLabels)
#include "test_dict_labels.moc"
