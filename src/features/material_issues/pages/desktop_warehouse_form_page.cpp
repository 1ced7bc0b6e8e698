/*
 * Runs the form shared by outbound and inbound applications, with texts and variations taken from
 * a spec and differing steps left to hooks such as beforeFill and projectChosen. start builds the
 * widgets, binds them and begins the load. The project, rows and remark are held as state, and
 * m_binding.update brings the widgets in line with it. Each load carries a stamp, so an older one
 * that finishes late leaves the form alone, and coroutines hold the page in a QPointer because it
 * may close while they wait. Submitting hands a readiness test, a refusal and a save to the shared
 * submit run.
 */
#include "features/material_issues/pages/desktop_warehouse_form_page.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/json_fields.h"
#include "features/material_issues/desktop_warehouse_form_controller.h"
#include "features/material_issues/warehouse_in_controller.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_value_picker.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_header_buttons.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/style/desktop_palette.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/forms/desktop_form_page_base.h"
#include "shell/forms/desktop_form_resubmission.h"

#include <QtCore/QHash>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

// What a save was refused for: each line's material and quantity, in order.
QStringList warehouseLinesOf(const QList<DesktopWarehouseFormRow> &rows)
{
    // Trimming makes "2" and " 2 " the same line. The remark is left out, so editing it does not
    // count as a change of what was refused, while a different order of rows does.
    QStringList lines;
    for (const DesktopWarehouseFormRow &row : rows) {
        lines.append(row.materialId + QLatin1Char('|') + row.quantity.trimmed());
    }
    return lines;
}

QString warehouseTextOrEmpty(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

// Filled by position, with the id as key and the name as title, so the order has to follow the
// fields of DesktopPickerEntry.
DesktopPickerEntry warehouseProjectEntry(const DesktopWarehouseProject &project)
{
    return {project.projectId, project.projectName, project.pickerDetails()};
}

} // namespace

// Stores its parts and builds no widgets. start does that and has to wait until the derived page
// can answer its hooks, since virtual calls from this constructor would not reach overrides. The
// binding is given a test for m_frame, which build sets as its last step.
DesktopWarehouseFormPage::DesktopWarehouseFormPage(DesktopWarehouseFormSpec spec, Common common, Made made,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_spec(std::move(spec))
    , m_common(std::move(common))
    , m_controller(made.controller)
    , m_ownsController(made.owned)
    , m_binding(this, [this] { return m_frame != nullptr; })
    , m_project(m_binding)
    , m_rows(m_binding)
    , m_remark(m_binding)
    , m_layout(m_common.asDialog)
{
    setObjectName(m_spec.stem + QStringLiteral("-page"));
}

DesktopWarehouseFormPage::~DesktopWarehouseFormPage()
{
    // The signals are cut while the members still exist. QObject would drop them by itself only
    // after m_binding is gone, and a change sent in between, by dispose for instance, would reach
    // a destroyed binding.
    if (m_common.resubmit) {
        disconnect(m_common.resubmit.get(), nullptr, this, nullptr);
    }
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
        // A controller handed in from outside stays with its owner; only an owned one is disposed.
        // deleteLater puts the deletion off to the event loop, so calls of the controller that are
        // still running can return first.
        if (m_ownsController) {
            m_controller->dispose();
            m_controller->deleteLater();
        }
    }
}

// Worked out on each call from the resubmission and the edit id, so there is no stored mode to
// keep in step.
DesktopFormMode DesktopWarehouseFormPage::mode() const
{
    return desktopFormMode(m_common.resubmit, m_common.editBusinessId);
}

// The controller's save and the resubmission have separate busy marks, and either one holds back
// changes to the form.
bool DesktopWarehouseFormPage::isBusy() const
{
    return (m_controller && m_controller->isSubmitting()) ||
           (m_common.resubmit && m_common.resubmit->isBusy());
}

// A form without a check counts as permitted. The check runs on each call, so a right lost while
// the form is open counts from the next one.
bool DesktopWarehouseFormPage::permitted() const
{
    return !m_common.canSubmit || m_common.canSubmit();
}

// The order matters: build makes the widgets that bind refers to, and the bindings exist before a
// change signal can ask for an update. The first update shows the opening state, and the load
// comes last because its results go through all of these.
void DesktopWarehouseFormPage::start()
{
    build();
    bind();
    if (m_controller) {
        connect(m_controller, &ChangeNotifier::changed, this, [this] { m_binding.update(); });
    }
    if (m_common.resubmit) {
        connect(m_common.resubmit.get(), &ChangeNotifier::changed, this, [this] { m_binding.update(); });
    }
    m_binding.update();
    ignoringFailure(load(this));
}

