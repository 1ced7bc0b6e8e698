/*
 * Runs AvInvoiceApplyRepository against scripted service answers and checks its reads, the stages
 * it offers per project, its checks before a save, and the JSON it writes. Each test row starts
 * from a fresh AvFormWorld whose requester holds the option lists. Most save tests load those
 * lists through loadedRepository, bend one valid request with a short "key=value;key=value" text,
 * and send it through save. Loading has to come before saving, because a request is judged against
 * the ids and codes listed so far. The requester records the calls, so a test can also prove that
 * a refused request sent nothing.
 */
#include "core/errors.h"
#include "features/invoices/av_invoice_apply_repository.h"

#include "support/av_form_world.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

using namespace invoiceform;

namespace {

const QString savePath = QStringLiteral("/av/finance/invoice/save");
const QString profilePath = QStringLiteral("/av/selector/all-invoice-profile/options");
const QString itemPath = QStringLiteral("/av/selector/invoice-item/options");
const QString issuerPath = QStringLiteral("/av/selector/invoiceIssuers");
const QString projectPath = QStringLiteral("/av/selector/project/options");
const QString statusDictPath = QStringLiteral("/system/dict/data/type/erp_invoice_status");
const QString stageDictPath = QStringLiteral("/system/dict/data/type/erp_invoice_stage");
// Marks a value that is missing altogether, as opposed to empty text. Tables use it to leave a
// JSON key out or to clear an optional field, and bodyValue returns it for a missing key.
constexpr const char *absent = AvFieldChanges::absent;

QString get(const QString &path)
{
    return QStringLiteral("GET ") + path;
}

QStringList listOf(const QString &commaSeparated)
{
    // Skipping empty parts turns "" into an empty list rather than a list with one empty entry.
    // The stage tables rely on this: an expected "" means no stage at all.
    return commaSeparated.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

Json avDictRows(const QStringList &values)
{
    Json rows = Json::array();
    for (const QString &value : values) {
        // The code doubles as its label, since these tests compare codes.
        rows.push_back({{"dictValue", JsonText::toStd(value)}, {"dictLabel", JsonText::toStd(value)}});
    }
    return avRows(rows);
}

Json idRows(const char *idKey, const char *nameKey, const QStringList &ids)
{
    Json rows = Json::array();
    for (const QString &id : ids) {
        // The name is derived from the id, so P1 is listed as 名称P1 and I1 as 名称I1. validRequest
        // and the bodies in writes_data repeat these names.
        rows.push_back(
            {{idKey, JsonText::toStd(id)}, {nameKey, JsonText::toStd(QStringLiteral("名称") + id)}});
    }
    return avRows(rows);
}

const QStringList stageCodes{QStringLiteral("unissued"), QStringLiteral("advance"), QStringLiteral("middle"),
                             QStringLiteral("final"), QStringLiteral("all_issued")};

// Everything the form lists before it saves: profiles P1 and P2, issuer I1, invoice item M1, the five
// stages (with a retired code no project may take) and the projects of P1 (101 unissued with 5000
// receivable, 102 advance with none, 103 without a project number) and of P2 (201).
void scriptOptions(ScriptedAvFormRequester &requester)
{
    requester.answer(get(QStringLiteral("/system/dict/data/type/erp_invoice_apply_type")),
                     avDictRows({QStringLiteral("project"), QStringLiteral("no_project")}));
    requester.answer(get(QStringLiteral("/system/dict/data/type/erp_invoice_type")),
                     avDictRows({QStringLiteral("special"), QStringLiteral("normal")}));
    // Six rows against five in the status dictionary below; readsAndTheirQueries counts the six.
    requester.answer(get(stageDictPath), avDictRows(stageCodes + QStringList{QStringLiteral("retired")}));
    requester.answer(get(statusDictPath), avDictRows(stageCodes));
    requester.answer(get(QStringLiteral("/system/dict/data/type/erp_tax_rate")),
                     avDictRows({QStringLiteral("6"), QStringLiteral("13")}));
    requester.answer(get(profilePath), idRows("profileId", "invoiceTitle", {"P1", "P2"}));
    requester.answer(get(issuerPath), idRows("issuerId", "issuerName", {"I1"}));
    requester.answer(get(itemPath), idRows("itemId", "itemName", {"M1"}));
}

Json projectsOfP1()
{
    // Ids and amounts deliberately mix JSON numbers and strings: 101 is a number and "102" a
    // string, yet the tests look both up as text. The zero of 102 and the empty number of 103 feed
    // the refusals of check 7.
    return avRows(Json::parse(R"([
        {"projectId":101,"projectNo":"XM-101","projectName":"园区改造","invoiceStatus":"unissued",
         "projectReceivableAmount":"5000.00"},
        {"projectId":"102","projectNo":"XM-102","projectName":"仓库扩建","invoiceStatus":"advance",
         "projectReceivableAmount":0},
        {"projectId":"103","projectNo":"","projectName":"无编号项目","invoiceStatus":"unissued",
         "projectReceivableAmount":100}])"));
}

Json projectsOfP2()
{
    return avRows(Json::parse(R"([
        {"projectId":"201","projectNo":"XM-201","projectName":"另一客户项目","invoiceStatus":"unissued",
         "projectReceivableAmount":100}])"));
}

QCoro::Task<void> loadEverything(AvInvoiceApplyRepository &repository)
{
    // erp_invoice_status is not in this list because loading erp_invoice_stage reads it as well.
    for (const char *type :
         {"erp_invoice_apply_type", "erp_invoice_type", "erp_invoice_stage", "erp_tax_rate"}) {
        co_await repository.loadDict(QString::fromLatin1(type));
    }
    co_await repository.loadProfiles();
    co_await repository.loadIssuers();
    co_await repository.loadInvoiceItems();
    // P2 before P1 matches the order in which init scripts the two project answers for the same
    // path. Swapping one without the other would file 201 under P1 and 101 under P2.
    co_await repository.loadProjects(QStringLiteral("P2"));
    co_await repository.loadProjects(QStringLiteral("P1"));
}

// A project application of P1 for project 101 at the advance stage.
InvoiceApplyRequest validRequest()
{
    // The baseline passes every check when creating, so a row that changes one field shows the
    // effect of that field. Its codes and ids must stay within what scriptOptions and projectsOfP1
    // list.
    InvoiceItemRequest line;
    line.invoiceItemMasterId = QStringLiteral("M1");
    line.invoiceItem = QStringLiteral("技术服务费");
    // Amounts are text here and numbers in the body: "1200.50" is written as 1200.5.
    line.invoiceAmount = QStringLiteral("1200.50");
    line.invoiceType = QStringLiteral("special");
    line.invoiceStage = QStringLiteral("advance");
    line.taxRate = QStringLiteral("6");

    ProjectRelationRequest relation;
    // Project 101 is unissued with 5000.00 receivable, so advance is among the stages it offers.
    relation.projectId = QStringLiteral("101");
    relation.invoiceStatus = QStringLiteral("advance");
    // Set here although the bodies expected in writes_data carry no such key, which checks that
    // the snapshot stays out of the request.
    relation.projectNameSnapshot = QStringLiteral("园区改造");

    InvoiceApplyRequest request;
    request.applyType = QStringLiteral("project");
    request.projectId = QStringLiteral("101");
    request.profileId = QStringLiteral("P1");
    request.invoiceTitle = QStringLiteral("名称P1");
    request.invoiceIssuerId = QStringLiteral("I1");
    request.invoiceIssuerName = QStringLiteral("名称I1");
    // The header repeats the values of its single line. Copying them keeps the two from drifting
    // apart when the line above is edited.
    request.invoiceItem = line.invoiceItem;
    request.invoiceAmount = line.invoiceAmount;
    request.invoiceType = line.invoiceType;
    request.invoiceStage = line.invoiceStage;
    request.taxRate = line.taxRate;
    request.items = {line};
    request.projectRelations = {relation};
    return request;
}

// The request's fields a table row may change. "amount" sets the header and the line, "lines" the
// number of lines, "relations" the related projects as "projectId:stage" joined by ",".
struct Changes : AvFieldChanges
{
    using AvFieldChanges::AvFieldChanges;

    // Tests for the key, not for a value, so "relations=" counts as present and clears the
    // relations, while leaving the key out keeps the one from validRequest.
    bool has(const char *key) const { return values.contains(QString::fromLatin1(key)); }

    void applyTo(InvoiceApplyRequest &request) const
    {
        using R = InvoiceApplyRequest;
        AvFieldChanges::applyTo<R>(request,
                                   {{QStringLiteral("invoiceApplyId"), &R::invoiceApplyId},
                                    {QStringLiteral("invoiceIssuerId"), &R::invoiceIssuerId},
                                    {QStringLiteral("remark"), &R::remark},
                                    {QStringLiteral("status"), &R::status},
                                    {QStringLiteral("approveStatus"), &R::approveStatus}},
                                   {{QStringLiteral("applyType"), &R::applyType},
                                    {QStringLiteral("profileId"), &R::profileId},
                                    {QStringLiteral("headerAmount"), &R::invoiceAmount}});
        // Needs at least one line in the request, which validRequest provides. The reference
        // points into request.items, so changes to it land in the request.
        InvoiceItemRequest &line = request.items.first();
        using L = InvoiceItemRequest;
        AvFieldChanges::applyTo<L>(line, {},
                                   {{QStringLiteral("invoiceItemMasterId"), &L::invoiceItemMasterId},
                                    {QStringLiteral("lineAmount"), &L::invoiceAmount},
                                    {QStringLiteral("invoiceType"), &L::invoiceType},
                                    {QStringLiteral("invoiceStage"), &L::invoiceStage},
                                    {QStringLiteral("taxRate"), &L::taxRate}});
        // Runs after the single-field changes, so "amount" wins over "headerAmount" and
        // "lineAmount" if a row names them together.
        if (has("amount")) {
            request.invoiceAmount = line.invoiceAmount = value(QStringLiteral("amount"));
        }
        if (has("lines")) {
            // Copies the line as changed so far, so this has to follow the line's own changes:
            // "lines=2;invoiceItemMasterId=M9" gives two lines with M9, and "lines=0" none. The
            // new list is complete before it replaces the old one that the reference points into;
            // the reference must not be used after this.
            request.items = QList<InvoiceItemRequest>(value(QStringLiteral("lines")).toInt(), line);
        }
        if (has("relations")) {
            request.projectRelations.clear();
            for (const QString &entry : listOf(value(QStringLiteral("relations")))) {
                ProjectRelationRequest relation;
                // "101:advance,102:middle" becomes two relations, 101 at advance and 102 at
                // middle. The request's own projectId is left as it was.
                relation.projectId = entry.section(QLatin1Char(':'), 0, 0);
                relation.invoiceStatus = entry.section(QLatin1Char(':'), 1, 1);
                request.projectRelations.append(relation);
            }
        }
    }
};

QString bodyValue(const Json &body, const char *key)
{
    const auto found = body.find(key);
    // A missing key gives the marker instead of reading past the end, and the comparison then
    // fails with a readable value.
    return found == body.end() ? QString::fromLatin1(absent) : dumpOf(*found);
}

QStringList keysOf(const Json &object)
{
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it) {
        keys.append(QString::fromStdString(it.key()));
    }
    return keys;
}

} // namespace

