#include "karvo/single_instance.h"

#include <QLocalSocket>

namespace {

constexpr int kConnectTimeoutMs = 1000;
constexpr int kRetryMs = 200;

}  // namespace

QvSingleInstance::QvSingleInstance(const QString& folder)
    : socketPath_(folder + "/karvo.socket"), lock_(folder + "/karvo.lock") {
    // The lock is stale when its process has died, and never through age.
    lock_.setStaleLockTime(0);
}

// The lock decides between two simultaneous starts, which the socket alone could not.
bool QvSingleInstance::claim() {
    for (int patienceMs = 0; ! lock_.tryLock(patienceMs); patienceMs = kRetryMs) {
        if (lock_.error() != QLockFile::LockFailedError)
            return true;  // an unusable folder is no reason to refuse to run
        QLocalSocket first;
        first.connectToServer(socketPath_);
        if (first.waitForConnected(kConnectTimeoutMs))
            return false;
    }
    QLocalServer::removeServer(socketPath_);
    server_.listen(socketPath_);
    return true;
}

void QvSingleInstance::onSecondStart(const std::function<void()>& bringToFront) {
    QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this, bringToFront] {
        while (QLocalSocket* visitor = server_.nextPendingConnection())
            visitor->deleteLater();
        bringToFront();
    });
}

void QvSingleInstance::stopAnswering() {
    server_.close();
}
