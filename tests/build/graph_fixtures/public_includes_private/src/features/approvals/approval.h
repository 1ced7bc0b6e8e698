#pragma once
#include "pages/approval_page.h"
