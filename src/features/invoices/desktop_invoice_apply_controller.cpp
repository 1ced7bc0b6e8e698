/*
 * Turns what the invoice application form holds into a request to save, and a stored application
 * back into form state, over a form controller that does the loading and saving. For a new
 * application the path is applyDefaults, validation, formValues, buildDraft and submit; an edit
 * starts with loadForEdit and editState and ends in update. The option lists come from the
 * delegate and are converted on each read, so loadOptions has to finish before defaults or stored
 * codes can be matched with them. The state stays with the caller; this class keeps only the
 * delegate.
 */
#include "features/invoices/desktop_invoice_apply_controller.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "core/forms/shown_records.h"
#include "core/money_amount.h"
#include "core/number_rule.h"

#include <algorithm>
#include <exception>

using namespace invoiceform;

namespace {

// Codes, not labels. isProjectType() compares with the first, which decides whether related
// projects are checked and sent; applyDefaults() prefers both when it fills an empty choice.
const QString projectType = QStringLiteral("project");
const QString specialInvoice = QStringLiteral("special");

// The amount's rule with the form's own texts: an amount of the wrong form is "请填写开票金额" on the
// form and, where a draft is built, every refusal is "开票金额必须大于 0"; zero is that everywhere.
// Only an amount of more digits than the service keeps exactly is told so apart.
NumberRule::Rule invoiceAmountRule(bool draft)
{
    using NumberRule::Fault;
    // Starts from the shared money rule and replaces only the texts of the faults named here; a
    // fault left out keeps the shared text. Zero is set after the loop because its text is the
    // same for the form and for a draft.
    NumberRule::Rule rule = NumberRule::money(QStringLiteral("开票金额"));
    for (const Fault fault :
         {Fault::Empty, Fault::FullWidth, Fault::Format, Fault::Negative, Fault::Exponent, Fault::Scale}) {
        rule.texts[fault] =
            draft ? DesktopInvoiceApplyController::amountMessage : QStringLiteral("请填写开票金额");
    }
    rule.texts[Fault::Zero] = DesktopInvoiceApplyController::amountMessage;
    return rule;
}

QString textOf(const std::optional<QString> &value)
{
    // Makes a missing value and a stored empty text look alike, so callers need only one emptiness
    // check.
    return value.value_or(QString());
}

// The entry of the list with the key, else the fallback.
template <typename Entry>
Entry listedOr(const QList<Entry> &entries, QString Entry::*key, const QString &wanted, Entry fallback)
{
    const auto found = std::find_if(entries.cbegin(), entries.cend(),
                                    [&](const Entry &entry) { return entry.*key == wanted; });
    // Returns a copy, so the result stays valid when the searched list was a temporary. With
    // duplicate keys the first entry wins.
    return found != entries.cend() ? *found : fallback;
}

// The option whose code is the preferred one, else the first; none for an empty list.
std::optional<DesktopInvoiceOption> preferredOption(const QList<DesktopInvoiceOption> &options,
                                                    const QString &preferred)
{
    // This check has to come first: front() below must not be called on an empty list.
    if (options.isEmpty()) {
        return std::nullopt;
    }
    return listedOr(options, &DesktopInvoiceOption::value, preferred, options.front());
}

std::optional<QString> trimmedOrNone(const QString &text)
{
    // Blank remarks are sent as no value: "  " gives none, " a " gives "a".
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    return trimmed;
}

// The delegate's failure message, else `fallback` (also when the delegate is gone).
DesktopInvoiceSubmitResult failedResult(const QPointer<InvoiceApplyController> &delegate,
                                        const QString &fallback)
{
    // The delegate may have been destroyed while a save was awaited, so the pointer is tested
    // before its message is read. A blank message counts as none, so a failed save always has a
    // text to show.
    const std::optional<QString> message = delegate ? delegate->errorMessage() : std::nullopt;
    if (!message || message->trimmed().isEmpty()) {
        return {false, fallback};
    }
    return {false, *message};
}

} // namespace

