/*
 * Runs the same behaviour checks against five controllers of list-and-form data: issuers, items,
 * profiles, materials and suppliers. A subject struct gives a generic case what differs, such as
 * wire rows, sortable columns and a valid record, and a case template holds the steps in run(). A
 * test slot fetches the subject name from its data row, and runFor picks the case built for that
 * subject. The case makes a world, a controller over a recording fake, lets replies come late, out
 * of order or as failures, and compares what the controller shows and sends.
 */
#include "core/async/shared_result.h"
#include "core/errors.h"
#include "features/invoices/base/desktop_invoice_issuer_controller.h"
#include "features/invoices/base/desktop_invoice_item_controller.h"
#include "features/invoices/base/desktop_invoice_profile_controller.h"
#include "features/materials/desktop_material_standard_controller.h"
#include "features/materials/desktop_supplier_controller.h"

#include "support/fake_base_data_requests.h"
#include "support/query_values.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

using namespace invoicebase;

namespace {

// toStdString encodes as UTF-8, so the Chinese names and messages enter the Json bodies as UTF-8
// strings.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

// What the shared cases need of one subject: its controller over the fake, its rows on the wire and
// a record that passes its save checks.
struct IssuerSubject
{
    using Controller = DesktopInvoiceIssuerController;
    using Record = DesktopInvoiceIssuer;
    // DetailOfAnotherRecord wraps this text in the ApiException wording and compares it with
    // detailError(), so it has to match the controller's message exactly.
    static inline const QString otherRecord = QStringLiteral("开票主体详情与当前记录不一致");

    // The world keeps its own shared pointer to the same fake, so a case can answer requests and
    // read them back after the controller has sent them.
    static std::unique_ptr<Controller> make(const std::shared_ptr<FakeBaseDataRequests> &fake)
    {
        return std::make_unique<Controller>(DesktopInvoiceIssuerRepository(fakeBaseDataOperations(fake)));
    }
    // With no sortable column the loop in SortCycles has nothing to go through, so for issuers
    // that case comes down to the refusal of unsortable().
    static QStringList sortColumns() { return {}; }
    static QString unsortable() { return QStringLiteral("issuerName"); }
    // False makes DeleteRefusalsSendNothing expect removeMany with two ids to be refused. The
    // step-back rows leave issuers out of batch deletes by comparing the subject name, not by this
    // flag, so a change here needs the same change there.
    static bool deletesInBatches() { return false; }
    static Json row(const QString &id, const QString &remark)
    {
        return {{"issuerId", utf8(id)}, {"issuerName", utf8(QStringLiteral("主体") + id)},
                {"status", "enabled"},  {"remark", utf8(remark)},
                {"defaultFlag", false}, {"orderNum", 1}};
    }
    static QString idOf(const Record &record) { return record.issuerId; }
    // SaveChecks changes one field of this record, so the rest has to pass, or a refusal could
    // come from a field the data row is not about. An empty id makes a new record, which a save
    // sends as POST; with an id it goes out as PUT.
    static Record valid(const QString &id)
    {
        Record issuer;
        issuer.issuerId = id;
        issuer.issuerName = QStringLiteral("第一主体");
        issuer.status = QStringLiteral("enabled");
        return issuer;
    }
    // QFAIL returns from the function it stands in, which is why set returns void. By default it
    // marks the test failed without stopping the caller, so SaveChecks would go on with the
    // unchanged record.
    static void set(Record &issuer, const QString &field, const QString &value)
    {
        if (field == QStringLiteral("issuerName")) {
            issuer.issuerName = value;
        } else if (field == QStringLiteral("remark")) {
            issuer.remark = value;
        } else if (field == QStringLiteral("orderNum")) {
            // toLongLong gives 0 for text that is not a number, and 0 is an order that passes, so
            // a data row has to give a readable integer: "-1" becomes -1 and is refused.
            issuer.orderNum = value.toLongLong();
        } else {
            QFAIL(qPrintable(field));
        }
    }
};

// Items can be sorted by two columns, so SortCycles makes six toggles for them: two columns by
// three directions.
struct ItemSubject
{
    using Controller = DesktopInvoiceItemController;
    using Record = DesktopInvoiceItem;
    static inline const QString otherRecord = QStringLiteral("开票项目详情与当前记录不一致");

    static std::unique_ptr<Controller> make(const std::shared_ptr<FakeBaseDataRequests> &fake)
    {
        return std::make_unique<Controller>(DesktopInvoiceItemRepository(fakeBaseDataOperations(fake)));
    }
    static QStringList sortColumns() { return {QStringLiteral("itemName"), QStringLiteral("status")}; }
    // Has to name a column that toggleSort refuses with an ArgumentError named column.
    static QString unsortable() { return QStringLiteral("remark"); }
    static bool deletesInBatches() { return true; }
    static Json row(const QString &id, const QString &remark)
    {
        return {{"itemId", utf8(id)},
                {"itemName", utf8(QStringLiteral("项目") + id)},
                {"status", "enabled"},
                {"remark", utf8(remark)}};
    }
    static QString idOf(const Record &record) { return record.itemId; }
    static Record valid(const QString &id)
    {
        Record item;
        item.itemId = id;
        item.itemName = QStringLiteral("技术服务费");
        item.status = QStringLiteral("enabled");
        return item;
    }
    // Handles just the fields that the item rows of saveChecksSendNothing_data name. A row for
    // another field needs a branch here first, or the test fails with that field's name.
    static void set(Record &item, const QString &field, const QString &value)
    {
        if (field == QStringLiteral("itemName")) {
            item.itemName = value;
        } else if (field == QStringLiteral("status")) {
            item.status = value;
        } else {
            QFAIL(qPrintable(field));
        }
    }
};

struct ProfileSubject
{
    using Controller = DesktopInvoiceProfileController;
    using Record = DesktopInvoiceProfile;
    static inline const QString otherRecord = QStringLiteral("客户开票信息详情与当前记录不一致");