class TestAvInvoiceApplyRepository final : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before and cleanup after every data row, and finds the table of a test by
    // the suffix _data, so the names of a pair must be changed together.
    void init();
    void cleanup();
    void readsAndTheirQueries();
    void failedStatusReadFailsTheStageRead();
    void listedIdsOnlyGrow();
    void stagesFor_data();
    void stagesFor();
    void loadForEdit_data();
    void loadForEdit();
    void checksInOrder_data();
    void checksInOrder();
    void writes_data();
    void writes();
    void amountNumbers_data();
    void amountNumbers();

private:
    // The default settings hold no keys, so the remark setting is left unset unless a row supplies
    // it.
    std::unique_ptr<AvInvoiceApplyRepository> loadedRepository(bool editing,
                                                               const Changes &settings = Changes(QString()));
    Outcome<void> save(AvInvoiceApplyRepository &repository, bool editing,
                       const InvoiceApplyRequest &request);

    // Holds the requester and the session for one row. The repositories are locals of the test
    // functions, so they are gone before cleanup destroys the world they were given a transport
    // from.
    std::unique_ptr<AvFormWorld> m_world;
};

void TestAvInvoiceApplyRepository::init()
{
    // A new world per row keeps scripted answers, recorded calls and a withdrawn right from
    // leaking into the next row.
    m_world = std::make_unique<AvFormWorld>();
    scriptOptions(*m_world->requester);
    // Two answers for one path are used in turn: the first project read gets P2's rows, the second
    // P1's, as loadEverything asks for them.
    m_world->requester->answer(get(projectPath), projectsOfP2());
    m_world->requester->answer(get(projectPath), projectsOfP1());
}

