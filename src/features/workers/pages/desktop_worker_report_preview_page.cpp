/*
 * Shows the proposed labour report for the selected attendance rows in a dialog, lets the user
 * correct it and sends it for approval. The controller owns the preview, the dictionaries and the
 * submit state; each change it signals runs through one handler that swaps between the loading or
 * failure state and the form, then refreshes what is on screen. Typed texts are kept apart from
 * the preview, in drafts by row index and in fields for scene and remark, so a refresh never
 * overwrites them. Submitting lays those texts over a copy of the preview and hands it to a
 * coroutine that must cope with the page closing while it waits. The free function at the end
 * wraps the page in the business form dialog and turns its single close callback into submitted or
 * cancelled.
 */
#include "features/workers/pages/desktop_worker_report_preview_page.h"

#include "core/async/ignoring_failure.h"
#include "core/number_rule.h"
#include "features/workers/desktop_worker_report_generation_controller.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/forms/desktop_form_line_items.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_scroll_content.h"
#include "kit/select/desktop_option_select.h"
#include "kit/style/desktop_palette.h"
#include "shell/forms/desktop_business_form_dialog.h"
#include "shell/forms/desktop_form_page_base.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

// The row keys serve twice: as the fields of a row's draft and as the last part of the input's
// object name, so changing one changes the widget names too.
const QString userNameKey = QStringLiteral("userName");
const QString shiftsKey = QStringLiteral("normalShiftCount");
const QString overtimeKey = QStringLiteral("overtimeHours");
const QString priceKey = QStringLiteral("normalUnitPrice");
const QString remarkKey = QStringLiteral("remark");
const QString clockScene = QStringLiteral("worker_clock");

// The first figure of the typed rows that breaks the number rule in its form or size (a day holds at
// most 24 shifts and 24 overtime hours; a price has cents and 15 digits), as "第 N 条明细：…"; empty,
// unreadable and out-of-sign texts are left to the service, which judges the texts as typed.
QString rowFigureFault(int row, const QHash<QString, QString> &draft)
{
    // Shifts and overtime share the limit of 24 and differ only in the subject the message names;
    // the price takes the money rule instead.
    const auto day = [](const QString &subject) {
        NumberRule::Rule rule = NumberRule::quantity(subject, 2, NumberRule::Sign::NonNegative);
        rule.max = Decimal(24);
        return rule;
    };
    // The order of the pairs decides which fault is reported when a row has several: shifts, then
    // overtime, then price.
    for (const auto &[key, rule] : {std::pair{shiftsKey, day(QStringLiteral("班数"))},
                                    std::pair{overtimeKey, day(QStringLiteral("加班时长"))},
                                    std::pair{priceKey, NumberRule::money(QStringLiteral("单价"))}}) {
        if (const QString fault = NumberRule::formFault(draft.value(key), rule); !fault.isEmpty()) {
            // Rows count from 0 in code and from 1 on screen: 25 shifts typed in row 0 give a
            // message that starts with "第 1 条明细：".
            return QStringLiteral("第 %1 条明细：").arg(row + 1) + fault;
        }
    }
    return {};
}

// A missing text and an empty one look the same to the user: both become "-".
QString dashWhenEmpty(const std::optional<QString> &text)
{
    const QString value = text.value_or(QString());
    return value.isEmpty() ? QStringLiteral("-") : value;
}

// The first option with the code wins. With no match the code itself is returned, so a cell has
// something to show before the dictionaries arrive.
QString labelIn(const QList<WorkerManagementDictOption> &options, const QString &code)
{
    for (const WorkerManagementDictOption &option : options) {
        if (option.dictValue == code) {
            return option.dictLabel;
        }
    }
    return code;
}

// The day of a report date that may carry a time: up to the first blank, then the first "T".
QString dayOf(const QString &date)
{
    // "2024-05-01 08:00" is cut here and "2024-05-01T08:00" by the next line; both give
    // "2024-05-01". A text with neither separator comes back whole.
    QString day = date.section(QLatin1Char(' '), 0, 0);
    return day.section(QLatin1Char('T'), 0, 0);
}

// The cells of one table row, in column order, as the line-item table asks for them.
struct RowCells
{
    QList<QWidget *> cells;
};

} // namespace

