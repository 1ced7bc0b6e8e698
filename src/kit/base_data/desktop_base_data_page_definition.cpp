#include "kit/base_data/desktop_base_data_page_definition.h"

bool DesktopBaseDataAccess::sameFlags(const DesktopBaseDataAccess &other) const
{
    return read == other.read && create == other.create && edit == other.edit && remove == other.remove &&
           exportList == other.exportList;
}

DesktopBaseDataPageTexts DesktopBaseDataPageTexts::of(const QString &noun)
{
    DesktopBaseDataPageTexts texts;
    texts.noun = noun;
    texts.noAccess = QStringLiteral("当前没有") + noun + QStringLiteral("访问权限");
    texts.detailTitle = noun + QStringLiteral("详情");
    texts.createTitle = QStringLiteral("新增") + noun;
    texts.editTitle = QStringLiteral("修改") + noun;
    texts.formLoading = QStringLiteral("加载") + noun + QStringLiteral("表单");
    texts.deleteTitle = QStringLiteral("删除") + noun;
    texts.unnamed = QStringLiteral("此") + noun;
    return texts;
}

QString DesktopBaseDataPageTexts::deleteOne(const QString &name) const
{
    return QStringLiteral("确定删除“") + (name.trimmed().isEmpty() ? unnamed : name) +
           QStringLiteral("”吗？");
}

QString DesktopBaseDataPageTexts::deleteMany(int count) const
{
    return QStringLiteral("确定删除选中的 ") + QString::number(count) + QStringLiteral(" 条") + noun +
           QStringLiteral("吗？");
}
