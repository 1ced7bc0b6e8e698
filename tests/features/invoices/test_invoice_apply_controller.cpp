/*
 * Drives the desktop invoice application form against a local HTTP service and checks both what
 * the form reports and which requests reach that service. A seeded world joins the service, its
 * route state, a signed-in client and the form, so a test can change stored data or inject a fault
 * between calls. Choices pass through validation or are built into a draft, which is then
 * submitted or updated, and the stored bodies are read back. Tests of overlapping or late work
 * hold a reply with a delay longer than the wait allowed for the second call.
 */
#include "core/errors.h"
#include "core/number_rule.h"
#include "features/invoices/desktop_invoice_apply_controller.h"
#include "features/invoices/invoice_apply_controller.h"
#include "features/invoices/invoice_apply_repository.h"

#include "service/fault.h"
#include "service/invoice_apply_routes.h"
#include "support/api_fixture.h"
#include "support/dict_rows.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>
#include <optional>

using namespace invoiceform;

namespace {

using OrderedJson = nlohmann::ordered_json;

// These paths serve two purposes: counting the requests that arrived and choosing the request a
// fault applies to. They have to equal the paths the form really requests, since a count for a
// mistyped path would be zero.
const char *const applyTypePath = "/system/dict/data/type/erp_invoice_apply_type";
const char *const invoiceTypePath = "/system/dict/data/type/erp_invoice_type";
const char *const stagePath = "/system/dict/data/type/erp_invoice_stage";
const char *const taxRatePath = "/system/dict/data/type/erp_tax_rate";
const char *const profileOptionsPath = "/erp/selector/invoice-profile/options";
const char *const itemOptionsPath = "/erp/selector/invoice-item/options";
const char *const issuerOptionsPath = "/erp/selector/invoiceIssuers";
const char *const projectOptionsPath = "/erp/selector/project/options";
// Creating and updating share this path, so a fault has to be set for POST to hit a submit and for
// PUT to hit an update.
const char *const applySavePath = "/erp/finance/invoice";

// The ids are tied together across the lists: profile 501 owns projects 801 and 802, application
// 901 refers to 501, 601, 701 and 801, and the tests expect exactly these values. Changing an id
// here means changing the expectations too.
InvoiceApplyRoutesSeed formSeed()
{
    InvoiceApplyRoutesSeed seed;
    seed.dictionaries["erp_invoice_apply_type"] =
        dictRows({{"project", "项目开票"}, {"no_project", "无项目开票"}});
    seed.dictionaries["erp_invoice_type"] = dictRows({{"special", "专票"}, {"normal", "普票"}});
    seed.dictionaries["erp_invoice_stage"] =
        dictRows({{"advance", "预付款"}, {"middle", "中期款"}, {"final", "尾款"}, {"all_issued", "全款"}});
    seed.dictionaries["erp_tax_rate"] = dictRows({{"6", "6%"}, {"13", "13%"}});
    InvoiceApplyDomainSeed &factory = seed.factory;
    factory.profiles = {
        {{"profileId", 501}, {"invoiceTitle", "上海宏建建材有限公司"}, {"customerShortName", "宏建"}}};
    factory.invoiceItems = {{{"itemId", 601}, {"itemName", "工程款"}}};
    factory.issuers = {{{"issuerId", 701}, {"issuerName", "本公司"}}};
    // Project 803 belongs to client 599, so an edit load for profile 501 has to give 801 and 802
    // without it. With no foreign project in the seed, a lost client filter would go unnoticed.
    factory.projects = {
        {{"projectId", 801}, {"projectNo", "P-801"}, {"projectName", "一号楼"}, {"clientProfileId", 501}},
        {{"projectId", 802}, {"projectNo", "P-802"}, {"projectName", "二号楼"}, {"clientProfileId", 501}},
        {{"projectId", 803}, {"projectNo", "P-803"}, {"projectName", "他人项目"}, {"clientProfileId", 599}}};
    // The line has two ids: 9011 identifies the stored line, while 601 points at the item chosen
    // from the option list. The edit load must bring back 9011 so that a later save can name the
    // same line.
    const OrderedJson line = {{"invoiceItemId", 9011},   {"invoiceItemMasterId", 601},
                              {"invoiceItem", "工程款"}, {"invoiceAmount", "500.00"},
                              {"invoiceType", "normal"}, {"invoiceStage", "advance"},
                              {"taxRate", "6"}};
    // The two applications differ in what the edit load depends on: 901 has a profile, a line and
    // a relation with id 71, while 902 has an empty profile id and neither lines nor relations.
    factory.applications = {
        {{"invoiceApplyId", 901},
         {"billNo", "FP-901"},
         {"applyType", "project"},
         {"profileId", "501"},
         {"invoiceTitle", "上海宏建建材有限公司"},
         {"invoiceIssuerId", 701},
         {"invoiceIssuerName", "本公司"},
         {"invoiceItem", "工程款"},
         {"invoiceAmount", "500.00"},
         {"invoiceType", "normal"},
         {"invoiceStage", "advance"},
         {"taxRate", "6"},
         {"status", "draft"},
         {"approveStatus", "back"},
         {"items", OrderedJson::array({line})},
         {"relationItems",
          OrderedJson::array({{{"relationId", 71}, {"projectId", 801}, {"invoiceStatus", "advance"}}})}},
        {{"invoiceApplyId", 902},
         {"billNo", "FP-902"},
         {"applyType", "no_project"},
         {"profileId", ""},
         {"invoiceItem", "工程款"},
         {"invoiceAmount", "80"},
         {"invoiceType", "normal"},
         {"invoiceStage", "advance"},
         {"taxRate", "6"},
         {"remark", "零星开票"}}};
    return seed;
}

// One form over the factory repository of a signed-in client of the local service.
struct ApplyControllerWorld
{
    // Members are destroyed in reverse order, so the form goes before the fixture whose client its
    // repository was built over. Keep the fixture first.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<InvoiceApplyRouteState> routes;
    std::unique_ptr<DesktopInvoiceApplyController> form;

    // The seed is taken by value and moved into the routes, so a test that needs different data
    // edits its own copy before construction and goes through the route state afterwards.
    explicit ApplyControllerWorld(InvoiceApplyRoutesSeed seed = formSeed())
    {
        // The returned state is kept because it is the way to change stored data while the service
        // runs and to read the bodies that were created or updated.
        routes = installInvoiceApplyRoutes(fixture.service, std::move(seed));
        fixture.signIn();
        form = std::make_unique<DesktopInvoiceApplyController>(
            new InvoiceApplyController(std::make_shared<InvoiceApplyRepository>(*fixture.client)));
    }