// The keys that rowInput() can find, in the order of their columns. The list is built on the first
// call and the returned reference stays valid afterwards.
const QStringList &DesktopWorkerReportPreviewPage::editableKeys()
{
    static const QStringList keys = {userNameKey, shiftsKey, overtimeKey, priceKey, remarkKey};
    return keys;
}

// Takes over the controller, whether the factory made it or the default is used: the destructor
// disposes of it. `selected` is kept because a retry loads the same rows again, and `reload`
// because the submit needs it later.
DesktopWorkerReportPreviewPage::DesktopWorkerReportPreviewPage(QList<WorkerManagementAttendance> selected,
                                                               Reload reload, ControllerFactory factory,
                                                               std::function<void(bool)> close,
                                                               QWidget *parent)
    : QWidget(parent)
    , m_selected(std::move(selected))
    , m_reload(std::move(reload))
    , m_close(std::move(close))
    , m_controller(factory ? factory() : new DesktopWorkerReportGenerationController)
{
    setObjectName(QStringLiteral("desktop-worker-report-preview"));
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("desktop-worker-report-body"));
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);

    // The frame's callbacks hold a guarded pointer, so one that fires after the page has gone does
    // nothing.
    QPointer<DesktopWorkerReportPreviewPage> self(this);
    DesktopFormFrameSpec spec;
    spec.asDialog = true;
    spec.names = DesktopFormFrameNames::of(QStringLiteral("desktop-worker-report"));
    spec.dialogTitle = QStringLiteral("生成用工核算");
    spec.dialogWidth = 1380;
    spec.confirmLabel = QStringLiteral("提交审批");
    spec.confirmFirst = true;
    spec.form = m_body;
    spec.successInDialog = false;
    spec.dialogStateHeight = 320;
    spec.loadingText = QStringLiteral("加载用工核算预览");
    spec.onSubmit = [self] {
        if (self) {
            self->submit();
        }
    };
    // Cancel is ignored while a submit is running, so the page does not close itself before the
    // outcome is known.
    spec.onCancel = [self] {
        if (self && !self->m_submitting && self->m_close) {
            self->m_close(false);
        }
    };
    // The frame has to exist before changed() first runs, since every path through that method
    // talks to it.
    m_frame = makeDesktopFormPageFrame(this, std::move(spec));

    // Connected before the load starts, so no change the load signals is missed; the direct call
    // draws the state the controller is in now.
    connect(m_controller, &ChangeNotifier::changed, this, &DesktopWorkerReportPreviewPage::changed);
    changed();
    ignoringFailure(m_controller->load(m_selected));
}

// Disconnecting comes first, so that nothing the controller signals while it is disposed of
// reaches a page already being destroyed.
DesktopWorkerReportPreviewPage::~DesktopWorkerReportPreviewPage()
{
    disconnect(m_controller, nullptr, this, nullptr);
    m_controller->dispose();
    m_controller->deleteLater();
}

// Inputs are filed under row and key, as in "0-userName" for the name in the first row. The result
// is null for an unknown pair or while no form is built.
DesktopTextInput *DesktopWorkerReportPreviewPage::rowInput(int row, const QString &key) const
{
    return m_inputs.value(QString::number(row) + QLatin1Char('-') + key);
}

// The clock scene has a fixed label and needs no dictionary entry; other codes go through the
// dictionary and show as themselves when it lacks them.
QString DesktopWorkerReportPreviewPage::sceneLabel(const QString &value) const
{
    if (value == clockScene) {
        return QStringLiteral("工人打卡");
    }
    return labelIn(m_controller->sceneTypes(), value);
}

// The current scene comes first, even if the dictionary does not hold it, and no code appears
// twice. With "b" chosen and a dictionary of a, b, c the choices are b, a, c.
QStringList DesktopWorkerReportPreviewPage::sceneChoices() const
{
    QStringList choices;
    if (!m_sceneType.isEmpty()) {
        choices.append(m_sceneType);
    }
    for (const WorkerManagementDictOption &option : m_controller->sceneTypes()) {
        if (!choices.contains(option.dictValue)) {
            choices.append(option.dictValue);
        }
    }
    return choices;
}

