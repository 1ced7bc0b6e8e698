/*
 * Works out what the user may do on a base-data page and words its messages. Each right as it
 * stands now needs its flag and its live check, and create, edit, delete and export also need the
 * read right, so losing read withdraws them all. The texts grow from one noun: `of` fills the
 * shared set, `ofList` calls it and overwrites what the list tool bar words differently, and the
 * delete questions are joined from those fields when asked.
 */
#include "kit/base_data/desktop_base_data_page_definition.h"

bool DesktopBaseDataAccess::sameFlags(const DesktopBaseDataAccess &other) const
{
    // The five checks stay out of the comparison, as std::function has no equality between two
    // functions; a change of checks alone still counts as the same.
    return read == other.read && create == other.create && edit == other.edit && remove == other.remove &&
           exportList == other.exportList;
}

namespace {

bool allowedNow(bool flag, const std::function<bool()> &check)
{
    // A missing check refuses: calling an empty std::function would throw. A false flag skips the
    // check.
    return flag && check && check();
}

} // namespace

bool DesktopBaseDataAccess::canRead() const
{
    return allowedNow(read, canReadNow);
}

bool DesktopBaseDataAccess::canCreate() const
{
    return canRead() && allowedNow(create, canCreateNow);
}

bool DesktopBaseDataAccess::canEdit() const
{
    return canRead() && allowedNow(edit, canEditNow);
}

bool DesktopBaseDataAccess::canDelete() const
{
    return canRead() && allowedNow(remove, canDeleteNow);
}

bool DesktopBaseDataAccess::canExport() const
{
    return canRead() && allowedNow(exportList, canExportNow);
}

bool DesktopBaseDataAccess::mayTick(DesktopBaseDataCheckRights rights, bool now) const
{
    if (rights == DesktopBaseDataCheckRights::deleteOnly) {
        return now ? canDelete() : remove;
    }
    // With edit set and remove unset, this gives true where deleteOnly gives false. The flag
    // answer ignores the read right; the answer for now includes it through canEdit and canDelete.
    return now ? canEdit() || canDelete() : edit || remove;
}

bool DesktopBaseDataAccess::lostChangeSince(const DesktopBaseDataAccess &before) const
{
    // Only a fall from true to false counts, so a gained right, or a lost read or export flag,
    // gives false.
    return (before.create && !create) || (before.edit && !edit) || (before.remove && !remove);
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

DesktopBaseDataPageTexts DesktopBaseDataPageTexts::ofList(const QString &noun)
{
    DesktopBaseDataPageTexts texts = of(noun);
    texts.loading = QStringLiteral("正在加载") + noun;
    texts.empty = QStringLiteral("暂无") + noun;
    texts.refreshTool = QStringLiteral("刷新") + noun;
    texts.exportTool = QStringLiteral("导出") + noun;
    texts.deleteManyTitle = QStringLiteral("批量删除") + noun;
    texts.deleteManyPrefix = QStringLiteral("确定删除当前页选中的 ");
    texts.noDeleteRight = QStringLiteral("当前无删除权限");
    texts.deleted.clear();
    texts.detailClose = QStringLiteral("取消");
    texts.editAction = QStringLiteral("编辑");
    texts.discardTitle = QStringLiteral("放弃") + noun + QStringLiteral("修改？");
    texts.discardMessage = QStringLiteral("存在未保存修改，关闭后将丢失这些内容。");
    texts.noSaveRight = QStringLiteral("当前无保存权限");
    return texts;
}

QString DesktopBaseDataPageTexts::deleteOne(const QString &name) const
{
    // Trimming serves the blank test alone; a name with outer spaces is shown as it is.
    return deleteOnePrefix + (name.trimmed().isEmpty() ? unnamed : name) + deleteOneSuffix;
}

QString DesktopBaseDataPageTexts::deleteMany(int count) const
{
    // `ofList("客户")` with a count of 3 gives "确定删除当前页选中的 3 条客户吗？".
    return deleteManyPrefix + QString::number(count) + deleteManyMeasure + noun + QStringLiteral("吗？");
}