    static std::unique_ptr<Controller> make(const std::shared_ptr<FakeBaseDataRequests> &fake)
    {
        return std::make_unique<Controller>(DesktopInvoiceProfileRepository(fakeBaseDataOperations(fake)));
    }
    // The nine columns make 27 toggles in SortCycles.
    static QStringList sortColumns()
    {
        return {QStringLiteral("companyType"),       QStringLiteral("remark"), QStringLiteral("invoiceTitle"),
                QStringLiteral("customerShortName"), QStringLiteral("phone"),  QStringLiteral("bankName"),
                QStringLiteral("bankAccount"),       QStringLiteral("taxNo"),  QStringLiteral("status")};
    }
    // remark is sortable for profiles, unlike for items, materials and suppliers, so another
    // column has to be the refused one here.
    static QString unsortable() { return QStringLiteral("address"); }
    static bool deletesInBatches() { return true; }
    // Sortable columns such as phone and taxNo are left out of the row: a toggle sends the
    // column's name, and SortCycles does not look at those fields.
    static Json row(const QString &id, const QString &remark)
    {
        return {{"profileId", utf8(id)},
                {"companyType", "customer"},
                {"invoiceTitle", utf8(QStringLiteral("客户公司") + id)},
                {"customerShortName", utf8(QStringLiteral("客户") + id)},
                {"status", "enabled"},
                {"remark", utf8(remark)}};
    }
    static QString idOf(const Record &record) { return record.profileId; }
    // The four fields filled besides the id are the ones the save rows blank in turn, and the four
    // blanks share one refusal message.
    static Record valid(const QString &id)
    {
        Record profile;
        profile.profileId = id;
        profile.companyType = QStringLiteral("customer");
        profile.invoiceTitle = QStringLiteral("某某有限公司");
        profile.customerShortName = QStringLiteral("某某");
        profile.status = QStringLiteral("enabled");
        return profile;
    }
    static void set(Record &profile, const QString &field, const QString &value)
    {
        if (field == QStringLiteral("companyType")) {
            profile.companyType = value;
        } else if (field == QStringLiteral("customerShortName")) {
            profile.customerShortName = value;
        } else if (field == QStringLiteral("invoiceTitle")) {
            profile.invoiceTitle = value;
        } else if (field == QStringLiteral("status")) {
            profile.status = value;
        } else {
            QFAIL(qPrintable(field));
        }
    }
};

// Price and stock are strings both on the wire and in the record. That lets the save rows enter
// unreadable text such as abc and check the exact text sent after rounding.
struct MaterialSubject
{
    using Controller = DesktopMaterialStandardController;
    using Record = DesktopMaterialStandard;
    static inline const QString otherRecord = QStringLiteral("物料标准详情与当前记录不一致");

    static std::unique_ptr<Controller> make(const std::shared_ptr<FakeBaseDataRequests> &fake)
    {
        return std::make_unique<Controller>(DesktopMaterialStandardRepository(fakeBaseDataOperations(fake)));
    }
    static QStringList sortColumns()
    {
        return {QStringLiteral("materialName"),  QStringLiteral("unitName"),  QStringLiteral("materialType"),
                QStringLiteral("standardPrice"), QStringLiteral("safeStock"), QStringLiteral("status")};
    }
    static QString unsortable() { return QStringLiteral("remark"); }
    static bool deletesInBatches() { return true; }
    static Json row(const QString &id, const QString &remark)
    {
        return {{"materialId", utf8(id)},   {"materialName", utf8(QStringLiteral("物料") + id)},
                {"unitName", "件"},         {"materialType", "consumable"},
                {"standardPrice", "10.00"}, {"safeStock", "5"},
                {"status", "enabled"},      {"remark", utf8(remark)}};
    }
    static QString idOf(const Record &record) { return record.materialId; }
    // 32.5 is above 0 and 200 is not below 0, so neither number rule refuses the record and a data
    // row can break one rule at a time.
    static Record valid(const QString &id)
    {
        Record material;
        material.materialId = id;
        material.materialName = QStringLiteral("镀锌钢管");
        material.unitName = QStringLiteral("米");
        material.materialType = QStringLiteral("consumable");
        material.standardPrice = QStringLiteral("32.5");
        material.safeStock = QStringLiteral("200");
        material.status = QStringLiteral("enabled");
        return material;
    }
    static void set(Record &material, const QString &field, const QString &value)
    {
        // Built once, on the first call, and pairs a field name with a pointer to its Record
        // member. This works because the six members are QStrings; a member of another type would
        // not fit the map's value type.
        static const QMap<QString, QString Record::*> members{
            {QStringLiteral("materialName"), &Record::materialName},
            {QStringLiteral("unitName"), &Record::unitName},
            {QStringLiteral("materialType"), &Record::materialType},
            {QStringLiteral("standardPrice"), &Record::standardPrice},
            {QStringLiteral("safeStock"), &Record::safeStock},
            {QStringLiteral("status"), &Record::status}};
        // value() gives a null member pointer for a missing key, and using that would be undefined
        // behaviour, so an unknown field has to leave the function here.
        QVERIFY2(members.contains(field), qPrintable(field));
        // The call binds tighter than .*, so the lookup comes first and its result picks the
        // member: for safeStock this is material.safeStock = value.
        material.*members.value(field) = value;
    }
};

// The one subject with a wire() function. SortCycles asks at compile time whether it exists and
// expects the direction unchanged for subjects without it.
struct SupplierSubject
{
    using Controller = DesktopSupplierController;
    using Record = DesktopSupplier;
    static inline const QString otherRecord = QStringLiteral("供应商详情与当前记录不一致");

