#pragma once

// Registers the worker console's four destinations: the console (`workerManagement`) and its three
// areas, all one page over the shell's shared worker controllers.
void registerDesktopWorkerManagementPages();
