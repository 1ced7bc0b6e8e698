/*
 * Checks the small payment models behind forms and selectors: how a payment method code and label
 * select a form policy, how a department tree becomes a flat list of options, and how dictionary,
 * supplier and project rows are read from JSON. The tests call the parsers and lookups directly,
 * with no service or shared state between them. Most inputs are tables of JSON text, and option
 * lists are compared through describe, which turns each option into one line.
 */
#include "core/dict/dict_option_vo.h"
#include "core/dict/invoice_status_options.h"
#include "features/payments/payment_method_form_policy.h"
#include "features/payments/supplier_vo.h"
#include "features/projects/project_vo.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"

#include <QtTest/QtTest>

#include <optional>

// Needed for the kind to be a column type in the data tables.
Q_DECLARE_METATYPE(PaymentMethodKind)

namespace {

Json parsed(const char *text)
{
    return JsonText::parse(QByteArray(text));
}

// "value=label@path" per option, path "-" when absent; the root label is checked apart.
QStringList describe(const QList<DictOptionVo> &options)
{
    QStringList lines;
    for (const DictOptionVo &option : options) {
        // A missing path is written as "-", so it stays distinct from an empty one, which would
        // end the line at the "@".
        lines.append(option.value + QLatin1Char('=') + option.label + QLatin1Char('@') +
                     option.pathLabel.value_or(QStringLiteral("-")));
    }
    return lines;
}

} // namespace

class TestPaymentModels final : public QObject
{
    Q_OBJECT

private slots:
    void methodKind_data();
    void methodKind();
    void derivedFullPayment_data();
    void derivedFullPayment();
    void departments_data();
    void departments();
    void departmentRootLabels();
    void dictionaryRows_data();
    void dictionaryRows();
    void findByValue();
    void invoiceStatus_data();
    void invoiceStatus();
    void selectorRows();
};

void TestPaymentModels::methodKind_data()
{
    QTest::addColumn<std::optional<QString>>("value");
    QTest::addColumn<std::optional<QString>>("label");
    QTest::addColumn<PaymentMethodKind>("kind");
    // The columns hold optionals, and a streamed value must have exactly the column's type. Hence
    // the typed empty value here and the helper below that wraps plain texts.
    const std::optional<QString> none;
    const auto text = [](const char *value) { return std::optional<QString>(QString::fromUtf8(value)); };
    QTest::newRow("cash in capitals between blanks") << text("  CASH ") << none << PaymentMethodKind::cash;
    QTest::newRow("reserve_fund mixed case") << text("Reserve_Fund") << none << PaymentMethodKind::reserve;
    QTest::newRow("reserve") << text("reserve") << none << PaymentMethodKind::reserve;
    QTest::newRow("reserve_cash") << text("reserve_cash") << none << PaymentMethodKind::reserve;
    QTest::newRow("petty_cash") << text("petty_cash") << none << PaymentMethodKind::reserve;
    QTest::newRow("credit") << text("credit") << none << PaymentMethodKind::supplierCredit;
    QTest::newRow("bank transfer") << text("bank_transfer") << none << PaymentMethodKind::bankTransfer;
    // A code that is filled but unknown gives other, while an empty, blank or absent one gives
    // unset.
    QTest::newRow("peer company is other") << text("peer_company") << none << PaymentMethodKind::other;
    QTest::newRow("empty") << text("") << none << PaymentMethodKind::unset;
    QTest::newRow("blank") << text("   ") << none << PaymentMethodKind::unset;
    QTest::newRow("absent") << none << none << PaymentMethodKind::unset;
    // A label containing 备用金 decides before the code is looked at, even against a known code or
    // with no code at all. Any other label, as the next rows show, leaves the decision to the
    // code.
    QTest::newRow("reserve label beats bank transfer")
        << text("bank_transfer") << text(" 公司备用金支付 ") << PaymentMethodKind::reserve;
    QTest::newRow("reserve label without a value") << none << text("备用金") << PaymentMethodKind::reserve;
    QTest::newRow("other label leaves the code")
        << text("credit") << text("供应商挂账") << PaymentMethodKind::supplierCredit;
    QTest::newRow("blank label leaves absent unset") << none << text("  ") << PaymentMethodKind::unset;
}

