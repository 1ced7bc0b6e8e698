/*
 * Checks how a work notice is turned into what its card shows, first as plain data and then as
 * widgets. The table-driven slots write a notice as short strings, turn it into a WorkNoticeItem,
 * run it through WorkNoticeCardPresentation and compare whole lists or labels. The later slots
 * build real cards through CardProbe, which records the callbacks, and then read the card's parts
 * or click them. The last slots look at the stamp alone, both the kind with a ready image and the
 * kind that is painted. Expected texts and colours are written out here, so a changed wording,
 * order or colour in the card has to be changed in these tables too.
 */
#include "features/messages/pages/desktop_work_notice_card.h"
#include "features/messages/pages/desktop_work_notice_stamp.h"
#include "features/messages/work_notice_card_presentation.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/icons/desktop_icon_engine.h"
#include "kit/layout/desktop_elided_label.h"
#include "support/shown_texts.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>

#include <cmath>

namespace {

// "label=value" entries, as the tables write fields and rows.
QList<WorkNoticeField> fieldsOf(const QStringList &entries)
{
    QList<WorkNoticeField> fields;
    for (const QString &entry : entries) {
        // Splits at the first equals sign, so a value may itself hold one. "金额=12" splits at 2 and
        // gives "金额" and "12". Blanks around either part stay, which lets a table pass untrimmed
        // input to the code under test. An entry with no equals sign would end up whole in both
        // label and value.
        const qsizetype split = entry.indexOf(QLatin1Char('='));
        fields.append({entry.left(split), entry.mid(split + 1)});
    }
    return fields;
}

// The reverse of fieldsOf. Comparing string lists checks content, order and count in one step, and
// a failure prints the entry that differs.
QStringList entriesOf(const QList<WorkNoticeField> &fields)
{
    QStringList entries;
    for (const WorkNoticeField &field : fields) {
        entries.append(field.label + QLatin1Char('=') + field.value);
    }
    return entries;
}

// The same for the rows of a card, so that expected rows can be written in the form used for
// fields.
QStringList entriesOf(const QList<WorkNoticeCardFieldRow> &rows)
{
    QStringList entries;
    for (const WorkNoticeCardFieldRow &row : rows) {
        entries.append(row.label + QLatin1Char('=') + row.value);
    }
    return entries;
}

// Fills in the key alone; anything else in an action keeps its default. The key is also the string
// the card hands back when its button is clicked.
QList<WorkNoticeAction> actionsOf(const QStringList &keys)
{
    QList<WorkNoticeAction> actions;
    for (const QString &key : keys) {
        actions.append({key});
    }
    return actions;
}

// The base for most slots: an approval with a title and a time but no status, fields or actions.
// Each slot adds just what it examines, so an addition here reaches many tables at once.
WorkNoticeItem notice(const QString &id = QStringLiteral("n1"))
{
    WorkNoticeItem item;
    item.noticeId = id;
    item.noticeType = QStringLiteral("approval");
    item.title = QStringLiteral("项目付款审批");
    item.createTime = QStringLiteral("2024-03-05 08:30:00");
    return item;
}

// A pending approval offering both actions.
WorkNoticeItem pendingNotice(const QString &statusText = QStringLiteral("审批中"))
{
    WorkNoticeItem item = notice();
    item.status = QStringLiteral("pending");
    item.statusText = statusText;
    item.actions = actionsOf({QStringLiteral("approve"), QStringLiteral("reject")});
    // Set together with the actions. hydratingShowsProgress undoes both to get a notice whose
    // action list has not arrived.
    item.hasActionList = true;
    return item;
}

// Records what a card reports: how often it was opened and which action keys it sent, in click
// order. The callbacks capture this object's address, so it must outlive its cards and must not be
// copied or moved while they live. Tests declare it before the card, since locals are destroyed in
// reverse order.
struct CardProbe
{
    int opened = 0;
    QStringList actions;

    // Builds the card without a parent, so the caller owns it and wraps it in a unique_ptr. Cards
    // built from one probe share its counters.
    DesktopWorkNoticeCard *card(const WorkNoticeItem &item, DesktopWorkNoticeCard::Flags flags = {})
    {
        auto *built = new DesktopWorkNoticeCard(
            item, [this] { ++opened; }, [this](const QString &action) { actions.append(action); }, flags);
        // A fixed width with the height the card asks for gives the tests a known geometry: the
        // middle of the card, where they click, is at x = 210.
        built->resize(420, built->sizeHint().height());
        return built;
    }
};

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row. The two names must stay in step, or the
// rows no longer reach their test.
class TestWorkNoticeCard final : public QObject
{
    Q_OBJECT

private slots:
    void titleFallback_data();
    void titleFallback();
    void strategies_data();
    void strategies();
    void pickPrefersLabelsInOrder();
    void hiddenFields_data();
    void hiddenFields();
    void contextAndHiddenFields();
    void formatValue_data();
    void formatValue();
    void fallbackText_data();
    void fallbackText();
    void statusLabelAndStamp_data();
    void statusLabelAndStamp();
    void urgeVariant();

