#pragma once

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// How the factory paths of an area's lists are sent in an av session. Paths not mapped are refused.
struct AvPathMap
{
    // The requested path, compared whole, and the path sent.
    QList<QPair<QString, QString>> exact;
    // A requested prefix and the prefix sent, when the rest of the path is a list of ids.
    QList<QPair<QString, QString>> idPrefixes;
    // Whole-path patterns sent as they are.
    QList<QRegularExpression> unchanged;
    // A requested prefix and the prefix sent, when the rest of the path is one id.
    QList<QPair<QString, QString>> singleIdPrefixes;
    // The name of the right a read of an entry needs, by the entry's requested path or prefix (a
    // pattern of `unchanged` by its text); the adapter asks it with the scope before and after the
    // request. An entry without one needs the scope alone.
    QHash<QString, QString> rights;
};

// A delete of an area's list: the factory prefix followed by ids, the av prefix it is sent to and the
// name of the right the adapter asks before sending it.
struct AvDeleteRoute
{
    QString prefix;
    QString target;
    QString right;
};

// The reads and saves an area's av forms may send, as av paths.
struct AvFormPaths
{
    QStringList reads;
    // Whole-path patterns.
    QList<QRegularExpression> readPatterns;
    QStringList saves;
};

// What each feature registers for its av area from its own module registration; the av adapters
// read it at every request. Registering an area again replaces what it had.
class AvRouteRegistry final
{
public:
    static void registerPaths(const QString &area, AvPathMap map);
    static void registerDeleteRights(const QString &area, QList<AvDeleteRoute> routes);
    static void registerFormPaths(const QString &area, AvFormPaths paths);
    static bool isRegistered(const QString &area);

    // The av path of a list read, or none when the area does not map it.
    static std::optional<QString> readPath(const QString &area, const QString &path);

    struct ReadTarget
    {
        QString path;
        // Empty when the entry names none.
        QString right;
    };
    // The av path of a list read and the right its entry names, or none when the area does not map it.
    static std::optional<ReadTarget> readTarget(const QString &area, const QString &path);

    struct DeleteTarget
    {
        QString path;
        QString right;
    };
    // The av path and right of a delete, or none when no route of the area takes it.
    static std::optional<DeleteTarget> deleteTarget(const QString &area, const QString &path);

    static bool isFormReadPath(const QString &area, const QString &path);
    static bool isFormSavePath(const QString &area, const QString &path);

    // "1" or "1,2,3": ASCII digits only.
    static bool isIdList(const QString &text);
    // "12": ASCII digits only.
    static bool isId(const QString &text);
    // The remainder after the prefix when it is a list of ids.
    static std::optional<QString> idsAfter(const QString &path, const QString &prefix);
};
