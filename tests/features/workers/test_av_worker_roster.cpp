/*
 * Tests the worker roster feature on three levels: the record, query and command values alone, the
 * repository and its api against a local service, and the controller above them. Many tests pair a
 * data table with a body in which a word from the table picks the call to make or the situation to
 * set up. Tests that talk to the service build their own AvWorkerWorld, queue delays or broken
 * replies for a route, run the task through awaitOutcome, and compare the outcome and often the
 * recorded requests. Where access has to change in mid-request, the task is started first, the
 * right or session changes while the reply is held back, and only then is the task awaited.
 * Expected values lean on the seed: members 8001 to 8005 are pending, approved, rejected, left and
 * blacklisted, in that order.
 */
#include "core/errors.h"
#include "features/workers/av_worker_roster_controller.h"

#include "av_worker_world.h"
#include "service/service_reply.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using OrderedJson = nlohmann::ordered_json;

// Goes through JSON text because the seeds are nlohmann ordered_json values while fromJson takes
// what JsonText parses. A row that the reader refuses throws from here, which recordReading relies
// on.
AvWorkerRoster rosterOf(const OrderedJson &row)
{
    return AvWorkerRoster::fromJson(JsonText::parse(QByteArray::fromStdString(row.dump())));
}

// A new registration that passes every rule.
AvWorkerRosterCommand newRosterCommand()
{
    AvWorkerRosterCommand command;
    // The blanks around the name, and around the price below, are there to be trimmed: the
    // expected bodies hold 赵六 and the number 12.5. A test that sends this command unchanged
    // therefore checks the trimming too.
    command.name = QStringLiteral("  赵六 ");
    command.phone = QStringLiteral("13900000009");
    command.idCardNo = QStringLiteral("110101199001019999");
    command.password = QStringLiteral("secret1");
    command.confirmPassword = QStringLiteral("secret1");
    // The project scope is not set here. Its default passes validation without projects and shows
    // up in the expected bodies as "all" with an empty projectIds list.
    command.employmentType = QStringLiteral("daily");
    command.price = QStringLiteral(" 12.5 ");
    return command;
}

// Fills a command the way an edit form would from a loaded registration. The passwords stay empty
// and the identity number is the masked one from the record; an edit body leaves both out, so the
// stored values are kept.
AvWorkerRosterCommand editCommand(const AvWorkerRoster &roster)
{
    AvWorkerRosterCommand command;
    // Setting roster is what turns the command into an edit: its body then begins with memberId,
    // and save sends PUT instead of POST.
    command.roster = roster;
    command.name = roster.member.workerNameSnapshot;
    command.phone = roster.member.phoneSnapshot;
    command.idCardNo = roster.idCardNo;
    // Optional fields of the record become empty text, since the command holds plain strings.
    command.workType = roster.member.workType.value_or(QString());
    command.employmentType = roster.member.employmentType.value_or(QString());
    command.skillLevel = roster.member.skillLevel.value_or(QString());
    command.price = roster.member.normalUnitPrice.value_or(QString());
    command.projectScopeType = roster.member.projectScopeType.value_or(QString());
    command.projectIds = roster.member.projectIds;
    return command;
}

// Joins the errors as key=message in the order in which they are iterated, without sorting, so
// that a comparison also catches a rule that moved. No errors give empty text.
QString errorsText(const FieldErrors<QString> &errors)
{
    QStringList parts;
    for (const auto &[key, message] : errors.errors()) {
        parts << key + QLatin1Char('=') + message;
    }
    return parts.join(QLatin1Char(';'));
}

// Turns the action words of the data tables into enum values. "delete" maps to delete_ because
// delete is a C++ keyword.
DesktopFeatureAction rosterActionNamed(const QString &name)
{
    static const QHash<QString, DesktopFeatureAction> actions{
        {QStringLiteral("create"), DesktopFeatureAction::create},
        {QStringLiteral("edit"), DesktopFeatureAction::edit},
        {QStringLiteral("delete"), DesktopFeatureAction::delete_},
        {QStringLiteral("enter"), DesktopFeatureAction::enter},
        {QStringLiteral("leave"), DesktopFeatureAction::leave},
        {QStringLiteral("restrict"), DesktopFeatureAction::restrict},
        {QStringLiteral("audit"), DesktopFeatureAction::audit}};
    // A word that is not in the map gives list, without a failure, so the words in the tables have
    // to match the keys above exactly.
    return actions.value(name, DesktopFeatureAction::list);
}

// Takes the task by value, so the coroutine frame owns it until it has finished. It gives callers
// one Task<void> to hold, whatever work is inside.
QCoro::Task<void> waitRoster(QCoro::Task<void> task)
{
    co_await std::move(task);
}

// Loads the first page of the roster and its rows by member id.
void loadRoster(AvWorkerRosterController &controller)
{
    // QVERIFY returns from this helper only. A load that does not finish is recorded as a failure,
    // but the calling test carries on with its next line.
    QVERIFY(awaitOutcome(controller.load()).done);
}

