/*
 * Runs the stock entry and consumption form, as a page or in a dialog, together with its material
 * picker. The draft holds the chosen material and the quantity; edits go into it, and refresh()
 * copies the draft and the controller's submitting state back to the widgets. A submit checks the
 * draft first, then hands copies of its values to a coroutine. The pick and the submit are static
 * coroutines that hold the page by QPointer and test it after their await, since the page may be
 * closed meanwhile.
 */
#include "features/inventory/pages/desktop_inventory_operation_page.h"

#include "core/errors.h"
#include "features/inventory/desktop_inventory_operation_controller.h"
#include "kit/dialogs/desktop_picker_dialog.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/forms/desktop_business_form_dialog.h"
#include "shell/forms/desktop_form_page_base.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

using Kinds = DesktopInventoryOperationKind;

const QString waitingText = QStringLiteral("待填写");

// Loads the rows for one search and keeps the full materials in shown, because the picker's rows
// carry only an id and display texts.
QCoro::Task<QList<DesktopPickerEntry>>
loadInventoryPickerRows(QPointer<DesktopInventoryOperationController> controller,
                        std::shared_ptr<QList<DesktopInventoryMaterial>> shown, QString search)
{
    // Reported as a failure, since an empty list would tell the user that there are no materials.
    if (!controller) {
        throw StateError(QStringLiteral("物料读取已结束"));
    }
    // shown is replaced only after the read has succeeded; a failed search leaves the former list
    // in place.
    const QList<DesktopInventoryMaterial> materials =
        co_await controller->loadMaterialPage(std::move(search));
    *shown = materials;
    QList<DesktopPickerEntry> rows;
    for (const DesktopInventoryMaterial &material : materials) {
        rows.append(
            {material.materialId, material.materialName, material.pickerDetail(), material.pickerPrice()});
    }
    co_return rows;
}

} // namespace

QCoro::Task<std::optional<DesktopInventoryMaterial>>
showDesktopInventoryMaterialPicker(QWidget *context, QPointer<DesktopInventoryOperationController> controller)
{
    // Shared with the search callback, which refills the list on each search while this coroutine
    // is suspended in the dialog.
    auto shown = std::make_shared<QList<DesktopInventoryMaterial>>();
    DesktopPickerSpec spec;
    spec.objectName = QStringLiteral("inventory-material-picker");
    spec.title = QStringLiteral("选择物料");
    spec.width = 560;
    spec.height = 520;
    spec.searchHint = QStringLiteral("搜索物料名称");
    spec.searchTooltip = QStringLiteral("搜索物料");
    spec.emptyText = QStringLiteral("暂无可用物料");
    spec.rowLimit = DesktopInventoryOperationController::materialPageLimit;
    // The controller searches name, type label and unit; a failure offers only the reload.
    spec.search = [controller, shown](QString search) {
        return loadInventoryPickerRows(controller, shown, std::move(search));
    };
    spec.searchOn = DesktopPickerSpec::SearchOn::submit;
    // The material search names both: a search icon before the text and the button after it.
    spec.searchIconBeforeButton = true;
    spec.searchesOnOpen = true;
    spec.failure = DesktopPickerSpec::Failure::reloadOnly;
    spec.isLoading = [controller] { return controller && controller->isLoadingOptions(); };
    QCoro::Task<std::optional<DesktopPickerChoice>> picking =
        showDesktopPickerDialog(context, std::move(spec));
    const std::optional<DesktopPickerChoice> chosen = co_await std::move(picking);
    if (!chosen || chosen->keys.isEmpty()) {
        co_return std::nullopt;
    }
    // Turns the chosen id back into the whole material from the last list loaded; an id that is
    // not in that list counts as no choice.
    for (const DesktopInventoryMaterial &material : std::as_const(*shown)) {
        if (material.materialId == chosen->keys.first()) {
            co_return material;
        }
    }
    co_return std::nullopt;
}

