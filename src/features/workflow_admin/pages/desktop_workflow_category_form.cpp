/*
 * Runs the dialog that creates or edits a category: it loads the controller's form into a shared
 * draft, lets the widgets write into that draft, and builds the form to save from it. The loader,
 * body, dirty check and submit step handed to the dialog work on the same draft, passed between
 * them inside a std::any. Controller and widgets are held by guarded pointers, because either may
 * be gone when a suspended coroutine continues. The save right is asked again at the points that
 * need it instead of being remembered from the opening.
 */
#include "features/workflow_admin/pages/desktop_workflow_category_form.h"

#include "core/change_notifier.h"
#include "core/errors.h"
#include "features/workflow_admin/desktop_workflow_category_controller.h"
#include "features/workflow_admin/pages/desktop_workflow_category_picker.h"
#include "kit/dialogs/desktop_action_dialog.h"
#include "kit/feedback/desktop_error_line.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <any>
#include <exception>
#include <memory>

namespace {

// The order field at the least width that keeps its label beside the input (50 + 12 + 120); the
// name takes the rest of the row.
constexpr int orderFieldWidth = 182;

// A refusal of the form itself, shown as its text alone.
class FormRefusal final : public std::exception
{
public:
    // The text is kept apart from what(), which stays a fixed English phrase; the dialog's failure
    // text is taken from text().
    explicit FormRefusal(QString text)
        : m_text(std::move(text))
    {}
    const char *what() const noexcept override { return "category form refused"; }
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// What the dialog edits: the form as it was read, the tree it offers as parents, and the values as
// they stand.
struct CategoryDraft
{
    DesktopWorkflowCategoryForm loaded;
    QList<DesktopWorkflowCategoryRow> options;
    QString parentId;
    QString name;
    QString order;
    QPointer<DesktopSelectInput> parent;

    // Compares the typed texts, not parsed values. A space typed after the loaded order therefore
    // counts as a change, although submitting trims it.
    bool isDirty() const
    {
        return name != loaded.categoryName || parentId != loaded.parentId ||
               order != loaded.orderNum.toString();
    }
    QString parentText() const
    {
        if (parentId.isEmpty()) {
            return QString();
        }
        for (const DesktopWorkflowCategoryRow &row : options) {
            if (row.category.categoryId == parentId) {
                return row.path;
            }
        }
        // The parent id is set but not among the options. Saying so keeps the id in the draft
        // visible as a value, where an empty text would look like no choice.
        return QStringLiteral("上级分类未在选项中返回");
    }
    void showParent() const
    {
        if (parent) {
            parent->setValue(parentText());
        }
    }
};

using Draft = std::shared_ptr<CategoryDraft>;

// The parameters are taken by value because the coroutine's frame keeps them across the
// suspension, after the caller's own variables may be gone.
QCoro::Task<std::any> loadCategoryForm(QPointer<DesktopWorkflowCategoryController> controller,
                                       QString categoryId, QString parentId)
{
    if (!controller) {
        throw FormRefusal(QStringLiteral("当前无法保存，请重新加载表单"));
    }
    co_await controller->prepareForm(categoryId, parentId);
    // The controller may have been destroyed or closed while the form was being prepared, so the
    // check before the wait is not enough.
    if (!controller || controller->isClosed()) {
        throw FormRefusal(QStringLiteral("当前无法保存，请重新加载表单"));
    }
    // prepareForm() leaves a failure in formError(). It is turned into an exception here so that
    // the dialog receives it as a failed load.
    if (const std::optional<QString> &failure = controller->formError()) {
        throw FormRefusal(*failure);
    }
    const std::optional<DesktopWorkflowCategoryForm> form = controller->form();
    if (!form) {
        throw FormRefusal(QStringLiteral("当前无法保存，请重新加载表单"));
    }
    auto draft = std::make_shared<CategoryDraft>();
    draft->loaded = *form;
    draft->options = DesktopWorkflowCategoryRow::flatten(controller->parentOptions());
    draft->parentId = form->parentId;
    draft->name = form->categoryName;
    // Uses the same toString() that isDirty() compares with, so a freshly loaded draft starts
    // unchanged.
    draft->order = form->orderNum.toString();
    co_return std::any(draft);
}

QCoro::Task<void> pickParent(QPointer<QWidget> body, Draft draft,
                             QPointer<DesktopWorkflowCategoryController> controller,
                             std::function<bool()> saveAllowed, std::function<void()> changed)
{
    if (!body || !controller || controller->isBusy() || !saveAllowed()) {
        co_return;
    }
    QCoro::Task<std::optional<QString>> picking =
        pickDesktopWorkflowCategoryParent(body, controller->parentOptions(), draft->parentId);
    const std::optional<QString> chosen = co_await std::move(picking);
    // Repeats the conditions from before the picker opened: while it was open the form may have
    // closed, a save may have started or the right may have been lost. No choice leaves the draft
    // as it was.
    if (!chosen || !body || !controller || controller->isBusy() || !saveAllowed()) {
        co_return;
    }
    // Must run before the assignment below, since it is given the old and the new parent.
    DesktopWorkspaceEditScope::markValueChanged(body.data(), draft->parentId, *chosen);
    draft->parentId = *chosen;
    draft->showParent();
    changed();
}

QWidget *categoryFormBody(const Draft &draft, QPointer<DesktopWorkflowCategoryController> controller,
                          std::function<bool()> saveAllowed, QPointer<ChangeNotifier> revision,
                          std::function<void()> changed)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("workflow-category-form-body"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    QLabel *noRight = createDesktopErrorLine(QStringLiteral("workflow-category-form-no-right"), body);
    const auto showRight = [noRight, saveAllowed] {
        setDesktopErrorLine(noRight, saveAllowed() ? QString() : QStringLiteral("当前没有保存权限"));
    };
    showRight();
    if (revision) {
        // The label is the connection's context object, so Qt drops the connection together with
        // the label and the captured pointer is not used after that.
        QObject::connect(revision, &ChangeNotifier::changed, noRight, showRight);
    }
    column->addWidget(noRight);

    const DesktopFormLayout layout(true);
    QPointer<QWidget> guarded(body);
    auto parent =
        layout.picker(QStringLiteral("category-parent"), QStringLiteral("上级分类"), true,
                      QStringLiteral("请选择上级分类"), [guarded, draft, controller, saveAllowed, changed] {
                          // The returned task is not kept; a QCoro task starts at once and runs on
                          // without its handle.
                          pickParent(guarded, draft, controller, saveAllowed, changed);
                      });
    // The draft needs the control before showParent() can write to it; until then that call does
    // nothing.
    draft->parent = parent.control;
    draft->showParent();
    column->addWidget(parent.field);

    auto name = layout.text(QStringLiteral("category-name"), QStringLiteral("分类名称"),
                            QStringLiteral("请输入分类名称"), true, [draft, changed](const QString &text) {
                                draft->name = text;
                                changed();
                            });
    name.control->setText(draft->name);
    auto order = layout.text(QStringLiteral("category-order"), QStringLiteral("排序"), QString(), false,
                             [draft, changed](const QString &text) {
                                 draft->order = text;
                                 changed();
                             });
    order.control->setText(draft->order);
    order.control->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhNoPredictiveText);
    // The order's short label and input keep both fields on one line in the dialog's width, the name
    // taking the rest.
    name.field->setLabelWidth(104);
    order.field->setLabelWidth(50);
    order.field->setFixedWidth(orderFieldWidth);
    auto *row = new QWidget(body);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(name.field, 1);
    line->addWidget(order.field);
    column->addWidget(row);
    return body;
}

} // namespace