    // Counts since the world was built, not since the last load. A read answered with a fault is
    // counted as well, which lets a test show that a failed load still asked for everything.
    std::size_t reads(const char *path) const { return fixture.service.requests("GET", path).size(); }
    // Sums the seven reads of one option load, so a full load adds 7 and a second one brings the
    // total to 14. The project options are left out because they belong to the edit load.
    std::size_t optionReads() const
    {
        std::size_t count = 0;
        for (const char *path : {applyTypePath, invoiceTypePath, stagePath, taxRatePath, profileOptionsPath,
                                 itemOptionsPath, issuerOptionsPath}) {
            count += reads(path);
        }
        return count;
    }
};

// Keeps the order of the options, so comparing the result also checks that the form lists them as
// the service sent them.
template <typename Option>
QStringList valuesOf(const QList<Option> &options)
{
    QStringList values;
    for (const Option &option : options) {
        values.append(option.value);
    }
    return values;
}

// Every option list of the form, one line each, for comparing a whole state.
QStringList allLists(const DesktopInvoiceApplyController &form)
{
    // The result has seven entries in a fixed order: four dictionaries by value, then profiles,
    // items and issuers as id and name. An empty list still gives an empty entry, so the entries
    // after it keep their places.
    QStringList lines{valuesOf(form.applyTypes()).join(','), valuesOf(form.invoiceTypes()).join(','),
                      valuesOf(form.invoiceStages()).join(','), valuesOf(form.taxRates()).join(',')};
    QStringList profiles;
    for (const DesktopInvoiceProfile &profile : form.profiles()) {
        profiles.append(profile.profileId + QLatin1Char(':') + profile.invoiceTitle);
    }
    QStringList items;
    for (const DesktopInvoiceItem &item : form.invoiceItems()) {
        items.append(item.id + QLatin1Char(':') + item.name);
    }
    QStringList issuers;
    for (const DesktopInvoiceIssuerOption &issuer : form.issuers()) {
        issuers.append(issuer.id + QLatin1Char(':') + issuer.name);
    }
    lines << profiles.join(',') << items.join(',') << issuers.join(',');
    return lines;
}

// Derives the project number from the id, so 801 gives P-801, and fills the other fields with
// fixed values. The name matters to the tests, as a draft carries it as the relation's name
// snapshot.
DesktopInvoiceProject project(const QString &id, const QString &name)
{
    return {id,
            QStringLiteral("P-") + id,
            name,
            QStringLiteral("宏建"),
            std::nullopt,
            QStringLiteral("王经理"),
            QStringLiteral("1000")};
}

// A complete set of choices for a new project invoice of profile 501.
DesktopInvoiceApplyFormValues formValues()
{
    // The blanks around the amount, stage and remark are deliberate test input: the draft must
    // hold 1200.50 and advance without them. Tests start from this set and alter just the field
    // they are about.
    DesktopInvoiceApplyFormValues values;
    values.amount = QStringLiteral(" 1200.50 ");
    values.applyType = {QStringLiteral("project"), QStringLiteral("项目开票")};
    values.stageCode = QStringLiteral(" advance ");
    values.invoiceType = {QStringLiteral("normal"), QStringLiteral("普票")};
    values.issuer = DesktopInvoiceIssuerOption{QStringLiteral("701"), QStringLiteral("本公司")};
    values.invoiceItem = {QStringLiteral("601"), QStringLiteral("工程款")};
    // A remark of blanks alone has to end up as no remark on the line, not as an empty or blank
    // text.
    values.itemRemark = QStringLiteral("  ");
    values.profile = {QStringLiteral("501"),
                      QStringLiteral("上海宏建建材有限公司"),
                      QStringLiteral("宏建"),
                      QStringLiteral("91310000"),
                      QStringLiteral("工行"),
                      QStringLiteral("6222"),
                      std::nullopt};
    // The relation has no stored id or receipt status, as for a project that was just picked. Its
    // category is a stage code.
    values.relations = {{project(QStringLiteral("801"), QStringLiteral("一号楼")), QStringLiteral("advance"),
                         std::nullopt, std::nullopt}};
    values.remark = QStringLiteral(" 三月开票 ");
    values.taxRate = DesktopInvoiceOption{QStringLiteral("6"), QStringLiteral("6%")};
    return values;
}

// The stored application 901 as the edit load gives it, with a second line that is never kept.
DesktopInvoiceDraft storedDraft()
{
    // The values here differ from those of the form on purpose, so a test can tell which side a
    // field of the built draft came from.
    InvoiceApplyRequest request;
    request.invoiceApplyId = QStringLiteral("901");
    request.billNo = QStringLiteral("FP-901");
    request.status = QStringLiteral("draft");
    request.approveStatus = QStringLiteral("back");
    // Issuer 700 is not the 701 of the form values. If both were the same, nothing would show
    // whether the chosen or the stored issuer went into the request.
    request.invoiceIssuerId = QStringLiteral("700");
    request.invoiceIssuerName = QStringLiteral("旧开票主体");
    InvoiceItemRequest first;
    first.invoiceItemId = QStringLiteral("9011");
    InvoiceItemRequest second;
    second.invoiceItemId = QStringLiteral("9012");
    // With two stored lines, a draft that copied the stored list would have two items, and one
    // that took the wrong line would carry 9012 instead of 9011.
    request.items = {first, second};
    return {request};
}

// Gives the JSON text of a field, so a string keeps its quotes: "1200.50" sent as a string differs
// from the number 1200.50. A missing key gives a marker of its own, which keeps it apart from a
// null, whose text would be null.
QString bodyText(const OrderedJson &body, const char *key)
{
    const auto found = body.find(key);
    return found == body.end() ? QStringLiteral("<absent>") : QString::fromStdString(found->dump());
}

} // namespace

// Qt Test runs the private slots as tests in the order of declaration. A slot ending in _data is
// not a test itself: it fills the table for the slot of the same name, which then runs once per
// row. Tests that need the service build a fresh world inside the slot, so no stored data or
// request count passes from one row to the next.
class TestInvoiceApplyController final : public QObject
{
    Q_OBJECT

private slots:
    void optionsLoadTogetherOnce();
    void emptyApplyTypesLoadAllSevenAgain();
    void oneFailedReadChangesNoList_data();
    void oneFailedReadChangesNoList();
    void secondLoadWhileOneRunsReturnsAtOnce();
    void buildDraftRefusals_data();
    void buildDraftRefusals();
    void validationNamesTheFirstFailingField_data();
    void validationNamesTheFirstFailingField();
    void newDraftCarriesNoStoredIds();
    void groupedAmountGoesAsPlainDigits();
    void editedDraftKeepsStoredIds_data();
    void editedDraftKeepsStoredIds();
    void twoRelations();
    void profileLabel_data();
    void profileLabel();
    void submitOutcomes_data();
    void submitOutcomes();
    void secondSaveWhileOneRunsIsRefused();
    void updateOutcomes();
    void editLoad_data();
    void editLoad();
    void failedEditLoadIsThrownAndHeard();
    void factoryOffersEveryStage();
    void disposedFormHearsNoLateReplies_data();
    void disposedFormHearsNoLateReplies();
};

