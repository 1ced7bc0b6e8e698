/*
 * Pins how the issuer, item and profile records are read from JSON and written back, and how their
 * queries become request parameters, with no service involved. The reading, body and parameter
 * tests are table driven: a _data slot supplies input and expected text, and the slot of the same
 * name turns the result into one string and compares it. The helpers in the unnamed namespace do
 * that flattening, so a single comparison covers the fields together with their order. The last
 * tests cover query copies, filters addressed by key, and the status and company type labels.
 */
#include "core/errors.h"
#include "features/invoices/base/desktop_invoice_base_labels.h"
#include "features/invoices/base/desktop_invoice_issuer_models.h"
#include "features/invoices/base/desktop_invoice_item_models.h"
#include "features/invoices/base/desktop_invoice_profile_models.h"

#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

using namespace invoicebase;

// QTest::addColumn and QFETCH carry values in a QVariant, which needs these types declared as
// metatypes. The macro belongs at global scope and ahead of the first use, hence the full names
// here.
Q_DECLARE_METATYPE(invoicebase::DesktopInvoiceIssuer)
Q_DECLARE_METATYPE(invoicebase::DesktopInvoiceIssuerQuery)
Q_DECLARE_METATYPE(invoicebase::DesktopInvoiceItem)
Q_DECLARE_METATYPE(invoicebase::DesktopInvoiceItemQuery)
Q_DECLARE_METATYPE(invoicebase::DesktopInvoiceProfile)
Q_DECLARE_METATYPE(invoicebase::DesktopInvoiceProfileQuery)

namespace {

// The fields read, joined by "|", or the FormatError's message.
template <typename Record, typename Fields>
QString readOrFailure(const QString &json, Fields fields)
{
    // Parsing, reading and flattening all happen inside the try, so a FormatError from any of them
    // becomes comparable text. An exception of another type is not caught here.
    try {
        return fields(Record::fromJson(JsonText::parse(json.toUtf8())));
    } catch (const FormatError &error) {
        return QStringLiteral("FormatError: ") + error.message();
    }
}

// Six positions, with empty fields still holding their place: "3|甲|||false|7" is id 3, name 甲, no
// status, no remark, not the default, order 7.
QString issuerFields(const DesktopInvoiceIssuer &issuer)
{
    return QStringList{issuer.issuerId,
                       issuer.issuerName,
                       issuer.status,
                       issuer.remark,
                       issuer.defaultFlag ? QStringLiteral("true") : QStringLiteral("false"),
                       QString::number(issuer.orderNum)}
        .join(QLatin1Char('|'));
}

// A trailing bar means an empty remark, as in "42|技术服务费|enabled|".
QString itemFields(const DesktopInvoiceItem &item)
{
    return QStringList{item.itemId, item.itemName, item.status, item.remark}.join(QLatin1Char('|'));
}

// Eleven positions with the company type first, so a profile without one starts with a bar.
// "|8|甲||||||||" is id 8 and title 甲 with the other nine fields empty.
QString profileFields(const DesktopInvoiceProfile &profile)
{
    return QStringList{
        profile.companyType, profile.profileId, profile.invoiceTitle, profile.customerShortName,
        profile.phone,       profile.address,   profile.bankName,     profile.bankAccount,
        profile.taxNo,       profile.status,    profile.remark}
        .join(QLatin1Char('|'));
}

// The body is compared as text, so the order of the keys and the form of the numbers count as well
// as the values.
QString dumped(const Json &json)
{
    return QString::fromStdString(json.dump());
}

// Pairs keep the order in which the query yields them, and values are joined without URL encoding.
// The expected texts can thus show Chinese filters as they are and still pin the parameter order.
QString parameterText(const QueryParameters &parameters)
{
    QStringList pairs;
    for (const auto &[key, value] : parameters) {
        pairs.append(key + QLatin1Char('=') + value);
    }
    return pairs.join(QLatin1Char('&'));
}

} // namespace

