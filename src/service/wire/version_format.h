// The version check and its reply.
#pragma once

#include <json/forwards.h>

#include "service/version_info.h"
#include "service/wire/request.h"

QvRequest qvVersionRequest();

// Offers only a version newer than this one, whatever the service claims.
QvVersionInfo qvReadVersionInfo(const Json::Value& document);
