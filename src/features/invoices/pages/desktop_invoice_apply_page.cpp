/*
 * Runs the form for creating, editing or resubmitting an invoice application, as a page or in a
 * dialog. One form state holds what is entered; the build functions make the controls, and bind()
 * ties them to functions that read this state, so an update of the binding brings a change to the
 * screen. Choices pass through change(), typed text through typed(). The constructor builds, binds
 * and then starts load(), which fetches options, applies defaults and reads an existing
 * application. Submitting checks the right and the fields, builds the draft and only then saves.
 */
#include "features/invoices/pages/desktop_invoice_apply_page.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "features/invoices/pages/invoice_project_select.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_line_items.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_option_select.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_editable_table.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "shell/forms/desktop_form_page_base.h"
#include "shell/forms/desktop_form_resubmission.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using namespace invoiceform;
using Option = DesktopInvoiceApplyPage::Option;
using Profile = DesktopInvoiceApplyPage::Profile;
using Issuer = DesktopInvoiceApplyPage::Issuer;
using Item = DesktopInvoiceApplyPage::Item;
using Project = DesktopInvoiceApplyPage::Project;

namespace {

// Puts the chosen entry in the slot; true when it names another entry than the one held.
template <typename Choice>
bool replaceChoice(std::optional<Choice> &slot, const Choice &chosen, QString Choice::*key)
{
    // Compared before the assignment, which would make both sides equal. Choosing the held entry
    // again gives false but still stores the new copy, so a label that has changed meanwhile is
    // taken over.
    const bool differs = !slot || (*slot).*key != chosen.*key;
    slot = chosen;
    return differs;
}

// The dash fills cells of the project table, the other text belongs to the three read-only fields
// of the invoice profile.
const QString emptyCell = QStringLiteral("—");
const QString noValue = QStringLiteral("暂无");

QString optionLabel(const Option &option)
{
    return option.label;
}

// A row without a project, a field without a value and an empty value all give the dash. The
// member pointer lets the four label columns share this one function.
QString cellText(const std::optional<Project> &project, std::optional<QString> Project::*field)
{
    if (!project) {
        return emptyCell;
    }
    const std::optional<QString> &value = (*project).*field;
    return value && !value->isEmpty() ? *value : emptyCell;
}

// The section's control spans the grid.
QWidget *fullWidth(QWidget *widget)
{
    widget->setProperty("desktopFormFullWidth", true);
    return widget;
}

} // namespace