// Qt Test calls a slot's _data function first and then runs the slot once for each row it added.
// The two are matched by name, so they must be renamed together.
class TestDesktopInvoiceBaseRecords final : public QObject
{
    Q_OBJECT

private slots:
    void issuerReading_data();
    void issuerReading();
    void itemReading_data();
    void itemReading();
    void profileReading_data();
    void profileReading();
    void issuerBodies_data();
    void issuerBodies();
    void itemBodies_data();
    void itemBodies();
    void profileBodies_data();
    void profileBodies();
    void issuerParameters_data();
    void issuerParameters();
    void itemParameters_data();
    void itemParameters();
    void profileParameters_data();
    void profileParameters();
    void copies();
    void filtersByQueryKey();
    void labels_data();
    void labels();
};

void TestDesktopInvoiceBaseRecords::issuerReading_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("read");
    // Id and name lose their outer spaces, a missing order reads as 0 and a missing flag as false.
    QTest::newRow("no order, no flag") << R"({"issuerId":" 3 ","issuerName":" 华东公司 "})"
                                       << "3|华东公司|||false|0";
    QTest::newRow("order as text") << R"({"issuerId":3,"issuerName":"甲","orderNum":"7"})"
                                   << "3|甲|||false|7";
    // 9223372036854775807 is 2^63 - 1, the largest signed 64-bit value. It must come back digit
    // for digit, which a detour through a double would not manage.
    QTest::newRow("largest order")
        << R"({"issuerId":3,"issuerName":"甲","orderNum":9223372036854775807,"defaultFlag":true})"
        << "3|甲|||true|9223372036854775807";
    QTest::newRow("null order and flag")
        << R"({"issuerId":3,"issuerName":"甲","orderNum":null,"defaultFlag":null})"
        << "3|甲|||false|0";
    // Unlike id and name, status and remark keep their spaces on reading; they are trimmed only
    // when the record is written.
    QTest::newRow("status and remark untrimmed")
        << R"({"issuerId":3,"issuerName":"甲","status":" paused ","remark":" 备注 "})"
        << "3|甲| paused | 备注 |false|0";
    // A whole number written with a fraction is refused, although the text "7" above is accepted.
    QTest::newRow("order 7.0") << R"({"issuerId":3,"issuerName":"甲","orderNum":7.0})"
                               << "FormatError: 开票主体排序格式异常";
    QTest::newRow("order -1") << R"({"issuerId":3,"issuerName":"甲","orderNum":-1})"
                              << "FormatError: 开票主体排序格式异常";
    // One more than the largest signed 64-bit value. It has to end in an error and not wrap round
    // to a negative order.
    QTest::newRow("order beyond 64 bits")
        << R"({"issuerId":3,"issuerName":"甲","orderNum":"9223372036854775808"})"
        << "FormatError: 开票主体排序格式异常";
    QTest::newRow("order as a word") << R"({"issuerId":3,"issuerName":"甲","orderNum":"七"})"
                                     << "FormatError: 开票主体排序格式异常";
    // The flag takes a JSON boolean, or null or nothing for false. Text and numbers that merely
    // look true are refused.
    QTest::newRow("flag as text") << R"({"issuerId":3,"issuerName":"甲","defaultFlag":"true"})"
                                  << "FormatError: 默认主体格式异常";
    QTest::newRow("flag as number") << R"({"issuerId":3,"issuerName":"甲","defaultFlag":1})"
                                    << "FormatError: 默认主体格式异常";
    // Two fields are wrong and only the first is reported, which fixes that the order is checked
    // before the flag.
    QTest::newRow("order before flag")
        << R"({"issuerId":3,"issuerName":"甲","orderNum":-1,"defaultFlag":"x"})"
        << "FormatError: 开票主体排序格式异常";
    QTest::newRow("blank id") << R"({"issuerId":"  ","issuerName":"甲"})"
                              << "FormatError: 开票主体缺少 issuerId";
    // With the id missing and the name blank, the id is reported.
    QTest::newRow("id before name") << R"({"issuerName":" "})"
                                    << "FormatError: 开票主体缺少 issuerId";
    // The name is reported although the order is wrong too. Together with the rows above this
    // gives the sequence id, name, order, flag.
    QTest::newRow("blank name") << R"({"issuerId":3,"issuerName":" ","orderNum":-1})"
                                << "FormatError: 开票主体缺少名称";
}

