/*
 * Checks the data side of the project form without a window or a service: the validator for new
 * drafts, the project record read from and written to JSON, date texts, client profiles and the
 * resubmission snapshot. The validation tests start from one draft that passes and spoil a single
 * value, so one expected error can be tied to one cause. The table-driven tests take their rows
 * from the _data slot of the same name. The slots share no state and can run in any order.
 */
#include "core/errors.h"
#include "core/files/upload_result.h"
#include "features/projects/establish/desktop_project_establish_records.h"
#include "features/projects/establish/erp_project_bo.h"
#include "features/projects/establish/project_establish_draft_validator.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// A draft that passes validation, which the other tests rely on: if it had an error of its own,
// each row expecting exactly one would fail. Establish and entry date are the same day on purpose,
// as equal dates are allowed.
ProjectEstablishDraftInput validInput()
{
    ProjectEstablishDraftInput input;
    UploadResult uploaded;
    // The upload has to be marked successful to count as an attachment; an over-limit file in its
    // place gives the missing-attachment error.
    uploaded.status = UploadStatus::success;
    uploaded.ossId = QStringLiteral("f1");
    input.attachments = {uploaded};
    input.client =
        InvoiceProfileVo{QStringLiteral("11"), QStringLiteral("华东建设"), std::nullopt, std::nullopt};
    input.clientPrincipal = QStringLiteral("王经理");
    input.establishDate = ErpDateTime::localMidnight(QDate(2024, 5, 1));
    input.entryDate = ErpDateTime::localMidnight(QDate(2024, 5, 1));
    input.exitDate = ErpDateTime::localMidnight(QDate(2024, 6, 1));
    input.hasProjectManager = true;
    input.initialProjectAmount = QStringLiteral("100");
    input.projectName = QStringLiteral("滨江改造");
    return input;
}

Json parse(const char *text)
{
    return JsonText::parse(QByteArray(text));
}

} // namespace

class TestProjectEstablishRecords final : public QObject
{
    Q_OBJECT

private slots:
    void validationMessages_data();
    void validationMessages();
    void validationOrderAndOneMessagePerField();
    void readsRecord();
    void writesRecord();
    void amountForEditing_data();
    void amountForEditing();
    void dateTexts_data();
    void dateTexts();
    void invoiceProfileTypes();
    void resubmitSnapshotWithoutClient();
};

// The change column is a key that validationMessages turns into one edit of the valid draft. A key
// that matches no branch leaves the draft valid, and the row then fails because there is no error.
void TestProjectEstablishRecords::validationMessages_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("message");
    // The field goes through the table as an int, and the test casts the validator's field in the
    // same way before comparing.
    const auto f = [](ProjectEstablishField field) { return int(field); };
    QTest::newRow("blank name") << "name" << f(ProjectEstablishField::projectName) << "请填写项目名称";
    QTest::newRow("no client") << "client" << f(ProjectEstablishField::client) << "请选择客户名称";
    QTest::newRow("blank principal") << "principal" << f(ProjectEstablishField::clientPrincipal)
                                     << "请填写客户负责人";
    QTest::newRow("no manager") << "manager" << f(ProjectEstablishField::projectManager)
                                << "请选择项目负责人";
    QTest::newRow("no establish date")
        << "establish" << f(ProjectEstablishField::establishDate) << "请选择立项日期";
    QTest::newRow("no exit date") << "exit" << f(ProjectEstablishField::exitDate) << "请选择撤场时间";
    QTest::newRow("entry before establish")
        << "early entry" << f(ProjectEstablishField::entryDate) << "进场时间不能早于立项日期";
    QTest::newRow("exit before entry")
        << "early exit" << f(ProjectEstablishField::exitDate) << "撤场时间不能早于进场时间";
    // The text after the colon is a single space, so this row covers an amount of blanks, which
    // counts as missing and not as badly formatted.
    QTest::newRow("blank amount") << "amount: " << f(ProjectEstablishField::initialProjectAmount)
                                  << "请填写初始立项金额";
    QTest::newRow("grouped amount") << "amount:12,5" << f(ProjectEstablishField::initialProjectAmount)
                                    << "初始立项金额格式不正确";
    QTest::newRow("nan") << "amount:nan" << f(ProjectEstablishField::initialProjectAmount)
                         << "初始立项金额格式不正确";
    QTest::newRow("inf") << "amount:inf" << f(ProjectEstablishField::initialProjectAmount)
                         << "初始立项金额格式不正确";
    // 1e999 is beyond the range of a double. It gets the message that asks for plain digits
    // instead of the general format message.
    QTest::newRow("too large for a number")
        << "amount:1e999" << f(ProjectEstablishField::initialProjectAmount)
        << "初始立项金额请直接写出数字，不用科学计数法";
    QTest::newRow("only an oversize file")
        << "oversize" << f(ProjectEstablishField::attachment) << "请上传附件";
}

