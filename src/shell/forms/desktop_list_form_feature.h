#pragma once

#include "core/async/ignoring_failure.h"
#include "core/change_notifier.h"
#include "shell/forms/desktop_create_dialog_run.h"
#include "shell/forms/desktop_form_feature_access.h"
#include "shell/forms/desktop_form_tab_rights.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_feature.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_feature_action.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

class DesktopWorkspaceContextController;
class QWidget;
struct DesktopBaseDataAccess;

// What every feature with a record list and its form shares in one shell: its rights on the shell
// under its factory code, the controllers whose changes the shell hears (taken off the shell when it
// is disposed), the common parts of its list pages' inputs, its create dialogs, its edit tabs and
// the completion of its form tabs. A feature keeps only what is its own.
class DesktopListFormFeature : public DesktopShellFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopListFormFeature)

public:
    // Disposes what the feature holds unless it was disposed already.
    ~DesktopListFormFeature() override;

    // Takes the watched notifiers off the shell and disposes the held objects; a feature that holds
    // more extends it.
    void dispose() override;

    // Whether the feature's dialog (see dialogFlag()) is open.
    bool isDialogOpen() const;

    // Runs a form tab's completion for a save whose outcome is unknown: the list it returns to reloads
    // when its tab is open, and the form's tab stays.
    void completeListOnly(const std::function<void()> &complete);
    bool completesListOnly() const { return m_reloadingListOnly; }

