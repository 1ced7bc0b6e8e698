find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network DBus Svg Pdf PdfWidgets Test)
find_package(QCoro6 REQUIRED COMPONENTS Core Network)
find_package(Qt6Keychain REQUIRED)
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto SSL)
find_package(nlohmann_json 3 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GMP REQUIRED IMPORTED_TARGET gmp)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(HTTPLIB IMPORTED_TARGET cpp-httplib)

set(CMAKE_AUTOMOC ON)
# moc of a target needs only its own headers (nothing here generates a header another target's moc
# reads), so it does not wait for the targets it links to be built: without this, each layer and
# feature would start compiling only once everything below it had been compiled.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)
set(CMAKE_AUTORCC ON)
qcoro_enable_coroutines()

# moc chokes on libstdc++'s C++20 headers (<concepts>): keep the compiler's own include folders
# out of moc's search path, so it skips standard headers as it should.
list(FILTER CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES EXCLUDE REGEX "/c\\+\\+/|/gcc/")

# Qt Test defines the test's source and build folders as absolute paths on every compile that uses
# it, which would give each clone other compile commands (and ccache no hit). The tests find their
# files through APP_TEST_SOURCE_DIR at run time instead.
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)