void TestPaymentModels::methodKind()
{
    QFETCH(std::optional<QString>, value);
    QFETCH(std::optional<QString>, label);
    QFETCH(PaymentMethodKind, kind);
    // Bound as a reference because the address is compared below; a copy would have an address of
    // its own.
    const PaymentMethodFormPolicy &policy = PaymentMethodFormPolicy::fromValue(value, label);
    QCOMPARE(policy.kind(), kind);
    // One shared instance per kind.
    QCOMPARE(&policy, &PaymentMethodFormPolicy::of(kind));
}

// Cash and reserve show the derived full payment; the rest of the kinds listed here do not.
void TestPaymentModels::derivedFullPayment_data()
{
    QTest::addColumn<PaymentMethodKind>("kind");
    QTest::addColumn<bool>("derived");
    QTest::newRow("unset") << PaymentMethodKind::unset << false;
    QTest::newRow("bank transfer") << PaymentMethodKind::bankTransfer << false;
    QTest::newRow("cash") << PaymentMethodKind::cash << true;
    QTest::newRow("reserve") << PaymentMethodKind::reserve << true;
    QTest::newRow("supplier credit") << PaymentMethodKind::supplierCredit << false;
    QTest::newRow("other") << PaymentMethodKind::other << false;
}

void TestPaymentModels::derivedFullPayment()
{
    QFETCH(PaymentMethodKind, kind);
    // QTEST compares with the column named in its second argument, so the expected value needs no
    // QFETCH.
    QTEST(PaymentMethodFormPolicy::of(kind).showsDerivedFullPayment(), "derived");
}

