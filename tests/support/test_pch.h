// Precompiled for every test: the layers' common headers and the test library, which pulls in
// the whole of QtCore and would otherwise be parsed again by each test program.
#pragma once
// QtCore declares Windows' MSG without defining it, and the JSON type's conversions, instantiated for
// QMetaType, need every type they meet complete: the Windows headers come first.
#if defined(_WIN32) && defined(__cplusplus)
// Before windows.h, for the local service's sockets.
#include <winsock2.h>

#include <QtCore/qt_windows.h>
#endif
#include "app_pch.h"
#ifdef __cplusplus
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#endif
