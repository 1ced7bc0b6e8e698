// Every money and quantity field of every form answers the same hard texts by the one number rule:
// a positive amount that breaks a rule is told which, never that it must be above zero; a form's own
// text stands where the form gives one. Digits past the cents follow the field's form: rounded where
// it counts in cents whatever is typed, else refused with its own text or the rule's.

#include "features/cost_entries/project_cost_entry_controller.h"
#include "features/expenses/desktop_expense_apply_controller.h"
#include "features/inventory/desktop_inventory_operation_draft.h"
#include "features/invoices/desktop_invoice_apply_controller.h"
#include "features/labor/desktop_labor_accounting_validator.h"
#include "features/material_issues/desktop_warehouse_form_rows.h"
#include "features/materials/desktop_material_standard_controller.h"
#include "features/payables_receivables/desktop_payable_payment.h"
#include "features/payables_receivables/desktop_receivable_receipt_request.h"
#include "features/payments/desktop_payment_form.h"
#include "features/projects/establish/project_establish_draft_validator.h"
#include "features/settlements/desktop_project_settlement_controller.h"
#include "features/settlements/settlement_figures.h"
#include "features/workers/av_worker_roster.h"
#include "features/workers/worker_management_requests.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

#include <functional>

namespace {

using Check = std::function<QString(const QString &)>;

// Twice the 15 significant digits that the fields accept, while being a plain positive whole
// number, so only its length can be at fault.
const QString thirtyDigits = QStringLiteral("123456789012345678901234567890");
// Looks like 12 but is made of the full-width forms of the digits, which the fields must not read
// as the half-width " 12 " they accept.
const QString fullWidth = QStringLiteral("１２");

// Checks one quantity through a draft whose material is complete, at a price of 2.50 (250
// unscaled, two decimals), so the first message can only concern the quantity. An empty result
// means it was accepted, as in the helpers below.
QString inventoryQuantity(const QString &text, DesktopInventoryOperationKind kind)
{
    DesktopInventoryMaterial material;
    material.materialId = QStringLiteral("m1");
    material.materialName = QStringLiteral("钢筋");
    material.unitName = QStringLiteral("t");
    material.standardPrice = Decimal::fromUnscaled(250, 2);
    DesktopInventoryOperationDraft draft(kind, material);
    draft.setQuantityText(text);
    return draft.check().firstMessage().value_or(QString());
}

// Puts the text in the price place of an otherwise filled request; whatever validate() reports is
// then about the price.
QString profilePrice(const QString &text)
{
    return WorkerManagementMemberProfileRequest(QStringLiteral("8001"), QStringLiteral("rebar"),
                                                QStringLiteral("daily"), QStringLiteral("junior"), text,
                                                QStringLiteral("all"), {})
        .validate()
        .value_or(QString());
}

// Leaving out the overtime passes an empty text, which is accepted. When overtime is the figure
// under test the normal hours are "8", so the accepted " 12 " makes a day of 20 hours and stays
// under the limit of 24.
QString attendanceHours(const QString &normal, const QString &overtime = QString())
{
    return WorkerManagementAttendanceAuditRequest(QStringLiteral("9001"), QStringLiteral("approved"), normal,
                                                  overtime, QString())
        .validate()
        .value_or(QString());
}

// The same price question as profilePrice, asked of the audit request. Its status is "approved",
// and the remaining fields are filled so that none of them answers first.
QString auditPrice(const QString &text)
{
    return WorkerManagementMemberAuditRequest(
               QStringLiteral("8001"), QStringLiteral("approved"), QStringLiteral("rebar"),
               QStringLiteral("daily"), QStringLiteral("junior"), text, QStringLiteral("all"), {}, QString())
        .validate()
        .value_or(QString());
}

// Fills every other choice of the form, since firstMessage() would otherwise report a missing
// profile, issuer or item before it came to the amount. The controller gets a null argument
// because only its validation of the given state is used.
QString invoiceAmount(const QString &text)
{
    using namespace invoiceform;
    DesktopInvoiceApplyController form(nullptr);
    DesktopInvoiceApplyFormState state;
    state.applyType = DesktopInvoiceOption{QStringLiteral("no_project"), QStringLiteral("无项目开票")};
    DesktopInvoiceProfile profile;
    profile.profileId = QStringLiteral("5000");
    profile.invoiceTitle = QStringLiteral("客户公司");
    state.profile = profile;
    state.issuer = DesktopInvoiceIssuerOption{QStringLiteral("3101"), QStringLiteral("开票主体")};
    state.item = DesktopInvoiceItem{QStringLiteral("3201"), QStringLiteral("安装服务")};
    state.stage = DesktopInvoiceOption{QStringLiteral("unissued"), QStringLiteral("未开票")};
    state.invoiceType = DesktopInvoiceOption{QStringLiteral("special"), QStringLiteral("专票")};
    state.amount = text;
    return form.validation(state).firstMessage().value_or(QString());
}

// Asks for the message of the price field by its key, so a complaint about another field of the
// command could not be mistaken for one about the price.
QString rosterPrice(const QString &text)
{
    AvWorkerRosterCommand command;
    command.name = QStringLiteral("赵六");
    command.phone = QStringLiteral("13900000009");
    command.password = QStringLiteral("secret1");
    command.confirmPassword = QStringLiteral("secret1");
    command.employmentType = QStringLiteral("daily");
    command.price = text;
    return command.validate().messageOf(QStringLiteral("price")).value_or(QString());
}

// Validates a single labour line, which is why the expected texts carry the prefix of the first
// row. Callers vary one of the three figures and keep the others valid, with one shift, a price of
// 100 and overtime of 0 as the plain values.
QString laborLine(const QString &shifts, const QString &price, const QString &overtime = QStringLiteral("0"))
{
    DesktopLaborLine line;
    line.userName = QStringLiteral("张三");
    line.workType = QStringLiteral("rebar");
    line.employmentType = QStringLiteral("daily");
    line.skillLevel = QStringLiteral("junior");
    line.normalShiftCount = shifts;
    line.overtimeHours = overtime;
    line.unitPrice = price;
    DesktopLaborProject project;
    project.projectId = QStringLiteral("11");
    return validateDesktopLaborAccounting(project, QDate(2026, 12, 1),
                                          DesktopLaborOption{QStringLiteral("site"), QStringLiteral("现场")},
                                          {line}, true)
        .firstMessage()
        .value_or(QString());
}

// Runs one row through the inbound or the outbound checks. The returnable quantity of 100 is well
// above the 12 that has to pass, so the row has no reason of its own to be refused.
QString warehouseQuantity(const QString &text, bool inbound)
{
    DesktopWarehouseFormRow row;
    row.materialId = QStringLiteral("m1");
    row.unitPrice = Decimal(12);
    row.availableReturnQuantity = Decimal(100);
    row.quantity = text;
    const DesktopWarehouseFormChecks checks =
        inbound ? DesktopWarehouseFormRules::inboundChecks(false, false, true, {row})
                : DesktopWarehouseFormRules::outboundChecks(true, {row});
    return checks.firstMessage().value_or(QString());
}

// Price and stock go through the same check, so a caller testing one passes a valid value for the
// other: stock "0" beside a tested price, price "1" beside a tested stock. A refusal arrives as a
// CoreError, whose message becomes the result.
QString materialFigure(const QString &price, const QString &stock)
{
    DesktopMaterialStandard material;
    material.materialName = QStringLiteral("钢丝绳");
    material.unitName = QStringLiteral("米");
    material.materialType = QStringLiteral("consumable");
    material.status = QStringLiteral("enabled");
    material.standardPrice = price;
    material.safeStock = stock;
    try {
        DesktopMaterialStandardController::checkMaterial(material);
    } catch (const CoreError &error) {
        return error.message();
    }
    return {};
}

// For fields whose form offers its number rule: the text is read by that rule directly and the
// message is empty when the reading succeeds.
QString ruleMessage(const QString &text, const NumberRule::Rule &rule)
{
    return NumberRule::read(text, rule).message;
}

// The item has 100000 cents, or 1000.00, unpaid and proposed, so the accepted figures 12, 0.5 and
// 5 stay below what is owed and only the form of the text can be refused.
QString payableAmount(const QString &text)
{
    DesktopPayablePaymentItem item;
    item.sourceKey = QStringLiteral("a1");
    item.unpaidCents = 100000;
    item.proposedCents = item.unpaidCents;
    return DesktopPayablePaymentController::amountRefusal(item, text).value_or(QString());
}

// Building the partial receipt is the check: a refused text throws and its message is returned,
// while the finished request is dropped. With 1000.00 still to be received, 12 is a true part of
// the sum.
QString receiptAmount(const QString &text)
{
    DesktopReceivableDetail detail;
    detail.invoiceApplyId = QStringLiteral("9001");
    detail.invoiceAmount = QStringLiteral("1000.00");
    detail.unreceivedAmount = QStringLiteral("1000.00");
    try {
        DesktopReceivableReceiptRequest::partial(text, detail, QStringLiteral("k-1"));
    } catch (const CoreError &error) {
        return error.message();
    }
    return {};
}

// The message of each hard text, in the order "1.005", "-1", thirty digits, "1e3", full-width digits
// and " 12 " (accepted: no message); what the field does past its cents, as its form has it.
struct Field
{
    // Also the key by which the tests find the field again, so it must be unique: the first match
    // is taken. Renaming a field here means renaming it in pastTheCentsAsTheFormHasIt_data too, or
    // its row ends in "unknown field".
    const char *name;
    Check check;
    // Needs exactly one entry for each text in hardTexts_data, in the same order, because the two
    // lists are joined by index alone.
    QStringList messages;
    // Has to be Round where the first message is empty for a money field;
    // pastTheCentsAsTheFormHasIt compares this mark with the message it expects.
    NumberRule::PastScale pastScale = NumberRule::PastScale::Refuse;
};

// The one table behind most of the tests. A field added here is at once run through the hard texts
// and the leading and trailing point; its row for cents has to be added by hand.
QList<Field> fields()
{
    // The five refusals of the common rule with the field's subject in front, then the empty text
    // for " 12 ". The sign message is passed whole because it varies by field: some must be above
    // zero, some may be zero, and the stock forms use a text without a limit.
    const auto shared = [](const QString &subject, const QString &negative) {
        return QStringList{subject + QStringLiteral("最多保留 2 位小数"),
                           negative,
                           subject + QStringLiteral("最多 15 位有效数字"),
                           subject + QStringLiteral("请直接写出数字，不用科学计数法"),
                           subject + QStringLiteral("请用半角数字输入"),
                           QString()};
    };
    // This and the texts below are the forms' own. Where a form has one it replaces some or all of
    // the rule's messages, and the table spells out which; the 15-digit message mostly remains the
    // rule's.
    const QString avProject = QStringLiteral("初始立项金额须为有效正数，保留两位小数");
    const QString cost = QStringLiteral("请输入正确的成本金额");
    const QString roster = QStringLiteral("班单价须大于0，最多两位小数");
    const QString laborInvalid = QStringLiteral("请填写有效的非负班数、工时及单价");
    // Put before the subject for warehouse and labour rows, giving for instance "第 1 条明细：班数最多保留 2
    // 位小数".
    const QString row = QStringLiteral("第 1 条明细：");
    const QString materialUnread = QStringLiteral("请输入有效数值");
    const QString invoiceFill = QStringLiteral("请填写开票金额");
    const QString payableMalformed = QStringLiteral("金额必须为非负数且最多两位小数");
    const QString receiptMalformed = QStringLiteral("请输入最多两位小数的回款金额");
    const QString expenseMalformed = QStringLiteral("实际支出格式不正确");
    // A field that rounds takes "1.005" as 1.01.
    const auto rounded = [&shared](const QString &subject, const QString &negative) {
        QStringList messages = shared(subject, negative);
        // Only the answer to "1.005" changes. A field that rounds still refuses the minus sign,
        // thirty digits, the exponent and full-width digits.
        messages[0] = QString();
        return messages;
    };
    constexpr NumberRule::PastScale Round = NumberRule::PastScale::Round;
    return {
        {"payment amount", &desktopPaymentAmountRefusal,
         shared(QStringLiteral("付款金额"), QStringLiteral("付款金额必须大于 0"))},
        {"project amount", &ProjectEstablishDraftValidator::amountRefusal,
         shared(QStringLiteral("初始立项金额"), QStringLiteral("初始立项金额必须大于 0"))},
        {"av project amount",
         &ProjectEstablishDraftValidator::avAmountRefusal,
         {avProject, avProject, QStringLiteral("初始立项金额最多 15 位有效数字"), avProject,
          QStringLiteral("初始立项金额请用半角数字输入"), QString()}},
        {"cost amount",
         &ProjectCostEntryController::amountRefusal,
         {cost, cost, QStringLiteral("成本金额最多 15 位有效数字"), cost, cost, QString()}},
        {"stock quantity",
         [](const QString &text) { return inventoryQuantity(text, DesktopInventoryOperationKind::entry); },
         shared(QStringLiteral("数量"), QStringLiteral("请输入有效数量"))},
        {"consumed quantity",
         [](const QString &text) { return inventoryQuantity(text, DesktopInventoryOperationKind::consume); },
         shared(QStringLiteral("数量"), QStringLiteral("请输入有效数量"))},
        // The invoice form's own text stands for every fault of form and sign.
        {"invoice amount",
         &invoiceAmount,
         {invoiceFill, invoiceFill, QStringLiteral("开票金额最多 15 位有效数字"), invoiceFill, invoiceFill,
          QString()}},
        // The settlement form counts every amount in cents, rounded.
        {"settlement receivable",
         [](const QString &text) {
             // The refusal comes as an optional, while Check returns a plain string, so the
             // absence of a refusal is turned into an empty text.
             return DesktopProjectSettlementController::receivableRefusal(text).value_or(QString());
         },
         rounded(QStringLiteral("最终应收金额"), QStringLiteral("最终应收金额必须大于 0")), Round},
        {"settlement cost",
         [](const QString &text) {
             return DesktopProjectSettlementController::costRefusal(text).value_or(QString());
         },
         rounded(QStringLiteral("成本金额"), QStringLiteral("成本金额不能小于 0")), Round},
        {"settlement bonus line",
         [](const QString &text) {
             // Goes through the rule itself, the same one that roundedAmountsCountTheirCents reads
             // its bonus rows with.
             return ruleMessage(text, DesktopProjectSettlementController::bonusAmountRule());
         },
         rounded(QStringLiteral("奖金分配金额"), QStringLiteral("奖金分配金额必须大于 0")), Round},
        // The payable payment dialog's total line then reads
        // "请输入大于零、不超过未付金额且最多两位小数的金额".
        {"payable payment",
         &payableAmount,
         {payableMalformed, payableMalformed, payableMalformed, payableMalformed, payableMalformed,
          QString()}},
        {"receipt",
         &receiptAmount,
         {receiptMalformed, receiptMalformed, QStringLiteral("回款金额最多 15 位有效数字"), receiptMalformed,
          receiptMalformed, QString()}},
        {"actual expense",
         [](const QString &text) {
             // Here the sign and the form have different texts: "-1" is told that it may not be
             // below 0, while "1.005", "1e3" and full-width digits get the form's own message.
             return ruleMessage(text, DesktopExpenseApplyController::actualExpenseRule());
         },
         {expenseMalformed, QStringLiteral("实际支出不能小于0"), QStringLiteral("实际支出最多 15 位有效数字"),
          expenseMalformed, expenseMalformed, QString()}},
        // A material's figures are rounded to cents and read as any decimal, as the material form has
        // it; only their sign and their 15 digits are refused.
        {"material price",
         [](const QString &text) { return materialFigure(text, QStringLiteral("0")); },
         {QString(), QStringLiteral("标准单价必须大于0"), QStringLiteral("标准单价最多 15 位有效数字"),
          QString(), materialUnread, QString()},
         Round},
        {"material safe stock",
         [](const QString &text) { return materialFigure(QStringLiteral("1"), text); },
         {QString(), QStringLiteral("安全库存不能小于0"), QStringLiteral("安全库存最多 15 位有效数字"),
          QString(), materialUnread, QString()},
         Round},
        {"worker price", &profilePrice, shared(QStringLiteral("班单价"), QStringLiteral("班单价必须大于0"))},
        {"audit price", &auditPrice, shared(QStringLiteral("班单价"), QStringLiteral("班单价必须大于0"))},
        {"attendance hours", [](const QString &text) { return attendanceHours(text); },
         shared(QStringLiteral("正常工时"), QStringLiteral("正常工时不能小于0"))},
        {"attendance overtime",
         [](const QString &text) { return attendanceHours(QStringLiteral("8"), text); },
         shared(QStringLiteral("加班工时"), QStringLiteral("加班工时不能小于0"))},
        {"roster price",
         &rosterPrice,
         {roster, roster, QStringLiteral("班单价最多 15 位有效数字"), roster, roster, QString()}},
        {"outbound quantity", [](const QString &text) { return warehouseQuantity(text, false); },
         shared(row + QStringLiteral("出库数量"), row + QStringLiteral("出库数量必须大于 0"))},
        {"inbound quantity", [](const QString &text) { return warehouseQuantity(text, true); },
         shared(row + QStringLiteral("入库数量"), row + QStringLiteral("入库数量必须大于 0"))},
        {"labour shifts",
         [](const QString &text) { return laborLine(text, QStringLiteral("100")); },
         {row + QStringLiteral("班数最多保留 2 位小数"), laborInvalid,
          row + QStringLiteral("班数最多 15 位有效数字"),
          row + QStringLiteral("班数请直接写出数字，不用科学计数法"), laborInvalid, QString()}},
        {"labour price",
         [](const QString &text) { return laborLine(QStringLiteral("1"), text); },
         {row + QStringLiteral("单价最多保留 2 位小数"), laborInvalid,
          row + QStringLiteral("单价最多 15 位有效数字"),
          row + QStringLiteral("单价请直接写出数字，不用科学计数法"), laborInvalid, QString()}},
        {"labour overtime",
         [](const QString &text) { return laborLine(QStringLiteral("1"), QStringLiteral("100"), text); },
         {row + QStringLiteral("加班时长最多保留 2 位小数"), laborInvalid,
          row + QStringLiteral("加班时长最多 15 位有效数字"),
          row + QStringLiteral("加班时长请直接写出数字，不用科学计数法"), laborInvalid, QString()}},
    };
}

} // namespace

