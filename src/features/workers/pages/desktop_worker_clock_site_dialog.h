#pragma once

#include "features/workers/desktop_worker_clock_site.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopFormFrame;
class DesktopPagedOptionSelect;
class DesktopSegmentSelect;
class DesktopTextCounter;
class DesktopTextInput;
class DesktopWorkerClockSiteController;
class QLabel;

// The form of one clock-in site in its dialog: the project, name, address, coordinates with their
// note, radius, status and remark. A submit checks the coordinates' pattern, then the site's own
// rules, and saves through the controller with the hosting tab marked busy; the dialog closes once
// saved. It asks before a close only when a value differs from the one it opened with.
class DesktopWorkerClockSiteDialog final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerClockSiteDialog)

public:
    using Busy = std::function<void(bool)>;

    // `site` none for a new one; `onCancel` is a close request, `onSaved` runs once saved.
    DesktopWorkerClockSiteDialog(DesktopWorkerClockSiteController *controller,
                                 std::optional<DesktopWorkerClockSite> site, Busy busy,
                                 std::function<void()> onCancel, std::function<void()> onSaved,
                                 QWidget *parent = nullptr);

    // Whether the controller lets this site be saved now.
    bool allowed() const;
    // The project, the status and the six texts, as they stand.
    QStringList values() const;
    bool hasChanges() const { return values() != m_opening; }
    const std::optional<QString> &localError() const { return m_localError; }

    DesktopFormFrame *frame() const { return m_frame; }
    DesktopPagedOptionSelect *projectSelect() const { return m_project; }
    DesktopTextInput *input(const QString &key) const;
    DesktopSegmentSelect *statusChoice() const { return m_status; }
    QLabel *refusal() const { return m_refusal; }

    void submit();

    // The decimals a coordinate takes.
    static constexpr int coordinatePlaces = 6;
    // The number at the field's places in its shortest form, a whole number with ".0".
    static QString coordinateText(double value);

private:
    void refresh();
    static QCoro::Task<void> runSave(QPointer<DesktopWorkerClockSiteDialog> self,
                                     DesktopWorkerClockSite site);

    QPointer<DesktopWorkerClockSiteController> m_controller;
    std::optional<DesktopWorkerClockSite> m_site;
    Busy m_busy;
    std::function<void()> m_onSaved;
    QString m_projectId;
    QString m_statusValue;
    QStringList m_opening;
    std::optional<QString> m_localError;

    DesktopFormFrame *m_frame = nullptr;
    DesktopPagedOptionSelect *m_project = nullptr;
    DesktopSegmentSelect *m_status = nullptr;
    QLabel *m_refusal = nullptr;
    QWidget *m_fields = nullptr;
    QList<QPair<QString, DesktopTextInput *>> m_inputs;
    DesktopTextCounter *m_remarkCounter = nullptr;
};

// Shows the dialog for a new site (none) or an edit in a modal dialog over `context`; true once
// saved. `busy` is the hosting tab's busy mark, if any.
QCoro::Task<bool> showDesktopWorkerClockSiteDialog(QWidget *context,
                                                   DesktopWorkerClockSiteController *controller,
                                                   std::optional<DesktopWorkerClockSite> site,
                                                   DesktopWorkerClockSiteDialog::Busy busy);
