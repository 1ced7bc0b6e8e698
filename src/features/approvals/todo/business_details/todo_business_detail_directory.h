#pragma once

#include "features/approvals/business/app_business_directory.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"

// The standard business directory with the detail provider of each business type attached, all of
// them reading through the given task interface and dictionary read. A type without provider opens
// no business content.
AppBusinessDirectory buildTodoBusinessDetailDirectory(
    TodoApi api, BusinessDetailDictionaryReader readDictionary = BusinessDetailRules::cachedDictionaries());
