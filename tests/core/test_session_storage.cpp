/*
 * Checks how session snapshots turn into JSON and back, which stored entries the session storage
 * keeps, discards or refuses to write, and how a read-ahead wrapper hands out a read started
 * early. The storage tests run on an in-memory store that exposes its entries, a log of calls and
 * switches that make calls fail, so a test can plant raw text and then look at what is left.
 * awaitOutcome turns an asynchronous result into a done flag, a value and an error. Table tests
 * take their rows from the _data function of the same name. A test that needs a store builds a new
 * one, so no state passes between tests.
 */
#include "core/errors.h"
#include "core/session/secure_session_storage.h"
#include "core/storage/read_ahead_secure_store.h"

#include "support/memory_secure_store.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// A management snapshot that the storage accepts: storeFailuresPassThrough writes it and reads an
// equal one back. writeRefusesBeforeTouchingStore spoils one field of a copy per case, so a value
// that became invalid here would make those cases fail for the wrong reason.
SessionSnapshot managementSession()
{
    SessionSnapshot s;
    s.realm = SessionRealm::management;
    s.accessToken = QStringLiteral("access-1");
    s.refreshToken = QStringLiteral("refresh-1");
    s.expireIn = 7200;
    s.refreshExpireIn = 604800;
    s.clientId = QStringLiteral("5a22e1e774e03e5bd096ac3d0a1571e9");
    s.subjectId = QStringLiteral("1790000000000000001");
    s.subjectType = QStringLiteral("sys_user");
    // Text outside ASCII, so the round trip also pins that the name is dumped as it stands and not
    // as escape sequences.
    s.subjectDisplayName = QStringLiteral("张三");
    s.tenantId = QStringLiteral("000001");
    s.businessDomain = ManagementBusinessDomain::factory;
    return s;
}

} // namespace

class TestSessionStorage final : public QObject
{
    Q_OBJECT

private slots:
    void snapshotRoundTripInStoredOrder();
    void snapshotFromJson_data();
    void snapshotFromJson();
    void readInt_data();
    void readInt();
    void keysAreNamespaced();
    void missingEntryReadsNoneAndResetsFlag();
    void malformedEntriesAreDiscarded_data();
    void malformedEntriesAreDiscarded();
    void workerEntryWithBusinessTypeIsKept();
    void emptyAccessTokenIsDeletedSilently();
    void writeRefusesBeforeTouchingStore_data();
    void writeRefusesBeforeTouchingStore();
    void storeFailuresPassThrough();
    void readAheadAnswersTheFirstReadOfItsKeyOnly_data();
    void readAheadAnswersTheFirstReadOfItsKeyOnly();
};

void TestSessionStorage::snapshotRoundTripInStoredOrder()
{
    const SessionSnapshot s = managementSession();
    const Json json = s.toJson();
    // Comparing the dumped text and not the parsed objects pins the order of the keys as well as
    // their names. The business domain is stored as "business_type".
    QCOMPARE(
        QString::fromStdString(json.dump()),
        QStringLiteral(
            R"({"realm":"management","access_token":"access-1","refresh_token":"refresh-1",)"
            R"("expire_in":7200,"refresh_expire_in":604800,"client_id":"5a22e1e774e03e5bd096ac3d0a1571e9",)"
            R"("subject_id":"1790000000000000001","subject_type":"sys_user",)"
            R"("subject_display_name":"张三","tenant_id":"000001","business_type":"factory"})"));
    QCOMPARE(SessionSnapshot::fromJson(json), s);

    // Only the realm and token are set. The optional fields leave no key at all, while the plain
    // ones are still written, as empty text or 0; reading that JSON back must give an equal
    // snapshot.
    SessionSnapshot worker;
    worker.realm = SessionRealm::worker;
    worker.accessToken = QStringLiteral("w");
    QCOMPARE(QString::fromStdString(worker.toJson().dump()),
             QStringLiteral(R"({"realm":"worker","access_token":"w","refresh_token":"","expire_in":0,)"
                            R"("refresh_expire_in":0,"client_id":""})"));
    QCOMPARE(SessionSnapshot::fromJson(worker.toJson()), worker);
}

