/*
 * Maps the type keys, business keys, flow codes and form paths that name a business to one
 * AppBusinessType, and keeps a definition for each type. The constructor turns the definitions
 * into one alias index per kind and throws on conflicts or gaps, so a directory that exists is
 * complete. Lookups normalize their input with the same functions as registration, then search the
 * indexes in a fixed order. The shared standard() directory is built from a static table without
 * detail providers; withDetailProviders() builds a new directory that has them.
 */
#include "features/approvals/business/app_business_directory.h"

#include "core/errors.h"

namespace {

using AliasIndex = QHash<QString, AppBusinessType>;

// Makes spelling variants meet: " Material-Issue " becomes "material_issue". Underscores are not
// removed, so "materialissue" stays a different key and needs its own alias in the table. Blank
// text counts as no key.
std::optional<QString> normalizeKey(const std::optional<QString> &text)
{
    if (!text) {
        return std::nullopt;
    }
    QString key = text->trimmed().toLower();
    if (key.isEmpty()) {
        return std::nullopt;
    }
    key.replace(QLatin1Char('-'), QLatin1Char('_'));
    return key;
}

// Paths keep their hyphens: they are the forms' routes, not keys.
std::optional<QString> normalizePath(const std::optional<QString> &text)
{
    if (!text) {
        return std::nullopt;
    }
    QString path = text->trimmed().toLower();
    if (path.isEmpty()) {
        return std::nullopt;
    }
    // The query goes before the slash is added: "Project/Form?id=3" becomes "/project/form". Text
    // that is only a query, such as "?id=3", has nothing left after the cut and counts as no path;
    // without the second empty check it would turn into "/".
    const qsizetype query = path.indexOf(QLatin1Char('?'));
    if (query >= 0) {
        path.truncate(query);
    }
    if (path.isEmpty()) {
        return std::nullopt;
    }
    if (!path.startsWith(QLatin1Char('/'))) {
        path.prepend(QLatin1Char('/'));
    }
    return path;
}

// An absent key and an unregistered one both give nullopt, which lets resolve() move on to the
// next kind of key.
std::optional<AppBusinessType> resolveAlias(const AliasIndex &index, const std::optional<QString> &key)
{
    if (!key) {
        return std::nullopt;
    }
    const auto found = index.constFind(*key);
    if (found == index.constEnd()) {
        return std::nullopt;
    }
    return found.value();
}

// Registers under the normalized form, the one lookups search for, and returns it so the caller
// can index further data by the same key. Repeating an alias for the same type is harmless, which
// allows "inventory-ledger" beside "inventory_ledger"; the same alias for two types throws, since
// the later one would silently take over the earlier.
QString registerAlias(AliasIndex &index, const QString &alias, AppBusinessType type, const QString &kind,
                      bool path = false)
{
    const std::optional<QString> key = path ? normalizePath(alias) : normalizeKey(alias);
    if (!key) {
        throw StateError(appBusinessTypeName(type) + QStringLiteral(" 包含空 ") + kind +
                         QStringLiteral(" alias"));
    }
    const auto found = index.constFind(*key);
    if (found != index.constEnd() && found.value() != type) {
        throw StateError(kind + QStringLiteral(" alias 重复: ") + *key + QStringLiteral(" -> ") +
                         appBusinessTypeName(found.value()) + QLatin1Char('/') + appBusinessTypeName(type));
    }
    index.insert(*key, type);
    return *key;
}

// Shorthand for the standard table. The empty fourth group is the av flow codes, so rows built
// here register factory codes only, and they start without a detail provider.
AppBusinessDefinition definition(AppBusinessType type, QStringList typeKeys, QStringList businessKeys,
                                 QStringList factoryFlowCodes, QStringList formPaths)
{
    return {
        type,
        {std::move(typeKeys), std::move(businessKeys), std::move(factoryFlowCodes), {}, std::move(formPaths)},
        nullptr};
}

} // namespace

// Gives a copy carrying the provider; the definition it is called on is unchanged.
AppBusinessDefinition
AppBusinessDefinition::withDetailProvider(std::shared_ptr<const BusinessDetailProvider> provider) const
{
    return {type, aliases, std::move(provider)};
}

