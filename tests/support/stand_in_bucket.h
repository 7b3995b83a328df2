// An object-storage bucket on loopback. Like the real one it checks signatures, dates and Content-MD5, pages its
// listings and lets anybody read an object by its URL.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/aliyun_oss.h"
#include "foundation/guarded.h"
#include "support/loopback_server.h"

class StandInBucket {
public:
    explicit StandInBucket(LoopbackServer::Security security = LoopbackServer::Security::Plain);

    // What a client needs to reach it, as options and as the KARVO_ variables.
    AliyunOssOptions options() const;
    std::map<std::string, std::string> environment() const;

    void setFaultPlan(FaultPlan plan) { server_.setFaultPlan(std::move(plan)); }

    // Called on the server's threads with the key of each object that a client stores.
    void onPut(std::function<void(const std::string& key)> listener) { listener_.set(std::move(listener)); }

    void put(const std::string& key, std::string bytes);
    std::optional<std::string> object(const std::string& key) const;
    std::vector<std::string> keys(const std::string& prefix = {}) const;

private:
    HttpReply answer(const HttpRequest& request);
    HttpReply store(const HttpRequest& request);
    HttpReply list(const HttpRequest& request) const;

    LwGuarded<std::map<std::string, std::string>> objects_;
    LwGuarded<std::function<void(const std::string&)>> listener_;
    LoopbackServer server_;
};
