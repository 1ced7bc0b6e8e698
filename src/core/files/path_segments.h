#pragma once

#include <QtCore/QString>

// Which characters besides letters, digits and "-._~" a segment keeps as they are: none (strict), or
// also "!*'()" as a URI component keeps them, which some routes match their ids against.
enum class PathSegmentEncoding
{
    strict,
    uriComponent
};

// Ids and dictionary types travel in request paths as one segment each: "1/../x" stays one id and
// can never climb to another route. "." and ".." fail with an ArgumentError: no encoding keeps them
// from being read as dot segments.
QString encodePathSegment(const QString &text, PathSegmentEncoding encoding = PathSegmentEncoding::strict);

// A comma-separated id list as a record stores it: split on ",", each trimmed, empty ones dropped,
// each encoded as one segment, joined by ",".
QString encodePathSegmentList(const QString &ids);