// Expected lines read value=label@path. The path starts with the root's label, although the root
// itself gives no option: id 1 below is missing from the result, while 12 appears as "A / B".
void TestPaymentModels::departments_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("root gives no option, nested paths")
        << R"([{"id":1,"label":"A","children":[{"id":12,"label":"B","children":[{"id":15,"label":"C"}]}]}])"
        << QStringList{"12=B@A / B", "15=C@A / B / C"};
    // A node comes before its children and the children before the next sibling, so the order is
    // 2, 3, 4 and then 10 from the second root.
    QTest::newRow("pre-order over siblings")
        << R"([{"id":1,"label":"总部","children":[{"id":"2","label":"财务部","children":[{"id":"3","label":"出纳组"}]},{"id":"4","label":"工程部"}]},)"
           R"({"id":9,"label":"分公司","children":[{"id":"10","label":"销售部"}]}])"
        << QStringList{"2=财务部@总部 / 财务部", "3=出纳组@总部 / 财务部 / 出纳组", "4=工程部@总部 / 工程部",
                       "10=销售部@分公司 / 销售部"};
    // Disabling removes the node's own option but not its subtree, and its label stays in the
    // paths below it.
    QTest::newRow("disabled node keeps its children under its label")
        << R"([{"label":"A","children":[{"id":5,"label":"停用","disabled":true,"children":[{"id":6,"label":"D"}]}]}])"
        << QStringList{"6=D@A / 停用 / D"};
    // The text "true" and the number 1 do not disable a node; just the JSON boolean does.
    QTest::newRow("disabled only when exactly true")
        << R"([{"label":"A","children":[{"id":5,"label":"E","disabled":"true"},{"id":7,"label":"F","disabled":1}]}])"
        << QStringList{"5=E@A / E", "7=F@A / F"};
    // The blank node gives no option and no empty step in the path, so its child is "A / D" and
    // not "A /  / D". Labels are trimmed, as " D " shows.
    QTest::newRow("blank label adds nothing to the path")
        << R"([{"label":"A","children":[{"id":5,"label":"  ","children":[{"id":6,"label":" D "}]}]}])"
        << QStringList{"6=D@A / D"};
    // A missing id and an empty id both prevent an option. The label of such a node still counts
    // in its children's paths.
    QTest::newRow("node without id visits its children")
        << R"([{"label":"A","children":[{"label":"B","children":[{"id":"8","label":"C"}]},{"id":"","label":"X"}]}])"
        << QStringList{"8=C@A / B / C"};
    // Labels are trimmed but ids are not, and 12.0 keeps its decimal as "12.0". The number and the
    // text among the children are passed over without stopping the parse.
    QTest::newRow("ids kept untrimmed, non-maps skipped")
        << R"([{"label":" A ","children":[3,"x",{"id":" 12 ","label":"B"},{"id":12.0,"label":"C"}]}])"
        << QStringList{" 12 =B@A / B", "12.0=C@A / C"};
    // A blank root drops its whole tree, unlike a blank inner node, whose children are kept.
    QTest::newRow("blank root hides its tree")
        << R"([{"id":1,"label":" ","children":[{"id":2,"label":"B"}]},{"label":"R","children":[{"id":3,"label":"C"}]}])"
        << QStringList{"3=C@R / C"};
    QTest::newRow("children that are no list")
        << R"([{"label":"A","children":{"id":2,"label":"B"}}])" << QStringList{};
    // A list may also come wrapped in a map under data. A map under that key, or a list under
    // rows, gives no options.
    QTest::newRow("roots under data")
        << R"({"data":[{"label":"A","children":[{"id":2,"label":"B"}]}]})" << QStringList{"2=B@A / B"};
    QTest::newRow("map without a list under data") << R"({"data":{"label":"A"}})" << QStringList{};
    QTest::newRow("map with rows only")
        << R"({"rows":[{"label":"A","children":[{"id":2,"label":"B"}]}]})" << QStringList{};
    QTest::newRow("a number") << "42" << QStringList{};
    QTest::newRow("null") << "null" << QStringList{};
}

void TestPaymentModels::departments()
{
    QFETCH(QString, data);
    QTEST(describe(parseDepartmentOptions(JsonText::parse(data.toUtf8()))), "options");
}

void TestPaymentModels::departmentRootLabels()
{
    const QList<DictOptionVo> options = parseDepartmentOptions(
        parsed(R"([{"label":" A ","children":[{"id":12,"label":"B","children":[{"id":15,"label":"C"}]}]},)"
               R"({"label":"Z","children":[{"id":20,"label":"Y"}]}])"));
    // The size is checked before the list is indexed.
    QCOMPARE(options.size(), 3);
    QCOMPARE(options[0].rootLabel, std::optional<QString>(QStringLiteral("A")));
    // This is C, two levels down. Its root label is that of the top node, trimmed, and not that of
    // its parent B.
    QCOMPARE(options[1].rootLabel, std::optional<QString>(QStringLiteral("A")));
    QCOMPARE(options[2].rootLabel, std::optional<QString>(QStringLiteral("Z")));
}

void TestPaymentModels::dictionaryRows_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("label");
    // When both key pairs are present, dictValue and dictLabel win over value and label.
    QTest::newRow("dictionary keys") << R"({"dictValue":"cash","dictLabel":"现金","value":"x","label":"y"})"
                                     << "cash"
                                     << "现金";
    QTest::newRow("plain keys") << R"({"value":"bank_transfer","label":"银行转账"})"
                                << "bank_transfer"
                                << "银行转账";
    QTest::newRow("numbers in text form") << R"({"dictValue":13,"dictLabel":0.5})"
                                          << "13"
                                          << "0.5";
    QTest::newRow("nothing") << "{}"
                             << ""
                             << "";
}