void DesktopWarehouseFormPage::build()
{
    const DesktopFormMode current = mode();
    DesktopFormFrameSpec spec;
    spec.asDialog = m_common.asDialog;
    spec.names = DesktopFormFrameNames::of(m_spec.stem);
    spec.onSubmit = [this] { requestSubmit(); };
    spec.onCancel = [this] {
        if (m_common.onCancel) {
            // Called through a copy, because cancelling may destroy the page and with it the
            // stored function while it is still running.
            const auto cancel = m_common.onCancel;
            cancel();
        }
    };
    spec.loadingText = m_spec.loadingText;
    spec.dialogStateHeight = 320;
    spec.tabStateHeight = 320;
    spec.noticeGap = 12;
    // Also sets the input and line item members that bind uses, so it has to run before bind does.
    spec.form = buildForm();
    if (m_common.asDialog) {
        // The dialog title looks at the edit id alone, while the tab texts in the other branch
        // follow the mode.
        spec.dialogTitle = m_common.editBusinessId ? m_spec.dialogEditTitle : m_spec.dialogCreateTitle;
        spec.dialogWidth = 1200;
    } else {
        applyDesktopFormTabTexts(spec, current,
                                 {m_spec.subject, m_spec.createTitle, m_spec.createSubtitle,
                                  m_spec.editSubtitle, m_spec.resubmitSubtitle});
        spec.maxEditorWidth = 1200;
        // The close button shares the cancel callback, so it is made while `spec` still holds it;
        // the move into the frame comes after.
        m_headerButtons = DesktopFormHeaderButtons::make(
            m_spec.stem, m_spec.closeTooltip, [this] { requestReload(); }, spec.onCancel);
        spec.headerActions = {m_headerButtons.refresh, m_headerButtons.close};
    }
    m_frame = makeDesktopFormPageFrame(this, std::move(spec));
}

