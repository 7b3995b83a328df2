// What belongs to the installation rather than to a user: "site.ini" beside the program, or the environment.
#pragma once

#include <string>
#include <vector>

#include "platform/system.h"

struct QvStorageRoute {
    std::string endPoint;  // with its scheme
    std::string bucket;

    bool operator==(const QvStorageRoute&) const = default;
};

struct QvBuildSettings {
    std::string serviceBaseUrl;  // empty: offline
    std::string accessKeyId;
    std::string accessKeySecret;
    std::vector<QvStorageRoute> storageRoutes;  // over http, which is the default, then over https
    std::string storageRegion;
    std::string updateKey;  // base64 of the Ed25519 public key that installers are signed with
};

QvBuildSettings qvLoadBuildSettings(const std::wstring& programFolder = qvGetModuleFolder());

// Logs a warning when every user can read the secret in "site.ini". For once the log file is set.
void qvWarnOfExposedSecret(const std::wstring& programFolder = qvGetModuleFolder());