// Searches just the page the controller shows now, so the list has to be loaded first. An id that
// is not on the page gives an empty registration, not an error.
AvWorkerRoster rowOf(const AvWorkerRosterController &controller, const QString &memberId)
{
    for (const AvWorkerRoster &row : controller.rows()) {
        if (row.memberId() == memberId) {
            return row;
        }
    }
    return {};
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data fills the
// table for the slot named without that ending, which then runs once per row with a fresh QFETCH.
// The class is declared in a source file, so the moc output has to be included at the end.
class TestAvWorkerRoster final : public QObject
{
    Q_OBJECT

private slots:
    void recordReading();
    void queryKeys();
    void validationInRuleOrder_data();
    void validationInRuleOrder();
    void bodyKeyOrder_data();
    void bodyKeyOrder();
    void invalidCommandHasNoBody();
    void routes_data();
    void routes();
    void readAndWriteFailures_data();
    void readAndWriteFailures();
    void dictionarySortedBySort();
    void scopedRepositoryNeedsAvSession();
    void actionFromVerbAndPath_data();
    void actionFromVerbAndPath();
    void checksAroundEveryRequest_data();
    void checksAroundEveryRequest();
    void eligibility_data();
    void eligibility();
    void listLoadsWithOneReloadAtTheLastPage();
    void listReplyDroppedWhenStaleOrUnreadable();
    void detailIdentity();
    void optionsDroppedWhenAccessMoved();
    void projectsRefusals();
    void saveAndActRefusals_data();
    void saveAndActRefusals();
    void actionsChangeTheRosterAndReload_data();
    void actionsChangeTheRosterAndReload();
    void messageMapping_data();
    void messageMapping();
    void refreshAccessClearDetailDispose();
};

void TestAvWorkerRoster::recordReading()
{
    // The 18-digit number reads back with its middle eight digits masked: six stay in front and
    // four behind, 110101, then the stars, then 1234.
    const AvWorkerRoster roster = rosterOf(workerRosterEntry(
        workerMember("8001", "周一", "13900000001", "pending", "2026-05-01 08:00:00"), "110101199001011234"));
    QCOMPARE(roster.memberId(), QStringLiteral("8001"));
    QCOMPARE(roster.idCardNo, QStringLiteral("110101********1234"));
    QCOMPARE(roster.accountStatus, QStringLiteral("0"));
    // A member without the roster fields is still readable: a missing idCardNo or account status
    // becomes empty text.
    OrderedJson plain = workerMember("8002", "吴二", "13900000002", "approved", "2026-05-01 08:00:00");
    QCOMPARE(rosterOf(plain).idCardNo, QString());
    QCOMPARE(rosterOf(plain).accountStatus, QString());
    // A missing key is accepted but a wrong type is not. The number is refused instead of being
    // turned into text, and the message names the key.
    plain["idCardNo"] = 110101;
    QCOMPARE(thrownListText([&] { rosterOf(plain); }),
             QStringLiteral("FormatException: idCardNo must be a string."));
}

void TestAvWorkerRoster::queryKeys()
{
    AvWorkerRosterQuery query;
    // The blanks stay in the query itself, as the comparison after atPage shows, and are removed
    // only when the parameters are built, where the value is 周.
    query.workerName = QStringLiteral(" 周 ");
    const AvWorkerRosterQuery paged = query.atPage(3, 20);
    QCOMPARE(paged.workerName, query.workerName);
    // With no size given the page has 10 rows, and query itself is left as it was because atPage
    // returns a copy.
    QCOMPARE(query.atPage(2).pageSize, 10);
    QStringList sent;
    for (const auto &[key, value] : paged.toQueryParameters()) {
        sent << key + QLatin1Char('=') + value;
    }
    // Empty filters are still sent as empty parameters, and the order of the keys is part of what
    // is checked.
    QCOMPARE(sent.join(QLatin1Char('&')),
             QStringLiteral("pageNum=3&pageSize=20&workerNameSnapshot=周&phoneSnapshot=&auditStatus="));
}

void TestAvWorkerRoster::validationInRuleOrder_data()
{
    // The field column picks the one property the test body replaces with value; an empty field
    // leaves the base command as it is. The errors column holds the text made by errorsText, empty
    // when the command is valid.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("errors");
    QTest::newRow("valid new") << ""
                               << "" << false << "";
    QTest::newRow("valid edit") << ""
                                << "" << true << "";
    // Nine rules fail together, and their order here is the order validate must report them in.
    // There is no projectIds error because the broken scope is not "assigned". The value column is
    // unused for this row, as the body sets the bad inputs itself.
    QTest::newRow("every rule at once")
        << "all"
        << "" << false
        << "name=请输入姓名（最多64字）;phone=请输入正确的手机号;idCardNo=请输入正确的身份证号;"
           "password=密码至少6个字符;confirmPassword=两次输入的密码不一致;"
           "employmentType=请选择用工类型;price=班单价须大于0，最多两位小数;"
           "scope=请选择项目范围;remark=备注最多500字";
    // The limit is inclusive: 64 characters pass and 65 do not.
    QTest::newRow("name 65") << "name" << QString(65, QLatin1Char('a')) << false
                             << "name=请输入姓名（最多64字）";
    QTest::newRow("name 64") << "name" << QString(64, QLatin1Char('a')) << false << "";
    QTest::newRow("phone not from 1") << "phone"
                                      << "23900000009" << false << "phone=请输入正确的手机号";
    // This number has the right length of eleven and starts with 1, so only the last character can
    // fail it. A digit outside ASCII does not count as a digit.
    QTest::newRow("phone full-width digit") << "phone"
                                            << "1390000000９" << false << "phone=请输入正确的手机号";
    // An identity number may be left empty, have 15 digits, or have 17 digits followed by a digit
    // or an x. A lower-case x is accepted; 16 digits are not.
    QTest::newRow("id 15 digits") << "idCardNo"
                                  << "110101900101123" << false << "";
    QTest::newRow("id 17 digits and x") << "idCardNo"
                                        << "11010119900101123x" << false << "";
    QTest::newRow("id empty") << "idCardNo"
                              << "" << false << "";
    QTest::newRow("id 16 digits") << "idCardNo"
                                  << "1101011990010112" << false << "idCardNo=请输入正确的身份证号";
    // The word "keep" tells the body to leave the masked number taken from the record. It contains
    // stars and matches none of the number forms, yet it passes because it equals the one in the
    // record.
    QTest::newRow("unchanged masked id") << "idCardNo"
                                         << "keep" << true << "";
    // Only the last digit differs from the record's 110101********1234. That is enough to make it
    // a typed number, which then has to meet the normal rule and fails on the stars.
    QTest::newRow("changed masked id") << "idCardNo"
                                       << "110101********1239" << true << "idCardNo=请输入正确的身份证号";
    // A new registration needs a password. On an edit an empty one means no change, but once
    // something is typed the minimum of 6 characters applies there too.
    QTest::newRow("password missing on create") << "password"
                                                << "" << false << "password=密码至少6个字符";
    QTest::newRow("password missing on edit") << "password"
                                              << "" << true << "";
    QTest::newRow("password 5 on create") << "password"
                                          << "12345" << false << "password=密码至少6个字符";
    QTest::newRow("password 5 on edit") << "password"
                                        << "12345" << true << "password=密码至少6个字符";
    // Four digits with a blank on each side count as six characters, so the password is measured
    // as typed, not trimmed.
    QTest::newRow("password untrimmed 6") << "password"
                                          << " 1234 " << false << "";
    QTest::newRow("confirmation differs") << "confirmPassword"
                                          << "secret2" << false << "confirmPassword=两次输入的密码不一致";
    QTest::newRow("no employment type") << "employmentType"
                                        << "" << false << "employmentType=请选择用工类型";
    // Refused as a price: zero in two spellings, a third decimal, a sign, an exponent, empty text
    // and a full-width digit. The texts go through fromUtf8 because the last one is not ASCII.
    for (const char *price : {"0", "0.00", "1.234", "-1", "1e3", "", "１2"}) {
        QTest::newRow(qPrintable(QStringLiteral("price %1").arg(QString::fromUtf8(price))))
            << "price" << QString::fromUtf8(price) << false << "price=班单价须大于0，最多两位小数";
    }
    QTest::newRow("price 0.01") << "price"
                                << "0.01" << false << "";
    // What an input holds while a price is typed reads as that price, as in every money field.
    QTest::newRow("price 1.") << "price"
                              << "1." << false << "";
    QTest::newRow("price .5") << "price"
                              << ".5" << false << "";
    // Digits are counted on both sides of the point: 13 + 2 = 15 is still allowed, while the next
    // row has 14 + 2 = 16 and gets a message of its own.
    QTest::newRow("price 15 digits") << "price"
                                     << "1234567890123.45" << false << "";
    QTest::newRow("price 16 digits") << "price"
                                     << "12345678901234.56" << false << "price=班单价最多 15 位有效数字";
    // A number this long gets the general price message and not the one about 15 digits, so the
    // two checks must keep their order.
    QTest::newRow("price hundreds of digits")
        << "price" << QString(300, QLatin1Char('9')) << false << "price=班单价须大于0，最多两位小数";
    QTest::newRow("scope other") << "scope"
                                 << "some" << false << "scope=请选择项目范围";
    // The project rule applies only with the scope "assigned", which the body sets for these rows.
    QTest::newRow("assigned without projects") << "projectIds"
                                               << "" << false << "projectIds=请至少选择一个项目";
    // Splitting at the comma gives "11" and a blank. One blank id is enough to refuse the list,
    // even though a usable id stands beside it.
    QTest::newRow("assigned with a blank id") << "projectIds"
                                              << "11, " << false << "projectIds=请至少选择一个项目";
    QTest::newRow("assigned") << "projectIds"
                              << "11,12" << false << "";
    QTest::newRow("remark 500") << "remark" << QString(500, QLatin1Char('r')) << false << "";
    QTest::newRow("remark 501") << "remark" << QString(501, QLatin1Char('r')) << false
                                << "remark=备注最多500字";
}

void TestAvWorkerRoster::validationInRuleOrder()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, editing);
    // Starts from a command without errors and changes one field, so an error in the result can
    // only come from that change.
    AvWorkerRosterCommand command = newRosterCommand();
    if (editing) {
        // The first seeded member is 8001. Its masked number has to be copied along with the
        // record, or it would not be recognised as unchanged, and the passwords are cleared
        // because an edit may leave them out.
        command.roster = rosterOf(avRosterSeed().members.at(0));
        command.idCardNo = command.roster->idCardNo;
        command.password.clear();
        command.confirmPassword.clear();
    }
    if (field == QLatin1String("all")) {
        command.name = QStringLiteral("  ");
        command.phone = QStringLiteral("1234");
        command.idCardNo = QStringLiteral("abc");
        command.password = QStringLiteral("123");
        command.confirmPassword = QStringLiteral("456");
        command.employmentType.clear();
        command.price = QStringLiteral("0");
        command.projectScopeType = QStringLiteral("mine");
        command.auditRemark = QString(501, QLatin1Char('r'));
    } else if (field == QLatin1String("name")) {
        command.name = value;
    } else if (field == QLatin1String("phone")) {
        command.phone = value;
    } else if (field == QLatin1String("idCardNo")) {
        if (value != QLatin1String("keep")) {
            command.idCardNo = value;
        }
    } else if (field == QLatin1String("password")) {
        command.password = value;
        // Both passwords get the same value, so that only the length rule can fail and no mismatch
        // is added to the expected text.
        command.confirmPassword = value;
    } else if (field == QLatin1String("confirmPassword")) {
        // Leaves the password at secret1, so that the mismatch is the only error.
        command.confirmPassword = value;
    } else if (field == QLatin1String("employmentType")) {
        command.employmentType = value;
    } else if (field == QLatin1String("price")) {
        command.price = value;
    } else if (field == QLatin1String("scope")) {
        command.projectScopeType = value;
    } else if (field == QLatin1String("projectIds")) {
        command.projectScopeType = QStringLiteral("assigned");
        // Splitting empty text would give a list with one empty entry. The test needs a list with
        // no entries for the row without projects, so that case is handled apart.
        command.projectIds = value.isEmpty() ? QStringList() : value.split(QLatin1Char(','));
    } else if (field == QLatin1String("remark")) {
        command.auditRemark = value;
    }
    QTEST(errorsText(command.validate()), "errors");
}

