/*
 * Maps section titles and feature codes to icon names and paints an icon by name. Two hash tables,
 * each built on first use and then only read, hold the choices, and a lookup that misses gets a
 * fallback icon. The fixed names for home, messages and the chevron stand outside the tables, so
 * allIconNames gathers them separately. Painting takes the kit's glyph when it has one and
 * otherwise lets the icon font form the glyph from the name.
 */
#include "shell/main/desktop_shell_icons.h"

#include "kit/icons/desktop_icon_engine.h"
#include "kit/icons/desktop_icon_names.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QHash>
#include <QtGui/QPainter>

#include <utility>

namespace {

// The table is written by icon, because several codes share one, and turned round once into a
// lookup by code. The row for "inventory_2", for example, becomes four entries with that same
// value.
const QHash<QString, QString> &featureIcons()
{
    static const QHash<QString, QString> icons = [] {
        const std::pair<const char *, QStringList> table[] = {
            {"person_outline", {"todo_apply", "personal_performance", "av_personal_performance"}},
            {"inbox", {"todo_wait"}},
            {"task_alt", {"todo_finish"}},
            {"copy_all", {"todo_copy"}},
            {"inventory_2",
             {"inventory", "av_inventory", "av_project_inventory_dashboard", "base_material_standard"}},
            {"receipt_long",
             {"av_inventory_ledger_page", "project_cost_entry", "av_project_cost_entry", "project_payable",
              "av_project_payable", "base_invoice_item"}},
            {"swap_horiz", {"av_material_issue"}},
            {"folder_copy", {"av_project_establish"}},
            {"payments", {"payment_project", "wage_details", "av_wage_details"}},
            {"account_balance", {"payment_general"}},
            {"account_balance_wallet", {"project_settlement", "av_project_settlement"}},
            {"receipt",
             {"expense_apply", "av_expense_apply", "reimbursement_details", "av_reimbursement_details"}},
            {"request_quote", {"invoice_apply", "av_invoice_apply"}},
            {"insights", {"business_dashboard"}},
            {"trending_up", {"receivable_dashboard", "av_receivable_dashboard"}},
            {"trending_down", {"expenditure_dashboard", "av_expenditure_dashboard"}},
            {"person_add_alt", {"av_worker_pre_register"}},
            {"compare_arrows", {"av_offset_dashboard"}},
            {"assessment", {"performance_details", "av_performance_details"}},
            {"analytics", {"av_business_dashboard"}},
            {"leaderboard", {"customer_ranking", "av_customer_ranking"}},
            {"tune", {"warning_configuration", "av_warning_configuration"}},
            {"notifications_active", {"warning_notifications", "av_warning_notifications"}},
            {"category", {"workflow_category", "base_cost_entry_type"}},
            {"functions", {"workflow_spel"}},
            {"account_tree", {"workflow_definition", "system_department_management"}},
            {"percent", {"base_ratio"}},
            {"local_shipping", {"base_supplier"}},
            {"business", {"base_invoice_profile", "base_invoice_issuer"}},
            {"calculate", {"base_labor_calculation_rule"}},
            {"badge", {"worker_management", "worker_profiles", "av_worker_profiles"}},
            {"how_to_reg", {"worker_member_audit", "av_worker_member_audit"}},
            {"access_time", {"worker_attendance", "av_worker_attendance"}},
            {"location_on", {"worker_clock_sites", "av_worker_clock_sites"}},
            {"groups", {"labor_accounting", "av_labor_accounting"}},
            {"swap_vert_circle", {"material_issue"}},
            {"move_to_inbox", {"warehouse_in_add"}},
            {"outbox", {"warehouse_out_add"}},
            {"manage_accounts", {"system_user_management"}},
            {"admin_panel_settings", {"system_role_management"}},
            {"menu_open", {"system_menu_management"}},
            {"work_outline", {"system_post_management"}},
            {"book", {"system_dictionary_management"}},
            {"settings_suggest", {"system_parameter_management"}},
            {"campaign", {"system_notice_management"}},
            {"history", {"system_operation_logs"}},
            {"login", {"system_login_logs"}},
            {"cloud_queue", {"system_file_management"}},
            {"devices", {"system_client_management"}},
            {"send", {"system_push_send_records"}},
        };
        QHash<QString, QString> map;
        for (const auto &[icon, codes] : table) {
            for (const QString &code : codes) {
                // insert replaces an existing key, so a code listed under two icons would take the
                // later row's. Keep each code in one row.
                map.insert(code, QString::fromLatin1(icon));
            }
        }
        return map;
    }();
    return icons;
}

// Keyed by the displayed title itself, so a section whose title changes loses its icon here until
// the key changes with it.
const QHash<QString, QString> &sectionIcons()
{
    static const QHash<QString, QString> icons{
        {QStringLiteral("我的任务"), QStringLiteral("assignment")},
        {QStringLiteral("项目管理"), QStringLiteral("folder_copy")},
        {QStringLiteral("生产管理"), QStringLiteral("precision_manufacturing")},
        {QStringLiteral("付款申请"), QStringLiteral("request_quote")},
        {QStringLiteral("财务管理"), QStringLiteral("account_balance")},
        {QStringLiteral("工人端管理"), QStringLiteral("groups")},
        {QStringLiteral("智慧中台"), QStringLiteral("insights")},
        {QStringLiteral("工作流"), QStringLiteral("account_tree")},
        {QStringLiteral("基础设置"), QStringLiteral("tune")},
        {QStringLiteral("系统管理"), QStringLiteral("admin_panel_settings")},
    };
    return icons;
}

// Kept in a function so that sectionIcon and allIconNames use the same name; a fallback changed
// here reaches both.
const QString &sectionFallbackIcon()
{
    static const QString icon = QStringLiteral("grid_view");
    return icon;
}

const QString &featureFallbackIcon()
{
    static const QString icon = QStringLiteral("fact_check");
    return icon;
}

} // namespace