    static std::unique_ptr<Controller> make(const std::shared_ptr<FakeBaseDataRequests> &fake)
    {
        return std::make_unique<Controller>(DesktopSupplierRepository(fakeBaseDataOperations(fake)));
    }
    static QStringList sortColumns()
    {
        return {QStringLiteral("partnerName"),  QStringLiteral("principalName"),
                QStringLiteral("contactPhone"), QStringLiteral("bankName"),
                QStringLiteral("bankAccount"),  QStringLiteral("taxNo"),
                QStringLiteral("status")};
    }
    static QString unsortable() { return QStringLiteral("remark"); }
    static bool deletesInBatches() { return true; }
    static Json row(const QString &id, const QString &remark)
    {
        return {{"partnerId", utf8(id)},
                {"partnerName", utf8(QStringLiteral("供应商") + id)},
                {"status", "enabled"},
                {"remark", utf8(remark)}};
    }
    static QString idOf(const Record &record) { return record.partnerId; }
    // The list sends its directions shortened.
    static QString wire(const QString &direction)
    {
        // Whatever is not ascending becomes desc, the empty direction too. SortCycles therefore
        // tests for an empty direction itself and then expects no isAsc parameter.
        return direction == QStringLiteral("ascending") ? QStringLiteral("asc") : QStringLiteral("desc");
    }
    static Record valid(const QString &id)
    {
        Record supplier;
        supplier.partnerId = id;
        supplier.partnerName = QStringLiteral("华联建材有限公司");
        supplier.status = QStringLiteral("enabled");
        return supplier;
    }
    static void set(Record &supplier, const QString &field, const QString &value)
    {
        if (field == QStringLiteral("partnerName")) {
            supplier.partnerName = value;
        } else if (field == QStringLiteral("status")) {
            supplier.status = value;
        } else {
            QFAIL(qPrintable(field));
        }
    }
};

// Rows carry an empty remark while detailOf fills it with 详情, so a case can tell by the remark
// whether the selection is still the list row or already the loaded detail. total need not match
// the number of ids: StepBack claims 30 for pages of one to three rows.
template <typename Subject>
Json pageOf(const QStringList &ids, qint64 total)
{
    // Starting from Json::array() keeps rows an array when ids is empty; a default Json would be
    // null.
    Json rows = Json::array();
    for (const QString &id : ids) {
        rows.push_back(Subject::row(id, QString()));
    }
    return {{"code", 200}, {"msg", "ok"}, {"rows", rows}, {"total", total}};
}

// The id is free to differ from the one asked for, which is how DetailOfAnotherRecord answers a
// request for 1 with record 9.
template <typename Subject>
Json detailOf(const QString &id)
{
    return {{"code", 200}, {"data", Subject::row(id, QStringLiteral("详情"))}};
}

// The reply to a write that went through. It carries no record, and the controller reloads the
// list afterwards, so a case has to supply a page reply as well before the write can finish.
Json done()
{
    return {{"code", 200}, {"msg", "操作成功"}};
}

// A controller of one subject over held requests, counting its notifications.
template <typename Subject>
struct BaseDataControllerWorld
{
    // Members are initialised in the order of their declaration, so fake has to stand above
    // controller, which make() builds from it. They are destroyed in reverse, so the world still
    // holds the fake while the controller goes away.
    std::shared_ptr<FakeBaseDataRequests> fake = FakeBaseDataRequests::create();
    std::unique_ptr<typename Subject::Controller> controller = Subject::make(fake);
    int notifications = 0;

    BaseDataControllerWorld()
    {
        // The lambda captures this, so a world has to stay where it was built. No receiver is
        // named; the connection ends with the controller, its sender.
        QObject::connect(controller.get(), &ChangeNotifier::changed, [this] { ++notifications; });
    }

    // Keeps the order of the controller's rows, so a comparison with a list checks the order as
    // well as the content.
    QStringList ids() const
    {
        QStringList found;
        for (const typename Subject::Record &row : controller->rows()) {
            found.append(Subject::idOf(row));
        }
        return found;
    }

    // Shows this page of these ids.
    bool show(int page, const QStringList &ids, qint64 total)
    {
        // The reply is queued before the query is applied, so the request finds its answer waiting
        // and awaitOutcome can finish. Starting from the controller's own query changes the page
        // alone: a sort set by an earlier toggle stays, which SortCycles counts on.
        fake->queued.append(pageOf<Subject>(ids, total));
        auto query = controller->query();
        query.pageNum = page;
        const auto applied = awaitOutcome(controller->applyQuery(query));
        // A failed load can finish without an error in its outcome, so the ids are compared too.
        // The parameter hides the method of the same name, hence this->.
        return applied.done && !applied.error && this->ids() == ids;
    }