void TestAvWorkerRoster::bodyKeyOrder_data()
{
    // The body is compared as one piece of text. The order of the keys, whether a key is present
    // at all and how a number is written therefore all count.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("body");
    QTest::newRow("new")
        << "new"
        << R"({"workerName":"赵六","phone":"13900000009","idCardNo":"110101199001019999","password":"secret1","confirmPassword":"secret1","workType":"","employmentType":"daily","skillLevel":"","normalUnitPrice":12.5,"projectScopeType":"all","projectIds":[],"auditRemark":""})";
    // The projects 12, 11, 12 become 12, 11: duplicates go and the first position is kept. The
    // price typed as 12 is written without a decimal part, a blank identity number becomes empty
    // text, and the remark keeps its blanks, unlike the name.
    QTest::newRow("new, whole price, distinct projects")
        << "assigned"
        << R"({"workerName":"赵六","phone":"13900000009","idCardNo":"","password":"secret1","confirmPassword":"secret1","workType":"","employmentType":"daily","skillLevel":"","normalUnitPrice":12,"projectScopeType":"assigned","projectIds":["12","11"],"auditRemark":" 备注 "})";
    // The keys idCardNo, password and confirmPassword are missing, not empty, because an untouched
    // mask and an empty password must not overwrite what is stored. The seeded price is written as
    // 300.0, whereas a price typed as 12 stays 12.
    QTest::newRow("edit keeping the masked id and the password")
        << "edit"
        << R"({"memberId":"8001","workerName":"周一","phone":"13900000001","workType":"rebar","employmentType":"daily","skillLevel":"junior","normalUnitPrice":300.0,"projectScopeType":"assigned","projectIds":["11"],"auditRemark":""})";
    // Once a full number and a password are typed, the three keys come back in the same places
    // they have in a new registration.
    QTest::newRow("edit with a new id and password")
        << "edit typed"
        << R"({"memberId":"8001","workerName":"周一","phone":"13900000001","idCardNo":"110101199001011111","password":"abcdef","confirmPassword":"abcdef","workType":"rebar","employmentType":"daily","skillLevel":"junior","normalUnitPrice":300.0,"projectScopeType":"assigned","projectIds":["11"],"auditRemark":""})";
}

void TestAvWorkerRoster::bodyKeyOrder()
{
    QFETCH(QString, change);
    AvWorkerRosterCommand command = newRosterCommand();
    if (change == QLatin1String("assigned")) {
        command.idCardNo = QStringLiteral("  ");
        command.price = QStringLiteral("12");
        command.projectScopeType = QStringLiteral("assigned");
        command.projectIds = {QStringLiteral("12"), QStringLiteral("11"), QStringLiteral("12")};
        command.auditRemark = QStringLiteral(" 备注 ");
    } else if (change.startsWith(QLatin1String("edit"))) {
        // Both edit rows begin here, since the prefix matches "edit" and "edit typed"; the second
        // one then adds the typed values.
        command = editCommand(rosterOf(avRosterSeed().members.at(0)));
        if (change == QLatin1String("edit typed")) {
            command.idCardNo = QStringLiteral("110101199001011111");
            command.password = QStringLiteral("abcdef");
            command.confirmPassword = QStringLiteral("abcdef");
        }
    }
    QTEST(QString::fromStdString(command.toJson().dump()), "body");
}

void TestAvWorkerRoster::invalidCommandHasNoBody()
{
    AvWorkerRosterCommand command = newRosterCommand();
    command.phone.clear();
    // toJson checks the command itself and throws before it builds a body, so a caller that forgot
    // to call validate still cannot send an invalid form.
    QCOMPARE(thrownListText([&] { command.toJson(); }),
             QStringLiteral("Invalid argument(s): 预录表单校验未通过"));
}

void TestAvWorkerRoster::routes_data()
{
    // Operation selects the call, sent is the request as avSentOf renders it, and result is a
    // short summary of the returned value, "done" for a call without one, or the failure text.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("result");
    // The result reads as rows/total: one seeded member is pending. The empty name and phone
    // filters still appear in the request.
    QTest::newRow("list")
        << "list"
        << "GET "
           "/av/worker/roster/"
           "list?pageNum=1&pageSize=10&workerNameSnapshot=&phoneSnapshot=&auditStatus=pending"
        << "1/1";
    QTest::newRow("detail") << "detail"
                            << "GET /av/worker/roster/8002"
                            << "吴二 110101********123X";
    // The id holds a blank and belongs to nobody, so the expected result is the service's own
    // message. The encoded form of the path is checked separately in the body.
    QTest::newRow("detail encoded") << "detail odd"
                                    << "GET /av/worker/roster/a b"
                                    << "api: 工人预录不存在";
    QTest::newRow("create")
        << "create"
        << R"(POST /av/worker/roster {"workerName":"赵六","phone":"13900000009","idCardNo":"110101199001019999","password":"secret1","confirmPassword":"secret1","workType":"","employmentType":"daily","skillLevel":"","normalUnitPrice":12.5,"projectScopeType":"all","projectIds":[],"auditRemark":""})"
        << "done";
    QTest::newRow("edit")
        << "edit"
        << R"(PUT /av/worker/roster {"memberId":"8001","workerName":"周一","phone":"13900000001","workType":"rebar","employmentType":"daily","skillLevel":"junior","normalUnitPrice":300.0,"projectScopeType":"assigned","projectIds":["11"],"auditRemark":""})"
        << "done";
    // Several ids travel in one request, joined by a comma in the last part of the path.
    QTest::newRow("remove") << "remove"
                            << "DELETE /av/worker/roster/8001,8003"
                            << "done";
    QTest::newRow("restrict")
        << "restrict"
        << R"(PUT /av/worker/roster/restriction {"memberId":"8002","restricted":true,"reason":"旷工"})"
        << "done";
    // Leaving goes to the members route, unlike the other writes here, which stay under the roster
    // path.
    QTest::newRow("leave") << "leave"
                           << R"(POST /av/worker/members/leave {"memberId":"8002","leaveReason":"合同结束"})"
                           << "done";
    QTest::newRow("enter") << "enter"
                           << "POST /av/worker/roster/8001/enter"
                           << "done";
    // The page size is 50, and the 8 options are what page 2 holds. The keyword is given with
    // blanks around it and sent without them.
    QTest::newRow("projects")
        << "projects"
        << "GET /av/selector/project/options?pageNum=2&pageSize=50&selectable=true&keyword=安装"
        << "8";
    QTest::newRow("dictionary") << "dictionary"
                                << "GET /system/dict/data/type/erp_skill_level"
                                << "junior,senior";
}