// Covers the plain path of the option load: a first load fills the seven lists with one request
// per path, a repeated one is free, and a forced one asks again.
void TestInvoiceApplyController::optionsLoadTogetherOnce()
{
    ApplyControllerWorld world;
    DesktopInvoiceApplyController &form = *world.form;
    QVERIFY(awaitOutcome(form.loadOptions()).done);
    QVERIFY(!form.isLoading());
    QVERIFY(!form.optionsError());
    // The expected order is that of the seed, not sorted: special stands before normal, as in the
    // dictionary.
    QCOMPARE(allLists(form),
             (QStringList{"project,no_project", "special,normal", "advance,middle,final,all_issued", "6,13",
                          "501:上海宏建建材有限公司", "601:工程款", "701:本公司"}));
    // The label joins title and short name with two spaces.
    QCOMPARE(form.profiles().at(0).displayLabel(), QStringLiteral("上海宏建建材有限公司  宏建"));
    for (const char *path : {applyTypePath, invoiceTypePath, stagePath, taxRatePath, profileOptionsPath,
                             itemOptionsPath, issuerOptionsPath}) {
        QCOMPARE(world.reads(path), std::size_t(1));
    }

    // Loaded apply types make an unforced load return without a request; forcing reloads all seven.
    QVERIFY(awaitOutcome(form.loadOptions()).done);
    // The counts are totals: still 7 shows that the second call sent nothing, and 14 below is the
    // first seven plus the seven of the forced load.
    QCOMPARE(world.optionReads(), std::size_t(7));
    QVERIFY(awaitOutcome(form.loadOptions(true)).done);
    QCOMPARE(world.optionReads(), std::size_t(14));
}

// An empty apply type list leaves the options unloaded, so the next load goes out without being
// forced, even though the other lists were filled.
void TestInvoiceApplyController::emptyApplyTypesLoadAllSevenAgain()
{
    InvoiceApplyRoutesSeed seed = formSeed();
    // The entry has to be removed before the world is built, because the constructor moves the
    // seed into the routes.
    seed.dictionaries.erase("erp_invoice_apply_type");
    ApplyControllerWorld world(std::move(seed));
    DesktopInvoiceApplyController &form = *world.form;
    QVERIFY(awaitOutcome(form.loadOptions()).done);
    QVERIFY(form.applyTypes().isEmpty());
    // The other lists count for nothing: only the apply types mark the options as loaded.
    QCOMPARE(valuesOf(form.invoiceTypes()), (QStringList{"special", "normal"}));

    world.routes->change([](InvoiceApplyRoutesSeed &stored) {
        stored.dictionaries["erp_invoice_apply_type"] = dictRows({{"project", "项目开票"}});
    });
    QVERIFY(awaitOutcome(form.loadOptions()).done);
    // Both loads read all seven paths, 7 + 7 = 14. A load that fetched just the missing list would
    // stop at 8.
    QCOMPARE(world.optionReads(), std::size_t(14));
    QCOMPARE(valuesOf(form.applyTypes()), QStringList{"project"});
}

// The failing read is taken from the start, the middle and the end of the load. A form that stored
// lists as they arrived would pass the first case more easily than the last, where six good
// replies are already in.
void TestInvoiceApplyController::oneFailedReadChangesNoList_data()
{
    QTest::addColumn<QString>("failingPath");
    QTest::newRow("only the issuers, read last") << QString::fromLatin1(issuerOptionsPath);
    QTest::newRow("the apply types, read first") << QString::fromLatin1(applyTypePath);
    QTest::newRow("the profiles") << QString::fromLatin1(profileOptionsPath);
}

// An option load replaces its lists together or not at all. The test loads once, changes the
// stored data, lets one read of the reload fail, and compares the whole state with the one
// remembered before.
void TestInvoiceApplyController::oneFailedReadChangesNoList()
{
    QFETCH(QString, failingPath);
    ApplyControllerWorld world;
    DesktopInvoiceApplyController &form = *world.form;
    QVERIFY(awaitOutcome(form.loadOptions()).done);
    const QStringList loaded = allLists(form);

    // The seven lists are all changed here, so any list that was replaced by the failed reload
    // would show in the comparison.
    world.routes->change([](InvoiceApplyRoutesSeed &stored) {
        stored.dictionaries["erp_invoice_apply_type"] = dictRows({{"no_project", "无项目开票"}});
        stored.dictionaries["erp_invoice_type"] = dictRows({{"special", "专票"}});
        stored.dictionaries["erp_invoice_stage"] = dictRows({{"final", "尾款"}});
        stored.dictionaries["erp_tax_rate"] = dictRows({{"13", "13%"}});
        stored.factory.profiles.push_back({{"profileId", 502}, {"invoiceTitle", "新抬头"}});
        stored.factory.invoiceItems.push_back({{"itemId", 602}, {"itemName", "设计费"}});
        stored.factory.issuers.push_back({{"issuerId", 702}, {"issuerName", "分公司"}});
    });
    // The fault is used up by one request, which is why the load at the end of the test succeeds
    // without removing it.
    world.fixture.service.fault("GET", failingPath.toStdString(), Fault::envelopeCode(500, "选项服务不可用"));
    // The awaited call finishes normally although a read failed: the failure is found in
    // optionsError, with the service's own text.
    QVERIFY(awaitOutcome(form.loadOptions(true)).done);
    QCOMPARE(form.optionsError(), std::optional(QStringLiteral("选项服务不可用")));
    QVERIFY(!form.isLoading());
    // Every read ran to its end, and none of them replaced its list.
    QCOMPARE(world.optionReads(), std::size_t(14));
    QCOMPARE(allLists(form), loaded);

    // The next load clears the error and takes all seven.
    QVERIFY(awaitOutcome(form.loadOptions(true)).done);
    QVERIFY(!form.optionsError());
    // The new entries stand behind the old ones because the change above appended them to the
    // seeded lists.
    QCOMPARE(allLists(form),
             (QStringList{"no_project", "special", "final", "13", "501:上海宏建建材有限公司,502:新抬头",
                          "601:工程款,602:设计费", "701:本公司,702:分公司"}));
}

