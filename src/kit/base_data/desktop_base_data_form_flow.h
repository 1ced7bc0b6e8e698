#pragma once

#include "kit/base_data/desktop_base_data_page_definition.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

#include <functional>

class ChangeNotifier;
class DesktopBaseDataControllerBase;
class DesktopModalRoute;
class QWidget;

// The form dialog of a base-data page: a new record or a record's edit, under the right each needs
// at the moment of use. In the list tool bar layout an edit opens once the record's fresh detail is
// read (a failed read is an error toast), one opening edit at a time, and leaves its record selected.
class DesktopBaseDataFormFlow final
{
    Q_DISABLE_COPY_MOVE(DesktopBaseDataFormFlow)

public:
    struct Calls
    {
        std::function<bool()> canCreate;
        std::function<bool()> canEdit;
        // The page's one dialog at a time: whether one is open, and the form's route (none once closed).
        std::function<bool()> dialogOpen;
        std::function<void(DesktopModalRoute *route)> setDialog;
        std::function<void(const QString &id)> highlight;
        std::function<void()> rebuild;
    };

    // The definition outlives the flow; the page, the controller and the notifier are guarded.
    DesktopBaseDataFormFlow(QWidget *page, const DesktopBaseDataPageDefinition &definition,
                            QPointer<DesktopBaseDataControllerBase> controller, ChangeNotifier *permissions,
                            Calls calls);

    // A new record without an id, else the record of the id.
    void open(const QString &id);
    void edit(const QString &id);
    // An edit is waiting for the record's fresh detail.
    bool isEditOpening() const { return m_editOpening; }

private:
    bool listLayout() const;
    static QCoro::Task<void> runEdit(QPointer<QWidget> page, DesktopBaseDataFormFlow *flow, QString id);
    static QCoro::Task<void> runForm(QPointer<QWidget> page, DesktopBaseDataFormFlow *flow, QString id,
                                     bool prepared);

    QPointer<QWidget> m_page;
    const DesktopBaseDataPageDefinition &m_definition;
    QPointer<DesktopBaseDataControllerBase> m_controller;
    QPointer<ChangeNotifier> m_permissions;
    Calls m_calls;
    bool m_editOpening = false;
};