void TestAvWorkerRoster::routes()
{
    QFETCH(QString, operation);
    AvWorkerWorld world;
    QVERIFY(world.signedIn);
    const std::shared_ptr<AvWorkerRosterRepository> repository = world.rosterRepository();
    const AvWorkerRosterApi &api = repository->api();
    // Drops whatever was recorded while the world was set up, so that the count of one below
    // covers only the call being tested.
    world.fixture.service.clearRequests();
    // Stays as it is for writes, which return no value. An error replaces it further down, so a
    // failed write cannot pass as "done".
    QString result = QStringLiteral("done");
    std::exception_ptr error;
    if (operation == QLatin1String("list")) {
        AvWorkerRosterQuery query;
        query.auditStatus = QStringLiteral("pending");
        const auto outcome = awaitOutcome(api.list(query));
        error = outcome.error;
        if (outcome.value) {
            result = QStringLiteral("%1/%2").arg(outcome.value->rows.size()).arg(outcome.value->total);
        }
    } else if (operation.startsWith(QLatin1String("detail"))) {
        const auto outcome = awaitOutcome(api.detail(
            operation == QLatin1String("detail") ? QStringLiteral("8002") : QStringLiteral("a b")));
        error = outcome.error;
        if (outcome.value) {
            result = outcome.value->member.workerNameSnapshot + QLatin1Char(' ') + outcome.value->idCardNo;
        }
    } else if (operation == QLatin1String("create")) {
        error = awaitOutcome(repository->save(newRosterCommand())).error;
    } else if (operation == QLatin1String("edit")) {
        error = awaitOutcome(repository->save(editCommand(rosterOf(world.member("8001"))))).error;
    } else if (operation == QLatin1String("remove")) {
        error = awaitOutcome(api.remove({QStringLiteral("8001"), QStringLiteral("8003")})).error;
    } else if (operation == QLatin1String("restrict")) {
        // The reason here and the one for leaving are given with blanks around them, while the
        // expected bodies have none.
        error = awaitOutcome(api.restriction(QStringLiteral("8002"), true, QStringLiteral(" 旷工 "))).error;
    } else if (operation == QLatin1String("leave")) {
        error = awaitOutcome(api.leave(QStringLiteral("8002"), QStringLiteral(" 合同结束 "))).error;
    } else if (operation == QLatin1String("enter")) {
        error = awaitOutcome(api.enter(QStringLiteral("8001"))).error;
    } else if (operation == QLatin1String("projects")) {
        const auto outcome = awaitOutcome(api.projects(2, QStringLiteral(" 安装 ")));
        error = outcome.error;
        if (outcome.value) {
            result = QString::number(outcome.value->size());
        }
    } else {
        const auto outcome = awaitOutcome(api.dictionary(QStringLiteral("erp_skill_level")));
        error = outcome.error;
        if (outcome.value) {
            QStringList values;
            for (const WorkerManagementDictOption &option : *outcome.value) {
                // Joined in the order returned, so the expected text depends on the order of the
                // entries as well as on their values.
                values << option.dictValue;
            }
            result = values.join(QLatin1Char(','));
        }
    }
    if (error) {
        result = failureOf(error);
    }
    QTEST(result, "result");
    const std::vector<ServiceRequest> requests = world.fixture.service.requests();
    // Exactly one request: a retry or an extra read would fail here even if the result were right.
    QCOMPARE(requests.size(), std::size_t(1));
    QTEST(avSentOf(requests.front()), "sent");
    if (operation == QLatin1String("enter")) {
        // No body at all, not the JSON text "null".
        QCOMPARE(QString::fromStdString(requests.front().body), QString());
    }
    // The sent column shows the path decoded, which would hide a wrong encoding. The raw target
    // proves that the blank went out as %20.
    if (operation == QLatin1String("detail odd")) {
        QCOMPARE(QString::fromStdString(requests.front().target), QStringLiteral("/av/worker/roster/a%20b"));
    }
}

void TestAvWorkerRoster::readAndWriteFailures_data()
{
    // The reply column is served word for word in place of the normal answer. A failure starting
    // with "api" means that the service refused, one starting with "format" that the reply could
    // not be read, and "none" that the reply was accepted.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("failure");
    // A reply without a code counts as refused, even though its rows and total are well formed.
    QTest::newRow("read without code") << "list"
                                       << R"({"rows":[],"total":0})"
                                       << "api: 工人预录读取失败";
    QTest::newRow("read 500 without msg") << "list"
                                          << R"({"code":500})"
                                          << "api: 工人预录读取失败";
    // A message of blanks is treated like a missing one, so the user sees the default text and not
    // an empty line.
    QTest::newRow("read blank msg") << "list"
                                    << R"({"code":500,"msg":"  "})"
                                    << "api: 工人预录读取失败";
    QTest::newRow("read msg") << "list"
                              << R"({"code":403,"msg":"无权访问"})"
                              << "api: 无权访问";
    // The code may be the text "200" as well as the number, and 0 in the next row also counts as
    // success.
    QTest::newRow("read code text 200") << "list"
                                        << R"({"code":"200","rows":[],"total":0})"
                                        << "none";
    QTest::newRow("read code 0") << "list"
                                 << R"({"code":0,"rows":[],"total":0})"
                                 << "none";
    QTest::newRow("rows no list") << "list"
                                  << R"({"code":200,"rows":{},"total":0})"
                                  << "format: rows must be a list.";
    // The request asks for 8002 and the reply describes 8003. Accepting it would put one worker's
    // data into another worker's form, so the identity is compared before the record is returned.
    QTest::newRow("detail of another")
        << "detail"
        << R"({"code":200,"data":{"memberId":"8003","auditStatus":"rejected"}})"
        << "format: 预录详情身份不一致";
    QTest::newRow("detail data no object") << "detail"
                                           << R"({"code":200,"data":[]})"
                                           << "format: data must be an object.";
    QTest::newRow("projects no list") << "projects"
                                      << R"({"code":200,"data":{"rows":{}}})"
                                      << "format: 项目候选响应异常";
    // Project options may come as an object with a rows list or, as the next row implies, as a
    // bare list in data. Entries that are not objects are refused either way of asking for them is
    // used, with the message naming the project.
    QTest::newRow("projects as paged rows") << "projects"
                                            << R"({"code":200,"data":{"rows":[],"total":0}})"
                                            << "none";
    QTest::newRow("project no object") << "projects"
                                       << R"({"code":200,"data":[1]})"
                                       << "format: project must be an object.";
    QTest::newRow("dictionary no list") << "dictionary"
                                        << R"({"code":200,"data":null})"
                                        << "format: 工人字典响应异常";
    QTest::newRow("dict item no object") << "dictionary"
                                         << R"({"code":200,"data":["a"]})"
                                         << "format: dict must be an object.";
    // Writes have a default text of their own, different from the one for reads; a message from
    // the service takes its place when there is one.
    QTest::newRow("write empty message") << "enter"
                                         << R"({"code":500,"msg":""})"
                                         << "api: 操作失败";
    QTest::newRow("write message") << "enter"
                                   << R"({"code":500,"msg":"已进场"})"
                                   << "api: 已进场";
}

void TestAvWorkerRoster::readAndWriteFailures()
{
    QFETCH(QString, operation);
    QFETCH(QString, reply);
    AvWorkerWorld world;
    const std::shared_ptr<AvWorkerRosterRepository> repository = world.rosterRepository();
    const AvWorkerRosterApi &api = repository->api();
    // The order of these routes, of the names below and of the switch cases has to stay the same,
    // because a single index links the three.
    const std::pair<const char *, std::string> routes[] = {{"GET", "/av/worker/roster/list"},
                                                           {"GET", "/av/worker/roster/8002"},
                                                           {"GET", "/av/selector/project/options"},
                                                           {"GET", "/system/dict/data/type/erp_skill_level"},
                                                           {"POST", "/av/worker/roster/8001/enter"}};
    // The operation has to be one of these five names, since the index is used directly to pick
    // the route.
    const int index =
        QStringList{QStringLiteral("list"), QStringLiteral("detail"), QStringLiteral("projects"),
                    QStringLiteral("dictionary"), QStringLiteral("enter")}
            .indexOf(operation);
    // Queued before the call, for one verb and path, so the next matching request gets the text
    // from the table.
    world.fixture.service.fault(routes[index].first, routes[index].second,
                                Fault::malformed(reply.toStdString()));
    std::exception_ptr error;
    switch (index) {
    case 0:
        error = awaitOutcome(api.list({})).error;
        break;
    case 1:
        error = awaitOutcome(api.detail(QStringLiteral("8002"))).error;
        break;
    case 2:
        error = awaitOutcome(api.projects(1, {})).error;
        break;
    case 3:
        error = awaitOutcome(api.dictionary(QStringLiteral("erp_skill_level"))).error;
        break;
    default:
        error = awaitOutcome(api.enter(QStringLiteral("8001"))).error;
        break;
    }
    QTEST(failureOf(error), "failure");
}

void TestAvWorkerRoster::dictionarySortedBySort()
{
    AvWorkerWorld world;
    // The entries arrive unsorted and with mixed sort values: 3, 1, none at all, and "2" as text.
    // The expected order z, a, b, c puts the entry without a value first and reads the text as a
    // number.
    world.fixture.service.fault(
        "GET", "/system/dict/data/type/erp_price_work_type",
        Fault::malformed(
            R"({"code":200,"data":[{"dictValue":"c","dictLabel":"丙","dictSort":3},{"dictValue":"a","dictLabel":"甲","dictSort":1},{"dictValue":"z","dictLabel":"零"},{"dictValue":"b","dictLabel":"乙","dictSort":"2"}]})"));
    const auto outcome =
        awaitOutcome(world.rosterRepository()->api().dictionary(QStringLiteral("erp_price_work_type")));
    // Has to stay before the loop: it leaves the test on an error, when there would be no value to
    // dereference.
    QCOMPARE(failureOf(outcome.error), QStringLiteral("none"));
    QStringList values;
    for (const WorkerManagementDictOption &option : *outcome.value) {
        values << option.dictValue;
    }
    QCOMPARE(values.join(QLatin1Char(',')), QStringLiteral("z,a,b,c"));
}

