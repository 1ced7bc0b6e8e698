#pragma once

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

#include <optional>

// One node of a parsed HTML fragment: an element with its lower-case tag and attributes, or text with
// its character references decoded.
struct DesktopHtmlNode
{
    enum class Kind
    {
        Element,
        Text
    };

    Kind kind = Kind::Element;
    QString tag;
    QList<QPair<QString, QString>> attributes;
    QString text;
    QList<DesktopHtmlNode> children;

    std::optional<QString> attribute(const QString &name) const;
};

// A lenient HTML fragment parser: start and end tags with quoted or bare attributes, void elements,
// implied ends of paragraphs and list items, comments and declarations skipped, raw text of script and
// style kept as text. It never fails on input; it refuses only nesting deeper than it will build.
class DesktopHtmlFragment final
{
public:
    DesktopHtmlFragment() = delete;

    static constexpr int maxDepth = 64;

    // The fragment under a root element with an empty tag, or none when it nests too deep.
    static std::optional<DesktopHtmlNode> parse(const QString &html);
    // Every element of the fragment in document order (the root excluded).
    static QList<const DesktopHtmlNode *> elements(const DesktopHtmlNode &root);
    static QString decodeEntities(const QString &text);
};