// A load that is asked for while another runs must neither wait for it nor send requests, even
// when it is forced.
void TestInvoiceApplyController::secondLoadWhileOneRunsReturnsAtOnce()
{
    ApplyControllerWorld world;
    // The 300 ms delay must stay longer than the 100 ms allowed for the second load below.
    // Otherwise the first load could be over by then and the overlap would not be tested.
    world.fixture.service.fault("GET", issuerOptionsPath, Fault::delay(300));
    DesktopInvoiceApplyController &form = *world.form;
    int changes = 0;
    QObject::connect(&form, &ChangeNotifier::changed, [&changes] { ++changes; });
    // The outcome is shared with the recording coroutine, which fills it while the test goes on
    // and looks at its done flag.
    auto first = std::make_shared<Outcome<void>>();
    QCoro::Task<void> running = recordOutcome(form.loadOptions(), first);
    // This holds before the event loop has run again, so the load marks itself as running within
    // the call and a second call can see it at once.
    QVERIFY(form.isLoading());
    // If the second load waited for the first, it would not be done after 100 ms and the next
    // check would fail.
    const Outcome<void> second = awaitOutcome(form.loadOptions(true), std::chrono::milliseconds(100));
    QVERIFY(second.done);
    QVERIFY(!first->done);
    QVERIFY(form.isLoading());
    QVERIFY(waitUntil([&] { return first->done; }));
    QCOMPARE(world.optionReads(), std::size_t(7));
    // One load accounts for both notifications, so the call that returned at once added none.
    QCOMPARE(changes, 2);
    QCOMPARE(valuesOf(form.applyTypes()), (QStringList{"project", "no_project"}));
    QCOMPARE(form.issuers().size(), 1);
}

// Each row breaks the amount, the stage or both, and names the message buildDraft must give. The
// rows for zero, a negative value and unreadable text share one message.
void TestInvoiceApplyController::buildDraftRefusals_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QString>("message");
    const QString amount = DesktopInvoiceApplyController::amountMessage;
    const QString stage = DesktopInvoiceApplyController::stageMessage;
    QTest::newRow("empty amount") << ""
                                  << "advance" << amount;
    QTest::newRow("blank amount") << "   "
                                  << "advance" << amount;
    // A unit behind the number makes the whole text unreadable: the leading 12 is not taken for
    // the amount.
    QTest::newRow("not a number") << "12元"
                                  << "advance" << amount;
    QTest::newRow("sub-cent") << "1.005"
                              << "advance" << amount;
    // A positive amount is never told it must be above zero: the rule it breaks is named.
    QTest::newRow("more digits than the service keeps")
        << "123456789012345678901234567890"
        << "advance"
        << NumberRule::message(NumberRule::Fault::Digits, NumberRule::money(QStringLiteral("开票金额")));
    // Commas are accepted just as thousands separators: 1,280.50 is read in another test, while
    // 1,2000 has four digits after the comma and is refused.
    QTest::newRow("grouping in fours") << "1,2000"
                                       << "advance" << amount;
    QTest::newRow("zero with two decimals") << "0.00"
                                            << "advance" << amount;
    QTest::newRow("negative") << "-5"
                              << "advance" << amount;
    // The text holds full-width forms of 1 and 2. They are digits in Unicode, yet the amount has
    // to be written in plain ones.
    QTest::newRow("full-width digits") << "１２"
                                       << "advance" << amount;
    QTest::newRow("blank stage") << "100"
                                 << "  " << stage;
    // Amount and stage are both wrong here, so the message shows which check comes first.
    QTest::newRow("the amount is checked first") << "0"
                                                 << "" << amount;
}

// buildDraft checks the amount and the stage itself and throws an ArgumentError, so a draft with
// bad values does not come into being even when validation was not called before.
void TestInvoiceApplyController::buildDraftRefusals()
{
    QFETCH(QString, amount);
    QFETCH(QString, stage);
    QFETCH(QString, message);
    ApplyControllerWorld world;
    DesktopInvoiceApplyFormValues values = formValues();
    values.amount = amount;
    values.stageCode = stage;
    // Reaching the line after buildDraft is the failure. Nothing is awaited or requested, since
    // the draft is built from the values alone.
    try {
        world.form->buildDraft(values);
        QFAIL("the draft was built");
    } catch (const ArgumentError &error) {
        QCOMPARE(error.message(), message);
    }
}

// The change column is a list of words that the test reads: type, issuer and category take a value
// away, other selects an invoice without a project, and amount makes the last word the amount. A
// field of -1 stands for no error.
void TestInvoiceApplyController::validationNamesTheFirstFailingField_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("complete") << "" << -1 << "";
    // Three fields fail in this row, as the last word, amount, becomes the amount text and is no
    // number. Just the type is reported, because it is checked first.
    QTest::newRow("no type though all is missing")
        << "type issuer amount" << int(InvoiceApplyField::applyType) << "请选择类型";
    QTest::newRow("blank issuer id") << "issuer" << int(InvoiceApplyField::issuer) << "请选择开票主体";
    QTest::newRow("three decimals") << "amount 1.005" << int(InvoiceApplyField::amount) << "请填写开票金额";
    // Validation tells zero apart from an amount it cannot read, with a text of its own. In
    // buildDraft both give the same message.
    QTest::newRow("zero") << "amount 0.00" << int(InvoiceApplyField::amount) << "开票金额必须大于 0";
    QTest::newRow("thirty digits") << "amount 123456789012345678901234567890"
                                   << int(InvoiceApplyField::amount)
                                   << NumberRule::message(NumberRule::Fault::Digits,
                                                          NumberRule::money(QStringLiteral("开票金额")));
    // The value has 14 digits before the point and 2 after it, 16 together. Its decimals are fine,
    // so it is refused for the number of digits.
    QTest::newRow("sixteen digits with decimals")
        << "amount 12345678901234.56" << int(InvoiceApplyField::amount)
        << NumberRule::message(NumberRule::Fault::Digits, NumberRule::money(QStringLiteral("开票金额")));
    QTest::newRow("full-width digits") << "amount １２" << int(InvoiceApplyField::amount) << "请填写开票金额";
    QTest::newRow("row without category")
        << "category" << int(InvoiceApplyField::projectCategory) << "请选择关联项目的发票类别";
    // The row still has no category, but with the type no_project that is allowed, so no error is
    // expected.
    QTest::newRow("other type needs no row") << "category other" << -1 << "";
}