void TestAvWorkerRoster::scopedRepositoryNeedsAvSession()
{
    // A plain fixture signs in without an AV management session. Both checks passed to scoped
    // answer true, so the kind of session is the only thing left that can cause the refusal.
    ApiFixture fixture(LocalService::Protocol::Http);
    QVERIFY(fixture.signIn());
    QCOMPARE(thrownListText([&] {
                 AvWorkerRosterRepository::scoped([](DesktopFeatureAction) { return true; },
                                                  [] { return true; }, *fixture.scope(), *fixture.registry,
                                                  fixture.client.get());
             }),
             QStringLiteral("Invalid argument(s): 工人预录需要AV管理会话"));
}

void TestAvWorkerRoster::actionFromVerbAndPath_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("action");
    QTest::newRow("delete") << "DELETE"
                            << "/av/worker/roster/1,2" << int(DesktopFeatureAction::delete_);
    // For DELETE the verb decides alone. The ending /enter, which means enter for a POST, must not
    // change the right that is asked for.
    QTest::newRow("delete ending in enter")
        << "DELETE"
        << "/av/worker/roster/1/enter" << int(DesktopFeatureAction::delete_);
    QTest::newRow("leave") << "POST"
                           << "/av/worker/members/leave" << int(DesktopFeatureAction::leave);
    QTest::newRow("enter") << "POST"
                           << "/av/worker/roster/1/enter" << int(DesktopFeatureAction::enter);
    // The path has to be looked at before the plain verb, or restricting a worker would be checked
    // against the edit right.
    QTest::newRow("restriction") << "PUT"
                                 << "/av/worker/roster/restriction" << int(DesktopFeatureAction::restrict);
    QTest::newRow("create") << "POST"
                            << "/av/worker/roster" << int(DesktopFeatureAction::create);
    QTest::newRow("edit") << "PUT"
                          << "/av/worker/roster" << int(DesktopFeatureAction::edit);
}

void TestAvWorkerRoster::actionFromVerbAndPath()
{
    QFETCH(QString, verb);
    QFETCH(QString, path);
    // Compared as integers, the type in which the table stores the action.
    QTEST(int(avWorkerRosterAction(verb, path)), "action");
}

void TestAvWorkerRoster::checksAroundEveryRequest_data()
{
    // The change column reads as what changes and when. Before the call, a lost right must stop
    // the request, so sent is 0. During the call, the request is already out, so sent is 1, and
    // the result is refused by a second check after the reply.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("sent");
    QTest::addColumn<QString>("failure");
    const QString changed = QStringLiteral("state: 工人预录会话或权限已变化，请重新进入");
    QTest::newRow("read, read right gone before") << "list"
                                                  << "read before" << 0 << changed;
    QTest::newRow("read, read right gone during") << "list"
                                                  << "read during" << 1 << changed;
    QTest::newRow("read, session switched during") << "list"
                                                   << "session during" << 1 << changed;
    QTest::newRow("enter without its right") << "enter"
                                             << "enter before" << 0 << changed;
    // The service may already have carried out this write. The caller still gets the state error,
    // so a refusal of this kind does not prove that nothing changed.
    QTest::newRow("enter, right gone during: sent, still refused") << "enter"
                                                                   << "enter during" << 1 << changed;
    // Losing a different right does not matter: enter depends on its own right and goes through.
    QTest::newRow("enter with the delete right gone") << "enter"
                                                      << "delete before" << 1 << "none";
    QTest::newRow("delete without its right") << "remove"
                                              << "delete before" << 0 << changed;
    QTest::newRow("leave without its right") << "leave"
                                             << "leave before" << 0 << changed;
    QTest::newRow("restrict without its right") << "restrict"
                                                << "restrict before" << 0 << changed;
    QTest::newRow("create without its right") << "create"
                                              << "create before" << 0 << changed;
    QTest::newRow("edit without its right") << "edit"
                                            << "edit before" << 0 << changed;
    // Create and edit share a path and the save call, but their rights are separate. An edit still
    // works when only create is refused.
    QTest::newRow("edit with only create gone") << "edit"
                                                << "create before" << 1 << "none";
}

void TestAvWorkerRoster::checksAroundEveryRequest()
{
    QFETCH(QString, operation);
    QFETCH(QString, change);
    AvWorkerWorld world;
    const std::shared_ptr<AvWorkerRosterRepository> repository = world.rosterRepository();
    const AvWorkerRosterApi &api = repository->api();
    const bool during = change.endsWith(QLatin1String("during"));
    // Takes the first word, so "enter during" changes the enter right. The last word has already
    // been used to decide the moment.
    const QString what = change.section(QLatin1Char(' '), 0, 0);
    // Kept as a lambda because the same change is made at one of two moments: before the call
    // starts, or after the service has received the request.
    const auto apply = [&] {
        if (what == QLatin1String("read")) {
            world.mayRead = false;
        } else if (what == QLatin1String("session")) {
            world.switchSession();
        } else {
            world.refuse(
                rosterActionNamed(what == QLatin1String("delete") ? QStringLiteral("delete") : what));
        }
    };
    if (!during) {
        apply();
    } else {
        // Holds the replies back for 150 ms, to leave time for the change between the arrival of
        // the request and its answer.
        for (const char *method : {"GET", "POST", "PUT", "DELETE"}) {
            world.fixture.service.fault(method, "/av/worker/roster/*", Fault::delay(150));
        }
    }
    world.fixture.service.clearRequests();
    // The lambda is called at once and is an ordinary function that returns a task, not a
    // coroutine. QCoro tasks begin to run when they are created, so the request is already under
    // way after this statement.
    QCoro::Task<void> running = [&]() -> QCoro::Task<void> {
        if (operation == QLatin1String("list")) {
            // list returns a page, so a small coroutine awaits it and drops the value to get the
            // same task type as the writes. It takes the api by value and captures nothing, so its
            // frame holds what it needs until the reply arrives.
            return waitRoster(
                [](AvWorkerRosterApi copy) -> QCoro::Task<void> { co_await copy.list({}); }(api));
        }
        if (operation == QLatin1String("enter")) {
            return api.enter(QStringLiteral("8001"));
        }
        if (operation == QLatin1String("remove")) {
            return api.remove({QStringLiteral("8003")});
        }
        if (operation == QLatin1String("leave")) {
            return api.leave(QStringLiteral("8002"), QStringLiteral("合同结束"));
        }
        if (operation == QLatin1String("restrict")) {
            return api.restriction(QStringLiteral("8002"), true, {});
        }
        if (operation == QLatin1String("create")) {
            return repository->save(newRosterCommand());
        }
        return repository->save(editCommand(rosterOf(world.member("8001"))));
    }();
    if (during) {
        // The change has to come after the request has reached the service. Made earlier, it would
        // trigger the check before sending, and sent would be 0 instead of 1.
        QVERIFY(waitUntil([&world] { return !world.fixture.service.requests().empty(); },
                          std::chrono::seconds(5)));
        apply();
    }
    const auto outcome = awaitOutcome(std::move(running));
    QVERIFY(outcome.done);
    QTEST(failureOf(outcome.error), "failure");
    // Counted after the task has ended, so a request sent late would be seen as well.
    QTEST(int(world.fixture.service.requestCount()), "sent");
}

void TestAvWorkerRoster::eligibility_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("allowed");
    // By status: pending, approved, rejected, left, blacklisted.
    QTest::newRow("edit") << "edit"
                          << "pending approved rejected blacklisted";
    QTest::newRow("restrict") << "restrict"
                              << "pending approved rejected blacklisted";
    // Entering is for workers who are not on site yet: pending, and also rejected.
    QTest::newRow("enter") << "enter"
                           << "pending rejected";
    QTest::newRow("leave") << "leave"
                           << "approved";
    // An approved worker cannot be deleted, while the other four statuses can.
    QTest::newRow("delete") << "delete"
                            << "pending rejected left blacklisted";
    // An action without a status rule passes for all five seeded statuses. That alone does not
    // make it possible: act still refuses audit, as saveAndActRefusals shows.
    QTest::newRow("any other") << "audit"
                               << "pending approved rejected left blacklisted";
    // Enter would be allowed for pending and rejected workers, but without the right no status is
    // enough.
    QTest::newRow("without the right") << "enter refused"
                                       << "";
}

