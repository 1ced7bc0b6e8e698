/*
 * Keeps the category tree and the prepared form as two separate loads, and runs saves and deletes
 * through one shared path, mutate. Reads work on copies of the repository and their arguments, so
 * a reply can arrive after the controller has gone; each continuation checks a QPointer before
 * touching members. While a mutation is busy, loads, form preparations and further mutations are
 * turned away. A mutation that succeeds closes the form and reloads the tree before busy is
 * lifted, unless a suspend or disposal came in between.
 */
#include "features/workflow_admin/desktop_workflow_category_controller.h"

#include "core/errors.h"

#include <QtCore/QPointer>

#include <vector>

namespace {

// The accessors return references, so the empty case needs a list that outlives the call.
const QList<DesktopWorkflowCategoryNode> noNodes;

// Holds its own repository and name and never touches the controller, so it can finish after the
// controller is deleted.
QCoro::Task<QList<DesktopWorkflowCategoryNode>> readTree(DesktopWorkflowCategoryRepository repository,
                                                         QString name)
{
    const QList<DesktopWorkflowCategory> records = co_await repository.list(std::move(name));
    co_return DesktopWorkflowCategoryNode::build(records);
}

// The whole tree, then the form of the category or a new one under the parent.
template <typename Prepared>
QCoro::Task<Prepared> readForm(DesktopWorkflowCategoryRepository repository, QString categoryId,
                               QString parentId)
{
    Prepared prepared;
    // Read without a name even when the page is filtered, so that every category can be chosen as
    // a parent.
    const QList<DesktopWorkflowCategory> records = co_await repository.list();
    prepared.options = DesktopWorkflowCategoryNode::build(records);
    // The parent id counts only for a new category; an existing one takes its parent from the
    // fresh detail record. If either read fails, the whole preparation fails.
    if (categoryId.isEmpty()) {
        prepared.form = DesktopWorkflowCategoryForm::blank(parentId);
    } else {
        const DesktopWorkflowCategory record = co_await repository.detail(categoryId);
        prepared.form = DesktopWorkflowCategoryForm::fromRecord(record);
    }
    co_return prepared;
}

// The node of the id at any depth of the nodes, walked without recursion.
const DesktopWorkflowCategoryNode *findNode(const QList<DesktopWorkflowCategoryNode> &nodes,
                                            const QString &id)
{
    // Holds pointers into the caller's lists, so the result is valid only while those nodes stay
    // unchanged. Siblings are visited last to first, which does not matter because building the
    // tree refuses duplicate ids.
    std::vector<const DesktopWorkflowCategoryNode *> open;
    for (const DesktopWorkflowCategoryNode &node : nodes) {
        open.push_back(&node);
    }
    while (!open.empty()) {
        const DesktopWorkflowCategoryNode *node = open.back();
        open.pop_back();
        if (node->category.categoryId == id) {
            return node;
        }
        for (const DesktopWorkflowCategoryNode &child : node->children) {
            open.push_back(&child);
        }
    }
    return nullptr;
}

} // namespace

DesktopWorkflowCategoryController::DesktopWorkflowCategoryController(QObject *parent)
    : DesktopWorkflowCategoryController(DesktopWorkflowCategoryRepository(), parent)
{}

DesktopWorkflowCategoryController::DesktopWorkflowCategoryController(
    DesktopWorkflowCategoryRepository repository, QObject *parent)
    : ChangeNotifier(parent)
    , m_repository(std::move(repository))
{}

DesktopWorkflowCategoryController::~DesktopWorkflowCategoryController() = default;

const QList<DesktopWorkflowCategoryNode> &DesktopWorkflowCategoryController::nodes() const
{
    return m_tree.value() ? *m_tree.value() : noNodes;
}

std::optional<DesktopWorkflowCategoryForm> DesktopWorkflowCategoryController::form() const
{
    return m_form.value() ? std::optional(m_form.value()->form) : std::nullopt;
}

const QList<DesktopWorkflowCategoryNode> &DesktopWorkflowCategoryController::parentOptions() const
{
    return m_form.value() ? m_form.value()->options : noNodes;
}

bool DesktopWorkflowCategoryController::isIdleAndEmpty() const
{
    return nodes().isEmpty() && !isLoading() && !error() && !m_formOpen && !isFormLoading();
}

bool DesktopWorkflowCategoryController::holds(const QString &categoryId) const
{
    return findNode(nodes(), categoryId) != nullptr;
}

QCoro::Task<void> DesktopWorkflowCategoryController::load()
{
    if (m_busy) {
        co_return;
    }
    co_await loadTree();
}

QCoro::Task<void> DesktopWorkflowCategoryController::apply(QString name)
{
    if (isDisposed() || m_busy) {
        co_return;
    }
    // Stored before the load, which reads the name from here. The tree is then cleared, since
    // loadTree would otherwise keep the previous name's categories on view.
    m_appliedName = std::move(name);
    m_tree.clear();
    co_await load();
}

