/*
 * Keeps the drafts of two tabs in step with the service across asynchronous loads and saves. A
 * load raises its tab's generation, and the reply is applied only if that number, the read right
 * and the controller itself still stand. The coroutines hold a QPointer to the controller and a
 * shared pointer to the repository, and test the controller again after a suspension before
 * touching it. A save validates, sends, marks the drafts clean and then reloads through the same
 * path as a load. While it runs, m_saving holds off edits, loads, tab and package changes, but not
 * a change of rights or disposal.
 */
#include "features/warning_rules/desktop_warning_rule_controller.h"

#include "core/errors.h"

#include <QtCore/QSet>

bool DesktopWarningRuleState::dirty() const
{
    for (const DesktopWarningRuleDraft &draft : drafts) {
        if (draft.dirty()) {
            return true;
        }
    }
    return false;
}

void DesktopWarningRuleState::discard()
{
    for (DesktopWarningRuleDraft &draft : drafts) {
        // Rebuilding from the rule alone takes the enabled flag and threshold text from it again.
        // The generation stays, so a load under way can still deliver.
        draft = DesktopWarningRuleDraft(draft.rule());
    }
}

void DesktopWarningRuleState::clear()
{
    // Advanced, not reset to 0, so that no later load can reuse the number of one still running.
    // That load will then no longer end its own loading flag, which is why it is lowered here.
    ++generation;
    drafts.clear();
    loading = false;
    loaded = false;
    error.reset();
}

namespace {

// A fixed text for failures that carry none the user could act on (a changed session or right, a
// transport failure).
const QString warningRuleFallbackMessage = QStringLiteral("加载或保存失败，请重试");

} // namespace

DesktopWarningRuleController::DesktopWarningRuleController(
    Check canEdit, Check canRead, std::shared_ptr<const DesktopWarningRuleRepository> repository,
    QObject *parent)
    : ChangeNotifier(parent)
    , m_repository(repository ? std::move(repository)
                              : std::make_shared<const DesktopWarningRuleRepository>())
    , m_canRead(std::move(canRead))
    , m_canEdit(std::move(canEdit))
{}

DesktopWarningRuleController::~DesktopWarningRuleController() = default;

bool DesktopWarningRuleController::canRead() const
{
    // An empty check counts as a missing right; calling it would throw.
    return !isDisposed() && m_canRead && m_canRead();
}

bool DesktopWarningRuleController::canEdit() const
{
    return canRead() && m_canEdit && m_canEdit();
}

bool DesktopWarningRuleController::editable() const
{
    const DesktopWarningRuleState &state = activeState();
    return canEdit() && !m_saving && state.loaded && !state.loading && !state.error;
}

bool DesktopWarningRuleController::dirty() const
{
    return m_tenant.dirty() || m_template.dirty();
}

QString DesktopWarningRuleController::messageOf(std::exception_ptr failure)
{
    // Rethrowing is the way to sort an exception_ptr by type. The FormatError handler serves
    // repositories that let a format failure through unwrapped.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &exception) {
        return exception.message();
    } catch (const FormatError &error) {
        return error.message();
    } catch (...) {
        return warningRuleFallbackMessage;
    }
}

std::optional<QString> DesktopWarningRuleController::activePackage() const
{
    // On the template tab this is always a value, "0" for the system default, so the request goes
    // to the template path and not to the tenant's rules.
    return m_templateTab ? std::optional<QString>(m_packageId) : std::nullopt;
}

bool DesktopWarningRuleController::accepts(const DesktopWarningRuleState &state, quint64 generation) const
{
    return !isDisposed() && state.generation == generation && m_canRead && m_canRead();
}

// Needs a live controller on entry. It is static and carries the tab as a flag, because a
// reference to the state or an implicit this could dangle once the await returns.
QCoro::Task<void> DesktopWarningRuleController::loadState(QPointer<DesktopWarningRuleController> self,
                                                          bool templateTab, std::optional<QString> packageId)
{
    const auto stateOf =
        [templateTab](DesktopWarningRuleController &controller) -> DesktopWarningRuleState & {
        return templateTab ? controller.m_template : controller.m_tenant;
    };
    DesktopWarningRuleState &starting = stateOf(*self);
    // If this load becomes 5 and another start makes it 6, the reply for 5 changes nothing, not
    // even the loading flag, which then belongs to load 6.
    const quint64 generation = ++starting.generation;
    starting.loading = true;
    starting.error.reset();
    self->notifyListeners();
    // Keeps the repository alive for the request even if the controller is destroyed meanwhile.
    std::shared_ptr<const DesktopWarningRuleRepository> repository = self->m_repository;
    try {
        const QList<DesktopWarningRule> rules = co_await repository->rules(packageId);
        if (self && self->accepts(stateOf(*self), generation)) {
            DesktopWarningRuleState &state = stateOf(*self);
            // A type may occur once per reply: for A, B, A the third rule sets the flag. The error
            // then blocks editing until a later load clears it.
            QSet<QString> types;
            bool repeated = false;
            for (const DesktopWarningRule &rule : rules) {
                repeated = repeated || types.contains(rule.warningType);
                types.insert(rule.warningType);
            }
            if (repeated) {
                // The rules shown before stay.
                state.error = QStringLiteral("预警类型重复，请刷新重试");
            } else {
                state.drafts.clear();
                for (const DesktopWarningRule &rule : rules) {
                    state.drafts.append(DesktopWarningRuleDraft(rule));
                }
                state.loaded = true;
            }
        }
    } catch (...) {
        if (self && self->accepts(stateOf(*self), generation)) {
            stateOf(*self).error = messageOf(std::current_exception());
        }
    }
    // Looser than accepts(): the read right is not asked, so a load whose right was withdrawn on
    // the way still stops showing as loading.
    if (self && !self->isDisposed() && stateOf(*self).generation == generation) {
        stateOf(*self).loading = false;
        self->notifyListeners();
    }
}