void TestAvWorkerRoster::eligibility()
{
    QFETCH(QString, action);
    AvWorkerWorld world;
    const auto controller = world.rosterController();
    const DesktopFeatureAction wanted = rosterActionNamed(action.section(QLatin1Char(' '), 0, 0));
    if (action.endsWith(QLatin1String("refused"))) {
        // Taken away after the controller was created, so the right has to be looked up when
        // eligible is called and not remembered from the start.
        world.refuse(wanted);
    }
    QStringList allowed;
    // The statuses are collected in seed order, which is why the expected texts list them in the
    // order pending, approved, rejected, left, blacklisted.
    for (const OrderedJson &row : avRosterSeed().members) {
        const AvWorkerRoster roster = rosterOf(row);
        if (controller->eligible(roster, wanted)) {
            allowed << roster.status();
        }
    }
    QTEST(allowed.join(QLatin1Char(' ')), "allowed");
}

void TestAvWorkerRoster::listLoadsWithOneReloadAtTheLastPage()
{
    AvWorkerWorld world;
    const auto controller = world.rosterController();
    world.fixture.service.clearRequests();
    AvWorkerRosterQuery query;
    // Five members at two per page make three pages, and the last one holds a single row. The page
    // exists, so one request is enough.
    query.pageNum = 3;
    query.pageSize = 2;
    QVERIFY(awaitOutcome(controller->load(query)).done);
    const std::vector<ServiceRequest> requests =
        world.fixture.service.requests("GET", "/av/worker/roster/list");
    QCOMPARE(requests.size(), std::size_t(1));
    QCOMPARE(controller->rows().size(), qsizetype(1));

    // Page 9 does not exist. The total of 5 in the first reply gives page 3 as the last one, and
    // the controller asks once more for that page.
    query.pageNum = 9;
    world.fixture.service.clearRequests();
    QCoro::Task<void> running = controller->load(query);
    // Checked before waiting: the load marks itself as running and empties the old rows as soon as
    // it starts, not when the reply comes.
    QVERIFY(controller->isLoading());
    QVERIFY(controller->rows().isEmpty());
    QVERIFY(waitForTask(running));
    const std::vector<ServiceRequest> moved = world.fixture.service.requests("GET", "/av/worker/roster/list");
    QCOMPARE(moved.size(), std::size_t(2));
    QCOMPARE(moved.at(1).queryValue("pageNum").value_or(""), std::string("3"));
    // The stored query moves along with the reload, so a later load continues from the page really
    // shown.
    QCOMPARE(controller->query().pageNum, 3);
    QCOMPARE(controller->total(), qint64(5));
    QVERIFY(!controller->isLoading());

    // Nothing left: page 1.
    world.routes->change([](WorkerRoutesSeed &seed) { seed.members.clear(); });
    world.fixture.service.clearRequests();
    // Called without a query, load keeps the settings from before, including page 3. That page is
    // now empty and the total is 0, so a second request follows for page 1.
    QVERIFY(awaitOutcome(controller->load()).done);
    QCOMPARE(world.count("GET", "/av/worker/roster/list"), std::size_t(2));
    QCOMPARE(controller->query().pageNum, 1);
}

void TestAvWorkerRoster::listReplyDroppedWhenStaleOrUnreadable()
{
    AvWorkerWorld world;
    const auto controller = world.rosterController();
    world.fixture.service.fault("GET", "/av/worker/roster/list", Fault::delay(150));
    AvWorkerRosterQuery first;
    first.auditStatus = QStringLiteral("pending");
    // Started but not awaited, so that the second load begins while this one is still open.
    QCoro::Task<void> stale = controller->load(first);
    AvWorkerRosterQuery second;
    second.auditStatus = QStringLiteral("left");
    QVERIFY(awaitOutcome(controller->load(second)).done);
    // The older load has to finish before the rows are checked; otherwise its reply might still be
    // on the way and the test would prove nothing.
    QVERIFY(waitForTask(stale));
    QCOMPARE(controller->rows().size(), qsizetype(1));
    // The older load asked for pending workers, so a row with the status left shows that its reply
    // did not replace the newer one.
    QCOMPARE(controller->rows().at(0).status(), QStringLiteral("left"));

    // The read right gone while the page is read: nothing shown, no error.
    world.fixture.service.fault("GET", "/av/worker/roster/list", Fault::delay(150));
    QCoro::Task<void> running = controller->load();
    // Only the right changes here and refreshAccess is not called. The load has to notice the loss
    // itself once the reply is in.
    world.mayRead = false;
    QVERIFY(waitForTask(running));
    QVERIFY(controller->rows().isEmpty());
    QVERIFY(!controller->isLoading());
    QVERIFY(!controller->error());

    // A failed read shows its text.
    world.mayRead = true;
    // The service sends an empty message, so the default text for reads is expected.
    world.fixture.service.fault("GET", "/av/worker/roster/list", Fault::envelopeCode(500, ""));
    QVERIFY(awaitOutcome(controller->load()).done);
    QCOMPARE(controller->error(), std::optional<QString>(QStringLiteral("工人预录读取失败")));
}

void TestAvWorkerRoster::detailIdentity()
{
    AvWorkerWorld world;
    const auto controller = world.rosterController();
    auto outcome = awaitOutcome(controller->readDetail(QStringLiteral("8005")));
    // A 15-digit number is masked as well, with five stars: 6 + 5 + 4 = 15 characters.
    QCOMPARE(outcome.value.value().value().idCardNo, QStringLiteral("110101*****1123"));
    QCOMPARE(controller->detail()->memberId(), QStringLiteral("8005"));

    // Answers the request for 8001 with the record of 8002.
    world.fixture.service.fault(
        "GET", "/av/worker/roster/8001",
        Fault::malformed(R"({"code":200,"data":{"memberId":"8002","auditStatus":"approved"}})"));
    outcome = awaitOutcome(controller->readDetail(QStringLiteral("8001")));
    // Two levels: the outer value exists because the task ended without throwing, and the inner
    // one is empty because no usable record came back. The earlier detail of 8005 is gone too, so
    // the form cannot go on showing another worker.
    QVERIFY(outcome.value && !*outcome.value);
    QVERIFY(!controller->detail());
    QCOMPARE(controller->detailError(),
             std::optional<QString>(QStringLiteral("工人预录响应格式异常，请重试")));

    // A detail read the form gave up on is dropped.
    world.fixture.service.fault("GET", "/av/worker/roster/8002", Fault::delay(150));
    QCoro::Task<std::optional<AvWorkerRoster>> running = controller->readDetail(QStringLiteral("8002"));
    // Called while the read is still open. The late record must neither be returned nor stored,
    // and dropping it is not reported as an error.
    controller->clearDetail();
    outcome = awaitOutcome(std::move(running));
    QVERIFY(!outcome.value.value());
    QVERIFY(!controller->detail());
    QVERIFY(!controller->detailError());
}

void TestAvWorkerRoster::optionsDroppedWhenAccessMoved()
{
    AvWorkerWorld world;
    const auto controller = world.rosterController();
    QVERIFY(awaitOutcome(controller->loadOptions()).done);
    QCOMPARE(controller->workTypes().size(), qsizetype(2));
    QCOMPARE(controller->employmentTypes().size(), qsizetype(2));
    QCOMPARE(controller->skillLevels().size(), qsizetype(2));

    // Empties the dictionary on the service after the first load. If the dropped reply were used
    // after all, the number of skill levels would fall from 2 to 0.
    world.tenant->change(
        [](TenantSeed &seed) { seed.dictionaries["erp_skill_level"] = OrderedJson::array(); });
    world.fixture.service.fault("GET", "/system/dict/data/type/erp_skill_level", Fault::delay(150));
    QCoro::Task<void> running = controller->loadOptions();
    // Moves the access state on during the load, which makes the options under way outdated
    // although the read right is still there.
    controller->refreshAccess();
    QVERIFY(waitForTask(running));
    QCOMPARE(controller->skillLevels().size(), qsizetype(2));

    world.fixture.service.fault("GET", "/system/dict/data/type/erp_employment_type",
                                Fault::envelopeCode(500, "字典停用"));
    QVERIFY(awaitOutcome(controller->loadOptions()).done);
    QCOMPARE(controller->optionsError(), std::optional<QString>(QStringLiteral("字典停用")));
    // A failed dictionary sets the error text but leaves the options loaded earlier in place, so
    // the form keeps its choices.
    QCOMPARE(controller->employmentTypes().size(), qsizetype(2));
}