// Makes the project, line item and remark parts and returns them in one parentless widget for the
// frame to take. Controls that are filled later are kept in members. Object names begin with the
// stem, which keeps those of the outbound and inbound forms apart.
QWidget *DesktopWarehouseFormPage::buildForm()
{
    const QString stem = m_spec.stem;
    const DesktopFormLayout &form = m_layout;
    const auto project = form.picker(
        stem + QStringLiteral("-project"), QStringLiteral("项目名称"), true, QStringLiteral("请选择项目"),
        [this] { openProjectPicker(); }, true);
    m_projectInput = project.control;
    // The spec fixes the operation, so this control gets its text once and needs neither a member
    // nor a binding.
    const auto operation = form.readonly(stem + QStringLiteral("-operation"), QStringLiteral("操作类型"),
                                         true, m_spec.operationLabel);
    const auto client = form.readonly(stem + QStringLiteral("-client"), QStringLiteral("客户名称"), false);
    const auto principal =
        form.readonly(stem + QStringLiteral("-client-principal"), QStringLiteral("客户负责人"), false);
    const auto manager = form.readonly(stem + QStringLiteral("-manager"), QStringLiteral("项目经理"), false);
    const auto applicant =
        form.readonly(stem + QStringLiteral("-applicant"), QStringLiteral("申请人"), false);
    m_clientName = client.control;
    m_clientPrincipal = principal.control;
    m_projectManager = manager.control;
    m_applicant = applicant.control;
    QList<QWidget *> basics{project.field, operation.field};
    if (!m_spec.hint.isEmpty()) {
        auto *hint = new QLabel(m_spec.hint);
        hint->setObjectName(stem + QStringLiteral("-hint"));
        // Plain text keeps a character such as < in the hint from being read as markup.
        hint->setTextFormat(Qt::PlainText);
        hint->setWordWrap(true);
        QPalette palette = hint->palette();
        palette.setColor(QPalette::WindowText, DesktopPalette::warning);
        hint->setPalette(palette);
        // In a field without a label it stands in line with the controls above and below it.
        DesktopFormField *hintField = form.field(QString(), hint, false, true);
        hintField->setObjectName(stem + QStringLiteral("-hint-field"));
        basics.append(hintField);
    }
    basics += QList<QWidget *>{client.field, principal.field, manager.field, applicant.field};
    auto *basicsSection = form.section(QStringLiteral("项目基础信息"), basics);
    basicsSection->setObjectName(stem + QStringLiteral("-section-basics"));

    // Starts hidden and appears when linesError has a text. Its retry runs the whole load again,
    // not just the part for the lines.
    m_linesError = new DesktopErrorNotice;
    m_linesError->setObjectName(stem + QStringLiteral("-lines-error"));
    m_linesError->setOnRetry([this] { requestReload(); });
    m_linesError->setProperty("desktopFormFullWidth", true);
    m_linesError->hide();

    DesktopFormLineItemsOptions options;
    options.tableName = stem + QStringLiteral("-items");
    options.addName = stem + QStringLiteral("-add-items");
    options.addLabel = m_spec.addLabel;
    options.removeName = stem + QStringLiteral("-row-remove-");
    options.addBelow = true;
    options.emptyText = QStringLiteral("暂无数据");
    // The total stands under the section, beside neither the add button nor the table.
    options.total = DesktopFormLineItemsTotal{stem + QStringLiteral("-total"), false, QFont::Bold, 0};
    // The column order has to match the widget order in cellsOf, which are paired by position; the
    // returnable column must be present in both or in neither.
    options.columns = {
        {QStringLiteral("物料名称"), 180}, {QStringLiteral("物料类型"), 120}, {QStringLiteral("单位"), 100}};
    if (m_spec.returnableColumn) {
        options.columns.append({QStringLiteral("可回库数量"), 140});
    }
    options.columns += QList<DesktopEditableColumn>{{QStringLiteral("数量"), 120},
                                                    {QStringLiteral("单价"), 120},
                                                    {QStringLiteral("小计"), 120},
                                                    {QStringLiteral("备注"), 160},
                                                    {QStringLiteral("操作"), 90}};
    // The callbacks pass row keys, because positions shift when a row is removed. The remove
    // handler looks up the position at the moment of the click and ignores a key that is gone.
    m_items = std::make_unique<DesktopFormLineItems<RowCells>>(
        std::move(options), [this](int key) { return makeCells(key); },
        [this](const RowCells &cells) { return cellsOf(cells); }, [this] { openMaterialPicker(); },
        [this](int key) {
            if (const int index = indexOfKey(key); index >= 0) {
                removeRow(index);
            }
        });
    // The inbound columns come close to the 1200 dialog's width: they narrow a little before scrolling.
    m_items->table()->setShrinkFloor(0.9);
    auto *itemsSection = form.section(QStringLiteral("用料明细"), {m_linesError, m_items->widget()});
    itemsSection->setObjectName(stem + QStringLiteral("-section-items"));

    // Only the state is loaded, without an update: the input already shows the text, and no other
    // binding here depends on the remark.
    m_remarkInput = desktopFormTextInput(
        stem + QStringLiteral("-remark-input"), QStringLiteral("请输入备注"),
        [this](const QString &text) { m_remark.load(text); }, 2);
    auto *remarkField = form.field(QStringLiteral("备注"), m_remarkInput, false, true);
    remarkField->setObjectName(stem + QStringLiteral("-remark-field"));

    auto *fields = new QWidget;
    fields->setObjectName(stem + QStringLiteral("-fields"));
    auto *layout = new QVBoxLayout(fields);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(basicsSection);
    layout->addSpacing(20);
    layout->addWidget(itemsSection);
    layout->addSpacing(12);
    layout->addWidget(m_items->totalLine());
    layout->addSpacing(18);
    layout->addWidget(remarkField);
    return fields;
}

