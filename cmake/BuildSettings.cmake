# Everything that differs between builds is fixed here; the client reads no configuration file.
# The environments before "prod" select the test API host, "prod" and after it the production host.
set(APP_ENV "prod" CACHE STRING "Build environment: dev, test or prod")
set_property(CACHE APP_ENV PROPERTY STRINGS dev test prod)
set(APP_PROD_API_HOST "api.corvane-erp.com" CACHE STRING "Production API host name")
set(APP_TEST_API_HOST "test-api.corvane-erp.com" CACHE STRING "Test API host name")
set(APM_INGEST_URL "" CACHE STRING "Optional HTTPS address of a performance-ingest service")
set(APP_RELEASE_ID "desktop-1.0.0+1-028e1de" CACHE STRING "Release identifier")
set(APP_MANAGEMENT_CLIENT_ID "5a22e1e774e03e5bd096ac3d0a1571e9" CACHE STRING
    "Client identifier of the management realm (32 lowercase hex digits)")
set(APP_WORKER_CLIENT_ID "ee611067aac5b0b90a851466323b1984" CACHE STRING
    "Client identifier of the worker realm (32 lowercase hex digits)")
# What the new-user form pre-fills; it must pass the password rule (5 to 20 characters, none of <>"'|\).
set(APP_DEFAULT_INITIAL_PASSWORD "Corvane@2026" CACHE STRING "Initial password offered for new users")
# The default is the local demo service's key; a release build sets the service operators' key.
set(APP_RSA_PUBLIC_KEY_FILE "${CMAKE_SOURCE_DIR}/tests/service/keys/demo_rsa_public.pem" CACHE FILEPATH
    "PEM file (SubjectPublicKeyInfo) of the service's RSA key for encrypted requests")
file(READ "${APP_RSA_PUBLIC_KEY_FILE}" APP_RSA_PUBLIC_KEY_PEM)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${APP_RSA_PUBLIC_KEY_FILE}")
# A reply or download beyond this many bytes is refused as it arrives, so a runaway answer cannot take the
# client's memory.
set(APP_MAX_BODY_BYTES "67108864" CACHE STRING "Largest reply or download body the client receives, in bytes")
string(LENGTH "${APP_MAX_BODY_BYTES}" _len)
if(NOT "${APP_MAX_BODY_BYTES}" MATCHES "^[1-9][0-9]*$" OR _len GREATER 12)
    message(FATAL_ERROR "APP_MAX_BODY_BYTES must be a whole number of bytes, at least 1 and below 10^12")
endif()

# The request log writes every request, reply and failure (secrets redacted) to the console; only a
# dev or test build may have it, so a production build never logs bodies, whatever its build type.
option(APP_REQUEST_LOG "Write the developer request log (APP_ENV dev or test only)" OFF)
if(APP_REQUEST_LOG AND NOT APP_ENV MATCHES "^(dev|test)$")
    message(FATAL_ERROR "APP_REQUEST_LOG needs APP_ENV dev or test, not ${APP_ENV}")
endif()
if(APP_REQUEST_LOG)
    set(APP_REQUEST_LOG_VALUE true)
else()
    set(APP_REQUEST_LOG_VALUE false)
endif()

foreach(id IN ITEMS APP_MANAGEMENT_CLIENT_ID APP_WORKER_CLIENT_ID)
    if(NOT "${${id}}" MATCHES "^[0-9a-f]+$")
        message(FATAL_ERROR "${id} must be lowercase hexadecimal digits")
    endif()
    string(LENGTH "${${id}}" _len)
    if(NOT _len EQUAL 32)
        message(FATAL_ERROR "${id} must be 32 hexadecimal digits")
    endif()
endforeach()

configure_file(${CMAKE_SOURCE_DIR}/cmake/build_settings_generated.h.in
               ${CMAKE_BINARY_DIR}/generated/build_settings_generated.h @ONLY)
