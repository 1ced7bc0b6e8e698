#include "kit/list_page/desktop_list_page_definition.h"

DesktopListPageDefinition::Delete DesktopListPageDefinition::Delete::of(QString dialogName, QString noun,
                                                                        QString measure, Name name)
{
    Delete remove;
    remove.dialogName = std::move(dialogName);
    remove.singleTitle = QStringLiteral("删除") + noun;
    remove.batchTitle = QStringLiteral("批量删除") + noun;
    if (name == Name::afterNoun) {
        remove.singleText = [noun](const QString &shown) {
            return QStringLiteral("确定删除") + noun + QStringLiteral("“") + shown + QStringLiteral("”吗？");
        };
    } else {
        remove.singleText = [noun](const QString &shown) {
            return QStringLiteral("确定删除“") + shown + QStringLiteral("”的") + noun +
                   QStringLiteral("吗？");
        };
    }
    remove.batchText = [noun, measure](int count) {
        return QStringLiteral("确定删除当前页选中的 %1 ").arg(count) + measure + noun +
               QStringLiteral("吗？");
    };
    return remove;
}

DesktopListFilterSpec::Select DesktopListFilterSpec::Select::of(QString key, QString label,
                                                                QString objectName, QList<Option> options,
                                                                int inputWidth)
{
    Select select;
    select.key = std::move(key);
    select.label = std::move(label);
    select.objectName = std::move(objectName);
    select.options = std::move(options);
    select.inputWidth = inputWidth;
    return select;
}

std::function<void(QMap<QString, QString> &, QString &, QString &)>
DesktopListPageDefinition::droppingFilter(QString key, std::function<bool()> offered)
{
    return [key = std::move(key), offered = std::move(offered)](QMap<QString, QString> &filters,
                                                                QString &sortColumn, QString &sortDirection) {
        if (offered && offered()) {
            return;
        }
        filters.insert(key, QString());
        filters.insert(QStringLiteral("draft.") + key, QString());
        if (sortColumn == key) {
            sortColumn.clear();
            sortDirection.clear();
        }
    };
}
