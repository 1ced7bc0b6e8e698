/*
 * Checks how the directory turns loosely written keys into one business type, and which definition
 * tables its constructor refuses. Lookup tests run against the shared standard() directory;
 * resolve() and resolveKey() also put each row to AppBusinessTypeResolver, so the two entry points
 * have to agree. Tests that need a different table take a copy from standardDefinitions(), change
 * it and construct a directory of their own. In the data tables a null QString means an absent
 * key, and text() turns it into an empty optional before the call.
 */
#include "core/errors.h"
#include "features/approvals/business/app_business_directory.h"
#include "features/approvals/business/business_detail_provider.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"

#include <QtTest/QtTest>

#include <algorithm>
#include <functional>

namespace {

using Type = AppBusinessType;
using Definitions = QList<AppBusinessDefinition>;
using Edit = std::function<void(Definitions &)>;

// Stands in wherever a provider object is needed. detailProviders() compares pointers only, so
// what matters is that two instances are distinct, not what load() yields.
class FakeDetailProvider final : public BusinessDetailProvider
{
public:
    QCoro::Task<BusinessDetailPresentation> load(QString businessId) const override
    {
        BusinessDetailPresentation presentation;
        presentation.title = businessId;
        co_return presentation;
    }
};

// A null text in a table stands for an absent value.
std::optional<QString> text(const QString &value)
{
    // Tests for null, not for empty: "" and "  " stay present values, which lets the tables tell a
    // blank key from an absent one.
    return value.isNull() ? std::nullopt : std::optional<QString>(value);
}

// Returns a reference into the list, so an edit through it changes the caller's table. The type
// has to be present, because the search result is dereferenced directly, and inserting into or
// removing from the list afterwards invalidates the reference.
AppBusinessAliases &aliasesOf(Definitions &definitions, Type type)
{
    const auto found =
        std::find_if(definitions.begin(), definitions.end(),
                     [type](const AppBusinessDefinition &entry) { return entry.type == type; });
    return found->aliases;
}

void removeType(Definitions &definitions, Type type)
{
    definitions.removeIf([type](const AppBusinessDefinition &entry) { return entry.type == type; });
}

} // namespace

// The macro specialises a Qt template and so has to stand at global scope, outside the unnamed
// namespace. It must also come before addColumn<Edit>() and QFETCH(Edit, ...), which need the
// metatype.
Q_DECLARE_METATYPE(Edit)

class TestAppBusinessDirectory final : public QObject
{
    Q_OBJECT

private slots:
    void resolve_data();
    void resolve();
    void resolveKey_data();
    void resolveKey();
    void everyTypeResolvesByItsOwnName();
    void standardDefinitionsFollowTheEnumeration();
    void flowCodeDomains_data();
    void flowCodeDomains();
    void avFlowCodesBelongToAv();
    void definitionFor();
    void detailProviders();
    void constructionFailures_data();
    void constructionFailures();
};