void TestAvInvoiceApplyRepository::cleanup()
{
    m_world.reset();
}

std::unique_ptr<AvInvoiceApplyRepository>
TestAvInvoiceApplyRepository::loadedRepository(bool editing, const Changes &settings)
{
    // The row's remarkOptional value goes in at construction; the other settings in a row act on
    // the request, the right or the session.
    auto repository = std::make_unique<AvInvoiceApplyRepository>(
        m_world->transport(editing), settings.setting(QStringLiteral("remarkOptional")));
    const auto loaded = awaitOutcome(loadEverything(*repository));
    // A failed load is logged rather than asserted, because QVERIFY expands to a bare return and
    // cannot stand in a function that returns a value. The warning then explains why a later check
    // fails.
    if (loaded.error) {
        qWarning() << "loading the options failed:" << failureMessage(loaded.error);
    }
    return repository;
}

Outcome<void> TestAvInvoiceApplyRepository::save(AvInvoiceApplyRepository &repository, bool editing,
                                                 const InvoiceApplyRequest &request)
{
    // Editing goes through update, which writes with PUT, and creating through submit, which
    // writes with POST; both use savePath.
    return awaitOutcome(editing ? repository.update(request) : repository.submit(request));
}

void TestAvInvoiceApplyRepository::readsAndTheirQueries()
{
    auto &requester = *m_world->requester;
    AvInvoiceApplyRepository repository(m_world->transport(false), {});
    const auto stages = awaitOutcome(repository.loadDict(QStringLiteral("erp_invoice_stage")));
    QVERIFY2(!stages.error, qPrintable(failureMessage(stages.error)));
    // The five stage codes plus the retired one: the dictionary is handed over as listed, without
    // dropping the code that no status matches.
    QCOMPARE(stages.value->size(), 6);
    // The statuses come first, so that the stages are never offered without them.
    QCOMPARE(requester.requestLines(), (QStringList{get(statusDictPath), get(stageDictPath)}));

    awaitOutcome(repository.loadProfiles());
    awaitOutcome(repository.loadInvoiceItems());
    awaitOutcome(repository.loadIssuers());
    // These two lists ask for enabled entries in one page of up to 200, while the issuer list has
    // a parameter of its own.
    const QString enabledFirst200 = QStringLiteral("status=enabled&pageNum=1&pageSize=200");
    const auto queryOf = [&requester](const QString &path, int index = 0) {
        QStringList pairs;
        for (const auto &pair : requester.callsOf(QStringLiteral("GET"), path).at(index).query) {
            pairs.append(pair.first + QLatin1Char('=') + pair.second);
        }
        return pairs.join(QLatin1Char('&'));
    };
    // The pairs are joined in the order they were sent, so a reordered query fails as well as a
    // changed one.
    QCOMPARE(queryOf(profilePath), enabledFirst200);
    QCOMPARE(queryOf(itemPath), enabledFirst200);
    QCOMPARE(queryOf(issuerPath), QStringLiteral("includeDisabled=false"));

    // Takes the place of the project answers from init. The rows cover both sources of the
    // receivable: 301 has null in projectReceivableAmount, and 302 has values in both fields.
    requester.answerOnly(get(projectPath), avRows(Json::parse(R"([
        {"projectId":301,"projectNo":"XM-301","projectName":"旧账项目","projectReceivableAmount":null,
         "finalReceivableAmount":300},
        {"projectId":302,"projectNo":"XM-302","projectName":"新账项目","projectReceivableAmount":"80.5",
         "finalReceivableAmount":300}])")));
    // The blanks around the search text must be gone from the query, which is expected to end in
    // projectName=改造.
    const auto projects =
        awaitOutcome(repository.loadProjects(QStringLiteral("P1"), QStringLiteral("  改造 ")));
    QVERIFY2(!projects.error, qPrintable(failureMessage(projects.error)));
    QCOMPARE(projects.value->size(), 2);
    QCOMPARE(projects.value->at(0).projectId, QStringLiteral("301"));
    // With projectReceivableAmount null, the 300 of finalReceivableAmount is used and comes back
    // as text.
    QCOMPARE(projects.value->at(0).finalReceivableAmount, std::optional<QString>(QStringLiteral("300")));
    // Here projectReceivableAmount holds 80.5, so it wins over the 300.
    QCOMPARE(projects.value->at(1).finalReceivableAmount, std::optional<QString>(QStringLiteral("80.5")));
    const QString projectQuery = QStringLiteral("pageNum=1&pageSize=50&selectable=true&allowSettled=true&"
                                                "includeSummary=true&referenceProfileId=P1");
    QCOMPARE(queryOf(projectPath), projectQuery + QStringLiteral("&projectName=改造"));
    // A search text of blanks alone counts as no search: the second call carries the same query
    // without projectName.
    awaitOutcome(repository.loadProjects(QStringLiteral("P1"), QStringLiteral("   ")));
    QCOMPARE(queryOf(projectPath, 1), projectQuery);
    QCOMPARE(requester.writeCount(), 0);
}

void TestAvInvoiceApplyRepository::failedStatusReadFailsTheStageRead()
{
    auto &requester = *m_world->requester;
    // The service reports failure inside the JSON envelope, with code 500 and its own text, and
    // that text must reach the caller.
    requester.answerOnly(get(statusDictPath), Json{{"code", 500}, {"msg", "字典服务不可用"}});
    AvInvoiceApplyRepository repository(m_world->transport(false), {});
    const auto stages = awaitOutcome(repository.loadDict(QStringLiteral("erp_invoice_stage")));
    QCOMPARE(failureMessage(stages.error), QStringLiteral("字典服务不可用"));
    // One request line shows that the stage dictionary is not even asked for once the statuses
    // have failed.
    QCOMPARE(requester.requestLines(), QStringList{get(statusDictPath)});
}

void TestAvInvoiceApplyRepository::listedIdsOnlyGrow()
{
    auto &requester = *m_world->requester;
    // Scripted before loadedRepository runs, so I2 and M2 are among the ids listed the first time.
    requester.answerOnly(get(issuerPath), idRows("issuerId", "issuerName", {"I1", "I2"}));
    requester.answerOnly(get(itemPath), idRows("itemId", "itemName", {"M1", "M2"}));
    auto repository = loadedRepository(false);
    // 102 was listed at "advance" for P1: it offers advance and middle.
    QCOMPARE(repository->stagesFor(QStringLiteral("102")), listOf(QStringLiteral("advance,middle")));

    // Later lists no longer hold P2, I2, M2 or project 102; one fails outright.
    requester.answerOnly(get(profilePath), idRows("profileId", "invoiceTitle", {"P1"}));
    requester.answerOnly(get(issuerPath), idRows("issuerId", "issuerName", {"I1"}));
    requester.answerOnly(get(itemPath), Json{{"code", 500}, {"msg", "开票项目读取失败"}});
    // Project 102 comes back at middle instead of advance, and with nothing receivable that leaves
    // middle as its one stage.
    requester.answerOnly(get(projectPath), avRows(Json::parse(R"([
        {"projectId":"102","projectNo":"XM-102","projectName":"仓库扩建","invoiceStatus":"middle",
         "projectReceivableAmount":0}])")));
    awaitOutcome(repository->loadProfiles());
    awaitOutcome(repository->loadIssuers());
    // The failed read must report its error and still leave M1 and M2 known from the earlier list.
    QCOMPARE(failureMessage(awaitOutcome(repository->loadInvoiceItems()).error),
             QStringLiteral("开票项目读取失败"));
    awaitOutcome(repository->loadProjects(QStringLiteral("P2")));
    // A project listed again is replaced by its latest row.
    QCOMPARE(repository->stagesFor(QStringLiteral("102")), QStringList{QStringLiteral("middle")});
    // Project 101 is missing from the latest answer but keeps its earlier row: unissued with
    // 5000.00 receivable, which allows all four stages.
    QCOMPARE(repository->stagesFor(QStringLiteral("101")),
             listOf(QStringLiteral("advance,middle,final,all_issued")));

    InvoiceApplyRequest request = validRequest();
    // Every id here was dropped by a later list or hit by the failed one. The profile moves to P2
    // together with project 201, since 201 was listed for P2 and would be refused under P1.
    Changes(QStringLiteral("profileId=P2;invoiceIssuerId=I2;invoiceItemMasterId=M2;relations=201:advance"))
        .applyTo(request);
    const auto saved = save(*repository, false, request);
    QVERIFY2(!saved.error, qPrintable(failureMessage(saved.error)));
    // A single POST proves that the save passed all the checks with those older ids.
    QCOMPARE(requester.callsOf(QStringLiteral("POST"), savePath).size(), 1);
}

void TestAvInvoiceApplyRepository::stagesFor_data()
{
    QTest::addColumn<QString>("status");
    // The two receivable columns hold JSON source, not plain text: 12.5 is a number, "\"300.00\""
    // a string, null a JSON null, and the absent marker leaves the key out.
    QTest::addColumn<QString>("projectReceivable");
    QTest::addColumn<QString>("finalReceivable");
    QTest::addColumn<QString>("statusDictionary");
    QTest::addColumn<QString>("expected");

    // Serves as the status dictionary of most rows, so that the project's status and receivable
    // decide the result alone.
    const QString all = stageCodes.join(QLatin1Char(','));
    const QString none = QString::fromLatin1(absent);
    // Stages start at the current status and run forward, but unissued itself is not offered. With
    // 12.5 to receive, final and all_issued are open too.
    QTest::newRow("unissued, receivable") << "unissued"
                                          << "12.5" << none << all << "advance,middle,final,all_issued";
    // Nothing to receive removes final and all_issued and leaves advance and middle.
    QTest::newRow("unissued, none to receive") << "unissued"
                                               << "0" << none << all << "advance,middle";
    QTest::newRow("advance, receivable") << "advance"
                                         << "12.5" << none << all << "advance,middle,final,all_issued";
    QTest::newRow("advance, none to receive") << "advance"
                                              << "0" << none << all << "advance,middle";
    // A project at middle may stay there or move on, but does not go back to advance. The amount
    // is a JSON string and counts like a number.
    QTest::newRow("middle, receivable as text") << "middle"
                                                << "\"300.00\"" << none << all << "middle,final,all_issued";
    // An amount that cannot be read counts as nothing to receive, so final and all_issued stay
    // closed.
    QTest::newRow("middle, receivable unreadable") << "middle"
                                                   << "\"待核算\"" << none << all << "middle";
    QTest::newRow("middle, receivable negative") << "middle"
                                                 << "-5" << none << all << "middle";
    // Qt can read "NaN" as a number, so a successful conversion alone is not enough; the value
    // must be finite as well.
    QTest::newRow("middle, receivable not a finite number") << "middle"
                                                            << "\"NaN\"" << none << all << "middle";
    // A project at final has no further stage, however much is still receivable.
    QTest::newRow("final") << "final"
                           << "300" << none << all << "";
    QTest::newRow("all issued") << "all_issued"
                                << "300" << none << all << "";
    // The dictionary knows closed, but the code has no place in the stage order, so nothing can
    // follow from it.
    QTest::newRow("status without a rank") << "closed"
                                           << "300" << none << all + ",closed"
                                           << "";
    // The reverse case: middle has a place in the order but is not in the loaded dictionary, and
    // again nothing is offered.
    QTest::newRow("status missing from erp_invoice_status")
        << "middle"
        << "300" << none << "unissued,advance,final,all_issued"
        << "";
    QTest::newRow("status dictionary empty") << "advance"
                                             << "300" << none << ""
                                             << "";
    QTest::newRow("no status") << none << "300" << none << all << "";
    // null is treated like a missing field and falls back to finalReceivableAmount, here 300,
    // which opens all four stages.
    QTest::newRow("projectReceivableAmount null, finalReceivableAmount 300")
        << "advance"
        << "null"
        << "300" << all << "advance,middle,final,all_issued";
    QTest::newRow("projectReceivableAmount missing, finalReceivableAmount 300")
        << "advance" << none << "300" << all << "advance,middle,final,all_issued";
    // Zero is a real value, not a gap: there is no fallback to 300, and final and all_issued stay
    // closed.
    QTest::newRow("projectReceivableAmount 0 wins over finalReceivableAmount")
        << "advance"
        << "0"
        << "300" << all << "advance,middle";
    // The status text is a signal to stagesFor to skip the project read, so the repository is
    // asked about an id it has not seen.
    QTest::newRow("never listed") << "<unlisted>"
                                  << "300" << none << all << "";
}

void TestAvInvoiceApplyRepository::stagesFor()
{
    QFETCH(QString, status);
    QFETCH(QString, projectReceivable);
    QFETCH(QString, finalReceivable);
    QFETCH(QString, statusDictionary);
    QFETCH(QString, expected);

    auto &requester = *m_world->requester;
    // The id is the number 7 here and is looked up as the text "7" below.
    Json row{{"projectId", 7}, {"projectNo", "XM-7"}, {"projectName", "测试项目"}};
    if (status != QLatin1String(absent)) {
        row["invoiceStatus"] = JsonText::toStd(status);
    }
    if (projectReceivable != QLatin1String(absent)) {
        // Parsing the cell as JSON keeps its type, so a string, a number and null reach the
        // repository as different values.
        row["projectReceivableAmount"] = Json::parse(JsonText::toStd(projectReceivable));
    }
    if (finalReceivable != QLatin1String(absent)) {
        row["finalReceivableAmount"] = Json::parse(JsonText::toStd(finalReceivable));
    }
    requester.answerOnly(get(projectPath), avRows(Json::array({row})));
    requester.answerOnly(get(statusDictPath), avDictRows(listOf(statusDictionary)));

    AvInvoiceApplyRepository repository(m_world->transport(false), {});
    // This one call loads the status dictionary scripted above along with the stages, and
    // stagesFor needs both the statuses and the project row.
    QVERIFY(!awaitOutcome(repository.loadDict(QStringLiteral("erp_invoice_stage"))).error);
    if (status != QStringLiteral("<unlisted>")) {
        QVERIFY(!awaitOutcome(repository.loadProjects(QStringLiteral("P1"))).error);
    }
    QCOMPARE(repository.stagesFor(QStringLiteral("7")), listOf(expected));
}

void TestAvInvoiceApplyRepository::loadForEdit_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("message");
    // The ids are compared as text, so the number 88 matches the requested "88".
    QTest::newRow("same id as a number") << "88"
                                         << R"({"invoiceApplyId":88,"applyType":"project"})"
                                         << "";
    // Blanks around the stored id do not make it a different application.
    QTest::newRow("stored id with blanks") << "88"
                                           << R"({"invoiceApplyId":" 88 "})"
                                           << "";
    QTest::newRow("another id") << "88"
                                << R"({"invoiceApplyId":"89"})"
                                << "发票申请详情与当前单据不一致";
    QTest::newRow("no id") << "88"
                           << R"({"billNo":"FP-1"})"
                           << "发票申请详情与当前单据不一致";
    // An array is refused for its shape even though its single element carries the right id.
    QTest::newRow("array") << "88"
                           << R"([{"invoiceApplyId":88}])"
                           << "发票申请详情响应格式异常";
    QTest::newRow("text") << "88"
                          << R"("88")"
                          << "发票申请详情响应格式异常";
    // The test scripts an answer for this path too, so the expected failure shows that an id with
    // a letter is turned down before that answer is used.
    QTest::newRow("id of no digits is not read") << "8a"
                                                 << R"({"invoiceApplyId":"8a"})"
                                                 << "未登记的 AV 表单读取：/av/finance/invoice/8a";
}

void TestAvInvoiceApplyRepository::loadForEdit()
{
    QFETCH(QString, id);
    QFETCH(QString, data);
    QFETCH(QString, message);
    auto &requester = *m_world->requester;
    requester.answer(get(QStringLiteral("/av/finance/invoice/") + id),
                     avData(Json::parse(data.toStdString())));
    AvInvoiceApplyRepository repository(m_world->transport(true), {});
    const auto loaded = awaitOutcome(repository.loadForEdit(id));
    QVERIFY(loaded.done);
    if (!message.isEmpty()) {
        // The expected text is the table's message behind the "Bad state: " prefix that
        // failureListText gives for these failures.
        QCOMPARE(failureListText(loaded.error), QStringLiteral("Bad state: ") + message);
        return;
    }
    QVERIFY2(!loaded.error, qPrintable(failureMessage(loaded.error)));
    // Trimmed because a stored " 88 " is accepted; the test does not demand that the blanks are
    // removed from the loaded value.
    QCOMPARE(loaded.value->invoiceApplyId.value_or(QString()).trimmed(), id);
}

void TestAvInvoiceApplyRepository::checksInOrder_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("message");

    // Each row also breaks a later check where it can: the first broken check speaks.
    QTest::newRow("1 create right withdrawn") << false << "right=off;profileId=P9"
                                              << "当前无新增权限，请重新进入页面";
    QTest::newRow("1 edit right withdrawn") << true << "right=off;invoiceApplyId=88;profileId=P9"
                                            << "当前无修改权限，请重新进入页面";
    QTest::newRow("1 session changed") << false << "session=changed;profileId=P9"
                                       << "登录状态已变化，请重新进入项目管理";
    // A new application must not carry an id and an update must have one; both mistakes share the
    // message for a bad profile or issuer.
    QTest::newRow("2 submit with an id") << false << "invoiceApplyId=88;applyType=other"
                                         << "请选择有效的开票抬头和主体";
    // An id of two blanks counts as no id.
    QTest::newRow("2 update without an id") << true << "invoiceApplyId=  ;applyType=other"
                                            << "请选择有效的开票抬头和主体";
    QTest::newRow("2 profile never listed") << false << "profileId=P9;applyType=other"
                                            << "请选择有效的开票抬头和主体";
    QTest::newRow("2 issuer never listed") << false << "invoiceIssuerId=I9"
                                           << "请选择有效的开票抬头和主体";
    QTest::newRow("2 no issuer") << false << QStringLiteral("invoiceIssuerId=") + absent
                                 << "请选择有效的开票抬头和主体";
    QTest::newRow("3 apply type not in the dictionary") << false << "applyType=other;lines=0"
                                                        << "请选择有效的发票选项";
    // A remark of blanks counts as missing, and this is reported before the missing line.
    QTest::newRow("4 no project without remark") << false << "applyType=no_project;remark=  ;lines=0"
                                                 << "无项目开票请填写备注";
    // If the setting cannot be read, the stricter rule holds and the remark stays required.
    QTest::newRow("4 failing remark setting counts as no")
        << false << "applyType=no_project;remarkOptional=fail;lines=0"
        << "无项目开票请填写备注";
    // Passes without a remark. The relations are cleared because an application without a project
    // may not carry any, as a later row shows.
    QTest::newRow("4 remark optional for the tenant")
        << false << "applyType=no_project;remarkOptional=true;relations="
        << "";
    QTest::newRow("5 no line") << false << "lines=0"
                               << "请填写开票类目";
    // Exactly one line is allowed. M9 would fail check 6, so the message shows that the count is
    // checked first.
    QTest::newRow("5 two lines") << false << "lines=2;invoiceItemMasterId=M9"
                                 << "请填写开票类目";
    // Within check 6, the item and the amount come before the dictionary codes, so M9 is reported
    // rather than the invoice type x.
    QTest::newRow("6 invoice item never listed") << false << "invoiceItemMasterId=M9;invoiceType=x"
                                                 << "请选择有效类目并填写大于 0 的金额";
    QTest::newRow("6 zero amount") << false << "amount=0.00;invoiceType=x"
                                   << "请选择有效类目并填写大于 0 的金额";
    QTest::newRow("6 negative amount") << false << "amount=-5"
                                       << "请选择有效类目并填写大于 0 的金额";
    // Must be refused explicitly: NaN is not above zero, but it is not below or equal to it
    // either, so a test for "<= 0" alone would let it through.
    QTest::newRow("6 amount no number") << false << "amount=NaN"
                                        << "请选择有效类目并填写大于 0 的金额";
    QTest::newRow("6 invoice type not in the dictionary") << false << "invoiceType=x;relations="
                                                          << "请选择有效的发票选项";
    QTest::newRow("6 stage not in the dictionary") << false << "invoiceStage=x"
                                                   << "请选择有效的发票选项";
    QTest::newRow("6 empty tax rate") << false << "taxRate="
                                      << "请选择有效的发票选项";
    QTest::newRow("7 no relation") << false << "relations="
                                   << "关联项目不能为空或重复";
    // Duplicates are found by project id; different stages do not make them two relations.
    QTest::newRow("7 same project twice") << false << "relations=101:advance,101:middle"
                                          << "关联项目不能为空或重复";
    QTest::newRow("7 project never listed") << false << "relations=101:advance,999:advance"
                                            << "项目资料或开票阶段无效，请重新选择关联项目";
    // Project 201 is known to the repository, but was listed for P2 while the request is for P1.
    QTest::newRow("7 project listed for another profile") << false << "relations=201:advance"
                                                          << "项目资料或开票阶段无效，请重新选择关联项目";
    QTest::newRow("7 project without number") << false << "relations=103:advance"
                                              << "项目资料或开票阶段无效，请重新选择关联项目";
    // Project 102 has nothing to receive, so final is not among its stages; the save applies the
    // same limits as stagesFor.
    QTest::newRow("7 final stage without receivable") << false << "relations=102:final"
                                                      << "项目资料或开票阶段无效，请重新选择关联项目";
    // unissued is a valid dictionary code and the current status of 101, yet it cannot be chosen
    // as the stage to apply for.
    QTest::newRow("7 unissued is never a stage") << false << "relations=101:unissued"
                                                 << "项目资料或开票阶段无效，请重新选择关联项目";
    // The remark gets the request past check 4, so the relation to 101 left over from validRequest
    // is what gets refused.
    QTest::newRow("7 no project with relations") << false << "applyType=no_project;remark=补开"
                                                 << "无项目开票不能携带关联项目";
    // 14 digits before the point and 2 after make 16, one over the limit.
    QTest::newRow("8 amount over 15 significant digits") << false << "amount=12345678901234.56"
                                                         << "开票金额最多 15 位有效数字";
    // The line amount is still 1200.50 and passes check 6; the header amount is read separately
    // and reports the same message.
    QTest::newRow("8 header amount no number") << false << "headerAmount=abc"
                                               << "请选择有效类目并填写大于 0 的金额";
    QTest::newRow("valid create") << false << ""
                                  << "";
    // 101 may take final because of its 5000.00 receivable, and 102 may move from advance to
    // middle without any.
    QTest::newRow("valid update") << true << "invoiceApplyId=88;relations=101:final,102:middle"
                                  << "";
}