    void toneAndSettlement_data();
    void toneAndSettlement();
    void headerIcon_data();
    void headerIcon();
    void actionsAndClicks();
    void submittingBlocksEverything();
    void hydratingShowsProgress();
    void selectedBorder();
    void bodyTexts();
    void imageStamps_data();
    void imageStamps();
    void drawnStamp();
};

// The title is the first of these that is not blank: the title, the business title, the label of
// the notice type, a general text. What is chosen comes out trimmed.
void TestWorkNoticeCard::titleFallback_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("businessTitle");
    QTest::addColumn<QString>("noticeType");
    QTest::addColumn<QString>("expected");

    QTest::newRow("title") << " 付款审批 "
                           << "业务"
                           << "approval"
                           << "付款审批";
    // Two spaces count as no title, so the choice must be made on the trimmed text and not on
    // isEmpty of the raw one.
    QTest::newRow("business title") << "  "
                                    << " 华东项目付款 "
                                    << "approval"
                                    << "华东项目付款";
    QTest::newRow("type label") << ""
                                << ""
                                << "approval"
                                << "审批通知";
    QTest::newRow("announcement") << ""
                                  << ""
                                  << "announcement"
                                  << "系统公告";
    QTest::newRow("nothing at all") << ""
                                    << ""
                                    << ""
                                    << "工作通知";
}

void TestWorkNoticeCard::titleFallback()
{
    QFETCH(QString, title);
    QFETCH(QString, businessTitle);
    QFETCH(QString, noticeType);
    QFETCH(QString, expected);

    WorkNoticeItem item;
    item.title = title;
    item.businessTitle = businessTitle;
    item.noticeType = noticeType;
    QCOMPARE(WorkNoticeCardPresentation::fromItem(item).title, expected);
}

// Rows take the strategy's label and order, not the notice's. Fields the strategy did not use
// follow in their own order, and a card gets at most four rows. A sought field that the notice
// lacks leaves no gap.
void TestWorkNoticeCard::strategies_data()
{
    QTest::addColumn<QString>("businessType");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("rows");

    // "抬头公司" is a second name for the sought "开票抬头", so its value appears under the latter. "备注"
    // is sought by nothing here and follows at the end.
    QTest::newRow("invoice apply, second labels, then the rest")
        << "invoice_apply" << QStringList{"抬头公司=华东建设", "金额=1200.00", "备注=加急"}
        << QStringList{"开票抬头=华东建设", "开票金额=1200.00", "备注=加急"};
    // "开票抬头" is present but blank. It must not use up its row, so the search goes on to "抬头公司".
    QTest::newRow("invoice apply, a blank value tries the next label")
        << "invoice_apply" << QStringList{"开票抬头= ", "抬头公司=华东建设", "类型=专票"}
        << QStringList{"开票抬头=华东建设", "发票类型=专票"};
    // Four of the five fields fill the strategy's rows, in reverse of the order given. That
    // reaches the limit, so "备注" is dropped although it came first.
    QTest::newRow("inventory ledger, four rows at most")
        << "inventory_ledger"
        << QStringList{"备注=月底盘点", "类型=出库", "总金额=88.50", "数量=3", "物料=钢筋"}
        << QStringList{"物料名称=钢筋", "数量=3", "总价=88.50", "操作类型=出库"};
    QTest::newRow("material issue") << "material_issue"
                                    << QStringList{"项目名称=一号楼", "金额=100", "明细数量=5",
                                                   "物料名称=水泥"}
                                    << QStringList{"物料名称=水泥", "数量=5", "总金额=100", "项目=一号楼"};
    QTest::newRow("project payment") << "project_payment"
                                     << QStringList{"付款方式=转账", "金额=5000", "收款人=李四",
                                                    "项目名称=二号楼"}
                                     << QStringList{"项目=二号楼", "收款人=李四", "付款金额=5000",
                                                    "付款方式=转账"};
    QTest::newRow("general payment") << "admin_payment"
                                     << QStringList{"收款人=王五", "费用类型=办公", "付款金额=300"}
                                     << QStringList{"费用类型=办公", "收款人=王五", "付款金额=300"};
    // Both "实际支出=8" and "金额=10" could fill "报销金额". The first is preferred, and the unused "金额=10"
    // then follows as a row of its own.
    QTest::newRow("reimbursement prefers the actual spend")
        << "reimbursement" << QStringList{"金额=10", "实际支出=8", "报销人=赵六", "费用类型=差旅"}
        << QStringList{"报销人=赵六", "报销金额=8", "报销类型=差旅", "金额=10"};
    // No strategy applies, so the first four fields pass unchanged and the fifth, "地址", is cut.
    QTest::newRow("other types keep the notice's order")
        << "project" << QStringList{"项目名称=三号楼", "合同金额=9000", "客户=甲方", "备注=无", "地址=上海"}
        << QStringList{"项目名称=三号楼", "合同金额=9000", "客户=甲方", "备注=无"};
    QTest::newRow("unknown type") << "" << QStringList{"金额=1"} << QStringList{"金额=1"};
}