// Makes the widgets of one row and binds them to its key. Given keys 1 and 2, removing the first
// moves the second from index 1 to 0, and its cells still find it because they look up the key
// each time.
DesktopWarehouseFormPage::RowCells DesktopWarehouseFormPage::makeCells(int key)
{
    const QString suffix = QString::number(key);
    const QString stem = m_spec.stem + QStringLiteral("-row-");
    RowCells cells;
    cells.name = desktopLineItemTextCell(stem + QStringLiteral("name-") + suffix);
    cells.type = desktopLineItemTextCell(stem + QStringLiteral("type-") + suffix);
    cells.unit = desktopLineItemTextCell(stem + QStringLiteral("unit-") + suffix);
    // Without the column this cell stays null, and both the binding below and cellsOf skip it.
    if (m_spec.returnableColumn) {
        cells.available = desktopLineItemTextCell(stem + QStringLiteral("available-") + suffix);
    }
    cells.quantity =
        desktopFormTextInput(stem + QStringLiteral("quantity-") + suffix, QStringLiteral("数量"),
                             [this, key](const QString &text) {
                                 // The row is looked up whenever the text changes, and text for a
                                 // row that is gone is dropped. The update is needed because the
                                 // subtotal and the total line depend on the quantity.
                                 if (const int index = indexOfKey(key); index >= 0) {
                                     changeRows([index, &text](QList<DesktopWarehouseFormRow> &rows) {
                                         rows[index].quantity = text;
                                     });
                                     m_binding.update();
                                 }
                             });
    // The material picker uses the same two rules, so a quantity accepted there can also be typed
    // here.
    cells.quantity->setInputFilter(&DesktopWarehouseFormRules::acceptsQuantityText,
                                   &DesktopWarehouseFormRules::quantityRefusal);
    cells.quantity->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    cells.price = desktopLineItemTextCell(stem + QStringLiteral("price-") + suffix);
    cells.subtotal = desktopLineItemTextCell(stem + QStringLiteral("subtotal-") + suffix);
    cells.remark = desktopFormTextInput(
        stem + QStringLiteral("remark-") + suffix, QStringLiteral("备注"), [this, key](const QString &text) {
            if (const int index = indexOfKey(key); index >= 0) {
                changeRows(
                    [index, &text](QList<DesktopWarehouseFormRow> &rows) { rows[index].remark = text; });
            }
        });
    // Each cell shows the row of its key, wherever that row stands now, for as long as the row is there.
    const auto shows = [this, key](auto *cell, auto read) {
        // Covers the returnable quantity, which has no cell in a form without that column.
        if (!cell) {
            return;
        }
        m_binding.show(
            cell,
            [this, key, read]() -> std::optional<QString> {
                // A missing row gives no value instead of an empty text, so a cell whose row was
                // just removed keeps its last text and is never used to index the list.
                const int index = indexOfKey(key);
                return index < 0 ? std::nullopt : std::optional(read(m_rows->at(index)));
            },
            [cell](const std::optional<QString> &text) {
                if (text) {
                    setDesktopCellText(cell, *text);
                }
            });
    };
    using Row = DesktopWarehouseFormRow;
    namespace Rules = DesktopWarehouseFormRules;
    shows(cells.name, [](const Row &row) { return row.materialName; });
    shows(cells.type, [](const Row &row) { return row.materialTypeLabel; });
    shows(cells.unit, [](const Row &row) { return row.unitName; });
    // An unknown returnable quantity shows as blank, since a zero would say that nothing can be
    // returned.
    shows(cells.available, [](const Row &row) {
        return row.availableReturnQuantity ? Rules::moneyText(*row.availableReturnQuantity) : QString();
    });
    shows(cells.quantity, [](const Row &row) { return row.quantity; });
    shows(cells.price, [](const Row &row) { return Rules::moneyText(row.unitPrice); });
    // Worked out from the row on each read and not stored, so it cannot lag behind the quantity or
    // the price.
    shows(cells.subtotal, [](const Row &row) { return Rules::moneyText(Rules::subtotalOf(row)); });
    shows(cells.remark, [](const Row &row) { return row.remark; });
    return cells;
}

// Gives a row's widgets from left to right. With the returnable column that is eight widgets for
// nine columns, without it seven for eight; the last column is left to the row's remove button.
QList<QWidget *> DesktopWarehouseFormPage::cellsOf(const RowCells &cells) const
{
    QList<QWidget *> widgets{cells.name, cells.type, cells.unit};
    if (cells.available) {
        widgets.append(cells.available);
    }
    widgets += QList<QWidget *>{cells.quantity, cells.price, cells.subtotal, cells.remark};
    return widgets;
}

// Returns -1 for a key that is no longer there, which callers must test before they index the
// rows.
int DesktopWarehouseFormPage::indexOfKey(int key) const
{
    for (int index = 0; index < m_rows->size(); ++index) {
        if (m_rows->at(index).key == key) {
            return index;
        }
    }
    return -1;
}

bool DesktopWarehouseFormPage::isLoadingView() const
{
    // Without a controller there is nothing to show, so this counts as loading and also guards the
    // calls below.
    if (isEditLoading() || !m_controller) {
        return true;
    }
    // A form that does not load from the start waits for the projects only while it has none. A
    // later refresh with projects at hand leaves the form in view.
    return !m_spec.loadsFromStart && m_controller->delegate().isLoadingProjects() &&
           m_controller->projects().isEmpty();
}

// Picks the failure that takes the place of the form. A project failure counts only while there
// are no projects to choose from. If both failures exist, a form that loads from the start shows
// the load error first, and the others show the project failure first.
std::optional<QString> DesktopWarehouseFormPage::failureView() const
{
    std::optional<QString> projectFailure;
    if (m_controller && m_controller->projectError() && m_controller->projects().isEmpty()) {
        projectFailure = m_controller->projectError();
    }
    if (m_spec.loadsFromStart) {
        return loadError() ? loadError() : projectFailure;
    }
    return projectFailure ? projectFailure : loadError();
}