    // Returns a copy, so the record does not depend on the controller's list when it is handed to
    // select(). The index has to lie within the rows shown.
    typename Subject::Record rowAt(int index) const { return controller->rows().at(index); }
};

// The name of an argument error, else a marker.
QString argumentName(const std::exception_ptr &failure)
{
    // Rethrowing a null exception_ptr is undefined behaviour, hence the test inside. No failure
    // and a failure of another type both end at the marker, so a comparison with an expected name
    // such as ids fails with a readable text.
    try {
        if (failure) {
            std::rethrow_exception(failure);
        }
    } catch (const ArgumentError &error) {
        return error.name();
    } catch (...) {
    }
    return QStringLiteral("<no argument error>");
}

// No failure counts as false, so a save that went through cannot pass for an unreadable amount.
bool isFormatError(const std::exception_ptr &failure)
{
    try {
        if (failure) {
            std::rethrow_exception(failure);
        }
    } catch (const FormatError &) {
        return true;
    } catch (...) {
    }
    return false;
}

// Tells a refusal caused by the controller's state, such as a write still running, from one caused
// by a bad argument.
bool isStateError(const std::exception_ptr &failure)
{
    try {
        if (failure) {
            std::rethrow_exception(failure);
        }
    } catch (const StateError &) {
        return true;
    } catch (...) {
    }
    return false;
}

// Runs the case of the subject named in the test row.
template <template <typename> class Case>
void runFor(const QString &subject)
{
    // Each branch instantiates the case for its subject, so a case has to compile for all five
    // even if its data rows name fewer. What a subject may lack has to be tested with requires, as
    // SortCycles does for wire().
    if (subject == QStringLiteral("issuer")) {
        Case<IssuerSubject>::run();
    } else if (subject == QStringLiteral("item")) {
        Case<ItemSubject>::run();
    } else if (subject == QStringLiteral("profile")) {
        Case<ProfileSubject>::run();
    } else if (subject == QStringLiteral("material")) {
        Case<MaterialSubject>::run();
    } else if (subject == QStringLiteral("supplier")) {
        Case<SupplierSubject>::run();
    } else {
        // An unknown name fails the test instead of letting it pass with nothing run.
        QFAIL(qPrintable(subject));
    }
}

// The names have to match the branches of runFor letter for letter. Both addControllerSubjects and
// the step-back rows loop over them, so a new subject needs an entry here and a branch there.
const char *const controllerSubjects[] = {"issuer", "item", "profile", "material", "supplier"};

void addControllerSubjects()
{
    // The column has to exist before a row is added, and runCase fetches it by this name.
    QTest::addColumn<QString>("subject");
    for (const char *subject : controllerSubjects) {
        QTest::newRow(subject) << QString::fromLatin1(subject);
    }
}

// Sends two list requests and answers the later one first. Page 2 arrives with id 2 and a total of
// 11 and ends the loading. The reply to the first load, id 1 with a total of 1, comes afterwards
// and must change neither value, or page 2 would show the rows of page 1.
template <typename Subject>
struct StaleListReplies
{
    static void run()
    {
        BaseDataControllerWorld<Subject> world;
        auto first = world.controller->load();
        auto query = world.controller->query();
        query.pageNum = 2;
        auto second = world.controller->applyQuery(query);
        // Both requests are out as soon as the calls return, so calls[0] is the load and calls[1]
        // the query for page 2. The replies are set by index to turn their order round.
        QCOMPARE(world.fake->lists().size(), 2);
        world.fake->calls[1].reply.setValue(pageOf<Subject>({QStringLiteral("2")}, 11));
        QVERIFY(waitForTask(second));
        QVERIFY(!world.controller->isLoading());
        world.fake->calls[0].reply.setValue(pageOf<Subject>({QStringLiteral("1")}, 1));
        // The overtaken load still finishes: dropping its reply must not leave its caller waiting.
        QVERIFY(waitForTask(first));
        QCOMPARE(world.ids(), QStringList{QStringLiteral("2")});
        QCOMPARE(world.controller->total(), 11);
        QVERIFY(!world.controller->isLoading());
    }
};

// A failed load is reported through error() and not through the outcome of the call, unlike a
// failed write. The two rows and the total of 2 stay on show, so a failing server does not empty
// the list.
template <typename Subject>
struct FailingReloadKeepsRows
{
    static void run()
    {
        BaseDataControllerWorld<Subject> world;
        QVERIFY(world.show(1, {QStringLiteral("1"), QStringLiteral("2")}, 2));
        world.fake->queued.append(Json{{"code", 500}, {"msg", "服务暂不可用"}});
        QVERIFY(!awaitOutcome(world.controller->load()).error);
        // The 500 stands in the reply body, so the message shows it as code and has null for
        // statusCode.
        QCOMPARE(world.controller->error(), std::optional<QString>(QStringLiteral(
                                                "ApiException: 服务暂不可用 (statusCode: null, code: 500)")));
        QCOMPARE(world.ids().size(), 2);
        QCOMPARE(world.controller->total(), 2);
        QVERIFY(!world.controller->isLoading());
        // Applying another query keeps the rows until its reply replaces them, and clears the error.
        auto query = world.controller->query();
        query.pageNum = 2;
        // Nothing is queued now, so the request stays open and the state between sending and reply
        // can be checked.
        auto applying = world.controller->applyQuery(query);
        QVERIFY(world.controller->isLoading() && !world.controller->error());
        QCOMPARE(world.ids().size(), 2);
        world.fake->answer(pageOf<Subject>({QStringLiteral("3")}, 3));
        QVERIFY(waitForTask(applying));
        QCOMPARE(world.ids(), QStringList{QStringLiteral("3")});
    }
};

// Selects row 1, then row 2 before the first detail has come. The reply for 1 must neither bring
// row 1 back nor end the loading state, since the detail of 2 is still open.
template <typename Subject>
struct StaleDetailReplies
{
    static void run()
    {
        BaseDataControllerWorld<Subject> world;
        QVERIFY(world.show(1, {QStringLiteral("1"), QStringLiteral("2")}, 2));
        auto first = world.controller->select(world.rowAt(0));
        // The row is shown at once, while its detail loads.
        QVERIFY(world.controller->selected());
        QCOMPARE(Subject::idOf(*world.controller->selected()), QStringLiteral("1"));
        QVERIFY(world.controller->selected()->remark.isEmpty());
        QVERIFY(world.controller->isDetailLoading());
        auto second = world.controller->select(world.rowAt(1));
        // answer() goes to the oldest open request, so this reply belongs to the first select.
        world.fake->answer(detailOf<Subject>(QStringLiteral("1")));
        QVERIFY(waitForTask(first));
        QCOMPARE(Subject::idOf(*world.controller->selected()), QStringLiteral("2"));
        QVERIFY(world.controller->isDetailLoading());
        world.fake->answer(detailOf<Subject>(QStringLiteral("2")));
        QVERIFY(waitForTask(second));
        QCOMPARE(world.controller->selected()->remark, QStringLiteral("详情"));
        QVERIFY(!world.controller->isDetailLoading() && !world.controller->detailError());
    }
};

// The page opens records and pages through the shared base interface.
template <typename Subject>
struct OpeningFromThePage
{
    static void run()
    {
        BaseDataControllerWorld<Subject> world;
        QVERIFY(world.show(1, {QStringLiteral("1"), QStringLiteral("2")}, 2));
        // Calls go through the base class, which knows nothing of the record type; their effect is
        // then read from the concrete controller.
        DesktopBaseDataControllerBase &page = *world.controller;
        auto opening = page.prepareForm(QStringLiteral("2"));
        QCOMPARE(Subject::idOf(*world.controller->selected()), QStringLiteral("2"));
        QVERIFY(page.isDetailLoading());
        world.fake->answer(detailOf<Subject>(QStringLiteral("2")));
        QVERIFY(waitForTask(opening));
        QCOMPARE(world.controller->selected()->remark, QStringLiteral("详情"));
        // Another page keeps the rows until its reply and drops the selection.
        auto paging = page.changePage(2, 20);
        QVERIFY(!world.controller->selected());
        QCOMPARE(world.ids().size(), 2);
        // The size of 20 has to reach the request and not just the controller's query.
        QCOMPARE(valueOf(world.fake->lists().back().query, QStringLiteral("pageSize")), QStringLiteral("20"));
        world.fake->answer(pageOf<Subject>({QStringLiteral("21")}, 21));
        QVERIFY(waitForTask(paging));
        QCOMPARE(world.ids(), QStringList{QStringLiteral("21")});
        // A new record starts enabled, without a request.
        const qsizetype calls = world.fake->calls.size();
        // Nothing is queued here, so a request would hold the call open as well as raise the
        // count.
        QVERIFY(!awaitOutcome(page.prepareForm(QString())).error);
        QVERIFY(Subject::idOf(*world.controller->selected()).isEmpty());
        QCOMPARE(world.controller->selected()->status, QStringLiteral("enabled"));
        QCOMPARE(world.fake->calls.size(), calls);
    }
};

// Asks for the detail of 1 and gets record 9. Taking it over would put the fields of 9 into a form
// opened for 1, and a later save could write to the wrong record.
template <typename Subject>
struct DetailOfAnotherRecord
{
    static void run()
    {
        BaseDataControllerWorld<Subject> world;
        QVERIFY(world.show(1, {QStringLiteral("1")}, 1));
        world.fake->queued.append(detailOf<Subject>(QStringLiteral("9")));
        // The mismatch goes to detailError(), so the outcome of select() carries no error.
        QVERIFY(!awaitOutcome(world.controller->select(world.rowAt(0))).error);
        // The row stays the selection.
        QCOMPARE(Subject::idOf(*world.controller->selected()), QStringLiteral("1"));
        QVERIFY(world.controller->selected()->remark.isEmpty());
        // Both codes are null because the reply itself had code 200; the error comes from
        // comparing the ids.
        QCOMPARE(world.controller->detailError(),
                 std::optional<QString>(QStringLiteral("ApiException: ") + Subject::otherRecord +
                                        QStringLiteral(" (statusCode: null, code: null)")));
        QVERIFY(!world.controller->isDetailLoading());
    }
};

// Clears the selection while its detail is still being read. The late reply has to be dropped, or
// the record would be selected again after the user has left it.
template <typename Subject>
struct ClearSelectionDuringDetail
{
    static void run()
    {
        BaseDataControllerWorld<Subject> world;
        QVERIFY(world.show(1, {QStringLiteral("1")}, 1));
        auto reading = world.controller->select(world.rowAt(0));
        int before = world.notifications;
        // With false the state changes at once but without a notification.
        world.controller->clearSelection(false);
        QCOMPARE(world.notifications, before);
        QVERIFY(!world.controller->selected() && !world.controller->isDetailLoading());
        world.fake->answer(detailOf<Subject>(QStringLiteral("1")));
        QVERIFY(waitForTask(reading));
        QVERIFY(!world.controller->selected() && !world.controller->isDetailLoading());
        // The dropped reply has to be silent too, as it changed nothing that a page shows.
        QCOMPARE(world.notifications, before);
        world.controller->clearSelection();
        // Without an argument the call notifies exactly once, even though the selection is already
        // empty.
        QCOMPARE(world.notifications, before + 1);
    }
};

// Holds a save open and meanwhile tries a second save, a single delete and a batch delete. The
// three are refused without a request, so writes cannot overlap. The first save counts as running
// until the list has been reloaded, not just until its own reply.
template <typename Subject>
struct OneWriteAtATime
{
    static void run()
    {
        BaseDataControllerWorld<Subject> world;
        QVERIFY(world.show(1, {QStringLiteral("1")}, 1));
        auto selecting = world.controller->select(world.rowAt(0));
        world.fake->answer(detailOf<Subject>(QStringLiteral("1")));
        QVERIFY(waitForTask(selecting));
        QVERIFY(world.controller->selected());
        // A save needs no open form: only nothing else writing.
        auto saving = world.controller->save(Subject::valid(QStringLiteral("1")));
        QVERIFY(world.controller->isMutating());
        // This record would pass the checks on its own, so the refusal comes from the running
        // save.
        const auto secondSave = awaitOutcome(world.controller->save(Subject::valid(QString())));
        QCOMPARE(failureMessage(secondSave.error), QStringLiteral("当前无法保存"));
        QVERIFY(isStateError(secondSave.error));
        const auto removal = awaitOutcome(world.controller->remove(QStringLiteral("1")));
        QCOMPARE(failureMessage(removal.error), QStringLiteral("当前无法删除"));
        QVERIFY(isStateError(removal.error));
        QCOMPARE(failureMessage(awaitOutcome(world.controller->removeMany({QStringLiteral("1")})).error),
                 QStringLiteral("当前无法删除"));
        // The id 1 makes the first save an update, and the refused calls have added nothing to its
        // one PUT.
        QCOMPARE(world.fake->writes(), 1);
        QCOMPARE(world.fake->of(QStringLiteral("PUT")).size(), 1);
        world.fake->answer(done());
        // The save clears the selection and reloads the unchanged query.
        QVERIFY(waitUntil([&] { return world.fake->lists().size() == 2; }));
        QVERIFY(!world.controller->selected());
        QVERIFY(world.controller->isMutating());
        world.fake->answer(pageOf<Subject>({QStringLiteral("1"), QStringLiteral("2")}, 2));
        QVERIFY(waitForTask(saving));
        QVERIFY(!world.controller->isMutating());
        QCOMPARE(world.controller->total(), 2);
        QCOMPARE(valueOf(world.fake->lists().back().query, QStringLiteral("pageNum")), QStringLiteral("1"));
        // A new record is created.
        world.fake->queued = {done(), pageOf<Subject>({}, 0)};
        QVERIFY(!awaitOutcome(world.controller->save(Subject::valid(QString()))).error);
        QCOMPARE(world.fake->of(QStringLiteral("POST")).size(), 1);
    }
};

// A failed delete reaches the caller as an error. The row stays and no reload follows: the one
// list request is that of show().
template <typename Subject>
struct FailedWritePassesOn
{
    static void run()
    {
        BaseDataControllerWorld<Subject> world;
        QVERIFY(world.show(1, {QStringLiteral("1")}, 1));
        world.fake->queued.append(Json{{"code", 500}, {"msg", "记录已被引用"}});
        const auto removal = awaitOutcome(world.controller->remove(QStringLiteral("1")));
        QCOMPARE(failureMessage(removal.error), QStringLiteral("记录已被引用"));
        QVERIFY(!world.controller->isMutating());
        QCOMPARE(world.ids(), QStringList{QStringLiteral("1")});
        QCOMPARE(world.fake->lists().size(), 1);
    }
};

// Bad ids are refused before a request is made. One empty id next to a good one refuses the whole
// batch, so no part of it is deleted.
template <typename Subject>
struct DeleteRefusalsSendNothing
{
    static void run()
    {
        BaseDataControllerWorld<Subject> world;
        QVERIFY(world.show(1, {QStringLiteral("1")}, 1));
        QCOMPARE(argumentName(awaitOutcome(world.controller->remove(QStringLiteral("  "))).error),
                 QStringLiteral("ids"));
        QCOMPARE(argumentName(awaitOutcome(world.controller->removeMany({})).error), QStringLiteral("ids"));
        QCOMPARE(
            argumentName(awaitOutcome(world.controller->removeMany({QStringLiteral("1"), QString()})).error),
            QStringLiteral("ids"));
        // The ids themselves are fine. For issuers the batch is refused with the same message as a
        // delete during another write or after dispose().
        if (!Subject::deletesInBatches()) {
            QCOMPARE(failureMessage(awaitOutcome(world.controller->removeMany(
                                                     {QStringLiteral("1"), QStringLiteral("2")}))
                                        .error),
                     QStringLiteral("当前无法删除"));
        }
        QCOMPARE(world.fake->writes(), 0);
        QVERIFY(!world.controller->isMutating());
        // The arguments below are valid, so these refusals come from the disposed state.
        world.controller->dispose();
        QCOMPARE(failureMessage(awaitOutcome(world.controller->remove(QStringLiteral("1"))).error),
                 QStringLiteral("当前无法删除"));
        QCOMPARE(failureMessage(awaitOutcome(world.controller->save(Subject::valid(QString()))).error),
                 QStringLiteral("当前无法保存"));
        QCOMPARE(world.fake->writes(), 0);
    }
};

// Takes each column through ascending, descending and unsorted, one toggleSort a step. A step
// starts on page 2 and has to end on page 1, since a position in the old order means nothing in
// the new one.
template <typename Subject>
struct SortCycles
{
    static void run()
    {
        BaseDataControllerWorld<Subject> world;
        QVERIFY(world.show(2, {QStringLiteral("11")}, 11));
        const QStringList directions{QStringLiteral("ascending"), QStringLiteral("descending"), QString()};
        for (const QString &column : Subject::sortColumns()) {
            for (const QString &direction : directions) {
                // Goes back to page 2 but keeps the sort reached so far. Resetting the whole query
                // here would make each toggle start again at ascending.
                QVERIFY(world.show(2, {QStringLiteral("11")}, 11));
                world.fake->queued.append(pageOf<Subject>({QStringLiteral("1")}, 11));
                QVERIFY(!awaitOutcome(world.controller->toggleSort(column)).error);
                QCOMPARE(world.controller->query().isAsc, direction);
                // The empty third direction clears the column as well, so the next column starts
                // from an unsorted query.
                QCOMPARE(world.controller->query().orderByColumn, direction.isEmpty() ? QString() : column);
                QCOMPARE(world.controller->query().pageNum, 1);
                const QueryParameters sent = world.fake->lists().back().query;
                QCOMPARE(valueOf(sent, QStringLiteral("pageNum")), QStringLiteral("1"));
                QString wire = direction;
                // The condition is settled when the template is instantiated, so the call to
                // wire() is not compiled for subjects without one.
                if constexpr (requires { Subject::wire(direction); }) {
                    wire = Subject::wire(direction);
                }
                // An unsorted query leaves isAsc out of the request, and <absent> is what valueOf
                // gives for a missing parameter.
                QCOMPARE(valueOf(sent, QStringLiteral("isAsc")),
                         direction.isEmpty() ? QStringLiteral("<absent>") : wire);
            }
        }
        // A column outside the sortable ones is refused and changes nothing.
        const qsizetype lists = world.fake->lists().size();
        const auto refused = awaitOutcome(world.controller->toggleSort(Subject::unsortable()));
        QCOMPARE(argumentName(refused.error), QStringLiteral("column"));
        QCOMPARE(world.fake->lists().size(), lists);
        // The order is empty before the refused toggle, as the cycles end unsorted and issuers
        // have none, so a column taken over by mistake would show here.
        QVERIFY(world.controller->query().orderByColumn.isEmpty());
    }
};

// Leaves a list and a detail request open and disposes the controller. The replies come afterwards
// and must change neither rows nor selection, nor notify a page that may be gone. Both calls still
// finish for their callers.
template <typename Subject>
struct DisposeDropsReplies
{
    static void run()
    {
        BaseDataControllerWorld<Subject> world;
        QVERIFY(world.show(1, {QStringLiteral("1")}, 1));
        auto loading = world.controller->load();
        auto selecting = world.controller->select(world.rowAt(0));
        world.controller->dispose();
        // Counted after dispose(), so a notification from dispose() itself would not matter.
        const int before = world.notifications;
        world.fake->answer(pageOf<Subject>({QStringLiteral("5"), QStringLiteral("6")}, 2));
        world.fake->answer(detailOf<Subject>(QStringLiteral("1")));
        QVERIFY(waitForTask(loading) && waitForTask(selecting));
        QCOMPARE(world.ids(), QStringList{QStringLiteral("1")});
        QVERIFY(world.controller->selected()->remark.isEmpty());
        QCOMPARE(world.notifications, before);
        // A load after dispose() ends without an error and without a request: the two list
        // requests are those of show() and of the load before it.
        QVERIFY(!awaitOutcome(world.controller->load()).error);
        QCOMPARE(world.fake->lists().size(), 2);
    }
};

// Deletes rows and checks which page is loaded next. If 21 is alone on page 3, deleting it empties
// the page and page 2 is loaded; if 22 is shown too, it is left over and page 3 is loaded again.
template <typename Subject>
struct StepBack
{
    static void run()
    {
        // QFETCH reads the current data row by column name, so it works in this static function
        // too. Names and types have to match the addColumn calls.
        QFETCH(int, page);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, deleted);
        QFETCH(int, reloaded);
        BaseDataControllerWorld<Subject> world;
        // The total is 30 in every data row, so it cannot be what makes the reloaded page differ
        // between them.
        QVERIFY(world.show(page, rows, 30));
        world.fake->queued.append(done());
        // A single id goes through remove(), which issuers support as well.
        auto removing = deleted.size() == 1 ? world.controller->remove(deleted.front())
                                            : world.controller->removeMany(deleted);
        // Just the write's reply was queued, so the reload is held open and the state before its
        // answer can be checked.
        QVERIFY(waitUntil([&] { return world.fake->lists().size() == 2; }));
        QCOMPARE(world.fake->of(QStringLiteral("DELETE")).size(), 1);
        // The deleted rows are gone at once, before the reload brings the page.
        QStringList left = rows;
        for (const QString &id : deleted) {
            left.removeAll(id);
        }
        QCOMPARE(world.ids(), left);
        // The total is not lowered along with the rows: it stays 30 until the reload brings 29.
        QCOMPARE(world.controller->total(), 30);
        world.fake->answer(pageOf<Subject>({QStringLiteral("7")}, 29));
        QVERIFY(waitForTask(removing));
        // QTEST compares with the reloaded column of the current data row. The request is checked
        // as well, since the query could say page 2 while the request had gone out for page 3.
        QTEST(world.controller->query().pageNum, "reloaded");
        QCOMPARE(valueOf(world.fake->lists().back().query, QStringLiteral("pageNum")),
                 QString::number(reloaded));
        QCOMPARE(world.controller->total(), 29);
        QVERIFY(!world.controller->isMutating());
    }
};