DesktopInvoiceOption DesktopInvoiceOption::fromRoot(const DictOption &option)
{
    return {option.value, option.label};
}

DesktopInvoiceIssuerOption DesktopInvoiceIssuerOption::fromRoot(const InvoiceIssuerVo &issuer)
{
    return {issuer.issuerId, issuer.issuerName};
}

DesktopInvoiceItem DesktopInvoiceItem::fromRoot(const InvoiceItemVo &item)
{
    return {item.itemId, item.itemName};
}

DesktopInvoiceProfile DesktopInvoiceProfile::fromRoot(const InvoiceProfileVo &profile)
{
    // Filled by position: the order has to match the member order of the struct. Most members are
    // texts or optional texts, so two swapped ones would still compile.
    return {profile.profileId, profile.invoiceTitle, profile.customerShortName,
            profile.taxNo,     profile.bankName,     profile.bankAccount,
            profile.phone};
}

QString DesktopInvoiceProfile::displayLabel() const
{
    const QString shortName = customerShortName.value_or(QString()).trimmed();
    if (shortName.isEmpty()) {
        return invoiceTitle;
    }
    return invoiceTitle + QStringLiteral("  ") + shortName;
}

DesktopInvoiceProject DesktopInvoiceProject::fromRoot(const InvoiceProjectVo &project)
{
    // Positional as well; a member added to or moved within DesktopInvoiceProject has to be
    // followed here and in the fallback project that editState() builds.
    return {
        project.projectId,       project.projectNo,          project.projectName,          project.clientName,
        project.clientPrincipal, project.projectManagerName, project.finalReceivableAmount};
}

ProjectRelationRequest DesktopInvoiceProjectRelation::toRoot() const
{
    ProjectRelationRequest relation;
    relation.relationId = relationId;
    relation.projectId = project.projectId;
    // Carries the code of the stage chosen for this project; editState() reads it back as the
    // row's category.
    relation.invoiceStatus = invoiceStatus;
    relation.projectNo = project.projectNo;
    relation.projectNameSnapshot = project.projectName;
    relation.clientNameSnapshot = project.clientName;
    relation.clientPrincipalSnapshot = project.clientPrincipal;
    relation.projectManagerNameSnapshot = project.projectManagerName;
    relation.finalReceivableAmount = project.finalReceivableAmount;
    relation.receiptStatus = receiptStatus;
    return relation;
}

bool DesktopInvoiceApplyFormState::isProjectType() const
{
    // An apply type not chosen yet counts as not being the project type.
    return applyType && applyType->value == projectType;
}

const DesktopInvoiceSubmitResult &DesktopInvoiceSubmitResult::success()
{
    static const DesktopInvoiceSubmitResult result{true, QString()};
    return result;
}

DesktopInvoiceApplyController::DesktopInvoiceApplyController(InvoiceApplyController *delegate,
                                                             QObject *parent)
    : ChangeNotifier(parent)
    , m_delegate(delegate ? delegate : new InvoiceApplyController())
{
    // Parenting hands ownership to this object, also for a delegate that had another parent
    // before. The delegate must therefore not be deleted or shared by the caller as if it were
    // still its own.
    m_delegate->setParent(this);
    connect(m_delegate, &ChangeNotifier::changed, this, &DesktopInvoiceApplyController::notifyListeners);
}

DesktopInvoiceApplyController::~DesktopInvoiceApplyController() = default;

void DesktopInvoiceApplyController::dispose()
{
    // The guard keeps a repeated call from releasing the delegate twice. The delegate is released
    // before the base is disposed, while this object can still be treated as a live listener.
    if (isDisposed()) {
        return;
    }
    releaseChangeNotifier(this, m_delegate);
    ChangeNotifier::dispose();
}

QList<DesktopInvoiceOption> DesktopInvoiceApplyController::applyTypes() const
{
    // Each call builds a separate list, here and in the getters below. Iterators taken from two
    // calls do not belong together, so keep the result in a local before searching it.
    return mirrorsOf<DesktopInvoiceOption>(m_delegate->applyTypes());
}

