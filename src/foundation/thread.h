// A thread with a virtual body, whose crashes are reported like the main thread's.
#pragma once

#include <thread>

// A derived class joins in its own destructor, while its members still exist.
class LwThread {
public:
    virtual ~LwThread();

    // Does nothing while a thread exists.
    void start();

    // False when there is no thread to wait for.
    bool join();

protected:
    virtual void run() = 0;

private:
    std::thread thread_;
};
