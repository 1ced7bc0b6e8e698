/*
 * Checks how inventory records move from JSON into value objects, on to their desktop mirrors and
 * to the texts of a flow detail view, and how a submit body and query parameters are written back
 * out. Most tests are table-driven: a _data slot fills rows and the slot of the same base name
 * runs once per row. Ledger cases start from one complete base row and alter it with a small JSON
 * patch, so a case states just what differs. Detail cases flatten the presentation into one string
 * per lookup, which lets a single table cover titles, values and tones.
 */
#include "core/errors.h"
#include "core/time/app_clock.h"
#include "features/inventory/desktop_inventory_filter.h"
#include "features/inventory/desktop_inventory_ledger.h"
#include "features/inventory/desktop_inventory_summary.h"
#include "features/inventory/inventory_consume_submit_bo.h"
#include "features/inventory/inventory_flow_detail_presentation.h"
#include "features/inventory/inventory_ledger_query.h"
#include "features/inventory/inventory_material_option_vo.h"
#include "features/inventory/inventory_summary_vo.h"

#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// Encodes to UTF-8 first, since the parser takes bytes and the cases contain Chinese text. The
// JSON type written in a literal matters: "12.5" in quotes and 12.5 without them exercise
// different readings.
Json recordsJsonOf(const QString &text)
{
    return JsonText::parse(text.toUtf8());
}

// A stock entry with every snapshot, in 箱.
const char *baseLedgerRow = R"({
    "ledgerId": 7301, "materialId": 55, "materialName": "C30 商品混凝土", "unitName": "箱",
    "projectId": 1004, "projectNo": "XM1004", "projectNameSnapshot": "金桥厂区污水站改造", "clientNameSnapshot": "上海嘉定汽车配件有限公司",
    "clientPrincipalSnapshot": "钱文博", "projectManagerId": 9, "projectManagerNameSnapshot": "马俊峰",
    "operationType": "inbound", "refBillNo": null, "quantity": 18, "currentStock": 42000, "unitPrice": "465.00",
    "totalAmount": "8370.00", "status": "completed", "approveStatus": "approved", "flowInstanceId": "9901",
    "createBy": 3, "createByName": "陈杰", "createTime": "2026-11-30 10:30:00"})";

// Overlays the patch on the base row, key by key, and reads the result as a ledger. The patch has
// to be a JSON object; "{}" leaves the base untouched. A null in the patch is stored as null, it
// does not remove the key, and a nested value replaces the old one whole.
InventoryLedgerVo ledgerWith(const QString &patchJson)
{
    // Parsed anew on each call, so one case's patch cannot leak into the next.
    Json row = recordsJsonOf(QString::fromUtf8(baseLedgerRow));
    const Json patch = recordsJsonOf(patchJson);
    for (auto it = patch.begin(); it != patch.end(); ++it) {
        row[it.key()] = it.value();
    }
    return InventoryLedgerVo::fromJson(row);
}

QString toneText(InventoryDetailTone tone)
{
    // Indexed by the enum's numeric value, so the order here must follow the declaration order of
    // InventoryDetailTone. Inserting a tone in the middle of the enum would shift the names after
    // it.
    static const QStringList names = {"normal", "primary", "success", "warning", "danger", "muted"};
    // value() yields an empty string for an index out of range, so an unlisted tone shows up as
    // "()" in a failed comparison instead of stopping the run.
    return names.value(int(tone));
}