protected:
    // `code` is the factory feature code the rights are asked of ("invoice_apply").
    DesktopListFormFeature(DesktopShellState &state, QString code);

    DesktopShellState *shell() const { return m_state.data(); }
    bool isDisposed() const { return m_disposed; }
    // The feature still serves a shell that is the current one.
    bool isLive() const;
    // Whether the shell still serves its scope: the create dialogs' check.
    std::function<bool()> currentCheck() const;

    // The rights on the shell of the feature's code, or of another factory code; every answer is no
    // once the feature is disposed.
    DesktopFormFeatureAccess access() const;
    DesktopFormFeatureAccess access(const QString &code) const;
    bool allows(DesktopFeatureAction action) const { return access().allows(action); }
    // The code in the shell's domain ("av_" ahead in an av shell).
    QString domainCode(const QString &code) const;
    // A base-data page's rights over `code` (see desktopBaseDataAccess): its export only when
    // `exports`, every live check no once the feature is disposed.
    DesktopBaseDataAccess baseDataAccess(const QString &code, bool exports) const;

    // The shell hears the notifier's changes until the feature is disposed; none (a part the shell
    // lacks, say) is skipped.
    template <typename Notifier>
    Notifier *watched(Notifier *notifier)
    {
        if (!notifier) {
            return nullptr;
        }
        connect(notifier, &ChangeNotifier::changed, m_state.data(), &DesktopShellState::featureChanged);
        m_watched.emplace_back(notifier);
        return notifier;
    }
    // The same, and disposed with the feature.
    template <typename Notifier>
    Notifier *held(Notifier *notifier)
    {
        if (watched(notifier)) {
            m_held.emplace_back(notifier);
        }
        return notifier;
    }
    // Disposed with the feature without the shell hearing it (a controller only its page follows).
    template <typename Notifier>
    Notifier *owned(Notifier *notifier)
    {
        if (notifier) {
            m_held.emplace_back(notifier);
        }
        return notifier;
    }
    // A page context of the feature's, disposed with it.
    DesktopWorkspaceContextController *heldContext();
    // Marks the feature disposed and takes the watched notifiers off the shell; false when it was
    // disposed already. A feature's dispose() then disposes what it holds.
    bool release();

    // A page's action that runs `open(feature, anchor)` while the feature lives (the anchor null once
    // it is gone).
    template <typename Self, typename Open>
    std::function<void()> opener(QWidget *anchor, Open open) const
    {
        QPointer<Self> self(static_cast<Self *>(const_cast<DesktopListFormFeature *>(this)));
        QPointer<QWidget> over(anchor);
        return [self, over, open] {
            if (self) {
                open(*self, over.data());
            }
        };
    }

    // The parts of a list page's inputs the shell always gives: its controller and page context and
    // the export flag of `code` (the feature's own when empty). False once the feature let go of the
    // shell: the page then gets no more than its controller and context.
    template <typename Inputs, typename List>
    bool fillListBasics(Inputs &inputs, List *list, DesktopWorkspaceContextController *context,
                        const QString &code = {}) const
    {
        inputs.controller = list;
        inputs.context = context;
        if (!m_state || m_disposed) {
            return false;
        }
        inputs.mayExport = (code.isEmpty() ? access() : access(code)).allows(DesktopFeatureAction::export_);
        return true;
    }

    // The basics above and the flags of the rights of `code` (the feature's own when empty) the inputs
    // declare, as they are now: `mayRead` (the user may enter it), `mayEdit` and `mayPay`.
    template <typename Inputs, typename List>
    bool fillListRights(Inputs &inputs, List *list, DesktopWorkspaceContextController *context,
                        const QString &code = {}) const
    {
        if (!fillListBasics(inputs, list, context, code)) {
            return false;
        }
        const DesktopFormFeatureAccess rights = code.isEmpty() ? access() : access(code);
        if constexpr (requires { inputs.mayRead; }) {
            inputs.mayRead = rights.enters(rights.feature());
        }
        if constexpr (requires { inputs.mayEdit; }) {
            inputs.mayEdit = rights.allows(DesktopFeatureAction::edit);
        }
        if constexpr (requires { inputs.mayPay; }) {
            inputs.mayPay = rights.allows(DesktopFeatureAction::pay);
        }
        return true;
    }

    // The parts every list page of the feature is given: the basics above, the delete flag of `code`
    // and, while those rights hold, the create opener (`create(feature, anchor)`) and the edit opener
    // (`edit(feature, row, anchor)`), each reaching the feature only while it lives.
    template <typename Self, typename Inputs, typename List, typename Create, typename Edit>
    bool fillListInputs(Inputs &inputs, List *list, DesktopWorkspaceContextController *context,
                        QWidget *anchor, Create create, Edit edit, const QString &code = {}) const
    {
        if (!fillListBasics(inputs, list, context, code)) {
            return false;
        }
        const DesktopFormFeatureAccess rights = code.isEmpty() ? access() : access(code);
        inputs.mayDelete = rights.allows(DesktopFeatureAction::delete_);
        if (rights.allows(DesktopFeatureAction::create)) {
            inputs.create = opener<Self>(anchor, std::move(create));
        }
        QPointer<Self> self(static_cast<Self *>(const_cast<DesktopListFormFeature *>(this)));
        QPointer<QWidget> over(anchor);
        if (rights.allows(DesktopFeatureAction::edit)) {
            inputs.edit = [self, over, edit](const auto &row) {
                if (self) {
                    edit(*self, row, over.data());
                }
            };
        }
        return true;
    }

    // What every form tab's options get (see bindDesktopFormTab), its completion running
    // `complete(feature, tabId)` while the feature lives, its rights those of `code` (the feature's own
    // when empty).
    template <typename Self, typename Options, typename Complete>
    bool bindFormTab(Options &options, const DesktopDestinationPageRequest &request, Complete complete,
                     const QString &code = {}) const
    {
        QPointer<Self> self(static_cast<Self *>(const_cast<DesktopListFormFeature *>(this)));
        const DesktopFormFeatureAccess rights = code.isEmpty() ? access() : access(code);
        // A save whose outcome is unknown runs the same completion with the tab left open: only the
        // list reloads.
        auto reloadList = [self, complete](const QString &tabId) {
            if (self) {
                self->completeListOnly([self, complete, tabId] { complete(*self, tabId); });
            }
        };
        return bindDesktopFormTab(
            options, request, rights.formTabRights(),
            [self, complete](const QString &tabId) {
                if (self) {
                    complete(*self, tabId);
                }
            },
            reloadList);
    }

    // Gives a form tab its controller once bindFormTab() set its rights: a factory tab of a new record
    // shares `shared` (an edit or a resubmission makes its own), an av tab makes one when the page
    // asks, by `makeAv(feature, canSubmit, recordId)` while the feature lives; `recordId` names the
    // record edited or resubmitted, none for a new one.
    template <typename Self, typename Options, typename Controller, typename MakeAv>
    void bindFormController(Options &options, Controller *shared, MakeAv makeAv) const
    {
        const std::optional<QString> recordId = options.resubmit
                                                    ? std::optional<QString>(options.resubmit->businessId())
                                                    : options.editBusinessId;
        if (!m_state->isAv()) {
            if (!recordId) {
                options.controller = shared;
            }
            return;
        }
        QPointer<Self> self(static_cast<Self *>(const_cast<DesktopListFormFeature *>(this)));
        options.createController = [self, makeAv, canSubmit = options.canSubmit, recordId]() -> Controller * {
            return self ? makeAv(*self, canSubmit, recordId) : nullptr;
        };
    }

    // The flag of the feature's one create or edit dialog at a time; a feature with dialogs of
    // several kinds holds a flag per kind beside it.
    const std::shared_ptr<DesktopFormDialogFlag> &dialogFlag() const { return m_dialog; }

    // A create dialog over `context`, shown by `show` under the live create right of `code` (the
    // feature's own when empty), which is also the dialog's submit check; its controller is
    // `make(feature, canCreate)` while the feature lives (null: the dialog makes its own).
    template <typename Self, typename Controller, typename Make>
    DesktopCreateDialogRun<Controller>
    createDialogRun(QWidget *context, decltype(DesktopCreateDialogRun<Controller>::show) show, Make make,
                    const QString &code = {}) const
    {
        const DesktopFormFeatureAccess rights = code.isEmpty() ? access() : access(code);
        DesktopCreateDialogRun<Controller> run;
        run.canCreate = [rights] { return rights.allows(DesktopFeatureAction::create); };
        QPointer<const Self> self(static_cast<const Self *>(this));
        run.createController = [self, make, canCreate = run.canCreate]() -> Controller * {
            return self ? make(*self, canCreate) : nullptr;
        };
        run.show = std::move(show);
        run.context = context;
        return run;
    }

    // Runs a create dialog under its kind's flag while the shell is current; `onSaved` runs after a
    // saved dialog.
    template <typename Controller>
    QCoro::Task<bool> runCreateDialog(std::shared_ptr<DesktopFormDialogFlag> flag,
                                      DesktopCreateDialogRun<Controller> run,
                                      std::function<void()> onSaved) const
    {
        run.isCurrent = currentCheck();
        run.onSaved = std::move(onSaved);
        return runDesktopCreateDialog(std::move(flag), std::move(run));
    }

    // Opens the edit tab of a record while the shell is current and, unless `rightCode` is empty,
    // the user may edit on the domain code of `rightCode`; opened without the catalog check.
    void openEditTab(const QString &tabId, const QString &title, DesktopDestination destination,
                     const QString &recordId, const QString &rightCode);

    // Completes the form of the given tab (see completeDesktopFormSubmission): its list tab is the
    // domain code of `code` (the feature's own when empty), which reloads `list` while the user may
    // enter it. After a save whose outcome is unknown only that list reloads, when its tab is open.
    template <typename List>
    void completeFormTab(const QString &formTabId, List *list, bool reloadsForResubmission,
                         const QString &code = {})
    {
        if (!m_state || m_disposed) {
            return;
        }
        const QString listCode = domainCode(code.isEmpty() ? m_code : code);
        DesktopFormCompletionRow row{listCode, reloadWhileEntered(list, code)};
        row.reloadsForResubmission = reloadsForResubmission;
        completeForm(formTabId, row);
    }

    // Loads the list again while it lives.
    template <typename List>
    static std::function<void()> reloadOf(List *list)
    {
        QPointer<List> guarded(list);
        return [guarded] {
            if (guarded) {
                ignoringFailure(guarded->load());
            }
        };
    }
    // The same, only while the user may enter the domain code of `code` (the feature's own when empty)
    // at that moment.
    template <typename List>
    std::function<void()> reloadWhileEntered(List *list, const QString &code = {}) const
    {
        const DesktopFormFeatureAccess rights = code.isEmpty() ? access() : access(code);
        std::function<void()> reload = reloadOf(list);
        return [rights, reload] {
            if (rights.enters(rights.feature())) {
                reload();
            }
        };
    }