// Runs both when the user picks a scene and from rebuildForm(), which passes the current value
// back in to refresh the choices. Without a form the value is only stored.
void DesktopWorkerReportPreviewPage::chooseScene(const QString &sceneType)
{
    m_sceneType = sceneType;
    if (auto *select =
            findChild<DesktopOptionSelect<QString> *>(QStringLiteral("desktop-worker-report-scene"))) {
        // The choices depend on m_sceneType, so it is stored first and the choices are set before
        // the value; the value is then among them.
        select->setOptions(sceneChoices());
        select->setValue(m_sceneType.isEmpty() ? std::nullopt : std::optional<QString>(m_sceneType));
    }
}

// Runs on every controller change, so it must be repeatable: the form is built once for as long as
// a preview stays, and later calls only refresh it.
void DesktopWorkerReportPreviewPage::changed()
{
    const std::optional<WorkerManagementLaborReport> preview = m_controller->preview();
    if (!preview) {
        // The widgets go with the form, so the pointers to them are cleared at once, although
        // deleteLater() frees them later. m_drafts stays, and a form built afterwards picks the
        // typed texts up again.
        if (m_form) {
            m_form->deleteLater();
            m_form = nullptr;
            m_remark = nullptr;
            m_scene = nullptr;
            m_total = nullptr;
            m_inputs.clear();
        }
        std::optional<QString> failure;
        // No preview and no load under way counts as a failure even when the controller gives no
        // message; the general text then stands in.
        if (!m_controller->isPreviewLoading()) {
            const QString message = m_controller->previewErrorMessage().value_or(QString());
            failure = message.isEmpty() ? QStringLiteral("用工核算预览加载失败") : message;
        }
        QPointer<DesktopWorkerReportPreviewPage> self(this);
        m_frame->showState(m_controller->isPreviewLoading(), failure, [self] {
            if (self) {
                ignoringFailure(self->m_controller->retry(self->m_selected));
            }
        });
    } else {
        // Only the first preview sets scene and remark. Later changes, such as a submit starting
        // or ending, would otherwise undo what the user chose or typed.
        if (!m_sceneChosen) {
            m_sceneChosen = true;
            m_sceneType = preview->sceneType;
            m_remarkText = preview->remark;
        }
        // This must follow the seeding above, because buildForm() puts m_remarkText into the
        // input. Adding the form to the body's layout also makes it a descendant of the page,
        // which the lookup in chooseScene() relies on.
        if (!m_form) {
            m_form = buildForm();
            m_bodyLayout->addWidget(m_form);
        }
        rebuildForm();
        m_frame->showForm();
    }
    // Comes last on both paths, so inputs that were just built get the right enabled state as
    // well.
    syncBusy();
}