// Pairs readers of the state with the widgets that show them. The readers run again on an update,
// so they must cope with a missing controller or project.
void DesktopWarehouseFormPage::bind()
{
    DesktopFormBinding &binding = m_binding;
    bindDesktopFormFrame(
        binding, m_frame,
        [this] {
            const bool busy = isBusy();
            const bool loading = isLoadingView();
            // Stricter than failureView: a project failure blocks confirming even when projects
            // from before keep the form in view.
            const bool projectFailed = m_controller && m_controller->projectError().has_value();
            bool confirmEnabled = !loading && !busy && !loadError() && !projectFailed;
            // Here a missing right disables the button. In the remaining forms it can stay
            // enabled, and the refusal in requestSubmit tells the user why nothing is saved.
            if (m_common.asDialog || m_spec.primaryAsksSubmitCheck) {
                confirmEnabled = confirmEnabled && permitted();
            }
            return DesktopFormFrameState{loading, failureView(), busy, confirmEnabled};
        },
        [this] { requestReload(); });
    // This runs in a dialog too, where build makes no header buttons, so setActive has to accept
    // an empty set.
    binding.show([this] { return !isBusy(); }, [this](bool usable) { m_headerButtons.setActive(usable); });
    // Makes a reader for one optional field of the project. The first * reaches the state's
    // optional and the second the project inside it; no project and no value both read as empty
    // text.
    const auto project = [this](std::optional<QString> DesktopWarehouseProject::*member) {
        return
            [this, member] { return *m_project ? warehouseTextOrEmpty((**m_project).*member) : QString(); };
    };
    binding.show([this] { return *m_project ? (*m_project)->projectName : QString(); },
                 [this](const QString &name) { m_projectInput->setValue(name); });
    binding.value(m_clientName, project(&DesktopWarehouseProject::clientName));
    binding.value(m_clientPrincipal, project(&DesktopWarehouseProject::clientPrincipal));
    binding.value(m_projectManager, project(&DesktopWarehouseProject::projectManagerName));
    binding.value(m_applicant, [this] { return m_controller ? m_controller->applicantName() : QString(); });
    binding.show([this] { return linesError(); },
                 [this](const std::optional<QString> &failure) {
                     m_linesError->setVisible(failure.has_value());
                     // A message that already stands is not set again, and a cleared failure only
                     // hides the notice.
                     if (failure && m_linesError->message() != *failure) {
                         m_linesError->setMessage(*failure);
                     }
                 });
    // The rows by key; each row's cells bind themselves as they are made.
    binding.show(
        [this] {
            // The value holds just the keys and whether the form is usable. Typing in a row leaves
            // it equal, while adding or removing a row or a change of the busy state does not.
            QList<int> keys;
            for (const DesktopWarehouseFormRow &row : std::as_const(*m_rows)) {
                keys.append(row.key);
            }
            return std::pair(keys, !isBusy());
        },
        [this](const std::pair<QList<int>, bool> &shown) {
            m_items->show(shown.first, shown.second, {}, [](int, RowCells &) {});
        });
    // Adding waits while lines are loading, so picks are not made against rows that are about to
    // be replaced.
    binding.show([this] { return !isLoadingLines(); },
                 [this](bool enabled) { m_items->setAddEnabled(enabled); });
    binding.show([this] { return DesktopWarehouseFormRules::totalLine(*m_rows); },
                 [this](const QString &total) { m_items->setTotal(total); });
    binding.value(m_remarkInput, [this] { return *m_remark; });
}

void DesktopWarehouseFormPage::setErrorNotice(const std::optional<QString> &message)
{
    m_frame->setErrorNotice(message);
}

// Runs between loading a stored record and filling it in. A returned text fails the load with that
// text and nothing is filled in; this default lets the record through.
QCoro::Task<std::optional<QString>> DesktopWarehouseFormPage::beforeFill(MaterialIssueBo)
{
    co_return std::nullopt;
}

// Runs at the end of a project choice, when the new project is set and the rows are already empty.
// The default has nothing more to do.
QCoro::Task<void> DesktopWarehouseFormPage::projectChosen(DesktopWarehouseProject)
{
    co_return;
}