// Changes one field of a valid record and saves it. The id 3 makes it an update, so a save that
// passes is looked up among the PUT requests.
template <typename Subject>
struct SaveChecks
{
    static void run()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, refusal);
        QFETCH(QString, sent);
        BaseDataControllerWorld<Subject> world;
        typename Subject::Record record = Subject::valid(QStringLiteral("3"));
        Subject::set(record, field, value);
        // Refused rows leave these unused. If such a save did go through, it would finish and fail
        // on the missing message instead of waiting for a reply.
        world.fake->queued = {done(), pageOf<Subject>({}, 0)};
        const auto saved = awaitOutcome(world.controller->save(record));
        if (refusal.isEmpty()) {
            QVERIFY2(!saved.error, qPrintable(failureMessage(saved.error)));
            QCOMPARE(world.fake->writes(), 1);
            if (!sent.isEmpty()) {
                // dump() gives the value as JSON text with its quotes, so expecting "0.01" in
                // quotes also checks that the amount is sent as a string and not as a number.
                QCOMPARE(QString::fromStdString(
                             world.fake->of(QStringLiteral("PUT")).front().body[utf8(field)].dump()),
                         sent);
            }
            return;
        }
        QCOMPARE(failureMessage(saved.error), refusal);
        // The unreadable amount is a format error; every other rule an argument error.
        QVERIFY(argumentName(saved.error) != QStringLiteral("<no argument error>") ||
                isFormatError(saved.error));
        // calls holds reads as well as writes, so a refused save has not reloaded the list either.
        QVERIFY(world.fake->calls.isEmpty());
        QVERIFY(!world.controller->isMutating());
    }
};

} // namespace