QCoro::Task<void> showDesktopWorkflowCategoryForm(QWidget *context,
                                                  DesktopWorkflowCategoryFormRequest request)
{
    const QPointer<DesktopWorkflowCategoryController> controller = request.controller;
    // Without a callback saving is refused. Calling an empty std::function would throw
    // std::bad_function_call instead.
    const std::function<bool()> saveAllowed =
        request.saveAllowed ? request.saveAllowed : [] { return false; };
    DesktopActionDialogSpec spec;
    spec.title = request.title;
    spec.width = 500;
    spec.objectName = QStringLiteral("workflow-category-form");
    spec.confirmFirst = true;
    spec.allowed = [saveAllowed, controller] { return controller && !controller->isBusy() && saveAllowed(); };
    spec.loader = [controller, categoryId = request.categoryId, parentId = request.parentId] {
        return loadCategoryForm(controller, categoryId, parentId);
    };
    spec.body = [controller, saveAllowed, revision = request.accessRevision](
                    std::any &value, std::function<void()> changed) -> QWidget * {
        // The cast copies the shared pointer, not the draft, so what the widgets write is what the
        // dirty check and the submit step read.
        return categoryFormBody(std::any_cast<Draft>(value), controller, saveAllowed, revision,
                                std::move(changed));
    };
    spec.dirty = [](const std::any &value) { return std::any_cast<Draft>(value)->isDirty(); };
    spec.submit = [controller](std::any value) -> QCoro::Task<void> {
        const Draft draft = std::any_cast<Draft>(value);
        // Surrounding spaces are accepted: " 3 " is saved as 3. "-1" parses but is refused as
        // negative, and 0 passes.
        const std::optional<Decimal> order = Decimal::parse(draft->order.trimmed());
        if (!order || order->isNegative()) {
            throw FormRefusal(QStringLiteral("排序必须为不小于 0 的数字"));
        }
        if (!controller) {
            throw StateError(QStringLiteral("当前无法保存，请重新加载表单"));
        }
        // Starts from the loaded form so that its other fields go back unchanged; the three edited
        // values then replace theirs.
        DesktopWorkflowCategoryForm form = draft->loaded;
        form.parentId = draft->parentId;
        form.categoryName = draft->name;
        form.orderNum = *order;
        // The lambda holds no co_await or co_return, so it is a plain function: the refusals above
        // are thrown straight from the call, and on success save()'s own task is handed on.
        return controller->save(std::move(form));
    };
    spec.failureText = [](std::exception_ptr failure) {
        // An exception_ptr can't be inspected directly, so it is rethrown to choose by type. A
        // refusal shows its bare text; other failures go through the common failure text.
        try {
            std::rethrow_exception(failure);
        } catch (const FormRefusal &refusal) {
            return refusal.text();
        } catch (...) {
            return failureListText(std::current_exception());
        }
    };
    spec.refresh = request.accessRevision;
    spec.opened = request.opened;
    co_await showDesktopActionDialog(context, std::move(spec));
}