void TestProjectEstablishRecords::validationMessages()
{
    QFETCH(QString, change);
    QFETCH(int, field);
    QFETCH(QString, message);
    ProjectEstablishDraftInput input = validInput();
    if (change == QStringLiteral("name")) {
        input.projectName = QStringLiteral("  ");
    } else if (change == QStringLiteral("client")) {
        input.client.reset();
    } else if (change == QStringLiteral("principal")) {
        input.clientPrincipal = QStringLiteral(" ");
    } else if (change == QStringLiteral("manager")) {
        input.hasProjectManager = false;
    } else if (change == QStringLiteral("establish")) {
        // The entry date is still set, so this also shows that the order check is skipped when the
        // date to compare with is missing; otherwise a second error would appear.
        input.establishDate.reset();
    } else if (change == QStringLiteral("exit")) {
        input.exitDate.reset();
    } else if (change == QStringLiteral("early entry")) {
        // One day before the establish date of 1 May. The exit date stays on 1 June, so only the
        // first order rule is broken.
        input.entryDate = ErpDateTime::localMidnight(QDate(2024, 4, 30));
    } else if (change == QStringLiteral("early exit")) {
        input.exitDate = ErpDateTime::localMidnight(QDate(2024, 4, 30));
    } else if (change.startsWith(QStringLiteral("amount:"))) {
        // Drops the 7 characters of "amount:" and keeps the rest untouched, blanks included.
        input.initialProjectAmount = change.mid(7);
    } else if (change == QStringLiteral("oversize")) {
        UploadResult big;
        big.localPath = QStringLiteral("/tmp/big.bin");
        big.status = UploadStatus::overLimit;
        input.attachments = {big};
    }
    const ProjectEstablishDraftValidation validation = ProjectEstablishDraftValidator::validateNew(input);
    // Checked before first() is read, which needs a list that is not empty, and it also proves
    // that the change has no side errors.
    QCOMPARE(validation.errors().size(), 1);
    QCOMPARE(int(validation.errors().first().first), field);
    QCOMPARE(validation.errors().first().second, message);
}

void TestProjectEstablishRecords::validationOrderAndOneMessagePerField()
{
    ProjectEstablishDraftInput input = validInput();
    QVERIFY(ProjectEstablishDraftValidator::validateNew(input).isValid());
    // A sign, an exponent, zero or a sub-cent amount would be saved as another amount than typed.
    for (const char *amount : {"-5", "1e3", "0", "1.005"}) {
        // The other values stay valid, so the single error belongs to the amount. Here 1.005 has a
        // third decimal and 1e3 would be 1000 but is written with an exponent.
        input.initialProjectAmount = QString::fromLatin1(amount);
        QCOMPARE(ProjectEstablishDraftValidator::validateNew(input).errors().size(), 1);
    }
    input = validInput();

    // Nothing is set, so nine required values are missing and nine messages come back. A missing
    // date gives its own message without an order error on top, and the list comparison also fixes
    // the order of the messages.
    ProjectEstablishDraftInput empty;
    const auto validation = ProjectEstablishDraftValidator::validateNew(empty);
    QStringList messages;
    for (const auto &entry : validation.errors()) {
        messages.append(entry.second);
    }
    QCOMPARE(messages, QStringList({"请填写项目名称", "请选择客户名称", "请填写客户负责人",
                                    "请选择项目负责人", "请选择立项日期", "请选择进场时间", "请选择撤场时间",
                                    "请填写初始立项金额", "请上传附件"}));
}