// Fills the indexes and checks the whole list while doing so. Any StateError leaves no directory
// behind, so lookups need not deal with a half-filled one.
AppBusinessDirectory::AppBusinessDirectory(QList<AppBusinessDefinition> definitions)
    : m_definitions(std::move(definitions))
{
    const QString typeKind = QStringLiteral("type");
    const QString businessKeyKind = QStringLiteral("businessKey");
    const QString formPathKind = QStringLiteral("formPath");

    // A flow code needs two checks. registerAlias() rejects a code shared by two types, but a code
    // listed under both the factory and the av codes of one type passes it; the domain check
    // catches that case, as a code can have only one domain.
    const auto registerWorkflow = [this](const QString &code, AppBusinessType type,
                                         ManagementBusinessDomain domain) {
        const QString key = registerAlias(m_flowCodeAliases, code, type, QStringLiteral("flowCode"));
        const auto found = m_flowCodeDomains.constFind(key);
        if (found != m_flowCodeDomains.constEnd() && found.value() != domain) {
            throw StateError(QStringLiteral("flowCode 领域重复: ") + code);
        }
        m_flowCodeDomains.insert(key, domain);
    };

    for (qsizetype i = 0; i < m_definitions.size(); ++i) {
        const AppBusinessDefinition &entry = m_definitions.at(i);
        if (m_definitionsByType.contains(entry.type)) {
            throw StateError(QStringLiteral("AppBusinessType 重复定义: ") + appBusinessTypeName(entry.type));
        }
        // Stores the position in m_definitions rather than a pointer, so the index still fits when
        // the directory and its list are copied. The list must not be reordered afterwards.
        m_definitionsByType.insert(entry.type, i);

        // The type's own name is registered as a type key too, so it resolves even for a row whose
        // typeKeys are empty.
        registerAlias(m_typeAliases, appBusinessTypeName(entry.type), entry.type, typeKind);
        for (const QString &key : entry.aliases.typeKeys) {
            registerAlias(m_typeAliases, key, entry.type, typeKind);
        }
        // Conflicts are looked for within one kind only, as each kind has its own index:
        // "material_issue" is both a type key and a business key in the standard table.
        for (const QString &key : entry.aliases.businessKeys) {
            registerAlias(m_businessKeyAliases, key, entry.type, businessKeyKind);
        }
        for (const QString &code : entry.aliases.factoryFlowCodes) {
            registerWorkflow(code, entry.type, ManagementBusinessDomain::factory);
        }
        for (const QString &code : entry.aliases.avFlowCodes) {
            registerWorkflow(code, entry.type, ManagementBusinessDomain::av);
        }
        for (const QString &path : entry.aliases.formPaths) {
            registerAlias(m_formPathAliases, path, entry.type, formPathKind, true);
        }
    }

    // Missing types are gathered first so that a single error names them all. This check is what
    // lets definitionFor() rely on finding an entry, its fallback included.
    QStringList missing;
    for (AppBusinessType type : allAppBusinessTypes()) {
        if (!m_definitionsByType.contains(type)) {
            missing.append(appBusinessTypeName(type));
        }
    }
    if (!missing.isEmpty()) {
        throw StateError(QStringLiteral("AppBusinessDefinition 缺失: ") + missing.join(QStringLiteral(", ")));
    }
}

// Built on the first call and kept until the program ends, so the reference may be held.
// Initialization of a local static is thread-safe; if the constructor throws, the next call tries
// again.
const AppBusinessDirectory &AppBusinessDirectory::standard()
{
    static const AppBusinessDirectory directory(standardDefinitions());
    return directory;
}

