#include "features/projects/project_record.h"