void TestAvInvoiceApplyRepository::checksInOrder()
{
    QFETCH(bool, editing);
    QFETCH(QString, changes);
    QFETCH(QString, message);

    const Changes row(changes);
    // The options are loaded while the right and the session are still good. Withdrawing them
    // first would make the loading fail instead of the save.
    auto repository = loadedRepository(editing, row);
    InvoiceApplyRequest request = validRequest();
    row.applyTo(request);
    m_world->applyRight(row, editing);
    if (row.value(QStringLiteral("session")) == QStringLiteral("changed")) {
        QVERIFY(m_world->fixture.signOut());
    }
    // Counted after loading, so that the comparison at the end covers the save alone.
    const int requestsBefore = int(m_world->requester->calls.size());

    const auto saved = save(*repository, editing, request);
    QVERIFY(saved.done);
    if (message.isEmpty()) {
        QVERIFY2(!saved.error, qPrintable(failureMessage(saved.error)));
        QCOMPARE(
            m_world->requester->callsOf(editing ? QStringLiteral("PUT") : QStringLiteral("POST"), savePath)
                .size(),
            1);
        return;
    }
    QCOMPARE(failureListText(saved.error), QStringLiteral("Bad state: ") + message);
    // A refusal must send nothing at all, neither a write nor another read.
    QCOMPARE(m_world->requester->calls.size(), requestsBefore);
}

