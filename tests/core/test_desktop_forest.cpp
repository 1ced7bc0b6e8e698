/*
 * Checks how flat lists of ids and parent ids become a forest. The helper forestOf builds a
 * DesktopForest, turns it into nested nodes and prints them through shapeOf, so a table row can
 * compare a whole tree, or the text of a FormatError, with one string. The other tests read the
 * walk order, depths and index lists directly, and push chains past the depth limit.
 */
#include "core/errors.h"
#include "core/tree/desktop_forest.h"

#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// The order counts: repeated and empty ids must report the first text, cycles the second and
// chains that are too deep the third.
const DesktopForest::Texts forestTexts{QStringLiteral("身份异常"), QStringLiteral("存在循环"),
                                       QStringLiteral("层级过深")};

// One node of the forest as a test reads it: the id and its children.
struct ForestNode
{
    QString id;
    QList<ForestNode> children;
};

// "a(b(c),d)" for the trees of the records.
QString shapeOf(const QList<ForestNode> &nodes)
{
    QStringList parts;
    for (const ForestNode &node : nodes) {
        // A leaf prints without brackets. This helper recurses, but only as deep as a forest that
        // was accepted, so the depth limit bounds it too.
        parts.append(node.children.isEmpty()
                         ? node.id
                         : node.id + QLatin1Char('(') + shapeOf(node.children) + QLatin1Char(')'));
    }
    return parts.join(QLatin1Char(','));
}

// Gives both outcomes as text: the shape, or "FormatError: " and the message. An exception of
// another type is not caught here.
QString forestOf(const QStringList &ids, const QStringList &parents)
{
    try {
        const DesktopForest forest = DesktopForest::of(ids, parents, forestTexts);
        // The callback gets a record's index and its finished children, so nodes are made from the
        // leaves up.
        return shapeOf(forest.build<ForestNode>([&ids](qsizetype index, QList<ForestNode> children) {
            return ForestNode{ids.at(index), children};
        }));
    } catch (const FormatError &error) {
        return QStringLiteral("FormatError: ") + error.message();
    }
}

} // namespace

// Flat records that name their parents become trees in the records' order, without recursion, with
// the caller's texts for a bad identity, a cycle and a tree too deep.
class TestDesktopForest final : public QObject
{
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void depthFirstOrderAndDepths();
    void deepChainsNeedNoRecursion();
};

void TestDesktopForest::records_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("parents");
    QTest::addColumn<QString>("shape");
    QTest::newRow("empty") << QStringList{} << QStringList{} << QString();
    QTest::newRow("order kept") << QStringList{"a", "b", "c", "d"} << QStringList{"0", "a", "b", "a"}
                                << "a(b(c),d)";
    // The parent of "c" stands after it in the list, so parents must be found whatever their
    // position.
    QTest::newRow("children before parents")
        << QStringList{"c", "b", "a"} << QStringList{"b", "a", ""} << "a(b(c))";
    // Neither "0" nor "999" is an id of the list, so "a" and "c" both become roots.
    QTest::newRow("missing parent is a root")
        << QStringList{"a", "b", "c"} << QStringList{"0", "a", "999"} << "a(b),c";
    QTest::newRow("own parent") << QStringList{"a", "b"} << QStringList{"0", "b"} << "FormatError: 存在循环";
    // The sound root "a" must not hide the cycle between "b" and "c".
    QTest::newRow("each other's parent")
        << QStringList{"a", "b", "c"} << QStringList{"0", "c", "b"} << "FormatError: 存在循环";
    QTest::newRow("repeated id") << QStringList{"a", "b", "a"} << QStringList{"0", "a", "0"}
                                 << "FormatError: 身份异常";
    // An empty id is refused, although an empty parent just marks a root.
    QTest::newRow("empty id") << QStringList{"a", ""} << QStringList{"0", "a"} << "FormatError: 身份异常";
}

void TestDesktopForest::records()
{
    QFETCH(QStringList, ids);
    QFETCH(QStringList, parents);
    QFETCH(QString, shape);
    QCOMPARE(forestOf(ids, parents), shape);
}

void TestDesktopForest::depthFirstOrderAndDepths()
{
    const QStringList ids{"a", "b", "c", "d", "e"};
    const DesktopForest forest = DesktopForest::of(ids, {"", "a", "b", "a", ""}, forestTexts);
    QStringList walked;
    for (const auto &[index, depth] : forest.depthFirst()) {
        walked.append(ids.at(index) + QString::number(depth));
    }
    QCOMPARE(walked, (QStringList{"a0", "b1", "c2", "d1", "e0"}));
    // These are positions in the ids, not ids: 0 is "a" and 4 is "e".
    QCOMPARE(forest.roots(), (QList<qsizetype>{0, 4}));
    QCOMPARE(forest.childrenOf(0), (QList<qsizetype>{1, 3}));
}

void TestDesktopForest::deepChainsNeedNoRecursion()
{
    // A chain of exactly the most levels is built; one more is refused with the caller's text.
    for (const int levels : {DesktopForest::maxDepth, DesktopForest::maxDepth + 1, 100000}) {
        QStringList ids;
        QStringList parents;
        for (int level = 0; level < levels; ++level) {
            ids.append(QString::number(level + 1));
            // The first parent is "0", which is no id here, so "1" is the root and every later id
            // hangs under the one before it.
            parents.append(QString::number(level));
        }
        const QString shape = forestOf(ids, parents);
        if (levels <= DesktopForest::maxDepth) {
            QVERIFY(shape.startsWith(QStringLiteral("1(2(3(")));
        } else {
            QCOMPARE(shape, QStringLiteral("FormatError: 层级过深"));
        }
    }
}

APP_TEST_GUILESS_MAIN(TestDesktopForest)
#include "test_desktop_forest.moc"
