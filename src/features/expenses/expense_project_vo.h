#pragma once

#include "features/projects/project_vo.h"

// A project an expense application, or a material issue, may be made for, as the project selector
// offers it: the payment forms' record, read alike.
using ExpenseProjectVo = ProjectVo;