void TestDesktopInvoiceBaseRecords::issuerReading()
{
    QFETCH(QString, json);
    // QTEST compares the result with the current row's value in the named column, so "read" has to
    // match the column added in the _data function.
    QTEST(readOrFailure<DesktopInvoiceIssuer>(json, issuerFields), "read");
}

void TestDesktopInvoiceBaseRecords::itemReading_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("read");
    // A numeric id becomes text, and the missing remark reads as empty.
    QTest::newRow("number id") << R"({"itemId":42,"itemName":" 技术服务费 ","status":"enabled"})"
                               << "42|技术服务费|enabled|";
    // The status is not checked against a list of known codes: "archived" passes through with its
    // spaces.
    QTest::newRow("kept status and remark")
        << R"({"itemId":" 7 ","itemName":"咨询","status":" archived ","remark":" 说明 "})"
        << "7|咨询| archived | 说明 ";
    QTest::newRow("null status") << R"({"itemId":"7","itemName":"咨询","status":null})"
                                 << "7|咨询||";
    QTest::newRow("no id") << R"({"itemName":"咨询"})"
                           << "FormatError: 开票项目缺少 itemId";
    // A null id counts as missing, while the null status above simply reads as empty.
    QTest::newRow("null id") << R"({"itemId":null,"itemName":"咨询"})"
                             << "FormatError: 开票项目缺少 itemId";
    QTest::newRow("blank name") << R"({"itemId":"7","itemName":"   "})"
                                << "FormatError: 开票项目缺少名称";
}

void TestDesktopInvoiceBaseRecords::itemReading()
{
    QFETCH(QString, json);
    QTEST(readOrFailure<DesktopInvoiceItem>(json, itemFields), "read");
}

void TestDesktopInvoiceBaseRecords::profileReading_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("read");
    // Id and title are trimmed, but company type and short name keep their spaces. The \n in the
    // raw string is a JSON escape, whereas the one in the expected text is a real line break.
    QTest::newRow("all texts")
        << R"({"companyType":" peer ","profileId":42,"invoiceTitle":" 星河科技 ","customerShortName":" 星河 ",)"
           R"("phone":"010-1","address":"北京","bankName":"工行","bankAccount":"0012","taxNo":"91X",)"
           R"("status":"disabled","remark":"两行\n备注"})"
        << " peer |42|星河科技| 星河 |010-1|北京|工行|0012|91X|disabled|两行\n备注";
    QTest::newRow("missing texts") << R"({"profileId":"8","invoiceTitle":"甲"})"
                                   << "|8|甲||||||||";
    // A tax number sent as a JSON number keeps the digits it was written with, so 1200.0 does not
    // shrink to 1200.
    QTest::newRow("number tax number") << R"({"profileId":"8","invoiceTitle":"甲","taxNo":1200.0})"
                                       << "|8|甲||||||1200.0||";
    // Both required fields are unusable here and the id is reported first.
    QTest::newRow("no id") << R"({"profileId":"","invoiceTitle":"   "})"
                           << "FormatError: 客户开票信息缺少 profileId";
    QTest::newRow("title only spaces") << R"({"profileId":"8","invoiceTitle":"   "})"
                                       << "FormatError: 客户开票信息缺少名称";
}

void TestDesktopInvoiceBaseRecords::profileReading()
{
    QFETCH(QString, json);
    QTEST(readOrFailure<DesktopInvoiceProfile>(json, profileFields), "read");
}