// Needs a preview, which it reads without a check; changed() calls it only when there is one. Most
// read-only values and the scene are left blank here and filled by rebuildForm() straight
// afterwards.
QWidget *DesktopWorkerReportPreviewPage::buildForm()
{
    const WorkerManagementLaborReport report = *m_controller->preview();
    const DesktopFormLayout form(true);
    QPointer<DesktopWorkerReportPreviewPage> self(this);
    // The name given here is the one rebuildForm() looks the input up by, so the two lists of
    // names have to match.
    const auto readonly = [&form](const QString &name, const QString &label, bool required, bool fullWidth) {
        return form.readonly(QStringLiteral("desktop-worker-report-") + name, label, required, QString(),
                             QStringLiteral("-"), false, fullWidth);
    };
    const auto project = readonly(QStringLiteral("project"), QStringLiteral("项目名称"), true, true);
    const auto client = readonly(QStringLiteral("client"), QStringLiteral("客户名称"), false, false);
    const auto principal =
        readonly(QStringLiteral("client-principal"), QStringLiteral("客户负责人"), false, false);
    const auto manager = readonly(QStringLiteral("manager"), QStringLiteral("项目经理"), false, false);
    const auto established =
        readonly(QStringLiteral("establish-date"), QStringLiteral("立项时间"), false, false);
    const auto entry = readonly(QStringLiteral("entry-date"), QStringLiteral("进场时间"), false, false);
    const auto exit = readonly(QStringLiteral("exit-date"), QStringLiteral("撤场时间"), false, false);
    const auto date = readonly(QStringLiteral("date"), QStringLiteral("用工日期"), true, true);

    // The label callback can outlive the page's pointer, in which case it falls back to the bare
    // code.
    auto *scene = desktopOptionSelect<QString>(
        QStringLiteral("desktop-worker-report-scene"),
        [self](const QString &value) { return self ? self->sceneLabel(value) : value; },
        QStringLiteral("请选择"),
        [self](const QString &value) {
            if (self) {
                self->chooseScene(value);
            }
        });
    scene->setFixedWidth(330);
    m_scene = scene;
    auto *sceneBox = new QWidget;
    auto *sceneLayout = new QHBoxLayout(sceneBox);
    sceneLayout->setContentsMargins(0, 0, 0, 0);
    sceneLayout->addWidget(scene);
    sceneLayout->addStretch(1);
    DesktopFormField *sceneField = form.field(QStringLiteral("用工场景"), sceneBox, false);
    sceneField->setObjectName(QStringLiteral("desktop-worker-report-scene-field"));

    m_remark = desktopFormTextInput(
        QStringLiteral("desktop-worker-report-remark"), QStringLiteral("请输入备注"),
        [self](const QString &text) {
            if (self) {
                self->m_remarkText = text;
            }
        },
        2);
    // The text comes from the page and not from the report, so a remark typed before the form was
    // rebuilt is shown again.
    m_remark->setText(m_remarkText);
    DesktopFormField *remarkField = form.field(QStringLiteral("备注"), m_remark, false, true);
    remarkField->setObjectName(QStringLiteral("desktop-worker-report-remark-field"));

    auto *basics =
        form.section(QStringLiteral("项目基础信息"),
                     {project.field, client.field, principal.field, manager.field, established.field,
                      entry.field, exit.field, date.field, sceneField, remarkField});
    basics->setObjectName(QStringLiteral("desktop-worker-report-section-basics"));

    DesktopFormLineItemsOptions options;
    options.tableName = QStringLiteral("desktop-worker-report-items");
    // Rows stand one to one with report.items, which lets a row's index serve as the key for the
    // item, the draft and the object names.
    options.fixedRows = true;
    options.emptyText = QStringLiteral("暂无用工明细");
    const Qt::Alignment start = Qt::AlignLeft | Qt::AlignVCenter;
    options.columns = {{QStringLiteral("人员名称"), 180, start},
                       {QStringLiteral("工种"), 120},
                       {QStringLiteral("用工类型"), 120},
                       {QStringLiteral("技能等级"), 120},
                       {QStringLiteral("班数"), 120},
                       {QStringLiteral("加班时长"), 120},
                       {QStringLiteral("加班班数"), 120},
                       {QStringLiteral("单价"), 120},
                       {QStringLiteral("小计"), 140},
                       {QStringLiteral("备注"), 156, start}};
    // Held by a shared pointer because the table object has to outlive this method; the keeper at
    // the end takes that reference. The row builder carries its own copy of the report, so it does
    // not depend on the controller's preview.
    auto items = std::make_shared<DesktopFormLineItems<RowCells>>(
        std::move(options),
        [self, report](int index) {
            RowCells made;
            if (!self) {
                return made;
            }
            const WorkerManagementLaborReportItem &item = report.items.at(index);
            QHash<QString, QString> &draft = self->m_drafts[index];
            // Only a row without a draft is filled from the report; an existing draft holds typed
            // texts and wins. Missing figures start as empty texts.
            if (draft.isEmpty()) {
                draft = {{userNameKey, item.userName},
                         {shiftsKey, item.normalShiftCount.value_or(QString())},
                         {overtimeKey, item.overtimeHours.value_or(QString())},
                         {priceKey, item.normalUnitPrice.value_or(QString())},
                         {remarkKey, item.remark}};
            }
            const QString stem =
                QStringLiteral("desktop-worker-report-") + QString::number(index) + QLatin1Char('-');
            // `stem` and `draft` are captured by reference, which holds only because this helper
            // is used while the row is being built. The text handler inside lives longer and so
            // captures the page, index and key by value.
            const auto edit = [self, index, &stem, &draft](const QString &key) {
                auto *input =
                    desktopFormTextInput(stem + key, QString(), [self, index, key](const QString &text) {
                        if (self) {
                            self->m_drafts[index][key] = text;
                        }
                    });
                input->setText(draft.value(key));
                self->m_inputs.insert(QString::number(index) + QLatin1Char('-') + key, input);
                return input;
            };
            // Each label gets a name such as "desktop-worker-report-0-workType", by which
            // rebuildForm() finds the dictionary labels again.
            const auto shown = [&stem](const QString &name, const QString &text) {
                QLabel *cell = desktopLineItemTextCell(stem + name);
                cell->setText(text.isEmpty() ? QStringLiteral("-") : text);
                return cell;
            };
            // The order must match the ten columns above. Overtime shifts and the subtotal are
            // shown as the report gave them and do not follow what is typed.
            made.cells = {
                edit(userNameKey),
                shown(QStringLiteral("workType"), labelIn(self->m_controller->workTypes(), item.workType)),
                shown(QStringLiteral("employmentType"),
                      labelIn(self->m_controller->employmentTypes(), item.employmentType)),
                shown(QStringLiteral("skillLevel"),
                      labelIn(self->m_controller->skillLevels(), item.skillLevel)),
                edit(shiftsKey),
                edit(overtimeKey),
                shown(QStringLiteral("overtimeShiftCount"), item.overtimeShiftCount.value_or(QString())),
                edit(priceKey),
                shown(QStringLiteral("salaryAmount"), item.salaryAmount.value_or(QString())),
                edit(remarkKey)};
            made.cells.first()->setProperty("desktopWorkerReportRow",
                                            QStringLiteral("desktop-worker-report-row-") +
                                                QString::number(index));
            return made;
        },
        [](const RowCells &cells) { return cells.cells; }, [] {}, [](int) {});
    // The keys are simply the positions 0 to n-1; a report without items gives an empty list.
    QList<int> keys;
    for (int index = 0; index < int(report.items.size()); ++index) {
        keys.append(index);
    }
    // The per-row update does nothing, since rebuildForm() refreshes the labels and the inputs
    // must keep their typed text.
    items->show(keys, true, {}, [](int, RowCells &) {});

    auto *itemsSection = form.section(QStringLiteral("用工明细"), {items->widget()});
    itemsSection->setObjectName(QStringLiteral("desktop-worker-report-section-items"));

    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("desktop-worker-report-total"));
    m_total->setTextFormat(Qt::PlainText);
    m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont totalFont = m_total->font();
    totalFont.setBold(true);
    m_total->setFont(totalFont);
    // The total is the report's own figure, set once when the form is built and not summed from
    // the rows.
    m_total->setText(QStringLiteral("合计：") + dashWhenEmpty(report.totalSalaryAmount));

    auto *error = new DesktopErrorNotice;
    error->setObjectName(QStringLiteral("desktop-worker-report-submit-error"));
    error->hide();

    QWidget *column = DesktopFormLayout::column(QStringLiteral("desktop-worker-report-form"),
                                                {basics, itemsSection, m_total, error});
    // The line items live as long as the form that shows them.
    auto *keeper = new QObject(column);
    // This connection holds the reference that outlasts buildForm(). The keeper is a child of the
    // column, so deleting the form destroys it and releases the table object.
    QObject::connect(keeper, &QObject::destroyed, [items]() mutable { items.reset(); });
    return column;
}

