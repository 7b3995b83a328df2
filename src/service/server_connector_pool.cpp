#include "service/server_connector_pool.h"

#include "foundation/check.h"

QvServerConnectorPool qvServerConnectorPool;

QvServerConnectorPool::~QvServerConnectorPool() {
    QV_ASSERT(this->mallocCount == 0);
}

QvServerLease QvServerConnectorPool::acquire() {
    const std::scoped_lock guard(lock);
    if (connections.empty())
        connections.push_back(std::make_unique<QvServer>(config));
    QvServerLease lease(connections.back().release(), {this});
    connections.pop_back();
    ++mallocCount;
    return lease;
}

void QvServerConnectorPool::release(QvServer* ptr) {
    QV_ASSERT(ptr);
    const std::scoped_lock guard(lock);
    connections.emplace_back(ptr);
    --mallocCount;
}

bool QvServerConnectorPool::resize(unsigned count, const QvServerConfig& settings) {
    const std::scoped_lock guard(lock);
    if (mallocCount != 0)
        return false;
    config = settings;
    connections.resize(count);
    for (std::unique_ptr<QvServer>& connection : connections) {
        if (connection)
            connection->setConfig(config);
        else
            connection = std::make_unique<QvServer>(config);
    }
    return true;
}