// Qt Test runs the private slots as tests and takes the slot of the same name plus _data as the
// source of rows, so the two have to be renamed together. The steps themselves are in the case
// structs.
class TestDesktopBaseDataController final : public QObject
{
    Q_OBJECT

private slots:
    void staleListRepliesAreDropped_data() { addControllerSubjects(); }
    void staleListRepliesAreDropped() { runCase<StaleListReplies>(); }
    void failingReloadKeepsTheRows_data() { addControllerSubjects(); }
    void failingReloadKeepsTheRows() { runCase<FailingReloadKeepsRows>(); }
    void staleDetailRepliesAreDropped_data() { addControllerSubjects(); }
    void staleDetailRepliesAreDropped() { runCase<StaleDetailReplies>(); }
    void openingFromThePageSelectsItsRow_data() { addControllerSubjects(); }
    void openingFromThePageSelectsItsRow() { runCase<OpeningFromThePage>(); }
    void detailOfAnotherRecordIsAnError_data() { addControllerSubjects(); }
    void detailOfAnotherRecordIsAnError() { runCase<DetailOfAnotherRecord>(); }
    void clearingTheSelectionDropsItsDetail_data() { addControllerSubjects(); }
    void clearingTheSelectionDropsItsDetail() { runCase<ClearSelectionDuringDetail>(); }
    void oneWriteAtATime_data() { addControllerSubjects(); }
    void oneWriteAtATime() { runCase<OneWriteAtATime>(); }
    void failedWritePassesOn_data() { addControllerSubjects(); }
    void failedWritePassesOn() { runCase<FailedWritePassesOn>(); }
    void deleteRefusalsSendNothing_data() { addControllerSubjects(); }
    void deleteRefusalsSendNothing() { runCase<DeleteRefusalsSendNothing>(); }
    void sortCyclesOverTheSortableColumns_data() { addControllerSubjects(); }
    void sortCyclesOverTheSortableColumns() { runCase<SortCycles>(); }
    void disposeDropsEveryReply_data() { addControllerSubjects(); }
    void disposeDropsEveryReply() { runCase<DisposeDropsReplies>(); }
    void deleteStepsBackFromAnEmptiedPage_data();
    void deleteStepsBackFromAnEmptiedPage() { runCase<StepBack>(); }
    void saveChecksSendNothing_data();
    void saveChecksSendNothing() { runCase<SaveChecks>(); }

private:
    // Not a slot, so Qt Test does not take it for a test. The subject comes from the current data
    // row, so every test here needs a _data slot with that column.
    template <template <typename> class Case>
    void runCase()
    {
        QFETCH(QString, subject);
        runFor<Case>(subject);
    }
};