// m_options must stay the first of these members: the controller and the draft are initialised
// from it, after options has been moved away.
DesktopInventoryOperationPage::DesktopInventoryOperationPage(DesktopInventoryOperationPageOptions options,
                                                             QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_controller(m_options.controller)
    , m_draft(m_options.kind, m_options.material)
{
    setObjectName(m_options.kind == Kinds::entry ? QStringLiteral("inventory-entry-page")
                                                 : QStringLiteral("inventory-consume-page"));
    // Must come before the connection and the first refresh(), which use the frame and the fields
    // made here without a null check.
    build();
    if (m_controller) {
        connect(m_controller, &ChangeNotifier::changed, this, &DesktopInventoryOperationPage::refresh);
    }
    // build() leaves unit, price and total empty; this fills them, which matters at once when the
    // material is fixed.
    refresh();
}

DesktopInventoryOperationPage::~DesktopInventoryOperationPage() = default;

// False once the controller is gone, so the form can still be cancelled then; submit() checks the
// controller separately.
bool DesktopInventoryOperationPage::isSubmitting() const
{
    return m_controller && m_controller->isSubmitting();
}

void DesktopInventoryOperationPage::build()
{
    const DesktopInventoryOperationKind kind = m_options.kind;
    const QString title = DesktopInventoryOperationKinds::title(kind);
    const QString prefix = QStringLiteral("inventory-operation-");
    DesktopFormLayout layout(m_options.asDialog);

    DesktopFormField *materialField = nullptr;
    // Only one of the two material controls is made, so the other pointer stays null and refresh()
    // has to test for the picker.
    if (m_draft.isMaterialFixed()) {
        auto made = layout.readonly(prefix + QStringLiteral("material"), QStringLiteral("物料名称"), true,
                                    m_draft.material()->materialName, waitingText);
        m_materialName = made.control;
        materialField = made.field;
    } else {
        auto made = layout.picker(prefix + QStringLiteral("material"), QStringLiteral("物料名称"), true,
                                  QStringLiteral("请选择物料"), [this] { pickMaterial(); });
        m_materialPicker = made.control;
        materialField = made.field;
    }
    auto unit =
        layout.readonly(prefix + QStringLiteral("unit"), QStringLiteral("单位"), false, {}, waitingText);
    m_unit = unit.control;
    auto operation = layout.readonly(prefix + QStringLiteral("operation"), QStringLiteral("操作类型"), true,
                                     DesktopInventoryOperationKinds::operationLabel(kind), waitingText);
    auto quantity = layout.text(prefix + QStringLiteral("quantity"), QStringLiteral("数量"),
                                QStringLiteral("请输入数量"), true, [this](const QString &text) {
                                    // The text goes to the draft as typed, and the refresh brings
                                    // the total, the tip and the error notice in line with it.
                                    m_draft.setQuantityText(text);
                                    refresh();
                                });
    m_quantity = quantity.control;
    // Only a hint to input methods such as on-screen keyboards; it keeps no character out, so the
    // draft still has to check the text.
    m_quantity->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_quantityField = quantity.field;
    auto price = layout.readonly(prefix + QStringLiteral("price"), QStringLiteral("物料标准价"), true, {},
                                 waitingText);
    m_price = price.control;
    auto total = layout.readonly(prefix + QStringLiteral("total"),
                                 DesktopInventoryOperationKinds::totalLabel(kind), false, {}, waitingText);
    m_total = total.control;

    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(layout.section(QStringLiteral("物料快照"), {materialField, unit.field}));
    // The title is put together from the kind: "录入" and "信息" give "录入信息" for an entry.
    column->addWidget(
        layout.section(DesktopInventoryOperationKinds::actionLabel(kind) + QStringLiteral("信息"),
                       {operation.field, quantity.field, price.field, total.field}));
    column->addStretch();

    DesktopFormFrameSpec spec;
    spec.asDialog = m_options.asDialog;
    spec.names = DesktopFormFrameNames::of(QStringLiteral("inventory-operation"));
    spec.form = form;
    spec.onSubmit = [this] { submit(); };
    spec.onCancel = [this] {
        if (!isSubmitting() && m_options.onClose) {
            // Called through a copy, because closing may delete the page and with it the function
            // stored in m_options.
            const auto close = m_options.onClose;
            close();
        }
    };
    if (m_options.asDialog) {
        spec.dialogTitle = title;
        spec.dialogWidth = 720;
        spec.confirmLabel = QStringLiteral("确定");
        spec.successInDialog = false;
    } else {
        spec.headerTitle = title;
        auto *close = new DesktopIconButton(QStringLiteral("close"), QStringLiteral("关闭") + title);
        close->setObjectName(QStringLiteral("inventory-operation-close"));
        // The icon closes by the same rule as cancel, so it does nothing during a submit. The
        // handler is copied here, before spec is moved into the frame.
        close->setOnPressed(spec.onCancel);
        spec.headerActions = {close};
        spec.submitLabel = QStringLiteral("提交") + DesktopInventoryOperationKinds::actionLabel(kind);
        spec.maxEditorWidth = 960;
    }
    m_frame = makeDesktopFormPageFrame(this, std::move(spec));
}

// Safe to call at any time after build(), as it sets each widget from the present state and keeps
// none of its own. It runs after edits, picks and submit results, and whenever the controller
// reports a change.
void DesktopInventoryOperationPage::refresh()
{
    m_frame->reviewErrorNotice();
    const bool submitting = isSubmitting();
    const std::optional<DesktopInventoryMaterial> &material = m_draft.material();
    // A fixed material's name was set in build() and cannot change, so only the picker is updated.
    if (m_materialPicker) {
        m_materialPicker->setValue(material ? material->materialName : QString());
        m_materialPicker->setChoiceEnabled(!submitting);
    }
    m_unit->setValue(m_draft.unitText());
    m_price->setValue(m_draft.priceText());
    m_total->setValue(m_draft.totalText());
    m_quantityField->setTip(m_draft.quantityTip());
    m_quantity->setReadOnly(submitting);
    m_frame->setBusy(submitting, true, submitting);
    DesktopWorkspaceEditScope::markBusy(this, submitting);
}

void DesktopInventoryOperationPage::pickMaterial()
{
    // m_picking keeps a second press from opening another picker while the first is still open.
    if (m_draft.isMaterialFixed() || isSubmitting() || m_picking) {
        return;
    }
    runPick(this);
}

QCoro::Task<void> DesktopInventoryOperationPage::runPick(QPointer<DesktopInventoryOperationPage> self)
{
    // A QCoro task runs at once up to its first suspension, so the flag is set before
    // pickMaterial() returns.
    self->m_picking = true;
    const std::optional<DesktopInventoryMaterial> chosen =
        co_await showDesktopInventoryMaterialPicker(self, self->m_controller);
    // The page may have been deleted while the picker was open; self is then null and must not be
    // touched.
    if (!self) {
        co_return;
    }
    self->m_picking = false;
    if (!chosen) {
        co_return;
    }
    // Only a pick for which the draft returns true marks the form as changed, but the notices are
    // cleared after any pick.
    if (self->m_draft.pickMaterial(*chosen)) {
        DesktopWorkspaceEditScope::markChanged(self);
    }
    self->m_frame->setNotices(std::nullopt, std::nullopt);
    self->refresh();
}

void DesktopInventoryOperationPage::submit()
{
    if (!m_controller || isSubmitting()) {
        return;
    }
    // Taking the focus away lets the field finish its edit before the draft is checked.
    if (QWidget *focused = focusWidget()) {
        focused->clearFocus();
    }
    const DesktopInventoryOperationChecks checks = m_draft.check();
    if (const std::optional<QString> message = checks.firstMessage()) {
        // The refusal goes as soon as the form no longer breaks that rule.
        m_frame->setNotices(std::nullopt, std::nullopt);
        // The condition turns false when no rule is broken, as no message differs from the stored
        // one, and also when another rule has become the first one broken.
        m_frame->setErrorNoticeWhile(*message,
                                     [this, message] { return m_draft.check().firstMessage() == message; });
        return;
    }
    // Reached only without a refusal, and both dereferences rely on that: the draft must then hold
    // a material and a quantity. The coroutine takes them by value, so they outlast later changes
    // to the draft.
    runSubmit(this, *m_draft.material(), *m_draft.quantity());
}

QCoro::Task<void> DesktopInventoryOperationPage::runSubmit(QPointer<DesktopInventoryOperationPage> self,
                                                           DesktopInventoryMaterial material,
                                                           Decimal quantity)
{
    QPointer<DesktopInventoryOperationController> controller = self->m_controller;
    const DesktopInventoryOperationKind kind = self->m_options.kind;
    const DesktopInventoryOperationSubmitResult result =
        co_await controller->submit(std::move(material), kind, std::move(quantity));
    // The submit goes on in the controller even if the page is closed; its result is then dropped
    // here.
    if (!self) {
        co_return;
    }
    // A missing or empty message falls back to "提交失败", so the user never faces an empty notice.
    // The draft is left alone, and the same input can be submitted again.
    if (!result.success) {
        const QString message =
            result.message && !result.message->isEmpty() ? *result.message : QStringLiteral("提交失败");
        self->m_frame->setNotices(message, std::nullopt);
        self->refresh();
        co_return;
    }
    self->m_frame->setNotices(std::nullopt, DesktopInventoryOperationKinds::submittedText(kind));
    self->refresh();
    // Marked as saved before onSubmitted, which may close the page.
    DesktopWorkspaceEditScope::markSaved(self);
    if (self->m_options.onSubmitted) {
        // Copied for the same reason as onClose, and called last, since self may be null
        // afterwards.
        const auto submitted = self->m_options.onSubmitted;
        submitted();
    }
}

QCoro::Task<bool> showDesktopInventoryOperationDialog(QWidget *context,
                                                      DesktopInventoryOperationController *controller,
                                                      bool isEntry,
                                                      std::optional<DesktopInventoryMaterial> material)
{
    // Without the caller's controller the dialog makes a factory one and lets it go afterwards.
    DesktopInventoryOperationController *made =
        controller ? nullptr : new DesktopInventoryOperationController();
    // Watches either controller, so the callbacks below find null instead of a deleted object.
    QPointer<DesktopInventoryOperationController> used = controller ? controller : made;
    const DesktopInventoryOperationKind kind = isEntry ? Kinds::entry : Kinds::consume;
    DesktopBusinessFormDialogSpec spec;
    spec.discardTitle = DesktopInventoryOperationKinds::discardTitle(kind);
    spec.isSubmitting = [used] { return used && used->isSubmitting(); };
    // Captures by value, because the dialog calls this later, from a spec that has been moved
    // away.
    spec.buildPage = [used, kind, material](QWidget *, std::function<void()> onCancel,
                                            std::function<void()> onSubmitted) -> QWidget * {
        DesktopInventoryOperationPageOptions options;
        options.controller = used;
        options.kind = kind;
        options.material = material;
        options.asDialog = true;
        options.onClose = std::move(onCancel);
        options.onSubmitted = std::move(onSubmitted);
        return new DesktopInventoryOperationPage(std::move(options));
    };
    bool submitted = false;
    // Holds an exception back until the controller made here has been released, so that happens
    // whether the dialog completes or fails.
    std::exception_ptr failure;
    try {
        submitted = co_await showDesktopBusinessFormDialog(context, std::move(spec));
    } catch (...) {
        failure = std::current_exception();
    }
    if (made) {
        made->dispose();
        // Deletion waits for the event loop, so calls still running on the controller can return
        // first. A controller given by the caller is not touched.
        made->deleteLater();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return submitted;
}
