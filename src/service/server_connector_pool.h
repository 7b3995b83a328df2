// Owns the connections to the marking service and lends each to one thread at a time.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "service/server.h"

class QvServerConnectorPool {
public:
    struct GiveBack {
        QvServerConnectorPool* pool = nullptr;
        void operator()(QvServer* server) const { pool->release(server); }
    };

    // Goes back to the pool when it is destroyed or reset().
    using Lease = std::unique_ptr<QvServer, GiveBack>;

    ~QvServerConnectorPool();

    // Never waits: with no connection free it makes another. An upload worker that holds one may be queueing
    // for the examination cache's lock, whose holder is the caller.
    [[nodiscard]] Lease acquire();

    // Changes nothing and returns false while any connection is lent out.
    bool resize(unsigned count, const QvServerConfig& settings);

private:
    void release(QvServer* ptr);

    std::mutex lock;
    QvServerConfig config;
    std::vector<std::unique_ptr<QvServer>> connections;  // the free ones; the last is lent first
    int mallocCount = 0;                                 // lent out
};

using QvServerLease = QvServerConnectorPool::Lease;

extern QvServerConnectorPool qvServerConnectorPool;