void TestAvWorkerRoster::projectsRefusals()
{
    AvWorkerWorld world;
    const auto controller = world.rosterController();
    auto outcome = awaitOutcome(controller->projects(1, {}));
    // A full first page: 50 is the page size the api asks for.
    QCOMPARE(outcome.value->size(), qsizetype(50));
    world.fixture.service.fault("GET", "/av/selector/project/options", Fault::delay(150));
    QCoro::Task<QList<WorkerManagementProjectOption>> running = controller->projects(2, {});
    controller->refreshAccess();
    outcome = awaitOutcome(std::move(running));
    // Unlike the list, which drops a late reply silently, this call throws to its caller. An empty
    // list would look like a search without matches.
    QCOMPARE(failureOf(outcome.error), QStringLiteral("state: 工人预录权限已变化"));
    world.mayRead = false;
    world.fixture.service.clearRequests();
    outcome = awaitOutcome(controller->projects(1, {}));
    QCOMPARE(failureOf(outcome.error), QStringLiteral("state: 当前无权查看项目"));
    // Without the read right the refusal comes before sending, so the service sees no request.
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
}

void TestAvWorkerRoster::saveAndActRefusals_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("message");
    // Shared by the checks on status, selection, reason and open detail. Only a broken form rule
    // and a missing right have texts of their own.
    const char *stale = "记录状态已变化或原因未填写，请刷新后重试";
    // Both the phone and the price are wrong in this row. Only the message of the first broken
    // rule is shown, and the phone comes before the price.
    QTest::newRow("invalid save: first rule") << "create"
                                              << "invalid"
                                              << "请输入正确的手机号";
    QTest::newRow("create without the right") << "create"
                                              << "no right"
                                              << "当前无权执行此操作";
    QTest::newRow("edit without a detail") << "edit"
                                           << "no detail" << stale;
    QTest::newRow("edit of another detail") << "edit"
                                            << "other detail" << stale;
    QTest::newRow("edit while the list loads") << "edit"
                                               << "loading" << stale;
    QTest::newRow("edit after a failed list") << "edit"
                                              << "list failed" << stale;
    QTest::newRow("edit of a changed state") << "edit"
                                             << "state changed" << stale;
    QTest::newRow("edit of a left worker") << "edit left"
                                           << "" << stale;
    QTest::newRow("enter two") << "enter two"
                               << "" << stale;
    QTest::newRow("delete repeated") << "delete repeated"
                                     << "" << stale;
    QTest::newRow("restrict the restricted") << "restrict blacklisted"
                                             << "" << stale;
    QTest::newRow("leave with blank reason") << "leave blank"
                                             << "" << stale;
    QTest::newRow("leave of a pending worker") << "leave pending"
                                               << "" << stale;
    // Audit is eligible for every seeded status, but act has no request for it and refuses it like
    // an outdated record.
    QTest::newRow("edit, an unknown action") << "audit"
                                             << "" << stale;
    QTest::newRow("delete without the right") << "delete"
                                              << "no right"
                                              << "当前无权执行此操作";
}

void TestAvWorkerRoster::saveAndActRefusals()
{
    QFETCH(QString, operation);
    QFETCH(QString, situation);
    AvWorkerWorld world;
    const auto controller = world.rosterController();
    loadRoster(*controller);
    // With the list and the detail of 8001 both loaded, an edit would be accepted. Each edit
    // situation below then breaks one of the conditions, so the refusal can be traced to it.
    QVERIFY(awaitOutcome(controller->loadDetail(QStringLiteral("8001"))).done);
    // The registration as the form opened it, before any situation below changes the list.
    const AvWorkerRoster pending = rowOf(*controller, QStringLiteral("8001"));
    if (situation == QLatin1String("no right")) {
        // The operation word doubles as the name of the right, which works for the two rows that
        // use this situation, create and delete.
        world.refuse(rosterActionNamed(operation));
    }
    if (situation == QLatin1String("no detail")) {
        controller->clearDetail();
    } else if (situation == QLatin1String("other detail")) {
        // The open detail becomes 8003 while the command is still about 8001, so the two
        // identities no longer match.
        QVERIFY(awaitOutcome(controller->loadDetail(QStringLiteral("8003"))).done);
    } else if (situation == QLatin1String("list failed")) {
        world.fixture.service.fault("GET", "/av/worker/roster/list", Fault::envelopeCode(500, "忙"));
        loadRoster(*controller);
    }
    // An already finished task stands in, so that the wait at the end works for the rows that
    // start no load.
    QCoro::Task<void> loading = waitRoster([]() -> QCoro::Task<void> { co_return; }());
    if (situation == QLatin1String("loading")) {
        world.fixture.service.fault("GET", "/av/worker/roster/list", Fault::delay(150));
        // Left running on purpose: the save below has to be refused while the list is still being
        // read.
        loading = controller->load();
    }
    world.fixture.service.clearRequests();
    AvWorkerRoster edited = situation == QLatin1String("loading") ? rosterOf(world.member("8001")) : pending;
    if (situation == QLatin1String("state changed")) {
        // The form opened the registration in a state the list no longer shows.
        edited.member.auditStatus = QStringLiteral("rejected");
    }
    Outcome<bool> outcome;
    if (operation == QLatin1String("create")) {
        AvWorkerRosterCommand command = newRosterCommand();
        if (situation == QLatin1String("invalid")) {
            command.phone = QStringLiteral("123");
            command.price = QStringLiteral("0");
        }
        outcome = awaitOutcome(controller->save(command));
    } else if (operation == QLatin1String("edit")) {
        outcome = awaitOutcome(controller->save(editCommand(edited)));
    } else if (operation == QLatin1String("edit left")) {
        // Loads the matching detail first, so that the status left is the only reason remaining
        // for the refusal.
        QVERIFY(awaitOutcome(controller->loadDetail(QStringLiteral("8004"))).done);
        outcome = awaitOutcome(controller->save(editCommand(rowOf(*controller, QStringLiteral("8004")))));
    } else if (operation == QLatin1String("enter two")) {
        // Each of the two could enter on its own, one pending and one rejected. The refusal comes
        // from their number, as enter takes a single registration.
        outcome = awaitOutcome(controller->act(DesktopFeatureAction::enter,
                                               {pending, rowOf(*controller, QStringLiteral("8003"))}));
    } else if (operation == QLatin1String("delete repeated")) {
        // Delete does accept several registrations, as the test of successful actions shows, but
        // not the same one twice.
        outcome = awaitOutcome(controller->act(DesktopFeatureAction::delete_, {pending, pending}));
    } else if (operation == QLatin1String("restrict blacklisted")) {
        // The last argument asks for a restriction, which this worker already has. Passing false
        // would lift it.
        outcome = awaitOutcome(controller->act(DesktopFeatureAction::restrict,
                                               {rowOf(*controller, QStringLiteral("8005"))}, {}, true));
    } else if (operation == QLatin1String("leave blank")) {
        // The worker is approved and could leave, so the reason made of blanks is what stops it.
        outcome = awaitOutcome(controller->act(
            DesktopFeatureAction::leave, {rowOf(*controller, QStringLiteral("8002"))}, QStringLiteral("  ")));
    } else if (operation == QLatin1String("leave pending")) {
        outcome =
            awaitOutcome(controller->act(DesktopFeatureAction::leave, {pending}, QStringLiteral("离开")));
    } else if (operation == QLatin1String("audit")) {
        outcome = awaitOutcome(controller->act(DesktopFeatureAction::audit, {pending}));
    } else {
        outcome = awaitOutcome(controller->act(DesktopFeatureAction::delete_, {pending}));
    }
    // A refusal is a normal result of false with a text in actionError, not an exception.
    QCOMPARE(outcome.value, std::optional<bool>(false));
    QTEST(controller->actionError().value_or(QString()), "message");
    QVERIFY(!controller->isWriting());
    const std::vector<ServiceRequest> sent = world.fixture.service.requests();
    // Reads are left out of the count because the situation may have a list or detail request of
    // its own. What matters is that no write was sent.
    QCOMPARE(std::count_if(sent.cbegin(), sent.cend(),
                           [](const ServiceRequest &request) { return request.method != "GET"; }),
             std::ptrdiff_t(0));
    // Lets the delayed load end before the controller and the world go out of scope.
    QVERIFY(waitForTask(loading));
}

