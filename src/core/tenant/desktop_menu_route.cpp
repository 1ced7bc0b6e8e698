/*
 * Turns the menu JSON into a tree of immutable route nodes. parseList and parseRoute call each
 * other, one level deeper for each children list, and a FormatError from any node leaves the whole
 * recursion, so no partial tree is returned.
 */
#include "core/tenant/desktop_menu_route.h"

#include "core/api_response.h"
#include "core/errors.h"

#include <QtCore/QRegularExpression>

namespace {

// Bounds the recursion, so a deeply nested reply ends in a FormatError instead of exhausting the
// stack. The top list is depth 0, so lists at depths 0 to 32 are accepted and one at depth 33 is
// refused, even when it is empty.
constexpr int kMaxDepth = 32;

// A missing key and an explicit null count the same; a number, boolean, list or object does not
// pass.
bool isTextOrAbsent(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() || it->is_string();
}

// A URI reference with a scheme (RFC 3986): a letter, then letters, digits, "+", "-" or ".", then ":".
bool hasUriScheme(const QString &path)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:"));
    return scheme.match(path).hasMatch();
}

} // namespace

DesktopMenuRoute::DesktopMenuRoute(QString path, std::optional<QString> component, bool hidden, bool external,
                                   QList<DesktopMenuRoute> children)
    : m_path(std::move(path))
    , m_component(std::move(component))
    , m_hidden(hidden)
    , m_external(external)
    , m_children(std::move(children))
{}

QList<DesktopMenuRoute> DesktopMenuRoute::parseList(const Json &data, int depth)
{
    if (!data.is_array() || depth > kMaxDepth) {
        throw FormatError(QStringLiteral("Invalid management menu tree."));
    }
    QList<DesktopMenuRoute> routes;
    routes.reserve(qsizetype(data.size()));
    for (const Json &element : data) {
        routes.append(parseRoute(element, depth));
    }
    return routes;
}

DesktopMenuRoute DesktopMenuRoute::parseRoute(const Json &element, int depth)
{
    if (!element.is_object()) {
        throw FormatError(QStringLiteral("Invalid management menu route."));
    }
    const Json &path = Envelope::member(element, "path");
    const Json &hidden = Envelope::member(element, "hidden");
    // The path must be a string, though an empty one passes. A hidden value of 1 or "true" fails
    // the node, as only a boolean or null is accepted.
    if (!path.is_string() || !isTextOrAbsent(element, "component") ||
        !(hidden.is_null() || hidden.is_boolean())) {
        throw FormatError(QStringLiteral("Invalid management menu route."));
    }
    const QString pathText = JsonText::toQString(path.get<std::string>());
    const Json &component = Envelope::member(element, "component");
    const Json &link = Envelope::member(Envelope::member(element, "meta"), "link");
    // "//host/a" and "mailto:a" are external by their path, while "/system/user" is not, since a
    // scheme must start with a letter. A link that is not a string is ignored here and does not
    // fail the node.
    const bool external = pathText.startsWith(QLatin1String("//")) || hasUriScheme(pathText) ||
                          (link.is_string() && !link.get_ref<const std::string &>().empty());
    const Json &children = Envelope::member(element, "children");
    // Null children make a leaf. Any other value goes to parseList, which throws if it is not a
    // list. A null component stays nullopt, distinct from an empty string.
    return DesktopMenuRoute(pathText,
                            component.is_string()
                                ? std::optional(JsonText::toQString(component.get<std::string>()))
                                : std::nullopt,
                            hidden.is_boolean() && hidden.get<bool>(), external,
                            children.is_null() ? QList<DesktopMenuRoute>() : parseList(children, depth + 1));
}

// Compares whole subtrees, as the child lists compare their nodes with this same operator; the
// order of siblings counts.
bool operator==(const DesktopMenuRoute &a, const DesktopMenuRoute &b)
{
    return a.m_path == b.m_path && a.m_component == b.m_component && a.m_hidden == b.m_hidden &&
           a.m_external == b.m_external && a.m_children == b.m_children;
}