// Despite its name it makes no widgets: it writes current values into those that buildForm() made,
// and leaves the row inputs and the remark alone.
void DesktopWorkerReportPreviewPage::rebuildForm()
{
    const std::optional<WorkerManagementLaborReport> preview = m_controller->preview();
    if (!m_form || !preview) {
        return;
    }
    const auto setValue = [this](const QString &name, const std::optional<QString> &text) {
        if (auto *input =
                m_form->findChild<DesktopReadonlyInput *>(QStringLiteral("desktop-worker-report-") + name)) {
            input->setValue(text.value_or(QString()));
        }
    };
    setValue(QStringLiteral("project"), preview->projectNameSnapshot);
    setValue(QStringLiteral("client"), preview->clientNameSnapshot);
    setValue(QStringLiteral("client-principal"), preview->clientPrincipalSnapshot);
    setValue(QStringLiteral("manager"), preview->projectManagerNameSnapshot);
    // The three project dates are not taken from the report but from the project option with its
    // id. Until that option is known they are written as empty.
    const std::optional<WorkerManagementProjectOption> option =
        m_controller->projectOptionFor(preview->projectId);
    setValue(QStringLiteral("establish-date"), option ? option->establishDate : std::nullopt);
    setValue(QStringLiteral("entry-date"), option ? option->entryDate : std::nullopt);
    setValue(QStringLiteral("exit-date"), option ? option->exitDate : std::nullopt);
    setValue(QStringLiteral("date"), dayOf(preview->reportDate));
    // The same scene is set again on purpose: the scene dictionary may have arrived since, and
    // this renews the choices and the label.
    chooseScene(m_sceneType);
    // The dictionaries may arrive after the rows: their labels follow.
    for (int index = 0; index < int(preview->items.size()); ++index) {
        const WorkerManagementLaborReportItem &item = preview->items.at(index);
        const QString stem =
            QStringLiteral("desktop-worker-report-") + QString::number(index) + QLatin1Char('-');
        const auto relabel = [this, &stem](const QString &name, const QString &text) {
            if (auto *label = m_form->findChild<QLabel *>(stem + name)) {
                setDesktopCellText(label, text.isEmpty() ? QStringLiteral("-") : text);
            }
        };
        relabel(QStringLiteral("workType"), labelIn(m_controller->workTypes(), item.workType));
        relabel(QStringLiteral("employmentType"),
                labelIn(m_controller->employmentTypes(), item.employmentType));
        relabel(QStringLiteral("skillLevel"), labelIn(m_controller->skillLevels(), item.skillLevel));
    }
    if (auto *error =
            m_form->findChild<DesktopErrorNotice *>(QStringLiteral("desktop-worker-report-submit-error"))) {
        const std::optional<QString> message = m_controller->submitError();
        // Worked out before the notice is touched, because the next lines change both things it
        // compares. A message is fresh if the notice was hidden or showed another text, so
        // unrelated changes do not scroll the user back to it.
        const bool fresh = message && (error->isHidden() || error->message() != *message);
        error->setVisible(message.has_value());
        if (message && error->message() != *message) {
            error->setMessage(*message);
        }
        // The refusal stands under the line items, maybe below the body's fold.
        if (fresh) {
            revealDesktopWidget(error);
        }
    }
}