QCoro::Task<void> DesktopWarningRuleController::load(bool discard)
{
    // A refused load is an already finished task and no error, so awaiting it does not tell
    // whether anything was loaded.
    if (!canRead() || m_saving || (active().dirty() && !discard)) {
        return []() -> QCoro::Task<void> { co_return; }();
    }
    // The edits a refusal spoke of are thrown away with the reload.
    if (discard && m_saveError) {
        m_saveError.reset();
        notifyListeners();
    }
    // The drafts are replaced only when the reply is accepted, so a failed reload leaves them in
    // place beside the error.
    return loadState(QPointer<DesktopWarningRuleController>(this), m_templateTab, activePackage());
}

QCoro::Task<void> DesktopWarningRuleController::ensureLoaded()
{
    QPointer<DesktopWarningRuleController> self(this);
    if (!canRead()) {
        co_return;
    }
    // A package load already under way is not awaited, and a failed one does not stop the rules
    // from loading.
    if (m_templateTab && !m_packagesLoaded && !m_packagesLoading) {
        co_await loadPackages();
        if (!self || !self->canRead()) {
            co_return;
        }
    }
    // Read after the await, since the active tab may have changed while the packages loaded.
    const DesktopWarningRuleState &state = self->activeState();
    if (!state.loaded && !state.loading) {
        co_await self->load();
    }
}

QCoro::Task<void> DesktopWarningRuleController::selectTab(bool templateTab)
{
    if (!canRead() || m_saving || templateTab == m_templateTab) {
        return []() -> QCoro::Task<void> { co_return; }();
    }
    m_templateTab = templateTab;
    m_saveError.reset();
    notifyListeners();
    // The tab left keeps its drafts and edits, and the tab entered is requested only if it is
    // neither loaded nor loading.
    return ensureLoaded();
}

QCoro::Task<void> DesktopWarningRuleController::selectPackage(QString id)
{
    bool known = id == DesktopWarningPackage::systemDefaultId;
    for (const DesktopWarningPackage &package : m_packages) {
        known = known || package.packageId == id;
    }
    if (!canRead() || m_saving || !m_templateTab || id == m_packageId || !known) {
        return []() -> QCoro::Task<void> { co_return; }();
    }
    // Set before load(), which takes the id from here. The clear below must precede load() as
    // well, because a tab with edits would be refused.
    m_packageId = std::move(id);
    // The template's unsaved edits belong to the package left.
    m_template.clear();
    m_saveError.reset();
    notifyListeners();
    return load();
}

QCoro::Task<void> DesktopWarningRuleController::loadPackages()
{
    QPointer<DesktopWarningRuleController> self(this);
    if (!canRead() || m_packagesLoading || m_saving) {
        co_return;
    }
    const quint64 generation = ++m_packagesGeneration;
    m_packagesLoading = true;
    m_packagesError.reset();
    notifyListeners();
    std::shared_ptr<const DesktopWarningRuleRepository> repository = m_repository;
    // Captures self by reference, which is sound because both live in the same coroutine frame.
    // After the await the controller is reached through self and not through this.
    const auto current = [&self, generation] {
        return self && !self->isDisposed() && self->m_packagesGeneration == generation;
    };
    try {
        const QList<DesktopWarningPackage> packages = co_await repository->packages();
        if (current() && self->canRead()) {
            // The list is replaced as a whole, but the selected id is left alone even if the new
            // list lacks it.
            self->m_packages.clear();
            for (const DesktopWarningPackage &package : packages) {
                // "0" stays the system default template, never a service option.
                if (package.packageId != DesktopWarningPackage::systemDefaultId) {
                    self->m_packages.append(package);
                }
            }
            self->m_packagesLoaded = true;
        }
    } catch (...) {
        // The earlier list and m_packagesLoaded stay as they were, so after a first failure
        // ensureLoaded() asks again.
        if (current() && self->canRead()) {
            self->m_packagesError = messageOf(std::current_exception());
        }
    }
    if (current()) {
        self->m_packagesLoading = false;
        self->notifyListeners();
    }
}