QList<DesktopInvoiceOption> DesktopInvoiceApplyController::invoiceTypes() const
{
    return mirrorsOf<DesktopInvoiceOption>(m_delegate->invoiceTypes());
}

QList<DesktopInvoiceOption> DesktopInvoiceApplyController::invoiceStages() const
{
    return mirrorsOf<DesktopInvoiceOption>(m_delegate->invoiceStages());
}

QList<DesktopInvoiceOption> DesktopInvoiceApplyController::taxRates() const
{
    return mirrorsOf<DesktopInvoiceOption>(m_delegate->taxRates());
}

QList<DesktopInvoiceProfile> DesktopInvoiceApplyController::profiles() const
{
    return mirrorsOf<DesktopInvoiceProfile>(m_delegate->profiles());
}

QList<DesktopInvoiceItem> DesktopInvoiceApplyController::invoiceItems() const
{
    return mirrorsOf<DesktopInvoiceItem>(m_delegate->invoiceItems());
}

QList<DesktopInvoiceIssuerOption> DesktopInvoiceApplyController::issuers() const
{
    return mirrorsOf<DesktopInvoiceIssuerOption>(m_delegate->issuers());
}

bool DesktopInvoiceApplyController::isLoading() const
{
    return m_delegate->isLoading();
}

std::optional<QString> DesktopInvoiceApplyController::optionsError() const
{
    return m_delegate->optionsError();
}

bool DesktopInvoiceApplyController::isSubmitting() const
{
    return m_delegate->isFormSubmitting();
}

QCoro::Task<void> DesktopInvoiceApplyController::loadOptions(bool force)
{
    return m_delegate->loadOptions(force);
}

DesktopInvoiceDraft
DesktopInvoiceApplyController::buildDraft(const DesktopInvoiceApplyFormValues &values) const
{
    // The plain text, not the raw input, is what gets checked and later written to the request, so
    // the value sent is exactly the one that passed. The errors carry the raw input instead.
    const QString amount = MoneyAmount::plainText(values.amount);
    // The amount is checked before the stage, so with both wrong the caller gets the amount's
    // error. Nothing has been built yet when either is thrown.
    if (const NumberRule::Reading reading = NumberRule::read(amount, invoiceAmountRule(true));
        !reading.ok()) {
        throw ArgumentError(QStringLiteral("amount"), reading.message, values.amount);
    }
    const QString stage = values.stageCode.trimmed();
    if (stage.isEmpty()) {
        throw ArgumentError(QStringLiteral("stageCode"), stageMessage, values.stageCode);
    }

    QList<ProjectRelationRequest> relations;
    relations.reserve(values.relations.size());
    for (const DesktopInvoiceProjectRelation &relation : values.relations) {
        relations.append(relation.toRoot());
    }
    // Points into `values`, which outlives this call; null means a new application. Every later
    // use has to test it.
    const InvoiceApplyRequest *previous = values.editing ? &values.editing->request : nullptr;

    InvoiceItemRequest line;
    // The form edits a single line. The first stored line lends its id so that the save refers to
    // the same line; further stored lines are not carried into the new request.
    if (previous && !previous->items.isEmpty()) {
        line.invoiceItemId = previous->items.first().invoiceItemId;
    }
    line.invoiceItemMasterId = values.invoiceItem.id;
    line.invoiceItem = values.invoiceItem.name;
    line.invoiceAmount = amount;
    line.invoiceType = values.invoiceType.value;
    line.invoiceStage = stage;
    line.taxRate = values.taxRate ? values.taxRate->value : QString();
    line.remark = trimmedOrNone(values.itemRemark);

    InvoiceApplyRequest request;
    // For a new application these members keep the defaults of the request type. For an edit they
    // come from storage, as the form offers no input for them.
    if (previous) {
        request.invoiceApplyId = previous->invoiceApplyId;
        request.billNo = previous->billNo;
        request.status = previous->status;
        request.approveStatus = previous->approveStatus;
    }
    request.applyType = values.applyType.value;
    // The request's own project is the first relation, so the order of the rows matters: rows P2,
    // P1 give P2. Without relations the member keeps its default.
    if (!relations.isEmpty()) {
        request.projectId = relations.first().projectId;
    }
    // The profile's texts are written into the request beside its id. editState() relies on them
    // when the profile is no longer listed. The short name is not sent, so that fallback has none.
    const DesktopInvoiceProfile &profile = values.profile;
    request.profileId = profile.profileId;
    request.invoiceTitle = profile.invoiceTitle;
    request.taxNo = profile.taxNo;
    request.bankName = profile.bankName;
    request.bankAccount = profile.bankAccount;
    request.phone = profile.phone;
    // A chosen issuer replaces id and name together; the stored pair is also taken together, so
    // the two cannot come from different issuers.
    if (values.issuer) {
        request.invoiceIssuerId = values.issuer->id;
        request.invoiceIssuerName = values.issuer->name;
    } else if (previous) {
        request.invoiceIssuerId = previous->invoiceIssuerId;
        request.invoiceIssuerName = previous->invoiceIssuerName;
    }
    // The request repeats the line's values. Copying them from the finished line keeps both in
    // step, which matters because editState() reads the amount and item name from the request
    // first and the stage from the line first.
    request.invoiceItem = line.invoiceItem;
    request.invoiceAmount = line.invoiceAmount;
    request.invoiceType = line.invoiceType;
    request.invoiceStage = line.invoiceStage;
    request.taxRate = line.taxRate;
    request.remark = trimmedOrNone(values.remark);
    request.items = {line};
    request.projectRelations = std::move(relations);
    return {std::move(request)};
}

