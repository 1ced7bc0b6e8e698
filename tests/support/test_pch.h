// Precompiled for every test: the layers' common headers and the test library, which pulls in
// the whole of QtCore and would otherwise be parsed again by each test program.
#pragma once
#include "app_pch.h"
#ifdef __cplusplus
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#endif