// An empty error means the text must parse, and only then is subjectId compared. "<absent>" marks
// an optional without a value; rows that expect an error leave the column empty because it is not
// reached.
void TestSessionStorage::snapshotFromJson_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("subjectId");
    // The subject id is above 2^53, so a conversion by way of a double would change its last
    // digits. The row passes only if the integer is turned into text exactly.
    QTest::newRow("numbers become texts")
        << R"({"realm":"management","access_token":7,"subject_id":1790000000000000001,"business_type":"av"})"
        << ""
        << "1790000000000000001";
    QTest::newRow("empty subject is absent")
        << R"({"realm":"management","access_token":"a","subject_id":"","business_type":"av"})"
        << ""
        << "<absent>";
    QTest::newRow("missing realm") << R"({"access_token":"a"})"
                                   << "Session realm is missing or invalid."
                                   << "";
    QTest::newRow("realm in capitals") << R"({"realm":"Management","access_token":"a"})"
                                       << "Session realm is missing or invalid."
                                       << "";
    QTest::newRow("no business type") << R"({"realm":"management","access_token":"a"})"
                                      << "Management session business type is required."
                                      << "";
    QTest::newRow("business type case")
        << R"({"realm":"management","access_token":"a","business_type":"Factory"})"
        << "Management session business type is required."
        << "";
    // Unlike the access token and the subject id, a number here is not turned into text but
    // rejected.
    QTest::newRow("business type number") << R"({"realm":"management","access_token":"a","business_type":1})"
                                          << "Management session business type is required."
                                          << "";
}

void TestSessionStorage::snapshotFromJson()
{
    QFETCH(QString, json);
    QFETCH(QString, error);
    // Both mismatches are caught: a text that parses although an error was expected stops at the
    // QVERIFY, and an unexpected FormatError compares its message with the empty text and fails.
    try {
        const SessionSnapshot s = SessionSnapshot::fromJson(Json::parse(json.toStdString()));
        QVERIFY(error.isEmpty());
        QTEST(s.subjectId.value_or(QStringLiteral("<absent>")), "subjectId");
    } catch (const FormatError &e) {
        QCOMPARE(e.message(), error);
    }
}

// Fractions are cut toward zero, so -1.5 gives -1 where rounding down would give -2. Text that is
// no number and null both give 0 instead of an exception.
void TestSessionStorage::readInt_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("integer") << "7200" << qint64(7200);
    // The quotes belong to the value, so the parser yields a JSON string here and not a number.
    QTest::newRow("digits text") << R"("7200")" << qint64(7200);
    QTest::newRow("fraction") << "7200.9" << qint64(7200);
    QTest::newRow("negative fraction") << "-1.5" << qint64(-1);
    QTest::newRow("not a number") << R"("soon")" << qint64(0);
    QTest::newRow("null") << "null" << qint64(0);
}

void TestSessionStorage::readInt()
{
    QFETCH(QString, value);
    QTEST(SessionJson::readInt(Json::parse(value.toStdString())), "expected");
}

// The two keys differ only in their last part, the realm. Entries are looked up by these exact
// texts, so a changed key no longer finds a session stored under the old one.
void TestSessionStorage::keysAreNamespaced()
{
    MemorySessionStorageFixture f;
    QCOMPARE(f.managementKey(), QStringLiteral("com.zelk.corvaneErpDesktop.prod.session.v1.management"));
    QCOMPARE(f.workerKey(), QStringLiteral("com.zelk.corvaneErpDesktop.prod.session.v1.worker"));
}

// The discarded flag describes the latest management read, not the whole life of the storage. The
// first read drops the planted text and sets the flag; the second finds no entry and clears it.
void TestSessionStorage::missingEntryReadsNoneAndResetsFlag()
{
    MemorySessionStorageFixture f;
    f.store->entries.insert(f.managementKey(), QStringLiteral("not json"));
    QVERIFY(!awaitOutcome(f.storage->read(SessionRealm::management)).value->has_value());
    QVERIFY(f.storage->managementEntryDiscarded());
    const auto again = awaitOutcome(f.storage->read(SessionRealm::management));
    QVERIFY(again.done && !again.error && !again.value->has_value());
    QVERIFY(!f.storage->managementEntryDiscarded());
    // One delete for two reads: the second had nothing left to remove.
    QCOMPARE(f.store->log.filter(QStringLiteral("delete:")).size(), 1);
}

// The realm travels as an int and is cast back in the test. `flag` is the expected
// managementEntryDiscarded(), which stays false for the worker rows although their entries are
// deleted too.
void TestSessionStorage::malformedEntriesAreDiscarded_data()
{
    QTest::addColumn<int>("realm");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("flag");
    const int m = int(SessionRealm::management);
    const int w = int(SessionRealm::worker);
    QTest::newRow("not json") << m << "{oops" << true;
    QTest::newRow("array") << m << "[1,2]" << true;
    QTest::newRow("worker under management key") << m << R"({"realm":"worker","access_token":"a"})" << true;
    QTest::newRow("no business type") << m << R"({"realm":"management","access_token":"a"})" << true;
    QTest::newRow("business type case")
        << m << R"({"realm":"management","access_token":"a","business_type":"FACTORY"})" << true;
    // Either would be kept without the parse's bounds (or escape as the library's own exception).
    QTest::newRow("number beyond a double")
        << m << R"({"realm":"management","access_token":"a","business_type":"factory","expire_in":1e400})"
        << true;
    // The outer object is one level and the arrays inside it add 128, which makes 129.
    QTest::newRow("nested 129 deep")
        << m
        << QStringLiteral(R"({"realm":"management","access_token":"a","business_type":"factory","x":%1})")
               .arg(QString::fromStdString(nestedJsonArrays(128)))
        << true;
    QTest::newRow("worker entry not json") << w << "{oops" << false;
    // A complete management session is still dropped here, because the realm in the text has to
    // match the key it is stored under.
    QTest::newRow("management under worker key")
        << w << R"({"realm":"management","access_token":"a","business_type":"av"})" << false;
}