// Goes through fromItem instead of calling pick, so the lookup by business type, the picking and
// the limit on rows are tested together.
void TestWorkNoticeCard::strategies()
{
    QFETCH(QString, businessType);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, rows);

    WorkNoticeItem item = notice();
    item.businessType = businessType;
    item.fields = fieldsOf(fields);
    QCOMPARE(entriesOf(WorkNoticeCardPresentation::fromItem(item).businessRows), rows);
}

void TestWorkNoticeCard::pickPrefersLabelsInOrder()
{
    // Two specs compete for the same label. The first takes "付款金额=2" even though "金额=1" stands
    // before it; the second then takes "金额=1". "金额=3" carries a label already used and is dropped
    // rather than added to the rest, while "备注=x" stays.
    const WorkNoticeBusinessFieldStrategy strategy{
        {{QStringLiteral("金额"), {QStringLiteral("付款金额"), QStringLiteral("金额")}},
         {QStringLiteral("第二金额"), {QStringLiteral("金额")}}}};
    // The first sought label wins over an earlier field; a label once used is not taken again.
    QCOMPARE(entriesOf(strategy.pick(fieldsOf({"金额=1", "付款金额=2", "金额=3", "备注=x"}))),
             (QStringList{"金额=2", "第二金额=1", "备注=x"}));
    // Having no specs is what makes project notices keep their own field order in the strategies
    // table.
    QVERIFY(WorkNoticeBusinessFieldStrategyRegistry::strategyFor(AppBusinessType::project).specs.isEmpty());
    QCOMPARE(WorkNoticeBusinessFieldStrategyRegistry::strategyFor(AppBusinessType::invoiceApply).specs.size(),
             4);
}

// Labels are compared without regard to case, blanks or separators: "Order-_Id" counts as an id
// and " 业务 标题 " as the business title.
void TestWorkNoticeCard::hiddenFields_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("hidden");

    QTest::newRow("business title") << " 业务 标题 " << true;
    QTest::newRow("id") << "项目ID" << true;
    QTest::newRow("id with separators") << "Order-_Id" << true;
    QTest::newRow("code") << "flow_code" << true;
    QTest::newRow("number") << "合同编号" << true;
    QTest::newRow("coding") << "物料编码" << true;
    QTest::newRow("document number") << "单据号码" << true;
    // "单号" hides a label only where it ends it: "付款单号" is hidden, but "单号说明" in the next row
    // merely mentions it and stays.
    QTest::newRow("order number at the end") << "付款单号" << true;
    QTest::newRow("order number inside") << "单号说明" << false;
    QTest::newRow("amount") << "金额" << false;
    // A blank label is not hidden by this check.
    QTest::newRow("blank") << "  " << false;
}

void TestWorkNoticeCard::hiddenFields()
{
    QFETCH(QString, label);
    QFETCH(bool, hidden);
    QCOMPARE(WorkNoticeCardPresentation::isHiddenBusinessField(label), hidden);
}

void TestWorkNoticeCard::contextAndHiddenFields()
{
    // Seven kinds of treatment would be hard to see apart, so one notice mixes them: a context
    // field with stray blanks, a context time, a hidden number, a plain amount, a repeat of the
    // first field and a blank value.
    WorkNoticeItem item = notice();
    item.businessType = QStringLiteral("project");
    item.fields = fieldsOf({" 发起人 = 张三 ", "提交时间=2024-03-05 08:30:00", "单据编号=FK-001", "金额=12",
                            "发起人=张三", "备注= "});
    const WorkNoticeCardPresentation presentation = WorkNoticeCardPresentation::fromItem(item);
    // Context and hidden fields never make rows; blank and repeated fields are dropped.
    QCOMPARE(entriesOf(presentation.businessRows), QStringList{"金额=12"});
    // Details keep the context fields that the rows leave out, but still drop the hidden "单据编号".
    // The first "发起人" is trimmed before the comparison, so the later one is recognised as its
    // repeat. The time keeps its seconds here.
    QCOMPARE(entriesOf(WorkNoticeCardPresentation::detailFields(item)),
             (QStringList{"发起人=张三", "提交时间=2024-03-05 08:30:00", "金额=12"}));
}