// Copies the controller's submit state into m_submitting, which the cancel callback reads, and
// passes it to the frame and the inputs.
void DesktopWorkerReportPreviewPage::syncBusy()
{
    m_submitting = m_controller->isSubmitting();
    const bool shown = m_controller->preview().has_value();
    // The second argument is true only when a preview is shown and no submit is running.
    m_frame->setBusy(m_submitting, shown && !m_submitting, m_submitting);
    if (m_form) {
        // Locking the inputs during a submit keeps the texts on screen equal to those that were
        // sent.
        for (DesktopTextInput *input : std::as_const(m_inputs)) {
            input->setEnabled(!m_submitting);
        }
        if (m_remark) {
            m_remark->setEnabled(!m_submitting);
        }
        if (auto *select = m_form->findChild<DesktopOptionSelect<QString> *>(
                QStringLiteral("desktop-worker-report-scene"))) {
            select->setSelectEnabled(!m_submitting);
        }
    }
}

// Checks and collects in one pass, and any fault ends it before anything is sent. A second call
// during a running submit does nothing.
void DesktopWorkerReportPreviewPage::submit()
{
    const std::optional<WorkerManagementLaborReport> preview = m_controller->preview();
    if (!preview || m_controller->isSubmitting()) {
        return;
    }
    // A scene made up only of blanks counts as not chosen.
    if (m_sceneType.trimmed().isEmpty()) {
        DesktopToast::showWarning(this, QStringLiteral("请选择用工场景"));
        return;
    }
    QList<WorkerManagementLaborReportItem> items;
    for (int index = 0; index < int(preview->items.size()); ++index) {
        // Starting from a copy keeps the fields the user cannot edit, such as work type and skill
        // level, as the preview has them.
        WorkerManagementLaborReportItem item = preview->items.at(index);
        const auto found = m_drafts.constFind(index);
        if (found != m_drafts.constEnd()) {
            // The check runs before the texts are copied and stops at the first bad row, so the
            // user sees one message at a time.
            if (const QString fault = rowFigureFault(index, *found); !fault.isEmpty()) {
                DesktopToast::showWarning(this, fault);
                return;
            }
            // Exactly as typed: the service judges the texts.
            item.userName = found->value(userNameKey);
            // A figure the report lacked is sent as an empty text, not as a missing value, because
            // the draft stores it that way.
            item.normalShiftCount = found->value(shiftsKey);
            item.overtimeHours = found->value(overtimeKey);
            item.normalUnitPrice = found->value(priceKey);
            item.remark = found->value(remarkKey);
        }
        // A row without a draft goes back unchanged, so the number and order of the items stay
        // those of the preview.
        items.append(item);
    }
    WorkerManagementLaborReport report = preview->copyWith(std::move(items), m_remarkText, m_sceneType);
    ignoringFailure(runSubmit(QPointer<DesktopWorkerReportPreviewPage>(this), std::move(report)));
}