FieldErrors<InvoiceApplyField>
DesktopInvoiceApplyController::validation(const DesktopInvoiceApplyFormState &state) const
{
    using Field = InvoiceApplyField;
    // Each check returns at once through this helper, so the result holds one field at most.
    // Reordering the checks changes which message the user sees first.
    const auto failed = [](Field field, const QString &message) {
        return FieldErrors<Field>().put(field, message);
    };
    const QString amount = state.amount.trimmed();
    if (!state.applyType) {
        return failed(Field::applyType, QStringLiteral("请选择类型"));
    }
    // A present profile with an empty id is refused too: editState() fills the profile even when
    // the stored application has no usable id. The same holds for the item below.
    if (!state.profile || state.profile->profileId.isEmpty()) {
        return failed(Field::profile, QStringLiteral("请选择开票抬头"));
    }
    if (!state.issuer || state.issuer->id.isEmpty()) {
        return failed(Field::issuer, QStringLiteral("请选择开票主体"));
    }
    if (!state.item || state.item->id.isEmpty()) {
        return failed(Field::invoiceItem, QStringLiteral("请选择开票项目"));
    }
    if (const NumberRule::Reading reading = NumberRule::read(amount, invoiceAmountRule(false));
        !reading.ok()) {
        // A lone point is no amount at all, which the form tells as it tells zero.
        return failed(Field::amount, amount == QLatin1String(".") ? amountMessage : reading.message);
    }
    if (!state.stage) {
        return failed(Field::stage, stageMessage);
    }
    if (!state.invoiceType) {
        return failed(Field::invoiceType, QStringLiteral("请选择发票类别"));
    }
    // Rows left over from an earlier choice of the project type are not checked here, and
    // formValues() leaves them out in the same case.
    if (!state.isProjectType()) {
        return {};
    }
    const auto hasProject = [](const DesktopInvoiceRelationRow &row) { return row.project.has_value(); };
    // The empty test is needed because all_of is true for an empty list, which would let a project
    // application pass without any project.
    if (state.rows.isEmpty() || !std::all_of(state.rows.cbegin(), state.rows.cend(), hasProject)) {
        return failed(Field::projects, QStringLiteral("请填写关联项目及发票类别"));
    }
    const auto hasCategory = [](const DesktopInvoiceRelationRow &row) {
        return row.invoiceCategory.has_value();
    };
    // Runs only once every row has a project. If row 1 lacks a category and row 2 lacks a project,
    // the missing project is reported first.
    if (!std::all_of(state.rows.cbegin(), state.rows.cend(), hasCategory)) {
        return failed(Field::projectCategory, QStringLiteral("请选择关联项目的发票类别"));
    }
    return {};
}