void TestDesktopInvoiceBaseRecords::issuerBodies_data()
{
    QTest::addColumn<DesktopInvoiceIssuer>("issuer");
    QTest::addColumn<QString>("body");
    // Spaces around the name and remark and a blank status stand for raw input. The body must
    // carry trimmed texts, fall back to "enabled" and leave out issuerId, since the record has
    // none yet.
    DesktopInvoiceIssuer fresh;
    fresh.issuerName = QStringLiteral(" 华东公司 ");
    fresh.remark = QStringLiteral(" 备注 ");
    fresh.status = QStringLiteral("  ");
    // Starts as a copy, so the name and remark still carry their spaces and show that a stored
    // record is trimmed in the same way.
    DesktopInvoiceIssuer stored = fresh;
    stored.issuerId = QStringLiteral("12");
    stored.status = QStringLiteral(" disabled ");
    stored.defaultFlag = true;
    // The largest order also has to survive writing as a whole number, the counterpart of the
    // "largest order" reading row.
    stored.orderNum = 9223372036854775807LL;
    QTest::newRow("new")
        << fresh
        << R"({"issuerName":"华东公司","status":"enabled","remark":"备注","defaultFlag":false,"orderNum":0})";
    QTest::newRow("stored")
        << stored
        << R"({"issuerId":"12","issuerName":"华东公司","status":"disabled","remark":"备注","defaultFlag":true,"orderNum":9223372036854775807})";
}

void TestDesktopInvoiceBaseRecords::issuerBodies()
{
    QFETCH(DesktopInvoiceIssuer, issuer);
    QTEST(dumped(issuer.toJson()), "body");
}

void TestDesktopInvoiceBaseRecords::itemBodies_data()
{
    QTest::addColumn<DesktopInvoiceItem>("item");
    QTest::addColumn<QString>("body");
    // The status is left unset here, and the body still says "enabled". The empty remark is sent
    // as an empty string and not dropped.
    DesktopInvoiceItem fresh;
    fresh.itemName = QStringLiteral(" 技术服务费 ");
    DesktopInvoiceItem stored;
    // The id goes out exactly as it is held, spaces included, while name, status and remark are
    // trimmed. Reading from JSON is where an id gets trimmed.
    stored.itemId = QStringLiteral(" 7 ");
    stored.itemName = QStringLiteral("咨询");
    stored.status = QStringLiteral(" disabled ");
    stored.remark = QStringLiteral(" 说明 ");
    QTest::newRow("new, empty status")
        << fresh << R"({"itemName":"技术服务费","status":"enabled","remark":""})";
    QTest::newRow("stored id as it is")
        << stored << R"({"itemId":" 7 ","itemName":"咨询","status":"disabled","remark":"说明"})";
}

void TestDesktopInvoiceBaseRecords::itemBodies()
{
    QFETCH(DesktopInvoiceItem, item);
    QTEST(dumped(item.toJson()), "body");
}

void TestDesktopInvoiceBaseRecords::profileBodies_data()
{
    QTest::addColumn<DesktopInvoiceProfile>("profile");
    QTest::addColumn<QString>("body");
    // Only title, company type, tax number and status are set. The texts left empty still appear
    // in the body as empty strings, and the tax number keeps its leading zeros because it is text.
    DesktopInvoiceProfile fresh;
    fresh.invoiceTitle = QStringLiteral(" 星河科技 ");
    fresh.companyType = QStringLiteral("customer");
    fresh.taxNo = QStringLiteral(" 0091 ");
    fresh.status = QStringLiteral(" ");
    DesktopInvoiceProfile stored = fresh;
    stored.profileId = QStringLiteral("15");
    // Trimming removes the outer spaces but leaves the line break inside. The expected body shows
    // it as \n in a raw string, because JSON writes it as an escape.
    stored.remark = QStringLiteral(" 第一行\n第二行 ");
    stored.status = QStringLiteral("disabled");
    QTest::newRow("new: ten keys")
        << fresh
        << R"({"companyType":"customer","invoiceTitle":"星河科技","customerShortName":"","phone":"",)"
           R"("address":"","bankName":"","bankAccount":"","taxNo":"0091","status":"enabled","remark":""})";
    QTest::newRow("stored")
        << stored
        << R"({"profileId":"15","companyType":"customer","invoiceTitle":"星河科技","customerShortName":"",)"
           R"("phone":"","address":"","bankName":"","bankAccount":"","taxNo":"0091","status":"disabled",)"
           R"("remark":"第一行\n第二行"})";
}