// A malformed entry is not an error to the caller: the read succeeds without a session, and by
// then the entry is gone from the store.
void TestSessionStorage::malformedEntriesAreDiscarded()
{
    QFETCH(int, realm);
    QFETCH(QString, text);
    MemorySessionStorageFixture f;
    const auto which = SessionRealm(realm);
    const QString key = f.storage->keyFor(which);
    // Planted directly in the store, since a write takes a snapshot and could not produce these
    // texts.
    f.store->entries.insert(key, text);
    const auto outcome = awaitOutcome(f.storage->read(which));
    QVERIFY(outcome.done);
    QVERIFY(!outcome.error);
    QVERIFY(!outcome.value->has_value());
    QVERIFY(!f.store->entries.contains(key));
    QTEST(f.storage->managementEntryDiscarded(), "flag");
}

// Reading is more lenient than writing: a business type in a worker entry is ignored and the entry
// kept, while writing a worker snapshot that has a domain is refused.
void TestSessionStorage::workerEntryWithBusinessTypeIsKept()
{
    MemorySessionStorageFixture f;
    f.store->entries.insert(f.workerKey(),
                            QStringLiteral(R"({"realm":"worker","access_token":"a","business_type":"av"})"));
    const auto outcome = awaitOutcome(f.storage->read(SessionRealm::worker));
    QVERIFY(outcome.value->has_value());
    QVERIFY(!(*outcome.value)->businessDomain.has_value());
    QVERIFY(f.store->entries.contains(f.workerKey()));
}

// An entry without a token counts as no session. It is deleted like a malformed one, but the flag
// stays false, so the two cases can be told apart.
void TestSessionStorage::emptyAccessTokenIsDeletedSilently()
{
    MemorySessionStorageFixture f;
    f.store->entries.insert(
        f.managementKey(),
        QStringLiteral(R"({"realm":"management","access_token":"","business_type":"av"})"));
    const auto outcome = awaitOutcome(f.storage->read(SessionRealm::management));
    QVERIFY(!outcome.value->has_value());
    QVERIFY(!f.store->entries.contains(f.managementKey()));
    QVERIFY(!f.storage->managementEntryDiscarded());
}

// `which` selects the field that the test spoils: 0 clears the token, 1 removes the domain, 2
// turns the snapshot into a worker's.
void TestSessionStorage::writeRefusesBeforeTouchingStore_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty token") << 0 << "Access token must not be empty.";
    QTest::newRow("management without domain") << 1 << "Management session business type is required.";
    QTest::newRow("worker with domain") << 2 << "Business type belongs to management sessions.";
}

void TestSessionStorage::writeRefusesBeforeTouchingStore()
{
    QFETCH(int, which);
    MemorySessionStorageFixture f;
    SessionSnapshot s = managementSession();
    if (which == 0) {
        s.accessToken.clear();
    } else if (which == 1) {
        s.businessDomain.reset();
    } else {
        // The factory domain stays set, and that is what makes this worker snapshot invalid.
        s.realm = SessionRealm::worker;
    }
    const auto outcome = awaitOutcome(f.storage->write(s));
    QTEST(failureMessage(outcome.error), "message");
    // Only the empty token is also checked for its exception type and for the name of the argument
    // it reports.
    if (which == 0) {
        QVERIFY_THROWS_EXCEPTION(ArgumentError, std::rethrow_exception(outcome.error));
        try {
            std::rethrow_exception(outcome.error);
        } catch (const ArgumentError &e) {
            QCOMPARE(e.name(), QStringLiteral("session.accessToken"));
        }
    }
    // The store logs the calls it gets, so an empty log shows that the refusal came before the
    // first one.
    QVERIFY(f.store->log.isEmpty());
}