void TestAvInvoiceApplyRepository::writes_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("body");

    // projectIds repeats the project as a list, both amounts are numbers, and fields left unset,
    // such as invoiceApplyId, billNo and remark, are missing rather than null.
    QTest::newRow("create")
        << false << "POST"
        << R"({"applyType":"project","projectId":"101","projectIds":["101"],)"
           R"("profileId":"P1","invoiceTitle":"名称P1","invoiceIssuerId":"I1",)"
           R"("invoiceIssuerName":"名称I1","invoiceItem":"技术服务费","invoiceAmount":1200.5,)"
           R"("invoiceType":"special","invoiceStage":"advance","taxRate":"6",)"
           R"("items":[{"invoiceItemMasterId":"M1","invoiceItem":"技术服务费",)"
           R"("invoiceAmount":1200.5,"invoiceType":"special","invoiceStage":"advance",)"
           R"("taxRate":"6"}],"projectRelations":[{"projectId":"101","invoiceStatus":"advance"}]})";
    // An update adds the application id, its number, the remark and the line's own invoiceItemId
    // to the same body.
    QTest::newRow("update of a returned application")
        << true << "PUT"
        << R"({"invoiceApplyId":"88","billNo":"FP-88","applyType":"project","projectId":"101",)"
           R"("projectIds":["101"],"profileId":"P1","invoiceTitle":"名称P1","invoiceIssuerId":"I1",)"
           R"("invoiceIssuerName":"名称I1","invoiceItem":"技术服务费","invoiceAmount":1200.5,)"
           R"("invoiceType":"special","invoiceStage":"advance","taxRate":"6","remark":"退回后修改",)"
           R"("items":[{"invoiceItemId":"5","invoiceItemMasterId":"M1","invoiceItem":"技术服务费",)"
           R"("invoiceAmount":1200.5,"invoiceType":"special","invoiceStage":"advance",)"
           R"("taxRate":"6"}],"projectRelations":[{"projectId":"101","invoiceStatus":"advance"}]})";
}