// The label decides how a value is written: as a day, as a time to the minute, as a translated
// scene, or just trimmed. A value that does not fit its label's format is shown as it came.
void TestWorkNoticeCard::formatValue_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");

    // This label ends in "时间" like "审批时间" below, yet shows the day alone. The check for such
    // milestone labels therefore has to win over the general one for times.
    QTest::newRow("milestone time shows the day") << "进场时间"
                                                  << "2024-03-05 08:30:00"
                                                  << "2024-03-05";
    // The ISO form with a T is read as well as the form with a space.
    QTest::newRow("business date") << "付款日期"
                                   << "2024-03-05T08:30:00"
                                   << "2024-03-05";
    // Trimmed first, then cut to the minute, so 08:30:00 becomes 08:30.
    QTest::newRow("time") << "审批时间"
                          << " 2024-03-05 08:30:00 "
                          << "2024-03-05 08:30";
    QTest::newRow("unreadable time") << "审批时间"
                                     << "明天"
                                     << "明天";
    QTest::newRow("labour scene") << "用工场景"
                                  << "worker_clock"
                                  << "工人打卡";
    // The raw key works as a label too, and the value is matched after trimming and without regard
    // to case.
    QTest::newRow("scene type key") << "scene_type"
                                    << " WORKER_CLOCK "
                                    << "工人打卡";
    QTest::newRow("unknown scene") << "用工场景"
                                   << "night_shift"
                                   << "night_shift";
    QTest::newRow("plain") << "金额"
                           << " 12.50 "
                           << "12.50";
    QTest::newRow("empty") << "进场时间"
                           << "  "
                           << "";
}

void TestWorkNoticeCard::formatValue()
{
    QFETCH(QString, label);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QCOMPARE(WorkNoticeCardPresentation::formatValue(label, value), shown);
}

// The fallback text fills a card that has no business rows. Content comes first, provided it does
// not just repeat the title; with no content, the fields are joined into a summary.
void TestWorkNoticeCard::fallbackText_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("fallback");

    QTest::newRow("content") << "付款审批"
                             << " 请尽快处理 " << QStringList() << "请尽快处理";
    // This row and the next differ in one hidden field. A context field leaves the content alone,
    // but a hidden one suppresses it, even though neither makes a row.
    QTest::newRow("context field keeps the content")
        << "付款审批"
        << "请尽快处理" << QStringList{"发起人=张三"} << "请尽快处理";
    QTest::newRow("a hidden field drops it")
        << "付款审批"
        << "请尽快处理" << QStringList{"发起人=张三", "单据编号=FK-001"} << "";
    QTest::newRow("business rows instead") << "付款审批"
                                           << "请尽快处理" << QStringList{"金额=12"} << "";
    QTest::newRow("content equal to the title") << "请尽快处理"
                                                << "请尽快处理" << QStringList() << "";
    // Both fields are context and make no rows, so they are written as label and value joined by
    // "：" with " · " between the pairs.
    QTest::newRow("summary of the fields")
        << "付款审批"
        << "" << QStringList{"发起人=张三", "申请人=李四"} << "发起人：张三 · 申请人：李四";
    QTest::newRow("nothing") << "付款审批"
                             << "" << QStringList() << "";
}

void TestWorkNoticeCard::fallbackText()
{
    QFETCH(QString, title);
    QFETCH(QString, content);
    QFETCH(QStringList, fields);
    QFETCH(QString, fallback);

    WorkNoticeItem item = notice();
    item.title = title;
    item.content = content;
    item.fields = fieldsOf(fields);
    const WorkNoticeCardPresentation presentation = WorkNoticeCardPresentation::fromItem(item);
    QCOMPARE(presentation.fallbackText, fallback);
    // The flag and the text must agree, since a card that asked the flag would otherwise leave an
    // empty line or lose the text.
    QCOMPARE(presentation.hasFallbackText(), !fallback.isEmpty());
}