DesktopInvoiceApplyFormValues
DesktopInvoiceApplyController::formValues(const DesktopInvoiceApplyFormState &state,
                                          const std::optional<DesktopInvoiceDraft> &editing)
{
    // Choices that are not set become empty values instead of errors, so validation() has to pass
    // beforehand; buildDraft() itself refuses only a bad amount or a blank stage.
    DesktopInvoiceApplyFormValues values;
    values.amount = state.amount;
    values.applyType = state.applyType.value_or(DesktopInvoiceOption{});
    values.stageCode = state.stage ? state.stage->value : QString();
    values.invoiceType = state.invoiceType.value_or(DesktopInvoiceOption{});
    values.issuer = state.issuer;
    values.invoiceItem = state.item.value_or(DesktopInvoiceItem{});
    values.itemRemark = state.lineRemark;
    values.editing = editing;
    values.profile = state.profile.value_or(DesktopInvoiceProfile{});
    // For other apply types the relations stay empty, so changing a stored project application to
    // another type sends none of its former relations.
    if (state.isProjectType()) {
        for (const DesktopInvoiceRelationRow &row : state.rows) {
            // Both optionals are dereferenced below, so an incomplete row is skipped. The stored
            // relation id travels along, which lets an edited row be told from a new one.
            if (row.project && row.invoiceCategory) {
                values.relations.append(DesktopInvoiceProjectRelation{
                    *row.project, row.invoiceCategory->value, row.relationId, row.receiptStatus});
            }
        }
    }
    values.remark = state.remark;
    values.taxRate = state.taxRate;
    return values;
}

void DesktopInvoiceApplyController::applyDefaults(DesktopInvoiceApplyFormState &state) const
{
    // With two or more issuers the choice is left to the user, and an issuer already set is kept.
    if (const QList<DesktopInvoiceIssuerOption> listed = issuers(); !state.issuer && listed.size() == 1) {
        state.issuer = listed.front();
    }
    // An empty list leaves the type unset, so a call made before the options are loaded does no
    // harm and a later one can still fill it. Stage, tax rate, profile and item get no default.
    if (!state.applyType) {
        state.applyType = preferredOption(applyTypes(), projectType);
    }
    if (!state.invoiceType) {
        state.invoiceType = preferredOption(invoiceTypes(), specialInvoice);
    }
}