// Each test slot runs once per row of the _data slot with the same name. Most rows carry a field's
// name and a text, and the slot looks the check up in fields(); the day figures arrive as finished
// messages, and the rounded amounts choose a rule directly.
class TestNumberFields final : public QObject
{
    Q_OBJECT

private slots:
    void hardTexts_data();
    void hardTexts();
    void dayFiguresStopAtTheDay_data();
    void dayFiguresStopAtTheDay();
    void pastTheCentsAsTheFormHasIt_data();
    void pastTheCentsAsTheFormHasIt();
    void roundedAmountsCountTheirCents_data();
    void roundedAmountsCountTheirCents();
    void aPointAtEitherEndReads_data();
    void aPointAtEitherEndReads();
};

// Crosses every field with all six texts, so a failure names both, as in "receipt 1e3".
void TestNumberFields::hardTexts_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The order is fixed by Field::messages: moving or adding a text here means doing the same in
    // every entry of fields().
    const QStringList texts{
        QStringLiteral("1.005"), QStringLiteral("-1"), thirtyDigits, QStringLiteral("1e3"), fullWidth,
        QStringLiteral(" 12 ")};
    for (const Field &field : fields()) {
        for (int at = 0; at < texts.size(); ++at) {
            QTest::addRow("%s %s", field.name, qPrintable(texts.at(at)))
                << QString::fromLatin1(field.name) << texts.at(at) << field.messages.at(at);
        }
    }
}