void TestDesktopInvoiceBaseRecords::profileBodies()
{
    QFETCH(DesktopInvoiceProfile, profile);
    const Json body = profile.toJson();
    QTEST(dumped(body), "body");
    // Ten keys are written for each profile, and profileId is added as the eleventh only when it
    // is not empty.
    QCOMPARE(int(body.size()), profile.profileId.isEmpty() ? 10 : 11);
}

void TestDesktopInvoiceBaseRecords::issuerParameters_data()
{
    QTest::addColumn<DesktopInvoiceIssuerQuery>("query");
    QTest::addColumn<QString>("parameters");
    // copyWith takes the page and then the page size, so this asks for page 3 with 20 rows. The
    // filters are set on the copy afterwards.
    DesktopInvoiceIssuerQuery filtered = DesktopInvoiceIssuerQuery{}.copyWith(3, 20);
    filtered.issuerName = QStringLiteral(" 华东 ");
    filtered.status = QStringLiteral("enabled");
    // The issuer query has sort fields, but its parameters leave them out even when both hold
    // usable values; the expected text below has no orderByColumn or isAsc.
    filtered.orderByColumn = QStringLiteral("issuerName");
    filtered.isAsc = QStringLiteral("ascending");
    // Filters are trimmed before they are sent, and one that is empty after trimming is dropped
    // instead of being sent as an empty value.
    DesktopInvoiceIssuerQuery blanks;
    blanks.issuerName = QStringLiteral("  ");
    blanks.status = QStringLiteral(" ");
    QTest::newRow("default") << DesktopInvoiceIssuerQuery{} << "pageNum=1&pageSize=10";
    QTest::newRow("filters, sort never sent")
        << filtered << "pageNum=3&pageSize=20&issuerName=华东&status=enabled";
    QTest::newRow("blank filters") << blanks << "pageNum=1&pageSize=10";
}

void TestDesktopInvoiceBaseRecords::issuerParameters()
{
    QFETCH(DesktopInvoiceIssuerQuery, query);
    QTEST(parameterText(query.toQueryParameters()), "parameters");
}

void TestDesktopInvoiceBaseRecords::itemParameters_data()
{
    QTest::addColumn<DesktopInvoiceItemQuery>("query");
    QTest::addColumn<QString>("parameters");
    DesktopInvoiceItemQuery all;
    all.itemName = QStringLiteral(" 服务 ");
    all.status = QStringLiteral("enabled");
    // The third and fourth arguments are the sort column and direction. The filters set above
    // carry over into the copy.
    all = all.copyWith(2, 20, QStringLiteral("itemName"), QStringLiteral("descending"));
    QTest::newRow("all")
        << all
        << "pageNum=2&pageSize=20&itemName=服务&status=enabled&orderByColumn=itemName&isAsc=descending";
    // std::nullopt keeps the page size of 20, but an empty QString is a given value and clears the
    // direction. Column and direction are sent as a pair, so the column is then dropped too.
    QTest::newRow("column without direction")
        << all.copyWith(2, std::nullopt, QStringLiteral("itemName"), QString())
        << "pageNum=2&pageSize=20&itemName=服务&status=enabled";
    // The short word "desc" is not accepted as a direction; it takes "descending" for the pair to
    // be sent.
    QTest::newRow("short direction word")
        << DesktopInvoiceItemQuery{}.withOrderBy("status", "desc") << "pageNum=1&pageSize=10";
    QTest::newRow("blank column") << DesktopInvoiceItemQuery{}.withOrderBy("  ", "ascending")
                                  << "pageNum=1&pageSize=10";
    // The column is trimmed before it is sent, whereas a column of nothing but spaces, as in the
    // row above, removes the whole sort.
    QTest::newRow("trimmed column") << DesktopInvoiceItemQuery{}.withOrderBy(" status ", "ascending")
                                    << "pageNum=1&pageSize=10&orderByColumn=status&isAsc=ascending";
    DesktopInvoiceItemQuery blank;
    blank.itemName = QStringLiteral("   ");
    QTest::newRow("blank filter") << blank << "pageNum=1&pageSize=10";
}