// The first four columns follow the member order of AppBusinessKeys, which is also the order of
// precedence the rows establish: type, business key, flow code, form path.
void TestAppBusinessDirectory::resolve_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("businessKey");
    QTest::addColumn<QString>("flowCode");
    QTest::addColumn<QString>("formPath");
    QTest::addColumn<Type>("expected");

    QTest::newRow("all absent") << QString() << QString() << QString() << QString() << Type::unknown;
    // Here all four keys are present but hold nothing except white space, which must count the
    // same as absent.
    QTest::newRow("all blank") << " "
                               << ""
                               << "\t"
                               << "  " << Type::unknown;
    // Keys are compared in lower case with hyphens read as underscores, so this one is looked up
    // as inventory_ledger.
    QTest::newRow("type key in capitals with hyphen")
        << "INVENTORY-LEDGER" << QString() << QString() << QString() << Type::inventoryLedger;
    QTest::newRow("own name") << "inventoryLedger" << QString() << QString() << QString()
                              << Type::inventoryLedger;
    QTest::newRow("own name wagePayment")
        << "wagePayment" << QString() << QString() << QString() << Type::wagePayment;
    QTest::newRow("type key worker_wage_payment")
        << "worker_wage_payment" << QString() << QString() << QString() << Type::wagePayment;
    // A key that matches nothing does not end the search: "nothing" is passed over and
    // material_flow decides.
    QTest::newRow("unregistered type, business key")
        << "nothing"
        << "material_flow" << QString() << QString() << Type::inventoryLedger;
    QTest::newRow("type key wins over business key")
        << "project"
        << "material_issue" << QString() << QString() << Type::project;
    // The two keys disagree on purpose. Alone, admin_payment gives generalPayment and erp_dispatch
    // gives productionReport, so the result shows which one was consulted first.
    QTest::newRow("business key wins over flow code") << QString() << "admin_payment"
                                                      << "erp_dispatch" << QString() << Type::generalPayment;
    // Trimming, lower case and the hyphen rule together give erp_project_add, one of the two flow
    // codes that definitionFor() expects for project.
    QTest::newRow("flow code in capitals, padded")
        << QString() << QString() << " ERP-PROJECT-ADD " << QString() << Type::project;
    QTest::newRow("flow code erp_dispatch")
        << QString() << QString() << "erp_dispatch" << QString() << Type::productionReport;
    QTest::newRow("flow code wins over form path") << QString() << QString() << "erp_dispatch"
                                                   << "/project/form" << Type::productionReport;
    // The query is cut off and the leading slash supplied, so the path compared is
    // /payment-apply/form.
    QTest::newRow("form path without slash, with query")
        << QString() << QString() << QString() << "payment-apply/form?id=3&x=1" << Type::projectPayment;
    QTest::newRow("form path mixed case")
        << QString() << QString() << QString() << " /Project/Form " << Type::project;
    // Paths are trimmed and lowered like other keys, but hyphens and underscores stay distinct.
    // /warehouse-in/form is registered for materialIssue, as resolveKey_data() shows, and the
    // underscore spelling must not reach it.
    QTest::newRow("form path keeps hyphens")
        << QString() << QString() << QString() << "/warehouse_in/form" << Type::unknown;
    // Cutting at the question mark leaves nothing, so the path counts as blank. The text after the
    // mark must not be taken for a path, although /project/form is a registered one.
    QTest::newRow("form path of a query only")
        << QString() << QString() << QString() << "?/project/form" << Type::unknown;
    QTest::newRow("unmatched keys") << "x"
                                    << "y"
                                    << "z"
                                    << "/w" << Type::unknown;
}

void TestAppBusinessDirectory::resolve()
{
    QFETCH(QString, type);
    QFETCH(QString, businessKey);
    QFETCH(QString, flowCode);
    QFETCH(QString, formPath);
    QFETCH(Type, expected);

    const AppBusinessKeys keys{text(type), text(businessKey), text(flowCode), text(formPath)};
    QCOMPARE(AppBusinessDirectory::standard().resolve(keys), expected);
    QCOMPARE(AppBusinessTypeResolver::resolve(keys), expected);
}

// A single key comes without its kind, so the rows offer a form path, business keys and a flow
// code through the same parameter.
void TestAppBusinessDirectory::resolveKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<Type>("expected");
    QTest::newRow("form path only") << "/warehouse-in/form" << Type::materialIssue;
    QTest::newRow("business key") << "admin_payment" << Type::generalPayment;
    QTest::newRow("flow code") << "ERP_INVOICE_APPLY_ADD" << Type::invoiceApply;
    QTest::newRow("business key of av offsets") << "av_offset_record_offset" << Type::avOffsetRecord;
    QTest::newRow("empty") << "" << Type::unknown;
    QTest::newRow("absent") << QString() << Type::unknown;
}

void TestAppBusinessDirectory::resolveKey()
{
    QFETCH(QString, key);
    QFETCH(Type, expected);
    QCOMPARE(AppBusinessDirectory::standard().resolveKey(text(key)), expected);
    QCOMPARE(AppBusinessTypeResolver::resolveKey(text(key)), expected);
}

void TestAppBusinessDirectory::everyTypeResolvesByItsOwnName()
{
    for (Type type : allAppBusinessTypes()) {
        const QString name = appBusinessTypeName(type);
        QCOMPARE(AppBusinessTypeResolver::resolve({name, std::nullopt, std::nullopt, std::nullopt}), type);
        // Upper case removes the camel-case word boundaries: wagePayment arrives as WAGEPAYMENT
        // and must still match, so a type's name is registered without regard to case.
        QCOMPARE(AppBusinessTypeResolver::resolveKey(name.toUpper()), type);
    }
}

void TestAppBusinessDirectory::standardDefinitionsFollowTheEnumeration()
{
    const Definitions &definitions = AppBusinessDirectory::standard().definitions();
    // The sizes are compared first because QCOMPARE leaves the test on failure; the loop can then
    // index both lists with the same i.
    QCOMPARE(definitions.size(), allAppBusinessTypes().size());
    for (qsizetype i = 0; i < definitions.size(); ++i) {
        const AppBusinessDefinition &entry = definitions.at(i);
        QCOMPARE(entry.type, allAppBusinessTypes().at(i));
        QVERIFY(entry.aliases.avFlowCodes.isEmpty());
        QVERIFY(!entry.detailProvider);
        // With no av flow codes in the table, every flow code is the factory's.
        for (const QString &code : entry.aliases.factoryFlowCodes) {
            QCOMPARE(AppBusinessDirectory::standard().managementDomainForFlowCode(code),
                     std::optional(ManagementBusinessDomain::factory));
        }
    }
}

