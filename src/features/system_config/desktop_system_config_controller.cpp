/*
 * Connects the shared base-data controller to the system parameter repository. The base is given
 * the texts and an empty query, and the fetch functions here pass its reads and writes on to the
 * repository. The id and form functions tell it how records and forms relate. Refreshing the cache
 * is the one write added beyond these.
 */
#include "features/system_config/desktop_system_config_controller.h"

namespace {

// Only these three texts are set; the other fields keep the defaults of DesktopBaseDataTexts.
DesktopBaseDataTexts controllerTexts()
{
    DesktopBaseDataTexts texts;
    texts.otherRecord = QStringLiteral("参数设置详情与当前记录不一致");
    texts.saveRefused = QStringLiteral("当前无法保存，请重新加载表单");
    texts.deleteRefused = QStringLiteral("当前无法删除，请重新选择记录");
    return texts;
}

} // namespace

DesktopSystemConfigController::DesktopSystemConfigController(DesktopSystemConfigRepository repository,
                                                             QObject *parent)
    : DesktopSystemConfigControllerBase(DesktopSystemConfigQuery(), controllerTexts(), parent)
    , m_repository(std::move(repository))
{}

DesktopSystemConfigController::~DesktopSystemConfigController() = default;

DesktopSystemConfigExport DesktopSystemConfigController::exporter() const
{
    // Exports read through the same repository as the list, so both use the same operations and
    // checks.
    return DesktopSystemConfigExport(m_repository);
}

QCoro::Task<void> DesktopSystemConfigController::refreshCache()
{
    // The lambda captures this local copy and not the controller, so the write itself does not
    // depend on the controller's member.
    const DesktopSystemConfigRepository repository = m_repository;
    return runWrite([repository] { return repository.refreshCache(); }, QStringLiteral("当前无法刷新缓存"));
}

QCoro::Task<DesktopSystemConfigController::Page>
DesktopSystemConfigController::fetchPage(DesktopSystemConfigQuery query)
{
    return m_repository.list(std::move(query));
}

QCoro::Task<DesktopSystemConfig> DesktopSystemConfigController::fetchRecord(QString id)
{
    return m_repository.detail(std::move(id));
}

QCoro::Task<void> DesktopSystemConfigController::fetchCreate(DesktopSystemConfigForm form)
{
    return m_repository.create(std::move(form));
}

QCoro::Task<void> DesktopSystemConfigController::fetchUpdate(DesktopSystemConfigForm form)
{
    return m_repository.update(std::move(form));
}

QCoro::Task<void> DesktopSystemConfigController::fetchRemoval(QStringList ids)
{
    return m_repository.removeMany(std::move(ids));
}

QString DesktopSystemConfigController::idOf(const DesktopSystemConfig &record) const
{
    return record.configId;
}

// The id decides where a form can go: DesktopSystemConfigApi refuses a create whose form has a
// configId and an update whose configId is blank.
QString DesktopSystemConfigController::formIdOf(const DesktopSystemConfigForm &form) const
{
    return form.configId;
}

DesktopSystemConfigForm DesktopSystemConfigController::formOf(const DesktopSystemConfig &record) const
{
    return DesktopSystemConfigForm::fromRecord(record);
}

DesktopSystemConfigForm DesktopSystemConfigController::blankForm() const
{
    return DesktopSystemConfigForm();
}