// Initializes the controller, then, for a form with a record id, fetches the record, passes it to
// beforeFill and fills the form. After each wait it checks whether the page is gone or a newer
// load has begun, and ends without touching anything if so. Failures of the later steps become the
// load error instead of leaving the coroutine.
QCoro::Task<void> DesktopWarehouseFormPage::load(QPointer<DesktopWarehouseFormPage> self)
{
    if (!self || !self->m_controller) {
        co_return;
    }
    // Makes this load the current one; a load still waiting from before finds its stamp outdated
    // at its next check and stops.
    const quint64 stamp = self->m_load.start();
    // The old record goes before the wait begins, so a submit that needs m_stored is held back
    // until the new one has arrived, and the update shows this at once.
    if (self->opensWithLoad()) {
        self->m_stored.reset();
        self->m_binding.update();
    }
    const QString recordId = desktopFormBusinessId(self->m_common.resubmit, self->m_common.editBusinessId);
    // The page is tested first because m_load is part of it. `self` is captured by reference,
    // which holds because the parameter lives as long as the coroutine.
    const auto stale = [&self, stamp] { return !self || !self->m_load.isCurrent(stamp); };
    try {
        QCoro::Task<void> initializing = self->initializeController();
        co_await std::move(initializing);
    } catch (...) {
        // The controller keeps the option failures it shows.
    }
    if (stale()) {
        co_return;
    }
    QPointer<DesktopWarehouseFormController> controller = self->m_controller;
    std::optional<QString> failed;
    std::optional<MaterialIssueBo> stored;
    // Nothing is fetched for a new form or while the controller has a project error. `stored` then
    // stays empty and the load still ends as completed.
    if (!recordId.isEmpty() && controller && !controller->projectError()) {
        std::exception_ptr failure;
        try {
            stored = co_await controller->loadForEdit(recordId);
        } catch (...) {
            // Only kept here: the page may have gone during the wait, so the check below has to
            // come before loadFailureText is asked.
            failure = std::current_exception();
        }
        if (stale()) {
            co_return;
        }
        if (!failure) {
            try {
                QCoro::Task<std::optional<QString>> preparing = self->beforeFill(*stored);
                failed = co_await std::move(preparing);
            } catch (...) {
                failure = std::current_exception();
            }
            if (stale()) {
                co_return;
            }
        }
        // An exception becomes a text, a text from beforeFill stands as it is, and only without
        // either is the form filled. This comes after the last check, so an outdated load cannot
        // overwrite newer input.
        if (failure) {
            failed = self->loadFailureText(failure);
        } else if (!failed) {
            self->fill(*stored);
        }
    }
    if (failed) {
        self->m_load.fail(*failed);
    } else {
        self->m_load.set(stored);
    }
    self->m_binding.update();
}

// False only for a new form whose spec does not load from the start; load then skips the reset and
// does not announce itself with an update.
bool DesktopWarehouseFormPage::opensWithLoad() const
{
    return m_spec.loadsFromStart ||
           !desktopFormBusinessId(m_common.resubmit, m_common.editBusinessId).isEmpty();
}

// Prefers the project from the controller's list, which carries its present names. If the list
// lacks it, the project is put together from the snapshots stored with the application, so the
// form can still show and keep it. Absent fields become empty texts.
DesktopWarehouseProject DesktopWarehouseFormPage::projectOf(const MaterialIssueBo &stored) const
{
    if (m_controller) {
        for (const DesktopWarehouseProject &project : m_controller->projects()) {
            if (project.projectId == stored.projectId) {
                return project;
            }
        }
    }
    DesktopWarehouseProject project;
    project.projectId = stored.projectId;
    project.projectNo = stored.projectNo.value_or(QString());
    project.projectName = warehouseTextOrEmpty(stored.projectNameSnapshot);
    project.clientName = stored.clientNameSnapshot.value_or(QString());
    project.clientPrincipal = stored.clientPrincipalSnapshot.value_or(QString());
    project.projectManagerId = stored.projectManagerId.value_or(QString());
    project.projectManagerName = stored.projectManagerNameSnapshot.value_or(QString());
    return project;
}

void DesktopWarehouseFormPage::fill(const MaterialIssueBo &stored)
{
    QList<DesktopWarehouseFormRow> rows;
    for (const MaterialIssueItemBo &item : stored.items) {
        DesktopWarehouseFormRow row = lineOf(item);
        // Keys count up and are not taken over from earlier rows: if the last key was 3, two
        // stored items get 4 and 5. Cells made for the former rows thus cannot be mistaken for
        // these.
        row.key = ++m_nextRowKey;
        // The stored quantity as a user would type it again: 2, not "2.0".
        row.quantity = item.quantity.stripTrailingZeros().toString();
        row.remark = warehouseTextOrEmpty(item.remark);
        rows.append(row);
    }
    // The rows are complete before any state is replaced, and the update follows once all parts
    // belong to the same record.
    m_stored = stored;
    m_project.load(projectOf(stored));
    m_remark.load(warehouseTextOrEmpty(stored.remark));
    m_rows.load(rows);
    m_binding.update();
}

