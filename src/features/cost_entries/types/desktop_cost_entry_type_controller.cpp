/*
 * Ties the generic base data controller to cost entry types. The base keeps the state and calls
 * the overrides here, which pass loads and writes to the repository and tell the base how to find
 * a record's id and make a form from it. Only the page result is reshaped on its way through; the
 * other tasks are returned as the repository gives them.
 */
#include "features/cost_entries/types/desktop_cost_entry_type_controller.h"

namespace {

DesktopBaseDataTexts controllerTexts()
{
    DesktopBaseDataTexts texts;
    // The same list that toQueryParameters checks against, so the controller and the request agree
    // on the sortable columns.
    texts.sortColumns = DesktopCostEntryTypeQuery::sortColumns();
    texts.unknownSortColumn = QStringLiteral("不支持的排序列");
    texts.otherRecord = QStringLiteral("成本录入类型详情与当前记录不一致");
    texts.saveRefused = QStringLiteral("当前无法保存，请重新加载表单");
    texts.deleteRefused = QStringLiteral("当前无法删除，请重新选择记录");
    return texts;
}

// Takes the task by value so that it lives in this coroutine's frame: fetchPage has returned long
// before a slow reply arrives, and a reference to its temporary would dangle.
QCoro::Task<DesktopCostEntryTypeControllerBase::Page> pageOf(QCoro::Task<DesktopCostEntryTypeListResult> list)
{
    DesktopCostEntryTypeListResult result = co_await std::move(list);
    co_return DesktopCostEntryTypeControllerBase::Page{std::move(result.rows), result.total};
}

} // namespace

DesktopCostEntryTypeController::DesktopCostEntryTypeController(DesktopCostEntryTypeRepository repository,
                                                               QObject *parent)
    : DesktopCostEntryTypeControllerBase(DesktopCostEntryTypeQuery(), controllerTexts(), parent)
    , m_repository(std::move(repository))
{}

DesktopCostEntryTypeController::~DesktopCostEntryTypeController() = default;

QCoro::Task<DesktopCostEntryTypeController::Page>
DesktopCostEntryTypeController::fetchPage(DesktopCostEntryTypeQuery query)
{
    return pageOf(m_repository.list(std::move(query)));
}

QCoro::Task<DesktopCostEntryType> DesktopCostEntryTypeController::fetchRecord(QString id)
{
    return m_repository.detail(std::move(id));
}

QCoro::Task<void> DesktopCostEntryTypeController::fetchCreate(DesktopCostEntryTypeForm form)
{
    return m_repository.create(std::move(form));
}

QCoro::Task<void> DesktopCostEntryTypeController::fetchUpdate(DesktopCostEntryTypeForm form)
{
    return m_repository.update(std::move(form));
}

QCoro::Task<void> DesktopCostEntryTypeController::fetchRemoval(QStringList ids)
{
    return m_repository.removeMany(std::move(ids));
}

QString DesktopCostEntryTypeController::idOf(const DesktopCostEntryType &record) const
{
    return record.typeId;
}

QString DesktopCostEntryTypeController::formIdOf(const DesktopCostEntryTypeForm &form) const
{
    // Empty for a form from blankForm(), which is how a new type differs from a stored one.
    return form.typeId;
}

DesktopCostEntryTypeForm DesktopCostEntryTypeController::formOf(const DesktopCostEntryType &record) const
{
    return DesktopCostEntryTypeForm::fromRecord(record);
}

DesktopCostEntryTypeForm DesktopCostEntryTypeController::blankForm() const
{
    return DesktopCostEntryTypeForm::blank();
}
