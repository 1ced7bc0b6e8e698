#pragma once

#include "core/change_notifier.h"
#include "core/state/form_submit_state.h"
#include "features/labor/dict_item_vo.h"
#include "features/labor/labor_gateway.h"
#include "features/labor/labor_project_option_vo.h"
#include "features/labor/labor_report_submit_bo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>
#include <optional>

// The labour report form's data in either domain, over its gateway: the five option lists, the edit
// load and the saves with the shared submit state. The lists load together and are replaced together;
// they load again only when forced or while no project is known.
class LaborAccountingController final : public ChangeNotifier, public BusinessFormStateMixin
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LaborAccountingController)

public:
    static inline const QString savingMessage = QStringLiteral("正在保存");
    static inline const QString sceneDictType = QStringLiteral("erp_report_scene_type");
    static inline const QString workTypeDictType = QStringLiteral("erp_price_work_type");
    static inline const QString employmentTypeDictType = QStringLiteral("erp_employment_type");
    static inline const QString skillLevelDictType = QStringLiteral("erp_skill_level");
    static constexpr int optionProjectPageSize = 50;

    // Without a gateway: the factory repository on the management realm's client.
    explicit LaborAccountingController(std::shared_ptr<LaborGateway> gateway = {}, QObject *parent = nullptr);
    ~LaborAccountingController() override;

    const std::shared_ptr<LaborGateway> &gateway() const { return m_gateway; }

    const QList<LaborProjectOptionVo> &projects() const { return m_projects; }
    const QList<DictItemVo> &scenes() const { return m_scenes; }
    const QList<DictItemVo> &workTypes() const { return m_workTypes; }
    const QList<DictItemVo> &employmentTypes() const { return m_employmentTypes; }
    const QList<DictItemVo> &skillLevels() const { return m_skillLevels; }
    bool isLoading() const { return m_loading; }
    // The user message of the last failed option load; none after one that succeeded.
    const std::optional<QString> &optionsError() const { return m_optionsError; }
    // The message of the failed submit; none in every other state.
    std::optional<QString> errorMessage() const { return formSubmitError(); }

    // Returns at once while a load runs or, unless forced, once projects are known. The first 50
    // projects and the four dictionaries are read at once; when one fails no list changes and the
    // failure's user message is kept.
    QCoro::Task<void> loadOptions(bool force = false);
    // Kept nowhere: a reply that is no longer current is the caller's to drop.
    QCoro::Task<QList<LaborProjectOptionVo>> loadProjectPage(QString keyword, int pageSize);
    // Listeners hear the load's start and end; a failure is passed on after they heard of it.
    QCoro::Task<LaborReportSubmitBo> loadForEdit(QString reportId);
    // True when the new report was saved; false when a save was running (nothing changes) or the save
    // failed (the submit state keeps the failure).
    QCoro::Task<bool> submit(LaborReportSubmitBo report);
    // Throws StateError "正在保存" while a save runs (the state left as it is), else the save's failure
    // after the state kept it.
    QCoro::Task<void> update(LaborReportSubmitBo report);

protected:
    void notifyFormStateListeners() override;

private:
    static QCoro::Task<void> save(QPointer<LaborAccountingController> self,
                                  std::shared_ptr<LaborGateway> gateway, LaborReportSubmitBo report,
                                  bool existing);

    std::shared_ptr<LaborGateway> m_gateway;
    QList<LaborProjectOptionVo> m_projects;
    QList<DictItemVo> m_scenes;
    QList<DictItemVo> m_workTypes;
    QList<DictItemVo> m_employmentTypes;
    QList<DictItemVo> m_skillLevels;
    bool m_loading = false;
    std::optional<QString> m_optionsError;
};