void TestDesktopBaseDataController::deleteStepsBackFromAnEmptiedPage_data()
{
    // The values of a row have to follow the order and types of these columns.
    QTest::addColumn<QString>("subject");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<int>("reloaded");
    for (const char *subject : controllerSubjects) {
        const QString name = QString::fromLatin1(subject);
        QTest::addRow("%s: the only row of page 3", subject)
            << name << 3 << QStringList{"21"} << QStringList{"21"} << 2;
        QTest::addRow("%s: one of two rows of page 3", subject)
            << name << 3 << QStringList{"21", "22"} << QStringList{"21"} << 3;
        // There is no page before page 1, so it is loaded again even when emptied, instead of page
        // 0.
        QTest::addRow("%s: the only row of page 1", subject)
            << name << 1 << QStringList{"1"} << QStringList{"1"} << 1;
        if (name == QStringLiteral("issuer")) {
            // Issuers are deleted one at a time.
            continue;
        }
        // The ids are given in another order than shown, so the result must not depend on the
        // order of deletion.
        QTest::addRow("%s: every row of page 3 at once", subject)
            << name << 3 << QStringList{"21", "22"} << QStringList{"22", "21"} << 2;
        // Row 22 is left between the two deleted ones, so page 3 is loaded again.
        QTest::addRow("%s: some rows of page 3 at once", subject)
            << name << 3 << QStringList{"21", "22", "23"} << QStringList{"21", "23"} << 3;
    }
}