void TestAvInvoiceApplyRepository::writes()
{
    QFETCH(bool, editing);
    QFETCH(QString, method);
    QFETCH(QString, body);

    auto repository = loadedRepository(editing);
    InvoiceApplyRequest request = validRequest();
    if (editing) {
        request.invoiceApplyId = QStringLiteral("88");
        request.billNo = QStringLiteral("FP-88");
        request.remark = QStringLiteral("退回后修改");
        // status and approveStatus are filled in so that their absence from the body below proves
        // they are held back, not merely unset.
        request.status = QStringLiteral("draft");
        request.approveStatus = QStringLiteral("back");
        request.items.first().invoiceItemId = QStringLiteral("5");
    }
    const auto saved = save(*repository, editing, request);
    QVERIFY2(!saved.error, qPrintable(failureMessage(saved.error)));
    // Counts writes of any method, so a second write under another method or path would fail here.
    QCOMPARE(m_world->requester->writeCount(), 1);
    const auto calls = m_world->requester->callsOf(method, savePath);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(dumpOf(calls.first().body), dumpOf(Json::parse(body.toStdString())));
    // The comparison above already implies this; the two separate checks name the offending key
    // when it slips in.
    QVERIFY(!keysOf(calls.first().body).contains(QStringLiteral("status")));
    QVERIFY(!keysOf(calls.first().body).contains(QStringLiteral("approveStatus")));

    // A refused envelope comes through with the service's text.
    m_world->requester->answer(method + QLatin1Char(' ') + savePath,
                               Json{{"code", 500}, {"msg", "开票主体已停用"}});
    // The request is the one that has just succeeded, so this failure comes from the scripted
    // envelope and not from a check before sending.
    const auto refused = save(*repository, editing, request);
    QCOMPARE(failureMessage(refused.error), QStringLiteral("开票主体已停用"));
}