// The label and the stamp are separate decisions: a notice can have a text without a stamp, as the
// copy and comment rows show. The actions matter because a pending approval that the reader can
// act on gets "待审核" in place of its own text.
void TestWorkNoticeCard::statusLabelAndStamp_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("noticeType");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("stamp");

    const QStringList both{"approve", "reject"};
    QTest::newRow("pending with actions") << "pending"
                                          << "审批中"
                                          << ""
                                          << "approval" << both << "待审核" << true;
    // One offered action is enough to change the label, even when the notice brings no status
    // text.
    QTest::newRow("reject only, no text") << "pending"
                                          << ""
                                          << ""
                                          << "approval" << QStringList{"reject"} << "待审核" << true;
    QTest::newRow("copy keeps its text, no stamp") << "pending"
                                                   << "审批中"
                                                   << "workflow_copy"
                                                   << "approval" << both << "审批中" << false;
    // With nothing to act on the notice keeps "审批中", and the stamp stays.
    QTest::newRow("no actions") << "pending"
                                << "审批中"
                                << ""
                                << "approval" << QStringList() << "审批中" << true;
    // From here to the warning row both actions are offered, but the label is not replaced: a
    // returned status, a final text or a notice that merely informs takes precedence over the
    // pending wording.
    QTest::newRow("returned") << "returned"
                              << "已退回"
                              << ""
                              << "approval" << both << "已退回" << true;
    QTest::newRow("final text") << "pending"
                                << "已通过"
                                << ""
                                << "approval" << both << "已通过" << true;
    QTest::newRow("urge informs") << "pending"
                                  << "催办"
                                  << "workflow_urge"
                                  << "approval" << both << "催办" << true;
    QTest::newRow("comment informs") << "pending"
                                     << "收到评论"
                                     << ""
                                     << "approval" << both << "收到评论" << false;
    QTest::newRow("warning informs") << "pending"
                                     << "待处理"
                                     << ""
                                     << "erp_warning" << both << "待处理" << true;
    QTest::newRow("announcement") << "pending"
                                  << ""
                                  << ""
                                  << "announcement" << both << "" << false;
    QTest::newRow("not pending") << ""
                                 << " 已完成 "
                                 << ""
                                 << "approval" << QStringList() << "已完成" << true;
}

void TestWorkNoticeCard::statusLabelAndStamp()
{
    QFETCH(QString, status);
    QFETCH(QString, statusText);
    QFETCH(QString, scene);
    QFETCH(QString, noticeType);
    QFETCH(QStringList, actions);
    QFETCH(QString, label);
    QFETCH(bool, stamp);

    WorkNoticeItem item = notice();
    item.status = status;
    item.statusText = statusText;
    item.scene = scene;
    item.noticeType = noticeType;
    item.actions = actionsOf(actions);
    const WorkNoticeCardPresentation presentation = WorkNoticeCardPresentation::fromItem(item);
    QCOMPARE(presentation.statusLabel, label);
    QCOMPARE(presentation.showStamp, stamp);
}

// The variant follows the scene and not the text: the status text stays "催办" in both halves, and
// changing the scene alone brings back the standard card.
void TestWorkNoticeCard::urgeVariant()
{
    WorkNoticeItem item = pendingNotice(QStringLiteral("催办"));
    item.scene = QStringLiteral("workflow_urge");
    const WorkNoticeCardPresentation urge = WorkNoticeCardPresentation::fromItem(item);
    QCOMPARE(urge.variant, WorkNoticeCardVariant::workflowUrge);
    QCOMPARE(urge.typeLabel, QStringLiteral("审批催办"));

    item.scene = QStringLiteral("workflow_wait");
    const WorkNoticeCardPresentation plain = WorkNoticeCardPresentation::fromItem(item);
    QCOMPARE(plain.variant, WorkNoticeCardVariant::standard);
    // Without the urge variant the label is whatever the notice itself reports.
    QCOMPARE(plain.typeLabel, item.typeLabel());
}

// The accent and the banner have separate colours because they part ways for an approved notice:
// green accent, grey banner. The banner column is read for settled rows alone; in the others its
// value has no effect.
void TestWorkNoticeCard::toneAndSettlement_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<QString>("noticeType");
    QTest::addColumn<QColor>("accent");
    QTest::addColumn<bool>("settled");
    QTest::addColumn<QColor>("banner");

    const QColor green = QColor(0x67, 0xC2, 0x3A);
    const QColor red = QColor(0xF5, 0x6C, 0x6C);
    const QColor brown = QColor(0xB9, 0x82, 0x4E);
    const QColor blue = QColor(0x40, 0x9E, 0xFF);
    const QColor grey = QColor(0x90, 0x93, 0x99);
    QTest::newRow("approved: grey banner") << ""
                                           << "已通过"
                                           << "approval" << green << true << grey;
    QTest::newRow("rejected: red banner") << ""
                                          << "已驳回"
                                          << "approval" << red << true << red;
    QTest::newRow("returned") << "returned"
                              << "已退回"
                              << "approval" << red << true << red;
    QTest::newRow("urge") << "pending"
                          << "催办"
                          << "approval" << brown << false << brown;
    QTest::newRow("pending") << "pending"
                             << "审批中"
                             << "approval" << blue << false << blue;
    // Withdrawn is not settled: such a card gets no banner, and with both actions offered it still
    // shows its buttons.
    QTest::newRow("withdrawn") << ""
                               << "已撤回"
                               << "approval" << grey << false << grey;
    // The same text as the first row, but an announcement does not settle, so the result depends
    // on the notice type as well as the text.
    QTest::newRow("approved announcement") << ""
                                           << "已通过"
                                           << "announcement" << green << false << grey;
}

