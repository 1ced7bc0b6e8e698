#pragma once

#include "core/config/build_environment.h"

// OpenSSL's standard variables SSL_CERT_FILE (one PEM file) and SSL_CERT_DIR (folders separated by
// ":", on Windows ";", each read for "*.pem") name extra trusted authorities; Qt reads only the
// system folders, so a dev or test build adds the certificates they name to the default roots
// (verification stays on).
// Any other build ignores both: a variable set on a user's machine never makes a production client
// trust another authority. Gives the number of certificates added.
int trustEnvironmentCertificateAuthorities(const BuildSettings &settings = BuildSettings::compiled());
