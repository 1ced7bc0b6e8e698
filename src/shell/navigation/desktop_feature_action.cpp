/*
 * Lists the feature actions and spells their names. Both functions work from the enum alone: the
 * first walks its values up to the sentinel, the second maps each to a fixed text.
 */
#include "shell/navigation/desktop_feature_action.h"

QList<DesktopFeatureAction> allDesktopFeatureActions()
{
    QList<DesktopFeatureAction> actions;
    // Relies on the enumerators running from 0 without gaps; ActionCount is the bound and is not
    // returned.
    for (int index = 0; index < static_cast<int>(DesktopFeatureAction::ActionCount); ++index) {
        actions.append(static_cast<DesktopFeatureAction>(index));
    }
    return actions;
}

QString desktopFeatureActionName(DesktopFeatureAction action)
{
    using A = DesktopFeatureAction;
    switch (action) {
    case A::list:
        return QStringLiteral("list");
    case A::detail:
        return QStringLiteral("detail");
    case A::create:
        return QStringLiteral("create");
    case A::edit:
        return QStringLiteral("edit");
    // The trailing underscore belongs to the C++ name only, so the text is "delete", and likewise
    // "export" below.
    case A::delete_:
        return QStringLiteral("delete");
    case A::export_:
        return QStringLiteral("export");
    case A::audit:
        return QStringLiteral("audit");
    case A::pay:
        return QStringLiteral("pay");
    case A::submit:
        return QStringLiteral("submit");
    case A::leave:
        return QStringLiteral("leave");
    case A::enter:
        return QStringLiteral("enter");
    case A::restrict:
        return QStringLiteral("restrict");
    case A::resetPassword:
        return QStringLiteral("resetPassword");
    case A::importData:
        return QStringLiteral("importData");
    case A::unlock:
        return QStringLiteral("unlock");
    case A::upload:
        return QStringLiteral("upload");
    case A::download:
        return QStringLiteral("download");
    // The sentinel is no action and leaves the switch for the empty string, as does a value
    // outside the enum.
    case A::ActionCount:
        break;
    }
    return QString();
}