void DesktopWarehouseFormPage::changeRows(const std::function<void(QList<DesktopWarehouseFormRow> &)> &step)
{
    QList<DesktopWarehouseFormRow> rows = *m_rows;
    step(rows);
    m_rows.load(std::move(rows));
}

// Serves the header's refresh, the retry of the lines and the retry of the frame. Old notices go
// first so that they do not stand beside the new attempt. For a form with a record, a successful
// load replaces what was typed since.
void DesktopWarehouseFormPage::requestReload()
{
    m_frame->setNotices(std::nullopt, std::nullopt);
    ignoringFailure(load(this));
}

void DesktopWarehouseFormPage::openProjectPicker()
{
    // The flag is shared with the material picker, so a second click or the other picker cannot
    // open on top of one already shown.
    if (isBusy() || m_pickerOpen) {
        return;
    }
    ignoringFailure(pickProject(this));
}

QCoro::Task<void> DesktopWarehouseFormPage::pickProject(QPointer<DesktopWarehouseFormPage> self)
{
    if (!self->m_controller) {
        co_return;
    }
    DesktopPickerSpec spec;
    spec.objectName = self->m_spec.stem + QStringLiteral("-project-picker");
    spec.title = QStringLiteral("选择项目");
    spec.emptyText = QStringLiteral("暂无可选项目");
    spec.searchHint = QStringLiteral("搜索项目名称");
    spec.searchFailure = QStringLiteral("项目搜索失败，请重试");
    QPointer<DesktopWarehouseFormController> controller = self->m_controller;
    // Raised after the controller test, because the early return above would otherwise leave both
    // pickers locked.
    self->m_pickerOpen = true;
    QCoro::Task<std::optional<DesktopWarehouseProject>> picking =
        DesktopValuePicker<DesktopWarehouseProject>::show(
            self, std::move(spec), controller.data(),
            [controller](QString keyword) { return controller->loadProjectPage(std::move(keyword)); },
            &warehouseProjectEntry, controller->projects());
    const std::optional<DesktopWarehouseProject> chosen = co_await std::move(picking);
    // The page can be closed while the picker is open, and then none of its members may be
    // touched.
    if (!self) {
        co_return;
    }
    self->m_pickerOpen = false;
    if (chosen) {
        self->chooseProject(*chosen);
    }
}

void DesktopWarehouseFormPage::chooseProject(const DesktopWarehouseProject &project)
{
    // Asked again although the picker was opened while idle: a save may have begun in the
    // meantime.
    if (isBusy()) {
        return;
    }
    ignoringFailure(runProjectChoice(this, project));
}

QCoro::Task<void> DesktopWarehouseFormPage::runProjectChoice(QPointer<DesktopWarehouseFormPage> self,
                                                             DesktopWarehouseProject project)
{
    // Choosing the present project again does nothing if the spec keeps the rows. Without that
    // setting it goes on and clears the rows like any other choice.
    const bool same = *self->m_project && (*self->m_project)->projectId == project.projectId;
    if (same && self->m_spec.sameProjectKeepsRows) {
        co_return;
    }
    DesktopWorkspaceEditScope::markChanged(self);
    self->m_project.load(project);
    // Lines are not carried over from one project to the next. The notice goes as well, since a
    // request to choose a project first is now settled.
    self->m_rows.load({});
    self->setErrorNotice(std::nullopt);
    self->m_binding.update();
    QCoro::Task<void> chosen = self->projectChosen(project);
    co_await std::move(chosen);
}

void DesktopWarehouseFormPage::openMaterialPicker()
{
    if (isBusy() || m_pickerOpen) {
        return;
    }
    // The test comes before the flag is raised, so this refusal leaves both pickers usable.
    if (!*m_project) {
        setErrorNotice(QStringLiteral("请先选择项目"));
        return;
    }
    m_pickerOpen = true;
    ignoringFailure(runMaterialPicker(this, pickMaterials()));
}

QCoro::Task<void> DesktopWarehouseFormPage::runMaterialPicker(QPointer<DesktopWarehouseFormPage> self,
                                                              QCoro::Task<void> picking)
{
    // Whether the picking ends or throws, control reaches the same place below, so the flag is
    // lowered and the pickers can be opened again.
    try {
        co_await std::move(picking);
    } catch (...) {
        // A picker that could not be shown leaves the form as it was.
    }
    if (self) {
        self->m_pickerOpen = false;
    }
}

