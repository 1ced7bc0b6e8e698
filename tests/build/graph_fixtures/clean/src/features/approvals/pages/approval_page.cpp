#include "approval_page.h"
#include "../approval.h"