// Starts from a complete form state, takes away what the row names, and expects no error or
// exactly one, with its field and text.
void TestInvoiceApplyController::validationNamesTheFirstFailingField()
{
    QFETCH(QString, change);
    QFETCH(int, field);
    QFETCH(QString, message);
    // Skipping empty parts matters for the first row: an empty text gives an empty list and not a
    // list with one empty word.
    const QStringList changes = change.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    ApplyControllerWorld world;
    DesktopInvoiceApplyFormState state;
    if (!changes.contains(QStringLiteral("type"))) {
        state.applyType = DesktopInvoiceOption{
            changes.contains(QStringLiteral("other")) ? "no_project" : "project", QStringLiteral("类型")};
    }
    state.profile = DesktopInvoiceProfile{QStringLiteral("P1"), QStringLiteral("上海宏建建材有限公司"),
                                          std::nullopt,         std::nullopt,
                                          std::nullopt,         std::nullopt,
                                          std::nullopt};
    // The option itself is present and has a name, and only its id is empty. That must count as no
    // issuer chosen.
    state.issuer = DesktopInvoiceIssuerOption{changes.contains(QStringLiteral("issuer")) ? "" : "I1",
                                              QStringLiteral("科瓦恩")};
    state.item = DesktopInvoiceItem{QStringLiteral("M1"), QStringLiteral("技术服务费")};
    // The amount is the last word of the change, so the word amount has to come directly before
    // its value and nothing may follow it.
    state.amount = changes.contains(QStringLiteral("amount")) ? changes.last() : QStringLiteral("100");
    state.stage = DesktopInvoiceOption{QStringLiteral("advance"), QStringLiteral("预付款")};
    state.invoiceType = DesktopInvoiceOption{QStringLiteral("special"), QStringLiteral("专票")};
    DesktopInvoiceRelationRow row;
    row.key = 1;
    row.project = DesktopInvoiceProject{QStringLiteral("101"),
                                        QStringLiteral("XM-101"),
                                        QStringLiteral("园区改造"),
                                        std::nullopt,
                                        std::nullopt,
                                        std::nullopt,
                                        std::nullopt};
    // Leaving the category unset keeps the row and its project, so the error is about the category
    // and not about a missing project.
    if (!changes.contains(QStringLiteral("category"))) {
        row.invoiceCategory = state.stage;
    }
    state.rows = {row};
    const FieldErrors<InvoiceApplyField> errors = world.form->validation(state);
    // One error at most, even for several bad fields: validation stops at the first field that
    // fails.
    QCOMPARE(errors.size(), field < 0 ? 0 : 1);
    if (field >= 0) {
        QCOMPARE(int(errors.first()->first), field);
        QCOMPARE(errors.firstMessage(), std::optional<QString>(message));
    }
}

// With no draft being edited, the request must hold no id, number or state of a stored
// application, or the service could take a new invoice for an existing one.
void TestInvoiceApplyController::newDraftCarriesNoStoredIds()
{
    ApplyControllerWorld world;
    DesktopInvoiceApplyFormValues values = formValues();
    // Issuer and tax rate are removed to see what a new draft does without them: the issuer stays
    // unset, as there is no stored one to fall back on.
    values.issuer.reset();
    values.taxRate.reset();
    const InvoiceApplyRequest request = world.form->buildDraft(values).request;
    QVERIFY(!request.invoiceApplyId);
    QVERIFY(!request.billNo);
    QVERIFY(!request.status);
    QVERIFY(!request.approveStatus);
    QVERIFY(!request.invoiceIssuerId);
    QVERIFY(!request.invoiceIssuerName);
    QCOMPARE(request.items.size(), 1);
    const InvoiceItemRequest &line = request.items.at(0);
    // A new line has no id of its own. The chosen item goes into invoiceItemMasterId instead,
    // which is 601 below.
    QVERIFY(!line.invoiceItemId);
    // The amount and stage go without their blanks into the header and the line.
    QCOMPARE(request.invoiceAmount, QStringLiteral("1200.50"));
    QCOMPARE(line.invoiceAmount, QStringLiteral("1200.50"));
    QCOMPARE(request.invoiceStage, QStringLiteral("advance"));
    QCOMPARE(line.invoiceStage, QStringLiteral("advance"));
    QCOMPARE(line.invoiceItemMasterId, QStringLiteral("601"));
    QCOMPARE(line.invoiceItem, QStringLiteral("工程款"));
    QCOMPARE(line.invoiceType, QStringLiteral("normal"));
    // Without a tax rate option both carry an empty rate, which the body sends as "".
    QCOMPARE(request.taxRate, QString());
    QCOMPARE(line.taxRate, QString());
    QCOMPARE(request.toJson().at("taxRate"), Json(""));
    // A blank line remark is none; the application's remark is trimmed.
    QVERIFY(!line.remark);
    QCOMPARE(request.remark, std::optional(QStringLiteral("三月开票")));
    QCOMPARE(request.applyType, QStringLiteral("project"));
    QCOMPARE(request.profileId, QStringLiteral("501"));
    QCOMPARE(request.invoiceTitle, QStringLiteral("上海宏建建材有限公司"));
    QCOMPARE(request.taxNo, std::optional(QStringLiteral("91310000")));
    QCOMPARE(request.bankAccount, std::optional(QStringLiteral("6222")));
    QVERIFY(!request.phone);
}

// The text " 1,280.50 " becomes 1280.50 in the header and in the line. The last zero stays, as the
// amount is carried as text and not turned into a number and back.
void TestInvoiceApplyController::groupedAmountGoesAsPlainDigits()
{
    ApplyControllerWorld world;
    DesktopInvoiceApplyFormValues values = formValues();
    values.amount = QStringLiteral(" 1,280.50 ");
    const InvoiceApplyRequest request = world.form->buildDraft(values).request;
    QCOMPARE(request.invoiceAmount, QStringLiteral("1280.50"));
    QCOMPARE(request.items.at(0).invoiceAmount, QStringLiteral("1280.50"));
}

// The rows decide whether the form has an issuer option. A chosen one replaces the stored id and
// name together, and without one both stored values remain.
void TestInvoiceApplyController::editedDraftKeepsStoredIds_data()
{
    QTest::addColumn<bool>("issuerChosen");
    QTest::addColumn<QString>("issuerId");
    QTest::addColumn<QString>("issuerName");
    QTest::newRow("issuer chosen") << true << "701"
                                   << "本公司";
    QTest::newRow("no issuer option keeps the stored issuer") << false << "700"
                                                              << "旧开票主体";
}