QList<AppBusinessDefinition> AppBusinessDirectory::standardDefinitions()
{
    using T = AppBusinessType;
    // A new AppBusinessType needs a row here even when it has no aliases, as unknown does, or
    // building the directory throws. Aliases follow the business, not the wording:
    // "erp_inventory_transfer" leads to materialIssue, not inventoryLedger. A row without flow
    // codes, such as batchPayment, can be reached only by its type or business keys when it has no
    // form paths either.
    static const QList<AppBusinessDefinition> table = {
        definition(T::unknown, {}, {}, {}, {}),
        definition(T::inventoryLedger,
                   {QStringLiteral("inventoryledger"), QStringLiteral("inventory_ledger"),
                    QStringLiteral("inventoryflow")},
                   {QStringLiteral("inventory_ledger"), QStringLiteral("material_flow")},
                   {QStringLiteral("erp_inventory_ledger_add"), QStringLiteral("erp_inventory_record"),
                    QStringLiteral("erp_inventory_consume")},
                   {QStringLiteral("/inventory-ledger"), QStringLiteral("/inventory/ledger")}),
        definition(T::materialIssue, {QStringLiteral("materialissue"), QStringLiteral("material_issue")},
                   {QStringLiteral("material_issue")},
                   {QStringLiteral("erp_material_issue_add"), QStringLiteral("erp_inventory_check"),
                    QStringLiteral("erp_inventory_transfer"), QStringLiteral("erp_other_inbound"),
                    QStringLiteral("erp_other_outbound")},
                   {QStringLiteral("/warehouse-out/form"), QStringLiteral("/warehouse-in/form")}),
        definition(
            T::projectPayment, {QStringLiteral("projectpayment"), QStringLiteral("project_payment")},
            {QStringLiteral("project_payment")}, {QStringLiteral("erp_project_payment_add")},
            {QStringLiteral("/payment-management/project-payment"), QStringLiteral("/payment-apply/form")}),
        definition(T::generalPayment,
                   {QStringLiteral("generalpayment"), QStringLiteral("adminpayment"),
                    QStringLiteral("admin_payment")},
                   {QStringLiteral("admin_payment")},
                   {QStringLiteral("erp_general_payment_add"), QStringLiteral("erp_admin_payment_add")},
                   {QStringLiteral("/admin-payment/form")}),
        definition(
            T::reimbursement, {QStringLiteral("reimbursement")}, {QStringLiteral("reimbursement")},
            {QStringLiteral("erp_reimbursement_add")},
            {QStringLiteral("/project-management/reimbursement"), QStringLiteral("/reimbursement/form")}),
        definition(T::invoiceApply, {QStringLiteral("invoiceapply"), QStringLiteral("invoice_apply")},
                   {QStringLiteral("invoice_apply")}, {QStringLiteral("erp_invoice_apply_add")},
                   {QStringLiteral("/invoice-apply/form")}),
        definition(T::project, {QStringLiteral("project")}, {QStringLiteral("project")},
                   {QStringLiteral("erp_project_add"), QStringLiteral("erp_project_initiate")},
                   {QStringLiteral("/project/form")}),
        definition(T::projectSettlement,
                   {QStringLiteral("projectsettlement"), QStringLiteral("project_settlement")},
                   {QStringLiteral("project_settlement")}, {QStringLiteral("erp_project_settlement_add")},
                   {QStringLiteral("/project-settlement/form")}),
        definition(T::projectCostEntry,
                   {QStringLiteral("projectcostentry"), QStringLiteral("project_cost_entry")},
                   {QStringLiteral("project_cost_entry")}, {QStringLiteral("erp_project_cost_entry_add")},
                   {QStringLiteral("/project-cost-entry/form")}),
        definition(T::productionReport,
                   {QStringLiteral("productionreport"), QStringLiteral("production_report")},
                   {QStringLiteral("production_report")},
                   {QStringLiteral("erp_production_report_add"), QStringLiteral("erp_dispatch")},
                   {QStringLiteral("/production-report"), QStringLiteral("/report-work/form")}),
        definition(T::wagePayment, {QStringLiteral("worker_wage_payment")},
                   {QStringLiteral("worker_wage_payment")}, {QStringLiteral("erp_worker_wage_payment")}, {}),
        definition(T::performancePayment, {QStringLiteral("worker_performance_payment")},
                   {QStringLiteral("worker_performance_payment")},
                   {QStringLiteral("erp_worker_performance_payment")}, {}),
        definition(T::batchReimbursementPayment, {QStringLiteral("reimbursement_payment")},
                   {QStringLiteral("reimbursement_payment")}, {QStringLiteral("erp_reimbursement_payment")},
                   {}),
        definition(T::supplierPayablePayment, {QStringLiteral("supplier_payable_payment")},
                   {QStringLiteral("supplier_payable_payment")},
                   {QStringLiteral("erp_supplier_payable_payment")}, {}),
        definition(T::batchPayment, {QStringLiteral("batch_payment")}, {QStringLiteral("batch_payment")}, {},
                   {}),
        definition(T::receivableReceiptMark, {QStringLiteral("receivable_receipt_mark")},
                   {QStringLiteral("receivable_receipt_mark")},
                   {QStringLiteral("erp_receivable_receipt_mark")}, {}),
        definition(T::avOffsetRecord, {QStringLiteral("av_offset_record")},
                   {QStringLiteral("av_offset_record_offset")}, {}, {}),
    };
    return table;
}

