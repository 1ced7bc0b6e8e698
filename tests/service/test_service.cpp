#include "test_service.h"
