// Our TWAIN data source manager: each SANE device is a source. One session at a time, on one thread.
#pragma once

#include "platform/twain/twain.h"

TW_RESULT DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_GROUP group, TW_ARGUMENT argument,
                    TW_MESSAGE message, void* data);
