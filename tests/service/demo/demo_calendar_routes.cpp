#include "demo_routes.h"

#include "service/calendar_routes.h"
#include "service/project_routes.h"
#include "service/workflow_routes.h"

#include <QtCore/QDate>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using OrderedJson = nlohmann::ordered_json;

std::string dateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

std::string textOf(const OrderedJson &value)
{
    if (value.is_null()) {
        return {};
    }
    return value.is_string() ? value.get<std::string>() : value.dump();
}

struct DemoTodo
{
    const char *title;
    const char *content;
    bool done;
};

// The days of one tenant: each listed project on the day it enters its site and, once it has left,
// on the day it leaves, whichever month that is (as the service reads them from the projects), and
// the tenant's to-dos spread over this month and the next, the earlier ones done.
CalendarDomainSeed demoCalendar(const std::vector<OrderedJson> &projects, const std::vector<DemoTodo> &todos,
                                const std::string &todoPrefix, const QDate &today)
{
    const QDate first(today.year(), today.month(), 1);
    const int span = first.daysInMonth() + first.addMonths(1).daysInMonth();
    std::map<std::string, OrderedJson> days;
    const auto dayOf = [&days](const QDate &date) -> OrderedJson & {
        const std::string key = dateText(date);
        auto found = days.find(key);
        if (found == days.end()) {
            found = days.emplace(key, calendarDay(key, OrderedJson::array(), OrderedJson::array(),
                                                  OrderedJson::array()))
                        .first;
        }
        return found->second;
    };

    const auto dayOfMoment = [](const OrderedJson &moment) -> std::optional<QDate> {
        const QDate date = QDate::fromString(QString::fromStdString(textOf(moment).substr(0, 10)),
                                             QStringLiteral("yyyy-MM-dd"));
        return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    };
    for (const OrderedJson &record : projects) {
        const OrderedJson entryMoment = record.value("entryDate", OrderedJson());
        const OrderedJson exitMoment = record.value("exitDate", OrderedJson());
        const std::optional<QDate> entry = dayOfMoment(entryMoment);
        if (!entry) {
            continue;
        }
        const std::optional<QDate> exit = dayOfMoment(exitMoment);
        const OrderedJson project =
            calendarProject(record["projectId"], textOf(record["projectNo"]), textOf(record["projectName"]),
                            textOf(record["clientName"]), textOf(record["projectStatus"]),
                            textOf(entryMoment), exit ? textOf(exitMoment) : std::string());
        dayOf(*entry)["entryProjects"].push_back(project);
        if (exit) {
            dayOf(*exit)["exitProjects"].push_back(project);
        }
    }

    for (std::size_t index = 0; index < todos.size(); ++index) {
        const DemoTodo &todo = todos[index];
        const QDate date =
            first.addDays(static_cast<qint64>((index * 5 + 1) % static_cast<std::size_t>(span)));
        dayOf(date)["todoItems"].push_back(calendarTodo(todoPrefix + std::to_string(index + 1), todo.title,
                                                        todo.content, todo.done ? "done" : "pending"));
    }

    CalendarDomainSeed seed;
    seed.days = std::move(days);
    return seed;
}

const std::vector<DemoTodo> &factoryTodos()
{
    static const std::vector<DemoTodo> todos{
        {"复核进场安全交底资料", "滨江花园二期主体工程进场前核对班组安全交底签字", true},
        {"提交月度材料采购计划", "汇总各项目钢材、水泥用量后报采购部", true},
        {"跟进嘉定汽配厂房扩建立项退回意见", "", true},
        {"核对劳务班组考勤", "与项目经理确认上半月出勤天数", false},
        {"联系客户确认撤场验收时间", "上海金桥水务有限公司要求提前一周通知", false},
        {"整理张江三号楼精装修结算单据", "", false},
        {"安排塔吊进场检查", "联系检测单位出具检测报告", false},
        {"更新施工进度周报", "本周需补充现场照片", false},
        {"准备月度经营分析会材料", "", false},
        {"复查消防器材配置", "重点检查临时用电区域", false},
        {"催收青浦会展中心幕墙进度款", "已开票，待客户付款", false},
        {"组织新进场人员培训", "", false},
    };
    return todos;
}