// Finds the field by the name in the row, runs its check on the text and compares the whole
// message, not just whether there is one.
void TestNumberFields::hardTexts()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, expected);

    for (const Field &each : fields()) {
        if (QString::fromLatin1(each.name) == field) {
            const QString message = each.check(text);
            QCOMPARE(message, expected);
            // These three texts are positive numbers, so no field may answer that they must be
            // above zero. The roster text "班单价须大于0，最多两位小数" passes, as it says "须大于" and not
            // "必须大于".
            if (QStringList{QStringLiteral("1.005"), thirtyDigits, QStringLiteral("1e3")}.contains(text)) {
                QVERIFY2(!message.contains(QStringLiteral("必须大于")), qPrintable(message));
            }
            return;
        }
    }
    // Reached only when no field has the row's name, so a misspelt name fails instead of passing
    // without a check.
    QFAIL("unknown field");
}

// Runs the checks while the table is built, so the slot itself only compares texts. The rows cover
// the limit of 24 for a single figure and for normal hours and overtime together.
void TestNumberFields::dayFiguresStopAtTheDay_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");

    // 99999 is a well-formed number of five digits, so the daily limit alone can refuse it.
    QTest::newRow("attendance hours") << attendanceHours(QStringLiteral("99999")) << "正常工时不能大于 24";
    QTest::newRow("attendance overtime")
        << attendanceHours(QStringLiteral("8"), QStringLiteral("99999")) << "加班工时不能大于 24";
    // The limit itself is allowed: exactly 24 hours give no message.
    QTest::newRow("attendance day") << attendanceHours(QStringLiteral("24")) << "";
    // Each figure is under 24, but 8 + 20 = 28 is not, so the refusal must come from the sum and
    // name both.
    QTest::newRow("attendance day and overtime")
        << attendanceHours(QStringLiteral("8"), QStringLiteral("20")) << "正常工时与加班工时合计不能大于 24";
    // 16 + 8 = 24 just fits, and the blanks around the 8 must not keep it from being read and
    // added.
    QTest::newRow("attendance full day")
        << attendanceHours(QStringLiteral("16"), QStringLiteral(" 8 ")) << "";
    QTest::newRow("labour shifts") << laborLine(QStringLiteral("99999"), QStringLiteral("100"))
                                   << "第 1 条明细：班数不能大于 24";
}