// A false in the factory column means that no domain is found at all, not that the code belongs to
// av.
void TestAppBusinessDirectory::flowCodeDomains_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("factory");
    QTest::newRow("wage payment") << "erp_worker_wage_payment" << true;
    QTest::newRow("normalised") << " ERP-Dispatch " << true;
    QTest::newRow("unregistered") << "erp_unknown_flow" << false;
    QTest::newRow("blank") << "  " << false;
    QTest::newRow("absent") << QString() << false;
    // The domain lookup knows flow codes only. The word project resolves to a type elsewhere, but
    // here it must not fall back to type or business keys.
    QTest::newRow("a type key is no flow code") << "project" << false;
}

void TestAppBusinessDirectory::flowCodeDomains()
{
    QFETCH(QString, code);
    QFETCH(bool, factory);
    const auto expected = factory ? std::optional(ManagementBusinessDomain::factory) : std::nullopt;
    QCOMPARE(AppBusinessDirectory::standard().managementDomainForFlowCode(text(code)), expected);
}

void TestAppBusinessDirectory::avFlowCodesBelongToAv()
{
    Definitions definitions = AppBusinessDirectory::standardDefinitions();
    // The standard table has no av flow codes, so one is added to a copy. It is registered with
    // hyphens and looked up with underscores and capitals, which shows that aliases are normalised
    // when the directory is built, not just the keys when they are asked for.
    aliasesOf(definitions, Type::avOffsetRecord).avFlowCodes = {QStringLiteral("av-offset-flow")};
    // The same alias twice for one type is harmless.
    aliasesOf(definitions, Type::project).typeKeys.append(QStringLiteral("PROJECT"));
    const AppBusinessDirectory directory(definitions);

    QCOMPARE(directory.managementDomainForFlowCode(QStringLiteral("AV_OFFSET_FLOW")),
             std::optional(ManagementBusinessDomain::av));
    // The two flow code lists differ in domain, but both have to lead to the type when a flow code
    // is resolved.
    QCOMPARE(directory.resolve({std::nullopt, std::nullopt, QStringLiteral("av_offset_flow"), std::nullopt}),
             Type::avOffsetRecord);
    QCOMPARE(directory.resolveKey(QStringLiteral("project")), Type::project);
}

void TestAppBusinessDirectory::definitionFor()
{
    const AppBusinessDirectory &directory = AppBusinessDirectory::standard();
    const AppBusinessDefinition &project = directory.definitionFor(Type::project);
    QCOMPARE(project.type, Type::project);
    // These lists are compared whole, so adding, dropping or reordering an alias of project in the
    // standard table fails here.
    QCOMPARE(project.aliases.businessKeys, QStringList{QStringLiteral("project")});
    QCOMPARE(project.aliases.factoryFlowCodes,
             (QStringList{QStringLiteral("erp_project_add"), QStringLiteral("erp_project_initiate")}));
    QCOMPARE(project.aliases.formPaths, QStringList{QStringLiteral("/project/form")});
    QCOMPARE(directory.definitionFor(Type::unknown).type, Type::unknown);
    // Out of range: the definition of unknown.
    QCOMPARE(directory.definitionFor(static_cast<Type>(99)).type, Type::unknown);
}

void TestAppBusinessDirectory::detailProviders()
{
    const auto projects = std::make_shared<FakeDetailProvider>();
    const auto payments = std::make_shared<FakeDetailProvider>();
    const AppBusinessDirectory &standard = AppBusinessDirectory::standard();

    // One provider serves two types and another serves a third; the remaining types must answer
    // with a null pointer instead of some default.
    const AppBusinessDirectory attached = standard.withDetailProviders({
        {Type::project, projects},
        {Type::projectSettlement, projects},
        {Type::wagePayment, payments},
    });

    QVERIFY(attached.detailProviderFor(Type::project) == projects);
    QVERIFY(attached.detailProviderFor(Type::projectSettlement) == projects);
    QVERIFY(attached.detailProviderFor(Type::wagePayment) == payments);
    QVERIFY(!attached.detailProviderFor(Type::avOffsetRecord));
    QVERIFY(!attached.detailProviderFor(Type::unknown));
    QCOMPARE(attached.definitionFor(Type::project).aliases.typeKeys,
             standard.definitionFor(Type::project).aliases.typeKeys);
    QCOMPARE(attached.definitions().size(), standard.definitions().size());
    // Attaching providers must not reorder the table: project keeps index 7, its place in the
    // enumeration order checked by standardDefinitionsFollowTheEnumeration().
    QCOMPARE(attached.definitions().at(7).type, Type::project);
    QCOMPARE(attached.resolveKey(QStringLiteral("erp_dispatch")), Type::productionReport);

    // The receiver stays as it was.
    QVERIFY(!standard.detailProviderFor(Type::project));
}

