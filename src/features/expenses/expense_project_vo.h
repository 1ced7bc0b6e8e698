#pragma once

#include "features/projects/project_vo.h"

// A project an expense application may be made for, as the project selector offers it: the payment
// forms' record, read alike.
using ExpenseProjectVo = ProjectVo;