void TestProjectEstablishRecords::readsRecord()
{
    const ErpProjectBo record =
        ErpProjectBo::fromJson(parse(R"({"projectId":12,"exitDate":"2024-05-01 18:00:00",
        "initialProjectAmount":"12,5","remark":null})"));
    // The id is a JSON number here and is kept as text.
    QCOMPARE(record.projectId, std::optional<QString>("12"));
    QCOMPARE(record.establishDate, erpEpochStart());
    QVERIFY(!record.establishDateReadable);
    QCOMPARE(record.initialProjectAmount, QStringLiteral("0"));
    QVERIFY(!record.amountReadable);
    // A date text without a zone is taken as local time, and its ISO form therefore ends without a
    // Z.
    QCOMPARE(record.exitDate->value, QDateTime(QDate(2024, 5, 1), QTime(18, 0), Qt::LocalTime));
    QCOMPARE(record.exitDate->toIsoText(), QStringLiteral("2024-05-01T18:00:00.000"));
    QVERIFY(!record.remark);
    QCOMPARE(record.projectName, QString());
}

// Unset optional values are left out of the JSON instead of being written as null, and an empty
// remark is treated as unset. The amount of -5 goes through as a number, since refusing amounts is
// the validator's work and not the record's.
void TestProjectEstablishRecords::writesRecord()
{
    ErpProjectBo record;
    record.projectName = QStringLiteral("A");
    record.establishDate = ErpDateTime::localMidnight(QDate(2024, 5, 1));
    record.entryDate = record.establishDate;
    record.initialProjectAmount = QStringLiteral("-5");
    record.remark = QString();
    const Json json = record.toJson();
    QVERIFY(!json.contains("projectId"));
    QVERIFY(!json.contains("exitDate"));
    QVERIFY(!json.contains("remark"));
    QVERIFY(!json.contains("projectStatus"));
    QCOMPARE(json.at("establishDate").get<std::string>(), std::string("2024-05-01T00:00:00.000"));
    QVERIFY(json.at("initialProjectAmount").is_number());
    QCOMPARE(json.at("initialProjectAmount").get<double>(), -5.0);
    QCOMPARE(withAttachmentUrl(record, QStringLiteral("a,b")).attachmentUrl, QStringLiteral("a,b"));
}

// The shown text is filled up to two decimals, so 12.5 becomes 12.50 and 300 becomes 300.00. More
// decimals are kept: rounding 1.005 would hide from the user that the stored amount is not in
// whole cents.
void TestProjectEstablishRecords::amountForEditing_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("shown");
    // The JSON text the amount goes back as when saved unchanged.
    QTest::addColumn<QString>("sent");

    // The row feeds a bare JSON number and the next one the same digits in quotes; both have to
    // end up with the same text and the same number.
    QTest::newRow("whole in cents") << QByteArray("10004.00") << "10004.00"
                                    << "10004.0";
    QTest::newRow("text in cents") << QByteArray(R"("10004.00")") << "10004.00"
                                   << "10004.0";
    QTest::newRow("one decimal") << QByteArray("12.5") << "12.50"
                                 << "12.5";
    QTest::newRow("integer") << QByteArray("300") << "300.00"
                             << "300.0";
    QTest::newRow("sub-cent kept for the form to refuse") << QByteArray("1.005") << "1.005"
                                                          << "1.005";
    QTest::newRow("unreadable") << QByteArray(R"("12,5")") << ""
                                << "";
}

void TestProjectEstablishRecords::amountForEditing()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, shown);
    QFETCH(QString, sent);

    // The stored bytes are pasted into the object as raw JSON, so a row that means text has to
    // bring its own quotes.
    const ErpProjectBo record =
        ErpProjectBo::fromJson(JsonText::parse(QByteArray(R"({"initialProjectAmount":)") + stored + "}"));
    QCOMPARE(record.amountInputText(), shown);
    // An empty sent column means that the row makes no claim about writing, as with the unreadable
    // amount.
    if (!sent.isEmpty()) {
        QCOMPARE(QString::fromStdString(record.toJson().at("initialProjectAmount").dump()), sent);
    }
}