void TestNumberFields::dayFiguresStopAtTheDay()
{
    QFETCH(QString, message);
    QFETCH(QString, expected);

    QCOMPARE(message, expected);
}

// States the answer to "1.005" a second time, apart from fields(), so a change in how a form
// treats its cents has to be made in both places. Hours, shifts and moved quantities are not
// listed; hardTexts covers them.
void TestNumberFields::pastTheCentsAsTheFormHasIt_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    // Each money field, what it does with "1.005": rounded (accepted) or refused with its text.
    const QList<std::pair<const char *, QString>> forms{
        {"settlement receivable", QString()},
        {"settlement cost", QString()},
        {"settlement bonus line", QString()},
        {"material price", QString()},
        {"material safe stock", QString()},
        {"payable payment", QStringLiteral("金额必须为非负数且最多两位小数")},
        {"receipt", QStringLiteral("请输入最多两位小数的回款金额")},
        {"actual expense", QStringLiteral("实际支出格式不正确")},
        {"invoice amount", QStringLiteral("请填写开票金额")},
        {"cost amount", QStringLiteral("请输入正确的成本金额")},
        {"av project amount", QStringLiteral("初始立项金额须为有效正数，保留两位小数")},
        {"roster price", QStringLiteral("班单价须大于0，最多两位小数")},
        {"payment amount", QStringLiteral("付款金额最多保留 2 位小数")},
        {"project amount", QStringLiteral("初始立项金额最多保留 2 位小数")},
        {"worker price", QStringLiteral("班单价最多保留 2 位小数")},
        {"audit price", QStringLiteral("班单价最多保留 2 位小数")},
        {"labour price", QStringLiteral("第 1 条明细：单价最多保留 2 位小数")},
    };
    for (const auto &[name, expected] : forms) {
        QTest::newRow(name) << QString::fromLatin1(name) << expected;
    }
}