void TestInvoiceApplyController::editedDraftKeepsStoredIds()
{
    QFETCH(bool, issuerChosen);
    ApplyControllerWorld world;
    DesktopInvoiceApplyFormValues values = formValues();
    // Setting the edited draft is what makes buildDraft take over the stored id, number and
    // states. The rest of the values stay those of a new invoice.
    values.editing = storedDraft();
    if (!issuerChosen) {
        values.issuer.reset();
    }
    const InvoiceApplyRequest request = world.form->buildDraft(values).request;
    QCOMPARE(request.invoiceApplyId, std::optional(QStringLiteral("901")));
    QCOMPARE(request.billNo, std::optional(QStringLiteral("FP-901")));
    QCOMPARE(request.status, std::optional(QStringLiteral("draft")));
    QCOMPARE(request.approveStatus, std::optional(QStringLiteral("back")));
    // QTEST compares with the named column of the current row, which is why the issuer columns are
    // not fetched above.
    QTEST(request.invoiceIssuerId.value_or(QString()), "issuerId");
    QTEST(request.invoiceIssuerName.value_or(QString()), "issuerName");
    // Still exactly one line, carrying the first stored line's id.
    QCOMPARE(request.items.size(), 1);
    QCOMPARE(request.items.at(0).invoiceItemId, std::optional(QStringLiteral("9011")));
    // The line keeps its stored id but takes the amount from the form, so an edit changes the
    // existing line.
    QCOMPARE(request.items.at(0).invoiceAmount, QStringLiteral("1200.50"));
}

// Several projects keep the order in which they were chosen, and the first of them is also the
// project of the header.
void TestInvoiceApplyController::twoRelations()
{
    ApplyControllerWorld world;
    DesktopInvoiceApplyFormValues values = formValues();
    // 802 is put before 801 so that sorting by id would be noticed. The first relation is a stored
    // one with id 71 and a receipt status, the second a new one without them.
    values.relations = {{project(QStringLiteral("802"), QStringLiteral("二号楼")), QStringLiteral("middle"),
                         QStringLiteral("71"), QStringLiteral("partial")},
                        {project(QStringLiteral("801"), QStringLiteral("一号楼")), QStringLiteral("final"),
                         std::nullopt, std::nullopt}};
    const InvoiceApplyRequest request = world.form->buildDraft(values).request;
    QCOMPARE(request.projectId, std::optional(QStringLiteral("802")));
    QCOMPARE(request.projectRelations.size(), 2);
    const ProjectRelationRequest &first = request.projectRelations.at(0);
    QCOMPARE(first.projectId, QStringLiteral("802"));
    QCOMPARE(first.invoiceStatus, QStringLiteral("middle"));
    QCOMPARE(first.relationId, std::optional(QStringLiteral("71")));
    QCOMPARE(first.receiptStatus, std::optional(QStringLiteral("partial")));
    const ProjectRelationRequest &second = request.projectRelations.at(1);
    QCOMPARE(second.projectId, QStringLiteral("801"));
    QCOMPARE(second.invoiceStatus, QStringLiteral("final"));
    QVERIFY(!second.relationId);
    QCOMPARE(second.projectNameSnapshot, std::optional(QStringLiteral("一号楼")));
    // The body repeats the project ids as a list of strings, in the order of the relations.
    QCOMPARE(request.toJson().at("projectIds"), Json::parse(R"(["802","801"])"));

    // Without relations the header has no project at all, rather than an empty id.
    values.relations.clear();
    QVERIFY(!world.form->buildDraft(values).request.projectId);
}

// A missing and a blank short name give the title alone, without trailing spaces. A padded one is
// trimmed before it is joined, so the two spaces in the label are the separator.
void TestInvoiceApplyController::profileLabel_data()
{
    QTest::addColumn<std::optional<QString>>("shortName");
    QTest::addColumn<QString>("label");
    QTest::newRow("no short name") << std::optional<QString>() << "上海宏建建材有限公司";
    QTest::newRow("blank short name") << std::optional(QStringLiteral("  ")) << "上海宏建建材有限公司";
    QTest::newRow("short name trimmed")
        << std::optional(QStringLiteral(" 宏建 ")) << "上海宏建建材有限公司  宏建";
}

// The label depends on the profile's own fields, so this test needs no service and no form.
void TestInvoiceApplyController::profileLabel()
{
    QFETCH(std::optional<QString>, shortName);
    DesktopInvoiceProfile profile;
    profile.invoiceTitle = QStringLiteral("上海宏建建材有限公司");
    profile.customerShortName = shortName;
    QTEST(profile.displayLabel(), "label");
}

// The fault column holds the text the service refuses with. It is empty both for the saved row and
// for the refusal without a text, so the ok column decides whether there is a refusal.
void TestInvoiceApplyController::submitOutcomes_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("message");
    QTest::newRow("saved") << "" << true << "";
    QTest::newRow("refused by the service: its text")
        << "开票金额超出合同额" << false << "开票金额超出合同额";
    QTest::newRow("refused without a text: the call's own") << "" << false << "提交失败";
}

// A refused submit does not throw: it comes back as a result with ok false and a message. The
// delegate keeps the same message and a submit state that agrees with the result.
void TestInvoiceApplyController::submitOutcomes()
{
    QFETCH(QString, fault);
    QFETCH(bool, ok);
    QFETCH(QString, message);
    ApplyControllerWorld world;
    // The fault must be set before the submit, and it answers in the service's envelope with code
    // 500 and the text of the row.
    if (!ok) {
        world.fixture.service.fault("POST", applySavePath, Fault::envelopeCode(500, fault.toStdString()));
    }
    DesktopInvoiceApplyController &form = *world.form;
    const DesktopInvoiceDraft draft = form.buildDraft(formValues());
    const Outcome<DesktopInvoiceSubmitResult> result = awaitOutcome(form.submit(draft));
    QVERIFY(result.done);
    QCOMPARE(result.value->ok, ok);
    QTEST(result.value->message, "message");
    QVERIFY(!form.isSubmitting());
    QCOMPARE(form.delegate().errorMessage(), ok ? std::nullopt : std::optional(message));
    QCOMPARE(std::holds_alternative<FormSubmitSucceeded>(form.delegate().formSubmitState()), ok);
    if (ok) {
        QCOMPARE(*result.value, DesktopInvoiceSubmitResult::success());
        const std::vector<OrderedJson> created = world.routes->created(false);
        QCOMPARE(created.size(), std::size_t(1));
        // The quotes are part of the expected text: the amount must arrive as a JSON string,
        // without the blanks typed around it.
        QCOMPARE(bodyText(created.front(), "invoiceAmount"), QStringLiteral("\"1200.50\""));
        // The key must be missing from the body. A null or an empty id would give a different text
        // here.
        QCOMPARE(bodyText(created.front(), "invoiceApplyId"), QStringLiteral("<absent>"));
    }
}