// The first kind of key that matches decides, in the order type, business key, flow code, form
// path; later keys are not compared with it. A key that matches nothing does not stop the search:
// type "foo" with flow code "erp_dispatch" still gives productionReport.
AppBusinessType AppBusinessDirectory::resolve(const AppBusinessKeys &keys) const
{
    if (auto type = resolveAlias(m_typeAliases, normalizeKey(keys.type))) {
        return *type;
    }
    if (auto type = resolveAlias(m_businessKeyAliases, normalizeKey(keys.businessKey))) {
        return *type;
    }
    if (auto type = resolveAlias(m_flowCodeAliases, normalizeKey(keys.flowCode))) {
        return *type;
    }
    if (auto type = resolveAlias(m_formPathAliases, normalizePath(keys.formPath))) {
        return *type;
    }
    return AppBusinessType::unknown;
}

// For text whose kind is not known: it is tried as all four in the order of resolve().
// "Report-Work/Form" becomes "report_work/form" as a key and matches nothing, then
// "/report-work/form" as a path and gives productionReport.
AppBusinessType AppBusinessDirectory::resolveKey(const std::optional<QString> &key) const
{
    return resolve({key, key, key, key});
}

// Answers from the registered codes alone, with no fallback to a default domain: "erp-dispatch" is
// normalized to "erp_dispatch" and gives factory, while a blank or unregistered code gives
// nullopt. Callers have to handle that case.
std::optional<ManagementBusinessDomain>
AppBusinessDirectory::managementDomainForFlowCode(const std::optional<QString> &flowCode) const
{
    const std::optional<QString> key = normalizeKey(flowCode);
    if (!key) {
        return std::nullopt;
    }
    const auto found = m_flowCodeDomains.constFind(*key);
    if (found == m_flowCodeDomains.constEnd()) {
        return std::nullopt;
    }
    return found.value();
}

// The reference points into this directory's own list, so it must not be kept longer than the
// directory.
const AppBusinessDefinition &AppBusinessDirectory::definitionFor(AppBusinessType type) const
{
    const auto found = m_definitionsByType.constFind(type);
    // Construction guarantees a definition of every type, unknown included.
    const qsizetype index = found != m_definitionsByType.constEnd()
                                ? found.value()
                                : m_definitionsByType.value(AppBusinessType::unknown);
    return m_definitions.at(index);
}

// Null when no provider was attached to the type, as for all types of the standard directory.
std::shared_ptr<const BusinessDetailProvider>
AppBusinessDirectory::detailProviderFor(AppBusinessType type) const
{
    return definitionFor(type).detailProvider;
}

// Leaves this directory as it is and builds another through the constructor, so all checks run
// again. Types absent from the map keep the provider they had, so a second call with other types
// adds to the first instead of replacing it.
AppBusinessDirectory
AppBusinessDirectory::withDetailProviders(const AppBusinessDetailProviders &providers) const
{
    QList<AppBusinessDefinition> attached;
    attached.reserve(m_definitions.size());
    for (const AppBusinessDefinition &entry : m_definitions) {
        const auto found = providers.constFind(entry.type);
        attached.append(found != providers.constEnd() ? entry.withDetailProvider(found.value()) : entry);
    }
    return AppBusinessDirectory(std::move(attached));
}

namespace AppBusinessTypeResolver {

// These free functions use the standard directory. That is enough for resolving, because attaching
// providers does not change the aliases.
AppBusinessType resolve(const AppBusinessKeys &keys)
{
    return AppBusinessDirectory::standard().resolve(keys);
}

AppBusinessType resolveKey(const std::optional<QString> &key)
{
    return AppBusinessDirectory::standard().resolveKey(key);
}

} // namespace AppBusinessTypeResolver