// The steps share one store and build on each other: a failing read, a failing write, then a write
// that must succeed once the switch is off, which shows that a failure does not stick.
void TestSessionStorage::storeFailuresPassThrough()
{
    MemorySessionStorageFixture f;
    f.store->failReads = true;
    QVERIFY(awaitOutcome(f.storage->read(SessionRealm::management)).error);
    f.store->failReads = false;
    f.store->failWrites = true;
    QVERIFY(awaitOutcome(f.storage->write(managementSession())).error);
    f.store->failWrites = false;
    QVERIFY(!awaitOutcome(f.storage->write(managementSession())).error);
    const auto read = awaitOutcome(f.storage->read(SessionRealm::management));
    QCOMPARE(read.value->value(), managementSession());
    // A malformed entry whose deletion fails fails the read.
    f.store->entries.insert(f.managementKey(), QStringLiteral("[]"));
    f.store->failDeletes = true;
    QVERIFY(awaitOutcome(f.storage->read(SessionRealm::management)).error);
}

// `answers` holds one item for each read step, in order. `storeLog` begins with "read:k" in each
// row, because the early read reaches the store before the first step.
void TestSessionStorage::readAheadAnswersTheFirstReadOfItsKeyOnly_data()
{
    // Steps run in order after the early read of "k" was started: "read:<key>" (its answer is
    // recorded: the text, "none" or "failed"), "write:<text>" and "remove" of "k", "heal" (the store
    // stops failing). `stored` is "k"'s entry before anything runs; "fail" makes the store fail reads.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("storeLog");

    const QStringList early{QStringLiteral("read:k")};
    // Two store calls for two steps: the early one answers the first step and the second step
    // makes its own. If the early read were not used, the log would hold three.
    QTest::newRow("the first read takes the early one, the next asks the store")
        << "saved" << QStringList{"read:k", "read:k"} << QStringList{"saved", "saved"}
        << QStringList{"read:k", "read:k"};
    QTest::newRow("an entry missing early reads as none")
        << "" << QStringList{"read:k"} << QStringList{"none"} << early;
    // Reading another key does not use up the early read: the later "read:k" still gets "saved"
    // without a new line in the log.
    QTest::newRow("another key goes to the store")
        << "saved" << QStringList{"read:other", "read:k"} << QStringList{"none", "saved"}
        << QStringList{"read:k", "read:other"};
    // Without the drop, the read would answer with the outdated "saved" and the last "read:k"
    // would be absent from the log.
    QTest::newRow("a write drops the early read")
        << "saved" << QStringList{"write:newer", "read:k"} << QStringList{"newer"}
        << QStringList{"read:k", "write:k", "write-done:k", "read:k"};
    QTest::newRow("a delete drops the early read")
        << "saved" << QStringList{"remove", "read:k"} << QStringList{"none"}
        << QStringList{"read:k", "delete:k", "read:k"};
    // The second answer is "none" because a row marked "fail" never puts an entry into the store.
    QTest::newRow("an early failure fails the first read only")
        << "fail" << QStringList{"read:k", "heal", "read:k"} << QStringList{"failed", "none"}
        << QStringList{"read:k", "read:k"};
}

void TestSessionStorage::readAheadAnswersTheFirstReadOfItsKeyOnly()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, storeLog);

    auto memory = std::make_shared<MemorySecureStore>();
    // "fail" is a marker and is not stored as text; an empty `stored` means no entry. Both are
    // settled before readAhead, so that the early read already meets them.
    memory->failReads = stored == QLatin1String("fail");
    if (!stored.isEmpty() && !memory->failReads) {
        memory->entries.insert(QStringLiteral("k"), stored);
    }
    ReadAheadSecureStore store(memory);
    store.readAhead({QStringLiteral("k")});
    QStringList given;
    for (const QString &step : steps) {
        if (step.startsWith(QLatin1String("read:"))) {
            // Cuts off the five characters of "read:", so "read:other" asks for "other"; the write
            // step below cuts six.
            const auto read = awaitOutcome(store.read(step.mid(5)));
            QVERIFY(read.done);
            given << (read.error ? QStringLiteral("failed") : read.value->value_or(QStringLiteral("none")));
        } else if (step.startsWith(QLatin1String("write:"))) {
            QVERIFY(!awaitOutcome(store.write(QStringLiteral("k"), step.mid(6))).error);
        } else if (step == QLatin1String("remove")) {
            QVERIFY(!awaitOutcome(store.remove(QStringLiteral("k"))).error);
        } else if (step == QLatin1String("heal")) {
            memory->failReads = false;
        }
    }
    QCOMPARE(given, answers);
    QCOMPARE(memory->log, storeLog);
}

// A class with Q_OBJECT that is defined in a source file needs its moc output included in that
// same file, after the class.
APP_TEST_GUILESS_MAIN(TestSessionStorage)
#include "test_session_storage.moc"