// What a case reads of a presentation: "#sections" the section titles joined by "|", "#header" the
// header title, "#status" the header status, else the item of that label; each "value (tone)".
QString presented(const InventoryFlowDetailPresentation &flow, const QString &what)
{
    // The leading "#" keeps these three lookups apart from item labels, which are matched as they
    // stand in the loop further down.
    if (what == QLatin1String("#sections")) {
        QStringList titles;
        for (const InventoryDetailSectionPresentation &section : flow.sections) {
            titles.append(section.title);
        }
        // Joining the titles checks presence and order at once: a section that is left out or
        // moved changes the text.
        return titles.join(QLatin1Char('|'));
    }
    if (what == QLatin1String("#header")) {
        return flow.headerTitle;
    }
    if (what == QLatin1String("#status")) {
        return flow.status.label + QStringLiteral(" (") + toneText(flow.status.tone) + QLatin1Char(')');
    }
    // The first item with the label wins, across sections in order. If two sections carried the
    // same label, the later one would go unchecked.
    for (const InventoryDetailSectionPresentation &section : flow.sections) {
        for (const InventoryDetailInfoItemPresentation &item : section.items) {
            if (item.label == what) {
                return item.value + QStringLiteral(" (") + toneText(item.tone) + QLatin1Char(')');
            }
        }
    }
    // A marker naming the label, so that a missing item cannot pass for an item with an empty
    // value and the failure message says what was sought.
    return QStringLiteral("<no item ") + what + QLatin1Char('>');
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declaration order. A
// slot ending in _data is not a test itself; it is called before its partner, so the two names
// must stay in step.
class TestInventoryRecords final : public QObject
{
    Q_OBJECT

private slots:
    void summaryAndOptionReading();
    void textOfAnotherType_data();
    void textOfAnotherType();
    void submitBody_data();
    void submitBody();
    void ledgerMirror_data();
    void ledgerMirror();
    void currentYearFilter();
    void ledgerQueryParameters_data();
    void ledgerQueryParameters();
    void resolve_data();
    void resolve();
};

void TestInventoryRecords::summaryAndOptionReading()
{
    // Mixes number forms on purpose: a decimal in quotes, a bare integer, a boolean and a bare
    // fraction all go into decimal fields.
    const InventorySummaryVo summary = InventorySummaryVo::fromJson(recordsJsonOf(QStringLiteral(
        R"({"materialId": 55, "materialName": null, "unitName": "吨", "currentStock": "12.5", "unitPrice": 3,
            "safeStock": true, "stockAmount": 0.1, "stockStatus": "shortage"})")));
    QCOMPARE(summary.materialId, QStringLiteral("55"));
    // A null text reads as empty instead of raising. QString's comparison treats null and empty
    // strings as equal, so this does not tell the two apart.
    QCOMPARE(summary.materialName, QString());
    QCOMPARE(summary.currentStock.toString(), QStringLiteral("12.5"));
    QCOMPARE(summary.unitPrice.toString(), QStringLiteral("3"));
    // A boolean in a number field counts as zero, not as 1 and not as an error. Text fields are
    // stricter, as textOfAnotherType shows.
    QVERIFY(summary.safeStock.isZero());
    // Guards against binary floating point leaking through: 0.1 has to come back as "0.1", without
    // a tail of further digits.
    QCOMPARE(summary.stockAmount.toString(), QStringLiteral("0.1"));
    const DesktopInventorySummary mirror = DesktopInventorySummary::fromRoot(summary);
    QCOMPARE(mirror.stockStatus, QStringLiteral("shortage"));
    QCOMPARE(mirror.currentStock, summary.currentStock);

    // Here the id is text, while the summary above had the number 55; both must end up as text.
    // The unreadable safeStock must not keep the rest of the option from being read.
    const InventoryMaterialOptionVo option = InventoryMaterialOptionVo::fromJson(recordsJsonOf(QStringLiteral(
        R"({"materialId": "58", "materialName": "镀锌钢管", "unitName": "米", "materialType": "auxiliary",
            "standardPrice": 26.5, "safeStock": "n/a", "status": "enabled"})")));
    QCOMPARE(option.materialId, QStringLiteral("58"));
    QCOMPARE(option.materialType, QStringLiteral("auxiliary"));
    QCOMPARE(option.standardPrice.toString(), QStringLiteral("26.5"));
}

// Each row gives a text field a value of another JSON type. Null is accepted for text, but a
// number, object, boolean or list has to raise. The record column picks the reader.
void TestInventoryRecords::textOfAnotherType_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("json");
    QTest::newRow("ledger material name as a number") << "ledger"
                                                      << R"({"materialName": 5})";
    QTest::newRow("ledger snapshot as an object") << "ledger"
                                                  << R"({"projectNameSnapshot": {"name": "x"}})";
    QTest::newRow("ledger approval as a boolean") << "ledger"
                                                  << R"({"approveStatus": true})";
    QTest::newRow("summary unit as a list") << "summary"
                                            << R"({"unitName": ["吨"]})";
    QTest::newRow("summary status as a number") << "summary"
                                                << R"({"stockStatus": 1})";
    QTest::newRow("option name as a number") << "option"
                                             << R"({"materialName": 12})";
    QTest::newRow("option status as a boolean") << "option"
                                                << R"({"status": false})";
}

void TestInventoryRecords::textOfAnotherType()
{
    QFETCH(QString, record);
    QFETCH(QString, json);
    const Json map = recordsJsonOf(json);
    // Holding the exception lets both its user-facing message and its type be checked on the same
    // failure.
    std::exception_ptr failure;
    try {
        if (record == QLatin1String("ledger")) {
            InventoryLedgerVo::fromJson(map);
        } else if (record == QLatin1String("summary")) {
            InventorySummaryVo::fromJson(map);
        } else {
            // Takes each record name other than the two above, so a misspelt name in a row would
            // be read as an option.
            InventoryMaterialOptionVo::fromJson(map);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Must come before the rethrow: std::rethrow_exception needs a non-null pointer, and a failed
    // QVERIFY leaves the function here when the reader did not throw.
    QVERIFY(failure);
    // A type failure reaches the user as the parse text.
    QCOMPARE(AppError::messageOf(failure), QStringLiteral("数据解析失败，请稍后重试"));
    QVERIFY_THROWS_EXCEPTION(TypeError, std::rethrow_exception(failure));
}

// The numbers column is a piece of the expected JSON text. Values are bare numbers without
// trailing zeros: "465.00" becomes 465 and "7.0" becomes 7. The total is supplied by the row, not
// multiplied out in the test.
void TestInventoryRecords::submitBody_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("unitPrice");
    QTest::addColumn<QString>("totalAmount");
    QTest::addColumn<QString>("numbers");
    QTest::newRow("entry of 2 at 3.5") << "2"
                                       << "3.5"
                                       << "7.0"
                                       << R"("quantity":2,"unitPrice":3.5,"totalAmount":7)";
    QTest::newRow("whole with zeros") << "10.00"
                                      << "465.00"
                                      << "4650.0000"
                                      << R"("quantity":10,"unitPrice":465,"totalAmount":4650)";
    QTest::newRow("fractions from their text") << "0.1"
                                               << "0.3"
                                               << "0.03"
                                               << R"("quantity":0.1,"unitPrice":0.3,"totalAmount":0.03)";
}

// Compares the whole serialised body as text, so key order, unexpected extra keys and quotes
// around a number would each fail the case.
void TestInventoryRecords::submitBody()
{
    QFETCH(QString, quantity);
    QFETCH(QString, unitPrice);
    QFETCH(QString, totalAmount);
    QFETCH(QString, numbers);
    InventoryConsumeSubmitBo bo;
    bo.materialId = QStringLiteral("55");
    bo.materialName = QStringLiteral("C30 商品混凝土");
    bo.unitName = QStringLiteral("立方米");
    bo.operationType = QStringLiteral("inbound");
    bo.quantity = Decimal::fromText(quantity);
    bo.unitPrice = Decimal::fromText(unitPrice);
    bo.totalAmount = Decimal::fromText(totalAmount);
    // refBillNo is not assigned above, yet is expected as an empty string instead of null or a
    // missing key. Chinese text is expected as plain characters, not as escapes.
    QCOMPARE(QString::fromStdString(bo.toJson().dump()),
             QStringLiteral(R"({"materialId":"55","materialName":"C30 商品混凝土","unitName":"立方米",)"
                            R"("operationType":"inbound","refBillNo":"",)") +
                 numbers + QLatin1Char('}'));
}

void TestInventoryRecords::ledgerMirror_data()
{
    QTest::addColumn<QString>("patch");
    QTest::addColumn<QStringList>("shown");
    // operation code, operation label, approval label, project, client, manager.
    QTest::newRow("entry, approved")
        << "{}" << QStringList{"inbound", "入库", "已通过", "金桥厂区污水站改造", "上海嘉定汽车配件有限公司",
                               "马俊峰"};
    QTest::newRow("consumption, pending")
        << R"({"operationType": "outbound", "approveStatus": "pending"})"
        << QStringList{"outbound", "出库", "审批中", "金桥厂区污水站改造", "上海嘉定汽车配件有限公司",
                       "马俊峰"};
    // Null snapshots are expected as empty texts here; the "-" placeholder belongs to the detail
    // presentation, not to the mirror.
    QTest::newRow("not submitted, no snapshots")
        << R"({"approveStatus": "not_submitted", "projectNameSnapshot": null, "clientNameSnapshot": null,
              "projectManagerNameSnapshot": null})"
        << QStringList{"inbound", "入库", "未提交", "", "", ""};
    QTest::newRow("rejected") << R"({"approveStatus": "rejected"})" << QStringList{"inbound",
                                                                                   "入库",
                                                                                   "已驳回",
                                                                                   "金桥厂区污水站改造",
                                                                                   "上海嘉定汽车配件有限公司",
                                                                                   "马俊峰"};
    // A code without a label is shown as it is, so "transfer" appears twice: once as the code and
    // once as its own label.
    QTest::newRow("unknown codes show themselves")
        << R"({"operationType": "transfer", "approveStatus": "withdrawn"})"
        << QStringList{"transfer", "transfer", "withdrawn", "金桥厂区污水站改造", "上海嘉定汽车配件有限公司",
                       "马俊峰"};
}

void TestInventoryRecords::ledgerMirror()
{
    QFETCH(QString, patch);
    QFETCH(QStringList, shown);
    const DesktopInventoryLedger ledger = DesktopInventoryLedger::fromRoot(ledgerWith(patch));
    // The extra parentheses are needed because the preprocessor would otherwise take the commas
    // inside the braces as separators of macro arguments. The order must match the shown column.
    QCOMPARE((QStringList{ledger.operationCode, ledger.operationLabel, ledger.approvalLabel,
                          ledger.projectName, ledger.clientName, ledger.projectManagerName}),
             shown);
    QCOMPARE(ledger.id, QStringLiteral("7301"));
    // The decimal keeps the scale of its text, "465.00" and not "465"; the submit body, in
    // contrast, drops those zeros.
    QCOMPARE(ledger.unitPrice.toString(), QStringLiteral("465.00"));
}

void TestInventoryRecords::currentYearFilter()
{
    // A fixed clock makes the expected range independent of the day the test runs. 4 March 2027
    // lies inside the year, so both bounds have to be derived from the year and not from the date
    // itself.
    AppClock::setSource([] { return QDateTime(QDate(2027, 3, 4), QTime(8, 0)); });
    const DesktopInventoryFilter filter = DesktopInventoryFilter::currentYear();
    // Restored before the first check, because a failing QCOMPARE returns at once and would leave
    // the fixed clock in place for later tests.
    AppClock::resetSource();
    QCOMPARE(filter.beginTime, std::optional<QString>(QStringLiteral("2027-01-01 00:00:00")));
    QCOMPARE(filter.endTime, std::optional<QString>(QStringLiteral("2027-12-31 23:59:59")));
    QVERIFY(filter.materialName.isEmpty() && !filter.operation && !filter.approvalStatus);
    // No chosen operation gives an empty code, which is also the form in which the ledger query
    // sends an unset filter.
    QCOMPARE(filter.operationCode(), QString());
    DesktopInventoryFilter chosen = filter;
    chosen.operation = DesktopInventoryOperation::outbound;
    chosen.approvalStatus = DesktopInventoryApprovalStatus::notSubmitted;
    QCOMPARE(chosen.operationCode(), QStringLiteral("outbound"));
    QCOMPARE(chosen.approvalCode(), QStringLiteral("not_submitted"));
    QCOMPARE(DesktopInventoryCodes::label(DesktopInventoryApprovalStatus::pending), QStringLiteral("审批中"));
    QCOMPARE(DesktopInventoryCodes::operationOf(QStringLiteral("inbound")),
             std::optional<DesktopInventoryOperation>(DesktopInventoryOperation::inbound));
    // An unknown code yields no value instead of falling back to a neighbouring status such as
    // pending.
    QVERIFY(!DesktopInventoryCodes::approvalStatusOf(QStringLiteral("approving")));
}

void TestInventoryRecords::ledgerQueryParameters_data()
{
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("sent");
    // These five keys are expected in each request, even when their values are empty. Range and
    // sort keys are appended after them just when they have a value.
    const QString five = QStringLiteral("pageNum=1&pageSize=10&materialName=&operationType=&approveStatus=");
    QTest::newRow("first load: the five keys alone") << ""
                                                     << ""
                                                     << ""
                                                     << "" << five;
    QTest::newRow("range and sort")
        << "2026-01-01 00:00:00"
        << "2026-12-31 23:59:59"
        << "createTime"
        << "descending"
        << five + "&params[beginTime]=2026-01-01 00:00:00&params[endTime]=2026-12-31 23:59:59"
                  "&orderByColumn=createTime&isAsc=descending";
    // The bounds are independent of each other, and so are column and direction: the empty end and
    // the empty direction drop their own keys, while beginTime and orderByColumn are still sent.
    QTest::newRow("one side of the range, a column without direction")
        << "2026-05-01 00:00:00"
        << ""
        << "quantity"
        << "" << five + "&params[beginTime]=2026-05-01 00:00:00&orderByColumn=quantity";
}

void TestInventoryRecords::ledgerQueryParameters()
{
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QFETCH(QString, column);
    QFETCH(QString, direction);
    QFETCH(QString, sent);
    InventoryLedgerQuery query;
    // An empty begin is left unassigned, whereas an empty end is assigned below, so the two sides
    // cover both ways a bound can be missing.
    if (!begin.isEmpty()) {
        query.beginTime = begin;
    }
    // An empty end is as good as none.
    query.endTime = end;
    query.orderByColumn = column;
    query.isAsc = direction;
    QStringList pairs;
    // Pairs are joined without percent-encoding, so brackets and spaces appear literally in the
    // expected text. The order of the parameters is part of the check.
    for (const auto &[name, value] : query.toQueryParameters()) {
        pairs.append(name + QLatin1Char('=') + value);
    }
    QCOMPARE(pairs.join(QLatin1Char('&')), sent);
    // The page context's names for the filters; the material name is kept trimmed.
    query.setFilterValue(QStringLiteral("materialName"), QStringLiteral("  钢管 "));
    // The filter is called approvalStatus here but lands in the approveStatus field, so the names
    // on the two sides are not interchangeable.
    query.setFilterValue(QStringLiteral("approvalStatus"), QStringLiteral("pending"));
    QCOMPARE(InventoryLedgerQuery::filterKeys(),
             (QStringList{"materialName", "operationType", "approvalStatus"}));
    QCOMPARE(query.materialName, QStringLiteral("钢管"));
    QCOMPARE(query.approveStatus, QStringLiteral("pending"));
}

// The what column uses the lookups of presented(). For items and "#status" the shown text ends
// with the tone in parentheses; "#sections" and "#header" give bare text.
void TestInventoryRecords::resolve_data()
{
    QTest::addColumn<QString>("patch");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("shown");

    // Titles and the optional project section.
    QTest::newRow("entry: its three sections") << "{}"
                                               << "#sections"
                                               << "入库流水|项目基础信息|状态信息";
    QTest::newRow("consumption") << R"({"operationType": "outbound"})"
                                 << "#sections"
                                 << "出库流水|项目基础信息|状态信息";
    // The code is trimmed before it becomes the title's prefix: " transfer " gives "transfer流水".
    QTest::newRow("unknown operation titles itself") << R"({"operationType": " transfer "})"
                                                     << "#sections"
                                                     << "transfer流水|项目基础信息|状态信息";
    // With nothing to put in front, the title falls back to the general prefix 库存.
    QTest::newRow("empty operation") << R"({"operationType": ""})"
                                     << "#sections"
                                     << "库存流水|项目基础信息|状态信息";
    // Blank text counts as missing, just like null. The base row still carries projectId and
    // projectNo, so those two do not keep the section alive.
    QTest::newRow("no project snapshot: first and last section")
        << R"({"projectNameSnapshot": null, "clientNameSnapshot": " ", "clientPrincipalSnapshot": null,
              "projectManagerNameSnapshot": ""})"
        << "#sections"
        << "入库流水|状态信息";
    // The patch leaves clientPrincipalSnapshot in place, and that one value is enough for the
    // section. The missing project name then shows as "-".
    QTest::newRow("one snapshot brings the section")
        << R"({"projectNameSnapshot": null, "clientNameSnapshot": null,
              "projectManagerNameSnapshot": null})"
        << "项目名称"
        << "- (normal)";
    QTest::newRow("header: the project") << R"({"projectNameSnapshot": " 项目 7 "})"
                                         << "#header"
                                         << "项目 7";
    // The header falls back step by step: project name, then material name, then a fixed text. A
    // blank name is skipped as if it were null.
    QTest::newRow("header: the material without a project") << R"({"projectNameSnapshot": "  "})"
                                                            << "#header"
                                                            << "C30 商品混凝土";
    QTest::newRow("header: neither") << R"({"projectNameSnapshot": null, "materialName": null})"
                                     << "#header"
                                     << "库存详情";
    // Quantity forms.
    QTest::newRow("consumption of 3 箱") << R"({"quantity": -3})"
                                         << "数量"
                                         << "-3 箱 (danger)";
    QTest::newRow("entry of 2.5 箱") << R"({"quantity": 2.5})"
                                     << "数量"
                                     << "+2.5 箱 (success)";
    QTest::newRow("zero 箱") << R"({"quantity": 0})"
                             << "数量"
                             << "0 箱 (normal)";
    QTest::newRow("trailing zeros dropped") << R"({"quantity": "1.50"})"
                                            << "数量"
                                            << "+1.5 箱 (success)";
    // Two places are kept. The half in -1.235 moves away from zero to -1.24; rounding towards
    // positive infinity would give -1.23.
    QTest::newRow("rounded half away from zero") << R"({"quantity": "-1.235"})"
                                                 << "数量"
                                                 << "-1.24 箱 (danger)";
    // The tone follows the sign before rounding: -0.004 is displayed as 0 without a minus but
    // stays danger, while an exact zero is normal.
    QTest::newRow("below a cent never -0") << R"({"quantity": "-0.004"})"
                                           << "数量"
                                           << "0 箱 (danger)";
    // A blank unit leaves no trailing space. Quantities are not grouped, so 1000 stays "+1000",
    // unlike the whole stock figures below.
    QTest::newRow("no unit") << R"({"quantity": 1000, "unitName": " "})"
                             << "数量"
                             << "+1000 (success)";
    // Stock forms.
    QTest::newRow("a million 个") << R"({"currentStock": 1000000, "unitName": "个"})"
                                  << "当前库存"
                                  << "1,000,000 个 (normal)";
    // Grouping applies to whole stock values alone: 1000000 becomes 1,000,000, but 1000.5 stays
    // ungrouped.
    QTest::newRow("fraction without separators") << R"({"currentStock": 1000.5, "unitName": "个"})"
                                                 << "当前库存"
                                                 << "1000.5 个 (normal)";
    // Being whole is decided by value, not by spelling: "-1234567.00" counts as whole, loses its
    // zeros and is grouped behind the minus.
    QTest::newRow("negative whole stock") << R"({"currentStock": "-1234567.00", "unitName": "个"})"
                                          << "当前库存"
                                          << "-1,234,567 个 (normal)";
    // Money forms.
    QTest::newRow("unit price 3") << R"({"unitPrice": 3})"
                                  << "库存单价"
                                  << "¥3.00 (normal)";
    // Money is padded to two places and, unlike stock, not grouped.
    QTest::newRow("total 1500, no separators") << R"({"totalAmount": 1500})"
                                               << "总金额"
                                               << "¥1500.00 (primary)";
    // The third decimal is a 5, so 89 cents are carried to 90 and the trailing zero stays visible.
    QTest::newRow("money rounded half away from zero") << R"({"totalAmount": "1234567.895"})"
                                                       << "总金额"
                                                       << "¥1234567.90 (primary)";
    // The sign is dropped once the amount rounds to zero, so no "-0.00" appears.
    QTest::newRow("money never -0.00") << R"({"totalAmount": "-0.004"})"
                                       << "总金额"
                                       << "¥0.00 (primary)";
    QTest::newRow("unreadable money is zero") << R"({"unitPrice": "n/a"})"
                                              << "库存单价"
                                              << "¥0.00 (normal)";
    // Statuses and texts.
    QTest::newRow("approved") << "{}"
                              << "#status"
                              << "已通过 (success)";
    // The approval is read both from the header ("#status") and from its item, so the rows between
    // them cover both places.
    QTest::newRow("rejected") << R"({"approveStatus": "rejected"})"
                              << "审批状态"
                              << "已驳回 (danger)";
    QTest::newRow("pending") << R"({"approveStatus": "pending"})"
                             << "#status"
                             << "审批中 (warning)";
    QTest::newRow("not submitted") << R"({"approveStatus": "not_submitted"})"
                                   << "审批状态"
                                   << "未提交 (muted)";
    // Trimmed like the operation code; an unknown status keeps its own text and takes the muted
    // tone.
    QTest::newRow("unknown approval") << R"({"approveStatus": " withdrawn "})"
                                      << "#status"
                                      << "withdrawn (muted)";
    QTest::newRow("settled bill") << R"({"status": "settled"})"
                                  << "单据状态"
                                  << "已结清 (success)";
    QTest::newRow("voided bill") << R"({"status": "voided"})"
                                 << "单据状态"
                                 << "已作废 (danger)";
    QTest::newRow("draft bill") << R"({"status": "draft"})"
                                << "单据状态"
                                << "草稿 (warning)";
    // A missing bill status shows "-" but keeps the warning tone, the same tone as a draft.
    QTest::newRow("empty bill") << R"({"status": null})"
                                << "单据状态"
                                << "- (warning)";
    // Seconds are cut from the display: 10:30:00 becomes 10:30.
    QTest::newRow("creation time") << "{}"
                                   << "创建时间"
                                   << "2026-11-30 10:30 (muted)";
    // A blank time gives the placeholder and keeps the muted tone of that item, whereas the
    // missing applicant below is normal.
    QTest::newRow("no creation time") << R"({"createTime": " "})"
                                      << "创建时间"
                                      << "- (muted)";
    QTest::newRow("no applicant") << R"({"createByName": null})"
                                  << "申请人"
                                  << "- (normal)";
}

// Each row checks one lookup on a freshly patched ledger.
void TestInventoryRecords::resolve()
{
    QFETCH(QString, patch);
    QFETCH(QString, what);
    QFETCH(QString, shown);
    const InventoryFlowDetailPresentation flow = InventoryFlowDetailPresentation::resolve(ledgerWith(patch));
    QCOMPARE(presented(flow, what), shown);
    // Checked on each row because this title must not vary with the record, in contrast to
    // headerTitle.
    QCOMPARE(flow.title, QStringLiteral("库存详情"));
}

// The class uses Q_OBJECT inside a .cpp file, so its moc file has to be included here, after the
// class definition; without it the meta-object would be missing at link time.
APP_TEST_GUILESS_MAIN(TestInventoryRecords)
#include "test_inventory_records.moc"