// While one save runs, any of the other ways to save is refused at once. The form's submit and
// update turn the refusal into a result with a fixed text, while the delegate's update and
// updateForResubmit let the error through.
void TestInvoiceApplyController::secondSaveWhileOneRunsIsRefused()
{
    ApplyControllerWorld world;
    // The save is held for 300 ms, and the attempts below have to be refused within that time.
    // They get 100 ms each as an upper limit and are expected to return at once.
    world.fixture.service.fault("POST", applySavePath, Fault::delay(300));
    DesktopInvoiceApplyController &form = *world.form;
    const DesktopInvoiceDraft draft = form.buildDraft(formValues());
    auto first = std::make_shared<Outcome<DesktopInvoiceSubmitResult>>();
    QCoro::Task<void> running = recordOutcome(form.submit(draft), first);
    QVERIFY(form.isSubmitting());

    const Outcome<DesktopInvoiceSubmitResult> second =
        awaitOutcome(form.submit(draft), std::chrono::milliseconds(100));
    // The text is the form's general one for a failed submit and not the one for a running save,
    // which appears when the delegate is called directly below.
    QCOMPARE(*second.value, (DesktopInvoiceSubmitResult{false, QStringLiteral("提交发票申请失败")}));

    const Outcome<void> rawUpdate =
        awaitOutcome(form.delegate().update(draft.request), std::chrono::milliseconds(100));
    QVERIFY(rawUpdate.done);
    QCOMPARE(failureMessage(rawUpdate.error), QStringLiteral("正在保存"));
    // The type is checked as well as the text, so that callers can tell a busy form from a refusal
    // by the service.
    try {
        std::rethrow_exception(rawUpdate.error);
    } catch (const StateError &) {
    } catch (...) {
        QFAIL("not a state error");
    }
    const Outcome<DesktopInvoiceSubmitResult> update =
        awaitOutcome(form.update(storedDraft()), std::chrono::milliseconds(100));
    QCOMPARE(*update.value, (DesktopInvoiceSubmitResult{false, QStringLiteral("保存发票申请失败")}));
    // This call has no result object to carry a message, so its caller learns of the refusal from
    // the exception.
    const Outcome<void> resubmit =
        awaitOutcome(form.updateForResubmit(storedDraft()), std::chrono::milliseconds(100));
    QCOMPARE(failureMessage(resubmit.error), QStringLiteral("正在保存"));

    // The refusals left the running save alone.
    QVERIFY(form.isSubmitting());
    QVERIFY(waitUntil([&] { return first->done; }));
    QVERIFY(first->value->ok);
    // One body was created and none updated, so the refused calls sent nothing that was stored.
    QCOMPARE(world.routes->created(false).size(), std::size_t(1));
    QVERIFY(world.routes->updated(false).empty());
}

// Follows an edited draft through a saved update, a refused one and a refused resubmission, with
// the same draft used for the three calls.
void TestInvoiceApplyController::updateOutcomes()
{
    ApplyControllerWorld world;
    DesktopInvoiceApplyController &form = *world.form;
    DesktopInvoiceApplyFormValues values = formValues();
    values.editing = storedDraft();
    const DesktopInvoiceDraft draft = form.buildDraft(values);

    const Outcome<DesktopInvoiceSubmitResult> saved = awaitOutcome(form.update(draft));
    QCOMPARE(*saved.value, DesktopInvoiceSubmitResult::success());
    const std::vector<OrderedJson> updated = world.routes->updated(false);
    QCOMPARE(updated.size(), std::size_t(1));
    // The id shows that the update names the stored application, and the approval state is sent
    // back as it was loaded.
    QCOMPARE(bodyText(updated.front(), "invoiceApplyId"), QStringLiteral("\"901\""));
    QCOMPARE(bodyText(updated.front(), "approveStatus"), QStringLiteral("\"back\""));

    // The fault is needed twice: once for the update and once for the resubmission that follows.
    world.fixture.service.fault("PUT", applySavePath, Fault::envelopeCode(500, "单据已在审批中").times(2));
    const Outcome<DesktopInvoiceSubmitResult> refused = awaitOutcome(form.update(draft));
    QCOMPARE(*refused.value, (DesktopInvoiceSubmitResult{false, QStringLiteral("单据已在审批中")}));
    QCOMPARE(form.delegate().errorMessage(), std::optional(QStringLiteral("单据已在审批中")));

    // The resubmission's save step gets the failure itself.
    const Outcome<void> resubmit = awaitOutcome(form.updateForResubmit(draft));
    QVERIFY(resubmit.done);
    // An update turns the refusal into a result, but a resubmission must stop when its save fails,
    // so the exception comes through with its message and the envelope's code.
    try {
        std::rethrow_exception(resubmit.error);
    } catch (const ApiException &error) {
        QCOMPARE(error.message(), QStringLiteral("单据已在审批中"));
        QCOMPARE(error.bodyCode(), std::optional(500));
    } catch (...) {
        QFAIL("not the service's refusal");
    }
    // The count stays at the one successful update, so neither refused request changed what is
    // stored.
    QCOMPARE(world.routes->updated(false).size(), std::size_t(1));
}

// Application 901 has profile 501, which owns two projects. Application 902 has an empty profile
// id, and the load must then skip the project request rather than ask without a client.
void TestInvoiceApplyController::editLoad_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("projects");
    QTest::addColumn<std::size_t>("projectReads");
    QTest::newRow("a profile: its projects") << "901" << QStringList{"801", "802"} << std::size_t(1);
    QTest::newRow("an empty profile id: no project request") << "902" << QStringList() << std::size_t(0);
}