QCoro::Task<void> DesktopWorkflowCategoryController::loadTree()
{
    if (isDisposed()) {
        co_return;
    }
    // The controller can be deleted while the read is suspended; this pointer then turns null and
    // the code after the co_await leaves the members alone.
    QPointer<DesktopWorkflowCategoryController> self(this);
    // The tree before stays beside a failure.
    const quint64 stamp = m_tree.start(true);
    notifyListeners();
    const DesktopWorkflowCategoryRepository repository = m_repository;
    const QString name = m_appliedName;
    QCoro::Task<bool> read =
        m_tree.await(this, stamp, [repository, name] { return readTree(repository, name); });
    if (co_await std::move(read) && self) {
        notifyListeners();
    }
}

QCoro::Task<void> DesktopWorkflowCategoryController::remove(QString categoryId)
{
    // The id must be in the tree now held, so a delete asked from an outdated page is refused. The
    // throw reaches the caller when the task is awaited.
    if (isDisposed() || m_busy || isLoading() || !holds(categoryId)) {
        throw StateError(QStringLiteral("当前无法删除，请刷新列表"));
    }
    const DesktopWorkflowCategoryRepository repository = m_repository;
    // Named, not a temporary: GCC 12 destroys a temporary that lives across a co_await twice.
    std::function<QCoro::Task<void>()> action = [repository, categoryId] {
        return repository.remove(categoryId);
    };
    co_await mutate(std::move(action));
}

QCoro::Task<void> DesktopWorkflowCategoryController::prepareForm(QString categoryId, QString parentId)
{
    if (isDisposed() || m_busy) {
        co_return;
    }
    QPointer<DesktopWorkflowCategoryController> self(this);
    // Set before the read starts, so the dialog counts as open while its form is still loading;
    // save stays refused until that read has given a form.
    m_formOpen = true;
    const quint64 stamp = m_form.start();
    notifyListeners();
    const DesktopWorkflowCategoryRepository repository = m_repository;
    QCoro::Task<bool> read = m_form.await(this, stamp, [repository, categoryId, parentId] {
        return readForm<Prepared>(repository, categoryId, parentId);
    });
    if (co_await std::move(read) && self) {
        notifyListeners();
    }
}

QCoro::Task<void> DesktopWorkflowCategoryController::save(DesktopWorkflowCategoryForm form)
{
    // The form must belong to the category prepared last: with "7" prepared, a form for "8" is
    // refused. For a new category both ids are empty and match.
    const std::optional<DesktopWorkflowCategoryForm> held = this->form();
    if (isDisposed() || m_busy || !m_formOpen || isFormLoading() || !held ||
        held->categoryId != form.categoryId) {
        throw StateError(QStringLiteral("当前无法保存，请重新加载表单"));
    }
    // The body's rules refuse before anything is sent or marked busy.
    form.toJson();
    if (!form.categoryId.isEmpty()) {
        // A parent below the category itself would make a cycle no later load could show.
        const DesktopWorkflowCategoryNode *own = findNode(parentOptions(), form.categoryId);
        // With 1 above 2 and 2 above 3, saving 1 under 1, 2 or 3 is refused, as the search covers
        // every depth. The parent is trimmed here just as toJson trims it for sending.
        if (form.parentId.trimmed() == form.categoryId ||
            (own && findNode(own->children, form.parentId.trimmed()))) {
            throw ArgumentError(QStringLiteral("parentId"),
                                QStringLiteral("上级分类不能是当前分类或其下级分类"));
        }
    }
    const DesktopWorkflowCategoryRepository repository = m_repository;
    std::function<QCoro::Task<void>()> action = [repository, form] {
        return form.categoryId.isEmpty() ? repository.create(form) : repository.update(form);
    };
    co_await mutate(std::move(action));
}

QCoro::Task<void> DesktopWorkflowCategoryController::mutate(std::function<QCoro::Task<void>()> action)
{
    QPointer<DesktopWorkflowCategoryController> self(this);
    // Remembered so that a suspend or dispose during the request, both of which invalidate it, is
    // noticed afterwards and the reload skipped.
    const quint64 stamp = m_mutation.latest();
    m_busy = true;
    // A list reply in flight no longer counts.
    m_tree.drop();
    notifyListeners();
    // Kept instead of leaving at once, so that busy is lifted and listeners are told before the
    // caller sees the failure.
    std::exception_ptr failure;
    try {
        co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    // After a failure the form stays open with its contents, so the user can try again.
    if (self && !failure && !isDisposed() && m_mutation.isCurrent(stamp)) {
        closeForm();
        m_tree.clear();
        // Calls loadTree directly because load() does nothing while busy is set. Busy stays on
        // during this reload, so another save cannot start against the emptied tree.
        co_await loadTree();
    }
    // Checked again, since the reload was another point at which the controller could be deleted.
    if (self) {
        m_busy = false;
        if (!isDisposed()) {
            notifyListeners();
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void DesktopWorkflowCategoryController::closeForm()
{
    m_form.clear();
    m_formOpen = false;
}

void DesktopWorkflowCategoryController::suspend()
{
    if (isDisposed()) {
        return;
    }
    // Stops a running mutation from reloading but not its request; mutate still lifts busy itself.
    // The applied name is kept, so a later load reads the same selection.
    m_mutation.invalidate();
    m_tree.clear();
    closeForm();
    notifyListeners();
}

void DesktopWorkflowCategoryController::dispose()
{
    if (isDisposed()) {
        return;
    }
    m_mutation.invalidate();
    m_tree.clear();
    m_form.clear();
    ChangeNotifier::dispose();
}