private:
    void completeForm(const QString &formTabId, const DesktopFormCompletionRow &row);

    QPointer<DesktopShellState> m_state;
    // A completion asked for by a save whose outcome is unknown: the form tab stays.
    bool m_reloadingListOnly = false;
    QString m_code;
    std::vector<QPointer<QObject>> m_watched;
    std::shared_ptr<DesktopFormDialogFlag> m_dialog;
    std::vector<QPointer<ChangeNotifier>> m_held;
    std::vector<QPointer<DesktopWorkspaceContextController>> m_heldContexts;
    bool m_disposed = false;
};

// Registers the module of a feature made from the shell state alone, at its creation and release
// ranks.
template <typename Feature, typename Rank>
void registerDesktopFeatureModule(const QString &name, Rank rank)
{
    DesktopShellFeatureModules::registerFeature<Feature>(name, rank.creation, rank.release);
}

// Registers the list page of a destination, filling its tab edge to edge unless `padded`: built from
// the feature's inputs (`inputsOf(feature, kinds...)`, a member function of the shell feature or a
// function given the feature, handed the page last as the widget its dialogs open over when it takes
// one) and given them again when the shell rebuilds its tabs. A feature that holds no controller for
// the destination in this shell (one whose other domain is still to come) leaves it the placeholder
// page; inputs without a `controller` always make a page.
template <typename Feature, typename Page, auto inputsOf, auto... kinds>
void registerDesktopListPage(DesktopDestination destination, QStringList avCounterparts = {},
                             bool padded = false)
{
    static constexpr bool anchored =
        std::is_invocable_v<decltype(inputsOf), const Feature &, decltype(kinds)..., QWidget *>;
    DesktopDestinationPageFactory factory;
    factory.create = [](const DesktopDestinationPageRequest &request) -> QWidget * {
        Feature *feature = request.state ? request.state->template feature<Feature>() : nullptr;
        if (!feature) {
            return nullptr;
        }
        if constexpr (anchored) {
            QWidget *none = nullptr;
            if (!std::invoke(inputsOf, *feature, kinds..., none).controller) {
                return nullptr;
            }
            // The page is the widget its dialogs open over, so its openers are bound once it exists.
            auto *page = new Page(std::invoke(inputsOf, *feature, kinds..., none));
            page->setInputs(std::invoke(inputsOf, *feature, kinds..., page));
            return page;
        } else {
            auto inputs = std::invoke(inputsOf, *feature, kinds...);
            if constexpr (requires { inputs.controller; }) {
                if (!inputs.controller) {
                    return nullptr;
                }
            }
            return new Page(std::move(inputs));
        }
    };
    factory.refresh = [](QWidget *widget, const DesktopDestinationPageRequest &request) {
        Feature *feature = request.state ? request.state->template feature<Feature>() : nullptr;
        if (auto *page = qobject_cast<Page *>(widget); page && feature) {
            if constexpr (anchored) {
                page->setInputs(std::invoke(inputsOf, *feature, kinds..., static_cast<QWidget *>(page)));
            } else {
                page->setInputs(std::invoke(inputsOf, *feature, kinds...));
            }
        }
    };
    factory.padded = padded;
    factory.avCounterparts = std::move(avCounterparts);
    DesktopDestinationPages::registerPage(destination, std::move(factory));
}