// The order of the steps matters: the state gets its first row before the controls exist, build()
// makes the controls that bind() refers to, the update fills them, and load() comes last because
// it changes state and screen.
DesktopInvoiceApplyPage::DesktopInvoiceApplyPage(DesktopInvoiceApplyPageOptions options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_binding(this, [this] { return m_controller != nullptr; })
    , m_state(m_binding)
    , m_layout(m_options.asDialog)
{
    setObjectName(QStringLiteral("desktop-invoice-apply-page"));
    // The ownership flag is kept for the destructor, which passes it on together with the
    // controller.
    m_controller = desktopFormPageController(m_options, m_ownsController);
    // The form starts with one blank project row; removeRow() and applyEditData() also put one
    // back when none is left.
    FormState state;
    state.rows = {emptyRow()};
    m_state.load(std::move(state));
    build();
    bind();
    connect(m_controller, &ChangeNotifier::changed, this, [this] {
        // The flag is cleared before the defaults are applied, so a further change signal raised
        // meanwhile cannot apply them a second time.
        if (m_defaultsPending && m_controller && !m_controller->isLoading()) {
            m_defaultsPending = false;
            applyDefaults();
        }
        m_binding.update();
    });
    if (m_options.resubmit) {
        // A busy resubmission counts as writing in isWriting(), so its changes have to update the
        // binding just as the controller's do.
        connect(m_options.resubmit.get(), &ChangeNotifier::changed, this, [this] { m_binding.update(); });
    }
    m_binding.update();
    // A QCoro task starts at once, so load() already runs up to its first real wait inside this
    // constructor.
    ignoringFailure(load());
}

DesktopInvoiceApplyPage::~DesktopInvoiceApplyPage()
{
    releaseDesktopFormPage(this, m_controller, m_ownsController, m_options.resubmit);
}

DesktopInvoiceApplyPage::Mode DesktopInvoiceApplyPage::mode() const
{
    return desktopFormMode(m_options);
}

// Covers both ways of saving, through the controller and through the resubmission. change(),
// canSave() and the submit check refuse while it is true.
bool DesktopInvoiceApplyPage::isWriting() const
{
    return (m_controller && m_controller->isSubmitting()) ||
           (m_options.resubmit && m_options.resubmit->isBusy());
}

bool DesktopInvoiceApplyPage::isProjectType() const
{
    return m_state->isProjectType();
}

// Without a check from the caller submitting is allowed. With one, it is asked again at each
// submit, so a right withdrawn while the form is open is noticed.
bool DesktopInvoiceApplyPage::permitted() const
{
    return !m_options.canSubmit || m_options.canSubmit();
}

// Goes from the position to the row's key and from there to its cells. The result is null for a
// position outside the rows and for a row whose cells do not exist yet.
InvoiceProjectSelect *DesktopInvoiceApplyPage::projectSelect(int row) const
{
    if (row < 0 || row >= m_state->rows.size()) {
        return nullptr;
    }
    const RowCells *cells = m_projectItems->cellsAt(m_state->rows.at(row).key);
    return cells ? cells->picker : nullptr;
}

// Uses the same rule as the amount input, so a loaded amount is cut to what could also have been
// typed.
QString DesktopInvoiceApplyPage::amountPrefix(const QString &text)
{
    return NumberRule::typedPrefix(text, DesktopInvoiceApplyController::amountRule());
}

// The counter holds the last key given and is raised before use: after key 4 the next row gets 5.
// Keys of removed rows are not given out again here, so a late callback for a removed row cannot
// hit a new one.
DesktopInvoiceApplyPage::RelationRow DesktopInvoiceApplyPage::emptyRow()
{
    RelationRow row;
    row.key = ++m_nextRowKey;
    return row;
}

// Callbacks keep the key of a row because its position shifts: with keys 1, 2 and 3, removing the
// first row moves key 3 from position 2 to 1. A key whose row is gone gives -1, which callers must
// test.
int DesktopInvoiceApplyPage::rowIndexOfKey(int key) const
{
    for (int index = 0; index < m_state->rows.size(); ++index) {
        if (m_state->rows.at(index).key == key) {
            return index;
        }
    }
    return -1;
}

// The table has one fixed row, so its six controls are members and are bound once in bind(),
// unlike the project rows, whose cells come and go.
QWidget *DesktopInvoiceApplyPage::buildItemsTable()
{
    m_itemSelect = desktopOptionSelect<Item>(
        QStringLiteral("invoice-item-select"), [](const Item &item) { return item.name; },
        QStringLiteral("请选择开票项目"), [this](const Item &item) { chooseInvoiceItem(item); }, true);
    m_amountInput = desktopAmountInput(
        QStringLiteral("invoice-amount"), QStringLiteral("请输入金额"),
        [this](const QString &text) { editAmount(text); }, DesktopInvoiceApplyController::amountRule());
    m_categorySelect = desktopOptionSelect<Option>(
        QStringLiteral("invoice-category"), &optionLabel, QStringLiteral("请选择"),
        [this](const Option &option) { chooseInvoiceType(option); });
    m_stageSelect = desktopOptionSelect<Option>(QStringLiteral("invoice-stage"), &optionLabel,
                                                QStringLiteral("请选择开票阶段"),
                                                [this](const Option &option) { chooseInvoiceStage(option); });
    m_taxRateSelect = desktopOptionSelect<Option>(QStringLiteral("invoice-tax-rate"), &optionLabel,
                                                  QStringLiteral("请选择"),
                                                  [this](const Option &option) { chooseTaxRate(option); });
    // In this table only the tax rate has a handler for clearing; the other selects can be changed
    // but not emptied through one.
    m_taxRateSelect->setOnClear([this] { clearTaxRate(); });
    m_lineRemarkInput = desktopFormTextInput(QStringLiteral("invoice-item-remark"),
                                             QStringLiteral("请输入备注"), typed(&FormState::lineRemark));

    auto *table = new DesktopEditableTable;
    table->setObjectName(QStringLiteral("invoice-items"));
    table->setColumns({{QStringLiteral("开票项目"), 180},
                       {QStringLiteral("开票金额"), 180},
                       {QStringLiteral("开票类别"), 120},
                       // Wide enough for its whole placeholder "请选择开票阶段" in the dialog.
                       {QStringLiteral("开票阶段"), 150},
                       {QStringLiteral("税点"), 110},
                       {QStringLiteral("备注"), 160}});
    // The controls stand in the order of the six columns above; a column that is moved needs its
    // control moved as well.
    table->setRows({{QStringLiteral("invoice-item"),
                     {m_itemSelect, m_amountInput, m_categorySelect, m_stageSelect, m_taxRateSelect,
                      m_lineRemarkInput}}});
    return fullWidth(table);
}

// The list of project rows knows them by key only. It calls back to make a row's cells, to list
// their widgets in column order, to add a row and to remove one.
QWidget *DesktopInvoiceApplyPage::buildProjectsSection()
{
    DesktopFormLineItemsOptions options;
    options.tableName = QStringLiteral("invoice-projects");
    options.addName = QStringLiteral("invoice-project-add");
    options.addLabel = QStringLiteral("新增项目");
    options.removeName = QStringLiteral("project-remove-");
    // There are seven columns but six widgets per row below: the last column, for the actions,
    // gets none from this page.
    options.columns = {{QStringLiteral("项目名称"), 180},   {QStringLiteral("客户名称"), 160},
                       {QStringLiteral("客户负责人"), 130}, {QStringLiteral("项目负责人"), 130},
                       {QStringLiteral("发票类别"), 150},   {QStringLiteral("项目应收金额"), 130},
                       {QStringLiteral("操作"), 120}};
    m_projectItems = std::make_unique<DesktopFormLineItems<RowCells>>(
        std::move(options), [this](int key) { return makeRowCells(key); },
        [](const RowCells &cells) {
            return QList<QWidget *>{cells.picker,         cells.clientName, cells.clientPrincipal,
                                    cells.projectManager, cells.category,   cells.receivable};
        },
        [this] { addRow(); },
        [this](int key) {
            // The key is turned into a position at the time of the click, and a row that is
            // already gone is left alone.
            if (const int index = rowIndexOfKey(key); index >= 0) {
                removeRow(index);
            }
        });
    return m_projectItems->widget();
}

// Makes the sections and stores the controls that bind() will need; it sets no values itself. The
// layout object decides how fields look in a dialog and on a page, so the field definitions are
// shared by both.
QWidget *DesktopInvoiceApplyPage::buildForm()
{
    const bool dialog = m_options.asDialog;
    const DesktopFormLayout &form = m_layout;
    const auto typeField = form.optionSelect<Option>(
        QStringLiteral("invoice-apply-type"), QStringLiteral("类型"), true, &optionLabel,
        QStringLiteral("请选择类型"), [this](const Option &option) { chooseApplyType(option); });
    m_typeSelect = typeField.control;
    const auto profileField = form.optionSelect<Profile>(
        QStringLiteral("invoice-profile"), QStringLiteral("开票抬头"), true,
        [](const Profile &profile) { return profile.displayLabel(); }, QStringLiteral("请选择开票抬头"),
        [this](const Profile &profile) { chooseProfile(profile); }, true);
    m_profileSelect = profileField.control;
    const auto issuerField = form.optionSelect<Issuer>(
        QStringLiteral("invoice-issuer"), QStringLiteral("开票主体"), true,
        [](const Issuer &issuer) { return issuer.name; }, QStringLiteral("请选择开票主体"),
        [this](const Issuer &issuer) { chooseIssuer(issuer); });
    m_issuerSelect = issuerField.control;
    // Tax number, bank and account cannot be entered here: they follow the chosen profile through
    // bind().
    const auto taxNo =
        form.readonly(QStringLiteral("invoice-tax-no"), QStringLiteral("税号"), false, {}, noValue);
    const auto bankName =
        form.readonly(QStringLiteral("invoice-bank-name"), QStringLiteral("开户行"), false, {}, noValue);
    const auto bankAccount =
        form.readonly(QStringLiteral("invoice-bank-account"), QStringLiteral("银行账号"), false, {}, noValue);
    m_taxNo = taxNo.control;
    m_bankName = bankName.control;
    m_bankAccount = bankAccount.control;
    auto *basics =
        form.section(QStringLiteral("批次基础信息"), {typeField.field, profileField.field, issuerField.field,
                                                      taxNo.field, bankName.field, bankAccount.field});
    basics->setObjectName(QStringLiteral("invoice-section-basics"));
    auto *items = form.section(QStringLiteral("开票类目"), {buildItemsTable()});
    items->setObjectName(QStringLiteral("invoice-section-items"));
    auto *projects = form.section(QStringLiteral("关联项目"), {buildProjectsSection()});
    projects->setObjectName(QStringLiteral("invoice-section-projects"));

    const auto amountSummaryField =
        form.readonly(QStringLiteral("invoice-amount-summary"), QStringLiteral("开票金额"), false);
    const auto receivable =
        form.readonly(QStringLiteral("invoice-receivable-summary"), QStringLiteral("项目应收总金额"), false);
    m_amountSummary = amountSummaryField.control;
    m_receivableSummary = receivable.control;
    // The whole field is kept beside its control, because bind() hides the label too when the type
    // has no projects.
    m_receivableField = receivable.field;
    m_remarkInput = desktopFormTextInput(QStringLiteral("invoice-remark"), QStringLiteral("请输入备注"),
                                         typed(&FormState::remark), 3);
    auto *summary = form.section(QStringLiteral("汇总与备注"),
                                 {amountSummaryField.field, m_receivableField,
                                  form.field(QStringLiteral("备注"), m_remarkInput, false, true)});
    summary->setObjectName(QStringLiteral("invoice-section-summary"));

    // The sections ignore input while a write runs; the notices above them stay readable.
    auto *fields = new QWidget;
    fields->setObjectName(QStringLiteral("invoice-apply-fields"));
    auto *fieldsLayout = new QVBoxLayout(fields);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->setSpacing(0);
    // A dialog separates the sections by 12 pixels of space, a page by gap widgets instead, so
    // exactly one of the two is in effect.
    const int gap = dialog ? 12 : 0;
    fieldsLayout->addWidget(basics);
    fieldsLayout->addSpacing(gap);
    if (!dialog) {
        fieldsLayout->addWidget(new DesktopFormSectionGap);
    }
    fieldsLayout->addWidget(items);
    // The project section shares a wrapper with the gap above it. Hiding the wrapper therefore
    // leaves a single gap between the line items and the summary instead of two.
    m_projectSection = new QWidget(fields);
    m_projectSection->setObjectName(QStringLiteral("invoice-project-section"));
    auto *projectLayout = new QVBoxLayout(m_projectSection);
    projectLayout->setContentsMargins(0, gap, 0, 0);
    projectLayout->setSpacing(0);
    if (!dialog) {
        projectLayout->addWidget(new DesktopFormSectionGap);
    }
    projectLayout->addWidget(projects);
    fieldsLayout->addWidget(m_projectSection);
    fieldsLayout->addSpacing(gap);
    if (!dialog) {
        fieldsLayout->addWidget(new DesktopFormSectionGap);
    }
    fieldsLayout->addWidget(summary);
    return fields;
}

void DesktopInvoiceApplyPage::build()
{
    DesktopFormFrameSpec spec;
    spec.asDialog = m_options.asDialog;
    spec.names = DesktopFormFrameNames::of(QStringLiteral("invoice-apply"));
    // The column the loading and failure view takes the place of.
    spec.names.editor = QStringLiteral("invoice-apply-form");
    spec.noticeGap = 16;
    spec.columnSpacing = 0;
    spec.onSubmit = [this] { requestSubmit(); };
    // The caller's handler is optional; without one, cancelling does nothing here.
    spec.onCancel = [this] {
        if (m_options.onCancel) {
            m_options.onCancel();
        }
    };
    spec.form = buildForm();
    if (m_options.asDialog) {
        spec.dialogTitle = QStringLiteral("新增发票申请");
        spec.dialogWidth = 1100;
        spec.confirmFirst = true;
    } else {
        spec.headerTitle = desktopFormModeTexts(mode(), QStringLiteral("发票申请")).title;
        spec.headerSubtitle = mode() == Mode::create ? QStringLiteral("填写开票类型、抬头、类目和关联项目。")
                              : mode() == Mode::edit ? QStringLiteral("修改发票申请信息并保存。")
                                                     : QStringLiteral("修改原发票申请后重新提交审批。");
        spec.submitLabel = mode() == Mode::create ? QStringLiteral("提交申请")
                           : mode() == Mode::edit ? QStringLiteral("保存申请")
                                                  : QStringLiteral("重新提交申请");
        spec.cancelLabel = QStringLiteral("取消");
        spec.maxEditorWidth = 1200;
        // Made for the page form alone. In a dialog the member stays unset, which bind() tests
        // before it binds the button.
        m_closeButton = new DesktopIconButton(QStringLiteral("close"), QStringLiteral("关闭发票申请"));
        m_closeButton->setObjectName(QStringLiteral("invoice-apply-close"));
        // Closing and cancelling run the same handler. It is copied here, before the spec is moved
        // into the frame below.
        m_closeButton->setOnPressed(spec.onCancel);
        spec.headerActions = {m_closeButton};
    }
    m_frame = makeDesktopFormPageFrame(this, std::move(spec));
}

// Registers for each control a function that reads its value from the form state or the
// controller. Code that changes either needs no knowledge of the controls and only has to update
// the binding.
void DesktopInvoiceApplyPage::bind()
{
    DesktopFormBinding &binding = m_binding;
    // Dereferences without a test of its own; the condition handed to the binding in the
    // constructor reports whether the controller is still there.
    const auto controller = [this]() -> const DesktopInvoiceApplyController & { return *m_controller; };
    binding.show(
        [this, controller] {
            return std::tuple(controller().isLoading() || m_editLoading, controller().optionsError(),
                              m_editFailure);
        },
        [this](const auto &shown) {
            // The two failures have different retries: after failed options the whole load runs
            // again, after a failed read of the application only that read does.
            m_frame->showState(std::get<0>(shown), std::get<1>(shown), [this] { retryOptions(); });
            m_frame->setLoadFailure(std::get<2>(shown), [this] {
                // Queued so that the retry starts after the button's own handler has returned; it
                // clears the failure and updates the form, which may take away the notice that is
                // still handling the click.
                QMetaObject::invokeMethod(this, &DesktopInvoiceApplyPage::retryEditLoad,
                                          Qt::QueuedConnection);
            });
        });
    // Options and chosen value are read as one pair, here and for the other selects, so a select
    // gets a newly loaded list together with its value.
    binding.value(m_typeSelect,
                  [this, controller] { return std::pair(controller().applyTypes(), m_state->applyType); });
    binding.value(m_profileSelect,
                  [this, controller] { return std::pair(controller().profiles(), m_state->profile); });
    binding.value(m_issuerSelect,
                  [this, controller] { return std::pair(controller().issuers(), m_state->issuer); });
    binding.value(m_itemSelect,
                  [this, controller] { return std::pair(controller().invoiceItems(), m_state->item); });
    binding.value(m_categorySelect, [this, controller] {
        return std::pair(controller().invoiceTypes(), m_state->invoiceType);
    });
    binding.value(m_stageSelect,
                  [this, controller] { return std::pair(controller().invoiceStages(), m_state->stage); });
    binding.value(m_taxRateSelect,
                  [this, controller] { return std::pair(controller().taxRates(), m_state->taxRate); });
    const auto writing = [this] { return isWriting(); };
    // Besides the busy state of the frame set further below, each select is disabled on its own
    // while a save runs.
    binding.show(writing, [this](bool busy) {
        for (DesktopOptionSelectView *select : std::initializer_list<DesktopOptionSelectView *>{
                 m_typeSelect, m_profileSelect, m_issuerSelect, m_itemSelect, m_categorySelect, m_stageSelect,
                 m_taxRateSelect}) {
            select->setSelectEnabled(!busy);
        }
    });

    // Makes the read function for one profile field. No chosen profile and a missing value both
    // give an empty text; the fields are not stored in the form state a second time.
    const auto profileText = [this](std::optional<QString> Profile::*field) {
        return [this, field] {
            return m_state->profile ? ((*m_state->profile).*field).value_or(QString()).trimmed() : QString();
        };
    };
    binding.value(m_taxNo, profileText(&Profile::taxNo));
    binding.value(m_bankName, profileText(&Profile::bankName));
    binding.value(m_bankAccount, profileText(&Profile::bankAccount));
    binding.value(m_amountInput, [this] { return m_state->amount; });
    binding.value(m_lineRemarkInput, [this] { return m_state->lineRemark; });
    binding.value(m_remarkInput, [this] { return m_state->remark; });
    binding.value(m_amountSummary,
                  [this] { return DesktopInvoiceApplyController::amountSummary(m_state->amount); });
    binding.show([this] { return isProjectType(); },
                 [this](bool projects) {
                     m_projectSection->setVisible(projects);
                     m_receivableField->setVisible(projects);
                 });
    binding.value(m_receivableSummary,
                  [this] { return DesktopInvoiceApplyController::receivableSummary(m_state->rows); });
    // The rows by key; each row's cells bind themselves as they are made. A new profile gets new
    // pickers: results never outlive the profile they were searched for.
    binding.show(
        [this, writing] {
            // Only the keys are read here, so choosing a project in a row does not touch the list
            // of rows; the cells of that row follow through their own bindings.
            QList<int> keys;
            for (const RelationRow &row : std::as_const(m_state->rows)) {
                keys.append(row.key);
            }
            // The profile generation is part of the result because the keys stay the same when the
            // profile changes. With rows 1 and 2 and the generation going from 3 to 4, it is the
            // generation that differs, and cells made at 3 count as stale.
            return std::tuple(keys, !writing(), m_profileGeneration);
        },
        [this](const auto &shown) {
            const auto stale = [this](const RowCells &cells) {
                return cells.profileGeneration != m_profileGeneration;
            };
            m_projectItems->show(std::get<0>(shown), std::get<1>(shown), stale, [](int, RowCells &) {});
        });

    binding.show(
        [this, controller, writing] {
            // A dialog's submit button waits for the options only, while on a page canSave() must
            // hold as well. A submit in a dialog still meets the readiness check in
            // requestSubmit().
            const bool optionsReady = !controller().isLoading() && !controller().optionsError();
            return std::pair(writing(), optionsReady && (m_options.asDialog || canSave()));
        },
        [this](const std::pair<bool, bool> &shown) {
            m_frame->setBusy(shown.first, shown.second, shown.first);
        });
    if (m_closeButton) {
        // The close button follows the resubmission alone and not the wider isWriting().
        binding.show([this] { return !(m_options.resubmit && m_options.resubmit->isBusy()); },
                     [this](bool active) { m_closeButton->setActive(active); });
    }
}

// Outside of creating, the draft that was read must be there, because the submitted values are
// built on it. A failed or running read therefore keeps the page from saving.
bool DesktopInvoiceApplyPage::canSave() const
{
    return m_controller && !isWriting() && !m_controller->isLoading() && !m_editLoading && !m_editFailure &&
           (mode() == Mode::create || m_loadedDraft.has_value());
}

// Makes the widgets of one row and binds them to the row's key. No position is captured, since
// rows above may be removed while these cells live on.
DesktopInvoiceApplyPage::RowCells DesktopInvoiceApplyPage::makeRowCells(int key)
{
    RowCells cells;
    // Marks the cells with the profile they were made for; the rows binding compares this number
    // to find stale ones.
    cells.profileGeneration = m_profileGeneration;
    // The picker gets the id of the profile held now and is not told of a later one, which is why
    // a new profile needs new cells. Without a profile it gets none, and its missing-profile
    // callback shows the notice.
    cells.picker = new InvoiceProjectSelect(
        m_controller, m_state->profile ? std::optional<QString>(m_state->profile->profileId) : std::nullopt);
    cells.picker->setObjectName(QStringLiteral("project-select-") + QString::number(key));
    cells.picker->setOnPicked([this, key](const Project &project) { chooseRowProject(key, project); });
    cells.picker->setOnProfileMissing([this] { showProfileMissing(); });
    const auto label = [key](const QString &name) {
        auto *made = new QLabel;
        made->setObjectName(name + QString::number(key));
        // By default QLabel shows text that looks like HTML as rich text; these names are data and
        // must appear as they are.
        made->setTextFormat(Qt::PlainText);
        made->setAlignment(Qt::AlignCenter);
        made->setWordWrap(true);
        made->setFont(DesktopThemeFonts::font(14));
        return made;
    };
    cells.clientName = label(QStringLiteral("project-client-"));
    cells.clientPrincipal = label(QStringLiteral("project-client-principal-"));
    cells.projectManager = label(QStringLiteral("project-manager-"));
    cells.receivable = label(QStringLiteral("project-receivable-"));
    cells.category = new DesktopOptionSelect<Option>(&optionLabel);
    cells.category->setObjectName(QStringLiteral("project-stage-") + QString::number(key));
    cells.category->setHint(QStringLiteral("请选择发票类别"));
    cells.category->setOnChanged([this, key](const Option &option) {
        const int index = rowIndexOfKey(key);
        if (index >= 0) {
            chooseRowCategory(index, option);
        }
    });
    // The cells show the row of their key, wherever it stands now, for as long as the row's cells are there.
    const auto row = [this, key]() -> std::optional<RelationRow> {
        // Returns a copy of the row, or nothing once the row has been removed.
        const int index = rowIndexOfKey(key);
        return index < 0 ? std::nullopt : std::optional(m_state->rows.at(index));
    };
    // The row function is captured by reference because this helper is used only within the
    // present call; the read function that the binding stores takes a copy.
    const auto shows = [this, &row](QObject *guard, auto read, auto write) {
        m_binding.show(
            guard,
            [row, read] {
                // A row can leave the state before its cells are destroyed. The read then gives
                // nothing, the write is skipped, and the widget keeps what it showed.
                const std::optional<RelationRow> shown = row();
                return shown ? std::optional(read(*shown)) : std::nullopt;
            },
            [write](const auto &shown) {
                if (shown) {
                    write(*shown);
                }
            });
    };
    InvoiceProjectSelect *picker = cells.picker;
    shows(
        picker, [this](const RelationRow &shown) { return std::pair(shown.project, !isWriting()); },
        [picker](const std::pair<std::optional<Project>, bool> &shown) {
            picker->setValue(shown.first);
            picker->setPickEnabled(shown.second);
        });
    const auto text = [&shows](QLabel *label, std::optional<QString> Project::*field) {
        shows(
            label, [field](const RelationRow &shown) { return cellText(shown.project, field); },
            [label](const QString &shown) { label->setText(shown); });
    };
    text(cells.clientName, &Project::clientName);
    text(cells.clientPrincipal, &Project::clientPrincipal);
    text(cells.projectManager, &Project::projectManagerName);
    text(cells.receivable, &Project::finalReceivableAmount);
    DesktopOptionSelect<Option> *category = cells.category;
    shows(
        category,
        [this](const RelationRow &shown) {
            // The offered stages depend on the row's project, so they are read together with the
            // chosen category and change in the same step as the project.
            return std::tuple(m_controller->projectStages(shown.project), shown.invoiceCategory,
                              !isWriting());
        },
        [category](const auto &shown) {
            // The options go in before the value, so the value is set against the list it belongs
            // to.
            category->setOptions(std::get<0>(shown));
            category->setValue(std::get<1>(shown));
            category->setSelectEnabled(std::get<2>(shown));
        });
    return cells;
}

// Takes the user's choices and row changes. It does nothing without a controller or while a save
// runs; otherwise the given function edits a copy of the state and tells whether anything differs,
// and only then is the workspace marked as changed. The copy is stored in both cases.
void DesktopInvoiceApplyPage::change(const std::function<bool(FormState &)> &apply)
{
    if (!m_controller || isWriting()) {
        return;
    }
    FormState state = *m_state;
    if (apply(state)) {
        DesktopWorkspaceEditScope::markChanged(this);
    }
    m_state.type(std::move(state));
}

// Makes the handler for a text member. The state is copied when text arrives and not when the
// handler is made, so choices made in between are kept.
std::function<void(const QString &)> DesktopInvoiceApplyPage::typed(QString FormState::*member)
{
    return [this, member](const QString &text) {
        FormState state = *m_state;
        state.*member = text;
        m_state.type(std::move(state));
    };
}

void DesktopInvoiceApplyPage::editAmount(const QString &text)
{
    // Typing touches the summary and the amount's own refusal only: rebuilding the form between two
    // key presses lost what was typed meanwhile.
    typed (&FormState::amount)(text);
    const std::optional<QString> refusal = m_refusal.messageOf(invoiceform::InvoiceApplyField::amount);
    // The notice is removed only while it still shows the refusal of the amount. Another message
    // that took its place, such as the one for a missing profile, stays.
    if (refusal && m_frame->errorNotice() == refusal) {
        m_refusal = m_refusal.without(invoiceform::InvoiceApplyField::amount);
        m_frame->setErrorNotice(std::nullopt);
    }
}

void DesktopInvoiceApplyPage::showProfileMissing()
{
    m_frame->setErrorNotice(profileMissingText);
}

void DesktopInvoiceApplyPage::chooseApplyType(const Option &option)
{
    change([&](FormState &state) {
        if (state.applyType && state.applyType->value == option.value) {
            return false;
        }
        state.applyType = option;
        // Leaving the project type replaces the rows by a blank one, so no chosen project stays
        // behind in the hidden section. Switching back starts with that blank row.
        if (!state.isProjectType()) {
            state.rows = {emptyRow()};
        }
        return true;
    });
}

void DesktopInvoiceApplyPage::chooseProfile(const Profile &profile)
{
    change([&](FormState &state) {
        // Picking the held profile again leaves early; without this test the projects in the rows
        // would be lost.
        if (state.profile && state.profile->profileId == profile.profileId) {
            return false;
        }
        state.profile = profile;
        // Makes the existing row cells stale, so the next update of the binding gives each row a
        // picker for the new profile.
        ++m_profileGeneration;
        // The rows keep their keys and their number but lose project and category, which were
        // chosen under the old profile.
        for (RelationRow &row : state.rows) {
            row.project.reset();
            row.invoiceCategory.reset();
        }
        return true;
    });
}

void DesktopInvoiceApplyPage::chooseIssuer(const Issuer &issuer)
{
    // Issuer, line item, invoice type, stage and tax rate use the same comparison by id or value:
    // picking the held entry once more does not mark the form as changed.
    change([&](FormState &state) { return replaceChoice(state.issuer, issuer, &Issuer::id); });
}

void DesktopInvoiceApplyPage::chooseInvoiceItem(const Item &item)
{
    change([&](FormState &state) { return replaceChoice(state.item, item, &Item::id); });
}

void DesktopInvoiceApplyPage::chooseInvoiceType(const Option &option)
{
    change([&](FormState &state) { return replaceChoice(state.invoiceType, option, &Option::value); });
}

void DesktopInvoiceApplyPage::chooseInvoiceStage(const Option &option)
{
    change([&](FormState &state) { return replaceChoice(state.stage, option, &Option::value); });
}

void DesktopInvoiceApplyPage::chooseTaxRate(const Option &option)
{
    change([&](FormState &state) { return replaceChoice(state.taxRate, option, &Option::value); });
}

void DesktopInvoiceApplyPage::clearTaxRate()
{
    change([&](FormState &state) {
        // Read before the reset, so clearing an empty tax rate does not count as a change.
        const bool had = state.taxRate.has_value();
        state.taxRate.reset();
        return had;
    });
}

void DesktopInvoiceApplyPage::chooseRowCategory(int row, const Option &option)
{
    change([&](FormState &state) {
        // The position is checked against the copied state, and one outside the rows changes
        // nothing.
        if (row < 0 || row >= state.rows.size()) {
            return false;
        }
        return replaceChoice(state.rows[row].invoiceCategory, option, &Option::value);
    });
}

void DesktopInvoiceApplyPage::chooseRowProject(int key, const Project &project)
{
    change([&](FormState &state) {
        // The lookup reads the stored state, but the position also fits the copy, which was taken
        // just before and has not been changed yet.
        const int index = rowIndexOfKey(key);
        if (index < 0) {
            return false;
        }
        // The stage, relation id and receipt status belonged to the project the row held before.
        RelationRow replaced;
        // The key is kept, so the row's cells stay in place and merely show the new project.
        replaced.key = key;
        replaced.project = project;
        state.rows[index] = replaced;
        // A notice such as the missing profile no longer applies once a project was picked;
        // whichever notice is up is removed.
        m_frame->setErrorNotice(std::nullopt);
        return true;
    });
}

void DesktopInvoiceApplyPage::addRow()
{
    change([&](FormState &state) {
        state.rows.append(emptyRow());
        return true;
    });
}

void DesktopInvoiceApplyPage::removeRow(int row)
{
    change([&](FormState &state) {
        if (row >= 0 && row < state.rows.size()) {
            state.rows.removeAt(row);
        }
        // Removing the only row leaves a blank one with a new key: row 7 goes, row 8 comes, and
        // its cells are made afresh instead of reusing the old ones.
        if (state.rows.isEmpty()) {
            state.rows.append(emptyRow());
        }
        return true;
    });
}

// The controller fills a copy of the state. This also runs before an existing application is read,
// whose data then replaces the whole state in applyEditData().
void DesktopInvoiceApplyPage::applyDefaults()
{
    FormState state = *m_state;
    m_controller->applyDefaults(state);
    m_state.load(std::move(state));
}

QCoro::Task<void> DesktopInvoiceApplyPage::load()
{
    QPointer<DesktopInvoiceApplyPage> self(this);
    QPointer<DesktopInvoiceApplyController> controller = m_controller;
    if (!controller) {
        co_return;
    }
    try {
        // The argument is true when the last attempt ended in an error, which sets a retry apart
        // from the first opening. It is evaluated before the new load starts.
        co_await controller->loadOptions(controller->optionsError().has_value());
    } catch (...) {
        // The controller keeps the failure; the page shows it with a retry.
    }
    // Page and controller may both be destroyed during the wait, so no member may be used before
    // this test.
    if (!self || !controller) {
        co_return;
    }
    // Another form's load of the shared controller may still run: the defaults follow its end.
    m_defaultsPending = controller->isLoading() && mode() == Mode::create;
    applyDefaults();
    m_binding.update();
    const QString id = desktopFormBusinessId(m_options);
    // Without an id there is no stored application to read, and the form is complete with its
    // defaults.
    if (!id.isEmpty()) {
        co_await loadEditData(id);
        // The inner task returns quietly when the page is gone, so its end does not show that the
        // page still exists.
        if (!self) {
            co_return;
        }
    }
    // Set only when the options and the application's data have been tried, whether or not they
    // could be loaded.
    m_opened = true;
    m_binding.update();
}

void DesktopInvoiceApplyPage::retryOptions()
{
    ignoringFailure(load());
}

void DesktopInvoiceApplyPage::retryEditLoad()
{
    const QString id = desktopFormBusinessId(m_options);
    // A second retry while the first still runs is ignored; otherwise two answers could fill the
    // form one after the other.
    if (!id.isEmpty() && !m_editLoading) {
        ignoringFailure(loadEditData(id));
    }
}

// Reads the stored application and puts it into the form. The id is taken by value because the
// coroutine can outlive the caller's string.
QCoro::Task<void> DesktopInvoiceApplyPage::loadEditData(QString id)
{
    QPointer<DesktopInvoiceApplyPage> self(this);
    QPointer<DesktopInvoiceApplyController> controller = m_controller;
    if (!controller) {
        co_return;
    }
    // Both flags are set and shown before the wait: the form shows its loading state, the failure
    // of an earlier attempt disappears, and canSave() is false until the read has ended.
    m_editLoading = true;
    m_editFailure.reset();
    m_binding.update();
    // Result and failure stay in local variables during the wait. The page may be gone when it
    // ends, so members are written only after the guard was tested.
    std::optional<DesktopInvoiceApplyEditData> loaded;
    std::optional<QString> failure;
    try {
        loaded = co_await controller->loadForEdit(id);
    } catch (...) {
        failure = failureListText(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    if (loaded && controller) {
        applyEditData(*loaded);
    } else {
        // The fallback text is for a read that ended without an error while the controller went
        // away.
        m_editFailure = failure.value_or(QStringLiteral("页面已关闭"));
    }
    m_editLoading = false;
    m_binding.update();
}

void DesktopInvoiceApplyPage::applyEditData(const DesktopInvoiceApplyEditData &data)
{
    // Kept as the base of the values submitted later; its presence also allows saving when editing
    // or resubmitting.
    m_loadedDraft = data.draft;
    FormState state = m_controller->editState(data, m_nextRowKey);
    // Raised even when the profile is the same as before, so pickers made before the data arrived
    // are replaced by ones for the loaded profile.
    ++m_profileGeneration;
    if (state.rows.isEmpty()) {
        state.rows.append(emptyRow());
    }
    // The amount input keeps only the leading amount of the stored text.
    state.amount = amountPrefix(state.amount);
    m_state.load(std::move(state));
}

void DesktopInvoiceApplyPage::requestSubmit()
{
    // The mode is read once, so the checks and the save of one submission work with the same one.
    const Mode current = mode();
    // The draft the checks passed, built before the save starts: a refused build is a refusal.
    auto drafted = std::make_shared<DesktopInvoiceDraft>();
    // The frame's busy state is the only mark of its save.
    DesktopFormSubmit submit = desktopFormSubmitOf(this, m_frame, m_binding, m_options,
                                                   QStringLiteral("发票申请"), DesktopFormSavingMark::none);
    // Tested apart from the refusals, which carry a message: a save that is already running or
    // data that is not loaded holds the submit back without one.
    submit.ready = [this, current] {
        return m_controller && !isWriting() && !m_editLoading && !m_editFailure &&
               (current == Mode::create || m_loadedDraft);
    };
    // The checks run in order and the first failure ends them: the right to submit, then the
    // fields, then the building of the draft. A validated form can still fail at the last step.
    submit.refusal = [this, current, drafted]() -> std::optional<QString> {
        if (!permitted()) {
            return noRightText;
        }
        // Stored in the page and not only returned, because editAmount() later withdraws the part
        // that concerns the amount.
        m_refusal = m_controller->validation(*m_state);
        if (const std::optional<QString> failure = m_refusal.firstMessage()) {
            return failure;
        }
        try {
            *drafted = m_controller->buildDraft(DesktopInvoiceApplyController::formValues(
                *m_state, current == Mode::create ? std::nullopt : m_loadedDraft));
        } catch (...) {
            // An error thrown while building is shown like a failed field check, and the save does
            // not start.
            return failureFormMessage(std::current_exception());
        }
        return std::nullopt;
    };
    // Runs after the refusal check has filled the shared draft, so it sends what was checked and
    // not what the form holds by now.
    submit.save = [this, current, drafted] {
        // The body is made once; the function passed below returns this same content however often
        // it is called.
        const Json body = drafted->request.toJson();
        return runDesktopFormSave(
            current, m_controller, m_options.resubmit, m_options.canSubmit, [body] { return body; },
            *drafted);
    };
    ignoringFailure(submitDesktopFormPage(this, std::move(submit)));
}