// Each row spoils one thing in a fresh copy of the standard table and gives the exact message
// expected. Where two types clash, the message names the normalised alias and then both types.
void TestAppBusinessDirectory::constructionFailures_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("message");

    // The types are removed in the opposite order to the one in the message, so the list of
    // missing types cannot depend on the order of removal.
    QTest::newRow("missing types") << Edit([](Definitions &d) {
        removeType(d, Type::avOffsetRecord);
        removeType(d, Type::batchPayment);
    }) << "AppBusinessDefinition 缺失: batchPayment, avOffsetRecord";
    QTest::newRow("shared business key")
        << Edit([](Definitions &d) { aliasesOf(d, Type::projectSettlement).businessKeys.append("project"); })
        << "businessKey alias 重复: project -> project/projectSettlement";
    // Index 8 puts the second entry directly behind the original project entry at index 7.
    QTest::newRow("type defined twice") << Edit([](Definitions &d) {
        // Its aliases would fail too; the type check comes first.
        d.insert(8, AppBusinessDefinition{Type::project, {{" "}, {"material_flow"}, {}, {}, {}}, nullptr});
    }) << "AppBusinessType 重复定义: project";
    QTest::newRow("blank business key")
        << Edit([](Definitions &d) { aliasesOf(d, Type::project).businessKeys.append("  "); })
        << "project 包含空 businessKey alias";
    // "?tab=1" is not blank as written. It becomes empty once the query is cut, so the check for
    // empty aliases has to run on the normalised path.
    QTest::newRow("form path of a query only")
        << Edit([](Definitions &d) { aliasesOf(d, Type::project).formPaths.append("?tab=1"); })
        << "project 包含空 formPath alias";
    QTest::newRow("blank flow code") << Edit([](Definitions &d) {
        aliasesOf(d, Type::batchPayment).avFlowCodes.append("");
    }) << "batchPayment 包含空 flowCode alias";
    QTest::newRow("type key of another type")
        << Edit([](Definitions &d) { aliasesOf(d, Type::projectSettlement).typeKeys.append("Project"); })
        << "type alias 重复: project -> project/projectSettlement";
    // A type's own name takes part in the clash check as a type key. InventoryLedger is lowered to
    // inventoryledger, which the name inventoryLedger already occupies.
    QTest::newRow("type key clashing with a type's name")
        << Edit([](Definitions &d) { aliasesOf(d, Type::wagePayment).typeKeys.append("InventoryLedger"); })
        << "type alias 重复: inventoryledger -> inventoryLedger/wagePayment";
    QTest::newRow("flow code of another type") << Edit([](Definitions &d) {
        aliasesOf(d, Type::projectSettlement).factoryFlowCodes.append("ERP-PROJECT-ADD");
    }) << "flowCode alias 重复: erp_project_add -> project/projectSettlement";
    // Both lists belong to project here, so this is a clash of domains, not of types. The message
    // quotes the alias as it was written, which is why the expected text keeps its capitals and
    // the blanks around it.
    QTest::newRow("flow code in both domains")
        << Edit([](Definitions &d) { aliasesOf(d, Type::project).avFlowCodes.append(" ERP_project_add "); })
        << "flowCode 领域重复:  ERP_project_add ";
    // Normalising gives /project/form: lower case, a slash in front and no query.
    QTest::newRow("form path of another type") << Edit([](Definitions &d) {
        aliasesOf(d, Type::projectSettlement).formPaths.append("Project/Form?x=1");
    }) << "formPath alias 重复: /project/form -> project/projectSettlement";
}

void TestAppBusinessDirectory::constructionFailures()
{
    QFETCH(Edit, edit);
    QFETCH(QString, message);

    Definitions definitions = AppBusinessDirectory::standardDefinitions();
    edit(definitions);
    // Stays empty when the constructor accepts the table, so a row that fails to provoke an error
    // is caught by the comparison below. Exceptions other than StateError are not caught here.
    QString failure;
    try {
        AppBusinessDirectory directory(definitions);
    } catch (const StateError &error) {
        failure = error.message();
    }
    QCOMPARE(failure, message);
}

APP_TEST_GUILESS_MAIN(TestAppBusinessDirectory)
#include "test_app_business_directory.moc"
