#include "../approvals/pages/approval_page.h"