// An edit load fetches the application first and then the projects of its profile, and hands both
// back in one value. The form's save state is left as it was.
void TestInvoiceApplyController::editLoad()
{
    QFETCH(QString, id);
    QFETCH(QStringList, projects);
    ApplyControllerWorld world;
    DesktopInvoiceApplyController &form = *world.form;
    int changes = 0;
    QObject::connect(&form, &ChangeNotifier::changed, [&changes] { ++changes; });
    const Outcome<DesktopInvoiceApplyEditData> loaded = awaitOutcome(form.loadForEdit(id));
    QVERIFY2(!loaded.error, qPrintable(failureMessage(loaded.error)));
    QCOMPARE(loaded.value->draft.request.invoiceApplyId, std::optional(id));
    QStringList ids;
    for (const DesktopInvoiceProject &found : loaded.value->projects) {
        ids.append(found.projectId);
    }
    QCOMPARE(ids, projects);
    QTEST(world.reads(projectOptionsPath), "projectReads");
    // The start and the end of the load.
    QCOMPARE(changes, 2);
    // Loading for an edit is not a save, so the submit state must still be idle afterwards.
    QVERIFY(std::holds_alternative<FormSubmitIdle>(form.delegate().formSubmitState()));
    if (!projects.isEmpty()) {
        QCOMPARE(loaded.value->projects.at(0).projectName, QStringLiteral("一号楼"));
        // The profile's projects with an empty keyword: no name filter.
        const ServiceRequest read = world.fixture.service.requests("GET", projectOptionsPath).front();
        QCOMPARE(read.queryValue("clientProfileId"), std::optional<std::string>("501"));
        QVERIFY(!read.queryValue("projectName"));
        const DesktopInvoiceDraft &draft = loaded.value->draft;
        QCOMPARE(draft.request.items.at(0).invoiceItemId, std::optional(QStringLiteral("9011")));
        // The ids 9011 and 71 come from the seeded line and relation. They have to survive the
        // load, since a later save uses them to refer to the stored rows.
        QCOMPARE(draft.request.projectRelations.at(0).relationId, std::optional(QStringLiteral("71")));
    }
}

// A failed edit load throws to its caller and still notifies the listeners at the end, so a view
// that showed the load as running can leave that state.
void TestInvoiceApplyController::failedEditLoadIsThrownAndHeard()
{
    ApplyControllerWorld world;
    // The path ends in the id of the application, so the fault hits the load of 901 and nothing
    // else.
    world.fixture.service.fault("GET", "/erp/finance/invoice/901",
                                Fault::envelopeCode(500, "发票申请已删除"));
    DesktopInvoiceApplyController &form = *world.form;
    int changes = 0;
    QObject::connect(&form, &ChangeNotifier::changed, [&changes] { ++changes; });
    const Outcome<DesktopInvoiceApplyEditData> loaded = awaitOutcome(form.loadForEdit(QStringLiteral("901")));
    QVERIFY(loaded.done);
    QCOMPARE(failureMessage(loaded.error), QStringLiteral("发票申请已删除"));
    QCOMPARE(changes, 2);
    // The project request depends on the profile id of the application, so it is not sent when the
    // application cannot be read.
    QCOMPARE(world.reads(projectOptionsPath), std::size_t(0));
    QVERIFY(std::holds_alternative<FormSubmitIdle>(form.delegate().formSubmitState()));
}

// The stages offered do not depend on the project: a project with nothing left to receive and no
// project at all both get the full list. The options must be loaded first, as the list comes from
// the stage dictionary.
void TestInvoiceApplyController::factoryOffersEveryStage()
{
    ApplyControllerWorld world;
    DesktopInvoiceApplyController &form = *world.form;
    QVERIFY(awaitOutcome(form.loadOptions()).done);
    const QStringList every{"advance", "middle", "final", "all_issued"};
    DesktopInvoiceProject invoiced = project(QStringLiteral("801"), QStringLiteral("一号楼"));
    invoiced.finalReceivableAmount = QStringLiteral("0");
    QCOMPARE(valuesOf(form.projectStages(invoiced)), every);
    QCOMPARE(valuesOf(form.projectStages(std::nullopt)), every);
}

// The held request is either the issuer read of an option load or the POST of a save, as these end
// in different parts of the form.
void TestInvoiceApplyController::disposedFormHearsNoLateReplies_data()
{
    QTest::addColumn<QString>("held");
    QTest::newRow("option load") << "options";
    QTest::newRow("save") << "save";
}

// Disposing the form in the middle of a request must silence it: the reply still arrives and the
// coroutine ends, but no listener is told and no list is filled.
void TestInvoiceApplyController::disposedFormHearsNoLateReplies()
{
    QFETCH(QString, held);
    ApplyControllerWorld world;
    const bool save = held == QStringLiteral("save");
    // The delay keeps the reply back until dispose has been called. Without it the work could end
    // first and nothing late would be left to test.
    world.fixture.service.fault(save ? "POST" : "GET", save ? applySavePath : issuerOptionsPath,
                                Fault::delay(200));
    DesktopInvoiceApplyController &form = *world.form;
    InvoiceApplyController &delegate = form.delegate();
    int changes = 0;
    QObject::connect(&form, &ChangeNotifier::changed, [&changes] { ++changes; });
    // The form and its delegate are counted together, so a late notification from either one
    // breaks the comparison below.
    QObject::connect(&delegate, &ChangeNotifier::changed, [&changes] { ++changes; });
    auto loadDone = std::make_shared<Outcome<void>>();
    auto saveDone = std::make_shared<Outcome<DesktopInvoiceSubmitResult>>();
    // The task is kept in a variable because the work has to go on while the test disposes the
    // form.
    QCoro::Task<void> running = save ? recordOutcome(form.submit(form.buildDraft(formValues())), saveDone)
                                     : recordOutcome(form.loadOptions(), loadDone);
    // Taken after the start of the work, whose own notification is allowed. From here on the
    // number must not grow.
    const int before = changes;
    QVERIFY(before > 0);
    form.dispose();
    // Disposing the form disposes its delegate too, so a save that ends in the delegate is
    // silenced as well.
    QVERIFY(delegate.isDisposed());
    // Waiting for the real end is needed: without it the checks would run before the late reply
    // arrives and would prove nothing.
    QVERIFY(waitUntil([&] { return save ? saveDone->done : loadDone->done; }));
    QCOMPARE(changes, before);
    QVERIFY(form.applyTypes().isEmpty());
    // A disposed form loads nothing more.
    QVERIFY(awaitOutcome(form.loadOptions(true)).done);
    // In the option case the 7 reads are those of the first load, and in the save case no options
    // were read before. The forced load after dispose adds nothing to either.
    QCOMPARE(world.optionReads(), std::size_t(save ? 0 : 7));
    QCOMPARE(changes, before);
}

// The moc file is included below because the test class is declared in this source file and not in
// a header, so its meta-object code has to be compiled here, after the class.
APP_TEST_GUILESS_MAIN(TestInvoiceApplyController)
#include "test_invoice_apply_controller.moc"