namespace DesktopShellIcons {

QString sectionIcon(const QString &sectionTitle)
{
    // The match is exact: a title with an extra space, or an empty one, gets "grid_view".
    return sectionIcons().value(sectionTitle, sectionFallbackIcon());
}

QString featureIcon(const QString &featureCode)
{
    // Codes with and without the "av_" prefix are separate keys. "av_material_issue" gives
    // "swap_horiz" while "material_issue" gives "swap_vert_circle", so the prefix must not be
    // stripped before the lookup.
    return featureIcons().value(featureCode, featureFallbackIcon());
}

QString homeIcon()
{
    return QStringLiteral("dashboard");
}

QString messagesIcon()
{
    return QStringLiteral("chat_bubble_outline");
}

QString groupChevronIcon()
{
    return QStringLiteral("chevron_right");
}

QStringList allIconNames()
{
    // values() gives one item per key, so an icon shared by three codes appears three times until
    // the duplicates are removed below.
    QStringList names = featureIcons().values();
    names += sectionIcons().values();
    // These names are not sure to be values of the tables, so they are added by hand. A new fixed
    // or fallback icon has to be added here too, or the list is no longer complete.
    names << featureFallbackIcon() << sectionFallbackIcon() << homeIcon() << messagesIcon()
          << groupChevronIcon();
    // A QHash has no fixed order; sorting makes the result the same from run to run.
    names.sort();
    names.removeDuplicates();
    return names;
}

void paint(QPainter *painter, const QRectF &rect, const QString &name, const QColor &color)
{
    if (desktopIconCodepoint(name)) {
        DesktopIconEngine::paintIcon(painter, rect, name, color);
        return;
    }
    // The glyph is sized to the shorter side so that it fits: a 24 by 16 rectangle gives 16
    // pixels. Sides that round to 0 are raised to 1, since a font's pixel size must be positive.
    const qreal side = qMin(rect.width(), rect.height());
    // Font and pen are changed below, so the caller's painter state is saved and put back.
    painter->save();
    painter->setFont(DesktopThemeFonts::iconFont(qMax(1, qRound(side))));
    painter->setPen(color);
    // Draws the name as text; the icon font's ligature turns the whole word into one glyph, so the
    // name must reach it unchanged.
    painter->drawText(rect, Qt::AlignCenter, name);
    painter->restore();
}

} // namespace DesktopShellIcons