// Static, with its arguments by value, so the coroutine owns all it needs once submit() has
// returned. `self` has to be alive on entry and is checked again after the wait.
QCoro::Task<void> DesktopWorkerReportPreviewPage::runSubmit(QPointer<DesktopWorkerReportPreviewPage> self,
                                                            WorkerManagementLaborReport report)
{
    // Both are read from the page before the wait, as the page may be gone after it.
    QPointer<DesktopWorkerReportGenerationController> controller = self->m_controller;
    const Reload reload = self->m_reload;
    WorkerManagementReportSubmitOutcome outcome = WorkerManagementReportSubmitOutcome::failed;
    // A thrown error is treated like a reported failure, so the user still gets a message.
    try {
        outcome = co_await controller->submit(std::move(report), reload);
    } catch (...) {
        outcome = WorkerManagementReportSubmitOutcome::failed;
    }
    // With the page closed in the meantime there is nowhere to show the outcome, so it is dropped.
    if (!self || !controller) {
        co_return;
    }
    const QString message = controller->submitError().value_or(QString());
    switch (outcome) {
    case WorkerManagementReportSubmitOutcome::success:
    // A submit found to have gone through on a later check ends just like a plain success: same
    // message, and the page closes as generated.
    case WorkerManagementReportSubmitOutcome::reconciledAsSubmitted:
        DesktopToast::showSuccess(self, QStringLiteral("用工核算已生成"));
        if (self->m_close) {
            // Called through a local copy, because closing may destroy the page, and m_close with
            // it, while the callback is still running.
            const auto close = self->m_close;
            close(true);
        }
        break;
    // The outcome is uncertain here, so it is a warning and not an error, and the page stays open.
    case WorkerManagementReportSubmitOutcome::reconciliationRequired:
        DesktopToast::showWarning(
            self, message.isEmpty() ? QStringLiteral("提交结果未确认，请刷新打卡记录核对") : message);
        break;
    // The page stays open with its drafts, so the user can correct the texts and submit again.
    case WorkerManagementReportSubmitOutcome::failed:
    case WorkerManagementReportSubmitOutcome::blocked:
        DesktopToast::showError(self, message.isEmpty() ? QStringLiteral("用工核算生成失败") : message);
        break;
    }
}

// Waits for the dialog to end and passes its result on unchanged.
QCoro::Task<bool>
showDesktopWorkerReportPreviewPage(QWidget *context, QList<WorkerManagementAttendance> selected,
                                   DesktopWorkerReportPreviewPage::Reload reload,
                                   DesktopWorkerReportPreviewPage::ControllerFactory factory)
{
    // A shared slot, since the dialog's callbacks are made before the page exists. buildPage fills
    // it, and the guarded pointer inside empties itself when the page is destroyed.
    auto page = std::make_shared<QPointer<DesktopWorkerReportPreviewPage>>();
    DesktopBusinessFormDialogSpec spec;
    spec.discardTitle = QStringLiteral("放弃用工核算？");
    // Answers no before the page is built and after it has gone; in between the controller
    // decides.
    spec.isSubmitting = [page] { return *page && (*page)->controller()->isSubmitting(); };
    // The proposal is the service's until sent: closing drops nothing the service keeps.
    spec.hasChanges = [] { return false; };
    spec.buildPage = [page, selected = std::move(selected), reload = std::move(reload),
                      factory = std::move(factory)](QWidget *, std::function<void()> onCancel,
                                                    std::function<void()> onSubmitted) -> QWidget * {
        // The arguments are copied into the page and not moved, so the captured originals stay
        // intact if the builder runs again.
        auto *built = new DesktopWorkerReportPreviewPage(selected, reload, factory,
                                                         [onCancel, onSubmitted](bool generated) {
                                                             // The page reports its end with one flag, while the
                                                             // dialog wants two callbacks: true means submitted,
                                                             // false means cancelled.
                                                             if (generated) {
                                                                 onSubmitted();
                                                             } else {
                                                                 onCancel();
                                                             }
                                                         });
        *page = built;
        return built;
    };
    co_return co_await showDesktopBusinessFormDialog(context, std::move(spec));
}