void TestAvWorkerRoster::actionsChangeTheRosterAndReload_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("memberId");
    QTest::addColumn<QString>("status");
    QTest::newRow("enter") << "enter"
                           << "8001"
                           << "approved";
    QTest::newRow("enter a rejected one") << "enter"
                                          << "8003"
                                          << "approved";
    QTest::newRow("leave") << "leave"
                           << "8002"
                           << "left";
    QTest::newRow("restrict") << "restrict"
                              << "8002"
                              << "blacklisted";
    // Lifting a restriction leads back to pending, so the worker has to enter again before being
    // approved.
    QTest::newRow("lift") << "lift"
                          << "8005"
                          << "pending";
    // An empty status means that the record no longer exists on the service.
    QTest::newRow("delete two") << "delete"
                                << "8001,8003"
                                << "";
    QTest::newRow("edit") << "edit"
                          << "8001"
                          << "pending";
    // The seed ends at 8005, so the new registration is expected under the next number.
    QTest::newRow("create") << "create"
                            << "8006"
                            << "pending";
}

void TestAvWorkerRoster::actionsChangeTheRosterAndReload()
{
    QFETCH(QString, operation);
    QFETCH(QString, memberId);
    AvWorkerWorld world;
    const auto controller = world.rosterController();
    loadRoster(*controller);
    const QStringList ids = memberId.split(QLatin1Char(','));
    world.fixture.service.clearRequests();
    Outcome<bool> outcome;
    // For create the id 8006 is not in the list yet, so this is an empty registration, which that
    // branch does not use.
    const AvWorkerRoster first = rowOf(*controller, ids.at(0));
    if (operation == QLatin1String("enter")) {
        outcome = awaitOutcome(controller->act(DesktopFeatureAction::enter, {first}));
    } else if (operation == QLatin1String("leave")) {
        outcome =
            awaitOutcome(controller->act(DesktopFeatureAction::leave, {first}, QStringLiteral(" 合同结束 ")));
    } else if (operation == QLatin1String("restrict") || operation == QLatin1String("lift")) {
        outcome =
            awaitOutcome(controller->act(DesktopFeatureAction::restrict, {first}, QStringLiteral("旷工"),
                                         operation == QLatin1String("restrict")));
    } else if (operation == QLatin1String("delete")) {
        outcome = awaitOutcome(
            controller->act(DesktopFeatureAction::delete_, {first, rowOf(*controller, ids.at(1))}));
    } else if (operation == QLatin1String("edit")) {
        // An edit is accepted only for the registration whose detail is open, so the detail is
        // read first. The other actions work from the list row.
        QVERIFY(awaitOutcome(controller->loadDetail(memberId)).done);
        AvWorkerRosterCommand command = editCommand(*controller->detail());
        command.name = QStringLiteral("周一一");
        outcome = awaitOutcome(controller->save(command));
    } else {
        outcome = awaitOutcome(controller->save(newRosterCommand()));
    }
    QCOMPARE(outcome.value, std::optional<bool>(true));
    QVERIFY(!controller->actionError());
    QVERIFY(!controller->isWriting());
    // The list was read again after the write.
    QCOMPARE(world.count("GET", "/av/worker/roster/list"), std::size_t(1));
    for (const QString &id : ids) {
        // Looks at the data held by the service and not at the controller's rows, so the check
        // shows that the write really took effect there.
        const OrderedJson member = world.member(id.toStdString());
        QFETCH(QString, status);
        QCOMPARE(member.is_null() ? QString()
                                  : QString::fromStdString(member.value("auditStatus", std::string())),
                 status);
    }
    if (operation == QLatin1String("edit")) {
        // The masked number stayed as stored; the name changed.
        QCOMPARE(world.member("8001").value("idCardNo", std::string()), std::string("110101********1234"));
        QCOMPARE(rowOf(*controller, QStringLiteral("8001")).member.workerNameSnapshot,
                 QStringLiteral("周一一"));
    }
}

void TestAvWorkerRoster::messageMapping_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // Texts from the service and from state checks reach the user unchanged. Format errors are
    // replaced by a general sentence, because their own text is technical, and other failures get
    // one common text.
    QTest::newRow("api") << "api"
                         << "服务拒绝";
    QTest::newRow("state") << "state"
                           << "工人预录会话或权限已变化，请重新进入";
    QTest::newRow("format") << "format"
                            << "工人预录响应格式异常，请重试";
    QTest::newRow("argument") << "argument"
                              << "请求失败，请稍后重试";
    QTest::newRow("other") << "other"
                           << "请求失败，请稍后重试";
}

void TestAvWorkerRoster::messageMapping()
{
    QFETCH(QString, kind);
    // Built by hand as exception pointers, the form in which awaitOutcome also hands over errors,
    // so no service is needed.
    std::exception_ptr failure;
    if (kind == QLatin1String("api")) {
        failure = std::make_exception_ptr(ApiException(QStringLiteral("服务拒绝")));
    } else if (kind == QLatin1String("state")) {
        failure = std::make_exception_ptr(StateError(QStringLiteral("工人预录会话或权限已变化，请重新进入")));
    } else if (kind == QLatin1String("format")) {
        failure = std::make_exception_ptr(FormatError(QStringLiteral("rows must be a list.")));
    } else if (kind == QLatin1String("argument")) {
        failure = std::make_exception_ptr(ArgumentError(QStringLiteral("id"), QStringLiteral("坏")));
    } else {
        // An exception from the standard library stands for failures that have no text meant for
        // users; its "x" must not appear.
        failure = std::make_exception_ptr(std::runtime_error("x"));
    }
    QTEST(AvWorkerRosterController::message(failure), "message");
}

void TestAvWorkerRoster::refreshAccessClearDetailDispose()
{
    AvWorkerWorld world;
    const auto controller = world.rosterController();
    loadRoster(*controller);
    QVERIFY(awaitOutcome(controller->loadOptions()).done);
    QVERIFY(awaitOutcome(controller->loadDetail(QStringLiteral("8001"))).done);
    int notifications = 0;
    // Connected after the three loads above, so the counts below start at zero and include only
    // what follows.
    QObject::connect(controller.get(), &ChangeNotifier::changed, [&notifications] { ++notifications; });

    // With the read right: the generation moves, nothing else.
    controller->refreshAccess();
    QCOMPARE(controller->accessGeneration(), 1);
    QCOMPARE(notifications, 1);
    QCOMPARE(controller->rows().size(), qsizetype(5));

    world.fixture.service.fault("GET", "/av/worker/roster/list", Fault::delay(150));
    QCoro::Task<void> running = controller->load();
    // Changing the flag does nothing by itself. The refresh that follows notices the lost right
    // and clears rows, detail, options and total at once, and it also ends the loading state
    // without waiting for the open request.
    world.mayRead = false;
    controller->refreshAccess();
    QVERIFY(controller->rows().isEmpty());
    QVERIFY(!controller->detail());
    QVERIFY(controller->workTypes().isEmpty());
    QCOMPARE(controller->total(), qint64(0));
    QVERIFY(!controller->isLoading());
    const int afterRefresh = notifications;
    // The right is back before the reply arrives, so a check of the right alone would let the old
    // page in. The reply has to be dropped because the load began before the refresh.
    world.mayRead = true;
    QVERIFY(waitForTask(running));
    QVERIFY(controller->rows().isEmpty());
    // Dropping the reply is silent: listeners were already told about the cleared state by the
    // refresh.
    QCOMPARE(notifications, afterRefresh);

    // clearDetail does not notify.
    QVERIFY(awaitOutcome(controller->loadDetail(QStringLiteral("8001"))).done);
    const int beforeClear = notifications;
    controller->clearDetail();
    QVERIFY(!controller->detail());
    QCOMPARE(notifications, beforeClear);

    world.fixture.service.fault("GET", "/av/worker/roster/list", Fault::delay(150));
    running = controller->load();
    // Disposed while a request is open. The late reply must not touch the controller's state or
    // wake its listeners.
    controller->dispose();
    QVERIFY(waitForTask(running));
    // Starting the load, disposing and dropping the reply add a single notification between them.
    QCOMPARE(notifications, beforeClear + 1);
    // The world still grants both rights at this point, so the two refusals come from the
    // disposal.
    QVERIFY(!controller->canRead());
    QVERIFY(!controller->can(DesktopFeatureAction::create));
    world.fixture.service.clearRequests();
    // After disposal an action simply returns false. It neither throws nor sends a request, so a
    // late click in a closing view does no harm.
    QCOMPARE(awaitOutcome(controller->act(DesktopFeatureAction::enter, {})).value,
             std::optional<bool>(false));
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
}

APP_TEST_MAIN(TestAvWorkerRoster)
#include "test_av_worker_roster.moc"