void TestPaymentModels::dictionaryRows()
{
    QFETCH(QString, row);
    const DictOptionVo option = DictOptionVo::fromJson(JsonText::parse(row.toUtf8()));
    QTEST(option.value, "value");
    QTEST(option.label, "label");
    // Rows of a plain dictionary belong to no tree, so both tree labels stay unset.
    QVERIFY(!option.rootLabel);
    QVERIFY(!option.pathLabel);
}

void TestPaymentModels::findByValue()
{
    // The first two values are equal once trimmed, and the third option has an empty value.
    const QList<DictOptionVo> options = {{QStringLiteral(" 12 "), QStringLiteral("财务部"), {}, {}},
                                         {QStringLiteral("12"), QStringLiteral("重复"), {}, {}},
                                         {QString(), QStringLiteral("空值"), {}, {}}};
    // Both sides are trimmed, so "12 " matches " 12 ", and the first match wins over the duplicate
    // behind it.
    QCOMPARE(findDictOptionByValue(options, QStringLiteral("12 "))->label, QStringLiteral("财务部"));
    // A blank search finds nothing, although trimming would make it equal to the option with the
    // empty value.
    QVERIFY(!findDictOptionByValue(options, QStringLiteral("  ")));
    QVERIFY(!findDictOptionByValue(options, QStringLiteral("13")));
}

void TestPaymentModels::invoiceStatus_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::newRow("issued between blanks") << " issued "
                                           << "已开";
    QTest::newRow("unissued") << "unissued"
                              << "未开";
    QTest::newRow("not required") << "not_required"
                                  << "无需";
    // Trimming touches just the ends: the inner blank and the capital letter of an unknown code
    // are kept.
    QTest::newRow("unknown returned trimmed") << "  partly Issued "
                                              << "partly Issued";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPaymentModels::invoiceStatus()
{
    QFETCH(QString, code);
    QTEST(invoiceStatusOptionLabel(code), "label");
    // The order of the options is part of the check, and none of them has a path.
    QCOMPARE(describe(invoiceStatusOptions()),
             (QStringList{"unissued=未开@-", "issued=已开@-", "not_required=无需@-"}));
}

void TestPaymentModels::selectorRows()
{
    // The supplier's id and name are read from partnerId and partnerName. Without bank keys the
    // optionals stay unset, while a bank name given as "" is kept as a set but empty value.
    const SupplierVo bare = SupplierVo::fromJson(parsed(R"({"partnerId":301,"principalName":"王"})"));
    QCOMPARE(bare.supplierId, QStringLiteral("301"));
    QCOMPARE(bare.supplierName, QString());
    QVERIFY(!bare.bankName);
    QVERIFY(!bare.bankAccount);
    const SupplierVo banked = SupplierVo::fromJson(
        parsed(R"({"partnerId":"s1","partnerName":"宏建","bankName":"","bankAccount":"6222"})"));
    QCOMPARE(banked.bankName, std::optional<QString>(QString()));
    QCOMPARE(banked.bankAccount, std::optional<QString>(QStringLiteral("6222")));

    // The id is larger than a double can hold exactly; read as one it would end in 000 instead of
    // 001. It therefore has to pass from integer to text without a floating-point step.
    const ProjectVo project = ProjectVo::fromJson(
        parsed(R"({"projectId":1790000000000000001,"projectName":"滨江改造","projectManagerId":77})"));
    QCOMPARE(project.projectId, QStringLiteral("1790000000000000001"));
    QCOMPARE(project.projectName, QStringLiteral("滨江改造"));
    QCOMPARE(project.projectNo, QString());
    QCOMPARE(project.projectManagerId, QStringLiteral("77"));
    QCOMPARE(ProjectVo::fromJson(parsed("{}")), ProjectVo{});
}

// As the class with Q_OBJECT is defined in this source file, its moc output is included below it.
APP_TEST_GUILESS_MAIN(TestPaymentModels)
#include "test_payment_models.moc"