void TestWorkNoticeCard::toneAndSettlement()
{
    QFETCH(QString, status);
    QFETCH(QString, statusText);
    QFETCH(QString, noticeType);
    QFETCH(QColor, accent);
    QFETCH(bool, settled);
    QFETCH(QColor, banner);

    // Starts from a notice with both actions, so missing buttons can be put down to the notice
    // being settled and not to a lack of actions.
    WorkNoticeItem item = pendingNotice(statusText);
    item.status = status;
    item.noticeType = noticeType;
    CardProbe probe;
    std::unique_ptr<DesktopWorkNoticeCard> card(probe.card(item));
    QCOMPARE(card->accentColor(), accent);
    QCOMPARE(card->isSettled(), settled);
    QCOMPARE(bool(card->banner()), settled);
    // A settled notice shows its result and no buttons.
    QCOMPARE(card->approveButton() == nullptr, settled);
    QCOMPARE(card->rejectButton() == nullptr, settled);
    // There is no banner to read otherwise. The check above has already ended the test if a
    // settled card came without one, so the pointer is valid here.
    if (settled) {
        QCOMPARE(card->banner()->text(), card->presentation().statusLabel);
        // The status text comes with the notice, so the banner must not take markup in it for
        // formatting.
        QCOMPARE(card->banner()->textFormat(), Qt::PlainText);
        QCOMPARE(card->bannerColor(), banner);
    }
}

// Compared by icon name, which keeps the test independent of how the icon is drawn. Each row keeps
// both actions from pendingNotice, so the choice rests on status, text and scene.
void TestWorkNoticeCard::headerIcon_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("icon");

    QTest::newRow("returned") << "returned"
                              << "已退回"
                              << ""
                              << "undo";
    QTest::newRow("approved") << ""
                              << "已通过"
                              << ""
                              << "check_circle";
    QTest::newRow("urge") << "pending"
                          << "催办"
                          << "workflow_urge"
                          << "notifications_active";
    QTest::newRow("pending") << "pending"
                             << "审批中"
                             << ""
                             << "notifications";
}

void TestWorkNoticeCard::headerIcon()
{
    QFETCH(QString, status);
    QFETCH(QString, statusText);
    QFETCH(QString, scene);
    QFETCH(QString, icon);

    WorkNoticeItem item = pendingNotice(statusText);
    item.status = status;
    item.scene = scene;
    CardProbe probe;
    std::unique_ptr<DesktopWorkNoticeCard> card(probe.card(item));
    QCOMPARE(card->headerIcon()->iconName(), icon);
}

void TestWorkNoticeCard::actionsAndClicks()
{
    WorkNoticeItem item = pendingNotice();
    item.readFlag = 0;
    CardProbe probe;
    std::unique_ptr<DesktopWorkNoticeCard> card(probe.card(item));
    card->show();
    // Waits until the window is really on screen, so that the layout has run and the sizes and the
    // click position below are the true ones.
    QVERIFY(QTest::qWaitForWindowExposed(card.get()));
    QVERIFY(card->unreadDot());
    QCOMPARE(card->rejectButton()->text(), QStringLiteral("驳回"));
    QCOMPARE(card->rejectButton()->tone(), DesktopPlainButtonTone::Danger);
    QCOMPARE(card->approveButton()->text(), QStringLiteral("同意"));
    QVERIFY(card->approveButton()->width() >= 80);
    QVERIFY(card->approveButton()->height() >= 32);

    card->rejectButton()->click();
    card->approveButton()->click();
    QCOMPARE(probe.actions, (QStringList{"reject", "approve"}));
    // A click on a button must stop there. If it also reached the card, the notice would open each
    // time someone approved or rejected it.
    QCOMPARE(probe.opened, 0);
    // Lands at (210, 12) on a card 420 wide, near its top edge, and must count as exactly one
    // opening.
    QTest::mouseClick(card.get(), Qt::LeftButton, {}, QPoint(card->width() / 2, 12));
    QCOMPARE(probe.opened, 1);

    // Only the offered actions show.
    item.actions = actionsOf({QStringLiteral("approve")});
    item.readFlag = 1;
    std::unique_ptr<DesktopWorkNoticeCard> approveOnly(probe.card(item));
    QVERIFY(approveOnly->approveButton());
    QVERIFY(!approveOnly->rejectButton());
    QVERIFY(!approveOnly->unreadDot());
}