DesktopInvoiceApplyFormState DesktopInvoiceApplyController::editState(const DesktopInvoiceApplyEditData &data,
                                                                      int &lastKey) const
{
    const InvoiceApplyRequest &request = data.draft.request;
    // Points into `data` and is null when the application was stored without lines; each use below
    // then falls back to the request's own value or an empty text.
    const InvoiceItemRequest *line = request.items.isEmpty() ? nullptr : &request.items.front();
    DesktopInvoiceApplyFormState state;

    const QString issuerId = textOf(request.invoiceIssuerId);
    // The issuer is shown as stored, without a lookup in issuers(). An empty id leaves it unset,
    // so validation() asks for one and applyDefaults() may fill in a single listed issuer.
    if (!issuerId.isEmpty()) {
        state.issuer = DesktopInvoiceIssuerOption{issuerId, textOf(request.invoiceIssuerName)};
    }
    const QList<DesktopInvoiceOption> stages = invoiceStages();
    // The line's stage wins over the request's whenever there is a line, even if the line's is
    // empty. The list is kept in a local because every row below needs it again.
    state.stage = optionOf(stages, line ? line->invoiceStage : request.invoiceStage);
    state.lineRemark = line ? textOf(line->remark) : QString();
    state.applyType = optionOf(applyTypes(), request.applyType);
    // A profile no longer offered keeps what the application stored of it.
    state.profile =
        listedOr(profiles(), &DesktopInvoiceProfile::profileId, request.profileId,
                 DesktopInvoiceProfile{request.profileId, request.invoiceTitle, std::nullopt, request.taxNo,
                                       request.bankName, request.bankAccount, request.phone});
    const QString itemId = line ? line->invoiceItemMasterId : QString();
    // The request's name comes first, then the line's. It is used only if the item's id is not
    // listed; a listed item shows its current name instead.
    const QString itemName = !request.invoiceItem.isEmpty() ? request.invoiceItem
                             : line                         ? line->invoiceItem
                                                            : QString();
    state.item =
        listedOr(invoiceItems(), &DesktopInvoiceItem::id, itemId, DesktopInvoiceItem{itemId, itemName});
    // The request's amount wins, and the line's stands in only when that is empty. With "500" on
    // the request and "300" on the line the form shows "500".
    state.amount = !request.invoiceAmount.isEmpty() ? request.invoiceAmount
                   : line                           ? line->invoiceAmount
                                                    : QString();
    state.invoiceType = optionOf(invoiceTypes(), request.invoiceType);
    state.taxRate = optionOf(taxRates(), request.taxRate);
    state.remark = textOf(request.remark);

    for (const ProjectRelationRequest &relation : request.projectRelations) {
        DesktopInvoiceRelationRow row;
        // Incremented before use: with `lastKey` at 3, two relations get the keys 4 and 5 and the
        // caller's counter ends at 5. The caller must go on counting from there, or keys would
        // repeat.
        row.key = ++lastKey;
        // The loaded project is preferred to the stored snapshot. In the snapshot a missing name
        // is replaced by the project id, so the row still has something to show.
        row.project = listedOr(
            data.projects, &DesktopInvoiceProject::projectId, relation.projectId,
            DesktopInvoiceProject{relation.projectId, textOf(relation.projectNo),
                                  relation.projectNameSnapshot.value_or(relation.projectId),
                                  relation.clientNameSnapshot, relation.clientPrincipalSnapshot,
                                  relation.projectManagerNameSnapshot, relation.finalReceivableAmount});
        // The category is looked up among the invoice stages, since the relation stores a stage
        // code.
        row.invoiceCategory = optionOf(stages, relation.invoiceStatus);
        row.relationId = relation.relationId;
        row.receiptStatus = relation.receiptStatus;
        state.rows.append(row);
    }
    return state;
}

std::optional<DesktopInvoiceOption>
DesktopInvoiceApplyController::optionOf(const QList<DesktopInvoiceOption> &options, const QString &code)
{
    // The list is searched before the blank test, so a listed entry with a blank code would still
    // be found. An unlisted code "x9" gives an option with "x9" as both value and label, and
    // saving again sends the code unchanged.
    const auto listed =
        std::find_if(options.cbegin(), options.cend(),
                     [&](const DesktopInvoiceOption &option) { return option.value == code; });
    if (listed != options.cend()) {
        return *listed;
    }
    if (code.trimmed().isEmpty()) {
        return std::nullopt;
    }
    return DesktopInvoiceOption{code, code};
}

QString DesktopInvoiceApplyController::amountSummary(const QString &amount)
{
    // "1200.50" is shown as "1200.5". This is for display only; it does not apply the amount rule,
    // so a text the form refuses may still show a number.
    const std::optional<Decimal> value = Decimal::parse(amount.trimmed());
    return value ? value->stripTrailingZeros().toString() : QStringLiteral("0");
}