const std::vector<DemoTodo> &avTodos()
{
    static const std::vector<DemoTodo> todos{
        {"确认演出音响设备清单", "深圳湾新年音乐会现场扩声需求已更新", true},
        {"调试线阵音箱系统", "提前一天进场调试，准备测试音源", true},
        {"提交同行结算对账单", "", true},
        {"安排灯光设备撤场", "协调货车两台，晚间撤场", false},
        {"回访盛典活动演出效果", "", false},
        {"检查备用无线话筒电池", "每场备足两组电池", false},
        {"预订设备运输车辆", "云端科技全国巡展外地巡演", false},
        {"更新设备租赁台账", "", false},
        {"复核调音台固件版本", "统一升级到现场验证过的版本", false},
    };
    return todos;
}

// Both calendars over the projects as the project list holds them (the seeded ones before the
// project module has run); the paths tell the domains apart.
void showProjects(CalendarSeed &seed, const std::vector<OrderedJson> &factory,
                  const std::vector<OrderedJson> &av, const QDate &today, bool administratorsTodos = true)
{
    static const std::vector<DemoTodo> none;
    seed.factory = demoCalendar(factory, administratorsTodos ? factoryTodos() : none, "9100", today);
    seed.av = demoCalendar(av, administratorsTodos ? avTodos() : none, "9200", today);
}

CalendarSeed calendarsOf(const QDate &today)
{
    CalendarSeed seed;
    showProjects(seed, demoFactoryProjects().projects, demoAvProjects().projects, today);
    return seed;
}

// "/mobile/workbench" is shared by both domains, so the answer depends on who signed in: a token
// belongs to the account that was signed in when it was first seen. Each answer reckons with the
// world as it stands: the calendar shows the listed projects, the workbench counts the approvals'
// own lists.
class DemoCalendarAccounts final
{
public:
    DemoCalendarAccounts(std::shared_ptr<AuthRoutesState> auth, std::shared_ptr<const DemoShared> shared,
                         QDate today)
        : m_accounts(std::move(auth))
        , m_shared(std::move(shared))
        , m_today(today)
        , m_factory(std::make_shared<CalendarRoutesState>(calendarsOf(today)))
        , m_av(std::make_shared<CalendarRoutesState>(calendarsOf(today)))
    {}

    std::shared_ptr<CalendarRoutesState> stateFor(const ServiceRequest &request)
    {
        const bool av = m_accounts.isAv(request);
        // A tenant user's calendar shows the tenant's projects and none of the administrator's own
        // to-dos; it is made for the request.
        const bool administrator = !request.sessionUser;
        std::shared_ptr<CalendarRoutesState> state =
            administrator ? (av ? m_av : m_factory) : std::make_shared<CalendarRoutesState>(CalendarSeed());
        std::optional<CalendarSeed> shown;
        if (m_shared->projects || !administrator) {
            shown.emplace();
            showProjects(*shown,
                         m_shared->projects ? m_shared->projects->projects(false)
                                            : demoFactoryProjects().projects,
                         m_shared->projects ? m_shared->projects->projects(true) : demoAvProjects().projects,
                         m_today, administrator);
        }
        const std::shared_ptr<WorkflowRoutesState> workflow =
            av ? m_shared->avWorkflow : m_shared->factoryWorkflow;
        std::optional<OrderedJson> counts;
        if (workflow) {
            // The session's own: a tenant user's tasks, not the administrator's.
            counts = OrderedJson{{"todoCount", workflow->rows("wait", request).size()},
                                 {"finishCount", workflow->rows("done", request).size()},
                                 {"copyCount", workflow->rows("copy", request).size()}};
        }
        state->change([&shown, &counts](CalendarSeed &seed) {
            if (shown) {
                seed.factory = std::move(shown->factory);
                seed.av = std::move(shown->av);
            }
            if (counts) {
                seed.workbench = std::move(*counts);
            }
        });
        return state;
    }

private:
    DemoTokenAccounts m_accounts;
    std::shared_ptr<const DemoShared> m_shared;
    QDate m_today;
    std::shared_ptr<CalendarRoutesState> m_factory;
    std::shared_ptr<CalendarRoutesState> m_av;
};

// The project calendar of each demo account around the day the demo starts, and its workbench counts.
const DemoRouteRegistration calendarRoutesRegistration("calendar", [](DemoContext &context) {
    auto accounts =
        std::make_shared<DemoCalendarAccounts>(context.auth, context.shared, QDate::currentDate());
    installCalendarRoutesPerRequest(
        context.service, [accounts](const ServiceRequest &request) { return accounts->stateFor(request); },
        context.prefix);
});

} // namespace