// While an answer is being sent, neither a second answer nor opening the notice may get through.
// The clicks are made all the same, and the probe has to stay empty.
void TestWorkNoticeCard::submittingBlocksEverything()
{
    CardProbe probe;
    std::unique_ptr<DesktopWorkNoticeCard> card(probe.card(pendingNotice(), {.submitting = true}));
    card->show();
    QVERIFY(QTest::qWaitForWindowExposed(card.get()));
    QCOMPARE(card->approveButton()->text(), QStringLiteral("提交中…"));
    QVERIFY(!card->approveButton()->isEnabled());
    QVERIFY(!card->rejectButton()->isEnabled());
    card->approveButton()->click();
    card->rejectButton()->click();
    QTest::mouseClick(card.get(), Qt::LeftButton, {}, QPoint(card->width() / 2, 12));
    QVERIFY(probe.actions.isEmpty());
    QCOMPARE(probe.opened, 0);
}

void TestWorkNoticeCard::hydratingShowsProgress()
{
    WorkNoticeItem item = pendingNotice();
    item.actions.clear();
    // With the actions gone and this flag off, the notice stands for one whose list has not been
    // read yet.
    item.hasActionList = false;
    CardProbe probe;
    std::unique_ptr<DesktopWorkNoticeCard> hydrating(probe.card(item, {.hydrating = true}));
    QVERIFY(hydrating->progressBar());
    QVERIFY(!hydrating->approveButton());
    QVERIFY(!hydrating->rejectButton());

    std::unique_ptr<DesktopWorkNoticeCard> idle(probe.card(item));
    QVERIFY(!idle->progressBar());
    // Without the flag the whole row of actions is absent, not just empty. The object name must
    // match the one the card gives that row, since the lookup finds nothing for a wrong name
    // either.
    QVERIFY(!idle->findChild<QWidget *>(QStringLiteral("work-notice-card-actions")));

    // With its actions already there it still waits for the list's reading.
    std::unique_ptr<DesktopWorkNoticeCard> withActions(probe.card(pendingNotice(), {.hydrating = true}));
    // The notice here does have its action list, so the hydrating flag alone holds the buttons
    // back.
    QVERIFY(withActions->progressBar());
    QVERIFY(!withActions->approveButton());
}

void TestWorkNoticeCard::selectedBorder()
{
    CardProbe probe;
    std::unique_ptr<DesktopWorkNoticeCard> selected(probe.card(pendingNotice(), {.selected = true}));
    std::unique_ptr<DesktopWorkNoticeCard> plain(probe.card(pendingNotice()));
    QCOMPARE(selected->borderWidth(), 2);
    QCOMPARE(selected->borderColor(), QColor(0x40, 0x9E, 0xFF));
    QCOMPARE(plain->borderWidth(), 1);
    QColor quarter = plain->accentColor();
    // QColor compares 16-bit channels, so the card must reach its alpha the same way. A quarter is
    // stored as 16384, while an 8-bit alpha of 64 would become 16448 and not compare equal.
    quarter.setAlphaF(0.25f);
    QCOMPARE(plain->borderColor(), quarter);
    // The content stays where it was.
    selected->show();
    plain->show();
    QVERIFY(QTest::qWaitForWindowExposed(plain.get()));
    // Both positions are taken relative to their own card. The selected border is one pixel wider,
    // so the space inside it has to shrink by as much, or the title would jump on selection.
    QCOMPARE(selected->titleView()->mapTo(selected.get(), QPoint()),
             plain->titleView()->mapTo(plain.get(), QPoint()));
}

void TestWorkNoticeCard::bodyTexts()
{
    WorkNoticeItem item = pendingNotice();
    // Markup in the title and in a field value must come through as written; the views are
    // expected to hold the raw strings.
    item.title = QStringLiteral("<b>付款</b>审批");
    item.businessType = QStringLiteral("invoice_apply");
    item.fields = fieldsOf({"抬头公司=<i>华东</i>", "金额=1200.00"});
    CardProbe probe;
    std::unique_ptr<DesktopWorkNoticeCard> card(probe.card(item));
    QCOMPARE(card->titleView()->text(), item.title);
    QCOMPARE(card->titleView()->maxLines(), 2);
    QCOMPARE(card->typeLabelView()->text(), QStringLiteral("审批待处理"));
    QCOMPARE(card->timeLabelView()->text(), item.displayTime());
    QCOMPARE(card->rowLabels().size(), 2);
    QCOMPARE(card->rowLabels().at(0)->text(), QStringLiteral("开票抬头"));
    // Labels and values are parallel lists: the same index in both belongs to one row.
    QCOMPARE(card->rowValues().at(0)->text(), QStringLiteral("<i>华东</i>"));
    QCOMPARE(card->rowValues().at(0)->maxLines(), 2);
    // Rows and fallback text exclude each other. Clearing the fields and adding content further
    // down turns the card round to the other case.
    QVERIFY(!card->fallbackView());
    QVERIFY(card->stamp());
    // The stamp carries the presentation's label, not the "审批中" that the notice was given.
    QCOMPARE(card->stamp()->label(), QStringLiteral("待审核"));

    item.fields.clear();
    item.content = QStringLiteral("请尽快处理");
    std::unique_ptr<DesktopWorkNoticeCard> plain(probe.card(item));
    QVERIFY(plain->rowLabels().isEmpty());
    QCOMPARE(plain->fallbackView()->text(), QStringLiteral("请尽快处理"));
    QCOMPARE(plain->fallbackView()->maxLines(), 3);
}

