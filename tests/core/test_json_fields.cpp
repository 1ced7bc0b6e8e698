/*
 * Reads one fixed record through JsonFields, asking for its keys in different orders, and compares
 * the texts that come back. The record itself, asked through contains, decides whether a key is
 * there, so a null member and an absent key, which both read as null, are still told apart in the
 * result. A second test gives the reader values that are not objects.
 */
#include "core/json_fields.h"

#include "support/test_main.h"

#include <QtTest/QtTest>

// One reader answers every key with its own member, whatever order the keys are asked in: the
// lookup starts where the last one ended, and that must never change what a key finds.
class TestJsonFields final : public QObject
{
    Q_OBJECT

private slots:
    void readsEachKeyInAnyOrder_data();
    void readsEachKeyInAnyOrder();
    void notAnObjectReadsAbsent();
};

void TestJsonFields::readsEachKeyInAnyOrder_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("in the members' order")
        << QStringList{"projectId", "name", "amount", "remark"} << QStringList{"7", "项目", "12.5", "<null>"};
    QTest::newRow("backwards") << QStringList{"remark", "amount", "name", "projectId"}
                               << QStringList{"<null>", "12.5", "项目", "7"};
    // Goes from the third member back to the first, which a search moving only forward from its
    // last place would miss.
    QTest::newRow("skipping and wrapping") << QStringList{"amount", "projectId", "remark", "name", "amount"}
                                           << QStringList{"12.5", "7", "<null>", "项目", "12.5"};
    QTest::newRow("the same key again")
        << QStringList{"name", "name", "name"} << QStringList{"项目", "项目", "项目"};
    // "nam" and "names" differ from "name" by one letter at the end, so a comparison of only the
    // shared length would wrongly find them.
    QTest::newRow("absent keys between present ones")
        << QStringList{"projectId", "missing", "name", "nam", "names", "", "amount"}
        << QStringList{"7", "<absent>", "项目", "<absent>", "<absent>", "<absent>", "12.5"};
    // The record also has a key that begins with "project" followed by a NUL; comparing names as C
    // strings would take it for "project" and return "hidden".
    QTest::newRow("a key that is a prefix of a member")
        << QStringList{"project", "projectId"} << QStringList{"<absent>", "7"};
}

void TestJsonFields::readsEachKeyInAnyOrder()
{
    QFETCH(QStringList, keys);
    QFETCH(QStringList, texts);
    const Json record = JsonText::parse(QByteArrayLiteral(
        R"({"projectId":7,"name":"项目","amount":12.5,"remark":null,"project\u0000Id":"hidden"})"));
    const JsonFields fields(record);
    QStringList read;
    for (const QString &key : keys) {
        const QByteArray name = key.toUtf8();
        const Json &value = fields.value(name.constData());
        if (!record.contains(name.toStdString())) {
            // A value for a key the record lacks becomes "found ...", which matches no expected
            // text and shows in the failure what was returned.
            read.append(value.is_null() ? QStringLiteral("<absent>")
                                        : QStringLiteral("found ") + JsonText::textOf(value));
        } else {
            read.append(value.is_null() ? QStringLiteral("<null>") : JsonText::textOf(value));
        }
    }
    QCOMPARE(read, texts);
}

void TestJsonFields::notAnObjectReadsAbsent()
{
    // The third value is a text equal to the key asked for, which must not count as a member.
    for (const Json &value : {Json(), Json::array({1, 2}), Json("projectId"), Json(3)}) {
        const JsonFields fields(value);
        QVERIFY(fields.value("projectId").is_null());
        QCOMPARE(fields.text("projectId"), QString());
    }
}

APP_TEST_GUILESS_MAIN(TestJsonFields)
#include "test_json_fields.moc"