void TestDesktopInvoiceBaseRecords::itemParameters()
{
    QFETCH(DesktopInvoiceItemQuery, query);
    QTEST(parameterText(query.toQueryParameters()), "parameters");
}

void TestDesktopInvoiceBaseRecords::profileParameters_data()
{
    QTest::addColumn<DesktopInvoiceProfileQuery>("query");
    QTest::addColumn<QString>("parameters");
    // Spaces surround some of the values, including the sort column, to show that each is trimmed
    // on its way into the parameters.
    DesktopInvoiceProfileQuery all;
    all.companyType = QStringLiteral(" customer ");
    all.taxNo = QStringLiteral(" 91X ");
    all.invoiceTitle = QStringLiteral(" 星河 ");
    all.customerShortName = QStringLiteral("星");
    all.phone = QStringLiteral("010");
    all.status = QStringLiteral("disabled");
    all = all.copyWith(4, 50, QStringLiteral(" taxNo "), QStringLiteral("descending"));
    // Company type and tax number come before pageNum here, while the issuer and item queries
    // start with the paging. The text comparison makes that order part of what is tested.
    QTest::newRow("all, tax number before paging")
        << all
        << "companyType=customer&taxNo=91X&pageNum=4&pageSize=50&invoiceTitle=星河&customerShortName=星"
           "&phone=010&status=disabled&orderByColumn=taxNo&isAsc=descending";
    // An empty direction drops the column as well, and paging stays at the defaults of page 1 and
    // 10 rows.
    QTest::newRow("sort column without direction")
        << DesktopInvoiceProfileQuery{}.withOrderBy("taxNo", "") << "pageNum=1&pageSize=10";
    QTest::newRow("unknown direction")
        << DesktopInvoiceProfileQuery{}.withOrderBy("taxNo", "asc") << "pageNum=1&pageSize=10";
    QTest::newRow("descending") << DesktopInvoiceProfileQuery{}.withOrderBy("taxNo", "descending")
                                << "pageNum=1&pageSize=10&orderByColumn=taxNo&isAsc=descending";
}

void TestDesktopInvoiceBaseRecords::profileParameters()
{
    QFETCH(DesktopInvoiceProfileQuery, query);
    QTEST(parameterText(query.toQueryParameters()), "parameters");
}

// copyWith returns a changed copy; arguments left out, or given as std::nullopt, keep the value of
// the query it is called on.
void TestDesktopInvoiceBaseRecords::copies()
{
    DesktopInvoiceIssuerQuery issuers;
    issuers.issuerName = QStringLiteral("华东");
    const DesktopInvoiceIssuerQuery paged = issuers.copyWith(3);
    QCOMPARE(paged.pageNum, 3);
    QCOMPARE(paged.pageSize, 10);
    QCOMPARE(paged.issuerName, QStringLiteral("华东"));
    // Taken from the original query and not from the paged copy, with the page size as the second
    // argument.
    QCOMPARE(issuers.copyWith(1, 50).pageSize, 50);

    DesktopInvoiceItemQuery items =
        DesktopInvoiceItemQuery{}.copyWith(2, 20, QStringLiteral("status"), QStringLiteral("ascending"));
    items.status = QStringLiteral("enabled");
    // Only the page is given, so size, sort column, direction and the status set after the first
    // copy must all carry over.
    const DesktopInvoiceItemQuery kept = items.copyWith(5);
    QCOMPARE(kept.pageNum, 5);
    QCOMPARE(kept.pageSize, 20);
    QCOMPARE(kept.orderByColumn, QStringLiteral("status"));
    QCOMPARE(kept.isAsc, QStringLiteral("ascending"));
    QCOMPARE(kept.status, QStringLiteral("enabled"));

    DesktopInvoiceProfileQuery profiles;
    profiles.taxNo = QStringLiteral("91");
    const DesktopInvoiceProfileQuery sorted =
        profiles.copyWith(1, std::nullopt, QStringLiteral("address"), QStringLiteral("descending"));
    QCOMPARE(sorted.taxNo, QStringLiteral("91"));
    QCOMPARE(sorted.orderByColumn, QStringLiteral("address"));
    // withPage, too, has to keep the sort, or turning the page would change the order of the rows.
    QCOMPARE(sorted.withPage(2).isAsc, QStringLiteral("descending"));
}