void TestNumberFields::pastTheCentsAsTheFormHasIt()
{
    QFETCH(QString, field);
    QFETCH(QString, expected);

    for (const Field &each : fields()) {
        if (QString::fromLatin1(each.name) == field) {
            QCOMPARE(each.check(QStringLiteral("1.005")), expected);
            // Ties the mark to the behaviour: an accepted "1.005" belongs to a field marked Round
            // and a refused one to a field marked Refuse. For "settlement cost" both sides are
            // true, for "receipt" both are false.
            QCOMPARE(each.pastScale == NumberRule::PastScale::Round, expected.isEmpty());
            return;
        }
    }
    QFAIL("unknown field");
}

// Gives amounts on either side of half a cent to the three settlement rules. The last column holds
// the rounded figure with two decimals or, where the rounded figure breaks the rule, the message.
void TestNumberFields::roundedAmountsCountTheirCents_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    // The amount counted and sent, or the refusal of what it rounds to.
    QTest::addColumn<QString>("expected");

    // Covers the grouping comma as well: "1,000.005" is read as 1000.005 and goes up to 1000.01.
    QTest::newRow("receivable half a cent up") << "receivable"
                                               << "1,000.005"
                                               << "1000.01";
    // The sign is judged after rounding: 0.004 is above zero as typed but becomes 0.00, which a
    // receivable may not be.
    QTest::newRow("receivable below half a cent") << "receivable"
                                                  << "0.004"
                                                  << "最终应收金额必须大于 0";
    // The smallest amount that passes, as exactly half a cent goes up to 0.01.
    QTest::newRow("receivable half a cent") << "receivable"
                                            << "0.005"
                                            << "0.01";
    // A half that binary floating point would lose: 2.675 is stored slightly below its value there
    // and would round to 2.67, so this row holds the reading to decimal arithmetic.
    QTest::newRow("cost half a cent up") << "cost"
                                         << "2.675"
                                         << "2.68";
    // The same 0.004 that a receivable refuses is accepted here, since a cost may be zero.
    QTest::newRow("cost below half a cent") << "cost"
                                            << "0.004"
                                            << "0.00";
    QTest::newRow("bonus line") << "bonus"
                                << "5.175"
                                << "5.18";
    // Another half that a double holds slightly too low; it would come out as 1.00 instead of
    // 1.01.
    QTest::newRow("bonus line of a cent") << "bonus"
                                          << "1.005"
                                          << "1.01";
    // A bonus line must be above zero like a receivable, so it is refused once it has rounded to
    // 0.00.
    QTest::newRow("bonus line below half a cent") << "bonus"
                                                  << "0.004"
                                                  << "奖金分配金额必须大于 0";
}

