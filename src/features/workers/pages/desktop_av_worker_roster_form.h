#pragma once

#include "core/async/desktop_latest_load.h"
#include "features/workers/av_worker_roster.h"
#include "features/workers/worker_management_member_options.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/forms/desktop_form_layout.h"
#include "kit/select/desktop_multi_option_select.h"
#include "shell/navigation/desktop_feature_action.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class AvWorkerRosterController;
class DesktopErrorNotice;
class DesktopFormField;
class DesktopFormFrame;
class DesktopTextInput;

// The roster's form dialog: registers a worker, edits a registration or shows one read-only. The
// twelve fields stand in the dialog form of the form frame; every read, save and right goes through
// the controller. It closes its route with true once saved, and by itself (after the frame, with its
// discard question) when the right to stay is gone and no save runs. Its text fields, the passwords
// and the identity card among them, are emptied when it goes.
class DesktopAvWorkerRosterForm final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopAvWorkerRosterForm)

public:
    static inline const QString namePrefix = QStringLiteral("roster-");
    // A page of project options; a full page may have a next one.
    static constexpr int projectPageSize = 50;

    // The controller outlives the form; `onChange` hears every edit; `route` is the dialog it stands in.
    DesktopAvWorkerRosterForm(AvWorkerRosterController *controller, std::optional<QString> memberId,
                              bool readOnly, std::function<void()> onChange, DesktopModalRoute *route,
                              QWidget *parent = nullptr);
    ~DesktopAvWorkerRosterForm() override;

    DesktopFormFrame *frame() const { return m_frame; }
    bool isDirty() const { return m_dirty; }
    bool isReadOnly() const { return m_readOnly; }
    // The open discard question, if any.
    DesktopModalRoute *discardRoute() const { return m_discardRoute; }
    const QList<WorkerManagementProjectOption> &projectOptions() const { return m_projectOptions; }
    bool hasMoreProjects() const { return m_moreProjects; }

    // The form's buttons, as the frame runs them.
    void save();
    void cancel();

private:
    bool allowed() const;
    DesktopFeatureAction action() const;
    void build();
    void refresh();
    void controllerChanged();
    // Applies the change, marks the form dirty and tells the page, in one rebuild.
    void edit(const std::function<void()> &change);
    // A text was typed: the form is dirty and the page hears it.
    void typed();
    AvWorkerRosterCommand command() const;
    void load();
    void loadProjects(bool newSearch, std::optional<QString> keyword = std::nullopt);
    void fill(const AvWorkerRoster &roster);
    void closeAfterFrame();
    QList<QString> dictionaryChoices(const QList<WorkerManagementDictOption> &options,
                                     const QString &value) const;

    static QCoro::Task<void> runLoad(QPointer<DesktopAvWorkerRosterForm> self, quint64 stamp);
    static QCoro::Task<void> runProjects(QPointer<DesktopAvWorkerRosterForm> self, quint64 stamp,
                                         bool newSearch, int page, QString keyword);
    static QCoro::Task<void> runSave(QPointer<DesktopAvWorkerRosterForm> self, AvWorkerRosterCommand command);
    static QCoro::Task<void> runCancel(QPointer<DesktopAvWorkerRosterForm> self);

    QPointer<AvWorkerRosterController> m_controller;
    std::optional<QString> m_memberId;
    bool m_readOnly = false;
    std::function<void()> m_onChange;
    QPointer<DesktopModalRoute> m_route;
    QPointer<DesktopModalRoute> m_discardRoute;
    DesktopFormLayout m_layout{true};

    // The seven texts by key, and their fields.
    QHash<QString, DesktopTextInput *> m_texts;
    QHash<QString, DesktopFormField *> m_fields;
    // The same fields bound in the form's order, for their messages and the first invalid one.
    DesktopFormFieldErrors<QString> m_errorFields;
    DesktopOptionSelect<QString> *m_workType = nullptr;
    DesktopOptionSelect<QString> *m_employmentType = nullptr;
    DesktopOptionSelect<QString> *m_skillLevel = nullptr;
    DesktopOptionSelect<QString> *m_scope = nullptr;
    DesktopMultiOptionSelect<QString> *m_projects = nullptr;
    DesktopErrorNotice *m_optionsNotice = nullptr;
    DesktopFormFrame *m_frame = nullptr;

    std::optional<AvWorkerRoster> m_roster;
    QString m_workTypeValue;
    QString m_employmentTypeValue;
    QString m_skillLevelValue;
    QString m_scopeValue = QStringLiteral("all");
    QStringList m_projectIds;
    QHash<QString, QString> m_projectNames;
    QList<WorkerManagementProjectOption> m_projectOptions;
    FieldErrors<QString> m_errors;
    // The registration read for the form (handed on to m_roster once read) and why it failed, in the
    // controller's words.
    DesktopLatestLoad<std::optional<AvWorkerRoster>> m_detail;
    bool m_dirty = false;
    // The page of project options asked for last; a page read is merged into m_projectOptions.
    DesktopLatestLoad<QList<WorkerManagementProjectOption>> m_projectLoad{
        [](const std::exception_ptr &) { return QStringLiteral("项目加载失败，点击重试"); }};
    bool m_moreProjects = true;
    bool m_lastLoadNew = true;
    bool m_closing = false;
    int m_projectPage = 0;
    QString m_projectKeyword;
    // The keyword in the search box, put back when the menu is built again.
    QString m_typedKeyword;
    // What the project menu's entries after the options last showed.
    QString m_extraSignature;
};
