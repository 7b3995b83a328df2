// Keeps a user to one running karvo: a second start asks the first to come to the front.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <functional>

class QvSingleInstance {
public:
    // The folder holds the socket and its lock, and must be the user's own.
    explicit QvSingleInstance(const QString& folder);

    // False when another instance holds the place; it has then been told.
    bool claim();
    void onSecondStart(const std::function<void()>& bringToFront);

    // For the shut-down. Another start is then not swallowed: it waits until this object is gone, since the two would
    // clear away each other's working folders.
    void stopAnswering();

private:
    QString socketPath_;
    QLockFile lock_;
    QLocalServer server_;
};