void TestWorkNoticeCard::imageStamps_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("image");

    QTest::newRow("approved") << "已通过"
                              << "approved";
    QTest::newRow("completed") << "已完成"
                               << "completed";
    QTest::newRow("active") << "处理中"
                            << "active";
    QTest::newRow("rejected") << "驳回"
                              << "rejected";
    QTest::newRow("urge") << "催办"
                          << "urge";
}

void TestWorkNoticeCard::imageStamps()
{
    QFETCH(QString, label);
    QFETCH(QString, image);

    // Only some labels have an image of their own; for others the result is empty, and the stamp
    // is painted as in drawnStamp.
    QCOMPARE(DesktopWorkNoticeStamp::imageNameOf(label), std::optional<QString>(image));
    // The tone is the same for all rows, including the rejected one, because the image follows
    // from the label alone.
    DesktopWorkNoticeStamp stamp(label, ApprovalStatusTone::success);
    const QString path =
        QStringLiteral(":/assets/images/work_notice_stamps/") + image + QStringLiteral(".png");
    QCOMPARE(stamp.imagePath(), std::optional<QString>(path));
    // Loads the file as well as checking its path, so an image left out of the test's resources
    // fails here.
    QVERIFY(!QImage(path).isNull());
    QCOMPARE(stamp.size(), QSize(62, 62));
    QCOMPARE(shownToolTip(&stamp), label);
    QCOMPARE(stamp.accessibleName(), label);
}

void TestWorkNoticeCard::drawnStamp()
{
    QVERIFY(!QImage(QStringLiteral(":/assets/images/work_notice_stamps/frame.png")).isNull());
    // Adding 19.22 to a value near -19.22 leaves almost nothing: the angle must be negative,
    // within a hundredth of a degree.
    QVERIFY(std::abs(DesktopWorkNoticeStamp::labelRotationDegrees() + 19.22) < 0.01);

    const QString label = QStringLiteral("<b>待审核</b>");
    DesktopWorkNoticeStamp stamp(label, ApprovalStatusTone::danger);
    // The tags keep this label from matching an image, which forces the painted form even though
    // it is a real status text.
    QVERIFY(!stamp.imagePath());
    // The tooltip shows the label as written, never rendered.
    QCOMPARE(shownToolTip(&stamp), label);
    QCOMPARE(stamp.accessibleName(), label);

    // Renders the stamp without showing it. The positions below belong to a picture of 62 by 62
    // pixels, where 31 is the middle column, and so assume a device pixel ratio of 1.
    const QImage picture = stamp.grab().toImage();
    // The light ground in the middle, the frame in ink at the rim.
    const QColor ink = DesktopWorkNoticeStamp::inkColor(ApprovalStatusTone::danger);
    // rgb() reports full opacity whatever the alpha, so this compares the colour channels alone,
    // and exactly.
    QCOMPARE(picture.pixelColor(31, 12).rgb(),
             DesktopWorkNoticeStamp::lightColor(ApprovalStatusTone::danger).rgb());
    const QColor rim = picture.pixelColor(31, 2);
    // The rim is allowed to be up to 49 off the ink in red and green; blue is not compared. On
    // failure the message names the colour found.
    QVERIFY2(std::abs(rim.red() - ink.red()) < 50 && std::abs(rim.green() - ink.green()) < 50,
             qPrintable(rim.name()));

    QCOMPARE(DesktopWorkNoticeStamp::inkColor(ApprovalStatusTone::muted), QColor(0x90, 0x93, 0x99));
    // The tolerance leaves room for rounding when the alpha is stored: even as 18 of 255, about
    // 0.0706, it would pass.
    QVERIFY(std::abs(DesktopWorkNoticeStamp::lightColor(ApprovalStatusTone::neutral).alphaF() - 0.07) <
            0.001);
}

// The class is declared in a .cpp, so its moc output has to be included after it in the same file;
// without that the code for Q_OBJECT would be missing at link time.
APP_TEST_MAIN(TestWorkNoticeCard)
#include "test_work_notice_card.moc"
