#pragma once

#include "core/errors.h"

// A request the serving object does not take at all (an av adapter's refused route); it names what
// was refused. AppError treats it as an unknown failure; its list text is "Unsupported operation: …".
class UnsupportedError final : public CoreError
{
public:
    using CoreError::CoreError;
};
