#pragma once

// The test classes of one test folder share one program; CTest starts it once per class, with the
// class's name as the first argument, so each class still runs in a process of its own, as under
// QTEST_MAIN, with the same application object and the same Qt Test arguments after the name.

#include <QtTest/QtTest>

enum class TestApplicationKind
{
    // A QCoreApplication, as QTEST_GUILESS_MAIN makes.
    core,
    // A QApplication, as QTEST_MAIN makes in a widgets program.
    widgets,
};

struct TestClassEntry
{
    const char *name;
    TestApplicationKind kind;
    // What runs before the application object exists (the class's initMain, if it has one).
    void (*initMain)();
    int (*run)(int argc, char **argv);
};

// Adds a class to the program's list; made by the macros below at static initialisation.
class TestClassRegistration
{
public:
    explicit TestClassRegistration(TestClassEntry entry);
};

// The program's main: runs the class named by argv[1] with the remaining arguments, or lists the
// classes when none is named.
int runRegisteredTestClass(int argc, char **argv);

#define APP_TEST_CLASS_REGISTRATION(TestObject, applicationKind)                                             \
    namespace {                                                                                              \
    int run##TestObject(int argc, char **argv)                                                               \
    {                                                                                                        \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }                                                                                                        \
    const TestClassRegistration registration##TestObject({#TestObject, applicationKind,                      \
                                                          &QTest::Internal::callInitMain<TestObject>,        \
                                                          &run##TestObject});                                \
    }

// In place of QTEST_MAIN and QTEST_GUILESS_MAIN.
#define APP_TEST_MAIN(TestObject) APP_TEST_CLASS_REGISTRATION(TestObject, TestApplicationKind::widgets)
#define APP_TEST_GUILESS_MAIN(TestObject) APP_TEST_CLASS_REGISTRATION(TestObject, TestApplicationKind::core)