void TestDesktopInvoiceBaseRecords::filtersByQueryKey()
{
    DesktopInvoiceProfileQuery profiles;
    // The list comes back in this order with companyType and taxNo ahead of the title, as they are
    // in the request parameters.
    const QStringList keys = DesktopInvoiceProfileQuery::filterKeys();
    QCOMPARE(keys,
             (QStringList{"companyType", "taxNo", "invoiceTitle", "customerShortName", "phone", "status"}));
    for (const QString &key : keys) {
        // Each key gets a value built from its own name, so two keys that ended up in the same
        // field would be noticed when read back.
        profiles.setFilterValue(key, key + QStringLiteral("-value"));
    }
    // Looks at the field itself. Setting and reading by key could agree with each other and still
    // both use the wrong field.
    QCOMPARE(profiles.customerShortName, QStringLiteral("customerShortName-value"));
    for (const QString &key : keys) {
        QCOMPARE(profiles.filterValue(key), key + QStringLiteral("-value"));
    }
    // The address is part of the profile record but not a filter key, so setting it is ignored and
    // reading it gives an empty string.
    profiles.setFilterValue(QStringLiteral("address"), QStringLiteral("x"));
    QCOMPARE(profiles.filterValue(QStringLiteral("address")), QString());

    DesktopInvoiceItemQuery items;
    items.setFilterValue(QStringLiteral("itemName"), QStringLiteral("服务"));
    QCOMPARE(items.itemName, QStringLiteral("服务"));
    // The keys of the item and issuer queries follow the same pattern, with the name first and the
    // status last.
    QCOMPARE(DesktopInvoiceItemQuery::filterKeys(), (QStringList{"itemName", "status"}));
    DesktopInvoiceIssuerQuery issuers;
    issuers.setFilterValue(QStringLiteral("status"), QStringLiteral("disabled"));
    QCOMPARE(issuers.filterValue(QStringLiteral("status")), QStringLiteral("disabled"));
    QCOMPARE(DesktopInvoiceIssuerQuery::filterKeys(), (QStringList{"issuerName", "status"}));
}

// Each row sends one code through both label functions. A code that belongs to the other function
// comes back unchanged, so "enabled" is 启用 as a status but stays "enabled" as a company type.
void TestDesktopInvoiceBaseRecords::labels_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("companyType");
    QTest::newRow("enabled") << "enabled"
                             << "启用"
                             << "enabled";
    QTest::newRow("disabled") << "disabled"
                              << "停用"
                              << "disabled";
    QTest::newRow("customer") << "customer"
                              << "customer"
                              << "客户";
    QTest::newRow("peer") << "peer"
                          << "peer"
                          << "同行";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    // Codes are matched exactly. Reading keeps the spaces of a status, so such a value reaches the
    // label function as it came and is shown raw.
    QTest::newRow("untrimmed code shown raw") << " enabled "
                                              << " enabled "
                                              << " enabled ";
}

void TestDesktopInvoiceBaseRecords::labels()
{
    QFETCH(QString, code);
    QTEST(invoicebase::statusLabel(code), "status");
    QTEST(invoicebase::companyTypeLabel(code), "companyType");
    // Besides the lookup, the lists themselves are pinned: two statuses with "enabled" first, and
    // 同行 as the last company type.
    QCOMPARE(invoicebase::statusLabels().size(), 2);
    QCOMPARE(invoicebase::statusLabels().front().code, QStringLiteral("enabled"));
    QCOMPARE(invoicebase::companyTypeLabels().back().label, QStringLiteral("同行"));
}

APP_TEST_GUILESS_MAIN(TestDesktopInvoiceBaseRecords)
#include "test_desktop_invoice_base_records.moc"
