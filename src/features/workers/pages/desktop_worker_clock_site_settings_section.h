#pragma once

#include "features/workers/desktop_worker_factory_config.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class DesktopButton;
class DesktopErrorNotice;
class DesktopReadonlyInput;
class DesktopSegmentSelect;
class DesktopSwitch;
class DesktopTag;
class DesktopTextCounter;
class DesktopTextInput;
class DesktopWorkerClockSiteController;
class QGridLayout;
class QLabel;
class QProgressBar;

// The tenant's worker-app opening settings above the clock-in site list: the capability and opening
// tags (the second following unsaved switches), the hint without the capability, the load's progress
// and failure, the three switches (three, two or one to a row by width), the status, the factory name,
// the remark with its counter, and for editors the save with its error after its own save. Loaded
// settings are copied into the fields only when their revision is new, so unsaved edits stay.
class DesktopWorkerClockSiteSettingsSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerClockSiteSettingsSection)

public:
    explicit DesktopWorkerClockSiteSettingsSection(DesktopWorkerClockSiteController *controller,
                                                   QWidget *parent = nullptr);

    // Whether the fields may be edited now.
    bool editable() const;
    // The settings as the fields hold them, untrimmed.
    DesktopWorkerFactoryConfig draft() const;
    // Forgets that a save was tried, so a site save's error is not shown here.
    void clearSaveAttempt();
    // How many switches stand in one row at the section's width.
    int switchesPerRow() const { return m_perRow; }

    DesktopTag *capabilityTag() const { return m_capabilityTag; }
    DesktopTag *openingTag() const { return m_openingTag; }
    DesktopSwitch *enabledSwitch() const { return m_enabled; }
    DesktopSwitch *auditSwitch() const { return m_audit; }
    DesktopSwitch *projectSwitch() const { return m_project; }
    DesktopSegmentSelect *statusChoice() const { return m_status; }
    DesktopReadonlyInput *factoryName() const { return m_factoryName; }
    DesktopTextInput *remark() const { return m_remark; }
    DesktopButton *saveButton() const { return m_save; }
    QLabel *actionError() const { return m_actionError; }
    QString remarkCounterText() const;

    // What the save button runs.
    void save();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void adopt();
    void refresh();
    void placeSwitches();
    void setSwitch(bool DesktopWorkerFactoryConfig::*field, bool value);
    static QCoro::Task<void> runSave(QPointer<DesktopWorkerClockSiteSettingsSection> self);

    QPointer<DesktopWorkerClockSiteController> m_controller;
    // The fields.
    DesktopWorkerFactoryConfig m_fields;
    int m_adoptedRevision = -1;
    bool m_saveAttempted = false;
    int m_perRow = 0;

    DesktopTag *m_capabilityTag = nullptr;
    DesktopTag *m_openingTag = nullptr;
    QLabel *m_capabilityHint = nullptr;
    QProgressBar *m_progress = nullptr;
    DesktopErrorNotice *m_loadError = nullptr;
    QGridLayout *m_switchGrid = nullptr;
    QList<QWidget *> m_switchFields;
    DesktopSwitch *m_enabled = nullptr;
    DesktopSwitch *m_audit = nullptr;
    DesktopSwitch *m_project = nullptr;
    DesktopSegmentSelect *m_status = nullptr;
    DesktopReadonlyInput *m_factoryName = nullptr;
    DesktopTextInput *m_remark = nullptr;
    DesktopTextCounter *m_remarkCounter = nullptr;
    DesktopButton *m_save = nullptr;
    QLabel *m_actionError = nullptr;
    QWidget *m_tagRow = nullptr;
};
