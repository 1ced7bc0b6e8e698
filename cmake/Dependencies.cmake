# QtPdf for Windows builds only with MSVC (Qt's installer has it); a mingw build previews PDF files
# through the system's viewer instead (APP_HAS_QTPDF off).
if(WIN32)
    find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network DBus Svg Test OPTIONAL_COMPONENTS Pdf PdfWidgets)
else()
    find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network DBus Svg Pdf PdfWidgets Test)
endif()
if(TARGET Qt6::Pdf AND TARGET Qt6::PdfWidgets)
    set(APP_HAS_QTPDF ON)
else()
    set(APP_HAS_QTPDF OFF)
endif()
find_package(QCoro6 REQUIRED COMPONENTS Core Network)
find_package(Qt6Keychain REQUIRED)
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto SSL)
find_package(nlohmann_json 3 REQUIRED)
find_package(PkgConfig REQUIRED)
# The feature graph check (src/CMakeLists.txt) runs in every build.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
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

# moc reads every header a file includes, to learn the macros it may need: for a file of ours that is
# mostly Qt's own headers (QtWidgets, QtTest), about 0.2 s of each moc run, three minutes of CPU time
# in a cold build. Qt's macros are known to moc itself, so moc follows the project's own headers
# (the source and build folders) and skips Qt's and the system's. The only difference in its output:
# it no longer repeats the includes some Qt headers ask for (Q_MOC_INCLUDE), so a header includes
# what its own signals, slots and properties name, as it should anyway. OFF gives moc every folder.
option(APP_MOC_PROJECT_HEADERS_ONLY "moc reads the project's own headers only, not Qt's and the system's" ON)
if(APP_MOC_PROJECT_HEADERS_ONLY)
    get_target_property(APP_MOC_EXECUTABLE Qt6::moc LOCATION)
    set(APP_MOC_SOURCE_DIR ${CMAKE_SOURCE_DIR})
    set(APP_MOC_BINARY_DIR ${CMAKE_BINARY_DIR})
    set(APP_MOC_WRAPPER ${CMAKE_BINARY_DIR}/moc_project_headers)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/moc_project_headers.sh.in ${APP_MOC_WRAPPER} @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
# Called once all targets exist: every target of the folder and those below it that runs moc runs
# it through that wrapper.
function(app_moc_project_headers_only directory)
    if(NOT APP_MOC_PROJECT_HEADERS_ONLY)
        return()
    endif()
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
            set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${APP_MOC_WRAPPER})
        endif()
    endforeach()
    get_property(folders DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(folder IN LISTS folders)
        app_moc_project_headers_only(${folder})
    endforeach()
endfunction()
qcoro_enable_coroutines()

# moc chokes on libstdc++'s C++20 headers (<concepts>): keep the compiler's own include folders
# out of moc's search path, so it skips standard headers as it should.
list(FILTER CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES EXCLUDE REGEX "/c\\+\\+/|/gcc/")

# Qt Test defines the test's source and build folders as absolute paths on every compile that uses
# it, which would give each clone other compile commands (and ccache no hit). The tests find their
# files through APP_TEST_SOURCE_DIR at run time instead.
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)
