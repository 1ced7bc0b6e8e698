#include "../approval.h"
#include "approval_page.h"