// A row with a refusal expects exactly that message and no request; an empty refusal expects the
// save to go through. Several rows sit on both sides of a limit, such as names of 200 and 201
// characters.
void TestDesktopBaseDataController::saveChecksSendNothing_data()
{
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("refusal");
    // What a save that passes sends for the field; empty when the test does not look.
    QTest::addColumn<QString>("sent");
    // One message covers the rules of several fields, so rows about different fields can expect
    // the same text.
    const QString issuerName = QStringLiteral("主体名称不能为空且不能超过200字");
    const QString issuerRest = QStringLiteral("排序必须为非负整数，备注不能超过500字");
    const QString item = QStringLiteral("开票项目名称和状态不能为空");
    const QString profile = QStringLiteral("公司类型、客户简称、开票抬头和状态不能为空");
    QTest::newRow("issuer: blank name") << "issuer"
                                        << "issuerName"
                                        << "   " << issuerName << QString();
    QTest::newRow("issuer: 201 characters")
        << "issuer"
        << "issuerName" << QString(201, QChar(u'名')) << issuerName << QString();
    // The length is counted before trimming: 200 characters and a blank make 201 and are refused,
    // though the trimmed name would fit.
    QTest::newRow("issuer: 200 characters and a blank, as entered")
        << "issuer"
        << "issuerName" << QString(200, QChar(u'名')) + QLatin1Char(' ') << issuerName << QString();
    QTest::newRow("issuer: 200 characters")
        << "issuer"
        << "issuerName" << QString(200, QChar(u'名')) << QString() << QString();
    QTest::newRow("issuer: order below 0") << "issuer"
                                           << "orderNum"
                                           << "-1" << issuerRest << QString();
    // The order has to be non-negative, not positive, so 0 passes where -1 does not.
    QTest::newRow("issuer: order 0") << "issuer"
                                     << "orderNum"
                                     << "0" << QString() << QString();
    QTest::newRow("issuer: remark of 501")
        << "issuer"
        << "remark" << QString(501, QLatin1Char('x')) << issuerRest << QString();
    QTest::newRow("issuer: remark of 500")
        << "issuer"
        << "remark" << QString(500, QLatin1Char('x')) << QString() << QString();
    QTest::newRow("item: blank name") << "item"
                                      << "itemName"
                                      << " \t" << item << QString();
    QTest::newRow("item: blank status") << "item"
                                        << "status"
                                        << "  " << item << QString();
    // A status just has to be nonblank; it is not held against a list of known values.
    QTest::newRow("item: another status") << "item"
                                          << "status"
                                          << "archived" << QString() << QString();
    QTest::newRow("profile: blank company type") << "profile"
                                                 << "companyType"
                                                 << " " << profile << QString();
    QTest::newRow("profile: blank short name") << "profile"
                                               << "customerShortName"
                                               << "" << profile << QString();
    QTest::newRow("profile: blank title") << "profile"
                                          << "invoiceTitle"
                                          << "  " << profile << QString();
    QTest::newRow("profile: blank status") << "profile"
                                           << "status"
                                           << "" << profile << QString();
    // A second company type that passes, besides the customer set by valid().
    QTest::newRow("profile: peer") << "profile"
                                   << "companyType"
                                   << "peer" << QString() << QString();
    const QString material = QStringLiteral("物料名称、单位、物料类型和状态不能为空");
    const QString unreadable = QStringLiteral("请输入有效数值");
    const QString price = QStringLiteral("标准单价必须大于0");
    const QString stock = QStringLiteral("安全库存不能小于0");
    // The default for sent keeps refused rows short. A row that passes gives an empty refusal,
    // followed by the JSON text it expects to be sent.
    const auto materialRow = [](const char *name, const char *field, const QString &value,
                                const QString &refusal, const QString &sent = QString()) {
        QTest::addRow("material: %s", name) << "material" << field << value << refusal << sent;
    };
    materialRow("blank name", "materialName", " ", material);
    materialRow("blank unit", "unitName", "", material);
    materialRow("blank type", "materialType", "  ", material);
    materialRow("blank status", "status", "", material);
    // Unreadable text gets its own message rather than the one about prices having to be above 0.
    materialRow("price abc", "standardPrice", "abc", unreadable);
    materialRow("price 0", "standardPrice", "0", price);
    materialRow("price -1", "standardPrice", "-1", price);
    // The rule applies to the price after rounding to two decimals: 0.004 becomes 0.00 and is
    // refused, while 0.005 becomes 0.01 and passes.
    materialRow("price rounding to 0", "standardPrice", "0.004", price);
    materialRow("price rounding up to a cent", "standardPrice", "0.005", QString(), "\"0.01\"");
    // 12.345 lies halfway between 12.34 and 12.35; rounding to the even digit would give 12.34.
    materialRow("price rounded half up", "standardPrice", "12.345", QString(), "\"12.35\"");
    materialRow("stock of many", "safeStock", "many", unreadable);
    materialRow("stock -0.01", "safeStock", "-0.01", stock);
    // Stock is rounded before its rule too: -0.01 stays below 0 and is refused, while -0.001
    // becomes 0 and passes, sent without a minus sign.
    materialRow("stock -0.001 is 0", "safeStock", "-0.001", QString(), "\"0\"");
    // Blanks around the number and zeros after the point are dropped, so 5.00 goes out as 5.
    materialRow("stock 5.00", "safeStock", " 5.00 ", QString(), "\"5\"");
    const QString supplier = QStringLiteral("供应商名称和状态不能为空");
    QTest::newRow("supplier: blank name") << "supplier"
                                          << "partnerName"
                                          << "  " << supplier << QString();
    QTest::newRow("supplier: status of blanks") << "supplier"
                                                << "status"
                                                << "   " << supplier << QString();
    // The value is sent as it stands, so saving does not replace a status that the client has no
    // name for.
    QTest::newRow("supplier: unknown status kept") << "supplier"
                                                   << "status"
                                                   << "paused" << QString() << "\"paused\"";
}

// The class has Q_OBJECT in a source file, so the code that moc generates for it is included
// below, after the class definition it needs.
APP_TEST_GUILESS_MAIN(TestDesktopBaseDataController)
#include "test_desktop_base_data_controller.moc"