// The picks are worked into the present rows by replaceRows. The key counter goes along so that
// added rows can get keys no present row has.
void DesktopWarehouseFormPage::applyPicks(const QList<DesktopWarehouseFormPick> &picks)
{
    DesktopWorkspaceEditScope::markChanged(this);
    m_rows.load(DesktopWarehouseFormRules::replaceRows(*m_rows, picks, m_nextRowKey));
    m_binding.update();
}

// Takes a position and not a key, and ignores one outside the rows without marking the form as
// changed. The quantity filter belongs to the input and does not run on this path.
void DesktopWarehouseFormPage::setRowQuantity(int row, const QString &text)
{
    if (row >= 0 && row < m_rows->size()) {
        DesktopWorkspaceEditScope::markChanged(this);
        changeRows([row, &text](QList<DesktopWarehouseFormRow> &rows) { rows[row].quantity = text; });
        m_binding.update();
    }
}

// Follows the same bounds rule as setRowQuantity.
void DesktopWarehouseFormPage::setRowRemark(int row, const QString &text)
{
    if (row >= 0 && row < m_rows->size()) {
        DesktopWorkspaceEditScope::markChanged(this);
        changeRows([row, &text](QList<DesktopWarehouseFormRow> &rows) { rows[row].remark = text; });
        m_binding.update();
    }
}

// Unlike the callback of the remark input this needs an update, since the input does not yet show
// the text.
void DesktopWarehouseFormPage::setRemark(const QString &text)
{
    DesktopWorkspaceEditScope::markChanged(this);
    m_remark.load(text);
    m_binding.update();
}

void DesktopWarehouseFormPage::removeRow(int row)
{
    // The lines stay as they are while a save is running. The bounds are tested before the form is
    // marked as changed, so a refused removal leaves no mark.
    if (isBusy() || row < 0 || row >= m_rows->size()) {
        return;
    }
    DesktopWorkspaceEditScope::markChanged(this);
    changeRows([row](QList<DesktopWarehouseFormRow> &rows) { rows.removeAt(row); });
    m_binding.update();
}

void DesktopWarehouseFormPage::requestSubmit()
{
    // Taken once, so that the readiness test, the refusal and the save below agree on the mode
    // throughout this submit.
    const DesktopFormMode current = mode();
    // Its busy mark leaves the notices as they are until the outcome.
    DesktopFormSubmit submit =
        desktopFormSubmitOf(this, m_frame, m_binding,
                            DesktopFormSubmitCaller{current, m_common.onSubmitted, m_common.onMaybeSaved},
                            m_spec.subject, DesktopFormSavingMark::busyOnly);
    submit.ready = [this, current] {
        if (!m_controller || isBusy()) {
            return false;
        }
        // A form that loads from the start needs its load and its projects in order in each mode.
        // The others let a new application through at once and require the stored record for an
        // edit or a resubmission.
        if (m_spec.loadsFromStart) {
            return !isEditLoading() && !loadError() && !m_controller->projectError();
        }
        return current == DesktopFormMode::create || (!isEditLoading() && m_stored);
    };
    submit.refusal = [this, current]() -> std::optional<QString> {
        // The right comes before the field checks, so a user without it is not asked to correct
        // the form first. No message means that the save may go on.
        if (!permitted()) {
            return current == DesktopFormMode::create ? QStringLiteral("当前无新增权限") : m_spec.noEditRight;
        }
        return checks().firstMessage();
    };
    submit.save = [this, current] {
        // The draft is made once when the save runs, and the JSON comes from that same draft.
        // Typing during the save therefore cannot change what is sent.
        const DesktopWarehouseDraft made = draft();
        const Json sent = made.body.toJson();
        return runDesktopFormSave(
            current, m_controller, m_common.resubmit, m_common.canSubmit, [sent] { return sent; }, made);
    };
    // A refused save (a line short of stock, say) speaks of the lines as they were: it goes once
    // they change.
    submit.failureStands = [this, lines = warehouseLinesOf(*m_rows)] {
        // `lines` was copied when the submit was put together. For material 7 with quantity 2 it
        // holds "7|2"; a quantity of 3 gives "7|3" and the failure no longer stands, while " 2"
        // still compares equal.
        return warehouseLinesOf(*m_rows) == lines;
    };
    ignoringFailure(submitDesktopFormPage(this, std::move(submit)));
}