void DesktopWarningRuleController::update(int index, std::optional<bool> enabled,
                                          std::optional<QString> threshold)
{
    DesktopWarningRuleState &state = active();
    if (!editable() || index < 0 || index >= state.drafts.size()) {
        return;
    }
    const DesktopWarningRuleDraft &draft = state.drafts.at(index);
    // Judged on the draft as it stands before this call, and a refusal leaves the enabled flag
    // unchanged too.
    if (threshold && (!draft.enabled() || !draft.rule().hasThreshold())) {
        return;
    }
    // Changes a copy of the list, so draft, a reference into state.drafts, stays valid until the
    // assignment. An invalid threshold text is stored as typed and refused only on saving.
    QList<DesktopWarningRuleDraft> drafts = state.drafts;
    drafts[index] = draft.copyWith(enabled, std::move(threshold));
    state.drafts = std::move(drafts);
    m_saveError.reset();
    notifyListeners();
}

QCoro::Task<bool> DesktopWarningRuleController::save()
{
    QPointer<DesktopWarningRuleController> self(this);
    if (!editable()) {
        co_return false;
    }
    // Fixed for the whole save, since refreshAccess() can switch back to the tenant tab while the
    // request runs.
    const bool templateTab = m_templateTab;
    const auto stateOf =
        [templateTab](DesktopWarningRuleController &controller) -> DesktopWarningRuleState & {
        return templateTab ? controller.m_template : controller.m_tenant;
    };
    const QList<DesktopWarningRuleDraft> drafts = stateOf(*this).drafts;
    // The first invalid draft stops the save before m_saving is set, so nothing is sent and
    // editing stays possible.
    for (const DesktopWarningRuleDraft &draft : drafts) {
        if (const std::optional<QString> error = draft.validationError()) {
            m_saveError = error;
            notifyListeners();
            co_return false;
        }
    }
    const std::optional<QString> packageId = activePackage();
    // Read and not advanced: loads are held off during a save, so a different number afterwards
    // means the state was cleared or the controller disposed.
    const quint64 generation = stateOf(*this).generation;
    m_saving = true;
    m_saveError.reset();
    notifyListeners();
    std::shared_ptr<const DesktopWarningRuleRepository> repository = m_repository;
    bool saved = false;
    try {
        co_await repository->save(drafts, packageId);
        // Records the service's answer apart from accepts(), so the result is true even if the tab
        // was cleared in the meantime.
        saved = true;
    } catch (...) {
        if (self && self->accepts(stateOf(*self), generation)) {
            self->m_saveError = messageOf(std::current_exception());
        }
    }
    if (saved && self && self->accepts(stateOf(*self), generation)) {
        // Clean at once, with what was sent as the baseline, until the reload answers.
        QList<DesktopWarningRuleDraft> clean;
        for (const DesktopWarningRuleDraft &draft : drafts) {
            clean.append(draft.saved());
        }
        stateOf(*self).drafts = std::move(clean);
        // Goes to loadState() directly, because load() refuses while m_saving is set. If this
        // reload fails, its error lands in the tab and the save still returns true.
        co_await loadState(self, templateTab, packageId);
    }
    // Asks neither generation nor right, otherwise a save overtaken by refreshAccess() would leave
    // the controller locked.
    if (self && !self->isDisposed()) {
        self->m_saving = false;
        self->notifyListeners();
    }
    co_return saved;
}

void DesktopWarningRuleController::discard()
{
    if (isDisposed() || m_saving) {
        return;
    }
    m_tenant.discard();
    m_template.discard();
    m_saveError.reset();
    notifyListeners();
}

void DesktopWarningRuleController::refreshAccess()
{
    if (isDisposed()) {
        return;
    }
    // Both clears and the raised package generation make running replies count as outdated.
    // m_saving is left to the running save, which lowers it itself.
    if (!canRead()) {
        m_tenant.clear();
        m_template.clear();
        ++m_packagesGeneration;
        m_packages.clear();
        m_templateTab = false;
        m_packageId = DesktopWarningPackage::systemDefaultId;
        m_packagesLoading = false;
        m_packagesLoaded = false;
        m_saveError.reset();
        m_packagesError.reset();
    } else if (!canEdit()) {
        // The rules stay visible and the generations unchanged, so only the edits go and a running
        // load may still deliver.
        m_tenant.discard();
        m_template.discard();
        m_saveError.reset();
    }
    notifyListeners();
}

void DesktopWarningRuleController::dispose()
{
    if (isDisposed()) {
        return;
    }
    // Makes the replies still under way outdated before the base class is disposed.
    ++m_tenant.generation;
    ++m_template.generation;
    ++m_packagesGeneration;
    ChangeNotifier::dispose();
}