// Registers a page of a destination that `build(feature, request)` makes from the shell's feature
// (none while the shell holds no such feature), filling its tab edge to edge; `avOnly` for a page
// whose objects exist only in an av shell.
template <typename Feature, typename Build>
void registerDesktopFeaturePage(DesktopDestination destination, Build build, bool avOnly = false)
{
    DesktopDestinationPageFactory factory;
    factory.create = [build](const DesktopDestinationPageRequest &request) -> QWidget * {
        Feature *feature = request.state ? request.state->template feature<Feature>() : nullptr;
        return feature ? build(*feature, request) : nullptr;
    };
    factory.padded = false;
    factory.avOnly = avOnly;
    DesktopDestinationPages::registerPage(destination, std::move(factory));
}

// Registers the form page of a destination: each tab (new, edit of one record, resubmission) is a
// page of its own, built from the feature's options for the request (`optionsOf`); a record's edit
// tab, when the form has one, is the prefix and the record id under the title.
template <typename Feature, typename Page, auto optionsOf>
void registerDesktopFormPage(DesktopDestination destination, QString editTabPrefix = {},
                             QString editTabTitle = {})
{
    DesktopDestinationPageFactory factory;
    factory.create = [](const DesktopDestinationPageRequest &request) -> QWidget * {
        Feature *feature = request.state ? request.state->template feature<Feature>() : nullptr;
        return feature ? new Page((feature->*optionsOf)(request)) : nullptr;
    };
    factory.identity = &desktopFormTabId;
    factory.padded = false;
    factory.editTabPrefix = std::move(editTabPrefix);
    factory.editTabTitle = std::move(editTabTitle);
    DesktopDestinationPages::registerPage(destination, std::move(factory));
}