QString DesktopInvoiceApplyController::receivableSummary(const QList<DesktopInvoiceRelationRow> &rows)
{
    Decimal sum;
    for (const DesktopInvoiceRelationRow &row : rows) {
        // Rows without a project or a receivable amount, and amounts that cannot be parsed, add
        // nothing. Rows with "100.10", no project and "200.25" give "300.35". A project listed in
        // two rows is counted twice.
        if (!row.project || !row.project->finalReceivableAmount) {
            continue;
        }
        if (const std::optional<Decimal> amount =
                Decimal::parse(row.project->finalReceivableAmount->trimmed())) {
            sum += *amount;
        }
    }
    return sum.stripTrailingZeros().toString();
}

QCoro::Task<DesktopInvoiceSubmitResult> DesktopInvoiceApplyController::submit(DesktopInvoiceDraft draft)
{
    // This local copy lives in the coroutine and turns null if the delegate is destroyed during
    // the wait. After the co_await nothing may be read from `this`, which may be gone by then; the
    // fallback message is static and stays usable.
    const QPointer<InvoiceApplyController> delegate = m_delegate;
    const bool saved = co_await delegate->submit(std::move(draft.request));
    if (saved) {
        co_return DesktopInvoiceSubmitResult::success();
    }
    co_return failedResult(delegate, submitFailedMessage);
}

QCoro::Task<DesktopInvoiceSubmitResult> DesktopInvoiceApplyController::update(DesktopInvoiceDraft draft)
{
    const QPointer<InvoiceApplyController> delegate = m_delegate;
    // The delegate's update has no result of its own, unlike its submit; answered() supplies the
    // bool tested here. The same pointer is then asked for the failure message.
    if (co_await BusinessFormStateMixin::answered(delegate->update(std::move(draft.request)))) {
        co_return DesktopInvoiceSubmitResult::success();
    }
    co_return failedResult(delegate, updateFailedMessage);
}

QCoro::Task<void> DesktopInvoiceApplyController::updateForResubmit(DesktopInvoiceDraft draft)
{
    // Hands back the delegate's task itself, without turning its outcome into a
    // DesktopInvoiceSubmitResult. The caller has to await it and handle a failure on its own.
    return m_delegate->update(std::move(draft.request));
}

QCoro::Task<DesktopInvoiceApplyEditData> DesktopInvoiceApplyController::loadForEdit(QString invoiceApplyId)
{
    // The id is taken by value so that it lives on in the coroutine. A failed load is not caught
    // here and reaches whoever awaits the task.
    const QPointer<InvoiceApplyController> delegate = m_delegate;
    InvoiceApplyEditData loaded = co_await delegate->loadForEdit(std::move(invoiceApplyId));
    // The projects loaded with the request are kept beside the draft because editState() matches
    // the stored relations against them.
    co_return DesktopInvoiceApplyEditData{{std::move(loaded.request)},
                                          mirrorsOf<DesktopInvoiceProject>(loaded.projects)};
}

QCoro::Task<QList<DesktopInvoiceProject>> DesktopInvoiceApplyController::searchProjects(QString profileId,
                                                                                        QString keyword)
{
    // As in loadForEdit(), a failure passes through to the caller, so an empty list means that the
    // search found nothing.
    const QPointer<InvoiceApplyController> delegate = m_delegate;
    const QList<InvoiceProjectVo> projects =
        co_await delegate->loadProjects(std::move(profileId), std::move(keyword));
    co_return mirrorsOf<DesktopInvoiceProject>(projects);
}

QList<DesktopInvoiceOption>
DesktopInvoiceApplyController::projectStages(const std::optional<DesktopInvoiceProject> &) const
{
    // The project is ignored here, hence the unnamed parameter; a subclass can override this to
    // offer fewer stages for a given project.
    return invoiceStages();
}

NumberRule::Rule DesktopInvoiceApplyController::amountRule()
{
    // The form's variant, the same one validation() uses, so the input and the save check follow
    // one rule. The draft variant differs only in its texts.
    return invoiceAmountRule(false);
}