void TestNumberFields::roundedAmountsCountTheirCents()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    // Whatever is neither "receivable" nor "cost" is read as a bonus line, so rows for a further
    // kind of amount need a branch of their own here.
    const NumberRule::Rule rule = field == "receivable" ? DesktopProjectSettlementController::receivableRule()
                                  : field == "cost"     ? DesktopProjectSettlementController::costRule()
                                                    : DesktopProjectSettlementController::bonusAmountRule();
    const NumberRule::Reading reading = NumberRule::read(typed, rule);
    // One expected column serves both outcomes: a refused text is compared by its message and ends
    // here, as there is no value to look at.
    if (!reading.ok()) {
        QCOMPARE(reading.message, expected);
        return;
    }
    QCOMPARE(reading.value->toFixed2(), expected);
    // What the form's figures count is what its check read.
    QCOMPARE(settlementAmount(typed).toFixed2(), expected);
}

// Both texts are small positive figures, 0.5 and 5, below the day limit of 24 and the open sums of
// 1000.00, so every field can accept them and only the place of the point is on trial.
void TestNumberFields::aPointAtEitherEndReads_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    for (const Field &field : fields()) {
        for (const QString &text : {QStringLiteral(".5"), QStringLiteral("5.")}) {
            QTest::addRow("%s %s", field.name, qPrintable(text)) << QString::fromLatin1(field.name) << text;
        }
    }
}

void TestNumberFields::aPointAtEitherEndReads()
{
    QFETCH(QString, field);
    QFETCH(QString, text);

    // What an amount input holds while it is typed is a figure of the one rule.
    for (const Field &each : fields()) {
        if (QString::fromLatin1(each.name) == field) {
            // Accepted by every field, including those with a text of their own for malformed
            // input; a refusal here would show an error to someone halfway through typing "5.25".
            QCOMPARE(each.check(text), QString());
            return;
        }
    }
    QFAIL("unknown field");
}

APP_TEST_GUILESS_MAIN(TestNumberFields)
#include "test_number_fields.moc"