// Texts without a zone stay local and come out without a Z, while texts with a zone are turned
// into UTC: 08:30 at +08:00 becomes 00:30Z. The expected values thus do not depend on the
// machine's time zone. An empty iso column means that the text must be refused.
void TestProjectEstablishRecords::dateTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("iso");
    QTest::newRow("date only") << "2024-05-01"
                               << "2024-05-01T00:00:00.000";
    QTest::newRow("blank between") << " 2024-05-01 08:30:00 "
                                   << "2024-05-01T08:30:00.000";
    // The digit is a fraction of a second, so .5 has to become 500 milliseconds and not 5.
    QTest::newRow("fraction") << "2024-05-01T08:30:00.5"
                              << "2024-05-01T08:30:00.500";
    // QDateTime stops at milliseconds, so the last three digits survive only if they are kept
    // beside it.
    QTest::newRow("microseconds") << "2024-05-01T08:30:00.123456"
                                  << "2024-05-01T08:30:00.123456";
    QTest::newRow("utc") << "2024-05-01T08:30:00Z"
                         << "2024-05-01T08:30:00.000Z";
    QTest::newRow("offset") << "2024-05-01T08:30:00+08:00"
                            << "2024-05-01T00:30:00.000Z";
    QTest::newRow("unreadable") << "yesterday"
                                << "";
    // A day that does not exist is refused, not moved on into March.
    QTest::newRow("no such day") << "2024-02-30"
                                 << "";
}

void TestProjectEstablishRecords::dateTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, iso);
    const auto value = ErpDateTime::parse(text);
    QCOMPARE(value ? value->toIsoText() : QString(), iso);
}

// Reading is lenient about the id, where the number 11 becomes text, and about a missing title,
// which becomes empty. A title of the wrong type throws. With no title, the option's label falls
// back to the short name.
void TestProjectEstablishRecords::invoiceProfileTypes()
{
    const InvoiceProfileVo profile =
        InvoiceProfileVo::fromJson(parse(R"({"profileId":11,"customerShortName":"华东"})"));
    QCOMPARE(profile.profileId, QStringLiteral("11"));
    QCOMPARE(profile.invoiceTitle, QString());
    QCOMPARE(DesktopProjectClientOption::fromRoot(profile).displayLabel(), QStringLiteral("华东"));
    QVERIFY_THROWS_EXCEPTION(TypeError,
                             InvoiceProfileVo::fromJson(parse(R"({"profileId":1,"invoiceTitle":5})")));
}

// The snapshot keeps its full set of keys even without a client, with null for the client's id and
// name, whereas toJson drops unset values.
void TestProjectEstablishRecords::resubmitSnapshotWithoutClient()
{
    DesktopProjectEstablishDraft draft;
    draft.projectName = QStringLiteral(" A ");
    draft.entryDate = ErpDateTime::localMidnight(QDate(2024, 5, 1));
    const Json snapshot = draft.resubmitSnapshot();
    QStringList keys;
    for (auto it = snapshot.begin(); it != snapshot.end(); ++it) {
        keys.append(QString::fromStdString(it.key()));
    }
    // The expected order is not alphabetical, so this also relies on Json keeping keys in the
    // order they were added.
    QCOMPARE(keys, QStringList({"projectName", "clientProfileId", "clientName", "clientPrincipal",
                                "establishDate", "entryDate", "exitDate", "contractFinalPaymentTime",
                                "initialProjectAmount", "remark"}));
    QVERIFY(snapshot.at("clientProfileId").is_null());
    QVERIFY(snapshot.at("clientName").is_null());
    // The name goes into the snapshot as typed, with the blanks around it.
    QCOMPARE(snapshot.at("projectName").get<std::string>(), std::string(" A "));
    QCOMPARE(snapshot.at("entryDate").get<std::string>(), std::string("2024-05-01T00:00:00.000"));
}

APP_TEST_MAIN(TestProjectEstablishRecords)
#include "test_project_establish_records.moc"