void TestAvInvoiceApplyRepository::amountNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("sent");

    QTest::newRow("two places") << "1200.50"
                                << "1200.5";
    // A whole amount is sent as a floating-point number, hence 100.0 and not 100.
    QTest::newRow("whole") << "100"
                           << "100.0";
    // Nothing rounds the amount to two places on the way out.
    QTest::newRow("three places stay unrounded") << "12.345"
                                                 << "12.345";
    // 13 digits before the point and 2 after reach the limit exactly. A double keeps a decimal of
    // up to 15 significant digits, so the sent text matches the typed one.
    QTest::newRow("fifteen significant digits") << "1234567890123.45"
                                                << "1234567890123.45";
    QTest::newRow("small") << "0.01"
                           << "0.01";
    // An empty "sent" cell means the amount must be refused. This one has 14 + 2 = 16 digits.
    QTest::newRow("sixteen significant digits") << "12345678901234.56"
                                                << "";
    // Digits after the point count as well: 16 of them are too many although the value is below 1.
    QTest::newRow("sixteen digits after the point") << "0.1234567890123456"
                                                    << "";
}

void TestAvInvoiceApplyRepository::amountNumbers()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);

    auto repository = loadedRepository(false);
    InvoiceApplyRequest request = validRequest();
    // Sets header and line together; with different amounts the two comparisons at the end could
    // not share one expected value.
    Changes(QStringLiteral("amount=") + typed).applyTo(request);
    const auto saved = save(*repository, false, request);
    if (sent.isEmpty()) {
        QCOMPARE(failureListText(saved.error), QStringLiteral("Bad state: 开票金额最多 15 位有效数字"));
        // Refused before sending, so a shortened amount cannot reach the service.
        QCOMPARE(m_world->requester->writeCount(), 0);
        return;
    }
    QVERIFY2(!saved.error, qPrintable(failureMessage(saved.error)));
    const Json body = m_world->requester->callsOf(QStringLiteral("POST"), savePath).first().body;
    QCOMPARE(bodyValue(body, "invoiceAmount"), sent);
    // Header and line are converted separately, so both are compared with the expected number.
    QCOMPARE(bodyValue(body.at("items").at(0), "invoiceAmount"), sent);
}

// The class uses Q_OBJECT inside a .cpp file, so the generated .moc has to be included after it;
// without that include the test's meta-object code is missing and linking fails.
APP_TEST_GUILESS_MAIN(TestAvInvoiceApplyRepository)
#include "test_av_invoice_apply_repository.moc"
