#pragma once

#include <QtCore/QString>

#include <optional>

// Whether an optional text is missing or holds only white space.
inline bool isBlankText(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}
