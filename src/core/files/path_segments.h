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

// Every request path passes here before it is classified or sent: a segment that is "." or ".."
// once percent-decoded ("%2e", "%2E%2e" included) fails with an ArgumentError, since the network
// resolves it to another route than the one the domain checks saw. The query and fragment are not
// looked at.
void refuseDotSegments(const QString &path);
